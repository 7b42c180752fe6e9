// Start-up probe: the application and the main window built exactly as the program's entry
// builds them, ended right after the first completed repaint of the main window.
#include <QApplication>
#include <QIcon>

#include "app/talvo.h"
#include "startup_probe.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(
        QIcon::fromTheme(GALTON_APP_ID, QIcon(":/icons/" GALTON_APP_ID ".svg")));
    platform::TApplication application;
    application.Initialize();
    TForm1 Form1;
    application.CreateForm(&Form1);
    bench::report_first_paint(Form1.client());
    application.Run();
    return 0;
}
