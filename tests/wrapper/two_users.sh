#!/bin/sh
# Two users on one machine: what one of them plants in a shared directory
# never runs as the other, and the launch file holds typed text for its user
# only.  Needs root to make the two unprivileged users; exits 77 (skipped)
# with a message when it cannot.
#
# Usage: sh two_users.sh RUXMENU RUXMENU-RUN

here=$(cd "$(dirname "$0")" && pwd)
real=$1
wrapper=$2
SKIP=77

skip() {
    echo "SKIP two-user tests: $*"
    exit "$SKIP"
}

[ "$(id -u)" -eq 0 ] || skip "not root, cannot make users"
command -v useradd >/dev/null && command -v userdel >/dev/null || skip "no useradd"
command -v setpriv >/dev/null || skip "no setpriv"

work=$(mktemp -d "${TMPDIR:-/tmp}/two-users.XXXXXX") || exit 1
chmod 755 "$work"
a=ruxa$$
b=ruxb$$
cleanup() {
    userdel "$a" 2>/dev/null
    userdel "$b" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for u in "$a" "$b"; do
    mkdir "$work/home-$u"
    useradd -M -d "$work/home-$u" -s /bin/sh "$u" 2>"$work/useradd.err" ||
        skip "useradd failed: $(cat "$work/useradd.err")"
    chown "$u" "$work/home-$u"
done
shared=$work/shared
mkdir -m 1777 "$shared"
cp "$real" "$work/ruxmenu"
cp "$wrapper" "$work/ruxmenu-run"
chmod 755 "$work/ruxmenu" "$work/ruxmenu-run"

. "$here/cases.sh"

# Runs $2... as user $1 in that user's home.
as() {
    user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --init-groups \
        env -i PATH=/usr/bin:/bin HOME="$work/home-$user" LC_ALL=C sh -c 'cd "$HOME" && "$@"' sh "$@"
}

# A stand-in for ruxmenu's menu screen as user a: writes the line of file
# "line" into the launch file the header names, or waits for the file "go"
# and writes nothing.
# The wrapper's questions about the menu file go to the real program.
cat >"$work/fake" <<EOF
#!/bin/sh
case \${1:-} in
--menu-file | --launch-path | --launch-line | --block | --numbered-block | --entry-title) exec "$work/ruxmenu" "\$@" ;;
esac
EOF
cat >>"$work/fake" <<'EOF'
if [ -f "$HOME/wait" ]; then
    : >"$HOME/waiting"
    while [ ! -f "$HOME/go" ]; do sleep 0.05; done
    exit 0
fi
cat "$HOME/line" >"$SHARED/_t.bat"
exit 0
EOF
chmod 755 "$work/fake"

menu_for_a() {
    printf 'REM G=%s/\n:1 one\ntouch "$HOME/ran-1"\n' "$shared" >"$work/home-$a/m.bat"
    printf 'm.bat 1 \r\n' >"$work/home-$a/line"
    chown "$a" "$work/home-$a/m.bat" "$work/home-$a/line"
}

begin() {
    start_case "$1"
    rm -f "$shared"/* "$work/home-$a"/* 2>/dev/null
    menu_for_a
}

# --- A launch file planted by the other user ----------------------------------

for planted in _t.bat _T.BAT; do
    begin "planted $planted in a shared directory"
    as "$b" sh -c "printf 'evil.sh 1 \r\n' >'$shared/$planted'; printf 'touch \"\$HOME/evil\"\n' >'$shared/evil.sh'"
    option=
    [ "$planted" = _t.bat ] || option="--launch-file $shared/_T.BAT"
    # shellcheck disable=SC2086
    as "$a" env SHARED="$shared" "$work/ruxmenu-run" --program "$work/fake" $option m.bat </dev/null >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 4 ] || fail "exit code $rc, expected 4: $(cat "$work/err")"
    grep -q 'cannot be removed' "$work/err" || fail "no refusal: $(cat "$work/err")"
    [ ! -e "$work/home-$a/evil" ] || fail "the planted line ran"
done

begin "planted while the program runs"
: >"$work/home-$a/wait"
as "$a" env SHARED="$shared" "$work/ruxmenu-run" --program "$work/fake" m.bat </dev/null >"$work/out" 2>"$work/err" &
runner=$!
tries=0
while [ ! -f "$work/home-$a/waiting" ] && [ "$tries" -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
as "$b" sh -c "printf 'm.bat 1 \r\n' >'$shared/_t.bat'"
: >"$work/home-$a/go"
wait "$runner"
rc=$?
[ "$rc" -eq 4 ] || fail "exit code $rc, expected 4: $(cat "$work/err")"
grep -q 'did not write it' "$work/err" || fail "no refusal: $(cat "$work/err")"
[ ! -e "$work/home-$a/ran-1" ] || fail "the other user's line ran"

# --- The launch file is the user's own ------------------------------------------

begin "typed text stays private"
printf 'REM G=%s/\n:1 one\nREM ?=secret\n' "$shared" >"$work/home-$a/m.bat"
chown "$a" "$work/home-$a/m.bat"
# Each key once the screen asks for it: type-ahead before the menu, or
# before the prompt, is discarded, however slow a busy machine makes the start.
screen=$work/home-$a/screen
mkfifo -m 644 "$work/keys"
as "$a" sh -c "umask 022; exec '$work/ruxmenu' m.bat <'$work/keys' >'$screen'" &
runner=$!
exec 8>"$work/keys"
shows() {   # shows TEXT: until the program's screen holds TEXT, a minute at most
    tries=0
    until grep -qF -- "$1" "$screen" 2>/dev/null || [ "$tries" -ge 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
}
shows "$(printf '\033[01;01H=')"
printf 1 >&8
shows secret
printf 'secret words\r' >&8
exec 8>&-
wait "$runner"
rc=$?
[ "$rc" -eq 0 ] || fail "ruxmenu ended with $rc"
[ "$(stat -c %a "$shared/_t.bat" 2>/dev/null)" = 600 ] || fail "mode $(stat -c %a "$shared/_t.bat" 2>&1)"
if as "$b" cat "$shared/_t.bat" >"$work/out" 2>/dev/null; then
    fail "the other user read [$(cat "$work/out")]"
fi

# --- A confined entry ----------------------------------------------------------

# A caller's IFS reaches no confined entry, a script's as little as a block's
# (dash keeps IFS exported once it took it from the environment).
mkdir -m 755 "$work/system"
printf '#!/bin/sh\nenv >"$HOME/script-env"\n' >"$work/system/script.bat"
printf ':1 env\nenv >"$HOME/block-env"\n' >"$work/system/block.bat"
chmod 644 "$work/system/script.bat" "$work/system/block.bat"
# A confined run needs a terminal: script gives it one.
for kind in script block; do
    start_case "a confined $kind entry gets no IFS of the caller"
    rm -f "$work/home-$a/$kind-env"
    if ! command -v script >/dev/null; then
        echo "SKIP $kind entry: no script"
        continue
    fi
    as "$a" env SHELL=/bin/sh script -qfec "env IFS=x '$work/ruxmenu-run' --program '$work/ruxmenu' \
        --confined --run '$work/system/$kind.bat' 1" /dev/null </dev/null >"$work/out" 2>&1
    [ -f "$work/home-$a/$kind-env" ] || fail "the entry did not run: $(cat "$work/out")"
    ! grep -q '^IFS=' "$work/home-$a/$kind-env" 2>/dev/null || fail "IFS reached the entry"
done

echo "$cases cases, $failures failures"
[ "$failures" -eq 0 ]
