#!/usr/bin/env bash
# Cross-builds datmend.exe and the test binary for 64-bit Windows with MinGW-w64, runs the
# whole suite (unit and end-to-end) under Wine through ctest, and packs the program in a
# zip (build-win/datmend-<version>-win64.zip).
#   bash .ci/windows.sh            build and test (build folder: build-win)
#   WIN_BUILD_DIR=dir bash .ci/windows.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WIN_BUILD_DIR:-$root/build-win}"
jobs="$(nproc 2>/dev/null || echo 2)"

need_install=0
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need_install=1
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need_install=1
[ -f /usr/src/googletest/CMakeLists.txt ] || need_install=1
if [ "$need_install" = 1 ]; then
  echo "== installing the MinGW-w64 compilers, Wine and the GoogleTest sources"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run on the same machine holds the lock for a while: wait for it.
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    g++-mingw-w64-x86-64 wine64 googletest >/dev/null
fi

wine="/usr/lib/wine/wine64"
[ -x "$wine" ] || wine="$(command -v wine64)"
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"

echo "== cross-building into $build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"

# A prefix of its own, one server for the whole run, no debugger that could write a crash
# dump to a test's standard output, and no Wine chatter.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d"
export WINEARCH=win64
# Wine keeps its user profile under HOME.
export HOME="${HOME:-$build}"

# wineboot now and then fails on a fresh prefix and leaves it half made, and a half-made
# prefix fails every later run. So: a prefix is used only when a previous run finished it
# (the marker) and it still starts a program; otherwise it is made again from nothing, up
# to WINE_BOOT_TRIES times, each try bounded by WINE_BOOT_SECONDS. wineboot's output goes
# to a log whose tail is shown when every try failed.
boot_tries="${WINE_BOOT_TRIES:-3}"
boot_seconds="${WINE_BOOT_SECONDS:-300}"
boot_log="$build/wineboot.log"
ready_marker="$WINEPREFIX/.datmend-prefix-ready"

stop_server() {
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  timeout 30 "$wineserver" -w </dev/null >/dev/null 2>&1 || true
}

prefix_works() {
  timeout 60 "$wine" cmd /c exit 0 </dev/null >>"$boot_log" 2>&1
}

boot_prefix() {
  stop_server
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p </dev/null >>"$boot_log" 2>&1 || return 1
  WINEDEBUG=err+all timeout -k 10 "$boot_seconds" "$wine" wineboot -i </dev/null \
    >>"$boot_log" 2>&1 || return 1
  prefix_works || return 1
  touch "$ready_marker"
}

trap stop_server EXIT
echo "== preparing the Wine prefix"
: >"$boot_log"
if [ -f "$ready_marker" ] && { "$wineserver" -p </dev/null >/dev/null 2>&1; prefix_works; }; then
  echo "== Wine prefix reused"
else
  try=1
  until echo "-- try $try" >>"$boot_log" && boot_prefix; do
    if [ "$try" -ge "$boot_tries" ]; then
      echo "== the Wine prefix could not be prepared in $boot_tries tries; end of $boot_log:"
      tail -n 40 "$boot_log"
      exit 1
    fi
    echo "== wineboot failed on try $try of $boot_tries; starting again from a fresh prefix"
    try=$((try + 1))
  done
  echo "== Wine prefix ready after $try $( [ "$try" = 1 ] && echo try || echo tries )"
fi

echo "== running the tests under Wine"
ctest --test-dir "$build" -j"$jobs" --output-on-failure --timeout 120

echo "== packing the program"
(cd "$build" && cpack -G ZIP)
