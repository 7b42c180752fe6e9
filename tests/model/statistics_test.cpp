// Drop statistics: the generator, directions, bins, frequencies, their sum and the snapshot,
// and whole runs from the generator's start state.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "model/generator.h"
#include "model/run.h"
#include "model/simulation.h"

namespace {

using model::Generator;
using model::Simulation;
using Counts = std::array<std::int32_t, 10>;
using Frequencies = std::array<double, 10>;
using Snapshot = std::array<std::int32_t, 12>;

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

// A generator that has made `draws` draws from the start state.
Generator advanced(std::int64_t draws) {
    // A default generator starts at state 0, so the result depends on the number of draws alone.
    // It serves both to reach a chosen point of the sequence and to count how many draws a run has
    // made.
    Generator g;
    for (std::int64_t i = 0; i < draws; ++i) {
        g.draw(2);
    }
    return g;
}

// One run as the window does it, without drawing: the height is read, then the run.
void run(Simulation& s, Generator& g, std::int32_t height, std::int32_t drops) {
    // The height must be stored first: run_drops takes the number of drops as an argument but
    // reads the height from the simulation.
    s.hauteur_lache = height;
    model::run_drops(s, g, drops);
}

TEST(Generator, FirstTwentyDrawsFromTheStartState) {
    const std::vector<std::uint32_t> expected = {0, 0, 1, 0, 0, 1, 0, 0, 0, 0,
                                                 0, 0, 0, 1, 0, 0, 1, 0, 1, 0};
    Generator g;
    std::vector<std::uint32_t> draws;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        draws.push_back(g.draw(2));
        if (i == 0) {
            // From state 0 the multiplier of a congruential generator contributes nothing, so the
            // state after one draw shows the increment by itself.
            EXPECT_EQ(g.state, 1u);
        }
    }
    EXPECT_EQ(draws, expected);
}

// No test of this program draws from the program's generator, so it is still at its start.
TEST(Generator, ProgramGeneratorIsOneGeneratorAtTheStartState) {
    // Comparing addresses shows that both calls return a reference to the same object, so draws
    // made through one are seen through the other.
    EXPECT_EQ(&model::program_generator(), &model::program_generator());
    EXPECT_EQ(model::program_generator().state, 0u);
}

TEST(TirerSens, SetsTheDirectionAndAddsItToTheDisplacement) {
    Generator g;
    Simulation s;
    // A draw of 0 means left (-1) and a draw of 1 means right (+1). The draws 0, 0, 1, 0, 0, 1
    // give these directions, and deplacement is their running sum.
    const std::vector<std::int32_t> sens = {-1, -1, 1, -1, -1, 1};
    const std::vector<std::int32_t> deplacement = {-1, -2, -1, -2, -3, -2};
    for (std::size_t i = 0; i < sens.size(); ++i) {
        s.tirer_sens(g);
        EXPECT_EQ(s.sens, sens[i]) << "draw " << i;
        EXPECT_EQ(s.deplacement, deplacement[i]) << "draw " << i;
    }
}

TEST(TirerSens, DisplacementWrapsAtTheInt32Ends) {
    Generator g = advanced(2);  // the next draw is 1: right
    Simulation s;
    s.deplacement = int_max;
    s.tirer_sens(g);
    EXPECT_EQ(s.deplacement, int_min);
    s.deplacement = int_min;  // the next draw is 0: left
    s.tirer_sens(g);
    EXPECT_EQ(s.deplacement, int_max);
}

