#!/bin/sh
# With no display to open its window on, the program says so in one French line and exits with 1.
# Usage: no_display_test.sh PROGRAM
set -u
program=$1
fail=0
for display in unset :9999; do
  err=$(mktemp)
  if [ "$display" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >/dev/null 2>"$err" </dev/null
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=$display "$program" >/dev/null 2>"$err" </dev/null
  fi
  status=$?
  lines=$(wc -l <"$err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q "aucun affichage graphique" "$err"; then
    echo "DISPLAY $display: status $status, $lines line(s) on stderr:"
    cat "$err"
    fail=1
  fi
  rm -f "$err"
done
exit $fail
