#include "controls/gdiplus_starter.h"

#include <memory>

// Version 1, no debug callback, the background thread and external codecs not suppressed. The result is not
// examined: a GDI+ that did not start draws nothing.
GdiplusStarter::GdiplusStarter() : Input(nullptr, FALSE, FALSE) { Gdiplus::GdiplusStartup(&Token, &Input, nullptr); }

GdiplusStarter::~GdiplusStarter() { Gdiplus::GdiplusShutdown(Token); }

void GdiplusStarter::EnsureStarted() {
    static GdiplusStarter* started = nullptr;
    if (started)
        return;
    auto made = std::make_unique<GdiplusStarter>();
    // Held from here on, so it shuts GDI+ down before what GDI+ started with goes.
    static std::unique_ptr<GdiplusStarter> owner;
    owner = std::move(made);
    started = owner.get();
}
