// GUIDs and the one trait through which an interface's IID is reached.
#pragma once

#include <cstring>

#include "windef.h"

// The fields take 4, 2, 2 and 8 bytes, 16 in all with no padding, which is what lets IsEqualGUID
// compare raw memory.
typedef struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef const GUID* LPCGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

namespace win32_guid_detail {
// The throw is not a constant expression, so a bad digit in a compile-time GUID stops the build.
constexpr uint32_t hexval(char c) {
    return (c >= '0' && c <= '9')   ? uint32_t(c - '0')
           : (c >= 'a' && c <= 'f') ? uint32_t(c - 'a' + 10)
           : (c >= 'A' && c <= 'F') ? uint32_t(c - 'A' + 10)
                                    : throw "bad hex digit in GUID";
}
// Each digit adds four bits, so n is at most 8 for a 32-bit result: "1A2B" gives 0x1A2B. A
// string's terminator is no hex digit either, so running into it fails as well.
constexpr uint32_t hexrun(const char* s, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 4) | hexval(s[i]);
    return v;
}
} // namespace win32_guid_detail

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional) to a GUID, at compile time.
constexpr GUID MakeGuid(const char* s) {
    using namespace win32_guid_detail;
    if (s[0] == '{')
        ++s;
    GUID g{};
    g.Data1 = hexrun(s, 8);
    // The offsets count the hyphens, at 8, 13, 18 and 23, which are stepped over without being
    // compared.
    g.Data2 = uint16_t(hexrun(s + 9, 4));
    g.Data3 = uint16_t(hexrun(s + 14, 4));
    // Data4 is filled byte by byte in text order, while Data1 to Data3 are native integers.
    g.Data4[0] = uint8_t(hexrun(s + 19, 2));
    g.Data4[1] = uint8_t(hexrun(s + 21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = uint8_t(hexrun(s + 24 + 2 * i, 2));
    return g;
}

// The IID of an interface: specialised beside each interface with DECLARE_UUIDOF.
template <class I> struct uuidof_trait;
// The primary trait is only declared, so an interface without DECLARE_UUIDOF fails to compile
// here.
template <class I> inline const IID& uuidof() { return uuidof_trait<I>::iid; }
#define __uuidof(I) uuidof<I>()

// Use at global scope after the interface's declaration: DECLARE_UUIDOF(IFoo, "{...}")
#define DECLARE_UUIDOF(I, text)                                                                                        \
    template <> struct uuidof_trait<I> {                                                                               \
        static constexpr IID iid = MakeGuid(text);                                                                     \
    }

// As an inline variable, the constant is one object shared by the translation units that include
// it.
#define DEFINE_GUID_CONST(name, text) inline constexpr GUID name = MakeGuid(text)

inline constexpr GUID GUID_NULL{};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL
