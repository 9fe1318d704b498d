// The win.ini profile: section "windows", key "device" names the default printer.
#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "win32_test_kernel.h"
#include "winbase.h"

namespace {

// Keeps the profile in memory as sections of keys and values, without reading a file. Section and
// key names are folded to lower case when stored and when looked up, so they match in any case,
// while values stay as given. GetProfileStringW reads or lists the map and the Win32Test functions
// change it, all under one mutex. At the start and after ResetProfile the default printer line is
// the only entry.
constexpr const wchar_t* kDefaultPrinter = L"PDF Printer,winspool,FILE:";

std::wstring Folded(const wchar_t* text) {
    std::wstring s = text ? text : L"";
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return s;
}

struct ProfileState {
    std::mutex mutex;
    std::map<std::wstring, std::map<std::wstring, std::wstring>> sections;
    // Takes no lock: ResetProfile already holds the mutex, and the constructor runs before the
    // state is shared.
    void Reset() {
        sections.clear();
        sections[L"windows"][L"device"] = kDefaultPrinter;
    }
    ProfileState() { Reset(); }
};

ProfileState& State() {
    static ProfileState state;
    return state;
}

// With size 4, "abcdef" is stored as "abc" and 3 is returned; the terminator is not counted.
DWORD CopyTruncated(const std::wstring& text, LPWSTR out, DWORD size) {
    if (!out || size == 0)
        return 0;
    DWORD n = std::min<DWORD>(DWORD(text.size()), size - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return n;
}

} // namespace

DWORD GetProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultValue, LPWSTR out, DWORD size) {
    ProfileState& s = State();
    std::lock_guard lock(s.mutex);
    // Listing sections or keys (a null name) yields a list of names, each terminated, ending with an extra NUL.
    if (!appName || !keyName) {
        std::wstring list;
        // A null section name lists the sections even when a key is given. Names come out sorted
        // and in lower case, as the map holds them.
        if (!appName) {
            for (auto& [name, keys] : s.sections)
                list += name + L'\0';
        } else if (auto it = s.sections.find(Folded(appName)); it != s.sections.end()) {
            for (auto& [name, value] : it->second)
                list += name + L'\0';
        }
        if (!out || size < 2)
            return 0;
        // Leaves room for both closing NULs: with size 6, the list "device" is cut to "devi" and 4
        // is returned.
        DWORD n = std::min<DWORD>(DWORD(list.size()), size - 2);
        std::copy_n(list.data(), n, out);
        out[n] = 0;
        out[n + 1] = 0;
        return n;
    }
    auto section = s.sections.find(Folded(appName));
    if (section != s.sections.end()) {
        auto key = section->second.find(Folded(keyName));
        // A key stored with an empty value counts as found, so the default is not used.
        if (key != section->second.end())
            return CopyTruncated(key->second, out, size);
    }
    // The default loses trailing blanks, as on Windows.
    std::wstring fallback = defaultValue ? defaultValue : L"";
    while (!fallback.empty() && fallback.back() == L' ')
        fallback.pop_back();
    return CopyTruncated(fallback, out, size);
}

namespace Win32Test {

// Must not hold the mutex itself, as SetProfileString locks it. A null line removes the key, and
// readers then get their own default.
void SetDefaultPrinter(const wchar_t* deviceLine) { SetProfileString(L"windows", L"device", deviceLine); }

void SetProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    ProfileState& s = State();
    std::lock_guard lock(s.mutex);
    // A null value erases the key but keeps its section, which is still listed even when empty.
    if (value)
        s.sections[Folded(section)][Folded(key)] = value;
    else if (auto it = s.sections.find(Folded(section)); it != s.sections.end())
        it->second.erase(Folded(key));
}

void ResetProfile() {
    ProfileState& s = State();
    std::lock_guard lock(s.mutex);
    s.Reset();
}

} // namespace Win32Test
