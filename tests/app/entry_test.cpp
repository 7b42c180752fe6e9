// The program's entry: it takes no command line, and Qt's own options do not reach it either.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/entry.h"
#include "app/talvo.h"

namespace {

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
    char* argv[] = {name, reverse, stylesheet, sheet_arg.data(), nullptr};

    bool right_to_left = true;
    QString style_sheet = "not read";
    QStringList arguments;
    const int status = run_program(4, argv, [&](TForm1& form) {
        right_to_left = QGuiApplication::isRightToLeft();
        style_sheet = qApp->styleSheet();
        arguments = QCoreApplication::arguments();
        QTimer::singleShot(0, [&form] { form.window()->close(); });
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(right_to_left) << "-reverse mirrored the window";
    EXPECT_TRUE(style_sheet.isEmpty()) << "-stylesheet was read: " << style_sheet.toStdString();
    EXPECT_EQ(arguments.size(), 1) << arguments.join(' ').toStdString();
}

}  // namespace
