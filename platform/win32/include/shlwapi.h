// shlwapi: path joining. Paths use '\\' or '/' as separators; joins insert '\\' as Windows does.
#pragma once

#include "windef.h"

PLATFORM_VISIBLE_BEGIN
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file);
PLATFORM_VISIBLE_END

#define PathAppend PathAppendW
#define PathCombine PathCombineW
