#!/bin/sh
# Usage: check-man-no-options.sh MAN_SOURCE
# talvo1 reads no option: its manual page must offer none, neither in its synopsis nor as an entry
# of its own (*-option* at the start of a line), which would have a reader expect it to work.
set -u
failed=0
synopsis=$(sed -n '/^# SYNOPSIS/,/^# [^S]/p' "$1" | grep -v -e '^#' -e '^$')
[ "$synopsis" = "*talvo1*" ] || { echo "FAIL: the synopsis is '$synopsis', not *talvo1* alone"; failed=1; }
entries=$(grep -n '^\*-' "$1") && { echo "FAIL: option entries in ${1##*/}: $entries"; failed=1; }
[ $failed -eq 0 ] && echo "the manual page offers no option"
exit $failed
