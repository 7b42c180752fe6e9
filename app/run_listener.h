// What hears of the main window's runs: the results menu, where the platform has one.
#pragma once

#include <memory>

#include "app/results.h"

class TForm1;

class RunListener {
public:
    virtual ~RunListener() = default;
    // A run's drops begin.
    virtual void run_started() = 0;
    // The run is over; a run that did no drop leaves no results.
    virtual void run_ended(const RunResults& results) = 0;
};

// The platform's results menu for the window, or none where it has no menu.
std::unique_ptr<RunListener> make_results_menu(TForm1& form);
