// The program's entry: the application object, the main window from its designed layout, the
// event loop.
#include <QApplication>

#include "app/talvo.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    platform::TApplication application;
    application.Initialize();
    TForm1 Form1;
    application.CreateForm(&Form1);
    application.Run();
    return 0;
}
