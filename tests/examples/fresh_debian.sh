#!/bin/sh
# The menus a newcomer starts from run on a fresh Debian system: the README's
# menu to copy (and its copy in ruxmenu(1), which must be the same) and the
# installed examples, each entry run through the wrapper with nothing on PATH
# but the commands of a fresh system. Those are the commands of the packages
# that are Essential or of priority "required", what debootstrap's minbase
# and Debian's container images hold (the alternatives they choose, such as
# awk, included). A command missing there fails the test, by name.
#   fresh_debian.sh PROGRAM WRAPPER
# Exit code 77: no dpkg on this machine to say what a fresh system holds.
set -u
program=$(cd "$(dirname "$1")" && pwd)/${1##*/}
wrapper=$(cd "$(dirname "$2")" && pwd)/${2##*/}
source=$(cd "$(dirname "$0")/../.." && pwd)
command -v dpkg-query >/dev/null || { echo "SKIP: no dpkg-query, so no list of Debian's essential commands"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/fresh-debian.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# Entries that print the date see one clock, whatever the day of the run.
faketime=$(sh "$source/scripts/faketime-preload" "${program%/*}") || { echo "FAIL: no libfaketime preload"; exit 1; }

# --- The commands of a fresh system ----------------------------------------------

dpkg-query -W -f '${binary:Package} ${Essential} ${Priority}\n' |
    awk '$2 == "yes" || $3 == "required" { print $1 }' >packages
while read -r package; do dpkg-query -L "$package"; done <packages |
    grep -E '^(/usr)?/s?bin/[^/]+$' | sort -u >paths
# What the paths are, once links and a merged /usr are followed; an
# alternative of the system counts when it leads to one of them.
xargs realpath -e -- <paths 2>/dev/null | sort -u >targets
for link in /bin/* /sbin/* /usr/bin/* /usr/sbin/*; do
    [ -L "$link" ] && case $(readlink "$link") in /etc/alternatives/*) ;; *) false ;; esac &&
        grep -qxF -- "$(realpath -e -- "$link" 2>/dev/null)" targets && echo "$link"
done >>paths
mkdir bin
while read -r path; do
    [ -x "$path" ] && [ ! -d "$path" ] && ln -sf "$path" "bin/${path##*/}"
done <paths
[ -x bin/sh ] && [ -x bin/date ] || { echo "FAIL: no sh or date among the essential commands"; exit 1; }

# --- Running the entries ---------------------------------------------------------

# Runs entry $2 of menu file $1 with the words after it, Enter typed for its
# reads: its code in $code, the commands the shell did not find in $missing.
run_on_fresh_system() {
    menu=$1
    key=$2
    shift 2
    # A sanitizer build of the program would refuse a preload ahead of its runtime.
    printf '\n\n' | env -i HOME="$work" TERM=xterm LC_ALL=C.UTF-8 PATH="$work/bin" TZ=UTC \
        LD_PRELOAD="$faketime" FAKETIME='@2026-12-20 10:00:00' \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$wrapper" --program "$program" --run "$menu" "$key" "$@" >out 2>err
    code=$?
    missing=$(sed -n 's/.*: \([^ :]*\): \(command \)\{0,1\}not found$/\1/p' err | sort -u | tr '\n' ' ')
    missing=${missing% }
}

# Every command there, and the entry ends as an entry does (0, or 99 to quit).
check_entry() {
    run_on_fresh_system "$@"
    [ -z "$missing" ] || fail "${1##*/}, entry $2: a fresh Debian system has no $missing"
    # A submenu's menu reads the end of the input typed: it ends with 1.
    opens=$(LC_ALL=C awk -v k="$2" '$0 ~ "^:" k " " { on = 1; next } on && /^:/ { exit } on && /--submenu/ { print 1 }' "$1")
    case $code:$opens in
    0: | 99: | 1:1) ;;
    *) fail "${1##*/}, entry $2 ended with $code: $(cat err)" ;;
    esac
}

# The keys of a menu file's entries, the screen saver's last.
keys_of() {
    LC_ALL=C sed -n 's/^:\([0-9A-Z]\) .*/\1/p' "$1"
    LC_ALL=C grep -q '^:_SLEEP [1-9]' "$1" && echo _SLEEP
}

# The limit works: a command of this machine that is no part of a fresh
# system is not found, and is named.
printf ':1 probe\ncmake --version\n' >probe.bat
if command -v cmake >/dev/null && [ ! -e bin/cmake ]; then
    run_on_fresh_system "$work/probe.bat" 1
    [ "$missing" = cmake ] || { echo "FAIL: cmake was not reported missing: $(cat err)"; exit 1; }
fi

# --- The menu to copy --------------------------------------------------------------

sed -n '/^<!-- menu to copy: begin -->$/,/^<!-- menu to copy: end -->$/p' "$source/README.md" |
    sed '1,2d;$d' | sed '$d' >readme.bat
sed -n '/^A menu file to copy:$/,/^\.EE$/p' "$source/doc/ruxmenu.1" | sed '1,3d;$d' >manual.bat
[ "$(grep -c '^:' readme.bat)" -ge 3 ] || fail "no menu to copy between the README's markers: $(cat readme.bat)"
cmp -s readme.bat manual.bat || fail "the menu to copy in ruxmenu(1) is not the README's: $(diff readme.bat manual.bat)"
for key in $(keys_of readme.bat); do
    check_entry "$work/readme.bat" "$key" word
done

# --- The examples ------------------------------------------------------------------

for menu in "$source/examples/menu.bat" "$source/examples/script.bat"; do
    for key in $(keys_of "$menu"); do
        check_entry "$menu" "$key" word
    done
done

[ "$failed" -eq 0 ] && echo "PASS: the menu to copy and the examples run on a fresh Debian system's commands"
exit "$failed"
