// A temporary folder of this test process' own, removed at its end: the suites of other builds
// on the same machine share /tmp. And the files galton-sim writes there, read back whole.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace galton_sim_tests