// Row e of the bin table: the displacements of bins 0 to e.
TEST(ClasserLache, CountsOnlyTheDisplacementsOfTheHeightsRow) {
    // The displacement of a bin is 2 * bin - e, since bin counts the right steps and the other e -
    // bin steps go left. For height 9, bin 2 is 2 - 7 = -5. Row 0 is empty, so a drop from height
    // 0 is not counted even at displacement 0.
    const std::vector<std::vector<std::int32_t>> table = {
        {},
        {-1, 1},
        {-2, 0, 2},
        {-3, -1, 1, 3},
        {-4, -2, 0, 2, 4},
        {-5, -3, -1, 1, 3, 5},
        {-6, -4, -2, 0, 2, 4, 6},
        {-7, -5, -3, -1, 1, 3, 5, 7},
        {-8, -6, -4, -2, 0, 2, 4, 6, 8},
        {-9, -7, -5, -3, -1, 1, 3, 5, 7, 9},
    };
    // Heights on both sides of the table, next to it and at the int32 ends, must select no row;
    // the valid ones are added below.
    std::vector<std::int32_t> heights = {int_min, -9, -1, 10, 11, int_max};
    for (std::int32_t e = 0; e <= 9; ++e) {
        heights.push_back(e);
    }
    // The range goes past the largest displacement, 9, and includes values of the wrong parity,
    // such as 0 at height 3, which belong to no bin.
    std::vector<std::int32_t> displacements = {int_min, int_max};
    for (std::int32_t d = -12; d <= 12; ++d) {
        displacements.push_back(d);
    }
    for (std::int32_t e : heights) {
        const bool in_table = e >= 0 && e <= 9;
        for (std::int32_t d : displacements) {
            // A new simulation per pair keeps one count from hiding another, so the comparison
            // covers the bins that must stay 0 too.
            Simulation s;
            s.hauteur_lache = e;
            s.deplacement = d;
            s.classer_lache();
            Counts expected{};
            if (in_table) {
                const auto& row = table[static_cast<std::size_t>(e)];
                for (std::size_t bin = 0; bin < row.size(); ++bin) {
                    if (row[bin] == d) {
                        expected[bin] = 1;
                    }
                }
            }
            EXPECT_EQ(s.effectifs, expected) << "height " << e << " displacement " << d;
        }
    }
}

TEST(ClasserLache, AddsToTheCountAlreadyThere) {
    Simulation s;
    s.hauteur_lache = 9;
    s.deplacement = -5;
    s.effectifs[2] = 41;
    // Height 9 and displacement -5 lead to bin (9 - 5) / 2 = 2.
    s.classer_lache();
    EXPECT_EQ(s.effectifs[2], 42);
}

// Frequencies in extended precision: the last bits differ from double arithmetic.
TEST(CalculerFrequences, PercentagesAndTheirSum) {
    struct Case {
        const char* name;
        Counts effectifs;
        std::int32_t n;
        Frequencies frequences;
        double somme;
        std::int32_t rounded_sum;
    };
    // The percentages are taken of n and not of the drops that were counted: two counted drops out
    // of 4 give 25 + 25 = 50. The sum runs over all ten bins, whatever the height.
    const std::vector<Case> cases = {
        {"1-2-8 of 11",
         {1, 2, 8},
         11,
         {9.090909090909092, 18.181818181818183, 72.72727272727273},
         std::nextafter(100.0, 200.0),  // double additions would give exactly 100
         100},
        {"1 of 3", {1}, 3, {33.333333333333336}, 33.333333333333336, 33},
        {"bins above the height count too",
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
         2,
         {0, 0, 0, 0, 0, 0, 0, 0, 50, 50},
         100,
         100},
        {"drops no bin counted", {1, 1}, 4, {25, 25}, 50, 50},
        {"nothing counted", {}, 5, {}, 0, 0},
        {"6.5 exactly", {2, 19, 65, 177, 239, 258, 152, 72, 13, 3}, 1000,
         {0.2, 1.9, 6.5, 17.7, 23.9, 25.8, 15.2, 7.2, 1.3, 0.3}, 100, 100},
        // The quotient is rounded before the product: count * 100 / n would end in ...655 and
        // ...646. Worked out with exact fractions rounded to 64 then 53 bits.
        {"133 of 1023", {133}, 1023, {13.000977517106548}, 13.000977517106548, 13},
        {"97 of 1471", {0, 97}, 1471, {0, 6.594153636981645}, 6.594153636981645, 7},
    };
    for (const Case& c : cases) {
        Simulation s;
        // The counts are set directly, so the arithmetic is tested without the generator or a
        // height.
        s.effectifs = c.effectifs;
        s.calculer_frequences(c.n);
        EXPECT_EQ(s.frequences, c.frequences) << c.name;
        EXPECT_EQ(s.somme, c.somme) << c.name;
        // The snapshot reads somme, so it has to follow calculer_frequences. It also shows that
        // the sum just above 100 still rounds to 100.
        s.figer_resultats();
        EXPECT_EQ(s.resultats[11], c.rounded_sum) << c.name;
    }
    EXPECT_NE(1.0 / 3.0 * 100.0, 33.333333333333336);  // the difference the format makes
}

