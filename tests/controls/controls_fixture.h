// Common set-up of the control-library tests: a clean window system, GDI, theme, locale and host around each
// test, a few helpers to make windows and measure text, and the folder that keeps the pictures.
#pragma once

#include <owl/owl_test.h>
#include <owl/window.h>
#include <velmora_test.h>
#include <win32_test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class ControlsTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        VelmoraTest::StartFramework();
        Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        Win32Test::ResetUser();
        Win32Test::ResetGdi();
        Win32Test::ResetLocale();
        OwlTest::RemoveTestApplication();
        OwlTest::ClearDialogResRequests();
        VelmoraTest::Reset();
    }

    // A visible top-level window (a stand-in for a dialog or a frame) for controls made in code.
    static HWND MakeTopWindow(int w, int h, int x = 100, int y = 100) {
        HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                        nullptr, nullptr);
        return window;
    }
    static int TextWidth(HDC dc, const std::wstring& text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    static POINT ScreenOf(HWND window, int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(window, &p);
        return p;
    }
};

// Where the pictures go: CONTROLS_PICTURES when someone asks to keep them, else a folder of this run under the
// test temporary directory.
inline std::filesystem::path PictureDir() {
    static const std::filesystem::path path = [] {
        const char* dir = std::getenv("CONTROLS_PICTURES");
        std::filesystem::path p = dir && *dir ? std::filesystem::path(dir)
                                              : std::filesystem::path(::testing::TempDir()) /
                                                    ("controls_pictures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}
