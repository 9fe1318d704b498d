// shlwapi's path joining. A path that already uses '/' (a path of this file system) is joined with '/', any
// other with '\\'; "." and ".." parts are resolved, and results longer than MAX_PATH fail as on Windows.
#include <string>
#include <vector>

#include "shlwapi.h"

namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsAbsolute(const std::wstring& p) { return (!p.empty() && IsSep(p[0])) || (p.size() >= 2 && p[1] == L':'); }

wchar_t SeparatorFor(const std::wstring& a, const std::wstring& b) {
    bool slash = a.find(L'/') != std::wstring::npos || b.find(L'/') != std::wstring::npos;
    bool back = a.find(L'\\') != std::wstring::npos || b.find(L'\\') != std::wstring::npos;
    return slash && !back ? L'/' : (!slash && !back && !a.empty() && a[0] == L'/') ? L'/' : L'\\';
}

// Resolves "." and ".." below the root, keeping the root ("/", "\\", "C:\\") as it is.
std::wstring Canonical(const std::wstring& p, wchar_t sep) {
    size_t rootLen = 0;
    if (p.size() >= 2 && p[1] == L':')
        rootLen = (p.size() >= 3 && IsSep(p[2])) ? 3 : 2;
    else if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1]))
        rootLen = 2;
    else if (!p.empty() && IsSep(p[0]))
        rootLen = 1;
    std::wstring root = p.substr(0, rootLen);
    std::vector<std::wstring> parts;
    std::wstring cur;
    auto flush = [&] {
        if (cur == L"..") {
            if (!parts.empty() && parts.back() != L"..")
                parts.pop_back();
            else if (rootLen == 0)
                parts.push_back(cur);
        } else if (!cur.empty() && cur != L".")
            parts.push_back(cur);
        cur.clear();
    };
    for (size_t i = rootLen; i < p.size(); ++i) {
        if (IsSep(p[i]))
            flush();
        else
            cur += p[i];
    }
    bool trailing = !p.empty() && p.size() > rootLen && IsSep(p.back());
    flush();
    std::wstring out = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += sep;
        out += parts[i];
    }
    if (trailing && !parts.empty())
        out += sep;
    return out;
}

} // namespace

LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dirIn, LPCWSTR fileIn) {
    if (!dest)
        return nullptr;
    if (!dirIn && !fileIn) {
        dest[0] = 0;
        return nullptr;
    }
    std::wstring dir = dirIn ? dirIn : L"", file = fileIn ? fileIn : L"";
    wchar_t sep = SeparatorFor(dir, file);
    std::wstring joined;
    if (file.empty())
        joined = dir;
    else if (dir.empty() || IsAbsolute(file)) {
        // A rooted name without a drive takes the drive of the directory.
        if (!file.empty() && IsSep(file[0]) && !(file.size() > 1 && IsSep(file[1])) && dir.size() >= 2 &&
            dir[1] == L':')
            joined = dir.substr(0, 2) + file;
        else
            joined = file;
    } else {
        joined = dir;
        if (!IsSep(joined.back()))
            joined += sep;
        joined += file;
    }
    std::wstring out = Canonical(joined, sep);
    if (out.size() >= MAX_PATH) {
        dest[0] = 0;
        return nullptr;
    }
    wmemcpy(dest, out.c_str(), out.size() + 1);
    return dest;
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
    if (!path || !more)
        return FALSE;
    // A leading separator does not make the appended part absolute (UNC names aside).
    if (!(IsSep(more[0]) && IsSep(more[1])))
        while (IsSep(*more))
            ++more;
    std::wstring base = path;
    return PathCombineW(path, base.c_str(), more) ? TRUE : FALSE;
}
