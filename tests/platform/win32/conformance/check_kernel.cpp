// kernel32 arithmetic and text conversions the module leans on: MulDiv's rounding, Windows-1252 and UTF-8.
#include "conformance.h"

using namespace Conformance;

namespace {

std::string Units(const WCHAR* s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += Printf("%s%04x", i ? " " : "", (unsigned)s[i]);
    return out.empty() ? "(none)" : out;
}

std::string Bytes(const char* s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += Printf("%s%02x", i ? " " : "", (unsigned)(unsigned char)s[i]);
    return out.empty() ? "(none)" : out;
}

void MulDivChecks() {
    struct Case {
        int a, b, c;
    } cases[] = {{3, 1, 2}, {-3, 1, 2}, {5, 3, 2}, {-5, 3, 2}, {7, 1, -2}, {1, 1, 0}, {0x7FFFFFFF, 2, 1}, {-1, 1, 3}};
    std::string s;
    for (const Case& k : cases)
        s += Printf("%d ", MulDiv(k.a, k.b, k.c));
    Report("kernel.muldiv", "%s", s.c_str());
}

void CodePageChecks() {
    // Windows-1252's high half, the bytes it leaves undefined, and the way back.
    const char high[] = {(char)0x80, (char)0x81, (char)0x8A, (char)0x9F, (char)0xA0, (char)0xE9};
    WCHAR wide[16] = {};
    int n = MultiByteToWideChar(1252, 0, high, 6, wide, 16);
    Report("kernel.cp1252.to_wide", "%d %s", n, Units(wide, n).c_str());
    const WCHAR back[] = {0x20AC, 0x0160, 0x00E9, 0x4E2D, 0x0141};
    char bytes[16] = {};
    BOOL used = FALSE;
    n = WideCharToMultiByte(1252, 0, back, 5, bytes, 16, nullptr, &used);
    Report("kernel.cp1252.from_wide", "%d %s used_default=%s", n, Bytes(bytes, n).c_str(), YesNo(used));
    n = WideCharToMultiByte(1252, 0, back, 5, nullptr, 0, nullptr, nullptr);
    Report("kernel.cp1252.length_asked", "%d", n);
    const char terminated[] = "ab";
    n = MultiByteToWideChar(1252, 0, terminated, -1, nullptr, 0);
    Report("kernel.cp1252.terminated_counts_terminator", "%d", n);

    // UTF-8: a two- and a three-byte character, and an invalid byte.
    const char utf8[] = {'a', (char)0xC3, (char)0xA9, (char)0xE2, (char)0x82, (char)0xAC};
    n = MultiByteToWideChar(CP_UTF8, 0, utf8, 6, wide, 16);
    Report("kernel.utf8.to_wide", "%d %s", n, Units(wide, n).c_str());
    const char bad[] = {'a', (char)0xFF, 'b'};
    n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, 3, wide, 16);
    Report("kernel.utf8.invalid_strict", "%d", n);
    n = MultiByteToWideChar(CP_UTF8, 0, bad, 3, wide, 16);
    Report("kernel.utf8.invalid_replaced", "%d %s", n, Units(wide, n).c_str());
    const WCHAR euro[] = {0x20AC, 0x00E9};
    n = WideCharToMultiByte(CP_UTF8, 0, euro, 2, bytes, 16, nullptr, nullptr);
    Report("kernel.utf8.from_wide", "%d %s", n, Bytes(bytes, n).c_str());
    // A character beyond the first plane: two UTF-16 units on Windows.
    const char smile[] = {(char)0xF0, (char)0x9F, (char)0x98, (char)0x80};
    n = MultiByteToWideChar(CP_UTF8, 0, smile, 4, wide, 16);
    Report("kernel.utf8.beyond_plane", "%d", n);
    // A buffer too small fails.
    n = MultiByteToWideChar(1252, 0, "abcdef", 6, wide, 3);
    Report("kernel.small_buffer", "%d", n);
}

} // namespace

int main() {
    MulDivChecks();
    CodePageChecks();
    return 0;
}
