// ole32's memory streams as a host hands them to a module: what Stat says of the access mode, and whether the
// stream takes writes whatever that says.
#include "conformance.h"

using namespace Conformance;

namespace {

std::string StatText(IStream* s) {
    STATSTG stat{};
    HRESULT hr = s->Stat(&stat, STATFLAG_NONAME);
    return Printf("hr=%08lx type=%lu mode=%08lx size=%llu", (unsigned long)hr, (unsigned long)stat.type,
                  (unsigned long)stat.grfMode, (unsigned long long)stat.cbSize.QuadPart);
}

// Writes five bytes at the start, reads them back from offset 0.
std::string WriteThenRead(IStream* s) {
    ULONG written = 0, read = 0;
    HRESULT w = s->Write("hello", 5, &written);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    char back[8] = {};
    HRESULT r = s->Read(back, 8, &read);
    return Printf("write=%08lx %lu read=%08lx %lu %.*s", (unsigned long)w, (unsigned long)written, (unsigned long)r,
                  (unsigned long)read, int(read), back);
}

void HGlobalStreamChecks() {
    IStream* s = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &s);
    Report("streams.hglobal.create", "%08lx", (unsigned long)hr);
    if (FAILED(hr))
        return;
    Report("streams.hglobal.stat", "%s", StatText(s).c_str());
    Report("streams.hglobal.write_read", "%s", WriteThenRead(s).c_str());
    Report("streams.hglobal.stat_after_write", "%s", StatText(s).c_str());
    IStream* clone = nullptr;
    if (SUCCEEDED(s->Clone(&clone))) {
        Report("streams.hglobal.clone_stat", "%s", StatText(clone).c_str());
        clone->Release();
    }
    s->Release();

    // Over a block the caller made and keeps.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
    hr = CreateStreamOnHGlobal(block, FALSE, &s);
    if (SUCCEEDED(hr)) {
        Report("streams.hglobal.own_block.stat", "%s", StatText(s).c_str());
        Report("streams.hglobal.own_block.write_read", "%s", WriteThenRead(s).c_str());
        s->Release();
    }
    GlobalFree(block);
}

} // namespace

int main() {
    HGlobalStreamChecks();
    return 0;
}
