#!/bin/sh
# Usage: check-install.sh BUILD_DIR APP_ID ICON_CHECK MAN_PAGES
# Installs BUILD_DIR into a temporary prefix, then checks the files a desktop needs, both
# validators and that the theme lookup finds the icon there; with MAN_PAGES=ON, the manual pages.
set -u
build=$1 id=$2 icon_check=$3 man_pages=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for exe in bin/talvo1 bin/galton-sim; do
  [ -x "$prefix/$exe" ] || fail "$exe is not installed as an executable"
done
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
for f in "$desktop" "$metainfo" "$prefix/share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -f "$f" ] || fail "${f#"$prefix"/} is not installed"
done

if [ "$man_pages" = ON ]; then
  for page in talvo1 galton-sim; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" 2>/dev/null ||
      fail "share/man/man1/$page.1.gz is not installed as a compressed page"
  done
fi

for tool in desktop-file-validate appstreamcli; do
  command -v $tool >/dev/null || fail "$tool is missing (make test installs it)"
done
if [ -f "$desktop" ]; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate"
  [ -z "$out" ] || echo "$out"
  grep -qx "Exec=talvo1" "$desktop" || fail "the desktop entry does not start talvo1"
  grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
fi

# The hicolor theme's index.theme comes from the system, as on a desktop.
XDG_DATA_DIRS=$prefix/share:/usr/share QT_QPA_PLATFORM=offscreen "$icon_check" "$id" ||
  fail "icon lookup"

[ $failed -eq 0 ] && echo "install tree in order"
exit $failed
