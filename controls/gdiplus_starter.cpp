#include "controls/gdiplus_starter.h"

#include <memory>

namespace {
std::unique_ptr<GdiplusStarter>& ProcessStarter() {
    static std::unique_ptr<GdiplusStarter> starter;
    return starter;
}
} // namespace

// Version 1, no debug callback, the background thread and external codecs not suppressed. The result is not
// examined: a GDI+ that did not start draws nothing.
GdiplusStarter::GdiplusStarter() : Input(nullptr, FALSE, FALSE) { Gdiplus::GdiplusStartup(&Token, &Input, nullptr); }

GdiplusStarter::~GdiplusStarter() { Gdiplus::GdiplusShutdown(Token); }

void GdiplusStarter::EnsureStarted() {
    if (!ProcessStarter())
        ProcessStarter() = std::make_unique<GdiplusStarter>();
}
