// Resets of the kernel areas' state, for Win32Test::ResetKernel.
#pragma once

namespace Win32Impl {
void ResetProcessFacts();
void ResetGlobalMemoryFailures();
} // namespace Win32Impl
