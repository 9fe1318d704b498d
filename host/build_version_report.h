// The version report to the host: pre-release builds tell the host their description and version.
#pragma once

#include <windows.h>

#include "base/qor_string.h"

// The report for a version text, a description and the fourth file-version number, or the empty text when the
// build is not reported: a fourth number of 1024 or more, a version with "N/A", or one that is neither an alpha
// or beta ("lpha", "eta") nor a final ("inal") without "ev" (all case-sensitive).
Qor::String BuildVersionReportText(const Qor::String& version, const Qor::String& description, WORD fourthNumber);

// Asks the host application whether it wants the report and, for a pre-release build of the module object's
// version resource, hands it the text.
void ReportBuildVersion();
