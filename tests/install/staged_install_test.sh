#!/bin/bash
# The program as installed: `cmake --install` into a staging folder (DESTDIR, prefix /usr), then
# the staged program run from a folder that has nothing of the project in it, the staged Python
# package imported, and the manual page, desktop entry, metainfo and icons checked as a packager's
# tools check them.
#   staged_install_test.sh BUILD_DIR SOURCE_DIR BUILT_PROGRAM PYTHON|-
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2") built=$(realpath "$3") python=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log"
staged=$stage/usr/bin/hydral
[ -x "$staged" ] || { echo "FAIL: no program in $stage/usr/bin" >&2; exit 1; }
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
cd "$elsewhere"

# --- the program, from an unrelated folder ------------------------------------------------
version_line=$("$staged" --version)
[[ $version_line =~ ^hydral\ [0-9]+(\.[0-9]+)+$ ]] || fail "--version said '$version_line'"
version=${version_line#hydral }
changelog_version=$(sed -n '1s/^hydral (\([^)-]*\).*/\1/p' "$source/debian/changelog")
[ "$changelog_version" = "$version" ] ||
  fail "debian/changelog is at '$changelog_version', the program at '$version'"

batch_args=(--batch --hours 6 --every 2 --set 1=300)
"$staged" "${batch_args[@]}" >staged.csv
"$built" "${batch_args[@]}" >built.csv
cmp -s staged.csv built.csv || fail "the staged program's batch rows differ from the built one's"

# Headless through the title pages (the font is found in share/hydral) to the first question.
printf '  0\n' >keys.txt
status=0
"$staged" --display headless --keys keys.txt --screenshot staged.png >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || fail "headless run ended with status $status: $(cat err.txt)"
[ -s staged.png ] || fail "headless run wrote no screenshot"
(cd "$(dirname "$built")" && "$built" --display headless --keys "$elsewhere/keys.txt" \
  --screenshot "$elsewhere/built.png" >/dev/null 2>&1) || true
cmp -s staged.png built.png || fail "the staged program's last screen differs from the built one's"

# The font missing from every place: the defined message and status.
mkdir -p lonely/bin
cp "$staged" lonely/bin/
status=0
lonely/bin/hydral --display headless --keys keys.txt >/dev/null 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "without a font the status was $status"
[ "$(cat err.txt)" = "Font file 'RomanTri.FNT' not found." ] || fail "without a font: $(cat err.txt)"

# --- the Python package --------------------------------------------------------------------
if [ "$python" != - ]; then
  site=$stage/usr/lib/python3/dist-packages
  PYTHONPATH=$site "$python" - "$site" "$version" <<'EOF' || fail "the staged Python package"
import sys
site, version = sys.argv[1], sys.argv[2]
import hydral
assert hydral.__file__.startswith(site), hydral.__file__
assert hydral.__version__ == version, (hydral.__version__, version)
assert len(hydral.variables) == 120  # the catalogue, from the native module
EOF
fi

# --- the manual page -----------------------------------------------------------------------
page=$stage/usr/share/man/man1/hydral.1
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "hydral $version" || fail "the manual page's version"
# Every option --help names is in the manual page.
for option in $("$staged" --help | grep -o -E -- '(^|[ [|])--?[a-z][a-z-]*' | tr -d ' [|' | sort -u); do
  grep -q -F -- "${option//-/\\-}" "$page" || fail "the manual page lacks $option"
done

# --- the desktop entry, the metainfo and the icons ----------------------------------------
entry=$(ls "$stage"/usr/share/applications/*.desktop)
desktop-file-validate --no-hints "$entry" || fail "desktop-file-validate $entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$stage/usr/bin/${exec_line%% *}" ] || fail "the desktop entry starts '$exec_line'"
icon=$(sed -n 's/^Icon=//p' "$entry")
metainfo=$(ls "$stage"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "$metainfo" >appstream.txt 2>&1 ||
  fail "appstreamcli validate: $(cat appstream.txt)"
grep -q -E '^[EWIP]:' appstream.txt && fail "appstreamcli: $(cat appstream.txt)"
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $(basename "$entry")"
for size in 16 24 32 48 64 128 256 512; do
  png=$stage/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  # The PNG's header: width and height, 4 bytes each, from byte 16.
  shown=$(od -A n -t u1 -j 16 -N 8 "$png" 2>/dev/null | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [ "$shown" = "${size}x${size}" ] || fail "icon $png is '$shown'"
done

[ "$failures" -eq 0 ]
