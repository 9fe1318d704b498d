// The item list shared by the list box and the combo box: texts, item data and the string searches.
#pragma once

#include <cwchar>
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

    // The item of an ADDSTRING or INSERTSTRING message: lParam is its text, or its item data when the list keeps
    // no strings. Appended (in order when sorted) or inserted at `at`; gives the index.
    int AddFromMessage(bool append, int at, LPARAM lParam) {
        std::wstring text = hasStrings && lParam ? (LPCWSTR)lParam : L"";
        ULONG_PTR data = hasStrings ? 0 : (ULONG_PTR)lParam;
        return append ? Add(text, data) : Insert(at, text, data);
    }

    // Removes item i (a valid index); the selection `cur` on it is lost, one behind it moves up with the items.
    void Erase(int i, int& cur) {
        items.erase(items.begin() + i);
        if (cur == i)
            cur = -1;
        else if (cur > i)
            --cur;
    }

    // The GETTEXT answer: item i's text copied to `buffer` and its length, or, when the list keeps no strings, its
    // item data; `error` for no such item.
    LRESULT CopyText(int i, LPARAM buffer, LRESULT error) const {
        if (!Valid(i))
            return error;
        if (!hasStrings) {
            if (buffer)
                *(ULONG_PTR*)buffer = items[i].data;
            return sizeof(ULONG_PTR);
        }
        if (buffer)
            wcscpy((LPWSTR)buffer, items[i].text.c_str());
        return (LRESULT)items[i].text.size();
    }
    // The GETTEXTLEN answer, `error` for no such item.
    LRESULT TextLength(int i, LRESULT error) const {
        return Valid(i) ? (LRESULT)(hasStrings ? items[i].text.size() : sizeof(ULONG_PTR)) : error;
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
