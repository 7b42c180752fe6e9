// The twelve output boxes lay their numbers out without shaping, which is faster; that must leave
// every pixel as shaped text shows it, in both decimal separators. Everything else keeps shaping:
// its kerning shows in the captions.
#include <QFont>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/qt/widgets.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;

std::vector<platform::TEdit*> output_boxes(TForm1& form) {
    std::vector<platform::TEdit*> boxes{&form.Edit7};
    for (platform::TEdit* box : form.sorties()) boxes.push_back(box);
    return boxes;
}

bool lays_out_without_shaping(const QWidget* w) {
    return w->font().styleStrategy() & QFont::PreferNoShaping;
}

// The widget as it shows with its font laid out the other way; the font is put back after.
QImage grab_other_way(QWidget* w) {
    const QFont kept = w->font();
    QFont other = kept;
    other.setStyleStrategy(lays_out_without_shaping(w) ? QFont::PreferDefault
                                                       : QFont::PreferNoShaping);
    w->setFont(other);
    const QImage image = w->grab().toImage();
    w->setFont(kept);
    return image;
}

class OutputShapingTest : public WindowTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void TearDown() override {
        platform::Application()->set_frame_interval(std::nullopt);
        platform::Application()->set_locale_source([] { return std::string("."); });
        WindowTest::TearDown();
    }
};

TEST_F(OutputShapingTest, OnlyTheOutputBoxesLayOutWithoutShaping) {
    const std::vector<platform::TEdit*> boxes = output_boxes(*form);
    ASSERT_EQ(boxes.size(), 12u);
    for (platform::TWinControl* control : form->win_controls()) {
        const bool output = std::find(boxes.begin(), boxes.end(), control) != boxes.end();
        EXPECT_EQ(lays_out_without_shaping(platform::widget(*control)), output) << control->Name;
    }
}

// What the comparison below relies on: it sees a change of kerning.
TEST_F(OutputShapingTest, ShapingShowsInACaption) {
    QWidget* depart = platform::widget(form->Button2);
    EXPECT_NE(depart->grab().toImage(), grab_other_way(depart))
        << "\"DEPART\" looks the same without kerning: the comparison proves nothing";
}

TEST_P(OutputShapingTest, EveryDropEndShowsTheSamePixelsAsShapedText) {
    const std::string separator = GetParam();
    platform::Application()->set_locale_source([separator] { return separator; });
    // Every pause on screen: each drop's texts are in the boxes when it ends.
    platform::Application()->set_frame_interval(0ns);
    form->Edit1.SetText("9");
    form->Edit5.SetText("80");
    form->Edit9.SetText("0");
    int drop_ends = 0;
    int separators_seen = 0;
    on_each_pause([&](int pause) {
        if (!form->running()) return false;
        if (pause % 10 != 0) return true;  // nine steps, then the drop's end
        ++drop_ends;
        for (platform::TEdit* box : output_boxes(*form)) {
            QWidget* w = platform::widget(*box);
            if (box->Text().find(separator) != std::string::npos) ++separators_seen;
            if (w->grab().toImage() != grab_other_way(w))
                ADD_FAILURE() << box->Name << " shows \"" << box->Text()
                              << "\" otherwise than shaped, at drop " << drop_ends;
        }
        return true;
    });
    click(form->Button2);
    process_events();
    EXPECT_EQ(drop_ends, 80);
    EXPECT_GT(separators_seen, 0) << "no text with the separator " << separator << " was compared";
}

INSTANTIATE_TEST_SUITE_P(BothSeparators, OutputShapingTest, ::testing::Values(".", ","),
                         [](const auto& info) {
                             return std::string(info.param[0] == '.' ? "Point" : "Comma");
                         });

}  // namespace
