#include <owl/filename.h>

#include <vector>

namespace owl {

TFileName::TSplit TFileName::Split() const {
    TSplit split;
    tstring rest = Name;
    for (auto& ch : rest)
        if (ch == L'/')
            ch = L'\\';
    if (rest.size() >= 2 && rest[0] == L'\\' && rest[1] == L'\\') {
        size_t end = rest.find(L'\\', 2);
        split.Server = rest.substr(0, end);
        rest = end == tstring::npos ? tstring() : rest.substr(end);
    } else if (rest.size() >= 2 && rest[1] == L':') {
        split.Device = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    size_t slash = rest.rfind(L'\\');
    split.Path = slash == tstring::npos ? tstring() : rest.substr(0, slash + 1);
    tstring file = slash == tstring::npos ? rest : rest.substr(slash + 1);
    size_t dot = file.rfind(L'.');
    if (dot != tstring::npos && dot != 0) {
        split.File = file.substr(0, dot);
        split.Ext = file.substr(dot);
    } else {
        split.File = file;
    }
    return split;
}

tstring TFileName::Join(const TSplit& split, unsigned parts) {
    tstring out;
    if (parts & Server)
        out += split.Server;
    if (parts & Device)
        out += split.Device;
    if (parts & Path)
        out += split.Path;
    if (parts & File)
        out += split.File;
    if (parts & Ext)
        out += split.Ext;
    return out;
}

tstring TFileName::GetParts(unsigned parts) const { return Join(Split(), parts); }

bool TFileName::HasParts(unsigned parts) const { return !GetParts(parts).empty(); }

TFileName& TFileName::MergeParts(unsigned parts, const TFileName& source) {
    TSplit mine = Split(), theirs = source.Split();
    if (parts & Server)
        mine.Server = theirs.Server;
    if (parts & Device)
        mine.Device = theirs.Device;
    if (parts & Path)
        mine.Path = theirs.Path;
    if (parts & File)
        mine.File = theirs.File;
    if (parts & Ext)
        mine.Ext = theirs.Ext;
    Name = Join(mine, Server | Device | Path | File | Ext);
    return *this;
}

TFileName& TFileName::SetPart(unsigned part, const tstring& text) {
    TSplit mine = Split();
    if (part & Server)
        mine.Server = text;
    if (part & Device)
        mine.Device = text;
    if (part & Path)
        mine.Path = text;
    if (part & File)
        mine.File = text;
    if (part & Ext)
        mine.Ext = text;
    Name = Join(mine, Server | Device | Path | File | Ext);
    return *this;
}

tstring TFileName::Canonical() const {
    TSplit split = Split();
    tstring path = split.Path + split.File + split.Ext;
    bool rooted = !path.empty() && path[0] == L'\\';
    std::vector<tstring> steps;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        tstring step = path.substr(start, end == tstring::npos ? tstring::npos : end - start);
        if (step == L"..") {
            if (!steps.empty() && steps.back() != L"..")
                steps.pop_back();
            else if (!rooted)
                steps.push_back(step);
        } else if (!step.empty() && step != L".") {
            steps.push_back(step);
        }
        if (end == tstring::npos)
            break;
        start = end + 1;
    }
    tstring out = split.Server + split.Device + (rooted ? L"\\" : L"");
    for (size_t i = 0; i < steps.size(); ++i)
        out += (i ? L"\\" : L"") + steps[i];
    return out;
}

} // namespace owl
