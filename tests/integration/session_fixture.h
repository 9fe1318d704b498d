// A session over the loaded module, as `velmora run` makes one, fresh for each test: the stand-in host and the
// window system reset, the module registered afresh.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "app/session.h"
#include "velmora_test.h"
#include "win32_test.h"

// The stand-in host and the window system reset, the module to load named; a test that makes its own sessions
// starts from here.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        VelmoraTest::StartFramework();
        VelmoraTest::Reset();
        Win32Test::ResetUser();
        setenv("VELMORA_MODULE", TIROVA_MODULE_PATH, 1);
    }
};

class SessionTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        session = std::make_unique<Session>(out);
    }
    void TearDown() override {
        session.reset();
        Win32Test::ResetUser();
    }

    std::ostringstream out; // the session's output
    std::unique_ptr<Session> session;
};
