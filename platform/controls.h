// The window's controls: edit fields and buttons (the back end's own: widgets on the desktop,
// elements in a page), labels and paint boxes (graphic controls, painted by the form in their
// designed order). No toolkit here: each back end defines the peer that a control keeps.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace platform {

class TForm;

// What a back end keeps for a control (its widget, its element); each back end defines it.
struct ControlPeer;
struct ControlPeerDeleter {
    void operator()(ControlPeer* peer) const;
};
using ControlPeerPtr = std::unique_ptr<ControlPeer, ControlPeerDeleter>;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Height as the designer gives it: negative is the character height in pixels.
struct TFont {
    std::string Name;
    int Height = -11;
    TColor Color = clBlack;
};

// What the designer keeps for every control.
struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

class TControl : public TObject {
public:
    TControl(TForm& owner, std::string name, TBounds bounds, TFont font);

    const std::string Name;
    int Left, Top, Width, Height;
    TFont Font;

    TRect BoundsRect() const { return {Left, Top, Left + Width, Top + Height}; }
    TForm& Owner() const { return owner_; }

protected:
    TForm& owner_;
};

// A control that takes the focus, in tab order.
class TWinControl : public TControl {
public:
    TWinControl(TForm& owner, std::string name, TBounds bounds, TFont font, int tab_order);
    const int TabOrder;

    // What a screen reader speaks for this control.
    void SetAccessibleName(std::string_view name);

    ControlPeer& peer() const { return *peer_; }

protected:
    ControlPeerPtr peer_;
};

class TEdit : public TWinControl {
public:
    TEdit(TForm& owner, std::string name, TBounds bounds, TFont font, int tab_order,
          std::string_view text = {});

    std::string Text() const;  // UTF-8; a text waiting for the next frame included
    // Shows before the program next waits; during a paced run, at the next frame.
    void SetText(std::string_view text);
    // Puts a text that waits for the next frame in the field.
    void show_pending_text();
    // What the user typed is newer than a text waiting for the next frame.
    void discard_pending_text() { pending_.reset(); }
    // Lays its texts out without shaping (no kerning, no ligatures), which is faster, from the
    // first repaint on. Only for fields whose texts that leaves pixel for pixel as they are.
    void PreferNoShaping();

private:
    void show_text(std::string_view text);

    std::optional<std::string> pending_;
};

class TButton : public TWinControl {
public:
    TButton(TForm& owner, std::string name, TBounds bounds, TFont font, int tab_order,
            std::string caption);

    std::string Caption() const;
    TNotifyEvent OnClick;
};

// A graphic control: the form paints it, in the designed order, within a repaint.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

class TLabel : public TGraphicControl {
public:
    // Sizes itself to its caption and font.
    TLabel(TForm& owner, std::string name, int left, int top, TFont font, std::string caption);

    const std::string& Caption() const { return caption_; }

private:
    std::string caption_;
};

class TPaintBox : public TGraphicControl {
public:
    TPaintBox(TForm& owner, std::string name, TBounds bounds);

    TCanvas* Canvas() { return &canvas_; }
    const Bitmap& pixels() const { return bitmap_; }
    TNotifyEvent OnPaint;

    // What a screen reader says of the picture.
    void SetAccessibleName(std::string_view name);
    void SetAccessibleDescription(std::string_view description);

    ControlPeer& peer() const { return *peer_; }

private:
    Bitmap bitmap_;
    TCanvas canvas_;
    ControlPeerPtr peer_;
};

}  // namespace platform
