// The program's entry: the application object, the main window from its designed layout, the
// event loop. `before_run` lets the start-up benchmark watch the window; the program passes none.
#pragma once

#include <functional>

class TForm1;

int run_program(int argc, char* argv[], const std::function<void(TForm1&)>& before_run = {});
