// Visibility of the stand-in layers' entry points: the module builds with hidden visibility, so every
// declaration that crosses into libwin32.so, libowl.so or libvelmora.so is marked default.
#pragma once

#define WINAPI_EXPORT __attribute__((visibility("default")))
#define PLATFORM_VISIBLE_BEGIN _Pragma("GCC visibility push(default)")
#define PLATFORM_VISIBLE_END _Pragma("GCC visibility pop")
// An entry point a module exports to its host (the module itself builds with hidden visibility).
#define PLATFORM_DLL_EXPORT __attribute__((visibility("default")))
