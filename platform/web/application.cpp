#include "platform/application.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/web/page.h"
#include "platform/web/page_menu.h"
#include "platform/web/peers.h"

namespace platform {

namespace {

TApplication* g_application = nullptr;

// At pause 0 the program computes for this share of a frame, then shows it and gives the page
// back until the next: the rest is the browser's, to draw and to take the clicks (putting the
// pixels on the canvases is the program's, within its share).
constexpr double kComputeShare = 0.85;
// What a pause may take from its end to make up for the time of coming back, in milliseconds.
constexpr double kMostLateness = 0.5;

// Reading the page's clock costs as much as a tenth of a step of a run: pauses of 0 read it once
// in a stride of them, which doubles while the reads come less than kClockEveryMs apart and
// halves when they come more than twice that apart. A frame is then given back at most about
// 0.1 ms late (the browser's clock may count in steps of 0.1 ms).
constexpr double kClockEveryMs = 0.05;
constexpr int kLongestStride = 64;

struct ZeroPauseClock {
    int stride = 1;
    int left = 0;
    double read_ms = 0;

    bool reads() { return --left <= 0; }
    void read_at(double now_ms) {
        const double took = now_ms - read_ms;
        if (took < kClockEveryMs)
            stride = std::min(stride * 2, kLongestStride);
        else if (took > 2 * kClockEveryMs)
            stride = std::max(stride / 2, 1);
        restart_at(now_ms);
    }
    // After a wait: the time given back is none of the pauses'.
    void restart_at(double now_ms) {
        read_ms = now_ms;
        left = stride;
    }
} zero_pause_clock;

// The first character of the browser language's decimal separator.
std::string page_separator() {
    const std::string point = web::taken(page_decimal_separator());
    if (point.empty()) return ".";
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(point[0]);
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return point.substr(0, std::min(length, point.size()));
}

bool separator_read = false;

// The page's clock (performance.now()) as a time point, read by one call out of the module: the
// standard clock reaches it through the C library and, in a build with exceptions, a trampoline
// of the page's script. Every time point of the page's pauses and frames is on this clock.
std::chrono::steady_clock::time_point page_time(double ms) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double, std::milli>(ms)));
}

std::chrono::steady_clock::time_point page_clock() { return page_time(page_now()); }

void show_error_box_modal(const std::string& caption, const std::string& text) {
    page_show_error(caption.c_str(), text.c_str());
}

}  // namespace

// The page's events are taken from its queue; the application posts none of its own.
class TApplication::EventReceiver {};

TApplication::TApplication()
    : title_(web::taken(page_title())),
      locale_source_(page_separator),
      error_box_(show_error_box_modal) {
    g_application = this;
    separator_read = false;
}

TApplication::~TApplication() {
    if (g_application == this) g_application = nullptr;
}

TApplication* Application() { return g_application; }

// A tab closed ends the page, run or not: until then the loop waits for the page's events.
void TApplication::Run() {
    if (main_form_) main_form_->Show();
    while (!terminated_) {
        page_wait_event();
        ProcessMessages();
        FlushAll();
    }
}

void TApplication::ProcessMessages() {
    int values[4];
    for (int kind = page_next_event(values); kind != 0; kind = page_next_event(values)) {
        // The browser's number formats take tens of milliseconds to wake up: the separator is
        // read once the first frame is on the screen (the page posts a locale event then), or
        // before the first event that may write a real. A repaint writes whole numbers only.
        if (!separator_read && kind != web::kRepaint) {
            read_locale_settings();
            separator_read = true;
            if (kind == web::kLocale) continue;
        }
        switch (kind) {
            case web::kClick: {
                TButton* button = web::button_of(values[0]);
                if (!button || !button->OnClick) break;
                // The user acted on what the screen showed: the handler starts from it, and what
                // it did shows when it returns.
                FlushAll();
                const double start = page_now();
                dispatch([button] { button->OnClick(button); });
                FlushAll();
                page_handled(button->Name.c_str(), start, page_now());
                break;
            }
            case web::kRepaint:
                if (main_form_)
                    FormPeer::repaint_area(
                        *main_form_,
                        {values[0], values[1], values[0] + values[2], values[1] + values[3]});
                break;
            case web::kLocale:
                read_locale_settings();
                break;
            case web::kEdited:
                // What the user types is newer than a text waiting for the next frame.
                if (TEdit* edit = web::edit_of(values[0])) edit->discard_pending_text();
                user_acted();
                break;
            case web::kActed:
                user_acted();
                break;
            case web::kMenuOpen:
                web::PageMenu::open(values[0], values[1], values[2]);
                break;
            case web::kMenuChosen: {
                FlushAll();
                const double start = page_now();
                // A greyed item does nothing, and no handler ran.
                if (!web::PageMenu::choose(values[0], values[1])) break;
                FlushAll();
                const std::string name = "menu:" + std::to_string(values[1]);
                page_handled(name.c_str(), start, page_now());
                break;
            }
            default:
                break;
        }
    }
}

void TApplication::post_quit_request() { terminated_ = true; }

void TApplication::set_error_box(ErrorBoxFunction f) {
    error_box_ = f ? std::move(f) : ErrorBoxFunction(show_error_box_modal);
}

// A hidden tab is not drawn: what the program draws and writes meanwhile waits in the canvases'
// changed parts and the fields' pending texts, and goes to the page once the tab shows.
void TApplication::FlushAll() {
    if (!page_hidden())
        for (TForm* f : forms_) f->Flush();
    last_flush_ = page_clock();
    next_flush_ = last_flush_ + frame_interval();
}

// The page draws a frame at the display's pace: what the run drew goes to the canvases once a
// frame, and a pause that ends before the next frame is due shows nothing more.
void TApplication::PauseUntil(std::chrono::steady_clock::time_point end) {
    const bool zero = end == std::chrono::steady_clock::time_point::min();
    if (zero && !zero_pause_clock.reads()) return;
    const double now_ms = page_now();
    if (zero) zero_pause_clock.read_at(now_ms);
    const auto now = page_time(now_ms);
    const bool frame_due = now >= next_flush_;
    if (end <= now) {
        if (!frame_due) return;
        FlushAll();
        page_next_frame();
        const double back_ms = page_now();
        zero_pause_clock.restart_at(back_ms);
        next_flush_ = page_time(back_ms) + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               frame_interval() * kComputeShare);
        return;
    }
    if (frame_due) FlushAll();
    // Coming back to the program takes time of its own (Asyncify winds its stack up again): the
    // page is given back that much less, so that the pause ends when it should.
    static double lateness_ms = 0;
    const double left_ms = std::chrono::duration<double, std::milli>(end - now).count();
    const double due = page_now() + left_ms;
    page_sleep_until(due - lateness_ms);
    const double late = page_now() - due;
    lateness_ms = std::clamp(lateness_ms + late / 2, 0.0, kMostLateness);
}

std::chrono::nanoseconds TApplication::frame_interval() const {
    if (frame_interval_) return *frame_interval_;
    return std::chrono::nanoseconds(1'000'000'000 / 60);
}

void Sleep(std::int32_t milliseconds) {
    if (!Application()) return;
    // A pause of 0 has already ended: the clock says only whether a frame is due.
    if (milliseconds <= 0) {
        Application()->PauseUntil(std::chrono::steady_clock::time_point::min());
        return;
    }
    Application()->PauseUntil(page_clock() + std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
