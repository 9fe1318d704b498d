// The library's resource instance: the module (executable or library) whose resources the control library's
// code loads by default, the one its own code is linked into.
#pragma once

#include <windows.h>

HINSTANCE GetLibraryResourceInstance();
