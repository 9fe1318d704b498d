// The process's COM run time: initialisation counts, the class-object table, task memory.
#include <malloc.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "loader_lock.h"
#include "objbase.h"
#include "win32_test_kernel.h"

namespace {

// One entry of the class-object table. It owns the reference that CoRegisterClassObject added to
// `object`; CoRevokeClassObject or ResetComClassTable gives it back.
struct Registration {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    DWORD context;
    DWORD flags;
};

// All fields are guarded by `mutex`. It is not recursive, so code holding it must not call a COM
// function of this file, nor an object that might.
struct ComState {
    std::mutex mutex;
    std::vector<Registration> registrations; // in registration order
    // ResetComClassTable does not rewind this, so a cookie from before a reset does not match a
    // newer registration.
    DWORD nextCookie = 1;
    // Counts for the whole process, not for each thread: one thread's initialisation lets the
    // others in.
    LONG comInit = 0;
    LONG oleInit = 0;
};

ComState& State() {
    static ComState* state = new ComState; // objects may be revoked during static destruction
    return *state;
}

// `counter` must be one of the counts in State(), since that mutex is what protects it. The first
// call gives S_OK and later ones S_FALSE, which is also a success code.
HRESULT Initialize(LONG& counter) {
    std::lock_guard lock(State().mutex);
    return counter++ == 0 ? S_OK : S_FALSE;
}

void Uninitialize(LONG& counter) {
    std::lock_guard lock(State().mutex);
    // An unmatched call leaves the count at 0 instead of driving it negative, which would make a
    // later Initialize miss its S_OK.
    if (counter > 0)
        --counter;
}

// The task allocator over the C heap.
class TaskAllocator final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMalloc) {
            *ppv = static_cast<IMalloc*>(this);
            // No AddRef is needed: the allocator is a static object and its reference count is a
            // constant 1.
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // A request for 0 bytes takes 1, so that NULL can only mean failure.
    void* Alloc(SIZE_T cb) override { return std::malloc(cb ? cb : 1); }
    void* Realloc(void* pv, SIZE_T cb) override {
        if (pv && cb == 0) {
            std::free(pv);
            return nullptr;
        }
        return std::realloc(pv, cb);
    }
    void Free(void* pv) override { std::free(pv); }
    // This is the usable size of the heap block, which may exceed the size asked for.
    SIZE_T GetSize(void* pv) override { return pv ? malloc_usable_size(pv) : SIZE_T(-1); }
    // -1 means the allocator cannot tell whether the block is its own.
    int DidAlloc(void*) override { return -1; }
    void HeapMinimize() override {}
};

// COM answers nothing before someone initialised it, and nothing at all under the loader lock.
HRESULT Refusal(const char* api) {
    if (Win32Impl::RefusedUnderLoaderLock(api))
        return HRESULT_FROM_WIN32(ERROR_POSSIBLE_DEADLOCK);
    // The lock ends with this function, so callers must ask before they take the mutex themselves.
    std::lock_guard lock(State().mutex);
    return State().comInit > 0 ? S_OK : CO_E_NOTINITIALIZED;
}

} // namespace

