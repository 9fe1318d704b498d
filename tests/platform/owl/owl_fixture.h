// Common set-up of the OWL tests: a clean window system, clock and GDI state around each test.
#pragma once

#include <owl/owl_test.h>
#include <owl/window.h>
#include <win32_test.h>

#include <gtest/gtest.h>

class OwlTestBase : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        Win32Test::ResetUser();
        Win32Test::ResetGdi();
        OwlTest::RemoveTestApplication();
        OwlTest::ClearDialogResRequests();
    }
};

// A top-level frame for child windows under test.
inline owl::TWindow* MakeFrame(int w = 300, int h = 200) {
    auto* frame = new owl::TWindow(static_cast<owl::TWindow*>(nullptr), L"frame");
    frame->Attr.Style = WS_POPUP | WS_VISIBLE;
    frame->Attr.X = 10;
    frame->Attr.Y = 10;
    frame->Attr.W = w;
    frame->Attr.H = h;
    frame->Create();
    return frame;
}
