// What the loader-lock fixture's DllMain got back from the calls Windows forbids under the loader lock.
#pragma once

#include <windows.h>

struct LoaderLockOutcome {
    bool loadLibrary = false;   // LoadLibraryW gave a module
    HRESULT comInit = S_OK;     // CoInitializeEx
    HRESULT oleInit = S_OK;     // OleInitialize
    HRESULT classObject = S_OK; // CoGetClassObject
    int messageBox = -1;        // MessageBoxW
    bool screenDC = false;      // GetDC(NULL) gave a device context
    bool window = false;        // CreateWindowExW gave a window
    DWORD lastError = 0;        // after the last of them
};

typedef void (*LoaderLockOutcomeProc)(LoaderLockOutcome*);
