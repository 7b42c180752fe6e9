// The web back end's peers: what it keeps for a control and for a form.
#pragma once

#include <vector>

#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace platform {

// The element of a control is found by the control's name; the handle names the control in
// the page's queued events.
struct ControlPeer {
    int handle = -1;
};

struct FormPeer {
    bool shown = false;
    // Areas of the client repainted and not yet copied to the canvases.
    std::vector<TRect> to_copy;

    // Fills the area with the window colour, runs the paint handlers of the paint boxes it
    // reaches, clipped to it, and puts the result on the canvases.
    static void repaint_area(TForm& form, const TRect& area);
};

namespace web {

// The controls that the page's events name.
TButton* button_of(int handle);
TEdit* edit_of(int handle);

}  // namespace web

}  // namespace platform
