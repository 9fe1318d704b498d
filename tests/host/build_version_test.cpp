// The version report to the host: which version texts count as pre-release builds, and the text reported.
#include <gtest/gtest.h>

#include "host/build_version_report.h"

namespace {

TEST(BuildVersionReport, PreReleaseBuildsAreReported) {
    struct Case {
        const wchar_t* version;
        WORD fourth;
        const wchar_t* report; // empty: nothing is reported
    } cases[] = {
        {L"1.3", 0, L""},                             // a release
        {L"2.0 beta 3", 3, L"Tirova 2.0 beta 3"},     // "eta"
        {L"2.0 Alpha", 0, L"Tirova 2.0 Alpha"},       // "lpha"
        {L"2.0 final", 0, L"Tirova 2.0 final"},       // "inal"
        {L"2.0 final dev", 0, L""},                   // "ev" wins over "inal"
        {L"2.0 beta dev", 0, L"Tirova 2.0 beta dev"}, // alpha and beta win over "ev"
        {L"N/A", 0, L""},
        {L"2.0 beta N/A", 0, L""},
        {L"2.0 BETA", 0, L""}, // case-sensitive
        {L"2.0 beta", 1024, L""},
        {L"2.0 beta", 1023, L"Tirova 2.0 beta"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildVersionReportText(Qor::String(c.version), Qor::String(L"Tirova"), c.fourth).wstr(),
                  std::wstring(c.report))
            << Qor::String(c.version).NarrowStr();
}

TEST(BuildVersionReport, TextFitsTheHostsBuffer) {
    std::wstring longDescription(400, L'd');
    Qor::String text = BuildVersionReportText(Qor::String(L"beta"), Qor::String(longDescription), 0);
    EXPECT_EQ(text.Length(), 255u) << "256 characters with the terminator";
}

} // namespace
