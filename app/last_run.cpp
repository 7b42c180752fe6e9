#include "app/last_run.h"

void LastRun::run_started() {
    running_ = true;
    refresh();
}

void LastRun::run_ended(const RunResults& results) {
    running_ = false;
    stats_.reset();
    if (results.drops > 0)
        last_ = results;
    else
        last_.reset();
    refresh();
}

const analysis::Statistics& LastRun::statistics() {
    if (!stats_) stats_ = compute_statistics(*last_);
    return *stats_;
}
