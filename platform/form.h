// The form: the window with its sizing frame and scroll bars, the client area that paints the
// graphic controls, and the flush that puts direct drawing on screen. No toolkit here: each back
// end defines the peer that holds its window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/controls.h"

namespace platform {

// What a back end keeps for a form: its window, what it has to put on screen.
struct FormPeer;
struct FormPeerDeleter {
    void operator()(FormPeer* peer) const;
};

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
    // The name that taskbars and icons show for the window, beside its caption.
    void SetIconName(const std::string& name);
    TColor Color() const { return design_.Color; }
    const TFont& Font() const { return design_.Font; }

    // Makes the window visible at its designed place and size, focus on the first control in
    // tab order.
    void Show();

    // Runs `action` once the window's first repaint is complete (on the next turn of the event
    // loop): for work that the first frame does not need.
    void after_first_paint(std::function<void()> action);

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
    // An edit's text waits for the next flush.
    void text_pending(TEdit* edit) { pending_texts_.push_back(edit); }
    // Any typing or button press: a repaint failure may be reported again.
    void user_acted();

    FormPeer& peer() const { return *peer_; }
    const TFormDesign& design() const { return design_; }

private:
    // The back end's window classes.
    friend struct FormPeer;
    friend class ClientArea;
    friend class FormWindow;

    std::vector<TWinControl*> in_tab_order() const;
    // From the client's top-left corner to the right and bottom edges the controls reach.
    TRect controls_extent() const;
    void apply_tab_order();
    void write_icon_name();
    void run_after_first_paint();
    void give_back_desktop_font();
    void flush_canvases();

    TFormDesign design_;
    std::unique_ptr<FormPeer, FormPeerDeleter> peer_;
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
    std::vector<TEdit*> pending_texts_;
    std::string icon_name_;
    bool tab_order_applied_ = false;
    bool holds_desktop_font_ = false;
    std::vector<std::function<void()>> after_first_paint_;
};

}  // namespace platform
