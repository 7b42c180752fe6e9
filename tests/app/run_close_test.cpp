// Closing the main window during a run. The application stays terminated once it has taken the
// quit request, so this case has a test program of its own.
#include <QWidget>
#include <vector>

#include "platform/qt/widgets.h"
#include "window_fixture.h"

namespace {

class CloseDuringRunTest : public WindowTest {};

TEST_F(CloseDuringRunTest, RunGoesOnToItsEndThenTheProgramEnds) {
    form->Edit1.SetText("1");
    form->Edit5.SetText("5");
    form->Edit9.SetText("0");
    std::vector<bool> visible_after_close;
    std::vector<bool> terminated_after_close;
    on_each_pause([&](int pause) {
        if (!form->running()) return false;
        if (pause == 1) {
            platform::window(*form)->close();
        } else {
            visible_after_close.push_back(platform::window(*form)->isVisible());
            terminated_after_close.push_back(platform::Application()->Terminated());
        }
        return true;
    });
    ASSERT_FALSE(platform::Application()->Terminated());
    click(form->Button2);

    EXPECT_EQ(form->Edit7.Text(), "5") << "the run makes all its drops";
    ASSERT_EQ(visible_after_close.size(), 9u);  // two pauses a drop
    EXPECT_EQ(visible_after_close, std::vector<bool>(9, true));
    EXPECT_TRUE(terminated_after_close.back()) << "the run's event handling took the request";
    EXPECT_TRUE(platform::Application()->Terminated());

    // The event loop returns at once and the window goes.
    platform::Application()->Run();
    EXPECT_FALSE(platform::window(*form)->isVisible());
}

}  // namespace
