#include "startup_probe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

namespace bench {

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint || seen_) return false;
        seen_ = true;
        // The paint event is delivered before the back buffer goes to the window system; a
        // zero timer runs once that repaint is complete.
        QTimer::singleShot(0, [] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("first_paint_ns %lld peak_kib %ld platform %s\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                        usage.ru_maxrss, qPrintable(QGuiApplication::platformName()));
            std::fflush(stdout);
            std::_Exit(0);
        });
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace

void report_first_paint(QWidget* painted) { painted->installEventFilter(new FirstPaint); }

}  // namespace bench
