// Preloaded into galton-sim by its tests: raises the signal whose number RAISE_ON_UNLINK gives
// as a file is about to be removed, the moment at which a user's signal would leave it behind.

#include <dlfcn.h>

#include <csignal>
#include <cstdlib>

extern "C" int unlink(const char* path) {
    using Unlink = int (*)(const char*);
    static const auto next = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    if (const char* signal = std::getenv("RAISE_ON_UNLINK")) {
        std::raise(std::atoi(signal));
    }
    return next(path);
}
