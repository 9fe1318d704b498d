// Small operations on host objects: a batched cursor over a host comment enumerator, and two interface queries
// with different ownership.
#pragma once

#include "velmora.h"

// Up to 16 comments a batch from a host enumerator, with an optional stop flag.
class HostEnumCursor {
public:
    static constexpr DWORD kBatch = 16;

    HostEnumCursor() = default;
    HostEnumCursor(const HostEnumCursor&) = delete;
    HostEnumCursor& operator=(const HostEnumCursor&) = delete;
    ~HostEnumCursor();

    // Releases what is left of the batch and fetches up to min(max, 16) items; true when it got one.
    bool Fetch(DWORD max);
    // Releases what is left of the batch, clears the counts and fetches a first batch.
    void Reset();

    // The next item of the batch (the caller takes its reference), or null at the batch's end.
    ITrazelComment* Take();

    // Lends a host call the enumerator field; the first batch is fetched when the holder ends.
    class OutArgHolder {
    public:
        explicit OutArgHolder(HostEnumCursor& cursor) : cursor_(&cursor) {}
        ~OutArgHolder() {
            if (cursor_->enumerator)
                cursor_->Reset();
        }
        operator ITrazelCommentBatchEnum**() { return &cursor_->enumerator; }

    private:
        HostEnumCursor* cursor_;
    };
    OutArgHolder OutArg() {
        if (enumerator)
            enumerator->Release();
        enumerator = nullptr;
        return OutArgHolder(*this);
    }

    ITrazelComment** begin = nullptr;
    ITrazelComment** current = nullptr;
    ITrazelComment** end = nullptr;
    DWORD fetched = 0;
    DWORD total = 0;
    ITrazelCommentBatchEnum* enumerator = nullptr;
    HRESULT lastResult = S_OK;
    const short* stopFlag = nullptr;
    ITrazelComment* items[kBatch] = {};

private:
    void ReleaseUntaken();
};

// The host document of source (owning), or null.
ITrazelDocument* QueryTrazelDocument(IUnknown* const& source);
// The selection face of a host selection message, without a reference (the caller's reference to source keeps
// it alive), or null.
ITrazelSelectionMessage* ProbeHostInterface(IUnknown* const& source);
