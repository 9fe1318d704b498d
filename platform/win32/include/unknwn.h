// IUnknown and IClassFactory, with the declaration macros COM code uses.
#pragma once

#include "guiddef.h"
#include "winerror.h"

#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define STDAPI extern "C" HRESULT
#define STDAPI_(type) extern "C" type
#define PURE = 0
#define THIS_
#define THIS void
#define DECLSPEC_NOVTABLE
#define DECLSPEC_UUID(x)
#define interface struct

PLATFORM_VISIBLE_BEGIN

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    template <class Q> HRESULT QueryInterface(Q** pp) { return QueryInterface(uuidof<Q>(), (void**)pp); }

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
DECLARE_UUIDOF(IUnknown, "{00000000-0000-0000-C000-000000000046}");

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};
DECLARE_UUIDOF(IClassFactory, "{00000001-0000-0000-C000-000000000046}");

PLATFORM_VISIBLE_END

#define IID_IUnknown uuidof<IUnknown>()
#define IID_IClassFactory uuidof<IClassFactory>()
