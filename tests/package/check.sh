#!/bin/sh
# The Debian package, built, checked and used the way a user gets it: built
# with dpkg-buildpackage in a copy of the tree (the tree and build/ stay as
# they are), checked with lintian (an error or a warning fails), installed
# with apt-get, run from PATH (both --version answers, both manual pages, the
# wrapper on the installed example menu in a terminal), purged, and the
# machine's files compared with those before.
#   check.sh [JOBS]
# Exit code 77 (skipped, the machine untouched) when not root, on a machine
# without dpkg and apt, or when ruxmenu is already installed there.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${1:-$(nproc 2>/dev/null || echo 2)}

skip() {
    echo "package test skipped: $*"
    exit 77
}
fail() {
    echo "package test FAILED: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
command -v dpkg >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1 ||
    skip "no dpkg and apt-get on this machine"
already_there() {
    dpkg-query -W -f='${Status}' ruxmenu 2>/dev/null | grep -qv not-installed && return
    [ -e /usr/bin/ruxmenu ] || [ -e /usr/bin/ruxmenu-run ]
}
already_there && skip "ruxmenu is already installed on this machine; it is left alone"

# dpkg-buildpackage wants build-essential besides the Build-Depends.
sh "$root/scripts/ensure-packages" build-essential cmake debhelper dpkg-dev lintian man-db faketime tmux

version=$(sed -n 's/^project(ruxmenu VERSION \([^ )]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ -n "$version" ] || fail "no version in CMakeLists.txt"

work=$(mktemp -d "${TMPDIR:-/tmp}/ruxmenu-package.XXXXXX")
installed=
apt() {
    DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
# However the run ends: the terminal gone, the package purged, the copy removed.
cleanup() {
    tmux -S "$work/tmux" kill-server 2>/dev/null || true
    [ -z "$installed" ] || apt purge ruxmenu >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- Build -------------------------------------------------------------------

source=$work/ruxmenu-$version
mkdir "$source"
# The files of the source tree, without what git ignores (build trees, a
# stray launch file in examples/ that would go into the package).
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard) |
        tar -C "$root" --null --ignore-failed-read -T - -cf - 2>/dev/null
else
    tar -C "$root" --exclude=./.git --exclude='./build' --exclude='./build-*' --exclude='./obj-*' -cf - .
fi | tar -C "$source" -xf -
echo "building ruxmenu_${version}_$arch.deb"
if ! (cd "$source" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -b -us -uc) \
    >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log" >&2
    fail "dpkg-buildpackage failed"
fi
# The build under Debian's flags is held to the same rule as the project's own.
if grep -E '^[^ ]+:[0-9]+:([0-9]+:)? warning:' "$work/build.log" >&2; then
    fail "the package build has compiler warnings"
fi
deb=$work/ruxmenu_${version}_$arch.deb
[ -f "$deb" ] || fail "no $deb (is debian/changelog's version $version?)"

echo "lintian:"
status=0
# Its temporary files in $work: lintian leaves one behind.
TMPDIR=$work lintian --fail-on error,warning --display-info "$work/ruxmenu_${version}_$arch.changes" \
    >"$work/lintian.log" 2>&1 || status=$?
sed 's/^/  /' "$work/lintian.log"
[ -s "$work/lintian.log" ] || echo "  (no tags)"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings"

# --- Install -----------------------------------------------------------------

# The places a package writes to, and the state of every other package: a
# change there during the run that is not ruxmenu's is another process's.
machine_files() {
    find /usr /etc /opt /var/lib/dpkg/info /var/lib/dpkg/alternatives -xdev \
        -printf '%y %p\n' 2>/dev/null | LC_ALL=C sort
}
other_packages() {
    dpkg-query -W -f='${Package}:${Architecture} ${Version} ${Status}\n' | grep -v '^ruxmenu:' | LC_ALL=C sort
}
# Installing and purging change the whole machine: test runs that share one
# take turns from here on (the build above is their own), so none sees
# another's package or file list. The lock is on the directory itself, so
# that no lock file stays behind, and goes with the process.
if command -v flock >/dev/null 2>&1; then
    exec 9</var/lock
    flock 9
fi
already_there && skip "ruxmenu was installed on this machine meanwhile; it is left alone"
machine_files >"$work/files.before"
other_packages >"$work/packages.before"
dpkg-deb --fsys-tarfile "$deb" | tar -tf - | sed 's,^\.,,; s,/$,,' >"$work/contents"
while read -r path; do
    [ -z "$path" ] || [ -d "$path" ] || [ ! -e "$path" ] || skip "$path exists already; it is left alone"
done <"$work/contents"

installed=1
(cd "$work" && apt install "./ruxmenu_${version}_$arch.deb") >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "apt-get install failed"; }
dpkg -L ruxmenu >"$work/installed"
echo "installed files (dpkg -L ruxmenu):"
sed 's/^/  /' "$work/installed"
for path in /usr/bin/ruxmenu /usr/bin/ruxmenu-run /usr/share/man/man1/ruxmenu.1.gz \
    /usr/share/man/man1/ruxmenu-run.1.gz /usr/share/doc/ruxmenu/copyright \
    /usr/share/doc/ruxmenu/examples/menu.bat /usr/share/doc/ruxmenu/examples/script.bat \
    /usr/share/doc/ruxmenu/examples/date.dat /usr/share/locale/ja/LC_MESSAGES/ruxmenu.mo; do
    grep -qxF "$path" "$work/installed" && [ -f "$path" ] || fail "the package did not install $path"
done

# --- Run from PATH -------------------------------------------------------------

[ "$(command -v ruxmenu)" = /usr/bin/ruxmenu ] || fail "ruxmenu on PATH is $(command -v ruxmenu)"
[ "$(ruxmenu --version)" = "ruxmenu $version" ] || fail "ruxmenu --version: $(ruxmenu --version)"
[ "$(ruxmenu-run --version)" = "ruxmenu-run $version" ] ||
    fail "ruxmenu-run --version: $(ruxmenu-run --version)"
pages=$(man -w ruxmenu ruxmenu-run) || fail "man -w ruxmenu ruxmenu-run"
[ "$pages" = "/usr/share/man/man1/ruxmenu.1.gz
/usr/share/man/man1/ruxmenu-run.1.gz" ] || fail "man -w found: $pages"
echo "ruxmenu --version, ruxmenu-run --version ($version) and man -w: as installed"
# Both speak Japanese under a Japanese locale (one of the test's own), from
# the installed catalog.
mkdir "$work/locales"
if localedef -i ja_JP -f UTF-8 "$work/locales/ja_JP.UTF-8" >/dev/null 2>&1; then
    usage_ja=$(printf '\344\275\277\343\201\204\346\226\271: ')   # "使い方: "
    for program in ruxmenu ruxmenu-run; do
        first=$(LOCPATH=$work/locales LC_ALL=ja_JP.UTF-8 "$program" --help | head -n 1)
        case $first in
        "$usage_ja"*) ;;
        *) fail "$program --help under ja_JP.UTF-8: $first" ;;
        esac
    done
    echo "ruxmenu --help and ruxmenu-run --help: Japanese under ja_JP.UTF-8"
fi

# The installed wrapper on the installed example menu, in tmux's terminal,
# with the clock fixed: entry 4 with two option words, back to the menu,
# entry 9 ends the wrapper with code 0.
run=$work/run
mkdir "$run"
terminal() { LC_ALL=C.UTF-8 tmux -u -S "$work/tmux" "$@"; }
screen() { terminal capture-pane -p; }
contains() { case $1 in *"$2"*) return 0 ;; esac; return 1; }
wait_for() {   # wait_for WHAT TEXT [ABSENT]: until the screen shows TEXT (and not ABSENT)
    tries=0
    while :; do
        now=$(screen)
        if contains "$now" "$2" && { [ -z "${3:-}" ] || ! contains "$now" "$3"; }; then
            return
        fi
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || { printf '%s\n' "$now" >&2; fail "the screen never showed $1"; }
        sleep 0.1
    done
}
# The preload itself: the faketime command's semaphores can clash with ones
# left by killed runs. Its companion comes from the tree's build.
faketime=$(sh "$root/scripts/faketime-preload" "$root/build") || fail "no libfaketime preload"
terminal -f /dev/null new-session -d -x 80 -y 25 -c "$run" \
    "env -i PATH=/usr/bin:/bin HOME='$run' TMPDIR='$run' LANG=C.UTF-8 TZ=UTC TERM=\"\$TERM\" \
     LD_PRELOAD='$faketime' FAKETIME='@2026-12-21 09:00:00' FAKETIME_NO_CACHE=1 \
     ruxmenu-run /usr/share/doc/ruxmenu/examples/menu.bat; echo \$? >'$run/code'; sleep 60"
