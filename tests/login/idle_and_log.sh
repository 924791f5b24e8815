#!/bin/sh
# A confined session's idle logout, on a clock made to run sixty times as
# fast, and the log of what was run, read back from a syslog daemon of the
# test's own. The sessions run in a private mount namespace whose /dev and
# /etc are the machine's but for /dev/log (the daemon's socket) and, for the
# idle cases, the fast clock's preload; nothing of them stays when it ends.
# Needs root (it makes a user), su, tmux, unshare, rsyslogd and libfaketime.
# Exits 77 (skipped) with a message when it cannot run.
#
# Usage: sh idle_and_log.sh RUXMENU RUXMENU-RUN

here=$(cd "$(dirname "$0")" && pwd)
SKIP=77

skip() {
    echo "SKIP idle logout and log tests: $*"
    exit "$SKIP"
}

[ "$(id -u)" -eq 0 ] || skip "not root, cannot make a user"
for tool in useradd userdel su tmux unshare mount pgrep; do
    command -v "$tool" >/dev/null || skip "no $tool"
done
[ -x /usr/sbin/rsyslogd ] || skip "no rsyslogd"
faketime_library=
for candidate in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
    /usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
    [ -r "$candidate" ] && faketime_library=$candidate && break
done
[ -n "$faketime_library" ] || skip "no libfaketime"

# The user is made and removed outside the namespace, whose /etc is not the
# machine's own to write.
if [ -z "${IDLE_LOG_USER:-}" ]; then
    user=rxi$$
    useradd -M -d /nonexistent -s /bin/sh "$user" 2>/dev/null || skip "useradd failed"
    IDLE_LOG_USER=$user unshare -m --propagation private sh "$0" "$@"
    code=$?
    pkill -KILL -u "$user" 2>/dev/null
    userdel "$user"
    exit "$code"
fi
user=$IDLE_LOG_USER
real=$1
wrapper_build=$2      # a build of ruxmenu-run whose system directory is BIN/../etc

. "$here/../wrapper/cases.sh"

work=$(mktemp -d /tmp/idle-log.XXXXXX) || exit 1
chmod 755 "$work"
sock=rxi$$
T() { TMUX_TMPDIR=$work tmux -L "$sock" -f "$work/tmux.conf" "$@"; }   # its socket goes with $work
daemon=
cleanup() {
    T kill-server 2>/dev/null
    [ -z "$daemon" ] || kill "$daemon" 2>/dev/null
    pkill -KILL -u "$user" 2>/dev/null
    # What /dev and /etc were mounted aside is let go before anything is removed.
    umount -l /dev/shm /dev /etc 2>/dev/null
    for copy in "$work/machine/dev" "$work/machine/etc"; do
        umount -R -l "$copy" 2>/dev/null
        ! mountpoint -q "$copy" 2>/dev/null || return
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

install_in_work "$work/syslog"
usermod -d "$home" -s "$bin/ruxmenu-run" "$user" 2>/dev/null
chown "$user" "$home"
: >"$etc/confined"
printf 'set -s exit-empty off\nset -g remain-on-exit on\n' >"$work/tmux.conf"

menu() {   # the system menu, with the sleep line $1 (or none)
    cat >"$etc/menu.bat" <<EOF
REM TITLE=IDLE-TEST
:1 Write a mark
echo ran >>"\$HOME/ran"
:2 Secret words
REM ?=words
echo "\$#" >>"\$HOME/ran"
:3 Ended by a signal
kill -TERM \$\$
:9 Quit
exit 99
$1
EOF
    chmod 644 "$etc/menu.bat" "$etc/confined"
}
menu ""

# /dev and /etc as symbolic links to the machine's own, mounted aside, in
# directories of this namespace's own: /dev/log and /etc/ld.so.preload are
# then the test's alone.
private_copy() {
    mkdir -p "$work/machine$1"
    mount --rbind "$1" "$work/machine$1" && mount -t tmpfs -o mode=755 tmpfs "$1" || skip "cannot mount over $1"
    for entry in "$work/machine$1"/* "$work/machine$1"/.[!.]*; do
        [ -e "$entry" ] || [ -L "$entry" ] && ln -s "$entry" "$1/${entry##*/}"
    done
}
private_copy /dev
private_copy /etc
rm -f /dev/log /dev/shm
# libfaketime leaves a shared memory file of each process it starts in: the
# namespace's own, gone with it.
mkdir /dev/shm && mount -t tmpfs -o mode=1777 tmpfs /dev/shm || skip "cannot mount /dev/shm"