TEST(FigerResultats, RoundsHalvesToEvenAndLeavesElementZero) {
    Simulation s;
    s.resultats[0] = -3;
    s.frequences = {12.5, 37.5, 62.5, 0.5, 1.5, 2.5, 99.5, 0.49999999999999994, 6.5, 100};
    s.somme = 422.5;
    s.figer_resultats();
    // The ten frequencies go to elements 1 to 10 and the sum to element 11. Ties go to even: 12.5
    // gives 12 and 37.5 gives 38. The value just below 0.5 must give 0; adding 0.5 in double and
    // truncating would make it 1.
    EXPECT_EQ(s.resultats, (Snapshot{-3, 12, 38, 62, 0, 2, 2, 100, 0, 6, 100, 422}));
}

TEST(RemettreAZero, ZeroesTheRunAndKeepsTheRest) {
    Simulation s;
    s.deplacement = 5;
    s.effectifs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    s.frequences.fill(12.5);
    s.somme = 125;
    s.sens = 1;
    s.hauteur_lache = 9;
    s.resultats.fill(4);
    // The totals of a run are cleared, but the direction, the height and the last snapshot
    // survive, so results remain readable after a reset.
    s.remettre_a_zero();
    EXPECT_EQ(s.deplacement, 0);
    EXPECT_EQ(s.effectifs, Counts{});
    EXPECT_EQ(s.frequences, Frequencies{});
    EXPECT_EQ(s.somme, 0.0);
    EXPECT_EQ(s.sens, 1);
    EXPECT_EQ(s.hauteur_lache, 9);
    EXPECT_EQ(s.resultats[5], 4);
}

