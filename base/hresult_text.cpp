// The message text of an HRESULT: the module's own codes from the host executable's string table, any other
// code from the system.
#include <algorithm>
#include <cwchar>
#include <iterator>

#include "base/qor_string.h"
#include "base/xqor.h"

namespace {

constexpr UINT kNoText = 0;

// String ids in the host executable's string table, by (code & 0xFFFF) - 0x8200.
constexpr UINT kOwnCodeStringIds[28] = {
    57345,   57346,   57347,   57348,   57349,   57349,   57352,   57350,   57351, 57354,
    kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, 57358, kNoText,
    kNoText, kNoText, kNoText, kNoText, kNoText, kNoText, 57359,   57360,
};

} // namespace

Qor::String HResultOwnText(HRESULT hr) {
    const ULONG code = ULONG(hr);
    if (code == 0xA004820Fu || code == 0xA0048210u || code == 0xA0048211u)
        return Qor::String();
    const long index = long(code & 0xFFFF) - 0x8200;
    if (index < 0 || index >= long(std::size(kOwnCodeStringIds)) || kOwnCodeStringIds[index] == kNoText)
        return Qor::String();
    return Qor::String(HINSTANCE(nullptr), kOwnCodeStringIds[index], true);
}

namespace Qor {

String::String(HRESULT hr) : String() {
    if (hr == STG_E_OLDDLL) // the storage layer's "newer version" is ours
        hr = QOR_E_NEWER_VERSION;
    if (IsOwnHResult(hr)) {
        *this = HResultOwnText(hr);
        return;
    }
    wchar_t buffer[512];
    const DWORD id = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? DWORD(hr) & 0xFFFF : DWORD(hr);
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, id, LANG_USER_DEFAULT,
                             buffer, 510, nullptr);
    if (n == 0)
        return;
    buffer[std::min<DWORD>(n, 510)] = 0;
    n = DWORD(std::wcslen(buffer));
    if (n >= 2) {
        if (buffer[n - 2] == L'\r' && buffer[n - 1] == L'\n') {
            n -= 2;
            buffer[n] = 0;
        }
        if (n == 0 || buffer[n - 1] != L'.') {
            buffer[n++] = L'.';
            buffer[n] = 0;
        }
    }
    *this = buffer;
}

} // namespace Qor
