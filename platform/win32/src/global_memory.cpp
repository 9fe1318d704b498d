// Global memory blocks: a fixed block's handle is its address, a moveable one has a handle of its own and a
// lock count. Unknown handles fail with ERROR_INVALID_HANDLE instead of touching memory.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "kernel_reset.h"
#include "win32_test_kernel.h"
#include "winbase.h"

// Hands out global memory blocks from the C heap and tracks them in two maps, one from handle to
// block and one from data address to handle. Both must change together whenever a block is made,
// moved or freed. The functions that use the maps hold one mutex for their whole run, and handles
// are looked up through Find before any memory is touched. Tests can make coming GlobalAlloc calls
// fail and count the blocks still alive.
#define ERROR_NOT_LOCKED 158L

namespace {

// size is what the caller asked for and may be 0, though at least one byte is allocated. locks
// stays 0 for fixed blocks.
struct GlobalBlock {
    void* data;
    SIZE_T size;
    bool moveable;
    UINT locks;
};

struct GlobalState {
    std::mutex mutex;
    std::map<HGLOBAL, GlobalBlock*> blocks;
    std::map<const void*, HGLOBAL> byData;
    // Calls to let pass before failures begin; it counts down only while failCount is not zero.
    unsigned failSkip = 0;
    unsigned failCount = 0;
};

GlobalState& State() {
    static GlobalState* state = new GlobalState; // blocks may be freed during static destruction
    return *state;
}

// The block of a handle; null, with ERROR_INVALID_HANDLE, for one this table does not know.
GlobalBlock* Find(GlobalState& s, HGLOBAL h) {
    // The caller must hold the mutex, and keep it while using the block, or a GlobalFree on
    // another thread could delete it.
    auto it = s.blocks.find(h);
    if (it == s.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

void* Allocate(SIZE_T bytes, bool zero) {
    // malloc(0) may answer null, which would look like a lack of memory, so one byte is asked for
    // instead.
    SIZE_T n = bytes ? bytes : 1;
    return zero ? std::calloc(1, n) : std::malloc(n);
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    // After FailGlobalAlloc(2, 1) two calls pass, the third fails and the fourth passes again.
    if (s.failCount) {
        if (s.failSkip) {
            --s.failSkip;
        } else {
            --s.failCount;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    void* data = Allocate(bytes, flags & GMEM_ZEROINIT);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* block = new GlobalBlock{data, bytes, (flags & GMEM_MOVEABLE) != 0, 0};
    // The record's address serves as the moveable handle because it stays the same when the data
    // moves.
    HGLOBAL handle = block->moveable ? static_cast<HGLOBAL>(block) : data;
    s.blocks[handle] = block;
    s.byData[data] = handle;
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    GlobalBlock* block = Find(s, h);
    if (!block)
        return nullptr;
    if (flags & GMEM_MODIFY)
        return h;
    // A fixed block can only move when the caller allows it.
    if (!block->moveable && bytes > block->size && !(flags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // If realloc fails the old memory stays valid, and since the maps are not changed yet, h keeps
    // working.
    void* data = std::realloc(block->data, bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // size must still be the old one here, so that only the growth is cleared: from 10 to 16
    // bytes, 6 bytes at offset 10.
    if ((flags & GMEM_ZEROINIT) && bytes > block->size)
        std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
    s.byData.erase(block->data);
    block->data = data;
    block->size = bytes;
    HGLOBAL handle = h;
    // A fixed block is filed again under its new address, and the caller must go on with the
    // handle returned.
    if (!block->moveable) {
        s.blocks.erase(h);
        handle = data;
        s.blocks[handle] = block;
    }
    s.byData[data] = handle;
    return handle;
}

LPVOID GlobalLock(HGLOBAL h) {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    GlobalBlock* block = Find(s, h);
    if (!block)
        return nullptr;
    // The count stops at GMEM_LOCKCOUNT, the most that GlobalFlags can report through that mask.
    if (block->moveable && block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    GlobalBlock* block = Find(s, h);
    if (!block)
        return FALSE;
    if (!block->moveable)
        return TRUE;
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // FALSE also means that the last lock has gone. NO_ERROR tells this apart from the failures
    // above.
    if (--block->locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL h) {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    GlobalBlock* block = Find(s, h);
    if (!block)
        return 0;
    // A block of size 0 answers 0, just as an unknown handle does.
    return block->size;
}

UINT GlobalFlags(HGLOBAL h) {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    GlobalBlock* block = Find(s, h);
    if (!block)
        return GMEM_INVALID_HANDLE;
    return block->locks & GMEM_LOCKCOUNT;
}

HGLOBAL GlobalHandle(LPCVOID p) {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    // Only the start address of a block is found, not a pointer into its middle.
    auto it = s.byData.find(p);
    if (it == s.byData.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

// Null means success, and a handle that is not known comes back unchanged.
HGLOBAL GlobalFree(HGLOBAL h) {
    if (!h)
        return nullptr;
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    GlobalBlock* block = Find(s, h);
    if (!block)
        return h;
    s.blocks.erase(h);
    // Must run before the record is deleted, since block->data is the key.
    s.byData.erase(block->data);
    std::free(block->data);
    delete block;
    return nullptr;
}

namespace Win32Test {

void FailGlobalAlloc(unsigned skip, unsigned count) {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    s.failSkip = skip;
    s.failCount = count;
}

size_t LiveGlobalBlocks() {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    return s.blocks.size();
}

} // namespace Win32Test

void Win32Impl::ResetGlobalMemoryFailures() {
    GlobalState& s = State();
    std::lock_guard lock(s.mutex);
    // Only the planned failures are dropped; live blocks stay in the table.
    s.failSkip = 0;
    s.failCount = 0;
}
