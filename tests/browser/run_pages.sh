#!/bin/sh
# Writes chart pages with the built program and opens them in headless Chromium
# (pages.test.mjs). Run by ctest as browser_pages:
#
#   run_pages.sh DATMEND MAKE_PAGE_SAMPLES MAKE_HISTORY_PAGE SOURCE_DIR SCRATCH ARTIFACTS
#
# The scratch folder gets copies of the samples in examples/ converted with "-p -l", a
# flight of 1,800 rows x 30 columns (its drawing time is printed), flight 103 of the
# single-engine sample under a made-up zone whose daylight time begins during the flight,
# in odd/ the single-engine sample under a name that holds "#", "?" and "%", and the
# engine-health flights of a single engine and of the twin (also in a folder whose name
# holds " ", "#", "?" and "%"). make_fixtures.mjs then adds the findings, the flights'
# peaks and the aircraft's history pages (history/) that the pages do not carry yet.
# When node, Chromium or playwright-core is missing it says which and how to install it, and
# exits 77 (skipped); in CI (CI set) it fails instead.
set -eu
datmend=$1 make_samples=$2 make_history=$3 source_dir=$4 scratch=$5 artifacts=$6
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

rm -rf "$scratch"
mkdir -p "$scratch" "$artifacts"
cp "$source_dir"/examples/*.DAT "$scratch"/
cp "$source_dir"/examples/single.DAT "$scratch"/zone.DAT
"$make_samples" "$scratch"/long.DAT
cd "$scratch"
TZ=UTC0 "$datmend" -p -l single.DAT twin.DAT long.DAT
# Standard time AAA (UTC), daylight time BBB (UTC+1) from 13 May 16:20: flight 103 starts
# at 16:12 and its rows jump from 16:19:54 to 17:20:00.
TZ='AAA0BBB-1,J133/16:20,J300' "$datmend" -s -p -f103 zone.DAT
grep -q '"offset_changes"' F00103.HTML || { echo "F00103.HTML: no offset change"; exit 1; }
mkdir odd
cp "$source_dir"/examples/single.DAT 'odd/a#1?%.DAT'
(cd odd && TZ=UTC0 "$datmend" -p 'a#1?%.DAT')
"$make_samples" --health health.DAT F00201-MEND.findings.json
"$make_samples" --health health_twin.DAT F00202-MEND.findings.json --twin
TZ=UTC0 "$datmend" -p -l health.DAT health_twin.DAT
mkdir 'pages #1?%'
cp health.DAT F00201-MEND.findings.json 'pages #1?%'/
(cd 'pages #1?%' && TZ=UTC0 "$datmend" -p health.DAT)
node "$source_dir"/tests/browser/make_fixtures.mjs "$scratch" "$make_history"

cd "$source_dir"
DATMEND_PAGES_DIR=$scratch DATMEND_ARTIFACTS_DIR=$artifacts node --test tests/browser/
