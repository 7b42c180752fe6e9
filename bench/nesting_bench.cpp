// Stack taken by one level of nested runs: a DEPART pressed during each run's pause starts the
// next, up to the window's bound; a local's address at each depth gives the cost of a level.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdio>
#include <vector>

#include "app/talvo.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    platform::TApplication application;
    TForm1 form;
    application.CreateForm(&form);
    form.Show();
    if (!QTest::qWaitForWindowExposed(form.window())) return 1;
    form.Edit1.SetText("1");
    form.Edit5.SetText("3");
    form.Edit9.SetText("0");

    std::vector<const char*> marks;  // a local's address in the pause of each depth
    QTimer at_each_pause;
    at_each_pause.setInterval(0);
    QObject::connect(&at_each_pause, &QTimer::timeout, [&] {
        const char here = 0;
        if (static_cast<int>(marks.size()) >= form.run_depth()) return;
        marks.push_back(&here);
        QTimer::singleShot(0, [&] { QTest::mouseClick(form.Button2.push_button(), Qt::LeftButton); });
    });
    at_each_pause.start();
    QTest::mouseClick(form.Button2.push_button(), Qt::LeftButton);

    if (marks.size() < 2) return 1;
    const long total = static_cast<long>(marks.front() - marks.back());
    const long levels = static_cast<long>(marks.size()) - 1;
    const long per_level = total / levels;
    const long stack = 8L << 20;
    std::printf("nested runs reached: %zu (bound %d)\n", marks.size(), TForm1::kMaxNestedRuns);
    std::printf("stack per level: %ld bytes; at the bound: %ld bytes, %.1f %% of 8 MiB\n",
                per_level, per_level * TForm1::kMaxNestedRuns,
                100.0 * per_level * TForm1::kMaxNestedRuns / stack);
    std::printf("nesting_stack: ratio %.3f (target 0.25)\n",
                static_cast<double>(per_level * TForm1::kMaxNestedRuns) / stack);
    return 0;
}
