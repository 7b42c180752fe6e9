#include "platform/form.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/application.h"
#include "platform/qt/own_windows.h"
#include "platform/qt/qt_bridge.h"
#include "platform/qt/widgets.h"

namespace platform {

namespace {

QRegion to_region(const TRect& r) { return r.empty() ? QRegion() : QRegion(to_qrect(r)); }

TRect from_qrect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

QImage image_of(const Bitmap& b) {
    return QImage(reinterpret_cast<const uchar*>(b.data()), b.width(), b.height(), b.width() * 4,
                  QImage::Format_RGB32);
}

// The designed place and outer size, kept inside the screen's available area: on a small or
// scaled screen the frame shrinks, and moves in when it would stand out, so that its title bar and
// close button stay reachable; the scroll bars give access to the rest. A client lower than its
// controls gets the vertical bar, which takes its width: the frame is then widened by that width
// where the screen allows, so that no horizontal bar comes with it.
QRect outer_frame(const TFormDesign& d, const QScreen* screen, const QMargins& margins,
                  const QSize& controls, int vertical_bar_width) {
    QRect frame(d.Left, d.Top, d.Width, d.Height);
    if (!screen) return frame;
    const QRect available = screen->availableGeometry();
    frame.setSize(frame.size().boundedTo(available.size()));
    if (frame.height() - margins.top() - margins.bottom() < controls.height())
        frame.setWidth(std::min(frame.width() + vertical_bar_width, available.width()));
    frame.moveLeft(
        std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(
        std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    return frame;
}

}  // namespace

class ClientArea;
class FormWindow;

// The form's window on Qt, and what it has yet to put on screen.
struct FormPeer {
    std::unique_ptr<FormWindow> window;
    ClientArea* client = nullptr;  // owned by window
    // Drawn or written since the last flush, in view: what the next flush copies to the screen.
    // A repaint of the window system in between runs the handlers there as anywhere else.
    QRegion pending_copy;
    QRegion repainting;  // the area of the client's repaint under way

    void repaint_area(TForm& form, QPainter& painter, const QRegion& handlers_region,
                      const QRegion& copy_region);
};

// The form's client area: paints the graphic controls and copies the paint boxes' pixels.
class ClientArea : public QWidget {
public:
    explicit ClientArea(TForm& form) : form_(form) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_StaticContents);  // a resize repaints only what it uncovers
    }

    // Parts that a repaint only needs to copy to the screen: during a flush, what the flush puts
    // there; after a resize, what stayed in view. Any other repaint is the window system's, and
    // runs the paint handlers. Only what is in view: what is drawn out of view never reaches
    // the screen, and when it comes into view it is repainted with its handlers.
    QRegion copy_only;

    // The part inside the window's viewport, in the client area's coordinates.
    QRegion in_view() const {
        const QWidget* port = parentWidget();
        if (!port) return rect();
        return QRect(mapFrom(port, QPoint(0, 0)), port->size()) & rect();
    }
    bool painted = false;  // until the first paint nothing is on screen to keep

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!painted) {
            painted = true;
            // The paint event comes before the back buffer goes to the window system.
            if (!form_.after_first_paint_.empty())
                QTimer::singleShot(0, this, [this] { form_.run_after_first_paint(); });
        }
        const QRegion area = event->region();
        const QRegion copy = area & copy_only;
        copy_only -= area;
        QPainter painter(this);
        form_.peer_->repaint_area(form_, painter, area - copy, copy);
    }

private:
    TForm& form_;
};

// The top-level window: the sizing frame with automatic scroll bars around the client area.
//
// What an X server reports as exposed has lost its pixels: it is repainted with the handlers, as
// when the window is first shown, where Qt alone would copy its backing store. Only the server's
// own reports count: Qt also makes exposes of its own (a whole window after a shrink, every
// resize on the headless platform), which uncover nothing. A compositor keeps the window's
// pixels and reports nothing. Two kinds of report are not an uncovering: those of the window's
// first mapping, which belong to its first paint, and what one of the program's own windows
// covered until it left, which Qt copies back from its backing store.
class FormWindow : public QScrollArea, public QAbstractNativeEventFilter {
public:
    explicit FormWindow(TForm& form) : form_(form) {
        qApp->installNativeEventFilter(this);
        repaint_what_it_uncovers(this);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // The window itself takes no part in the tab order: Tab wraps from the last field.
        setFocusPolicy(Qt::NoFocus);
    }

