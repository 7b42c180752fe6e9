#include "platform/qt/own_windows.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "platform/qt/qt_bridge.h"

namespace platform {

namespace {

constexpr char kRepaintsWhatItUncovers[] = "platform_repaints_what_it_uncovers";

xcb_connection_t* x_connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The X window that shows a top-level widget now: Qt may have made it again since the widget
// was created (a tooltip's is), which QWidget::internalWinId does not follow.
xcb_window_t x_window_of(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle && handle->handle() ? static_cast<xcb_window_t>(handle->winId()) : XCB_NONE;
}

// `object` when it is an own window on screen whose leaving is restored rather than repainted.
QWidget* restored_window(QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (!w->isWindow() || !x_window_of(w) || w->property(kRepaintsWhatItUncovers).toBool())
        return nullptr;
    return w;
}

QWidget* restored_window(xcb_window_t window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (x_window_of(w) == window) return restored_window(w);
    return nullptr;
}

// The child of the root window that holds `window`: its window manager's frame, or itself.
xcb_window_t top_level_of(xcb_connection_t* c, xcb_window_t window) {
    for (int depth = 0; depth < 32; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree) return XCB_NONE;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE) return window;
        window = parent;
    }
    return XCB_NONE;
}

// A rectangle of the screen in device pixels, in Qt's global coordinates: Qt scales about the
// screen's top left corner.
QRect screen_from_device_pixels(const QRect& device, const QWidget* window) {
    const QPoint origin = window->screen() ? window->screen()->geometry().topLeft() : QPoint();
    return from_device_pixels(device.translated(-origin), window->devicePixelRatioF())
        .translated(origin);
}

// A window's rectangle on its parent, its border included.
QRect outer_rect(int x, int y, int width, int height, int border) {
    return QRect(x, y, width + 2 * border, height + 2 * border);
}

// Wrap-safe: `sequence` is `since` or later.
bool not_before(std::uint32_t sequence, std::uint32_t since) {
    return static_cast<std::int32_t>(sequence - since) >= 0;
}

}  // namespace

void repaint_what_it_uncovers(QWidget* window) {
    window->setProperty(kRepaintsWhatItUncovers, true);
}

OwnWindows::OwnWindows() { qApp->installEventFilter(this); }

OwnWindows::~OwnWindows() {
    if (qApp) qApp->removeEventFilter(this);
}

bool OwnWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Hide && event->type() != QEvent::Show) return false;
    QWidget* window = restored_window(watched);
    if (!window) return false;
    const xcb_window_t id = x_window_of(window);
    const auto found = frame_of_.find(id);
    const Frame* frame = found != frame_of_.end() ? &found->second : nullptr;
    const std::uint32_t unmapped = frame ? frame->id : id;
    std::erase_if(left_, [&](const Left& l) { return !l.unmap_seen && l.unmapped == unmapped; });
    // Qt has asked the server to unmap it; the server has not done it yet.
    if (event->type() == QEvent::Hide)
        left_.push_back({unmapped, QRegion(covered_area(window, frame))});
    return false;
}

// Where the server has a framed window's frame; Qt's account serves for the rest (menus,
// tooltips), which have no frame.
QRect OwnWindows::covered_area(const QWidget* window, const Frame* frame) const {
    if (frame && !frame->geometry.isEmpty())
        return screen_from_device_pixels(frame->geometry, window);
    return window->frameGeometry();
}

void OwnWindows::x_event(const xcb_generic_event_t* event) {
    const std::uint32_t sequence = event->full_sequence;
    // An unmapping's exposes come before any event of a later request.
    std::erase_if(left_, [&](const Left& l) { return l.unmap_seen && l.sequence != sequence; });
    switch (event->response_type & 0x7F) {
        case XCB_UNMAP_NOTIFY: {
            const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            for (Left& l : left_)
                if (!l.unmap_seen && l.unmapped == unmap->window) {
                    l.unmap_seen = true;
                    l.sequence = sequence;
                }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (reparent->event == reparent->window && restored_window(reparent->window))
                reparented(reparent->window, reparent->parent);
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
            frame_configured(*reinterpret_cast<const xcb_configure_notify_event_t*>(event),
                             sequence);
            break;
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t gone =
                reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            std::erase_if(frame_of_,
                          [&](const auto& f) { return f.first == gone || f.second.id == gone; });
            std::erase_if(left_,
                          [&](const Left& l) { return !l.unmap_seen && l.unmapped == gone; });
            break;
        }
        default:
            break;
    }
}

// A window manager puts a window it manages into a frame of its own, which it unmaps only after
// the window has gone: that unmapping is what uncovers the form.
void OwnWindows::reparented(std::uint32_t window, std::uint32_t parent) {
    frame_of_.erase(window);
    xcb_connection_t* c = x_connection();
    if (!c || parent == XCB_NONE) return;
    const xcb_window_t frame = top_level_of(c, window);
    // Never a window of Qt's own: setting the event mask would replace Qt's.
    if (frame == XCB_NONE || frame == window || QWidget::find(frame)) return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, frame, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);  // the frame is gone already
        return;
    }
    // Where it is now; its configure notifications say where it goes from here on.
    const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(c, frame);
    Frame known{frame, QRect(), cookie.sequence};
    if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, cookie, nullptr)) {
        known.geometry = outer_rect(g->x, g->y, g->width, g->height, g->border_width);
        std::free(g);
    }
    frame_of_[window] = known;
}

void OwnWindows::frame_configured(const xcb_configure_notify_event_t& configure,
                                  std::uint32_t sequence) {
    if (configure.event != configure.window) return;
    for (auto& [window, frame] : frame_of_) {
        if (frame.id != configure.window || !not_before(sequence, frame.since)) continue;
        frame.geometry = outer_rect(configure.x, configure.y, configure.width, configure.height,
                                    configure.border_width);
    }
}

QRegion OwnWindows::left_by_own_window(std::uint32_t sequence) const {
    QRegion area;
    for (const Left& l : left_)
        if (l.unmap_seen && l.sequence == sequence) area += l.area;
    return area;
}

}  // namespace platform
