// What the back ends share of the controls, the form and the application: the parts that
// involve no toolkit. Each back end compiles it with its own sources.
#include <algorithm>
#include <exception>
#include <utility>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace platform {

// Keeps the lists and rules the back ends share. Controls registered with a form land in lists
// that later give the painting order, the tab order and the extent of the client area. Handlers
// run through dispatch, which turns whatever they throw into a message and hands it to
// ShowException. That flushes the forms' drawing before the error box opens.
TControl::TControl(TForm& owner, std::string name, TBounds b, TFont font)
    : Name(std::move(name)), Left(b.Left), Top(b.Top), Width(b.Width), Height(b.Height),
      Font(std::move(font)), owner_(owner) {}

TWinControl::TWinControl(TForm& owner, std::string name, TBounds bounds, TFont font, int tab_order)
    : TControl(owner, std::move(name), bounds, std::move(font)), TabOrder(tab_order) {}

void TForm::register_control(TGraphicControl* c) {
    graphic_.push_back(c);
    auto* box = dynamic_cast<TPaintBox*>(c);
    // Every graphic control gets an entry, with both pointers null when it is neither kind, so
    // this list keeps the order of graphic_.
    painting_order_.push_back({dynamic_cast<TLabel*>(c), box});
    if (box) paint_boxes_.push_back(box);
}

void TForm::register_control(TWinControl* c) { win_.push_back(c); }

void TForm::run_after_first_paint() {
    // The list is emptied before the first action runs, so an action added meanwhile waits for the
    // next call instead of disturbing this loop.
    for (const auto& action : std::exchange(after_first_paint_, {})) action();
}

void TForm::user_acted() {
    if (Application()) Application()->user_acted();
}

std::vector<TWinControl*> TForm::in_tab_order() const {
    std::vector<TWinControl*> order = win_;
    // Sorts a copy; controls with equal TabOrder stay in registration order.
    std::stable_sort(order.begin(), order.end(),
                     [](auto* a, auto* b) { return a->TabOrder < b->TabOrder; });
    return order;
}

TRect TForm::controls_extent() const {
    TRect extent;
    auto extend = [&](const TControl* c) {
        extent.right = std::max(extent.right, c->Left + c->Width);
        extent.bottom = std::max(extent.bottom, c->Top + c->Height);
    };
    for (auto* c : graphic_) extend(c);
    for (auto* c : win_) extend(c);
    return extent;
}

std::string error_box_text(const std::string& message) {
    // The cast keeps UTF-8 bytes above 127 from comparing as negative where char is signed.
    // "Erreur inconnue" gains a full stop, while a text ending in "." or "!" stays as it is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::Initialize() {}

void TApplication::CreateForm(TForm* form) {
    if (main_form_) return;
    main_form_ = form;
    // The title names the program's taskbar entry; the caption stays the form's own.
    form->SetIconName(title_);
}

void TApplication::set_locale_source(std::function<std::string()> source) {
    locale_source_ = std::move(source);
    read_locale_settings();
}

void TApplication::read_locale_settings() {
    std::string s = locale_source_ ? locale_source_() : std::string();
    decimal_separator_ = s.empty() ? "." : s;
}

std::optional<std::string> TApplication::invoke(const std::function<void()>& handler) {
    try {
        handler();
        return std::nullopt;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("Erreur inconnue");
    }
}

bool TApplication::dispatch(const std::function<void()>& handler) {
    const auto failure = invoke(handler);
    if (failure) ShowException(*failure);
    return !failure;
}

void TApplication::ShowException(const std::string& message) {
    // Set before the box opens, so a repaint failing with the same message meanwhile does not open
    // another through ShowRepaintException.
    last_error_shown_ = message;
    FlushAll();
    error_box_(title_, error_box_text(message));
}

void TApplication::ShowRepaintException(const std::string& message) {
    if (message != last_error_shown_) ShowException(message);
}

void TApplication::register_form(TForm* form) { forms_.push_back(form); }

void TApplication::unregister_form(TForm* form) {
    std::erase(forms_, form);
    // With no main form left, the next CreateForm can set one.
    if (main_form_ == form) main_form_ = nullptr;
}

}  // namespace platform