    ~FormWindow() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        own_windows_.x_event(event);
        switch (event->response_type & 0x7F) {
            case XCB_MAP_NOTIFY: {
                // Qt paints a window as soon as it learns that it is mapped; the server reports
                // it exposed once it is viewable, which may be later (when the window manager
                // maps its frame), in one series of exposes.
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                if (map->window == internalWinId() && !mapped_once_)
                    mapped_once_ = mapping_exposes_ = true;
                break;
            }
            case XCB_EXPOSE: {
                const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
                if (expose->window != internalWinId()) break;
                // A series is known by its sequence number, not by its count: Qt takes the rest
                // of a series that arrived with its first, and those never come through here.
                if (mapping_exposes_) {
                    mapping_exposes_ = false;
                    mapping_series_ = event->full_sequence;
                    break;
                }
                if (mapping_series_ == event->full_sequence) break;
                mapping_series_.reset();
                uncovered(QRect(expose->x, expose->y, expose->width, expose->height),
                          event->full_sequence);
                break;
            }
            default:
                break;
        }
        return false;
    }

    // The designed size is the outer size; the frame is known only once the window is shown.
    void fit_outer_size() {
        if (!windowHandle() || user_resized_) return;
        const QMargins m = windowHandle()->frameMargins();
        if (m == fitted_margins_ && fitted_) return;
        fitted_ = true;
        fitted_margins_ = m;
        const QRect frame = outer_frame(form_.design_, screen(), m, widget()->minimumSize(),
                                        verticalScrollBar()->sizeHint().width());
        resize(std::max(1, frame.width() - m.left() - m.right()),
               std::max(1, frame.height() - m.top() - m.bottom()));
        move(frame.topLeft());
        expected_size_ = size();
    }

protected:
    // Repaints with the handlers what the window system lost, in the window's device pixels.
    void uncovered(const QRect& lost, std::uint32_t sequence) {
        ClientArea* client = form_.peer_->client;
        if (!client->painted) return;  // the first paint is on its way
        const qreal ratio = devicePixelRatioF();
        const QRect logical = from_device_pixels(lost, ratio);
        const QRegion left = own_windows_.left_by_own_window(sequence);
        const QRegion part =
            (QRegion(logical.translated(client->mapFrom(this, QPoint(0, 0)))) & client->in_view()) -
            left.translated(-client->mapToGlobal(QPoint(0, 0)));
        if (part.isEmpty()) return;
        client->copy_only -= part;
        client->update(part);
    }

    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (Application() && Application()->MainForm() == &form_)
            Application()->post_quit_request();
    }

    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::WindowActivate:
                fit_outer_size();
                break;
            default:
                break;
        }
        if (e->type() != QEvent::Resize || !isVisible() || !form_.peer_->client->painted)
            return QScrollArea::event(e);
        // Qt repaints a resized window whole; only what comes into view is a real repaint. What
        // was in view but is no longer must not be marked: it comes back by a real repaint too.
        const QRegion was_shown = form_.peer_->client->in_view();
        const bool done = QScrollArea::event(e);
        form_.peer_->client->copy_only += was_shown & form_.peer_->client->in_view();
        return done;
    }

    void resizeEvent(QResizeEvent* e) override {
        if (fitted_ && size() != expected_size_) user_resized_ = true;
        QScrollArea::resizeEvent(e);
    }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange) {
            auto* change = static_cast<QWindowStateChangeEvent*>(e);
            // Restoring from the minimised state repaints the whole window.
            if ((change->oldState() & Qt::WindowMinimized) &&
                !(windowState() & Qt::WindowMinimized)) {
                form_.peer_->client->copy_only = QRegion();
                form_.peer_->client->update();
            }
        }
        QScrollArea::changeEvent(e);
    }

private:
    TForm& form_;
    OwnWindows own_windows_;
    bool mapped_once_ = false;
    bool mapping_exposes_ = false;
    std::optional<std::uint32_t> mapping_series_;  // the sequence of the mapping's exposes
    bool fitted_ = false;
    bool user_resized_ = false;
    QMargins fitted_margins_;
    QSize expected_size_;
};