# within TENTHS COMMAND...: until COMMAND succeeds, TENTHS tenths of a second at most.
within() {
    tries=$1
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}
cat >"$work/rsyslog.conf" <<EOF
global(workDirectory="$work/syslog")
module(load="imuxsock" SysSock.Use="off")
input(type="imuxsock" Socket="/dev/log")
template(name="line" type="string" string="%syslogfacility-text%.%syslogseverity-text% %syslogtag%%msg%\n")
*.* action(type="omfile" file="$work/syslog/all.log" template="line")
EOF
/usr/sbin/rsyslogd -n -f "$work/rsyslog.conf" -i "$work/syslog/pid" 2>"$work/syslog/errors" &
daemon=$!
listening() { [ -S /dev/log ] || ! kill -0 "$daemon" 2>/dev/null; }
within 300 listening && [ -S /dev/log ] || skip "rsyslogd did not start: $(cat "$work/syslog/errors")"
log=$work/syslog/all.log

start() { T kill-session -t "$1" 2>/dev/null; T new-session -d -s "$1" -x 100 -y 30 "$2"; }
screen() { T capture-pane -p -J -t "$1" 2>/dev/null; }
dead() { [ "$(T display -p -t "$1" '#{pane_dead}' 2>/dev/null)" = 1 ]; }
keys() { s=$1; shift; T send-keys -t "$s" "$@"; }

shown() { screen "$1" | grep -qF -- "$2" || dead "$1"; }
# Until the screen of $1 shows $2 (or the session ends), a minute at most.
shows() { within 600 shown "$1" "$2"; screen "$1" | grep -qF -- "$2"; }
ends() { within 600 dead "$1"; }
# Until file $1 holds a line matching $2, ten seconds at most.
holds() { within 100 grep -sqE -- "$2" "$1"; }
gone() { ! pgrep -u "$user" >/dev/null; }
none_left() { within 600 gone || fail "processes left: $(ps -o pid,args -u "$user")"; }
more_marks() { [ "$(marks)" -gt "$count" ]; }
marks() { cat "$home/ran" 2>/dev/null | wc -l; }

# --- The log of what was run -------------------------------------------------------

start_case "a confined session logs each entry: who, where, which, when, how; of the words their number"
start logged "su -l $user"
shows logged IDLE-TEST || fail "no menu: $(screen logged)"
keys logged 1
holds "$log" 'entry ended: .*key="1"' || fail "no line for entry 1: $(cat "$log")"
keys logged 2
shows logged '=_____' || fail "no prompt: $(screen logged)"
T send-keys -t logged -l 'secret-one secret-two'
keys logged Enter
holds "$log" 'entry ended: .*key="2"' || fail "no line for entry 2: $(cat "$log")"
shows logged IDLE-TEST || fail "no menu"
keys logged 3
shows logged 'press a key for the menu' || fail "no pause: $(screen logged)"
keys logged Space
holds "$log" 'entry ended: .*key="3"' || fail "no line for entry 3: $(cat "$log")"
shows logged IDLE-TEST || fail "no menu"
keys logged 9
ends logged || fail "the quit entry did not end the session"
none_left
tag="authpriv.info ruxmenu-run\[[0-9]+\]: "
who="user=\"$user\" tty=[^ ]*pts/[0-9]+ menu=\"$etc/menu.bat\""
for expected in \
    "${tag}entry started: $who key=\"1\" title=\"Write a mark\" words=0 start=[0-9T:+-]+$" \
    "${tag}entry ended: $who key=\"1\" title=\"Write a mark\" words=0 start=[0-9T:+-]+ end=[0-9T:+-]+ status=0$" \
    "${tag}entry ended: $who key=\"2\" title=\"Secret words\" words=2 start=.* status=0$" \
    "${tag}entry ended: $who key=\"3\" title=\"Ended by a signal\" words=0 start=.* signal=SIGTERM$" \
    "${tag}entry ended: $who key=\"9\" title=\"Quit\" words=0 start=.* status=99$"; do
    grep -qE -- "$expected" "$log" || fail "no line [$expected]: $(cat "$log")"
