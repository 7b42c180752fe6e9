// What a results menu keeps of the window's runs, on any platform: the last finished run, whether
// a run is under way, and the run's statistics, computed once.
#pragma once

#include <optional>

#include <string>

#include "analysis/figure_layout.h"
#include "analysis/statistics.h"
#include "app/results.h"
#include "app/run_listener.h"

class LastRun : public RunListener {
public:
    // A run's drops begin: the items are greyed until it ends.
    void run_started() final;
    // The run is over; a run that did no drop leaves no results.
    void run_ended(const RunResults& results) final;

    const std::optional<RunResults>& last_run() const { return last_; }

    // The statistics of the last run, computed once.
    const analysis::Statistics& statistics();

    // The last run as "Copier les résultats" gives it: its bins, and its statistics when it
    // follows a single law, in the window's decimal separator.
    Table copied_table();
    // What its figure shows; the run follows a single law.
    analysis::FigureData figure_data();

protected:
    static const std::string& separator();

    // A finished run to show, and no run under way.
    bool ready() const { return !running_ && last_.has_value(); }
    // The same, of a run that follows a single law.
    bool ready_with_law() const { return ready() && has_law(*last_); }

    // Greys or enables the items after a change.
    virtual void refresh() = 0;
    virtual analysis::Statistics compute_statistics(const RunResults& run) = 0;

    std::optional<RunResults> last_;

private:
    bool running_ = false;
    std::optional<analysis::Statistics> stats_;
};
