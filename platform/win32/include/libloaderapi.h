// Library loading: LoadLibraryW and friends over the dynamic linker. A module handle is the ELF load base of the
// shared object (or executable) that holds the module.
#pragma once

#include "unknwn.h"

typedef INT_PTR (*FARPROC)();

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

PLATFORM_VISIBLE_BEGIN

// Windows library names map to our shared objects: "Vyn.dll" is the stand-in host (libvelmora.so), "uxtheme.dll"
// is libwin32.so itself, any other "Name.dll" is libname.so, and a path to a .so is taken as it is. The library is
// searched beside the executable, then along the process's library path. DllMain, when the library exports it, is
// called with DLL_PROCESS_ATTACH on the first load and DLL_PROCESS_DETACH when the last reference goes.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
// The path of the module's file; NULL names the executable. Returns the characters copied without the terminator;
// a buffer too small gets the truncated path, terminated, and the result nSize.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
BOOL DisableThreadLibraryCalls(HMODULE hLibModule);

PLATFORM_VISIBLE_END