HRESULT CoInitialize(LPVOID) { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
// The concurrency model is ignored; CoInitialize's apartment request has no effect on the result.
HRESULT CoInitializeEx(LPVOID, DWORD) {
    if (Win32Impl::RefusedUnderLoaderLock("CoInitializeEx"))
        return HRESULT_FROM_WIN32(ERROR_POSSIBLE_DEADLOCK);
    return Initialize(State().comInit);
}
void CoUninitialize() { Uninitialize(State().comInit); }

HRESULT OleInitialize(LPVOID) {
    if (Win32Impl::RefusedUnderLoaderLock("OleInitialize"))
        return HRESULT_FROM_WIN32(ERROR_POSSIBLE_DEADLOCK);
    // OLE implies COM, so both counts rise, but only the OLE count decides the result. After one
    // CoInitialize, the first OleInitialize takes comInit from 1 to 2 and still gives S_OK.
    Initialize(State().comInit);
    return Initialize(State().oleInit);
}

void OleUninitialize() {
    Uninitialize(State().oleInit);
    Uninitialize(State().comInit);
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* object, DWORD context, DWORD flags, LPDWORD cookie) {
    if (HRESULT refused = Refusal("CoRegisterClassObject"); FAILED(refused))
        return refused;
    if (!object || !cookie)
        return E_INVALIDARG;
    // The table's own reference, taken before the mutex so that the object's code does not run
    // under it.
    object->AddRef();
    ComState& s = State();
    std::lock_guard lock(s.mutex);
    *cookie = s.nextCookie++;
    s.registrations.push_back({*cookie, clsid, object, context, flags});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    IUnknown* object = nullptr;
    {
        ComState& s = State();
        std::lock_guard lock(s.mutex);
        for (auto it = s.registrations.begin(); it != s.registrations.end(); ++it) {
            if (it->cookie == cookie) {
                object = it->object;
                s.registrations.erase(it);
                break;
            }
        }
    }
    // Covers a cookie that was never issued as well as one already revoked.
    if (!object)
        return CO_E_OBJNOTREG;
    object->Release(); // outside the lock: the object's destructor may call back into COM
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID* ppv) {
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    if (HRESULT refused = Refusal("CoGetClassObject"); FAILED(refused))
        return refused;
    IUnknown* object = nullptr;
    {
        ComState& s = State();
        std::lock_guard lock(s.mutex);
        // Searched from the back, so the newest registration of a class wins. One shared context
        // bit is enough: an entry with context 5 answers a request for 4.
        for (auto it = s.registrations.rbegin(); it != s.registrations.rend(); ++it) {
            if (it->clsid == clsid && (it->context & context)) {
                object = it->object;
                // Taken while the entry is still locked in place; otherwise a revoke on another
                // thread could destroy the object before the QueryInterface below.
                object->AddRef();
                break;
            }
        }
    }
    if (!object)
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = object->QueryInterface(riid, ppv);
    // Drops the temporary reference; the caller keeps only the one QueryInterface gave out.
    object->Release();
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // CoGetClassObject checks again, but this first check hands RefusedUnderLoaderLock the name of
    // the API that was really called.
    if (HRESULT refused = Refusal("CoCreateInstance"); FAILED(refused))
        return refused;
    IClassFactory* factory = nullptr;
    // The registered object must offer IClassFactory; if it does not, the error from its
    // QueryInterface is returned.
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, riid, ppv);
    factory->Release();
    return hr;
}

LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }
// A size of 0 frees the block (and gives NULL), as on Windows; a NULL block is a new allocation.
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
    if (pv && cb == 0) {
        std::free(pv);
        return nullptr;
    }
    // A NULL block with size 0 becomes a 1-byte allocation, as in CoTaskMemAlloc.
    return std::realloc(pv, cb ? cb : 1);
}
void CoTaskMemFree(LPVOID pv) { std::free(pv); }

HRESULT CoGetMalloc(DWORD, IMalloc** malloc) {
    // Shares the C heap with the CoTaskMem functions, so a block from one can be freed through the
    // other.
    static TaskAllocator allocator;
    if (!malloc)
        return E_INVALIDARG;
    *malloc = &allocator;
    return S_OK;
}

namespace Win32Test {

void ResetComClassTable() {
    // The entries are moved out under the lock and released after it, newest first, because a
    // release may call back into COM.
    std::vector<Registration> revoked;
    {
        ComState& s = State();
        std::lock_guard lock(s.mutex);
        revoked.swap(s.registrations);
        s.comInit = 0;
        s.oleInit = 0;
    }
    for (auto it = revoked.rbegin(); it != revoked.rend(); ++it)
        it->object->Release();
}

// Gives a copy in registration order; a class registered twice appears twice.
std::vector<CLSID> RegisteredClasses() {
    ComState& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<CLSID> list;
    for (const Registration& r : s.registrations)
        list.push_back(r.clsid);
    return list;
}

LONG OleInitializeCount() {
    ComState& s = State();
    std::lock_guard lock(s.mutex);
    return s.oleInit;
}

} // namespace Win32Test
