// The Win32 stand-in's test API: everything a test or the host program may set, script, inject or inspect.
// One header per area; all of it lives in namespace Win32Test.
#pragma once

#include "win32_test_kernel.h"
#if __has_include("win32_test_user.h")
#include "win32_test_user.h"
#endif
#if __has_include("win32_test_gdi.h")
#include "win32_test_gdi.h"
#endif
