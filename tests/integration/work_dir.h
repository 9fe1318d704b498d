// The folder in which a group of integration tests keeps the files it writes: one per group and process, under the
// test temp directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

// Process ids come round again (a fresh machine runs the tests of several builds in turn), so a folder of this name
// left by an earlier process is emptied the first time this process asks for it.
inline std::filesystem::path TestWorkDir(const std::string& group) {
    static std::set<std::string> emptied;
    auto path = std::filesystem::path(::testing::TempDir()) / (group + "_" + std::to_string(::getpid()));
    if (emptied.insert(group).second)
        std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}