done
! grep -q secret "$log" || fail "the words typed reached the log: $(grep secret "$log")"

start_case "a run that is not confined logs only where the system directory asks for it"
lines=$(wc -l <"$log")
"$bin/ruxmenu-run" --run "$etc/menu.bat" 1 </dev/null >/dev/null 2>&1
sleep 1   # what the daemon would have written by now
[ "$(wc -l <"$log")" -eq "$lines" ] || fail "logged without the setting: $(tail -n 2 "$log")"
: >"$etc/log-entries"
"$bin/ruxmenu-run" --run "$etc/menu.bat" 2 secret-three </dev/null >/dev/null 2>&1
rm "$etc/log-entries"
holds "$log" "${tag}entry ended: user=\"root\" tty=none menu=\"$etc/menu.bat\" key=\"2\" .* words=1 .* status=0" ||
    fail "no line with the setting: $(tail -n 2 "$log")"
! grep -q secret "$log" || fail "the words given reached the log"

# --- The idle logout, on the fast clock ----------------------------------------

# Every program started from now on runs on the fast clock of
# /etc/faketimerc, but those of this script, whose FAKETIME stands over it;
# the session's environment, built from nothing, has none.
export FAKETIME=+0
printf '%s\n' "$faketime_library" >/etc/ld.so.preload
printf '+0 x60\n' >/etc/faketimerc

idle_case() {   # NAME SLEEP-LINE [SHOWN-FIRST]
    start_case "$1"
    menu "$2"
    printf '1\n' >"$etc/idle-logout"
    chmod 644 "$etc/idle-logout"
    start idle "su -l $user"
    shows idle IDLE-TEST || fail "no menu: $(screen idle)"
    [ -z "$3" ] || shows idle "$3" || fail "no $3 before the logout: $(screen idle)"
    ends idle || fail "the session did not end: $(screen idle)"
    T capture-pane -p -J -S - -t idle | grep -qF "logged out after 1 minute without a key" ||
        fail "no line on the screen: $(T capture-pane -p -J -S - -t idle)"
    none_left
}
idle_case "a minute without a key ends the session, with a line" ""
idle_case "the screen saver comes first, and its minute then ends the session" \
    ":_SLEEP 1
echo SAVER-ON; sleep 100000" SAVER-ON

start_case "without the setting the session stays"
rm "$etc/idle-logout"
menu ""
start idle "su -l $user"
shows idle IDLE-TEST || fail "no menu: $(screen idle)"
sleep 5   # five minutes on the session's clock
! dead idle || fail "the session ended: $(screen idle)"
count=$(marks)
keys idle 1
within 100 more_marks || fail "the menu took no key: $(screen idle)"
keys idle 9
ends idle || fail "no end"
none_left

start_case "an idle-logout file others may write is refused"
printf '1\n' >"$etc/idle-logout"
chmod 666 "$etc/idle-logout"
start idle "su -l $user"
ends idle || fail "the session did not end: $(screen idle)"
T capture-pane -p -J -S - -t idle | grep -qF "$etc/idle-logout" || fail "no refusal naming it: $(screen idle)"
rm -f /etc/ld.so.preload /etc/faketimerc

echo "$cases cases, $failures failures"
[ "$failures" -eq 0 ]