namespace {

// The desktop's application font while a form's controls are made, with the form that holds it.
std::optional<QFont> g_desktop_font;

// The top-level window is what a screen reader announces as the frame around the focused field,
// with its caption: a scroll area on its own would be a nameless filler.
QAccessibleInterface* form_window_accessible(const QString&, QObject* object) {
    auto* window = dynamic_cast<FormWindow*>(object);
    if (!window) return nullptr;
    return new QAccessibleWidget(window, QAccessible::Window);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm::TForm(const TFormDesign& design) : design_(design), peer_(new FormPeer) {
    peer_->window = std::make_unique<FormWindow>(*this);
    static const bool accessible_factory =
        (QAccessible::installFactory(form_window_accessible), true);
    (void)accessible_factory;
    peer_->client = new ClientArea(*this);
    QPalette palette = peer_->client->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Window, to_qcolor(design_.Color));
    peer_->client->setPalette(palette);
    peer_->client->setFont(to_qfont(design_.Font));
    // Qt lays out a new line edit's empty text in the application's font before the edit gets
    // its own: while the controls are made the form's font stands in, so that start-up does
    // not load the desktop's font, which the window never shows. Message boxes and menus get
    // it back before the form is shown.
    if (!g_desktop_font) {
        g_desktop_font = QApplication::font();
        QApplication::setFont(peer_->client->font());
        holds_desktop_font_ = true;
    }
    peer_->window->setWidget(peer_->client);
    peer_->window->setWindowTitle(to_qstring(design_.Caption));
    if (Application()) Application()->register_form(this);
}

TForm::~TForm() {
    give_back_desktop_font();
    if (Application()) Application()->unregister_form(this);
}

std::string TForm::Caption() const { return peer_->window->windowTitle().toStdString(); }

void TForm::SetIconName(const std::string& name) {
    icon_name_ = name;
    peer_->window->setWindowIconText(
        to_qstring(name));  // Qt writes the EWMH name, _NET_WM_ICON_NAME
    if (peer_->window->testAttribute(Qt::WA_WState_Created)) write_icon_name();
}

// Qt leaves out the ICCCM name, which window managers that predate EWMH read: Latin-1 text, whose
// characters beyond Latin-1 become "?", which is still a name rather than none.
void TForm::write_icon_name() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (icon_name_.empty() || !x11 || !x11->connection()) return;
    const QByteArray latin1 = to_qstring(icon_name_).toLatin1();
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(peer_->window->winId()), XCB_ATOM_WM_ICON_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()),
                        latin1.constData());
}

QWidget* window(const TForm& form) { return form.peer().window.get(); }
QWidget* client(const TForm& form) { return form.peer().client; }

void FormPeerDeleter::operator()(FormPeer* peer) const { delete peer; }

void TForm::apply_tab_order() {
    const std::vector<TWinControl*> order = in_tab_order();
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(widget(*order[i - 1]), widget(*order[i]));
    if (order.empty()) return;
    QWidget* first = widget(*order.front());
    first->setFocus(Qt::OtherFocusReason);
    // The first field starts with its text selected, as when it is reached with Tab: typing
    // replaces the designed value instead of adding to it.
    if (auto* edit = qobject_cast<QLineEdit*>(first)) edit->selectAll();
}

void TForm::Show() {
    if (!tab_order_applied_) {
        tab_order_applied_ = true;
        const TRect extent = controls_extent();
        peer_->client->setMinimumSize(extent.right, extent.bottom);
        const QRect frame =
            outer_frame(design_, peer_->window->screen(), QMargins(), peer_->client->minimumSize(),
                        peer_->window->verticalScrollBar()->sizeHint().width());
        peer_->window->resize(frame.size());
        peer_->window->move(frame.topLeft());
        // A Wayland compositor places the window and tells no program the screen's free area
        // (the screen less its panels): a window that the screen cannot hold is maximized, which
        // the compositor fits to that area.
        if (QGuiApplication::platformName().startsWith("wayland") &&
            (frame.width() < design_.Width || frame.height() < design_.Height))
            peer_->window->setWindowState(Qt::WindowMaximized);
        apply_tab_order();
    }
    give_back_desktop_font();
    // Made here, at the window's place and size, as show() would make it, for the icon name and
    // the size hints to be there when the window manager takes the window.
    if (!peer_->window->testAttribute(Qt::WA_WState_Created)) {
        peer_->window->winId();  // makes the native window
        // On a scaled screen Qt gives the window manager a base size of (-1, -1) scaled: one that
        // reads it unsigned (fluxbox) frames the window 65534 pixels wide and one row high before
        // it corrects the size, and the window comes into view after its first mapping's exposes.
        peer_->window->windowHandle()->setBaseSize(QSize(0, 0));
        write_icon_name();
    }
    peer_->window->show();
    peer_->window->fit_outer_size();
}

void TForm::give_back_desktop_font() {
    if (!std::exchange(holds_desktop_font_, false)) return;
    QApplication::setFont(*g_desktop_font);
    g_desktop_font.reset();
}

void TForm::after_first_paint(std::function<void()> action) {
    after_first_paint_.push_back(std::move(action));
    if (peer_->client->painted && after_first_paint_.size() == 1)
        QTimer::singleShot(0, peer_->client, [this] { run_after_first_paint(); });
}

void TForm::mark_changed(const TRect& r) {
    // What the repaint under way covers reaches the screen with it: the client's children, an
    // edit written by a paint handler among them, are painted after the client.
    if (peer_->client->isVisible())
        peer_->pending_copy += (to_region(r) & peer_->client->in_view()) - peer_->repainting;
}

