// The statistics of the last run against the binomial law, each with a sentence for a pupil.
#pragma once

#include <QDialog>
#include <string_view>

#include "analysis/statistics.h"
#include "app/results.h"

class StatisticsDialog : public QDialog {
  public:
    StatisticsDialog(QWidget* parent, const RunResults& run, const analysis::Statistics& stats,
                     std::string_view separator);
};
