// Shared pieces of the graph library's tests: a clean window system, GDI and host around each test, drawing
// targets, data sources and recorders.
#pragma once

#include <gtest/gtest.h>
#include <win32_test.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>

#include "graph/message_system.h"
#include "graph/plot_data.h"
#include "graph/xyc_plot_data.h"
#include "velmora_test.h"

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        VelmoraTest::StartFramework();
        VelmoraTest::Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        Win32Test::ResetUser();
        Win32Test::ResetGdi();
    }
};

// Where pictures for a person go: GRAPH_TEST_OUTPUT when set, else a folder of this run under the test temp dir.
inline std::filesystem::path GraphOutputDir() {
    static const std::filesystem::path path = [] {
        const char* dir = std::getenv("GRAPH_TEST_OUTPUT");
        std::filesystem::path p = dir && *dir ? std::filesystem::path(dir)
                                              : std::filesystem::path(::testing::TempDir()) /
                                                    ("graph_pictures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

// A memory context with a white bitmap of its own (96 dpi, like the screen).
class Canvas {
public:
    Canvas(int width, int height) : w(width), h(height) {
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        bitmap = ::CreateCompatibleBitmap(screen, width, height);
        ::ReleaseDC(nullptr, screen);
        old = ::SelectObject(dc, bitmap);
        Clear();
    }
    ~Canvas() {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void Clear() {
        RECT all{0, 0, w, h};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    COLORREF Pixel(int x, int y) const { return ::GetPixel(dc, x, y); }
    // Starts a fresh log (or stops logging).
    void Log(bool on = true) {
        Win32Test::EnableGdiCallLog(dc, on);
        Win32Test::ClearGdiCallLog(dc);
    }
    std::vector<Win32Test::GdiCall> Calls(const std::string& op = "") const {
        std::vector<Win32Test::GdiCall> out;
        for (auto& c : Win32Test::GetGdiCallLog(dc))
            if (op.empty() || c.op == op)
                out.push_back(c);
        return out;
    }
    // Every pixel of the picture as 0x00BBGGRR.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        out.reserve(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }
    bool Save(const std::string& name) const {
        return Win32Test::SaveBitmapPng(bitmap, (GraphOutputDir() / name).string());
    }

    int w, h;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A y series held in a vector.
class VectorYCData : public MGraph1::YCPlotDataEx {
public:
    explicit VectorYCData(std::vector<float> v = {}, double first = 0.0, double step = 1.0)
        : values(std::move(v)), x0(first), dx(step) {}
    bool GetSeriesBasic(int, int* count, double* first, double* step, const float** v, const COLORREF** c,
                        COLORREF* colour) override {
        if (!basic)
            return false;
        *count = int(values.size());
        *first = x0;
        *step = dx;
        *v = values.data();
        *c = colours.empty() ? nullptr : colours.data();
        *colour = single;
        return true;
    }
    bool GetSeries(int series, int* count, double* first, double* step, const float** v, const COLORREF** c,
                   COLORREF* colour, DWORD* f) override {
        ++seriesCalls;
        if (failSeries)
            return false;
        GetSeriesBasic(series, count, first, step, v, c, colour);
        *count = int(values.size());
        *first = x0;
        *step = dx;
        *v = values.data();
        *c = colours.empty() ? nullptr : colours.data();
        *colour = single;
        *f = flags;
        return true;
    }
    std::vector<float> values;
    std::vector<COLORREF> colours;
    double x0;
    double dx;
    COLORREF single = RGB(0, 0, 255);
    DWORD flags = 0;
    bool basic = true;
    bool failSeries = false;
    int seriesCalls = 0;
};

// Points held in vectors.
class VectorXYCData : public MGraph1::XYCPlotData {
public:
    bool GetSeries(int, int* count, int* firstIndex, const float** px, const float** py, const COLORREF** c,
                   COLORREF* colour, DWORD* f) override {
        ++seriesCalls;
        *count = int(x.size());
        *firstIndex = first;
        *px = x.data();
        *py = y.data();
        *c = colours.empty() ? nullptr : colours.data();
        *colour = single;
        *f = flags;
        return true;
    }
    std::vector<float> x, y;
    std::vector<COLORREF> colours;
    COLORREF single = RGB(255, 0, 0);
    DWORD flags = 0;
    int first = 0;
    int seriesCalls = 0;
};

// Keeps the type of every message it hears (and a copy of the cursor messages).
class MessageLog : public MessSys::MessageReceiver {
public:
    bool Receive(MessSys::Message& message) override {
        kinds.push_back(typeid(message).name());
        messages.push_back(&message);
        return answer;
    }
    template <class T> int Count() const {
        int n = 0;
        for (const char* k : kinds)
            n += std::string(k) == typeid(T).name();
        return n;
    }
    void Clear() {
        kinds.clear();
        messages.clear();
    }
    std::vector<const char*> kinds;
    std::vector<MessSys::Message*> messages; // valid only during the send
    bool answer = false;
};

#include "platform/owl/owl_fixture.h" // MakeFrame: a visible top-level window for child windows

// The screen point of a client point of a window.
inline POINT ScreenPoint(HWND window, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(window, &p);
    return p;
}
