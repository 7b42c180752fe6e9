#include "views/histogram_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/simulation.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/qt/widgets.h"

namespace {

using platform::Bitmap;
using platform::clBlack;
using platform::clBlue;
using platform::clBtnFace;
using platform::clLime;
using platform::TCanvas;
using platform::TColor;

constexpr int kWidth = 300;
constexpr int kHeight = 100;

char symbol(TColor c) {
    switch (c) {
        case clLime:
            return '.';
        case clBlue:
            return '#';
        case clBlack:
            return 'k';
        default:
            return '?';
    }
}

// Rows top..bottom - 1 of the columns left..right - 1, one character per pixel.
std::string render(const Bitmap& b, int left, int top, int right, int bottom) {
    std::string s;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) s += symbol(b.pixel(x, y));
        s += '\n';
    }
    return s;
}

struct Probe {
    int x, y;
    TColor colour;
};

void expect_pixels(const Bitmap& b, const std::vector<Probe>& probes) {
    for (const Probe& p : probes)
        EXPECT_EQ(b.pixel(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
}

// A new canvas on a histogram of the designed size, measured.
struct Histogram {
    Bitmap bitmap{kWidth, kHeight};
    TCanvas canvas{bitmap};
    model::Simulation s;
    Histogram() { s.mesurer_zones(300, 300, kWidth, kHeight); }
};

TEST(HistogramView, FirstBackgroundIsLimeInsideABlackFrame) {
    Histogram h;
    views::effacer_histogramme(h.canvas, h.s);
    for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(h.bitmap.pixel(x, 0), clBlack) << x;
        ASSERT_EQ(h.bitmap.pixel(x, kHeight - 1), clBlack) << x;
    }
    for (int y = 0; y < kHeight; ++y) {
        ASSERT_EQ(h.bitmap.pixel(0, y), clBlack) << y;
        ASSERT_EQ(h.bitmap.pixel(kWidth - 1, y), clBlack) << y;
    }
    for (int y = 1; y < kHeight - 1; ++y)
        for (int x = 1; x < kWidth - 1; ++x)
            ASSERT_EQ(h.bitmap.pixel(x, y), clLime) << x << ", " << y;
    EXPECT_EQ(h.canvas.Pen.Color, clBlack) << "the background sets no pen";
    EXPECT_EQ(h.canvas.Brush.Color, clLime);
}

// With the lime pen that a run leaves, a bar whose rectangle has the top t shows blue from row
// t + 1 to row 98, over the columns 30k + 1 to 30k + 28.
TEST(HistogramView, BarsWithTheLimePenShowOnePixelInsideTheirRectangles) {
    struct Bar {
        double value;
        int first_blue_row;  // kHeight - 1 when the bar shows no blue
    };
    const std::array<Bar, 10> bars = {{
        {100, 1},    // the full height: top 0
        {12.5, 89},  // top round(87.5) = 88: 12 pixels
        {13.5, 87},  // top round(86.5) = 86: 14 pixels
        {1, 99},     // 1 pixel: outline only
        {2, 99},     // 2 pixels: outline only
        {3, 98},     // 3 pixels: one blue row
        {150, 0},    // above the box: cut at its top edge, outline out of sight
        {0, 99},     // an empty rectangle on the base line
        {50.5, 51},  // top round(49.5) = 50 (halves to even)
        {49.5, 51},  // top round(50.5) = 50
    }};
    Histogram h;
    views::effacer_barres(h.canvas, h.s);  // the pen of a run: lime
    views::effacer_histogramme(h.canvas, h.s);
    std::array<double, 10> values{};
    for (int k = 0; k < 10; ++k) values[k] = bars[k].value;
    views::dessiner_barres(h.canvas, h.s, values, clBlue);
    EXPECT_EQ(h.canvas.Pen.Color, clLime);
    EXPECT_EQ(h.canvas.Brush.Color, clBlue);

    Bitmap expected(kWidth, kHeight, clLime);
    for (int k = 0; k < 10; ++k)
        expected.fill({30 * k + 1, bars[k].first_blue_row, 30 * k + 29, kHeight - 1}, clBlue);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("bin " + std::to_string(k) + ", value " + std::to_string(bars[k].value));
        // Two columns on either side, so the lime gap to the neighbours shows.
        const int left = std::max(0, 30 * k - 2), right = std::min(kWidth, 30 * k + 32);
        EXPECT_EQ(render(h.bitmap, left, 0, right, kHeight),
                  render(expected, left, 0, right, kHeight));
    }
}

TEST(HistogramView, SnapshotBarsWithTheBlackPenAreOutlinedUpFromTheirTop) {
    Histogram h;
    views::effacer_histogramme(h.canvas, h.s);
    const std::array<std::int32_t, 10> snapshot = {0, 0, 0, 25, 0, 0, 0, 0, 0, 100};
    views::dessiner_barres(h.canvas, h.s, snapshot, clBlue);

    // Bin 3: rows 75 to 99, columns 90 to 119.
    EXPECT_EQ(h.bitmap.pixel(100, 74), clLime);
    for (int x = 90; x < 120; ++x) EXPECT_EQ(h.bitmap.pixel(x, 75), clBlack) << x;
    for (int y = 76; y < 99; ++y) {
        EXPECT_EQ(h.bitmap.pixel(90, y), clBlack) << y;
        EXPECT_EQ(h.bitmap.pixel(89, y), clLime) << y;
        EXPECT_EQ(h.bitmap.pixel(91, y), clBlue) << y;
        EXPECT_EQ(h.bitmap.pixel(118, y), clBlue) << y;
        EXPECT_EQ(h.bitmap.pixel(119, y), clBlack) << y;
        EXPECT_EQ(h.bitmap.pixel(120, y), clLime) << y;
    }
    // Bin 9, 100: the whole height, outlined on the box's right edge. The empty bars leave the
    // background as it was.
    expect_pixels(h.bitmap, {{275, 0, clBlack},
                             {275, 1, clBlue},
                             {270, 50, clBlack},
                             {269, 50, clLime},
                             {15, 98, clLime},
                             {15, 99, clBlack}});
}

