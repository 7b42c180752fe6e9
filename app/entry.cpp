#include "app/entry.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/talvo.h"

namespace {

// Qt reports a missing display with an English hint about reinstalling, then aborts. Messages
// while the application starts are held: on a fatal one the user gets one line in French, and
// otherwise they go on to Qt's own handler.
struct HeldMessage {
    QtMsgType type;
    QString text;
};
std::vector<HeldMessage>* g_held = nullptr;

void hold_startup_message(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs("talvo1 : aucun affichage graphique n'a été trouvé ; le programme a besoin "
                   "d'un écran pour ouvrir sa fenêtre.\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_held) g_held->push_back({type, text});
}

}  // namespace

int run_program(int argc, char* argv[], const std::function<void(TForm1&)>& before_run) {
    // The program takes no command line: Qt's own options (-reverse, -stylesheet FILE, ...) do
    // not reach it either.
    int qt_argc = argc > 0 ? 1 : 0;
    char* qt_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

    std::vector<HeldMessage> held;
    g_held = &held;
    const QtMessageHandler qt_handler = qInstallMessageHandler(hold_startup_message);
    QApplication qt(qt_argc, qt_argv);
    qInstallMessageHandler(qt_handler);
    g_held = nullptr;
    const QMessageLogContext context;
    for (const HeldMessage& m : held) qt_message_output(m.type, context, m.text);

    platform::TApplication application;
    application.Initialize();
    TForm1 Form1;
    application.CreateForm(&Form1);
    // The theme's icon once installed, else the copy compiled into the executable. Looking it up
    // reads the icon theme's index files: not on the way to the first frame.
    Form1.after_first_paint([] {
        QApplication::setWindowIcon(
            QIcon::fromTheme(GALTON_APP_ID, QIcon(":/icons/" GALTON_APP_ID ".svg")));
    });
    if (before_run) before_run(Form1);
    application.Run();
    return 0;
}
