// Start-up probe, the floor: an empty Qt window of the main window's designed place and size,
// built the same way, ended right after its first completed repaint. To tell what a window
// with controls cannot avoid: --text puts one line of text and one text field with the focus
// in it (the font system starts, and on X the input method), --icon gives it the program's
// window icon.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cstring>

#include "startup_probe.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    const auto asked = [&](const char* option) {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], option) == 0) return true;
        return false;
    };
    if (asked("--icon"))
        QApplication::setWindowIcon(
            QIcon::fromTheme(GALTON_APP_ID, QIcon(":/icons/" GALTON_APP_ID ".svg")));
    QWidget window;
    window.setGeometry(98, 37, 583, 555);
    if (asked("--text")) {
        (new QLabel("Hauteur du laché", &window))->move(8, 8);
        auto* field = new QLineEdit("1", &window);
        field->setGeometry(136, 8, 49, 28);
        field->setFocus();
    }
    bench::report_first_paint(&window);
    window.show();
    return QApplication::exec();
}