// Runs from the generator's start state, as the first run after the program starts.
TEST(FirstRun, WorkedRuns) {
    struct Case {
        std::int32_t height, drops;
        Counts effectifs;
        std::optional<Frequencies> frequences;
        std::optional<Snapshot> resultats;
    };
    // The counts follow from the draw sequence. At height 2, eight drops use the pairs 00, 10, 01,
    // 00, 00, 00, 01, 00: five have no right step and three have one, giving {5, 3}. An absent
    // optional means that the field is not compared for that case.
    const std::vector<Case> cases = {
        {9, 1, {0, 0, 1}, Frequencies{0, 0, 100}, Snapshot{0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 100}},
        {9, 10, {0, 0, 2, 0, 4, 1, 0, 3, 0, 0}, Frequencies{0, 0, 20, 0, 40, 10, 0, 30, 0, 0},
         Snapshot{0, 0, 0, 20, 0, 40, 10, 0, 30, 0, 0, 100}},
        {9, 100, {1, 1, 8, 13, 34, 24, 10, 9, 0, 0}, std::nullopt, std::nullopt},
        {9, 1000, {2, 19, 65, 177, 239, 258, 152, 72, 13, 3}, std::nullopt,
         Snapshot{0, 0, 2, 6, 18, 24, 26, 15, 7, 1, 0, 100}},
        {2, 8, {5, 3}, Frequencies{62.5, 37.5}, Snapshot{0, 62, 38, 0, 0, 0, 0, 0, 0, 0, 0, 100}},
        {1, 8, {6, 2}, Frequencies{75, 25}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh generator per case makes the cases independent of their order.
        Generator g;
        Simulation s;
        run(s, g, c.height, c.drops);
        const std::string name =
            "height " + std::to_string(c.height) + ", " + std::to_string(c.drops) + " drops";
        EXPECT_EQ(s.effectifs, c.effectifs) << name;
        if (c.frequences) {
            EXPECT_EQ(s.frequences, *c.frequences) << name;
        }
        if (c.resultats) {
            EXPECT_EQ(s.resultats, *c.resultats) << name;
        }
        EXPECT_EQ(s.somme, 100.0) << name;
        // The product is formed in 64 bits, matching the parameter of advanced. Equal states mean
        // that the run took exactly height * drops draws.
        EXPECT_EQ(g.state, advanced(std::int64_t{c.height} * c.drops).state)
            << name << ": one draw per step";
    }
}

TEST(FirstRun, OneDropFromTheTopEndsFiveToTheLeft) {
    Generator g;
    Simulation s;
    run(s, g, 9, 1);
    // The first nine draws hold two ones, so 2 rights - 7 lefts = -5, which is bin 2.
    EXPECT_EQ(s.deplacement, -5);
    EXPECT_EQ(s.frequences[2], 100.0);
}

TEST(FirstRun, SixPointFiveGoesToSixInTheSnapshot) {
    Generator g;
    Simulation s;
    run(s, g, 9, 1000);
    // 65 of 1000 drops is a tie at 6.5, which goes to the even 6. Bin 2 is element 3 of the
    // snapshot because of the offset by one.
    EXPECT_EQ(s.frequences[2], 6.5);
    EXPECT_EQ(s.resultats[3], 6);
}

TEST(Run, HeightZeroOrLessDrawsNothingAndCountsNothing) {
    for (std::int32_t height : {0, -1, -9, int_min}) {
        Generator g;
        Simulation s;
        run(s, g, height, 25);
        // No step means no draw, so the next run starts from the same place in the sequence.
        EXPECT_EQ(g.state, 0u) << "height " << height;
        EXPECT_EQ(s.effectifs, Counts{}) << "height " << height;
        EXPECT_EQ(s.frequences, Frequencies{}) << "height " << height;
        EXPECT_EQ(s.somme, 0.0) << "height " << height;
        EXPECT_EQ(s.resultats, Snapshot{}) << "height " << height;
    }
}

TEST(Run, HeightTenOrMoreDrawsButCountsNothing) {
    for (std::int32_t height : {10, 11, 1000}) {
        Generator g;
        Simulation s;
        run(s, g, height, 7);
        // Such drops still take their steps, 10 * 7 = 70 draws for the first height, and so shift
        // the sequence for later runs although no bin receives them.
        EXPECT_EQ(g.state, advanced(std::int64_t{height} * 7).state) << "height " << height;
        EXPECT_EQ(s.effectifs, Counts{}) << "height " << height;
        EXPECT_EQ(s.frequences, Frequencies{}) << "height " << height;
        EXPECT_EQ(s.somme, 0.0) << "height " << height;
    }
}

TEST(Run, HeightThreeNeverTouchesTheBinsAboveThree) {
    Generator g;
    Simulation s;
    run(s, g, 3, 500);
    std::int32_t counted = 0;
    for (std::size_t k = 0; k < 10; ++k) {
        if (k <= 3) {
            // The start state is fixed, so the counts repeat exactly and this lower bound does not
            // depend on luck.
            EXPECT_GT(s.effectifs[k], 0) << "bin " << k;
            counted += s.effectifs[k];
        } else {
            EXPECT_EQ(s.effectifs[k], 0) << "bin " << k;
            EXPECT_EQ(s.frequences[k], 0.0) << "bin " << k;
        }
    }
    EXPECT_EQ(counted, 500);
}

TEST(Run, NoDropsLeavesAZeroSnapshot) {
    for (std::int32_t drops : {0, -1, int_min}) {
        Generator g;
        Simulation s;
        // The old contents must be overwritten by zeros: a run without drops still takes its
        // snapshot, and its percentages must come out as 0 although there is nothing to divide by.
        s.resultats.fill(9);
        run(s, g, 9, drops);
        EXPECT_EQ(g.state, 0u);
        EXPECT_EQ(s.resultats, (Snapshot{9}));  // element 0 is never written
    }
}

// A second run continues the sequence: other counts, the same as a run from a generator that
// has made the first run's 90 draws; a first run is the same every time.
TEST(Run, SecondRunContinuesTheSequence) {
    Generator g;
    Simulation s;
    run(s, g, 9, 10);
    const Counts first = s.effectifs;
    // The simulation is reused on purpose. Its counts must be those of the second run alone, which
    // the comparison with a fresh simulation below confirms.
    run(s, g, 9, 10);
    EXPECT_NE(s.effectifs, first);

    // 10 drops from height 9 took 90 draws, so this generator stands where the first one stood
    // before its second run.
    Generator resumed = advanced(90);
    Simulation fresh;
    run(fresh, resumed, 9, 10);
    EXPECT_EQ(s.effectifs, fresh.effectifs);
    EXPECT_EQ(s.resultats, fresh.resultats);

    Generator again;
    Simulation other;
    run(other, again, 9, 10);
    EXPECT_EQ(other.effectifs, first);
}

}  // namespace
