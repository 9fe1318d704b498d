// ATL basics: smart interface pointers, BSTR wrapper, critical sections and the module object.
#pragma once

#include <windows.h>

#include <cassert>
#include <utility>

#ifndef ATLASSERT
#define ATLASSERT(expr) assert(expr)
#endif

namespace ATL {

// Interface pointer holding one reference.
template <class T> class CComPtr {
public:
    CComPtr() = default;
    // Adds a reference of its own, so the caller still has to release the one it holds; Attach is
    // the way to hand a reference over.
    CComPtr(T* p) : p(p) {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~CComPtr() { Release(); }
    CComPtr& operator=(T* other) {
        // AddRef comes before Release so that assigning the pointer already held is harmless: a
        // count of 1 goes to 2 and back to 1. The other order could destroy the object first.
        if (other)
            other->AddRef();
        Release();
        p = other;
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept {
        // Without this test a self-move would release the reference and leave the pointer empty.
        if (this != &other) {
            Release();
            p = std::exchange(other.p, nullptr);
        }
        return *this;
    }

    void Release() {
        // The member is cleared before the call, so code that runs inside the object's Release and
        // looks at this pointer finds null, and a second Release does nothing.
        if (T* old = std::exchange(p, nullptr))
            old->Release();
    }
    // Takes over a reference without adding one.
    void Attach(T* other) {
        Release();
        p = other;
    }
    T* Detach() { return std::exchange(p, nullptr); }
    T** operator&() {
        // The address is meant for out parameters, which overwrite the pointer without releasing
        // it; a reference still held would leak.
        ATLASSERT(p == nullptr);
        return &p;
    }
    T* operator->() const { return p; }
    operator T*() const { return p; }
    bool operator!() const { return p == nullptr; }
    template <class Q> HRESULT QueryInterface(Q** out) const {
        return p ? p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out)) : E_POINTER;
    }
    HRESULT CopyTo(T** out) const {
        if (!out)
            return E_POINTER;
        *out = p;
        // The copy carries its own reference for the caller. An empty pointer yields a null *out
        // and still S_OK.
        if (p)
            p->AddRef();
        return S_OK;
    }

    T* p = nullptr;
};

// Interface pointer filled by QueryInterface from any interface.
template <class T> class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() = default;
    CComQIPtr(T* p) : CComPtr<T>(p) {}
    CComQIPtr(IUnknown* unknown) {
        // A successful QueryInterface has already added the reference, so there is no AddRef here.
        // If the interface is not supported the pointer stays empty, and callers test it for null.
        if (unknown)
            unknown->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p));
    }
    CComQIPtr& operator=(IUnknown* unknown) {
        T* next = nullptr;
        if (unknown)
            unknown->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&next));
        // The old interface is released after the query, so unknown may belong to an object that
        // this pointer alone keeps alive. A failed query leaves the pointer empty.
        this->Attach(next);
        return *this;
    }
};

class CComBSTR {
public:
    CComBSTR() = default;
    CComBSTR(LPCWSTR text) : m_str(text ? ::SysAllocString(text) : nullptr) {}
    CComBSTR(int length, LPCWSTR text) : m_str(::SysAllocStringLen(text, static_cast<UINT>(length))) {}
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
    ~CComBSTR() { Empty(); }
    CComBSTR& operator=(const CComBSTR& other) {
        if (this != &other) {
            Empty();
            m_str = other.Copy();
        }
        return *this;
    }
    CComBSTR& operator=(LPCWSTR text) {
        Empty();
        m_str = text ? ::SysAllocString(text) : nullptr;
        return *this;
    }
    void Empty() {
        ::SysFreeString(m_str);
        // Clearing the member keeps a later Empty or the destructor from freeing the string twice;
        // SysFreeString itself accepts null.
        m_str = nullptr;
    }
    // Copies by stored length, so embedded nulls survive: a BSTR of 'a', null, 'b' stays 3
    // characters long, where SysAllocString would stop after 1.
    BSTR Copy() const { return m_str ? ::SysAllocStringLen(m_str, ::SysStringLen(m_str)) : nullptr; }
    void Attach(BSTR text) {
        Empty();
        m_str = text;
    }
    BSTR Detach() { return std::exchange(m_str, nullptr); }
    unsigned Length() const { return ::SysStringLen(m_str); }
    BSTR* operator&() { return &m_str; }
    operator BSTR() const { return m_str; }
    bool operator!() const { return m_str == nullptr; }

    BSTR m_str = nullptr;
};

// Init must run before the first Lock and Term after the last Unlock. This class calls neither
// itself; CComAutoCriticalSection ties them to its lifetime.
class CComCriticalSection {
public:
    HRESULT Init() {
        ::InitializeCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Term() {
        ::DeleteCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Lock() {
        ::EnterCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Unlock() {
        ::LeaveCriticalSection(&m_sec);
        return S_OK;
    }
    CRITICAL_SECTION m_sec{};
};

class CComAutoCriticalSection : public CComCriticalSection {
public:
    CComAutoCriticalSection() { Init(); }
    ~CComAutoCriticalSection() { Term(); }
    CComAutoCriticalSection(const CComAutoCriticalSection&) = delete;
    CComAutoCriticalSection& operator=(const CComAutoCriticalSection&) = delete;
};

// Same members as the real lock with no effect, so code templated on a thread model compiles
// unchanged for single-threaded use.
class CComFakeCriticalSection {
public:
    HRESULT Init() { return S_OK; }
    HRESULT Term() { return S_OK; }
    HRESULT Lock() { return S_OK; }
    HRESULT Unlock() { return S_OK; }
};

class CComMultiThreadModel {
public:
    // Returns the value this very call produced, so of several threads releasing at once just one
    // sees 0.
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(::InterlockedIncrement(p)); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(::InterlockedDecrement(p)); }
    typedef CComAutoCriticalSection AutoCriticalSection;
    typedef CComCriticalSection CriticalSection;
};

class CComSingleThreadModel {
public:
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(++*p); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(--*p); }
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
};

typedef CComMultiThreadModel CComObjectThreadModel;

// The module object: counts the locks that live objects hold on the library.
class CAtlModule {
public:
    CAtlModule() {
        // The first module constructed becomes the global one. Later ones leave it alone, and the
        // destructor clears it only if it is that module.
        if (!Instance())
            Instance() = this;
    }
    virtual ~CAtlModule() {
        if (Instance() == this)
            Instance() = nullptr;
    }
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    virtual LONG Lock() { return ::InterlockedIncrement(&m_nLockCnt); }
    virtual LONG Unlock() { return ::InterlockedDecrement(&m_nLockCnt); }
    virtual LONG GetLockCount() { return m_nLockCnt; }

    // Returns the pointer by reference so the constructor and destructor can assign it. It is null
    // while no module exists, which is why CComObject tests it first.
    static CAtlModule*& Instance() {
        static CAtlModule* module = nullptr;
        return module;
    }

    LONG m_nLockCnt = 0;
};

class CComModule : public CAtlModule {
public:
    HRESULT Init(void* objectMap, HINSTANCE instance, const GUID* libid = nullptr) {
        (void)objectMap;
        (void)libid;
        m_hInst = m_hInstResource = instance;
        return S_OK;
    }
    void Term() {}
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInstResource; }

    HINSTANCE m_hInst = nullptr;
    HINSTANCE m_hInstResource = nullptr;
};

inline CAtlModule* GetAtlModule() { return CAtlModule::Instance(); }

} // namespace ATL

#define _pAtlModule (::ATL::CAtlModule::Instance())

using namespace ATL;
