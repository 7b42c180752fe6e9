// The program's entry: it takes no command line, and Qt's own options do not reach it either;
// the window icon comes once the first frame is on screen.
#include "app/entry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/talvo.h"
#include "platform/qt/widgets.h"

namespace {

// Runs the whole program with two options that QApplication would normally act on and remove from
// its arguments, then reads from inside the running program what came of them.
TEST(EntryTest, QtOptionsOnTheCommandLineChangeNothing) {
    const std::string sheet = ::testing::TempDir() + "entry_test.qss";
    std::FILE* f = std::fopen(sheet.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("QWidget { background: red; }\n", f);
    std::fclose(f);

    char name[] = "talvo1";
    char reverse[] = "-reverse";
    char stylesheet[] = "-stylesheet";
    std::string sheet_arg = sheet;
    // The strings are writable arrays because argv holds plain char pointers. The closing null is
    // not counted in the 4 passed to run_program().
    char* argv[] = {name, reverse, stylesheet, sheet_arg.data(), nullptr};

    // These start with values that fail the checks below, so the test cannot pass if the callback
    // never runs.
    bool right_to_left = true;
    QString style_sheet = "not read";
    QStringList arguments;
    const int status = run_program(4, argv, [&](TForm1& form) {
        right_to_left = QGuiApplication::isRightToLeft();
        style_sheet = qApp->styleSheet();
        arguments = QCoreApplication::arguments();
        // A zero timer fires once the event loop is running; closing the window there lets
        // run_program() return.
        QTimer::singleShot(0, [&form] { platform::window(form)->close(); });
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(right_to_left) << "-reverse mirrored the window";
    EXPECT_TRUE(style_sheet.isEmpty()) << "-stylesheet was read: " << style_sheet.toStdString();
    EXPECT_EQ(arguments.size(), 1) << arguments.join(' ').toStdString();
}

// Watches the first paint of the client area: whether the icon was already set then.
class FirstPaintWatch : public QObject {
  public:
    bool painted = false;
    bool icon_at_first_paint = false;

    // A filter sees the event before the widget does, so the icon is looked at before the first
    // paint is carried out. Returning false lets the widget go on to paint as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted) {
            painted = true;
            icon_at_first_paint = !QGuiApplication::windowIcon().isNull();
        }
        return false;
    }
};

TEST(EntryTest, TheWindowIconComesOnceTheFirstRepaintIsDone) {
    char name[] = "talvo1";
    char* argv[] = {name, nullptr};
    FirstPaintWatch watch;
    bool window_icon = false;
    QImage icon_image;
    QElapsedTimer waited;
    run_program(1, argv, [&](TForm1& form) {
        platform::client(form)->installEventFilter(&watch);
        waited.start();
        auto* poll = new QTimer(platform::window(form));
        // The timer pointer is captured by value because the local variable is gone when the timer
        // fires; the rest is captured by reference and lives in the test body, which waits in
        // run_program().
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            window_icon = !platform::window(form)->windowIcon().isNull();
            // Keeps polling every 5 ms until there is an icon, or gives up after 10 s, so that a
            // missing icon fails the test instead of hanging it.
            if (!window_icon && waited.elapsed() < 10000) return;
            poll->stop();
            // The picture is taken before the window closes, as it is examined after the program
            // has ended.
            icon_image = platform::window(form)->windowIcon().pixmap(64, 64).toImage();
            platform::window(form)->close();
        });
        poll->start(5);
    });
    EXPECT_TRUE(watch.painted);
    EXPECT_FALSE(watch.icon_at_first_paint) << "the icon was looked up before the first frame";
    ASSERT_TRUE(window_icon) << "no window icon 10 s after the first repaint";
    EXPECT_EQ(icon_image.size(), QSize(64, 64));
}

}  // namespace
