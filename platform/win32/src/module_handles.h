// Module handles shared by the kernel parts.
#pragma once

#include "windef.h"

namespace Win32Impl {
// The module (load base) holding the address; nullptr when no loaded object holds it.
HMODULE ModuleOfAddress(const void* address);
// The main executable's handle.
HMODULE MainModule();
// NULL means the main executable.
HMODULE ResolveModule(HMODULE module);
} // namespace Win32Impl
