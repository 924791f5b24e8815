#!/bin/sh
# Builds ruxmenu and runs every test: once plain (then the Debian package is
# built, installed and purged), once under AddressSanitizer
# and UndefinedBehaviorSanitizer (without the tests labelled slow or timing,
# whose soaks and figures mean nothing under a sanitizer), then a short run of
# every fuzz target. Warnings are errors. Installs what it needs on a Debian
# machine.
set -eu
cd "$(dirname "$0")"
sh scripts/ensure-packages cmake g++ make libgtest-dev faketime tmux locales
# node and npm install the independent holiday list the holiday test compares with.
command -v npm >/dev/null 2>&1 || sh scripts/ensure-packages nodejs npm
jobs=$(nproc 2>/dev/null || echo 2)

# The Windows build under wine, on unless RUXMENU_WINDOWS=0 (for a machine
# without MinGW and wine). The wine server is ended however the run ends.
windows_tree=
if [ "${RUXMENU_WINDOWS:-1}" != 0 ]; then
    sh scripts/ensure-packages --no-install-recommends g++-mingw-w64-x86-64 wine wine64
    stop_wine() { WINEPREFIX="$PWD/build-windows/wine-prefix" wineserver -k 2>/dev/null || true; }
    trap stop_wine EXIT
    trap 'stop_wine; exit 130' INT
    trap 'stop_wine; exit 143' TERM
    sh scripts/windows-test build-windows "$jobs"
    windows_tree=$PWD/build-windows
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUXMENU_WERROR=ON \
    -DRUXMENU_WINDOWS_BUILD="$windows_tree" >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
# The Debian package, built in a copy of the tree, checked with lintian,
# installed, run and purged; skipped (77) when not root or when ruxmenu is
# installed on the machine already.
package_status=0
sh tests/package/check.sh "$jobs" || package_status=$?
[ "$package_status" -eq 0 ] || [ "$package_status" -eq 77 ] || exit "$package_status"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRUXMENU_SANITIZE=ON -DRUXMENU_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -LE "slow|timing")
# Every fuzz target briefly, on its seed corpus: any finding fails the run.
sh fuzz/run --smoke
echo "all tests passed"
