// What both start-up probes do once their window has been painted for the first time: print the
// monotonic clock and the peak resident memory for the driver, and end at once.
#pragma once

class QWidget;

namespace bench {

// When `painted` has finished its first paint and the window system has the pixels (the next
// turn of the event loop), prints "first_paint_ns N peak_kib M platform P" and exits.
void report_first_paint(QWidget* painted);

}  // namespace bench
