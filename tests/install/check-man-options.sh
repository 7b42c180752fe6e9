#!/bin/sh
# Usage: check-man-options.sh GALTON_SIM MAN_SOURCE
# Each long option that galton-sim --help names must have an entry (*--option*) in the scdoc
# source of its manual page, so that a new option cannot ship undocumented.
set -u
help=$("$1" --help) || { echo "FAIL: $1 --help"; exit 1; }
options=$(echo "$help" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)
[ -n "$options" ] || { echo "FAIL: no option found in the help text"; exit 1; }
failed=0
for option in $options; do
  grep -q -- "^\*$option\*" "$2" || { echo "FAIL: $option is not described in ${2##*/}"; failed=1; }
done
[ $failed -eq 0 ] && echo "manual page describes:" $options
exit $failed
