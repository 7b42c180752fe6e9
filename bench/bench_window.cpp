/*
 * Times whole runs of the main window, and beside them the least painting and event handling that
 * the same steps could cost, so that the two can be compared. The bench object starts the
 * application, shows the form and a second plain window, then drives the form through its edits
 * and buttons as a user would. The plain window repaints small areas from a ready image and writes
 * prepared or computed texts into bare line edits. A run that reports an error or does not end as
 * expected throws, so that no time is returned for it. Durations come from one steady clock, which
 * changes of the system time do not disturb.
 */
#include "bench_window.h"

#include <unistd.h>

#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "model/generator.h"
#include "model/simulation.h"
#include "platform/numbers.h"
#include "platform/qt/qt_bridge.h"
#include "platform/qt/widgets.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The floor window sits to the right of the main window's designed place (98 + 583 pixels).
constexpr int kFloorLeft = 700, kFloorTop = 37, kFloorSide = 300, kSquare = 16;

// The output boxes of a drop's end: the drop counter, the ten frequencies, the sum; the size and
// font height of each, and two texts of the length a run writes there.
struct FieldDesign {
    int width, height, font_height;
    const char* texts[2];
};
// The order is shared with paced_drops: entry 0 is the counter, 1 to 10 the frequencies, 11 the
// sum. The texts are those of two successive drops: one ball of 517 is 100 / 517 = 0.1934..., and
// the last bin goes from one ball to two of 518, 0.3861...
const FieldDesign kFields[] = {
    {57, 28, -16, {"517", "518"}},
    {30, 24, -13, {"0.193423597678917", "0.193050193050193"}},
    {30, 24, -13, {"1.74081237911025", "1.73745173745174"}},
    {30, 24, -13, {"6.76982591876209", "6.75675675675676"}},
    {30, 24, -13, {"16.2475822050290", "16.2162162162162"}},
    {30, 24, -13, {"24.7582205029014", "24.7104247104247"}},
    {30, 24, -13, {"24.5647969052224", "24.5173745173745"}},
    {30, 24, -13, {"16.4410058027079", "16.4092664092664"}},
    {30, 24, -13, {"7.15667311411992", "7.14285714285714"}},
    {30, 24, -13, {"1.93423597678917", "1.93050193050193"}},
    {30, 24, -13, {"0.193423597678917", "0.386100386100386"}},
    {43, 28, -16, {"100", "99.9999999999999"}},
};

}  // namespace

FloorWindow::FloorWindow() : image_(kFloorSide, kFloorSide, QImage::Format_RGB32) {
    image_.fill(QColor(0, 255, 0));
    // Qt then does not clear the background before a paint, so paintEvent must cover every pixel
    // of the region it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    int left = 0, top = kFloorSide + 4;
    for (const FieldDesign& d : kFields) {
        auto field = std::make_unique<QLineEdit>(this);
        field->setFont(platform::to_qfont({"MS Sans Serif", d.font_height, platform::clBlack}));
        // Starts a new row when the field would pass the image's width: the counter and eight
        // frequencies take 57 + 8 * 30 = 297 pixels, so the ninth frequency begins the second row.
        if (left + d.width > kFloorSide) left = 0, top += 30;
        field->setGeometry(left, top, d.width, d.height);
        fields_area_ += field->geometry();
        left += d.width;
        // Each field has both a Qt parent and this owner. The vector is destroyed before the
        // QWidget base, and a deleted child leaves its parent's list, so it is not deleted twice.
        fields_.push_back(std::move(field));
    }
    setFixedSize(kFloorSide, top + 30);
    move(kFloorLeft, kFloorTop);
}

