// Numbers as the dialog, the figure and the sentences write them, on values chosen at the edges
// of each rule: trailing zeros, the step to whole numbers, the limits of 5 %, 1 % and 0,1 %.

#include "analysis/wording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string nbsp = "\u00a0";
const std::string pc = nbsp + "%";

TEST(Wording, ThreeSignificantDigits) {
    struct Case {
        double value;
        std::string text;
    };
    const std::vector<Case> cases{
        {1.42390308658981, "1,42"},
        {0.158709664513821, "0,159"},
        {0.1953125, "0,195"},      // 100 / 512
        {0.001953125, "0,00195"},  // 1 / 512
        {4.5, "4,5"},              // exact: no zero added
        {2, "2"},
        {4.99911111111111, "5,00"},  // the zeros are the rounding's
        {0.64, "0,64"},
        {0.6403, "0,640"},
        {99.96, "100"},  // rounds to three digits before the point: a whole number
        {123.456, "123"},
        {4173.33, "4" + nbsp + "173"},
        {0, "0"},
        {-1.5, "-1,5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(analysis::significant(c.value, ","), c.text) << c.value;
    }
    EXPECT_EQ(analysis::significant(1.42390308658981, "."), "1.42");
}

TEST(Wording, ProbabilitiesNeverReadAsTheOtherSideOfALimit) {
    struct Case {
        double p;
        std::string text, share;
    };
    const std::vector<Case> cases{
        {0.834385739984904, "0,834", "83,4" + pc},
        {0.0497870683678639, "0,0498", "4,98" + pc},  // not "0,050"
        {0.049996, "0,0499", "4,99" + pc},            // cut, not rounded up to 0,05
        {0.0499996, "0,0499", "4,99" + pc},
        {0.05, "0,05", "5" + pc},
        {0.0099996, "0,00999", "0,999" + pc},
        {0.00099996, "< 0,001", "moins de 0,1" + pc},
        {0.001, "0,001", "0,1" + pc},
        {0.0010004, "0,00100", "0,100" + pc},
        {1, "1", "100" + pc},
        {0.1796875, "0,180", "18,0" + pc},
        {1e-54, "< 0,001", "moins de 0,1" + pc},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(analysis::probability(c.p, ","), c.text) << c.p;
        EXPECT_EQ(analysis::percent(c.p, ","), c.share) << c.p;
    }
}

TEST(Wording, ThousandsApartAndFrenchPlurals) {
    EXPECT_EQ(analysis::grouped(0), "0");
    EXPECT_EQ(analysis::grouped(999), "999");
    EXPECT_EQ(analysis::grouped(1000), "1" + nbsp + "000");
    EXPECT_EQ(analysis::grouped(100000), "100" + nbsp + "000");
    EXPECT_EQ(analysis::grouped(2147483647), "2" + nbsp + "147" + nbsp + "483" + nbsp + "647");
    EXPECT_EQ(analysis::grouped(-1234), "-1" + nbsp + "234");
    EXPECT_EQ(analysis::counted("0,195", 0.1953125, "bille"), "0,195 bille");
    EXPECT_EQ(analysis::counted("1,95", 1.953125, "bille"), "1,95 bille");
    EXPECT_EQ(analysis::counted("2", 2, "case"), "2 cases");
}

}  // namespace
