#!/bin/sh
# Builds ruxmenu and runs every test: once plain (then again with the clock
# at dates that have caught faults; then the Debian package is built,
# installed and purged), once under AddressSanitizer and
# UndefinedBehaviorSanitizer (without the tests labelled slow, whose inputs
# at scale take long there, and the confined login, whose user's processes
# su and sshd start without the sanitizers' settings), then a short run of every fuzz target. The soaks
# (label timing) judge the program against the machine's clock, which a busy
# machine moves: bench/soak runs them and prints their figures. Warnings are
# errors. Installs what it needs on a Debian machine. Ends with a list of
# what the run left in /tmp, /dev/shm, /var/lock and /etc, users, groups
# and mounts, which fails it (scripts/leftovers).
#   test.sh           the whole suite, what CI runs
#   test.sh --quick   the build, the unit, platform and end-to-end tests and
#                     one run of the wrapper's tests: about a minute
set -eu
cd "$(dirname "$0")"
quick=no
case ${1:-} in
--quick) quick=yes ;;
"") ;;
*) echo "usage: test.sh [--quick]" >&2; exit 2 ;;
esac
# As root, the run gets a /tmp and a /dev/shm of its own (a mount namespace
# with fresh ones), so that the closing list holds what this run left and
# nothing that other processes of the machine make meanwhile.
if [ -z "${RUXMENU_PRIVATE_TMP:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null 2>&1 &&
    unshare --mount --propagation private true 2>/dev/null; then
    exec unshare --mount --propagation private sh -c \
        'mount -t tmpfs -o mode=1777 ruxmenu-tmp /tmp && mount -t tmpfs -o mode=1777 ruxmenu-shm /dev/shm &&
         RUXMENU_PRIVATE_TMP=1 exec sh "$0" "$@"; RUXMENU_PRIVATE_TMP=0 exec sh "$0" "$@"' "$0" "$@"
fi
sh scripts/ensure-packages cmake g++ make libgtest-dev faketime tmux locales gettext openssh-server openssh-client rsyslog
# node and npm install the independent holiday list the holiday test compares with.
command -v npm >/dev/null 2>&1 || sh scripts/ensure-packages nodejs npm
# What the package test builds with, here so that the list below starts with it installed.
[ "$quick" = yes ] || [ "$(id -u)" -ne 0 ] ||
    sh scripts/ensure-packages build-essential debhelper dpkg-dev lintian man-db
# RUXMENU_TEST_JOBS: how many tests and compilers run at once (default: the cores).
jobs=${RUXMENU_TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p build
snapshot=$PWD/build/leftovers-before
sh scripts/leftovers snapshot "$snapshot"

# The Windows build under wine, on unless RUXMENU_WINDOWS=0 (for a machine
# without MinGW and wine). The wine server is ended however the run ends.
windows_tree=
if [ "$quick" = no ] && [ "${RUXMENU_WINDOWS:-1}" != 0 ]; then
    sh scripts/ensure-packages --no-install-recommends g++-mingw-w64-x86-64 wine wine64
    sh scripts/leftovers snapshot "$snapshot"   # with what installing wine made
    # The server and the directory of its socket (named as in scripts/wine-run).
    stop_wine() {
        prefix=$PWD/build-windows/wine-prefix
        WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
        [ -d "$prefix" ] || return 0
        server=server-$(printf '%x-%x' $(stat -c '%d %i' "$prefix"))
        for dir in /tmp/.wine-"$(id -u)" /tmp/wine-*; do
            [ -d "$dir/$server" ] || continue
            tries=0
            while [ -S "$dir/$server/socket" ] && [ "$tries" -lt 50 ]; do
                sleep 0.2
                tries=$((tries + 1))
            done
            rm -rf "${dir:?}/$server"
            # The directory above it may be another server's too, but not in a /tmp of our own.
            [ "${RUXMENU_PRIVATE_TMP:-0}" != 1 ] || rmdir "$dir" 2>/dev/null || true
        done
    }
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
if [ "$quick" = yes ]; then
    run_tests build -LE "timing|slow|windows|login" \
        -E "^(wrapper_.*|holidays_against_holiday_jp|examples_on_fresh_debian|message_catalog|install|versions)$"
    sh scripts/leftovers check "$snapshot"
    echo "quick tests passed"
    exit 0
fi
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
[ -z "$windows_tree" ] || stop_wine
sh scripts/leftovers check "$snapshot"
echo "all tests passed"
