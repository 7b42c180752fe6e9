// The results menu of the board and the histogram: the last finished run copied to the
// clipboard, its histogram saved as a figure, its statistics in a dialog.
#pragma once

#include <QPoint>
#include <memory>
#include <optional>

#include "analysis/statistics.h"
#include "app/results.h"
#include "app/run_listener.h"

class QAction;
class QMenu;
class TForm1;

class ResultsMenu : public RunListener {
  public:
    explicit ResultsMenu(TForm1& form);
    ~ResultsMenu() override;

    // A run's drops begin: the items are greyed until it ends.
    void run_started() override;
    // The run is over; a run that did no drop leaves no results.
    void run_ended(const RunResults& results) override;

    const std::optional<RunResults>& last_run() const { return last_; }

    QMenu* menu() const { return menu_.get(); }
    QAction* copy_action() const { return copy_; }
    QAction* save_action() const { return save_; }
    QAction* statistics_action() const { return statistics_; }

    // Opens the menu at a point of the screen; it does not wait for a choice.
    void popup(const QPoint& global);

    void copy();
    void save();
    void show_statistics();

    // The statistics of the last run, computed once.
    const analysis::Statistics& statistics();

  private:
    class Watcher;
    void refresh();

    TForm1& form_;
    std::unique_ptr<QMenu> menu_;
    QAction* copy_ = nullptr;
    QAction* save_ = nullptr;
    QAction* statistics_ = nullptr;
    std::unique_ptr<Watcher> watcher_;
    bool running_ = false;
    std::optional<RunResults> last_;
    std::optional<analysis::Statistics> stats_;
};
