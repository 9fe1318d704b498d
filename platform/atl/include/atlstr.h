// ATL's string class, as far as the module needs it: a wide string with length and C-string access.
#pragma once

#include <atlbase.h>

#include <string>

namespace ATL {

class CStringW : public std::wstring {
public:
    CStringW() = default;
    CStringW(const wchar_t* text) : std::wstring(text ? text : L"") {}
    CStringW(const std::wstring& text) : std::wstring(text) {}
    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
    operator const wchar_t*() const { return c_str(); }
    const wchar_t* GetString() const { return c_str(); }
};

typedef CStringW CString;

} // namespace ATL
