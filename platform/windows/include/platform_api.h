// Visibility of the platform layers' entry points. On Windows a DLL exports what its .def file names, and the
// layers' DLLs export all they define, so these mark nothing.
#pragma once

#define WINAPI_EXPORT
#define PLATFORM_VISIBLE_BEGIN
#define PLATFORM_VISIBLE_END
// An entry point a module exports to its host; marking any turns off exporting everything.
#define PLATFORM_DLL_EXPORT __declspec(dllexport)
