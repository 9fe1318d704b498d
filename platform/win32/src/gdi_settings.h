// Process-wide settings of the GDI stand-in that the test API changes.
#pragma once

#include "win32_test_gdi.h"

namespace Win32Gdi {

struct GdiSettings {
    int screenDpi = 96;
    bool alphaBlendAvailable = true;
    bool transparentBltFails = false;
    Win32Test::PrinterSetup printer;
    std::vector<Win32Test::CreateDCRecord> createDcLog;
    std::string lastPdfPath;
    std::string lastPrintFailure;
};
GdiSettings& Settings();

} // namespace Win32Gdi
