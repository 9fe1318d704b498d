// Win32Test::ResetKernel: every kernel setting of the test API back to its start.
#include "kernel_reset.h"
#include "win32_test_kernel.h"

namespace Win32Test {

void ResetKernel() {
    ResetLocale();
    ResetWindowsVersion();
    ResetProfile();
    ClearDebugOutput();
    Win32Impl::ResetProcessFacts();
    Win32Impl::ResetGlobalMemoryFailures();
}

} // namespace Win32Test
