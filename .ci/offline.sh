#!/usr/bin/env bash
# The converter without the chart pages, as a distribution packager builds it offline:
# configured with -DDATMEND_PAGES=OFF and with Node.js and npm hidden from PATH, it must
# build, pass every test that does not need the pages (those skip themselves or are left
# out), convert the samples and refuse "-p" with its message and status 1.
#   bash .ci/offline.sh            (build folder: build-offline)
#   OFFLINE_BUILD_DIR=dir bash .ci/offline.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${OFFLINE_BUILD_DIR:-build-offline}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"

# A PATH of every program on this one but Node.js and its package managers: links to the
# programs of PATH's directories, the first of each name winning, as a search of PATH would.
bin="$build/path-without-node"
rm -rf "$bin"
mkdir -p "$bin"
IFS=: read -r -a dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  [ -d "$dir" ] || continue
  for program in "$dir"/*; do
    name="${program##*/}"
    case "$name" in node | nodejs | npm | npx | corepack) continue ;; esac
    [ -x "$program" ] && [ ! -e "$bin/$name" ] && ln -s "$program" "$bin/$name"
  done
done
export PATH="$bin"
if command -v npm >/dev/null || command -v node >/dev/null; then
  echo "offline: npm or node is still on PATH"
  exit 1
fi

echo "== configure and build without the chart pages, npm and node hidden"
cmake -S "$root" -B "$build" -DDATMEND_PAGES=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j2
ctest --test-dir "$build" -j2 --output-on-failure

echo "== the samples converted, their histories as CSV files only, -p refused"
samples="$build/samples"
rm -rf "$samples"
mkdir -p "$samples"
cp "$root"/examples/*.DAT "$samples"/
(cd "$samples" && "$build/datmend" -l -a single.DAT twin.DAT)
for name in F00041-MEND.CSV F00042-MEND.CSV F00101-MEND.CSV F00102-MEND.CSV F00103-MEND.CSV \
  single-FLIGHTS.CSV twin-FLIGHTS.CSV N530TX-HISTORY.CSV N76TW-HISTORY.CSV; do
  [ -s "$samples/$name" ] || { echo "offline: $name was not written"; exit 1; }
done
status=0
output="$(cd "$samples" && "$build/datmend" -l -p single.DAT)" || status=$?
expected="Chart pages are not part of this build."
if [ "$status" != 1 ] || [ "$output" != "$expected" ]; then
  echo "offline: -p gave status $status and \"$output\", not 1 and \"$expected\""
  exit 1
fi
if ls "$samples"/*.HTML >/dev/null 2>&1; then
  echo "offline: a page was written"
  exit 1
fi
echo "== offline build converts the samples and refuses -p"
