/*
 * Keeps the last finished run and computes its statistics on first demand; since last_ is
 * dereferenced unchecked, callers test ready() or ready_with_law() first.
 */
#include "app/last_run.h"

#include "platform/application.h"

void LastRun::run_started() {
    running_ = true;
    refresh();
}

void LastRun::run_ended(const RunResults& results) {
    running_ = false;
    // Without this reset, statistics() would go on returning the previous run's numbers.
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

Table LastRun::copied_table() {
    return results_table(*last_, has_law(*last_) ? &statistics() : nullptr, separator());
}

analysis::FigureData LastRun::figure_data() {
    return {last_->height, last_->drops, last_->frequences, statistics()};
}

const std::string& LastRun::separator() { return platform::Application()->DecimalSeparator(); }
