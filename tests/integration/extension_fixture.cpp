// An extension module that registers nothing: its DllRegisterClassObjects only says that it ran.
#include <windows.h>

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterClassObjects(void*) {
    OutputDebugStringW(L"extension fixture registered");
    return S_OK;
}
