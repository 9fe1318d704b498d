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

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        VelmoraTest::StartFramework();
        VelmoraTest::Reset();
        Win32Test::ResetUser();
        setenv("VELMORA_MODULE", TIROVA_MODULE_PATH, 1);
        session = std::make_unique<Session>(out);
    }
    void TearDown() override {
        session.reset();
        Win32Test::ResetUser();
    }

    std::ostringstream out; // the session's output
    std::unique_ptr<Session> session;
};
