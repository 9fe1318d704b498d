// TFileName: a file path taken apart into its server, device, path, file and extension parts.
#pragma once

#include <owl/defs.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TFileName {
public:
    enum TPart { Server = 1, Device = 2, Path = 4, File = 8, Ext = 16 };

    TFileName() = default;
    TFileName(LPCWSTR name) : Name(name ? name : L"") {}
    TFileName(const tstring& name) : Name(name) {}

    // The parts named by the mask, joined as they stand in the name.
    tstring GetParts(unsigned parts) const;
    // Replaces the parts named by the mask with those of another name.
    TFileName& MergeParts(unsigned parts, const TFileName& source);
    TFileName& SetPart(unsigned part, const tstring& text);
    bool HasParts(unsigned parts) const;
    // The name with "." and ".." steps removed and '/' taken as '\'.
    tstring Canonical() const;
    const tstring& GetFullFileName() const { return Name; }
    operator LPCWSTR() const { return Name.c_str(); }

private:
    struct TSplit {
        tstring Server, Device, Path, File, Ext;
    };
    TSplit Split() const;
    static tstring Join(const TSplit& split, unsigned parts);

    tstring Name;
};

} // namespace owl
PLATFORM_VISIBLE_END