void FloorWindow::fields_step() {
    // Flips between 0 and 1, so every call writes texts that differ from those shown.
    drop_ ^= 1;
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(kFields[i].texts[drop_]);
    // With the ball back at its start, as a drop's end draws it.
    repaint(fields_area_ + QRect(position_ * kSquare, position_ * kSquare, kSquare, kSquare));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void FloorWindow::paced_drops(int drops, std::chrono::nanoseconds frame) {
    model::Simulation s;
    s.mesurer_zones(300, 300, 300, 100);
    std::vector<std::string> texts(fields_.size());
    auto last_shown = Clock::now();
    for (std::int32_t n = 1; n <= drops; ++n) {
        // Ten rounds stand for the pauses of one drop of height 9: nine steps and the drop's end.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
        s.hauteur_lache = 9;
        s.deplacement = 0;
        for (int i = 0; i < 9; ++i) s.tirer_sens();
        s.classer_lache();
        s.calculer_frequences(n);
        texts[0] = platform::IntToStr(n);
        for (size_t k = 0; k < 10; ++k) texts[k + 1] = platform::FloatToStr(s.frequences[k], ".");
        texts[11] = platform::FloatToStr(s.somme, ".");
        // The drop is computed and formatted even when it is not shown, as that work belongs to
        // the floor. With a frame of 16 ms and drops of 1 ms, about one drop in sixteen would be
        // written and painted.
        if (Clock::now() - last_shown < frame) continue;
        last_shown = Clock::now();
        for (size_t i = 0; i < fields_.size(); ++i)
            fields_[i]->setText(QString::fromStdString(texts[i]));
        position_ = (position_ + 1) % 10;
        repaint(fields_area_ + QRect(position_ * kSquare, 0, kSquare, kSquare) +
                QRect(0, position_ * kSquare, kSquare, kSquare));
    }
}

void FloorWindow::step(bool moving) {
    // The same place each time, as a ball is erased where it was just drawn; or ten places in
    // turn, which on X spares the wait for the server to have read the last pixels sent through
    // shared memory before they are written again.
    if (moving) position_ = (position_ + 1) % 10;
    // repaint paints before it returns, where update would let several steps merge into one paint
    // and make the floor look cheaper.
    repaint(position_ * kSquare, position_ * kSquare, kSquare, kSquare);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void FloorWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect image_rect = image_.rect();
    // Goes through the region's rectangles and not its bounding box, which would copy the large
    // area between a square and the fields.
    for (const QRect& r : event->region()) {
        // The image lies at the widget's origin, so one rectangle serves as both source and
        // target.
        const QRect on_image = r & image_rect;
        if (!on_image.isEmpty()) painter.drawImage(on_image.topLeft(), image_, on_image);
    }
    for (const QRect& r : event->region() - image_rect) painter.fillRect(r, palette().window());
}

// QApplication keeps the reference to argc, so the caller's argc and argv must outlive this
// object.
WindowBench::WindowBench(int& argc, char** argv)
    : qt_(std::make_unique<QApplication>(argc, argv)),
      application_(std::make_unique<platform::TApplication>()) {
    // Errors are collected instead of shown, as a box waiting for an answer would hold up the
    // benchmark; run_seconds looks at them after the run.
    application_->set_error_box([this](const std::string&, const std::string& text) {
        errors_.push_back(text);
    });
    application_->Initialize();
    form_ = std::make_unique<TForm1>();
    application_->CreateForm(form_.get());
    form_->Show();
    floor_ = std::make_unique<FloorWindow>();
    floor_->show();
    // A window that is not exposed gets no paints, and its times would mean nothing. The wait
    // gives up after a time limit and returns false.
    if (!QTest::qWaitForWindowExposed(platform::window(*form_)) ||
        !QTest::qWaitForWindowExposed(floor_.get()))
        throw std::runtime_error("the windows were not exposed");
    for (int i = 0; i < 10; ++i) application_->ProcessMessages();
}

// Widgets must go before the QApplication, which is the first member and so is destroyed last.
// Resetting here also ends the form and the application while errors_, otherwise destroyed first,
// still exists for the error handler.
WindowBench::~WindowBench() {
    floor_.reset();
    form_.reset();
    application_.reset();
}

std::string WindowBench::platform_name() const {
    return QGuiApplication::platformName().toStdString();
}

double WindowBench::run_seconds(int height, int drops, int pause_ms) {
    form_->Edit1.SetText(std::to_string(height));
    form_->Edit5.SetText(std::to_string(drops));
    form_->Edit9.SetText(std::to_string(pause_ms));
    // A fresh generator gives each run the same draws, so runs with equal settings do the same
    // work and can be compared.
    model::program_generator() = model::Generator{};
    application_->ProcessMessages();
    const auto start = Clock::now();
    application_->dispatch([this] { form_->tir(&form_->Button2); });
    // Inside the timed part, so that painting still pending at the end of the run is counted.
    application_->FlushAll();
    const double elapsed = seconds_since(start);
    if (!errors_.empty()) throw std::runtime_error("the run failed: " + errors_.front());
    // Guards against a time for a run that stopped early or did not start: the counter box must
    // show exactly the number asked for.
    if (form_->Edit7.Text() != std::to_string(drops))
        throw std::runtime_error("the run did not make its drops");
    return elapsed;
}

double WindowBench::floor_seconds(int steps, int sleep_ms, bool moving) {
    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i) {
        if (sleep_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
        floor_->step(moving);
    }
    return seconds_since(start);
}

std::vector<double> WindowBench::pause_intervals(int height, int drops) {
    std::vector<Clock::time_point> at;
    // One entry for each pause and one for the handling before the run: 100 drops of height 9 give
    // 100 * 10 + 1 = 1001. Reserving them keeps a reallocation out of the measured intervals.
    at.reserve(static_cast<size_t>(drops) * (height + 1) + 1);
    // A zero timer fires once in every handling of the pending events, so at every pause.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&at] { at.push_back(Clock::now()); });
    timer.start();
    run_seconds(height, drops, 0);
    timer.stop();
    std::vector<double> intervals;
    // at[0] is the handling before the run, at[p] pause p; the first interval holds the prologue.
    for (size_t i = 2; i < at.size(); ++i)
        intervals.push_back(std::chrono::duration<double>(at[i] - at[i - 1]).count());
    return intervals;
}

// Follows the rhythm of a run, with a pause before each step and one before the drop's end: 100
// drops of height 9 make 1000 pauses, 900 floor steps and 100 writings of the fields.
double WindowBench::fields_floor_seconds(int drops, int height, int sleep_ms) {
    const auto pause = [sleep_ms] {
        if (sleep_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
    };
    const auto start = Clock::now();
    for (int n = 0; n < drops; ++n) {
        for (int i = 0; i < height; ++i) {
            pause();
            floor_->step();
        }
        pause();
        floor_->fields_step();
    }
    return seconds_since(start);
}

double WindowBench::form_flush_seconds(int steps) {
    const auto start = Clock::now();
    // The same place each time, as the floor step.
    const int left = form_->PaintBox1.Left, top = form_->PaintBox1.Top;
    for (int i = 0; i < steps; ++i) {
        // The rectangle is given by its edges, left, top, right and bottom, unlike the width and
        // height that repaint takes in the floor step.
        form_->mark_changed({left, top, left + kSquare, top + kSquare});
        application_->FlushAll();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return seconds_since(start);
}

double WindowBench::paced_floor_seconds(int drops) {
    const auto start = Clock::now();
    // Uses the application's own frame interval, so the floor skips frames at the same pace.
    floor_->paced_drops(drops, application_->frame_interval());
    return seconds_since(start);
}

double WindowBench::stop_seconds(int at_pause) {
    form_->Edit1.SetText("9");
    // Far more drops than can finish before the click, so that STOP is what ends the run.
    form_->Edit5.SetText("1000000");
    form_->Edit9.SetText("0");
    model::program_generator() = model::Generator{};
    application_->FlushAll();
    Clock::time_point clicked{};
    int pauses = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // pauses is counted up before the test, so at_pause starts at 1; later firings of the
        // timer return here and do not click again.
        if (++pauses != at_pause) return;
        clicked = Clock::now();
        QTest::mouseClick(platform::push_button(form_->Button3), Qt::LeftButton);
    });
    timer.start();
    // The click runs the whole of tir before it returns, with the timer firing inside the run's
    // pauses, so the next line is reached when the run has ended.
    QTest::mouseClick(platform::push_button(form_->Button2), Qt::LeftButton);
    const double elapsed = seconds_since(clicked);
    timer.stop();
    // If the chosen pause was not reached, clicked still holds the clock's zero and elapsed is
    // meaningless; this check keeps it from being returned.
    if (!form_->etat.arret || pauses < at_pause) throw std::runtime_error("STOP did not end the run");
    return elapsed;
}

// Takes a copy, so sorting leaves the caller's order alone. {3, 1, 2} gives 2, {4, 1, 3, 2} gives
// (2 + 3) / 2 = 2.5, and an empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::int64_t resident_kib() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    // The file counts in pages: with pages of 4096 bytes, 500 resident pages are 500 * 4 = 2000
    // KiB. If the file cannot be read, the result is 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void print_ratio(const std::string& name, double ratio, double target) {
    std::printf("%s: ratio %.3f (target %.2f)\n", name.c_str(), ratio, target);
    // Output to a pipe is buffered in blocks; flushing lets a reading script see the line at once.
    std::fflush(stdout);
}

long long option(int argc, char** argv, const std::string& name, long long fallback) {
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Matches at the start of the argument alone, and the "=" in the prefix keeps "drop" from
        // matching "--drops=5". The first match wins; std::stoll throws if no number follows.
        if (arg.rfind(prefix, 0) == 0) return std::stoll(arg.substr(prefix.size()));
    }
    return fallback;
}

}  // namespace bench
