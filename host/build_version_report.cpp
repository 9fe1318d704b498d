// ReportBuildVersion.
#include "host/build_version_report.h"

#include <owl/modversi.h>

#include <cwchar>
#include <string>

#include "host/host_accessors.h"
#include "host/module_object.h"

namespace {
bool Contains(const Qor::String& text, const wchar_t* part) { return std::wcsstr(text.c_str(), part) != nullptr; }
} // namespace

Qor::String BuildVersionReportText(const Qor::String& version, const Qor::String& description, WORD fourthNumber) {
    if (fourthNumber >= 1024 || Contains(version, L"N/A"))
        return Qor::String();
    bool report;
    if (Contains(version, L"lpha") || Contains(version, L"eta"))
        report = true;
    else if (Contains(version, L"ev"))
        report = false;
    else
        report = Contains(version, L"inal");
    if (!report)
        return Qor::String();
    // "%s %s" into the host's buffer of 256 characters, the terminator included.
    std::wstring text = description.wstr() + L" " + version.wstr();
    return Qor::String(text.substr(0, 255));
}

void ReportBuildVersion() {
    ITrazelApplication* app = GetTrazelApplication();
    if (!app)
        return;
    DWORD first = 1, second = 0;
    if (FAILED(app->GetBuildQuery(0, &first, &second)) || first != 0)
        return;
    owl::TModuleVersionInfo info(Tirova::ModuleObjectInstance());
    if (LOWORD(info.GetFileVersionLS()) >= 1024)
        return;
    owl::tstring version = L"N/A", description = L"N/A";
    info.GetFileVersion(version);
    info.GetFileDescription(description);
    Qor::String text = BuildVersionReportText(Qor::String(version.c_str()), Qor::String(description.c_str()),
                                              LOWORD(info.GetFileVersionLS()));
    if (!text.IsEmpty())
        app->SetVersionText(0, text.GetIQorString());
}
