#!/bin/sh
# Usage: check-reproducible-package.sh SOURCE_DIR
# Runs make package twice from the same sources, each into a folder of its own, and checks that
# lintian warned of nothing and made no hardening remark, and that the two .deb files are the
# same byte for byte, with the web page in them.
set -u
source=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for build in one two; do
  # As make package is run by hand: not with the calling make's jobserver nor its variables,
  # which it also puts in the environment (make test-clang passes CMAKE_FLAGS with clang++).
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source" --no-print-directory package \
    PACKAGE_BUILD="$out/$build" CMAKE_FLAGS= >"$out/$build.log" 2>&1 ||
    { tail -n 30 "$out/$build.log"; echo "FAIL: make package into $build"; exit 1; }
done

remarks=$(grep -E '^(E|W): |^I: .*hardening' "$out/one.log")
[ -z "$remarks" ] || fail "lintian: $remarks"
grep -E '^(E|W|I): ' "$out/one.log"

one=$(ls "$out"/one/*.deb) two=$(ls "$out"/two/*.deb)
# The page make package built with make web, as it was built.
dpkg-deb --fsys-tarfile "$one" | tar -xOf - ./usr/share/galton-board/talvo1.html >"$out/page.html" ||
  fail "the package holds no usr/share/galton-board/talvo1.html"
cmp -s "$out/page.html" "$out/one/web/talvo1.html" ||
  fail "the packaged page is not the one make web built"
if cmp -s "$one" "$two"; then
  echo "two builds, one package: $(sha256sum "$one" | cut -d' ' -f1)"
else
  fail "the two packages differ"
  for part in one two; do
    mkdir "$out/x$part" && (cd "$out/x$part" && ar x "$out/$part/${one##*/}" && md5sum ./* &&
      tar -tvzf data.tar.gz)
  done >"$out/contents.txt" 2>&1
  sort "$out/contents.txt" | uniq -u
fi
exit $failed
