// A library whose DllMain records the calls it gets.
#include <windows.h>

namespace {
int g_attach = 0;
int g_detach = 0;
HINSTANCE g_instance = nullptr;
} // namespace

// Calls with another reason, such as a new thread starting, change neither counter but still set
// the instance again. The TRUE returned matters on attach, where FALSE would make the load fail.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    g_instance = instance;
    if (reason == DLL_PROCESS_ATTACH)
        ++g_attach;
    if (reason == DLL_PROCESS_DETACH)
        ++g_detach;
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) void FixtureCounts(int* attach, int* detach, HINSTANCE* instance) {
    *attach = g_attach;
    *detach = g_detach;
    *instance = g_instance;
}
