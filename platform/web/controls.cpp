#include "platform/controls.h"

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/web/page.h"
#include "platform/web/peers.h"

namespace platform {

namespace {

// The controls that the page's events can name, by handle; null once destroyed.
std::vector<TWinControl*> g_controls;

ControlPeerPtr register_handle(TWinControl* control) {
    g_controls.push_back(control);
    return ControlPeerPtr(new ControlPeer{static_cast<int>(g_controls.size()) - 1});
}

TWinControl* control_of(int handle) {
    return handle >= 0 && handle < static_cast<int>(g_controls.size()) ? g_controls[handle]
                                                                        : nullptr;
}

// The page's font size: a negative height is the character height, as CSS sizes a font; a
// positive one is the cell height, of which the character takes about 13/16.
int font_px(const TFont& font) {
    return font.Height < 0 ? -font.Height : std::max(1, font.Height * 13 / 16);
}

}  // namespace

void ControlPeerDeleter::operator()(ControlPeer* peer) const {
    if (peer && control_of(peer->handle)) g_controls[peer->handle] = nullptr;
    delete peer;
}

namespace web {

TButton* button_of(int handle) { return dynamic_cast<TButton*>(control_of(handle)); }
TEdit* edit_of(int handle) { return dynamic_cast<TEdit*>(control_of(handle)); }

}  // namespace web

void TWinControl::SetAccessibleName(std::string_view name) {
    page_set_accessible_name(Name.c_str(), std::string(name).c_str());
}

TEdit::TEdit(TForm& owner, std::string name, TBounds bounds, TFont font, int tab_order,
             std::string_view text)
    : TWinControl(owner, std::move(name), bounds, std::move(font), tab_order) {
    peer_ = register_handle(this);
    page_create_edit(Name.c_str(), Left, Top, Width, Height, font_px(Font),
                     std::string(text).c_str(), peer_->handle);
    owner.register_control(this);
}

std::string TEdit::Text() const {
    if (pending_) return *pending_;
    return web::taken(page_edit_text(Name.c_str()));
}

// Nothing reaches the screen before the program gives the page back: the text goes into the
// field with the next flush, which comes before that.
void TEdit::SetText(std::string_view text) {
    if (!pending_) owner_.text_pending(this);
    pending_ = std::string(text);
}

void TEdit::show_pending_text() {
    if (!pending_) return;
    show_text(*pending_);
    pending_.reset();
}

void TEdit::show_text(std::string_view text) {
    page_set_edit_text(Name.c_str(), std::string(text).c_str());
}

// The browser lays a field's text out as it does any other text.
void TEdit::PreferNoShaping() {}

TButton::TButton(TForm& owner, std::string name, TBounds bounds, TFont font, int tab_order,
                 std::string caption)
    : TWinControl(owner, std::move(name), bounds, std::move(font), tab_order) {
    peer_ = register_handle(this);
    page_create_button(Name.c_str(), Left, Top, Width, Height, font_px(Font), caption.c_str(),
                       peer_->handle);
    owner.register_control(this);
}

std::string TButton::Caption() const {
    return web::taken(page_caption(Name.c_str()));
}

TLabel::TLabel(TForm& owner, std::string name, int left, int top, TFont font, std::string caption)
    : TGraphicControl(owner, std::move(name), {left, top, 0, 0}, std::move(font)),
      caption_(std::move(caption)) {
    int size[2] = {0, 0};
    page_create_label(Name.c_str(), Left, Top, font_px(Font), caption_.c_str(), size);
    Width = size[0];
    Height = size[1];
    owner.register_control(this);
}

TPaintBox::TPaintBox(TForm& owner, std::string name, TBounds bounds)
    : TGraphicControl(owner, std::move(name), bounds, owner.Font()),
      bitmap_(bounds.Width, bounds.Height, owner.Color()),
      canvas_(bitmap_),
      peer_(new ControlPeer) {
    page_create_canvas(Name.c_str(), Left, Top, Width, Height);
    owner.register_control(this);
}

void TPaintBox::SetAccessibleName(std::string_view name) {
    page_set_accessible_name(Name.c_str(), std::string(name).c_str());
}

void TPaintBox::SetAccessibleDescription(std::string_view description) {
    page_set_accessible_description(Name.c_str(), std::string(description).c_str());
}

}  // namespace platform
