#!/bin/sh
# Usage: check-package.sh BUILD_DIR METAINFO VERSION MAN_PAGES [WEB_PAGE]
# Builds the Debian package of BUILD_DIR with cpack into a temporary folder, then reads it back:
# its control fields, its files (all under /usr), the programs unpacked from it and, when the build
# installs one, the web page.
set -u
build=$1 metainfo=$2 version=$3 man_pages=$4 web_page=${5:-}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for tool in dpkg-shlibdeps file; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (make test installs it)"; exit 1; }
done
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) ||
  { cat "$out/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$out"/*.deb)
echo "package: ${deb##*/}"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)', not education"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
summary=$(sed -n 's|.*<summary>\(.*\)</summary>.*|\1|p' "$metainfo")
[ "$(field Description | head -n 1)" = "$summary" ] ||
  fail "the Description does not start with the metainfo's summary '$summary'"
field Description | tail -n +2 | grep -q "Galton\|bille" || fail "no long description"
depends=$(field Depends)
echo "Depends: $depends"
# Computed from the binaries, then what Qt loads by name at run time; each package once. The xcb
# platform plugin is in libqt6gui6: qt6-qpa-plugins holds others, which the program never loads.
for dep in libqt6widgets6 libc6 libqt6svg6 qt6-translations-l10n fonts-liberation; do
  case ", $depends," in
    *", $dep,"* | *", $dep ("*) ;;
    *) fail "Depends lacks $dep" ;;
  esac
done
case ", $depends," in *", qt6-qpa-plugins"[,\ ]*) fail "Depends names qt6-qpa-plugins" ;; esac
twice=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort | uniq -d)
[ -z "$twice" ] || fail "Depends names more than once: $twice"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
outside=$(echo "$files" | grep -v '^\./$' | grep -v '^\./usr/') && fail "files outside /usr: $outside"
expected="usr/bin/talvo1 usr/bin/galton-sim usr/share/applications/fr.ecole.GaltonBoard.desktop
usr/share/icons/hicolor/scalable/apps/fr.ecole.GaltonBoard.svg
usr/share/metainfo/fr.ecole.GaltonBoard.metainfo.xml
usr/share/doc/galton-board/copyright usr/share/doc/galton-board/changelog.gz"
[ "$man_pages" = ON ] &&
  expected="$expected usr/share/man/man1/talvo1.1.gz usr/share/man/man1/galton-sim.1.gz"
[ -n "$web_page" ] && expected="$expected usr/share/galton-board/talvo1.html"
for f in $expected; do
  echo "$files" | grep -qx "\./$f" || fail "$f is not in the package"
done

root=$out/root
dpkg-deb -x "$deb" "$root"
got=$("$root/usr/bin/galton-sim" --version) || fail "the packaged galton-sim --version failed"
[ "$got" = "galton-sim $version" ] || fail "the packaged galton-sim says '$got'"
"$root/usr/bin/galton-sim" --height 9 --drops 10 | grep -q '^somme 100$' ||
  fail "the packaged galton-sim does not run"

if [ -n "$web_page" ]; then
  packed=$root/usr/share/galton-board/talvo1.html
  if [ -f "$packed" ]; then
    cmp -s "$packed" "$web_page" || fail "the packaged page is not $web_page"
    # A teacher copies the one file: it names no other file to load.
    others=$(grep -oE '(src|href)="[^"#][^"]*"' "$packed" | grep -v '^[a-z]*="data:')
    [ -z "$others" ] || fail "the packaged page loads other files: $others"
  fi
fi

[ $failed -eq 0 ] && echo "package in order"
exit $failed
