// GUIDs as text and back.
#include <cstring>
#include <cwchar>

#include "objbase.h"

namespace {

// Writes GUIDs as braced text of 38 characters and reads them back. The public functions check
// their arguments and share Format and Parse, differing in error codes and in who provides the
// memory. StringFromGUID2 fills the caller's buffer, while StringFromCLSID and StringFromIID
// allocate text that the caller must release with CoTaskMemFree. Reading goes through a local
// GUID, so malformed text leaves the caller's value unchanged.
constexpr int kGuidChars = 38; // "{8-4-4-4-12}"

// out needs room for 39 wide characters: 32 digits, 4 hyphens, 2 braces and the terminator.
void Format(REFGUID g, wchar_t* out) {
    swprintf(out, kGuidChars + 1, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
             unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
             g.Data4[5], g.Data4[6], g.Data4[7]);
}

int Hex(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// n may be at most 8, since each digit takes 4 of the 32 bits. "1F" gives 1, then 16 + 15 = 31.
bool HexRun(const wchar_t* s, int n, uint32_t& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
        int h = Hex(s[i]);
        if (h < 0)
            return false;
        value = (value << 4) | uint32_t(h);
    }
    return true;
}

bool Parse(LPCOLESTR s, GUID& g) {
    // The length is tested first, which makes the fixed positions after it valid to read.
    if (wcslen(s) != size_t(kGuidChars) || s[0] != L'{' || s[37] != L'}' || s[9] != L'-' || s[14] != L'-' ||
        s[19] != L'-' || s[24] != L'-')
        return false;
    uint32_t v;
    if (!HexRun(s + 1, 8, v))
        return false;
    g.Data1 = v;
    if (!HexRun(s + 10, 4, v))
        return false;
    g.Data2 = uint16_t(v);
    if (!HexRun(s + 15, 4, v))
        return false;
    g.Data3 = uint16_t(v);
    // Data4 is split by the hyphen at 24: two bytes start at 20 and 22, the other six at 25 to 35.
    for (int i = 0; i < 2; ++i) {
        if (!HexRun(s + 20 + 2 * i, 2, v))
            return false;
        g.Data4[i] = uint8_t(v);
    }
    for (int i = 0; i < 6; ++i) {
        if (!HexRun(s + 25 + 2 * i, 2, v))
            return false;
        g.Data4[2 + i] = uint8_t(v);
    }
    return true;
}

HRESULT ToTaskMemory(REFGUID g, LPOLESTR* out) {
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidChars + 1) * sizeof(OLECHAR)));
    if (!*out)
        return E_OUTOFMEMORY;
    Format(g, *out);
    return S_OK;
}

} // namespace

// Returns 39, terminator included, or 0 with nothing written when the buffer is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR text, int capacity) {
    if (!text || capacity < kGuidChars + 1)
        return 0;
    Format(rguid, text);
    return kGuidChars + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return ToTaskMemory(clsid, text); }
HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return ToTaskMemory(iid, text); }

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
    if (!clsid)
        return E_INVALIDARG;
    // Null text is no error and gives GUID_NULL.
    if (!text) {
        *clsid = GUID_NULL;
        return S_OK;
    }
    GUID g{};
    if (!Parse(text, g))
        return CO_E_CLASSSTRING;
    *clsid = g;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
    if (!iid)
        return E_INVALIDARG;
    if (!text) {
        *iid = GUID_NULL;
        return S_OK;
    }
    GUID g{};
    // Malformed text gives E_INVALIDARG here, but CO_E_CLASSSTRING in CLSIDFromString.
    if (!Parse(text, g))
        return E_INVALIDARG;
    *iid = g;
    return S_OK;
}