title='ＲＵＸメニュー 見本'
wait_for "the example menu" "$title"
wait_for "the fixed date" "2026-12-21"
terminal send-keys 4
terminal send-keys -l 'installed wrapper'
terminal send-keys Enter
wait_for "entry 4's output" "[installed]
[wrapper]"
wait_for "entry 4's prompt" "-- Enter: back to the menu --"
terminal send-keys Enter
wait_for "the menu again" "$title" "[wrapper]"
terminal send-keys 9
tries=0
until [ -s "$run/code" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || { screen >&2; fail "the wrapper did not end after entry 9"; }
    sleep 0.1
done
[ "$(cat "$run/code")" = 0 ] || fail "the wrapper ended with code $(cat "$run/code"), not 0"
[ "$(ls -A "$run")" = code ] || fail "the run left files behind: $(ls -A "$run")"
terminal kill-server 2>/dev/null || true
echo "ruxmenu-run on the installed example menu in a terminal: entry 4, the menu again, entry 9, code 0"

# --- Purge ---------------------------------------------------------------------

apt purge ruxmenu >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "apt-get purge failed"; }
installed=
while read -r path; do
    [ "$path" != /. ] || continue
    if [ -e "$path" ] || [ -L "$path" ]; then
        grep -q " $path\$" "$work/files.before" || fail "the purge left $path"
    fi
done <"$work/installed"
machine_files >"$work/files.after"
if ! cmp -s "$work/files.before" "$work/files.after"; then
    diff "$work/files.before" "$work/files.after" >&2 || true
    other_packages >"$work/packages.after"
    cmp -s "$work/packages.before" "$work/packages.after" ||
        { echo "(another package operation ran meanwhile: the changes above are not ruxmenu's)"; exit 0; }
    fail "the machine's files differ from those before the install"
fi
echo "purged: no file of the package left, the machine's file list as before"
