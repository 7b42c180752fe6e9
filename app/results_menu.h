// The results menu of the board and the histogram: the last finished run copied to the
// clipboard, its histogram saved as a figure, its statistics in a dialog.
#pragma once

#include <QPoint>
#include <memory>
#include <optional>

#include "app/last_run.h"

class QAction;
class QMenu;
class TForm1;

class ResultsMenu : public LastRun {
  public:
    explicit ResultsMenu(TForm1& form);
    ~ResultsMenu() override;

    QMenu* menu() const { return menu_.get(); }
    QAction* copy_action() const { return copy_; }
    QAction* save_action() const { return save_; }
    QAction* statistics_action() const { return statistics_; }

    // Opens the menu at a point of the screen; it does not wait for a choice.
    void popup(const QPoint& global);

    void copy();
    void save();
    void show_statistics();

  private:
    class Watcher;
    void refresh() override;
    analysis::Statistics compute_statistics(const RunResults& run) override;

    TForm1& form_;
    std::unique_ptr<QMenu> menu_;
    QAction* copy_ = nullptr;
    QAction* save_ = nullptr;
    QAction* statistics_ = nullptr;
    std::unique_ptr<Watcher> watcher_;
};
