// TModuleVersionInfo: the version resource of a module (the fixed file version and the version strings).
#pragma once

#include <owl/module.h>
#include <winver.h>

#include <map>

PLATFORM_VISIBLE_BEGIN
namespace owl {

// The fixed part of a version resource.
using TFixedFileInfo = VS_FIXEDFILEINFO;

class TModuleVersionInfo {
public:
    // Reads the module's VS_VERSION_INFO resource; an object without one reports nothing.
    explicit TModuleVersionInfo(HINSTANCE instance);

    bool IsOK() const { return Valid; }
    const TFixedFileInfo& GetFixedInfo() const { return Fixed; }
    DWORD GetFileVersionMS() const { return Fixed.dwFileVersionMS; }
    DWORD GetFileVersionLS() const { return Fixed.dwFileVersionLS; }
    DWORD GetProductVersionMS() const { return Fixed.dwProductVersionMS; }
    DWORD GetProductVersionLS() const { return Fixed.dwProductVersionLS; }

    // A string of the first string table ("FileVersion", "FileDescription", ...); false when absent.
    bool GetInfoString(LPCWSTR name, tstring& value) const;
    bool GetFileVersion(tstring& value) const { return GetInfoString(L"FileVersion", value); }
    bool GetFileDescription(tstring& value) const { return GetInfoString(L"FileDescription", value); }
    bool GetProductName(tstring& value) const { return GetInfoString(L"ProductName", value); }
    bool GetProductVersion(tstring& value) const { return GetInfoString(L"ProductVersion", value); }

private:
    bool Valid = false;
    TFixedFileInfo Fixed{};
    std::map<tstring, tstring> Strings;
};

} // namespace owl
PLATFORM_VISIBLE_END
