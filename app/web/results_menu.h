// The page's results menu of the board and the histogram: the last finished run copied to the
// clipboard, its figure downloaded, its statistics in a dialog of the page.
#pragma once

#include "app/last_run.h"
#include "platform/web/page_menu.h"

class TForm1;

class ResultsMenu : public LastRun {
  public:
    explicit ResultsMenu(TForm1& form);

    void copy();
    void save();
    void show_statistics();

  private:
    enum Item : int { kCopy, kSave, kStatistics };

    void refresh() override;
    analysis::Statistics compute_statistics(const RunResults& run) override;

    platform::web::PageMenu menu_;
};
