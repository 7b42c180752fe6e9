// Start-up probe, the floor: an empty Qt window of the main window's designed place and size,
// built the same way, ended right after its first completed repaint. To tell what a window
// with controls cannot avoid: --text puts one line of text and one text field with the focus
// in it (the font system starts, and on X the input method), --fonts adds a line in each of the
// main window's three font sizes, --icon gives it the program's window icon.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cstring>

#include "startup_probe.h"

int main(int argc, char* argv[]) {
    // Read before Qt takes its own options out of the command line: --icon is one of them.
    const auto given = [&](const char* option) {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], option) == 0) return true;
        return false;
    };
    const bool icon = given("--icon"), text = given("--text"), fonts = given("--fonts");
    int qt_argc = 1;
    QApplication qt(qt_argc, argv);
    if (icon)
        QApplication::setWindowIcon(
            QIcon::fromTheme(GALTON_APP_ID, QIcon(":/icons/" GALTON_APP_ID ".svg")));
    QWidget window;
    window.setGeometry(98, 37, 583, 555);
    if (text || fonts) {
        (new QLabel("Hauteur du laché", &window))->move(8, 8);
        auto* field = new QLineEdit("1", &window);
        field->setGeometry(136, 8, 49, 28);
        field->setFocus();
    }
    if (fonts) {
        int top = 40;
        for (int pixels : {16, 11, 13}) {
            QFont font("Liberation Sans");
            font.setStyleHint(QFont::SansSerif);
            font.setPixelSize(pixels);
            auto* line = new QLabel("Fréquences ( % )", &window);
            line->setFont(font);
            line->move(8, top);
            top += 24;
        }
    }
    bench::report_first_paint(&window);
    window.show();
    return QApplication::exec();
}
