// The page's results menu of the board and the histogram: the last finished run copied to the
// clipboard, its statistics in a dialog of the page.
#pragma once

#include <optional>

#include "analysis/statistics.h"
#include "app/results.h"
#include "app/run_listener.h"
#include "platform/web/page_menu.h"

class TForm1;

class ResultsMenu : public RunListener {
  public:
    explicit ResultsMenu(TForm1& form);

    void run_started() override;
    void run_ended(const RunResults& results) override;

    void copy();
    void show_statistics();

  private:
    enum Item : int { kCopy, kSave, kStatistics };

    void refresh();
    const analysis::Statistics& statistics();

    platform::web::PageMenu menu_;
    bool running_ = false;
    std::optional<RunResults> last_;
    std::optional<analysis::Statistics> stats_;
};
