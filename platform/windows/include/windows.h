// mingw-w64's windows.h, and the spelling of interface ids shared with the Linux build.
#pragma once

#include_next <windows.h>

#include "interface_ids.h"
