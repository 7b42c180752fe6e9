#include "app/entry.h"

#include <QApplication>
#include <QIcon>

#include "app/talvo.h"

int run_program(int argc, char* argv[], const std::function<void(TForm1&)>& before_run) {
    QApplication qt(argc, argv);
    // The theme's icon once installed, else the copy compiled into the executable.
    QApplication::setWindowIcon(
        QIcon::fromTheme(GALTON_APP_ID, QIcon(":/icons/" GALTON_APP_ID ".svg")));
    platform::TApplication application;
    application.Initialize();
    TForm1 Form1;
    application.CreateForm(&Form1);
    if (before_run) before_run(Form1);
    application.Run();
    return 0;
}
