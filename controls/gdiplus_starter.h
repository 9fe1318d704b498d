// GdiplusStarter: GDI+ started once for the process by the first control that draws with it, and shut down when
// the module unloads.
#pragma once

#include <windows.h>

#include <gdiplus.h>

class GdiplusStarter {
public:
    GdiplusStarter();
    ~GdiplusStarter();
    GdiplusStarter(const GdiplusStarter&) = delete;
    GdiplusStarter& operator=(const GdiplusStarter&) = delete;

    // Makes the process's starter when there is none yet.
    static void EnsureStarted();

private:
    Gdiplus::GdiplusStartupInput Input;
    ULONG_PTR Token = 0;
};
