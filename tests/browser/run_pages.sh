#!/bin/sh
# Writes chart pages and histories with the built program and opens them in headless Chromium
# (tests/browser/*.test.mjs, in one process). Run by ctest as browser_pages:
#
#   run_pages.sh DATMEND MAKE_PAGE_SAMPLES SOURCE_DIR SCRATCH ARTIFACTS
#
# The scratch folder gets copies of the samples in examples/ converted with "-p -l", a
# flight of 1,800 rows x 30 columns (its drawing time is printed), flight 103 of the
# single-engine sample under a made-up zone whose daylight time begins during the flight,
# in odd/ the single-engine sample under a name that holds "#", "?" and "%", and the planned
# engine-health flights 201 (single engine) and 211 (twin). make_fixtures.mjs adds a page as
# a datmend before the findings wrote it.
#
# history/ holds a folder per aircraft, converted with "-a":
# - N530TX: three overlapping downloads of planned flights with "-p", the middle one in a
#   folder whose name holds " ", "#", "?" and "%" and converted from there (the program
#   searches no folder whose name holds a wildcard), so that the history links through it;
# - N76TW: three downloads of the twin with "-p" and "-k", the second one damaged;
# - N2000K: four downloads of 500 short flights, without pages (the timing case).
# When node, Chromium or playwright-core is missing it says which and how to install it, and
# exits 77 (skipped); in CI (CI set) it fails instead.
set -eu
datmend=$1 make_samples=$2 source_dir=$3 scratch=$4 artifacts=$5
chromium=${CHROMIUM:-/usr/bin/chromium}

missing=
add_missing() { missing="${missing:+$missing, }$1"; }
command -v node >/dev/null 2>&1 || add_missing "node (apt-get install nodejs npm)"
[ -x "$chromium" ] || add_missing "$chromium (apt-get install chromium)"
[ -d "$source_dir/node_modules/playwright-core" ] ||
  add_missing "playwright-core (npm ci in $source_dir)"
if [ -n "$missing" ]; then
  if [ -n "${CI:-}" ]; then
    echo "FAILED: browser_pages needs $missing"
    exit 1
  fi
  echo "browser_pages skipped: missing $missing"
  exit 77
fi

# Runs the program and checks its status and the end of its output.
run() {
  expected_status=$1 expected_end=$2
  shift 2
  status=0
  output=$(TZ=UTC0 "$datmend" "$@") || status=$?
  if [ "$status" != "$expected_status" ] || [ "${output##*
}" != "$expected_end" ]; then
    printf 'datmend %s in %s: status %s, output:\n%s\n' "$*" "$PWD" "$status" "$output"
    exit 1
  fi
}

rm -rf "$scratch" "$artifacts"
mkdir -p "$scratch" "$artifacts"
cp "$source_dir"/examples/*.DAT "$scratch"/
cp "$source_dir"/examples/single.DAT "$scratch"/zone.DAT
"$make_samples" "$scratch"/long.DAT
"$make_samples" --download "$scratch"/health.DAT 201
"$make_samples" --download "$scratch"/health_twin.DAT 211
cd "$scratch"
run 0 health_twin.DAT -p -l single.DAT twin.DAT long.DAT health.DAT health_twin.DAT
# Standard time AAA (UTC), daylight time BBB (UTC+1) from 13 May 16:20: flight 103 starts
# at 16:12 and its rows jump from 16:19:54 to 17:20:00.
TZ='AAA0BBB-1,J133/16:20,J300' "$datmend" -s -p -f103 zone.DAT
grep -q '"offset_changes"' F00103.HTML || { echo "F00103.HTML: no offset change"; exit 1; }
mkdir odd
cp "$source_dir"/examples/single.DAT 'odd/a#1?%.DAT'
(cd odd && run 0 'a#1?%.DAT' -p 'a#1?%.DAT')
node "$source_dir"/tests/browser/make_fixtures.mjs "$scratch"

odd='pages #1?%'
mkdir -p "history/N530TX/$odd" history/N76TW history/N2000K
"$make_samples" --download history/N530TX/R260521.JPI 201 202 203
"$make_samples" --download "history/N530TX/$odd/R260524.JPI" 202 203 204 205
"$make_samples" --download history/N530TX/R260527.JPI 204 205 206
"$make_samples" --download history/N76TW/R260523.DAT 211 212
"$make_samples" --download history/N76TW/R260526.DAT --damaged 212 213 214
"$make_samples" --download history/N76TW/R260528.DAT 213 214
"$make_samples" --fleet history/N2000K
(cd "history/N530TX/$odd" && run 0 ../R260527.JPI -a -p ../R260521.JPI R260524.JPI ../R260527.JPI)
(cd history/N76TW && run 1 "1 of 3 files failed" -k -a -p R260523.DAT R260526.DAT R260528.DAT)
(cd history/N2000K && run 0 R260330.JPI -a R*.JPI)

cd "$source_dir"
DATMEND_PAGES_DIR=$scratch DATMEND_ARTIFACTS_DIR=$artifacts node --test tests/browser/all_pages.mjs
