// The application object and its event loop, the pause, the error box.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/numbers.h"

namespace platform {

// The text and caption of the error box.
std::string error_box_text(const std::string& message);

// What the modal box shows of that text: a message that fits in a few lines is shown whole; a
// pasted page would make the box unusable, so a longer text keeps this many UTF-16 units at each
// end, which carry the meaning, around " … ". The cuts fall between characters (graphemes), so no
// surrogate pair, UTF-8 sequence or accent is split.
constexpr int kErrorBoxEndLength = 150;
std::string error_box_display_text(const std::string& text);

// How an error box is shown; tests replace it to record instead of blocking.
using ErrorBoxFunction = std::function<void(const std::string& caption, const std::string& text)>;

class TApplication : public TObject {
public:
  // Needs the back end's own application object (the desktop's QApplication) to exist.
    TApplication();
    ~TApplication() override;

    void Initialize();
    // The first form created becomes the main form; the application does not own it.
    void CreateForm(TForm* form);
    // Shows the main form and takes and dispatches events until terminated.
    void Run();
    // Handles every pending event, then returns; what they drew goes on screen at the display's
    // pace.
    void ProcessMessages();

    bool Terminated() const { return terminated_; }
    void Terminate() { terminated_ = true; }
    // What closing the main window does: posts a quit request, nothing else.
    void post_quit_request();

    // The executable's file name without folder and extension, first character unchanged and
    // the rest in lower case.
    const std::string& Title() const { return title_; }
    TForm* MainForm() const { return main_form_; }

    // The first character of the locale's decimal separator, "." when none can be read; read at
    // start-up and whenever the locale changes.
    const std::string& DecimalSeparator() const { return decimal_separator_; }
    void set_locale_source(std::function<std::string()> source);
    void read_locale_settings();

    // Runs a handler and returns the message of the error it raised, if any: no error goes
    // further, so none ever crosses Qt's event loop.
    std::optional<std::string> invoke(const std::function<void()>& handler);
    // Runs a handler and shows its error, if any, in the error box. False when it failed.
    bool dispatch(const std::function<void()>& handler);
    void ShowException(const std::string& message);
    // The same for a paint handler's failure, unless it is the message of the last error box
    // and the user has not acted since: closing a box uncovers the board, whose repaint would
    // fail again, and the user could never reach the field to correct it.
    void ShowRepaintException(const std::string& message);
    // Any typing or button press: every message may be shown again.
    void user_acted() { last_error_shown_.clear(); }
    void set_error_box(ErrorBoxFunction f);

    // Puts every form's pending drawing and texts on screen.
    void FlushAll();
    // The run's pace: a screen shows one frame per refresh, so drawing and texts go on screen
    // only once a frame interval has passed since they last did; until then they wait, and
    // TEdit::SetText keeps its text for the next frame.
    void FlushPaced();
    // A pause to `end`: the frame that falls due during it is shown then, within the pause.
    void PauseUntil(std::chrono::steady_clock::time_point end);
    // A flush once the events being handled are done, for drawing that a repaint did beyond
    // its area.
    void post_flush_request();
    // Between a paced flush that waited and the next flush.
    bool holding_frame() const { return holding_frame_; }
    // The display's frame interval: its refresh rate, 60 Hz when unknown, unless set; an
    // interval of 0 shows every pause, as a display as fast as the run would.
    std::chrono::nanoseconds frame_interval() const;
    void set_frame_interval(std::optional<std::chrono::nanoseconds> interval) {
        frame_interval_ = interval;
        next_flush_ = last_flush_ + frame_interval();
    }
    void register_form(TForm* form);
    void unregister_form(TForm* form);

private:
  // The back end's receiver of the application's own events.
    class EventReceiver;
    std::unique_ptr<EventReceiver> receiver_;
    bool terminated_ = false;
    TForm* main_form_ = nullptr;
    std::vector<TForm*> forms_;
    std::string title_;
    std::string decimal_separator_ = ".";
    std::function<std::string()> locale_source_;
    ErrorBoxFunction error_box_;
    std::string last_error_shown_;
    bool holding_frame_ = false;
    bool flush_posted_ = false;
    std::optional<std::chrono::nanoseconds> frame_interval_;
    std::chrono::steady_clock::time_point last_flush_{};
    std::chrono::steady_clock::time_point next_flush_{};
};

// The one application object; valid between its construction and destruction.
TApplication* Application();

// The run's pause: what has been drawn goes on screen at the display's pace (FlushPaced),
// within the pause's own time. A count of 0 or less does not sleep.
void Sleep(std::int32_t milliseconds);

}  // namespace platform
