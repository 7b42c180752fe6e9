// The program's entry: the application object, the main window from its designed layout, the
// event loop.
#include <QApplication>
#include <QIcon>

#include "app/talvo.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(
        QIcon::fromTheme(GALTON_APP_ID, QIcon(":/icons/" GALTON_APP_ID ".svg")));
    platform::TApplication application;
    application.Initialize();
    TForm1 Form1;
    application.CreateForm(&Form1);
    application.Run();
    return 0;
}
