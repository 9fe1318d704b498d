// QorCOM::IterEnum.
#include "host/iter_enum.h"

#include <atlbase.h>

#include <new>

namespace QorCOM {

IterEnum::IterEnum(const GUID* const* first, const GUID* const* last, IUnknown* owner)
    : first_(first), last_(last), current_(first), owner_(owner) {
    if (owner_)
        owner_->AddRef();
    if (_pAtlModule)
        _pAtlModule->Lock();
}

IterEnum::~IterEnum() {
    if (owner_)
        owner_->Release();
    if (_pAtlModule)
        _pAtlModule->Unlock();
}

HRESULT IterEnum::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IEnumInterface))
        return E_NOINTERFACE;
    *out = static_cast<IEnumInterface*>(this);
    AddRef();
    return S_OK;
}

HRESULT IterEnum::Next(ULONG count, const GUID** ids, ULONG* fetched) {
    if (!ids || (count != 1 && !fetched))
        return E_POINTER;
    ULONG copied = 0;
    while (copied < count && current_ != last_)
        ids[copied++] = *current_++;
    if (fetched)
        *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT IterEnum::Skip(ULONG count) {
    ULONG left = ULONG(last_ - current_);
    if (count > left) {
        current_ = last_;
        return S_FALSE;
    }
    current_ += count;
    return S_OK;
}

HRESULT IterEnum::Reset() {
    current_ = first_;
    return S_OK;
}

HRESULT IterEnum::Clone(IEnumInterface** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    // The clone keeps this enumerator (and through it the owner of the range) alive.
    auto* clone = new (std::nothrow) IterEnum(first_, last_, static_cast<IEnumInterface*>(this));
    if (!clone)
        return E_OUTOFMEMORY;
    clone->current_ = current_;
    clone->AddRef();
    *copy = clone;
    return S_OK;
}

} // namespace QorCOM
