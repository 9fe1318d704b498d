// TrazelBuffer: one channel's samples through the host's reader.
#include "host/trazel_buffer.h"

#include <algorithm>

TrazelBuffer::TrazelBuffer(IUnknown* dataObject, LONG ch, DWORD k) : data(dataObject), kind(k), channel(ch) {}

TrazelBuffer::~TrazelBuffer() {
    if (reader)
        reader->Release();
}

bool TrazelBuffer::Read(std::vector<float>& out, int startSample, int record) {
    const size_t n = out.size();
    const size_t lead = startSample < 0 ? size_t(-(long long)startSample) : 0;
    const LONG from = startSample < 0 ? 0 : startSample;
    if (n <= lead) {
        std::fill(out.begin(), out.end(), 0.0f);
        return true;
    }
    std::fill(out.begin(), out.begin() + ptrdiff_t(lead), 0.0f);

    ITrazelDataAccess* access = nullptr;
    if (!data || FAILED(data->QueryInterface(__uuidof(ITrazelDataAccess), (void**)&access)) || !access) {
        out.clear();
        return false;
    }
    if (reader) {
        reader->Release();
        reader = nullptr;
    }
    HRESULT hr = access->OpenReader(kind, channel, from, record, 0x7FFFFFFF, 0, &reader);
    access->Release();
    if (hr != S_OK || !reader) {
        if (reader)
            reader->Release();
        reader = nullptr;
        out.clear();
        return false;
    }
    // A reader may deliver a stretch in pieces; whatever it does not deliver stays zero. It reads to the end of
    // the data, so a piece can run into the next record: what its position shows of that record is dropped.
    size_t filled = lead;
    while (filled < n) {
        DWORD got = 0;
        HRESULT r = reader->Read(DWORD(n - filled), out.data() + filled, &got);
        if (FAILED(r) || got == 0)
            break;
        size_t taken = std::min<size_t>(got, n - filled);
        TrazelPosition at{};
        if (SUCCEEDED(reader->GetPosition(&at)) && at.record != record) {
            const size_t beyond = at.record > record ? size_t(std::max<LONG>(at.sample, 0)) : taken;
            filled += taken - std::min(taken, beyond);
            break;
        }
        filled += taken;
    }
    std::fill(out.begin() + ptrdiff_t(filled), out.end(), 0.0f);
    reader->Release();
    reader = nullptr;
    return true;
}
