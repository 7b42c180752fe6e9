// Start-up probe: the application and the main window built exactly as the program's entry
// builds them, ended right after the first completed repaint of the main window.
#include "app/entry.h"
#include "app/talvo.h"
#include "platform/qt/widgets.h"
#include "startup_probe.h"

int main(int argc, char* argv[]) {
    return run_program(argc, argv,
                       [](TForm1& form) { bench::report_first_paint(platform::client(form)); });
}
