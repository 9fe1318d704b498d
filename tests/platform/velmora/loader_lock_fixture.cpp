// A library whose DllMain makes, under the loader lock, the calls that Windows forbids there, and keeps what
// each gave back.
#include <windows.h>

#include <objbase.h>

#include "loader_lock_outcome.h"

namespace {

LoaderLockOutcome g_outcome;

} // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    HMODULE vyn = LoadLibraryW(L"Vyn.dll");
    g_outcome.loadLibrary = vyn != nullptr;
    g_outcome.comInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_outcome.oleInit = OleInitialize(nullptr);
    IUnknown* object = nullptr;
    g_outcome.classObject = CoGetClassObject(CLSID_NULL, CLSCTX_ALL, nullptr, IID_IUnknown, (void**)&object);
    g_outcome.messageBox = MessageBoxW(nullptr, L"Loading", L"Loader lock fixture", MB_OK);
    HDC screen = GetDC(nullptr);
    g_outcome.screenDC = screen != nullptr;
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_outcome.window = window != nullptr;
    g_outcome.lastError = GetLastError();
    // Whatever a lax loader handed out goes back, so that the test's process stays as it was.
    if (window)
        DestroyWindow(window);
    if (screen)
        ReleaseDC(nullptr, screen);
    if (object)
        object->Release();
    if (SUCCEEDED(g_outcome.oleInit))
        OleUninitialize();
    if (SUCCEEDED(g_outcome.comInit))
        CoUninitialize();
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) void FixtureLoaderLockOutcome(LoaderLockOutcome* outcome) {
    *outcome = g_outcome;
}
