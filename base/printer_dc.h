// A device context for the system's default printer.
#pragma once

#include <owl/dc.h>

// From the profile's "windows" "device" entry ("device,driver,port"): a new OWL TPrintDC for that driver and
// device, or a new TScreenDC when no default printer is set. The caller owns the result.
owl::TDC* CreateDefaultPrinterDC();
