// Test programs that need a real X server start their own before the first test.
#include <gtest/gtest.h>

#include <cstdio>

#include "x_server.h"

#ifndef GALTON_X_WIDTH
#define GALTON_X_WIDTH 1024
#define GALTON_X_HEIGHT 768
#endif

#ifndef GALTON_X_WINDOW_MANAGER
#define GALTON_X_WINDOW_MANAGER "openbox"
#endif

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef GALTON_X_SCALE
    setenv("QT_SCALE_FACTOR", GALTON_X_SCALE, 1);
#endif
    const std::string failure =
        start_x_server({GALTON_X_WIDTH, GALTON_X_HEIGHT, GALTON_X_WINDOW_MANAGER});
    if (!failure.empty()) {
        std::fprintf(stderr, "no X server for these tests: %s\n", failure.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
