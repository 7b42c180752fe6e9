#include "model/generator.h"

namespace model {

Generator& program_generator() {
    // Never seeded: every launch replays the same draws.
    static Generator generator;
    return generator;
}

}  // namespace model
