// A real main window on Qt's headless platform, with the error box recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/talvo.h"
#include "tests/wait.h"

struct ErrorBoxShown {
    std::string caption;
    std::string text;
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh window, shown, after its first repaint; the generator back at its start state.
    void open_window();
    // The same, with `before_show` run on the new window before it is shown.
    void open_window_with(const std::function<void(TForm1&)>& before_show);

    // Lets Qt deliver what is pending (repaints, posted events, zero timers).
    void process_events();

    platform::TColor board_pixel(int x, int y) const {
        return form->PaintBox1.pixels().pixel(x, y);
    }
    platform::TColor histo_pixel(int x, int y) const {
        return form->PaintBox2.pixels().pixel(x, y);
    }

    // The eleven output boxes' texts, bins 0 to 9 then the sum.
    std::vector<std::string> output_texts();

    // Calls `action` at every pause of a run (every step and every drop): its argument counts the
    // pauses from 1. Returning false removes the hook.
    void on_each_pause(std::function<bool(int pause)> action);

    void click(platform::TButton& button);
    // A run of `drops` drops from `height`, pause 0, through DEPART; returns once it is done.
    void run(const char* height, const char* drops);
    // From now on, counts the calls of DEPART's handler in `departs`.
    void count_departs();
    // From now on, counts the calls of `handler` in `calls`.
    static void count_calls(platform::TNotifyEvent& handler, int& calls);
    // Uncovers part of the client area, as the window system does: a repaint of that area.
    void expose(const platform::TRect& client_rect);

    std::unique_ptr<TForm1> form;
    std::vector<ErrorBoxShown> errors;
    int departs = 0;

  private:
    std::unique_ptr<QTimer> pause_hook_;
};

// Text of a 2-D area of a bitmap, one character per pixel, for readable failures.
std::string render(const platform::Bitmap& b, platform::TRect area,
                   const std::function<char(platform::TColor)>& legend);
