// The folder in which a group of integration tests keeps the files it writes: one per group and process, under the
// test temp directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

inline std::filesystem::path TestWorkDir(const std::string& group) {
    auto path = std::filesystem::path(::testing::TempDir()) / (group + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
}
