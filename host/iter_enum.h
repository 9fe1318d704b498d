// QorCOM::IterEnum: an IEnumInterface over a fixed range of GUID pointers. Clones share the range and keep the
// enumerator they came from alive; every enumerator holds a lock on the library's ATL module while it lives.
#pragma once

#include "base/com_object_root.h"
#include "velmora.h"

namespace QorCOM {

class IterEnum : public IEnumInterface, public Qor::CComObjectRoot {
public:
    // The range [first, last) must outlive the enumerator (the view class objects keep static tables).
    IterEnum(const GUID* const* first, const GUID* const* last, IUnknown* owner = nullptr);
    ~IterEnum() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    HRESULT Next(ULONG count, const GUID** ids, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumInterface** copy) override;

private:
    const GUID* const* first_;
    const GUID* const* last_;
    const GUID* const* current_;
    IUnknown* owner_; // one reference, or null
};

} // namespace QorCOM
