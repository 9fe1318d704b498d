// The item list shared by the list box and the combo box: texts, item data and the string searches.
#pragma once

#include <cwctype>
#include <string>
#include <vector>

#include "windows.h"

namespace Win32User {

struct ListItem {
    std::wstring text;
    ULONG_PTR data = 0;
    bool selected = false;
};

struct ItemList {
    std::vector<ListItem> items;
    bool sorted = false;
    bool hasStrings = true;

    int Count() const { return (int)items.size(); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }

    static bool LessNoCase(const std::wstring& a, const std::wstring& b) {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            wchar_t x = (wchar_t)std::towlower(a[i]), y = (wchar_t)std::towlower(b[i]);
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }

    static bool StartsNoCase(const std::wstring& s, const std::wstring& prefix, bool exact) {
        if (exact ? s.size() != prefix.size() : s.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::towlower(s[i]) != std::towlower(prefix[i]))
                return false;
        return true;
    }

    // Adds at the end, or in order when sorted; gives the index.
    int Add(const std::wstring& text, ULONG_PTR data) {
        int at = Count();
        if (sorted && hasStrings) {
            at = 0;
            while (at < Count() && !LessNoCase(text, items[at].text))
                ++at;
        }
        items.insert(items.begin() + at, ListItem{text, data, false});
        return at;
    }

    int Insert(int at, const std::wstring& text, ULONG_PTR data) {
        if (at < 0 || at > Count())
            at = Count();
        items.insert(items.begin() + at, ListItem{text, data, false});
        return at;
    }

    // From the item after `start` round to it, as Windows searches; -1 when none.
    int Find(int start, const std::wstring& text, bool exact) const {
        int n = Count();
        for (int k = 1; k <= n; ++k) {
            int i = ((start < 0 ? -1 : start) + k) % n;
            if (StartsNoCase(items[i].text, text, exact))
                return i;
        }
        return -1;
    }
};

} // namespace Win32User
