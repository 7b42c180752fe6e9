# Every test has a time limit, so that a test that hangs fails within minutes, with its name,
# rather than after ctest's default of 25 minutes.
#
# A test's limit is about ten times its time under the sanitizers, and at least a minute, so that
# a loaded machine never reaches it. In brackets, that time in seconds with make sanitize on 15
# cores, the whole suite at once: on an idle machine, then the longest of three runs beside
# stress-ng --cpu 15 --io 2. The tests on a real X server have at least two and a half minutes:
# each of their waits on the window system may take 30 s before it gives up and says so.
# A test not listed here, or added by add_test alone, has the default.
set(GALTON_TEST_TIMEOUT_DEFAULT 300)
# Read by include(CTest), for the tests without a limit of their own.
set(DART_TESTING_TIMEOUT ${GALTON_TEST_TIMEOUT_DEFAULT})

set(GALTON_TEST_TIMEOUTS
  numbers_test 60                 # [0.2, 0.4]
  canvas_test 60                  # [0.9, 2.7]
  forms_test 60                   # [2.4, 4.1]
  model_test 60                   # [2.3, 6.0]
  views_test 60                   # [0.4, 0.4]
  window_layout_test 60           # [0.9, 1.5]
  run_test 60                     # [2.9, 4.4]
  run_close_test 60               # [0.4, 1.1]
  prepare_repaint_test 60         # [1.4, 2.7]
  locale_test 60                  # [1.0, 2.3]
  accessibility_test 60           # [0.8, 0.9]
  long_input_test 300             # [24, 40]
  entry_test 60                   # [0.3, 0.2]
  no_display_test 60              # [0.2, 0.2]
  paced_run_test 60               # [1.2, 2.5]
  paced_run_fr_test 60            # [1.2, 3.2]
  output_shaping_test 60          # [1.7, 4.1]
  desktop_test 150                # [3.0, 4.1]
  small_screen_test 150           # [1.0, 2.1]
  galton_sim_statistics_test 60   # [0.04, 0.05]
  galton_sim_test 300             # [31, 49]
  strtoint_long_texts 60          # [2.2, 3.4]
  install_tree 60                 # [0.4, 0.4]
  debian_package 120              # [9.6, 17]
  galton_sim_manual_options 60    # [0.1, 0.1]
)

# Gives the test `name`, made in the calling directory, its limit.
function(galton_test_timeout name)
  list(FIND GALTON_TEST_TIMEOUTS ${name} at)
  if(at EQUAL -1)
    set(limit ${GALTON_TEST_TIMEOUT_DEFAULT})
  else()
    math(EXPR at "${at} + 1")
    list(GET GALTON_TEST_TIMEOUTS ${at} limit)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${limit})
endfunction()
