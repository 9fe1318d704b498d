// mingw-w64's objbase.h, and the spelling of interface ids shared with the Linux build.
#pragma once

#include_next <objbase.h>

#include "interface_ids.h"
