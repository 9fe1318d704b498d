#include "base/printer_dc.h"

#include <string>

owl::TDC* CreateDefaultPrinterDC() {
    wchar_t entry[256] = {};
    ::GetProfileStringW(L"windows", L"device", L"", entry, 255);
    std::wstring text(entry);
    if (text.empty())
        return new owl::TScreenDC();

    // device,driver,port; the port and the device mode are not passed on.
    std::wstring device = text, driver;
    size_t comma = text.find(L',');
    if (comma != std::wstring::npos) {
        device = text.substr(0, comma);
        size_t next = text.find(L',', comma + 1);
        driver = text.substr(comma + 1, next == std::wstring::npos ? std::wstring::npos : next - comma - 1);
    }
    return new owl::TPrintDC(driver.c_str(), device.c_str());
}
