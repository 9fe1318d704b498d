// How code names an interface's id under mingw-w64: DECLARE_UUIDOF(IFoo, "{...}") beside the interface makes
// __uuidof(IFoo) work, through mingw-w64's own __mingw_uuidof, as __declspec(uuid) does elsewhere.
#pragma once

#include <_mingw.h>
#include <guiddef.h>

namespace TirovaWindows {
constexpr unsigned HexDigit(char c) {
    return (c >= '0' && c <= '9')   ? unsigned(c - '0')
           : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
           : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10)
                                    : throw "bad hex digit in an interface id";
}
constexpr unsigned long Hex(const char* s, int n) {
    unsigned long v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 4) | HexDigit(s[i]);
    return v;
}
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time.
constexpr GUID GuidOf(const char* s) {
    if (s[0] == '{')
        ++s;
    GUID g{};
    g.Data1 = Hex(s, 8);
    g.Data2 = (unsigned short)Hex(s + 9, 4);
    g.Data3 = (unsigned short)Hex(s + 14, 4);
    g.Data4[0] = (unsigned char)Hex(s + 19, 2);
    g.Data4[1] = (unsigned char)Hex(s + 21, 2);
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = (unsigned char)Hex(s + 24 + 2 * i, 2);
    return g;
}
template <class I> struct InterfaceId;
} // namespace TirovaWindows

#define DECLARE_UUIDOF(I, text)                                                                                        \
    template <> struct TirovaWindows::InterfaceId<I> { static constexpr GUID iid = TirovaWindows::GuidOf(text); };     \
    template <> inline const GUID& __mingw_uuidof<I>() { return TirovaWindows::InterfaceId<I>::iid; }                  \
    template <> inline const GUID& __mingw_uuidof<I*>() { return TirovaWindows::InterfaceId<I>::iid; }

// A named GUID constant: DEFINE_GUID_CONST(CLSID_Foo, "{...}").
#define DEFINE_GUID_CONST(name, text) inline constexpr GUID name = TirovaWindows::GuidOf(text)
