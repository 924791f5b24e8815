#!/bin/sh
# Builds ruxmenu and runs every test: once plain (then again with the clock
# at dates that have caught faults; then the Debian package is built,
# installed and purged), once under AddressSanitizer and
# UndefinedBehaviorSanitizer (without the tests labelled slow, whose inputs
# at scale take long there, and the confined login, whose user's processes
# su and sshd start without the sanitizers' settings), then a short run of every fuzz target. The soaks
# (label timing) judge the program against the machine's clock, which a busy
# machine moves: bench/soak runs them and prints their figures. Warnings are
# errors. Installs what it needs on a Debian machine.
set -eu
cd "$(dirname "$0")"
sh scripts/ensure-packages cmake g++ make libgtest-dev faketime tmux locales gettext openssh-server openssh-client rsyslog
# node and npm install the independent holiday list the holiday test compares with.
command -v npm >/dev/null 2>&1 || sh scripts/ensure-packages nodejs npm
# RUXMENU_TEST_JOBS: how many tests and compilers run at once (default: the cores).
jobs=${RUXMENU_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}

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

# CTest in a build tree; a failure names the failed tests and what to do.
run_tests() {
    tree=$1
    shift
    rm -f "$tree/Testing/Temporary/LastTestsFailed.log"   # names of an older run
    (cd "$tree" && ctest --output-on-failure -j "$jobs" "$@") && return 0
    sh scripts/report-failures "$tree"
    return 1
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUXMENU_WERROR=ON \
    -DRUXMENU_WINDOWS_BUILD="$windows_tree" >/dev/null
cmake --build build -j "$jobs"
# The soaks (timing) judge the program by the machine's clock: bench/soak runs them.
run_tests build -LE timing
sh scripts/faked-dates build "$jobs"
# The Debian package, built in a copy of the tree, checked with lintian,
# installed, run and purged; skipped (77) when not root or when ruxmenu is
# installed on the machine already.
package_status=0
sh tests/package/check.sh "$jobs" || package_status=$?
[ "$package_status" -eq 0 ] || [ "$package_status" -eq 77 ] || exit "$package_status"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRUXMENU_SANITIZE=ON -DRUXMENU_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
(export ASAN_OPTIONS=detect_leaks=0; run_tests build-sanitize -LE "slow|timing|login")
# Every fuzz target briefly, on its seed corpus: any finding fails the run.
sh fuzz/run --smoke
echo "all tests passed"
