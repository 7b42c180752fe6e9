// A temporary folder of this test process' own, removed at its end: the suites of other builds
// on the same machine share /tmp.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace galton_sim_tests {

inline const std::string& own_folder() {
    struct Folder {
        std::string path =
            testing::TempDir() + "galton_sim_tests." + std::to_string(getpid()) + "/";
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace galton_sim_tests
