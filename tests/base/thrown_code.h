// The error code an operation throws, for tests of the error paths.
#pragma once

#include "base/xqor.h"

// The HRESULT of the XQor that f throws; S_OK when it throws none.
template <class F> HRESULT ThrownCode(F&& f) {
    try {
        f();
    } catch (const XQor& x) {
        return x.GetHResult();
    }
    return S_OK;
}
