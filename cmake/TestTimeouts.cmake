# Every test has a time limit, so that a test that hangs fails within minutes, with its name,
# rather than after ctest's default of 25 minutes.
#
# A test's limit is about ten times its time under the sanitizers, and at least a minute, so that
# a loaded machine never reaches it. In brackets, that time in seconds with make sanitize on 15
# cores, the whole suite at once: the longest of four runs on a machine otherwise little used,
# then of three beside stress-ng --cpu 15 --io 2. The tests on a real X server have at least two
# and a half minutes: each of their waits on the window system may take 30 s before it gives up
# and says so.
# A test not listed here, added through the helpers or by add_test alone, has the default unless
# it sets a limit of its own.
set(GALTON_TEST_TIMEOUT_DEFAULT 300)
# Read by include(CTest), for the tests without a limit of their own.
set(DART_TESTING_TIMEOUT ${GALTON_TEST_TIMEOUT_DEFAULT})

set(GALTON_TEST_TIMEOUTS
  numbers_test 60                 # [0.2, 0.7]
  canvas_test 60                  # [1.6, 1.7]
  forms_test 60                   # [3.3, 5.0]
  model_test 60                   # [4.3, 7.2]
  views_test 60                   # [0.4, 0.3]
  window_layout_test 60           # [1.4, 1.2]
  run_test 60                     # [4.3, 6.4]
  run_close_test 60               # [0.7, 1.3]
  prepare_repaint_test 60         # [1.2, 1.9]
  locale_test 60                  # [1.8, 2.6]
  accessibility_test 60           # [0.9, 2.0]
  long_input_test 300             # [34, 67]
  entry_test 60                   # [0.3, 0.2]
  no_display_test 60              # [0.2, 0.3]
  paced_run_test 60               # [1.8, 1.9]
  paced_run_fr_test 60            # [1.9, 2.1]
  output_shaping_test 60          # [3.2, 5.7]
  desktop_test 150                # [3.1, 3.5]
  small_screen_test 150           # [1.2, 2.0]
  fluxbox_scale2_launch_test 150  # [14, 19]
  fluxbox_scale1_5_launch_test 150  # [14, 18]
  wayland_test 150                # [0.8, 1.8]
  galton_sim_test 300             # [15, 25]
  strtoint_long_texts 60          # [3.0, 5.3]
  install_tree 60                 # [0.5, 0.9]
  debian_package 120              # [15, 19]
  galton_sim_manual_options 60    # [0.2, 0.1]
  web_page_test 600               # [39, 103]: the plain suite, then on two cores (taskset -c 0,1)
  web_page_firefox_test 900       # Firefox ESR over WebDriver BiDi
  web_page_webkit_test 1500       # WebKitGTK: a MiniBrowser launched for each case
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