void TForm::flush_canvases() {
    for (TPaintBox* box : paint_boxes_) {
        TCanvas& canvas = *box->Canvas();
        if (canvas.dirty().empty()) continue;
        // Each change on its own: the ball's old and new places, not all that lies between.
        if (peer_->client->isVisible()) {
            QRegion changed;
            for (const TRect& r : canvas.dirty_rects())
                changed += to_qrect(r).translated(box->Left, box->Top);
            peer_->pending_copy += changed & peer_->client->in_view();
        }
        canvas.take_dirty();
    }
}

void TForm::Flush() {
    for (TEdit* edit : pending_texts_) edit->show_pending_text();
    pending_texts_.clear();
    flush_canvases();
    if (peer_->pending_copy.isEmpty()) return;
    peer_->client->copy_only += peer_->pending_copy;
    peer_->pending_copy = QRegion();
    peer_->client->repaint(peer_->client->copy_only);
}

void FormPeer::repaint_area(TForm& form, QPainter& painter, const QRegion& handlers_region,
                         const QRegion& copy_region) {
    const QRegion area = handlers_region | copy_region;
    repainting = area;
    const struct Done {
        QRegion& repainting;
        ~Done() { repainting = QRegion(); }
    } done{repainting};
    const auto image_rect = [](const TPaintBox* box) {
        return QRect(box->Left, box->Top, box->pixels().width(), box->pixels().height());
    };
    // On screen everything starts in the window colour; the paint boxes' pixels come last and
    // cover what lies under them.
    QRegion under_images;
    for (const TPaintBox* box : form.paint_boxes_) under_images += image_rect(box);
    const QColor window_colour = to_qcolor(form.design_.Color);
    for (const QRect& r : area - under_images) painter.fillRect(r, window_colour);

    // The area to repaint starts in the window colour, in every paint box it reaches.
    if (!handlers_region.isEmpty()) {
        for (TPaintBox* box : form.paint_boxes_) {
            const QRegion inside =
                (handlers_region & to_qrect(box->BoundsRect())).translated(-box->Left, -box->Top);
            for (const QRect& r : inside)
                const_cast<Bitmap&>(box->pixels()).fill(from_qrect(r), form.design_.Color);
        }
    }

    // A failing paint handler stops where it failed; the rest of the repaint goes on.
    std::vector<std::string> failures;
    for (const TForm::Graphic& graphic : form.painting_order_) {
        TLabel* const label = graphic.label;
        TPaintBox* const box = graphic.box;
        if (label) {
            const QRect bounds = to_qrect(label->BoundsRect());
            if (!area.intersects(bounds)) continue;
            painter.save();
            painter.setClipRegion(area);
            painter.setFont(to_qfont(label->Font));
            painter.setPen(to_qcolor(label->Font.Color));
            painter.drawText(bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             to_qstring(label->Caption()));
            painter.restore();
            continue;
        }
        if (!box || !box->OnPaint) continue;
        const QRegion to_paint = handlers_region & to_qrect(box->BoundsRect());
        if (to_paint.isEmpty()) continue;
        TCanvas& canvas = *box->Canvas();
        canvas.Brush.Color = form.design_.Color;
        std::vector<TRect> clip;
        for (const QRect& r : to_paint.translated(-box->Left, -box->Top))
            clip.push_back(from_qrect(r));
        canvas.SetClipRects(std::move(clip));
        const auto failure = Application()->invoke([&] { box->OnPaint(box); });
        canvas.ClearClipRect();
        if (failure) failures.push_back(*failure);
    }
    // Shown from the event loop once the repaint is done: a modal box would stop it half way.
    for (const std::string& message : failures)
        QTimer::singleShot(0, [message] {
            if (Application()) Application()->ShowRepaintException(message);
        });

    // The pixels of every paint box within the area, one rectangle at a time: a whole image
    // under a clip region is blended over its full height, and Qt hands a blend of 96 rows or
    // more to its thread pool, which costs a step more than the copy itself.
    for (const TPaintBox* box : form.paint_boxes_) {
        const QRect shown = image_rect(box);
        const QRegion part = area & shown;
        if (part.isEmpty()) continue;
        const QImage image = image_of(box->pixels());
        for (const QRect& r : part)
            painter.drawImage(r.topLeft(), image, r.translated(-shown.topLeft()));
    }
    // Then what was drawn beyond the area.
    for (TPaintBox* box : form.paint_boxes_) {
        TCanvas& canvas = *box->Canvas();
        if (canvas.dirty().empty()) continue;
        QRegion rest;
        for (const TRect& r : canvas.dirty_rects())
            rest += to_qrect(r).translated(box->Left, box->Top);
        canvas.take_dirty();
        rest = (rest - area) & client->in_view();
        if (rest.isEmpty()) continue;
        // Copied by a flush, never by an update: a repaint that is not a flush's runs the
        // handlers, and the board's would prepare the board again in the middle of a run.
        pending_copy += rest;
        Application()->post_flush_request();
    }
}

}  // namespace platform
