// The program's own windows other than its forms (menus, tooltips, dialogs): when one leaves the
// screen, the window system reports the part of a form it covered as exposed. That part is shown
// again from what was last shown there, with no paint handler, as the desktop the program was
// designed for restores a menu's pixels itself.
#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <QRegion>
#include <cstdint>
#include <map>
#include <vector>

class QWidget;

namespace platform {

// A window of the program's own whose closing uncovers the forms as another program's window
// would: what it covered is repainted with the paint handlers. The error box is one.
void repaint_what_it_uncovers(QWidget* window);

// Follows the program's own windows on an X server, for one form.
class OwnWindows : public QObject {
  public:
    OwnWindows();
    ~OwnWindows() override;

    // Every X event the form's window sees, in the order the server sent them.
    void x_event(const xcb_generic_event_t* event);
    // Of what an expose with this sequence number reports, the part (in global coordinates) that
    // an own window covered until it left the screen.
    QRegion left_by_own_window(std::uint32_t sequence) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A window that left: the area it covered, and the X window whose unmapping uncovers it
    // (its window manager's frame, or itself). The exposes that this unmapping causes come
    // right after its notification, with its sequence number.
    struct Left {
        std::uint32_t unmapped;
        QRegion area;
        bool unmap_seen = false;
        std::uint32_t sequence = 0;
    };

    // The window manager's frame of an own window, and where the server has it: Qt's frame
    // geometry of a dialog can be far off, when Qt measured the frame before the window manager
    // had sized it.
    struct Frame {
        std::uint32_t id;
        QRect geometry;           // on the root window, device pixels, border included
        std::uint32_t since = 0;  // the geometry request: earlier configures are stale
    };

    void reparented(std::uint32_t window, std::uint32_t parent);
    void frame_configured(const xcb_configure_notify_event_t& configure, std::uint32_t sequence);
    QRect covered_area(const QWidget* window, const Frame* frame) const;

    std::vector<Left> left_;
    std::map<std::uint32_t, Frame> frame_of_;  // own window -> window manager's frame
};

}  // namespace platform
