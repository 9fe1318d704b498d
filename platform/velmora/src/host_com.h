// Small COM helpers of the stand-in host: reference counting, interface tables and the host's own strings.
#pragma once

#include <atomic>
#include <string>

#include <windows.h>

#include "base/iqor_string.h"
#include "velmora.h"

namespace Velmora {

// Reference count of a host object; the last Release deletes it. Immortal services simply keep one reference.
class HostRefCount {
public:
    virtual ~HostRefCount() = default;

protected:
    std::atomic<ULONG> refs_{1};
};

template <class Self> bool FindFace(Self*, REFIID, void**) { return false; }
template <class Self, class First, class... Rest> bool FindFace(Self* self, REFIID iid, void** out) {
    if (iid == __uuidof(First)) {
        *out = static_cast<First*>(self);
        return true;
    }
    return FindFace<Self, Rest...>(self, iid, out);
}

// QueryInterface over the listed faces; IUnknown is the first face.
template <class Self, class First, class... Rest> HRESULT QueryFaces(Self* self, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown))
        *out = static_cast<IUnknown*>(static_cast<First*>(self));
    else if (!FindFace<Self, First, Rest...>(self, iid, out))
        return E_NOINTERFACE;
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

#define VELMORA_REFCOUNT_IMPL                                                                                          \
    ULONG AddRef() override { return ++refs_; }                                                                        \
    ULONG Release() override {                                                                                         \
        ULONG left = --refs_;                                                                                          \
        if (left == 0)                                                                                                 \
            delete this;                                                                                               \
        return left;                                                                                                   \
    }

#define VELMORA_COM_IMPL(Self, ...)                                                                                    \
    HRESULT QueryInterface(REFIID iid, void** out) override {                                                          \
        return Velmora::QueryFaces<Self, __VA_ARGS__>(this, iid, out);                                                 \
    }                                                                                                                  \
    VELMORA_REFCOUNT_IMPL

// The host's own string object: a foreign IQorString from a module's point of view (type code 1).
IQorString* MakeHostString(const std::wstring& text);
// The text of any IQorString (null gives the empty text).
std::wstring TextOf(IQorString* text);
// Hands a new host string to an out parameter.
HRESULT ReturnString(const std::wstring& text, IQorString** out);
BSTR MakeBstr(const std::wstring& text);

// Hands a value to an out parameter (E_POINTER without one).
template <class T, class V> HRESULT ReturnValue(T* out, const V& value) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

template <class T> void SafeRelease(T*& p) {
    if (p) {
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

// Reference-holding pointer for the host's own bookkeeping.
template <class T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* p, bool addRef = true) : p_(p) {
        if (p_ && addRef)
            p_->AddRef();
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_)
            p_->AddRef();
    }
    Ref& operator=(const Ref& o) {
        if (o.p_)
            o.p_->AddRef();
        SafeRelease(p_);
        p_ = o.p_;
        return *this;
    }
    ~Ref() { SafeRelease(p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T** put() {
        SafeRelease(p_);
        return &p_;
    }

private:
    T* p_ = nullptr;
};

} // namespace Velmora
