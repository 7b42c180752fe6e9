// What the window benchmarks share: the main window on the platform Qt was started on, runs of
// tir with chosen settings, the toolkit's floor for one step, medians, resident memory and the
// line that scripts read.
#pragma once

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/talvo.h"

namespace bench {

// The least a step can cost on screen: a widget whose paint copies an image, repainted 16 x 16
// at a time, then the pending events handled. A window of its own beside the main window, so
// that neither exposes the other. Below the image, twelve bare line edits of the output boxes'
// sizes and fonts give the least that writing a drop's texts can cost.
class FloorWindow : public QWidget {
public:
    FloorWindow();
    // One step of the floor: a copy-only repaint of 16 x 16 pixels, then the pending events.
    void step(bool moving = false);
    // The texts of a drop's end written (all twelve changed), repainted, the pending events.
    void fields_step();
    // The floor of a paced run: `drops` times, ten rounds of the pending events and the drop's
    // eleven texts formatted from real frequencies (and its counter); once a frame interval
    // has passed, the latest texts written into the twelve fields and the changed parts
    // (fields and two 16 x 16 places) repainted, as a screen can show no more.
    void paced_drops(int drops, std::chrono::nanoseconds frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    int position_ = 0;
    std::vector<std::unique_ptr<QLineEdit>> fields_;
    QRegion fields_area_;
    int drop_ = 0;
};

class WindowBench {
public:
    WindowBench(int& argc, char** argv);
    ~WindowBench();

    // "offscreen", "xcb", ...
    std::string platform_name() const;
    std::chrono::nanoseconds frame_interval() const { return application_->frame_interval(); }
    TForm1& form() { return *form_; }

    // One whole tir with these settings, from the generator's start state; seconds.
    double run_seconds(int height, int drops, int pause_ms);
    // `steps` times: a bare sleep of `sleep_ms` (none for 0), then one floor step; seconds.
    double floor_seconds(int steps, int sleep_ms, bool moving = false);
    // `drops` times: one floor step for each of `height` steps, then the floor of a drop's end
    // (its texts and the ball back at its start), each after a bare sleep of `sleep_ms`; seconds.
    double fields_floor_seconds(int drops, int height, int sleep_ms = 0);
    // A run as run_seconds, with the time from each pause's event handling to the next, from
    // the second pause on: entry k ends at pause k + 2 of the run, whose drops have `height`
    // pauses for their steps, then one for their end.
    std::vector<double> pause_intervals(int height, int drops);
    // `steps` times: the main window's own copy-only flush of 16 x 16 pixels of the board, then
    // the pending events as a run handles them; seconds.
    double form_flush_seconds(int steps);
    // The floor of a paced run of `drops` drops; seconds.
    double paced_floor_seconds(int drops);
    // A run of height 9 at pause 0 with STOP clicked at pause `at_pause`: the time from the click
    // to the end of tir; seconds.
    double stop_seconds(int at_pause);

private:
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<platform::TApplication> application_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<FloorWindow> floor_;
    std::vector<std::string> errors_;
};

double median(std::vector<double> values);
// Resident memory of this process, in KiB.
std::int64_t resident_kib();

// "NAME: ratio R (target T)", one line, for scripts.
void print_ratio(const std::string& name, double ratio, double target);

// The value of "--name=value" among the arguments, or `fallback`.
long long option(int argc, char** argv, const std::string& name, long long fallback);

}  // namespace bench
