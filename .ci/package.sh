#!/usr/bin/env bash
# The build a user gets: configured with GoogleTest hidden, the program must still build;
# then the Debian package of the plain build passes lintian without an error, installs,
# runs, shows its manual page and copyright file and removes cleanly. Needs root for dpkg
# and apt-get (as CI runs).
#   bash .ci/package.sh            (package from build/, made by .ci/run's first step)
#   PACKAGE_BUILD_DIR=dir bash .ci/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== configure and build with GoogleTest hidden"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
cmake -S . -B build-nogtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >"$log"
grep -q "GoogleTest not found: the tests are skipped" "$log" || {
  cat "$log"
  echo "the configure step did not say that the tests are skipped"
  exit 1
}
cmake --build build-nogtest -j2
[ ! -e build-nogtest/tests/datmend_tests ] || { echo "datmend_tests built without GoogleTest"; exit 1; }
build-nogtest/datmend --version

echo "== Debian package"
build="${PACKAGE_BUILD_DIR:-build}"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target datmend
(cd "$build" && rm -f datmend_*.deb && cpack -G DEB)
deb="$(ls "$build"/datmend_*.deb)"

# Debian's own checks of the package: any error fails the stage; warnings are shown.
if ! command -v lintian >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq lintian >/dev/null
fi
lintian --fail-on error "$deb"

if dpkg -s datmend >/dev/null 2>&1; then
  echo "datmend is installed on this machine already; not touching it"
  exit 1
fi
trap 'rm -f "$log"; dpkg -r datmend >/dev/null 2>&1 || true' EXIT
dpkg -i "$deb"
[ "$(/usr/bin/datmend --version)" = "datmend $(sed -n 's/^project(datmend VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ]
/usr/bin/datmend --help | head -n 1
[ -f /usr/share/man/man1/datmend.1.gz ]
grep -q "^License: MIT" /usr/share/doc/datmend/copyright
if command -v man >/dev/null; then man -w datmend; fi
dpkg -r datmend
for left in /usr/bin/datmend /usr/share/man/man1/datmend.1.gz /usr/share/doc/datmend; do
  [ ! -e "$left" ] || { echo "$left left behind by dpkg -r"; exit 1; }
done
echo "== package $deb installed and removed cleanly"
