// The out-BSTR rule of the host's name and title operations: what the place holds is freed and the place nulled,
// then a new BSTR of the text is stored unless the text is empty. A null place is accepted and left alone.
#pragma once

#include <oleauto.h>

#include "base/qor_string.h"

inline HRESULT StoreBstrText(const Qor::String& text, BSTR* out) {
    if (!out)
        return S_OK;
    if (*out) {
        SysFreeString(*out);
        *out = nullptr;
    }
    if (!text.IsEmpty())
        *out = SysAllocStringLen(text.c_str(), text.Length());
    return S_OK;
}
