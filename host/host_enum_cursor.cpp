// HostEnumCursor and the host document queries.
#include "host/host_enum_cursor.h"

HostEnumCursor::~HostEnumCursor() {
    ReleaseUntaken();
    if (enumerator)
        enumerator->Release();
}

void HostEnumCursor::ReleaseUntaken() {
    for (ITrazelComment** p = current; p && p < end; ++p)
        if (*p) {
            (*p)->Release();
            *p = nullptr;
        }
    current = end;
}

bool HostEnumCursor::Fetch(DWORD max) {
    ReleaseUntaken();
    fetched = 0;
    DWORD n = max < kBatch ? max : kBatch;
    if (enumerator && (!stopFlag || *stopFlag == 0)) {
        lastResult = enumerator->Next(n, items, &fetched);
        // The host never fills more than it was asked for; a larger count is not trusted.
        if (fetched > n)
            fetched = n;
    }
    total += fetched;
    begin = current = items;
    end = items + fetched;
    return fetched != 0;
}

void HostEnumCursor::Reset() {
    ReleaseUntaken();
    begin = current = end = nullptr;
    fetched = 0;
    total = 0;
    lastResult = S_OK;
    if (enumerator) {
        total = 0;
        Fetch(0xFFFFFFFF);
    }
}

ITrazelComment* HostEnumCursor::Take() {
    if (!current || current >= end)
        return nullptr;
    ITrazelComment* item = *current;
    *current++ = nullptr;
    return item;
}

ITrazelDocument* QueryTrazelDocument(IUnknown* const& source) {
    ITrazelDocument* doc = nullptr;
    if (!source || FAILED(source->QueryInterface(__uuidof(ITrazelDocument), (void**)&doc)))
        return nullptr;
    return doc;
}

ITrazelSelectionMessage* ProbeHostInterface(IUnknown* const& source) {
    ITrazelSelectionMessage* face = nullptr;
    if (!source || FAILED(source->QueryInterface(__uuidof(ITrazelSelectionMessage), (void**)&face)) || !face)
        return nullptr;
    face->Release();
    return face;
}
