// The form, the application object and its event loop, the pause, the error box.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/numbers.h"

class QPainter;
class QRegion;
class QWidget;

namespace platform {

class ClientArea;
class FormWindow;

struct TFormDesign {
    std::string Caption;
    int Left = 0, Top = 0;       // outer frame's top-left corner on the screen
    int Width = 0, Height = 0;   // outer size, frame included
    TFont Font;
    TColor Color = clBtnFace;
};

class TForm : public TObject {
public:
    explicit TForm(const TFormDesign& design);
    ~TForm() override;

    std::string Caption() const;
    TColor Color() const { return design_.Color; }
    const TFont& Font() const { return design_.Font; }

    // Makes the window visible at its designed place and size, focus on the first control in
    // tab order.
    void Show();

    // The top-level window and the widget that holds the controls.
    QWidget* window() const;
    QWidget* client() const;

    // Graphic controls in creation order; this is the painting order of a repaint.
    const std::vector<TGraphicControl*>& graphic_controls() const { return graphic_; }
    const std::vector<TWinControl*>& win_controls() const { return win_; }

    // Puts on screen what drawing and text changes have done since the last flush, copying
    // only: no paint handler runs.
    void Flush();

    // Called by the controls.
    void register_control(TGraphicControl* c);
    void register_control(TWinControl* c);
    void mark_changed(const TRect& client_rect);
    // Any typing or button press: a repaint failure may be reported again.
    void user_acted();

private:
    friend class ClientArea;
    friend class FormWindow;

    void apply_tab_order();
    void repaint_area(QPainter& painter, const QRegion& handlers_region,
                      const QRegion& copy_region);
    void flush_canvases();

    TFormDesign design_;
    std::unique_ptr<FormWindow> window_;
    ClientArea* client_ = nullptr;  // owned by window_
    std::vector<TGraphicControl*> graphic_;
    // The same by kind, found once rather than at every flush: a label or a paint box, or
    // neither.
    struct Graphic {
        TLabel* label;
        TPaintBox* box;
    };
    std::vector<Graphic> painting_order_;
    std::vector<TPaintBox*> paint_boxes_;
    std::vector<TWinControl*> win_;
    std::string reported_paint_error_;  // shown once until the user acts
    bool tab_order_applied_ = false;
};

// The text and caption of the error box.
std::string error_box_text(const std::string& message);

// What the modal box shows of that text: a pasted page would make the box unusable, so a longer
// text keeps this many UTF-16 units at each end, which carry the meaning, around " … ". Both
// ends fit on a line of the box, so the closing quote and the message stay in view. The cuts
// fall between characters (graphemes), so no surrogate pair, UTF-8 sequence or accent is split.
constexpr int kErrorBoxEndLength = 60;
std::string error_box_display_text(const std::string& text);

// How an error box is shown; tests replace it to record instead of blocking.
using ErrorBoxFunction = std::function<void(const std::string& caption, const std::string& text)>;

class TApplication : public TObject {
public:
    // Needs the QApplication to exist.
    TApplication();
    ~TApplication() override;

    void Initialize();
    // The first form created becomes the main form; the application does not own it.
    void CreateForm(TForm* form);
    // Shows the main form and takes and dispatches events until terminated.
    void Run();
    // Handles every pending event, then returns.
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
    void set_error_box(ErrorBoxFunction f);

    // Puts every form's pending drawing on screen.
    void FlushAll();
    void register_form(TForm* form);
    void unregister_form(TForm* form);

private:
    class EventReceiver;
    std::unique_ptr<EventReceiver> receiver_;
    bool terminated_ = false;
    TForm* main_form_ = nullptr;
    std::vector<TForm*> forms_;
    std::string title_;
    std::string decimal_separator_ = ".";
    std::function<std::string()> locale_source_;
    ErrorBoxFunction error_box_;
};

// The one application object; valid between its construction and destruction.
TApplication* Application();

// The run's pause: what has been drawn is put on screen first. A count of 0 or less does not
// sleep.
void Sleep(std::int32_t milliseconds);

}  // namespace platform
