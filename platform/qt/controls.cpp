#include "platform/controls.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <limits>

#include "platform/application.h"
#include "platform/qt/qt_bridge.h"
#include "platform/qt/widgets.h"

namespace platform {

void ControlPeerDeleter::operator()(ControlPeer* peer) const { delete peer; }

QWidget* widget(const TWinControl& control) { return control.peer().widget.get(); }
QLineEdit* line_edit(const TEdit& edit) { return static_cast<QLineEdit*>(widget(edit)); }
QPushButton* push_button(const TButton& button) {
    return static_cast<QPushButton*>(widget(button));
}
QWidget* accessible_widget(const TPaintBox& box) { return box.peer().widget.get(); }

namespace {

ControlPeerPtr peer_of(QWidget* widget) {
    return ControlPeerPtr(new ControlPeer{std::unique_ptr<QWidget>(widget)});
}

}  // namespace

QFont to_qfont(const TFont& font) {
    QString face = to_qstring(font.Name);
    if (face == "MS Sans Serif") face = "Liberation Sans";
    QFont f(face);
    f.setStyleHint(QFont::SansSerif);
    // A negative height is the character height without internal leading, which is Qt's pixel
    // size; a positive one is the cell height, of which the character takes about 13/16.
    f.setPixelSize(font.Height < 0 ? -font.Height : std::max(1, font.Height * 13 / 16));
    return f;
}

void TWinControl::SetAccessibleName(std::string_view name) {
    widget(*this)->setAccessibleName(to_qstring(name));
}

TEdit::TEdit(TForm& owner, std::string name, TBounds bounds, TFont font, int tab_order,
             std::string_view text)
    : TWinControl(owner, std::move(name), bounds, std::move(font), tab_order) {
    peer_ = peer_of(new QLineEdit(client(owner)));
    QLineEdit* const edit = line_edit(*this);
    edit->setObjectName(to_qstring(Name));
    edit->setFont(to_qfont(Font));
    edit->setGeometry(Left, Top, Width, Height);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setText(to_qstring(text));
    edit->setCursorPosition(0);
    QObject::connect(edit, &QLineEdit::textEdited, [this] {
        discard_pending_text();
        owner_.user_acted();
    });
    owner.register_control(this);
}

std::string TEdit::Text() const {
    return pending_ ? *pending_ : line_edit(*this)->text().toStdString();
}

void TEdit::SetText(std::string_view text) {
    if (Application() && Application()->holding_frame()) {
        // Laying out and painting a field costs more than a step: the frame shows the last text.
        if (!pending_) owner_.text_pending(this);
        pending_ = std::string(text);
        return;
    }
    pending_.reset();
    show_text(text);
}

void TEdit::show_pending_text() {
    if (!pending_) return;
    const std::string text = std::move(*pending_);
    pending_.reset();
    show_text(text);
}

void TEdit::show_text(std::string_view text) {
    QLineEdit* const edit = line_edit(*this);
    const QString shown = to_qstring(text);
    // The text it already shows changes nothing: no repaint, cursor and selection kept. After
    // each drop of a run most output boxes keep theirs.
    if (shown == edit->text()) return;
    edit->setText(shown);
    // A box the program writes shows the beginning of its text, as a pupil reads it; Qt would
    // leave the cursor at the end and scroll there.
    edit->setCursorPosition(0);
    owner_.mark_changed(BoundsRect());
}

void TEdit::PreferNoShaping() {
    // A font of its own is one more for Qt to look up: that waits until the first frame is on
    // screen, which the font would not change.
    owner_.after_first_paint([this] {
        QFont font = to_qfont(Font);
        font.setStyleStrategy(QFont::PreferNoShaping);
        line_edit(*this)->setFont(font);
    });
}

namespace {

// Enter and the keypad's Enter press a focused button, as Space does.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Holding the key down is one press, not a stream of runs. X repeats a held key as a
            // release and a press at the same time, which Qt marks as repeats only when it has
            // read both; on a busy connection it may not have.
            const bool repeat =
                e->isAutoRepeat() || (e->timestamp() != 0 && e->key() == released_key_ &&
                                      e->timestamp() == released_at_);
            if (!repeat) click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }

    void keyReleaseEvent(QKeyEvent* e) override {
        released_key_ = e->key();
        released_at_ = e->timestamp();
        QPushButton::keyReleaseEvent(e);
    }

  private:
    int released_key_ = 0;
    quint64 released_at_ = 0;
};

}  // namespace

TButton::TButton(TForm& owner, std::string name, TBounds bounds, TFont font, int tab_order,
                 std::string caption)
    : TWinControl(owner, std::move(name), bounds, std::move(font), tab_order) {
    peer_ = peer_of(new PushButton(to_qstring(caption), client(owner)));
    QPushButton* const button = push_button(*this);
    button->setObjectName(to_qstring(Name));
    button->setFont(to_qfont(Font));
    button->setGeometry(Left, Top, Width, Height);
    button->setAutoDefault(false);
    button->setDefault(false);
    QObject::connect(button, &QPushButton::pressed, [this] { owner_.user_acted(); });
    QObject::connect(button, &QPushButton::clicked, [this] {
        if (!OnClick) return;
        // The user acted on what the screen showed: the handler starts from it, and what it
        // did shows when it returns.
        Application()->FlushAll();
        Application()->dispatch([this] { OnClick(this); });
        Application()->FlushAll();
    });
    owner.register_control(this);
}

std::string TButton::Caption() const { return push_button(*this)->text().toStdString(); }

TLabel::TLabel(TForm& owner, std::string name, int left, int top, TFont font, std::string caption)
    : TGraphicControl(owner, std::move(name), {left, top, 0, 0}, std::move(font)),
      caption_(std::move(caption)) {
    QFontMetrics metrics(to_qfont(Font));
    Width = metrics.horizontalAdvance(to_qstring(caption_));
    Height = metrics.height();
    owner.register_control(this);
}

TPaintBox::TPaintBox(TForm& owner, std::string name, TBounds bounds)
    : TGraphicControl(owner, std::move(name), bounds, owner.Font()),
      bitmap_(bounds.Width, bounds.Height, owner.Color()),
      canvas_(bitmap_),
      peer_(peer_of(new QWidget(client(owner)))) {
    QWidget* const accessible = accessible_widget(*this);
    accessible->setObjectName(to_qstring(Name));
    accessible->setGeometry(Left, Top, Width, Height);
    accessible->setAttribute(Qt::WA_TransparentForMouseEvents);
    accessible->setAttribute(Qt::WA_NoSystemBackground);
    accessible->setFocusPolicy(Qt::NoFocus);
    owner.register_control(this);
}

void TPaintBox::SetAccessibleName(std::string_view name) {
    accessible_widget(*this)->setAccessibleName(to_qstring(name));
}

void TPaintBox::SetAccessibleDescription(std::string_view description) {
    accessible_widget(*this)->setAccessibleDescription(to_qstring(description));
}

}  // namespace platform
