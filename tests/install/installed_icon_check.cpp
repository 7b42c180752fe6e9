// Usage: installed_icon_check APP_ID, with XDG_DATA_DIRS at the installed share folder.
// Looks the icon up by name in the icon theme, as the window does, and renders it: the pegs,
// the ball and the background must come out in their colours, which also proves Qt can draw SVG.
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <cstdio>

namespace {

struct Spot {
    const char* what;
    int x, y;
    QColor colour;
};

bool Near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 &&
           qAbs(a.blue() - b.blue()) < 40;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: installed_icon_check APP_ID\n");
        return 2;
    }
    const QString id = QString::fromUtf8(argv[1]);
    // The headless platform has no desktop theme; search the icon folders as the Linux desktop
    // themes do, from XDG_DATA_DIRS, in the theme every icon theme falls back to.
    QStringList folders;
    for (const QString& dir :
         qEnvironmentVariable("XDG_DATA_DIRS").split(':', Qt::SkipEmptyParts)) {
        folders << dir + "/icons";
    }
    QIcon::setThemeSearchPaths(folders);
    QIcon::setThemeName("hicolor");
    const QIcon icon = QIcon::fromTheme(id);
    if (icon.isNull()) {
        std::fprintf(stderr, "no theme icon named %s in %s\n", argv[1],
                     qPrintable(QIcon::themeSearchPaths().join(':')));
        return 1;
    }
    const QImage image = icon.pixmap(64, 64).toImage();
    if (image.width() != 64 || image.height() != 64) {
        std::fprintf(stderr, "the icon renders at %dx%d, not 64x64\n", image.width(),
                     image.height());
        return 1;
    }
    const Spot spots[] = {
        {"top peg", 32, 12, QColor(255, 0, 0)},
        {"ball", 34, 22, QColor(0, 0, 255)},
        {"middle bar", 28, 55, QColor(0, 0, 255)},
        {"background", 8, 50, QColor(0, 255, 0)},
    };
    int failures = 0;
    for (const Spot& s : spots) {
        const QColor got = image.pixelColor(s.x, s.y);
        if (!Near(got, s.colour)) {
            std::fprintf(stderr, "%s at (%d, %d) is %s, expected %s\n", s.what, s.x, s.y,
                         qPrintable(got.name()), qPrintable(s.colour.name()));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
