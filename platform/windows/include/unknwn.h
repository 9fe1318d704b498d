// mingw-w64's unknwn.h, and the spelling of interface ids shared with the Linux build.
#pragma once

#include_next <unknwn.h>

#include "interface_ids.h"