TEST(HistogramView, ErasingTheBarsPaintsTheirRectanglesLimeAndNothingElse) {
    Histogram h;
    views::effacer_histogramme(h.canvas, h.s);  // black frame
    // Snapshot bars first, taller than the frequencies' bars in bins 0 and 5.
    const std::array<std::int32_t, 10> snapshot = {60, 0, 0, 0, 0, 40, 0, 0, 0, 0};
    views::dessiner_barres(h.canvas, h.s, snapshot, clBlue);
    h.s.frequences = {10, 20.5, 0, 7, 100, 30, 1, 2, 3, 150};
    // Their tops; 100 - 20.5 rounds to the even 80, and a bar of 0 has no rows.
    const std::array<int, 10> tops = {90, 80, 100, 93, 0, 70, 99, 98, 97, -50};
    views::dessiner_barres(h.canvas, h.s, h.s.frequences, clBlue);
    const Bitmap before = h.bitmap;

    views::effacer_barres(h.canvas, h.s);
    EXPECT_EQ(h.canvas.Pen.Color, clLime);
    EXPECT_EQ(h.canvas.Brush.Color, clLime);

    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool in_bar = y >= tops[x / 30];
            ASSERT_EQ(h.bitmap.pixel(x, y), in_bar ? clLime : before.pixel(x, y))
                << x << ", " << y << (in_bar ? " inside" : " outside") << " the bar of bin "
                << x / 30;
        }
    // What is left of the snapshot's taller bars: from their own top down to the erased one.
    expect_pixels(h.bitmap, {{15, 40, clBlack},
                             {15, 89, clBlue},
                             {15, 90, clLime},
                             {165, 69, clBlue},
                             {165, 70, clLime}});
}

TEST(HistogramView, BeforeAnyMeasuringTheBarsPaintNothing) {
    Bitmap bitmap(kWidth, kHeight, clBtnFace);
    TCanvas canvas(bitmap);
    model::Simulation s;  // all metrics 0
    s.frequences = {100, 50, 25, 12.5, 1, 0, 3, 7, 9, 10};
    views::dessiner_barres(canvas, s, std::array<std::int32_t, 10>{25, 100, 0, 1, 2, 3, 4, 5, 6, 7},
                           clBlue);
    views::dessiner_barres(canvas, s, s.frequences, clBlue);
    views::effacer_barres(canvas, s);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(bitmap.pixel(x, y), clBtnFace) << x << ", " << y;
}

// The output boxes are real edit fields, which need Qt's application object.
class OutputBoxesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "views_test";
        static char* argv[] = {name, nullptr};
        static QApplication qt(argc, argv);
    }

    void SetUp() override {
        form = std::make_unique<platform::TForm>(platform::TFormDesign{});
        for (int i = 0; i < 11; ++i) {
            edits.push_back(std::make_unique<platform::TEdit>(
                *form, "Box" + std::to_string(i), platform::TBounds{30 * i, 0, 30, 24},
                platform::TFont{"MS Sans Serif", -13}, i));
            boxes[i] = edits.back().get();
            QObject::connect(platform::line_edit(*edits.back()), &QLineEdit::textChanged,
                             [this, i] { written.push_back(i); });
        }
    }

    // A text that no writing gives, so that every later writing shows as a change.
    void blank_all() {
        for (auto* b : boxes) b->SetText("-");
        written.clear();
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto* b : boxes) t.push_back(b->Text());
        return t;
    }

    std::unique_ptr<platform::TForm> form;
    std::vector<std::unique_ptr<platform::TEdit>> edits;
    views::OutputBoxes boxes{};
    std::vector<int> written;  // the boxes in the order they were written
};

TEST_F(OutputBoxesTest, FrequenciesAndTheirSumAreWrittenInBinOrderAsRealTexts) {
    const std::array<double, 10> values = {0, 12.5, 100, 0.05, 1e-5, 100.0 / 3, 25, 3.25, 1.5, 7};
    blank_all();
    views::afficher_frequences(boxes, values, 100, ",");
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"0", "12,5", "100", "0,05", "1E-5", "33,3333333333333",
                                        "25", "3,25", "1,5", "7", "100"}));
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    blank_all();
    views::effacer_frequences(boxes);
    EXPECT_EQ(texts(), std::vector<std::string>(11, "0"));
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(OutputBoxesTest, TheSeparatorIsTheOneGiven) {
    const std::array<double, 10> values = {2.5, 0, 0, 0, 0, 0, 0, 0, 0, 97.5};
    views::afficher_frequences(boxes, values, 100.25, ".");
    const std::vector<std::string> t = texts();
    EXPECT_EQ(t.front(), "2.5");
    EXPECT_EQ(t[9], "97.5");
    EXPECT_EQ(t.back(), "100.25");
}

}  // namespace
