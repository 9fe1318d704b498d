// shell32: ShellExecuteW, recorded by the prompt log and never run.
#pragma once

#include "winuser.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

PLATFORM_VISIBLE_BEGIN
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCmd);
PLATFORM_VISIBLE_END

#define ShellExecute ShellExecuteW
