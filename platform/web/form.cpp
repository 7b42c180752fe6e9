#include "platform/form.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/application.h"
#include "platform/web/page.h"
#include "platform/web/peers.h"

namespace platform {

void FormPeerDeleter::operator()(FormPeer* peer) const { delete peer; }

TForm::TForm(const TFormDesign& design) : design_(design), peer_(new FormPeer) {
    page_create_form(design_.Caption.c_str(), design_.Color);
    if (Application()) Application()->register_form(this);
}

TForm::~TForm() {
    if (Application()) Application()->unregister_form(this);
}

std::string TForm::Caption() const { return design_.Caption; }

// A page has no taskbar entry: its title is the caption.
void TForm::SetIconName(const std::string& name) { icon_name_ = name; }

void TForm::apply_tab_order() {
    const std::vector<TWinControl*> order = in_tab_order();
    std::vector<const char*> names;
    for (const TWinControl* c : order) names.push_back(c->Name.c_str());
    page_set_tab_order(names.data(), static_cast<int>(names.size()));
    // The first field starts with its text selected: typing replaces the designed value.
    page_focus_first();
}

// The page is the window: the client area covers what the controls cover, and the page scrolls
// when the browser's is smaller.
void TForm::Show() {
    if (peer_->shown) return;
    peer_->shown = true;
    const TRect extent = controls_extent();
    page_size_client(extent.right, extent.bottom);
    apply_tab_order();
    FormPeer::repaint_area(*this, extent);  // which puts it on the canvases
    page_painted();
    run_after_first_paint();
}

void TForm::after_first_paint(std::function<void()> action) {
    after_first_paint_.push_back(std::move(action));
    if (peer_->shown) run_after_first_paint();
}

// Texts wait for the next flush (TEdit::SetText); pixels are found by the canvases' own record.
void TForm::mark_changed(const TRect&) {}

void TForm::flush_canvases() {
    for (TPaintBox* box : paint_boxes_) {
        TCanvas& canvas = *box->Canvas();
        if (canvas.dirty().empty()) continue;
        const Bitmap& b = box->pixels();
        for (const TRect& r : canvas.dirty_rects())
            page_put_pixels(box->Name.c_str(), b.data(), b.width(), r.left, r.top,
                            r.right - r.left, r.bottom - r.top);
        canvas.take_dirty();
    }
}

void TForm::Flush() {
    for (TEdit* edit : pending_texts_) edit->show_pending_text();
    pending_texts_.clear();
    flush_canvases();
    for (const TRect& area : std::exchange(peer_->to_copy, {})) {
        for (const TPaintBox* box : paint_boxes_) {
            const TRect part = area.intersected(box->BoundsRect());
            if (part.empty()) continue;
            page_put_pixels(box->Name.c_str(), box->pixels().data(), box->pixels().width(),
                            part.left - box->Left, part.top - box->Top, part.right - part.left,
                            part.bottom - part.top);
        }
    }
}

void FormPeer::repaint_area(TForm& form, const TRect& area) {
    // The area starts in the window colour, in every paint box it reaches.
    for (TPaintBox* box : form.paint_boxes_) {
        const TRect inside = area.intersected(box->BoundsRect());
        if (inside.empty()) continue;
        const_cast<Bitmap&>(box->pixels())
            .fill({inside.left - box->Left, inside.top - box->Top, inside.right - box->Left,
                   inside.bottom - box->Top},
                  form.design_.Color);
    }
    // Labels are the page's own text, which the browser keeps; a failing paint handler stops
    // where it failed, and the rest of the repaint goes on.
    std::vector<std::string> failures;
    for (const TForm::Graphic& graphic : form.painting_order_) {
        TPaintBox* const box = graphic.box;
        if (!box || !box->OnPaint) continue;
        const TRect part = area.intersected(box->BoundsRect());
        if (part.empty()) continue;
        TCanvas& canvas = *box->Canvas();
        canvas.Brush.Color = form.design_.Color;
        canvas.SetClipRect(
            {part.left - box->Left, part.top - box->Top, part.right - box->Left, part.bottom - box->Top});
        const auto failure = Application()->invoke([&] { box->OnPaint(box); });
        canvas.ClearClipRect();
        if (failure) failures.push_back(*failure);
    }
    form.peer_->to_copy.push_back(area);
    form.Flush();
    for (const std::string& message : failures) Application()->ShowRepaintException(message);
}

}  // namespace platform
