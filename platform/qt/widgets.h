// The Qt back end's peers: the widgets behind the platform's controls and forms, for the Qt code
// of the program (its results menu) and for the tests that drive the widgets.
#pragma once

#include <memory>

#include "platform/controls.h"
#include "platform/form.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {

// An edit field's QLineEdit, a button's QPushButton; over a paint box, which has no widget of
// its own, a transparent one that speaks for it to screen readers.
struct ControlPeer {
    std::unique_ptr<QWidget> widget;
};

QWidget* widget(const TWinControl& control);
QLineEdit* line_edit(const TEdit& edit);
QPushButton* push_button(const TButton& button);
QWidget* accessible_widget(const TPaintBox& box);

// The top-level window and the widget that holds the controls.
QWidget* window(const TForm& form);
QWidget* client(const TForm& form);

}  // namespace platform
