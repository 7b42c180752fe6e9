// The program's entry in a web page: the application object, the main window from its designed
// layout, the event loop, as on the desktop.
#include "app/talvo.h"

int main() {
    platform::TApplication application;
    application.Initialize();
    TForm1 Form1;
    application.CreateForm(&Form1);
    application.Run();
    return 0;
}
