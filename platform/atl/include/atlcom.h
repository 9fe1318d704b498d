// ATL COM object bases: CComObjectRootEx with its interface map, CComObject and CComCoClass.
#pragma once

#include <atlbase.h>

#include <cstddef>

namespace ATL {

struct _ATL_INTMAP_ENTRY {
    const IID* piid;  // null ends the map
    ptrdiff_t offset; // of the interface within the object
};

class CComObjectRootBase {
public:
    // These two are not virtual. CComObject calls them by name, so a class supplies its own simply
    // by declaring a member that hides these.
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

    static HRESULT InternalQueryInterface(void* object, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!entries || !entries->piid)
            return E_NOINTERFACE;
        // IUnknown is the first entry's interface.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, *entries->piid)) {
            *out = static_cast<char*>(object) + entries->offset;
        } else {
            // The first entry was compared above, so the search starts at the second. With
            // duplicate IIDs the earlier entry wins.
            for (const _ATL_INTMAP_ENTRY* e = entries + 1; e->piid; ++e)
                if (IsEqualGUID(iid, *e->piid)) {
                    *out = static_cast<char*>(object) + e->offset;
                    break;
                }
        }
        if (!*out)
            return E_NOINTERFACE;
        // The cast from void* works because a COM interface begins with the IUnknown methods. The
        // added reference belongs to the caller.
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }

    LONG m_dwRef = 0;
};

template <class ThreadModel> class CComObjectRootEx : public CComObjectRootBase {
public:
    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }

private:
    // The Auto variant initializes itself with the object, so Lock works from construction on.
    // Reference counts bypass it and go through ThreadModel.
    typename ThreadModel::AutoCriticalSection m_critsec;
};

typedef CComObjectRootEx<CComObjectThreadModel> CComObjectRoot;

// The concrete object: IUnknown over the class's interface map; holds a module lock while it lives.
template <class Base> class CComObject : public Base {
public:
    CComObject(void* = nullptr) {
        if (_pAtlModule)
            _pAtlModule->Lock();
    }
    virtual ~CComObject() {
        // Runs while the members of Base are still alive, so FinalRelease can use them. It also
        // runs after a failed FinalConstruct, since CreateInstance then deletes the object.
        this->FinalRelease();
        if (_pAtlModule)
            _pAtlModule->Unlock();
    }
    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override {
        // The count is kept in a local because the object is gone after the delete.
        ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override { return this->_InternalQueryInterface(iid, out); }

    // A new object with no reference yet; FinalConstruct has run.
    static HRESULT CreateInstance(CComObject<Base>** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        auto* object = new CComObject<Base>();
        // Holds the count at 1 during FinalConstruct: an AddRef and Release pair inside it then
        // goes 1, 2, 1 instead of 0, 1, 0, which would delete the object halfway.
        object->InternalAddRef();
        HRESULT hr = object->FinalConstruct();
        // InternalRelease lowers the count without deleting, so the object survives at 0. The
        // caller must AddRef it before using Release.
        object->InternalRelease();
        if (FAILED(hr)) {
            delete object;
            return hr;
        }
        *out = object;
        return S_OK;
    }
};

// Class-factory face of a creatable class: CreateInstance of the interface asked.
template <class T, const CLSID* pclsid = nullptr> class CComCoClass {
public:
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    template <class Q> static HRESULT CreateInstance(Q** out) {
        CComObject<T>* object = nullptr;
        HRESULT hr = CComObject<T>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        // A temporary reference: the count goes from 0 to 1, a successful QueryInterface makes it
        // 2, and Release leaves 1 for the caller. If the interface is missing, Release reaches 0
        // and deletes the object.
        object->AddRef();
        hr = object->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
        object->Release();
        return hr;
    }
};

} // namespace ATL

// Interface map of a class; the first entry is also its IUnknown.
#define BEGIN_COM_MAP(cls)                                                                                             \
public:                                                                                                                \
    typedef cls _ComMapClass;                                                                                          \
    HRESULT _InternalQueryInterface(REFIID iid, void** out) {                                                          \
        return this->InternalQueryInterface(this, _GetEntries(), iid, out);                                            \
    }                                                                                                                  \
    static const ::ATL::_ATL_INTMAP_ENTRY* _GetEntries() {                                                             \
        static const ::ATL::_ATL_INTMAP_ENTRY entries[] = {
// The offset comes from casting a made-up object address. It is 8 and not 0 because static_cast
// maps null to null without adjusting. For a base that sits 16 bytes in, the cast gives 24, and 24
// - 8 = 16.
#define COM_INTERFACE_ENTRY(itf)                                                                                       \
    {&__uuidof(itf),                                                                                                   \
     static_cast<ptrdiff_t>(reinterpret_cast<char*>(static_cast<itf*>(reinterpret_cast<_ComMapClass*>(8))) -           \
                            reinterpret_cast<char*>(8))},
#define COM_INTERFACE_ENTRY_IID(iid, itf)                                                                              \
    {&(iid), static_cast<ptrdiff_t>(reinterpret_cast<char*>(static_cast<itf*>(reinterpret_cast<_ComMapClass*>(8))) -   \
                                    reinterpret_cast<char*>(8))},
// The null entry stops the search in InternalQueryInterface; without it the loop would run past
// the array.
#define END_COM_MAP()                                                                                                  \
    { nullptr, 0 }                                                                                                     \
    }                                                                                                                  \
    ;                                                                                                                  \
    return entries;                                                                                                    \
    }

#define DECLARE_NOT_AGGREGATABLE(cls)
// Expands to nothing; CreateInstance holds its reference around FinalConstruct with or without
// this line.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
#define DECLARE_NO_REGISTRY()
