// Another program's window over part of the screen, then taken away: the window system reports
// what it uncovers. A window of the test's own stands for it, marked to uncover the form as a
// stranger's window does (the program's own windows leave what they covered as it was shown).
#pragma once

#include <QRect>
#include <QTest>
#include <QWidget>

#include "platform/qt/own_windows.h"
#include "tests/wait.h"

// A failure when the window never showed.
[[nodiscard]] inline ::testing::AssertionResult another_window_over(const QRect& area, int settle_ms = 150) {
    QWidget cover(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    platform::repaint_what_it_uncovers(&cover);
    cover.setAttribute(Qt::WA_ShowWithoutActivating);
    cover.setGeometry(area);
    cover.setStyleSheet("background: black");
    cover.show();
    if (auto exposed = wait_exposed(&cover); !exposed) return exposed;
    QTest::qWait(settle_ms);
    cover.hide();
    QTest::qWait(settle_ms);
    return ::testing::AssertionSuccess();
}
