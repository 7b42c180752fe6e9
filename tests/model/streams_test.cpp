// Jumping the generator ahead, and counting drops in vector streams against the model's own
// drop-by-drop run.

#include "model/streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/generator.h"
#include "model/run.h"
#include "model/simulation.h"

namespace {

using model::Generator;

Generator stepped(std::uint32_t state, std::uint64_t draws) {
    Generator g{state};
    for (std::uint64_t i = 0; i < draws; ++i) {
        g.draw(2);
    }
    return g;
}

TEST(Jump, SameStateAsDrawingOneByOne) {
    for (std::uint32_t start : {0u, 1u, 0x80000000u, 0xdeadbeefu, 0xffffffffu}) {
        for (std::uint64_t draws : {0, 1, 2, 3, 9, 64, 1000, 4097}) {
            Generator g{start};
            g.jump(draws);
            EXPECT_EQ(g.state, stepped(start, draws).state) << start << " + " << draws;
        }
    }
}

// The generator's period is 2^32 (a full-period congruential generator): a jump of 2^32 comes
// back, and jumps far beyond 32 bits of draws add up modulo the period.
TEST(Jump, FullPeriodAndLongJumps) {
    Generator g{12345};
    g.jump(std::uint64_t{1} << 32);
    EXPECT_EQ(g.state, 12345u);
    g.jump((std::uint64_t{1} << 32) - 1);
    EXPECT_NE(g.state, 12345u);
    g.jump(1);
    EXPECT_EQ(g.state, 12345u);

    Generator far{7};
    far.jump(std::uint64_t{9} * 2147483647);  // the draws of the longest run
    Generator split{7};
    split.jump(std::uint64_t{9} * 1000000000);
    split.jump(std::uint64_t{9} * 1147483647);
    EXPECT_EQ(far.state, split.state);
}

std::vector<model::VectorWidth> widths() {
    std::vector<model::VectorWidth> all;
    for (auto w :
         {model::VectorWidth::plain, model::VectorWidth::avx2, model::VectorWidth::avx512}) {
        if (model::supported(w)) {
            all.push_back(w);
        }
    }
    return all;
}

TEST(CountDrops, PlainIsAlwaysThereAndTheBestIsSupported) {
    EXPECT_TRUE(model::supported(model::VectorWidth::plain));
    EXPECT_TRUE(model::supported(model::best_vector_width()));
}

// Every supported width, every height, from several states, for numbers of drops below,
// at and around the number of streams and beyond the byte counters' 255 batches.
TEST(CountDrops, SameCountsAsTheModelsRun) {
    const std::vector<std::int32_t> drops = {0,  1,  15, 16, 17,   31,           32,
                                             33, 63, 64, 65, 1000, 64 * 255 + 7, 64 * 600 + 63};
    for (model::VectorWidth width : widths()) {
        for (std::int32_t height = 1; height <= 9; ++height) {
            for (std::uint32_t start : {0u, 0x9e3779b9u}) {
                for (std::int32_t n : drops) {
                    Generator g{start};
                    model::Simulation s;
                    s.hauteur_lache = height;
                    model::run_drops(s, g, n);
                    const model::DropCounts counts = model::count_drops(
                        Generator{start}, height, static_cast<std::uint64_t>(n), width);
                    model::DropCounts expected{};
                    for (std::size_t k = 0; k < 10; ++k) {
                        expected[k] = static_cast<std::uint64_t>(s.effectifs[k]);
                    }
                    ASSERT_EQ(counts, expected) << model::name(width) << ", height " << height
                                                << ", start " << start << ", " << n << " drops";
                }
            }
        }
    }
}

TEST(CountDrops, HeightsOutsideTheBoardCountNothing) {
    for (std::int32_t height : {-1, 0, 10, 1000}) {
        EXPECT_EQ(model::count_drops(Generator{}, height, 100), model::DropCounts{}) << height;
    }
    EXPECT_EQ(model::draws_of(0, 100), 0u);
    EXPECT_EQ(model::draws_of(-5, 100), 0u);
    EXPECT_EQ(model::draws_of(12, 100), 1200u);
}

}  // namespace
