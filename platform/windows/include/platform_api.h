// Visibility of the platform layers' entry points. On Windows a DLL exports what its .def file names, and the
// layers' DLLs export all they define, so these mark nothing.
#pragma once

#define WINAPI_EXPORT
#define PLATFORM_VISIBLE_BEGIN
#define PLATFORM_VISIBLE_END
