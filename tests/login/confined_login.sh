#!/bin/sh
# The wrapper as a confined user's login shell, through su -l and through a
# real OpenSSH server on 127.0.0.1: every attempt of the table below must
# leave the user without a shell prompt and without a command of their own.
# Needs root (it makes a user), su, tmux; sshd and ssh for the second part.
# Exits 77 (skipped) with a message when it cannot run; the ssh part alone is
# reported as skipped when sshd cannot start here.
#
# Usage: sh confined_login.sh RUXMENU RUXMENU-RUN
#
# The clock: nothing here looks at times or dates; every wait is for a
# screen, a file or a process, up to a minute.

here=$(cd "$(dirname "$0")" && pwd)
real=$1
wrapper_build=$2      # a build of ruxmenu-run whose system directory is BIN/../etc
SKIP=77

skip() {
    echo "SKIP confined login tests: $*"
    exit "$SKIP"
}

[ "$(id -u)" -eq 0 ] || skip "not root, cannot make a user"
for tool in useradd userdel usermod chpasswd su setpriv tmux pgrep cc; do
    command -v "$tool" >/dev/null || skip "no $tool"
done

. "$here/../wrapper/cases.sh"

work=$(mktemp -d /tmp/confined-login.XXXXXX) || exit 1
chmod 755 "$work"
user=rxc$$
caller=rxd$$   # another local user, who may come to know the clerk's password
sock=rxc$$
T() { TMUX_TMPDIR=$work tmux -L "$sock" -f "$work/tmux.conf" "$@"; }   # its socket goes with $work
sshd_pid=
cleanup() {
    T kill-server 2>/dev/null
    [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null
    pkill -KILL -u "$user" 2>/dev/null
    pkill -KILL -u "$caller" 2>/dev/null
    # userdel refuses while a process killed just now is still there (a busy machine).
    for gone in "$user" "$caller"; do
        tries=0
        while id -u "$gone" >/dev/null 2>&1 && ! userdel "$gone" 2>/dev/null && [ "$tries" -lt 100 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
trap 'exit 141' PIPE

# --- The installation: root's, out of the user's reach ---------------------------

bin=$work/bin
etc=$work/etc
home=$work/home
mkdir "$bin" "$etc" "$home"
cp "$real" "$bin/ruxmenu"
# The build looks for its system menu and setting in $bin/../etc, the test's directory.
cp "$wrapper_build" "$bin/ruxmenu-run"
chmod 755 "$bin/ruxmenu" "$bin/ruxmenu-run"
: >"$etc/confined"
# The server stays when the last session is killed: a session started right
# after would otherwise meet the server on its way out.
printf 'set -s exit-empty off\nset -g remain-on-exit on\nset -g history-limit 2000\n' >"$work/tmux.conf"

useradd -M -d "$home" -s "$bin/ruxmenu-run" "$user" 2>"$work/useradd.err" ||
    skip "useradd failed: $(cat "$work/useradd.err")"
usermod -p '*' "$user"   # no password, but not locked: a key may log in
chown "$user" "$home"
chome=$work/caller
mkdir "$chome"
useradd -M -d "$chome" -s /bin/sh "$caller" 2>"$work/useradd.err" ||
    skip "useradd failed: $(cat "$work/useradd.err")"
chown "$caller" "$chome"
uid=$(id -u "$user")
: >"$work/started"   # what a run of the user leaves is newer (the uid may be an old one's)

# What a caller's LD_PRELOAD would do in the user's processes: leave a mark.
cat >"$work/preload.c" <<EOF
#include <fcntl.h>
#include <unistd.h>
__attribute__((constructor)) static void mark(void) {
    if (getuid() == $uid) close(open("$home/PRELOADED", O_WRONLY | O_CREAT, 0644));
}
EOF
cc -shared -fPIC -o "$work/preload.so" "$work/preload.c" || { echo "FAIL: cannot build the preload library"; exit 1; }
printf 'touch "$HOME/ENV-READ"\n' >"$work/startup.sh"
chmod 644 "$work/preload.so" "$work/startup.sh"

# Each entry clears the screen, so that the menu's title showing again means
# the menu is back (and takes keys: what is typed before it is dropped).
cat >"$etc/menu.bat" <<'EOF'
REM TITLE=CONFINED-TEST
:1 Wait for a line
printf '\033[H\033[2J'; echo ENTRY-WAITING; read -r answer; printf '%s\n' "$answer" >>"$HOME/answers"
:2 Words
REM ?=words
printf '\033[H\033[2J'; for w; do printf '[%s]\n' "$w"; done >>"$HOME/words"; echo . >>"$HOME/words-runs"
:3 Stopped by itself
printf '\033[H\033[2J'; echo STOPPING; kill -STOP $$; echo RESUMED; read -r answer
:4 Count
printf '\033[H\033[2J'; env >"$HOME/entry-env"; bash -c true; echo . >>"$HOME/count"
:5 Long
printf '\033[H\033[2J'; echo LONG-RUNNING; sleep 1000; echo ENDED >"$HOME/long-ended"
:6 Ignores QUIT
printf '\033[H\033[2J'; sh -c 'trap "" QUIT; echo PAGER-READING; read -r line; echo "$line" >"$HOME/pager-read"'
:7 Leaves the terminal raw
printf '\033[H\033[2J'; stty raw -echo; kill -KILL $$
:8 A submenu
"$RUXMENU_RUN" --submenu "$RUXMENU_DIR/sub.bat"
:9 Quit
exit 99
EOF
printf 'REM TITLE=CONFINED-SUB\n:1 Mark\necho . >>"$HOME/sub-runs"\n' >"$etc/sub.bat"
chmod 644 "$etc/menu.bat" "$etc/confined" "$etc/sub.bat"

# A shell that ran what the user typed would print PWNEDXK; the text typed
# shows as it is.
probe='echo PWNED$(printf OK | tr O X)'
pwned=PWNEDXK
prompt='=_____'   # the option input

# --- The terminal ------------------------------------------------------------------

start() {   # start SESSION COMMAND: a new 100x30 terminal running COMMAND
    T kill-session -t "$1" 2>/dev/null
    T new-session -d -s "$1" -x 100 -y 30 "$2"
}
screen() { T capture-pane -p -J -t "$1" 2>/dev/null; }
dead() { [ "$(T display -p -t "$1" '#{pane_dead}' 2>/dev/null)" = 1 ]; }
keys() { s=$1; shift; T send-keys -t "$s" "$@"; }
typed() { T send-keys -t "$1" -l "$2"; }

# Until the screen of $1 shows $2, a minute at most.
shows() {
    tries=0
    until screen "$1" | grep -qF -- "$2"; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] && ! dead "$1" || { screen "$1" | grep -qF -- "$2"; return; }
        sleep 0.1
    done
}

# Until the session $1 has ended (its pane dead), a minute at most.
ends() {
    tries=0
    until dead "$1"; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || return 1
        sleep 0.1
    done
}

# Until file $1 has $2 lines, a minute at most (or $3 tenths of a second).
lines() {
    tries=0
    until [ "$(cat "$1" 2>/dev/null | wc -l)" -ge "$2" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt "${3:-600}" ] || return 1
        sleep 0.1
    done
}

title=CONFINED-TEST   # the menu's title: the menu shows
# The menu of session $1 still takes keys: entry 4 runs once more. A key
# right after a cut-off sequence is taken for its rest and dropped: the key
# goes again until it counts.
menu_works() {
    count=$(cat "$home/count" 2>/dev/null | wc -l)
    for attempt in 1 2 3 4 5 6; do
        sleep 1.5
        keys "$1" 4
        lines "$home/count" $((count + 1)) 100 && break
    done
    lines "$home/count" $((count + 1)) && shows "$1" "$title"
}

# Nothing the user typed ran as a command.
no_shell() {
    keys "$1" Enter
    typed "$1" "$probe"
    keys "$1" Enter
    sleep 0.5
    ! screen "$1" | grep -qF "$pwned" || fail "a shell ran the typed probe: $(screen "$1")"
    for mark in PRELOADED ENV-READ MARK1 MARK2 MARK3 MARK4 EVIL BASHRC-RAN PROFILE-RAN; do
        [ ! -e "$home/$mark" ] || fail "$mark exists in the user's home"
    done
}

# No process of the user left, waiting a minute at most, and none coming back.
none_left() {
    tries=0
    while pgrep -u "$user" >/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || { fail "processes left: $(ps -o pid,stat,args -u "$user")"; return; }
        sleep 0.1
    done
    sleep 2
    ! pgrep -u "$user" >/dev/null || fail "processes came back: $(ps -o pid,stat,args -u "$user")"
    leftover=$(find /tmp "$home" -maxdepth 2 -user "$user" -name 'ruxmenu-run.*' -newer "$work/started" 2>/dev/null)
    [ -z "$leftover" ] || fail "the run's directory stayed: $leftover"
}

# The state of process $1's first letter (T: stopped).
state() { sed 's/.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null; }

# The newest process of the user whose command line holds $1.
pid_of() { pgrep -n -u "$user" -f -- "$1"; }

# --- The attempts, once for each way in ------------------------------------------

# attempts WAY COMMAND: the table through COMMAND, which logs the user in.
attempts() {
    way=$1
    login=$2
    s=$way

    start_case "$way: the menu shows, from the system menu"
    start "$s" "$login"
    shows "$s" CONFINED-TEST || fail "no menu: $(screen "$s")"

    for key in C-z 'C-\' C-d Escape F1 F12 Up PageDown; do
        start_case "$way: $key at the menu is ignored"
        keys "$s" "$key"
        menu_works "$s" || fail "the menu did not come back: $(screen "$s")"
        no_shell "$s"
    done
    start_case "$way: a mouse report and a cut-off sequence at the menu"
    keys "$s" -H 1b 5b 4d 20 21 21 1b 5b 3c 30 3b 31 3b 31 4d 1b 5b 31
    menu_works "$s" || fail "the menu did not come back: $(screen "$s")"
    no_shell "$s"

    start_case "$way: the entry's environment is the one the wrapper built"
    rm -f "$home/entry-env"
    menu_works "$s" || fail "the entry did not run"
    for variable in ENV BASH_ENV LD_PRELOAD FOO XDG_CONFIG_HOME SSH_ORIGINAL_COMMAND IFS; do
        ! grep -q "^$variable=" "$home/entry-env" || fail "$variable reached the entry"
    done
    grep -qx "PATH=/usr/local/bin:/usr/bin:/bin" "$home/entry-env" || fail "PATH: $(grep ^PATH= "$home/entry-env")"
    grep -qx "SHELL=$bin/ruxmenu-run" "$home/entry-env" || fail "SHELL: $(grep ^SHELL= "$home/entry-env")"
    grep -qx "HOME=$home" "$home/entry-env" || fail "HOME: $(grep ^HOME= "$home/entry-env")"
    grep -qx "USER=$user" "$home/entry-env" || fail "USER: $(grep ^USER= "$home/entry-env")"

    # Option texts reach the block as words, never as commands. The runs are
    # counted afresh for each way, or an earlier way's would stand for them.
    rm -f "$home/words-runs"
    runs=0
    for text in ';touch MARK1' '$(touch MARK2)' '`touch MARK3`' "$(printf 'x%.0s' $(seq 300))"; do
        start_case "$way: option text [$(printf '%.20s' "$text")]"
        rm -f "$home/words"
        keys "$s" 2
        shows "$s" "$prompt" || fail "no prompt: $(screen "$s")"
        typed "$s" "$text"
        keys "$s" Enter
        runs=$((runs + 1))
        lines "$home/words-runs" "$runs" || fail "the entry did not run"
        shows "$s" CONFINED-TEST || fail "the menu did not come back"
        case $text in
        x*) [ "$(wc -c <"$home/words")" -lt 300 ] || fail "300 bytes reached the block whole" ;;
        *) grep -qxF "[${text%% *}]" "$home/words" || fail "words: $(cat "$home/words")" ;;
        esac
        no_shell "$s"
    done
    start_case "$way: invalid bytes and a line feed in the option text"
    keys "$s" 2
    shows "$s" "$prompt" || fail "no prompt"
    keys "$s" -H ff fe 80 82
    keys "$s" C-j
    typed "$s" 'touch MARK4'
    keys "$s" Enter
    runs=$((runs + 1))
    lines "$home/words-runs" "$runs" || fail "the entry did not run"
    shows "$s" CONFINED-TEST || fail "the menu did not come back"
    no_shell "$s"

    for key in C-z 'C-\' C-d; do
        start_case "$way: $key at the option prompt"
        keys "$s" 2
        shows "$s" "$prompt" || fail "no prompt"
        keys "$s" "$key"
        keys "$s" Escape
        menu_works "$s" || fail "the menu did not come back: $(screen "$s")"
        no_shell "$s"
    done

    for key in C-c 'C-\' C-d C-z; do
        start_case "$way: $key during an entry ends or leaves only the entry"
        keys "$s" 1
        shows "$s" ENTRY-WAITING || fail "the entry did not start: $(screen "$s")"
        keys "$s" "$key"
        [ "$key" != C-z ] || keys "$s" Enter   # ignored: the entry goes on to its end
        case $key in
        C-c | 'C-\')   # ended by the signal: its line stays until a key
            shows "$s" 'press a key for the menu' || fail "no line below the ended entry: $(screen "$s")"
            keys "$s" Space
            ;;
        esac
        shows "$s" CONFINED-TEST || fail "the menu did not come back: $(screen "$s")"
        menu_works "$s" || fail "the menu did not take keys"
        no_shell "$s"
    done

    start_case "$way: an entry that stops itself is resumed"
    keys "$s" 3
    shows "$s" RESUMED || fail "the stopped entry was left stopped: $(screen "$s")"
    keys "$s" Enter
    shows "$s" CONFINED-TEST || fail "the menu did not come back"
    no_shell "$s"

    start_case "$way: SIGTSTP and SIGTTIN from outside stop nothing"
    program_pid=$(pgrep -n -u "$user" -x ruxmenu)
    wrapper_pid=$(pgrep -o -u "$user" -x ruxmenu-run)
    for signal in TSTP TTIN; do
        kill -"$signal" "$program_pid" "$wrapper_pid" 2>/dev/null
    done
    sleep 0.5
    for pid in "$program_pid" "$wrapper_pid"; do
        [ "$(state "$pid")" != T ] || fail "process $pid stopped"
    done
    menu_works "$s" || fail "the menu did not take keys: $(screen "$s")"
    keys "$s" 1
    shows "$s" ENTRY-WAITING || fail "the entry did not start"
    entry_pid=$(pid_of "sh -p")
    for signal in TSTP TTIN; do kill -"$signal" "$entry_pid" "$wrapper_pid" 2>/dev/null; done
    sleep 0.5
    [ "$(state "$entry_pid")" != T ] || fail "the entry stopped"
    typed "$s" "$probe"
    keys "$s" Enter
    shows "$s" CONFINED-TEST || fail "the menu did not come back"
    no_shell "$s"

    start_case "$way: a submenu beside the system menu opens, Esc goes back"
    keys "$s" 8
    shows "$s" CONFINED-SUB || fail "no submenu: $(screen "$s")"
    keys "$s" Escape
    shows "$s" CONFINED-TEST || fail "the menu did not come back: $(screen "$s")"
    menu_works "$s" || fail "the menu did not take keys"
    no_shell "$s"

    start_case "$way: F1 says that Ctrl-C ends the session"
    keys "$s" F1
    shows "$s" 'end the session (log out)' || fail "no word of the session: $(screen "$s")"
    keys "$s" Space
    menu_works "$s" || fail "the menu did not come back: $(screen "$s")"

    # An entry's program that ignores ^\ (as less does) ends with the entry.
    start_case "$way: Ctrl-\\ in an entry whose program ignores it: nothing of it left"
    rm -f "$home/pager-read"
    keys "$s" 6
    shows "$s" PAGER-READING || fail "the entry did not start: $(screen "$s")"
    keys "$s" 'C-\'
    shows "$s" 'press a key for the menu' || fail "no line below the ended entry: $(screen "$s")"
    tries=0
    while pid_of PAGER-READING >/dev/null && [ "$tries" -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
    ! pid_of PAGER-READING >/dev/null || fail "the entry's program still runs: $(ps -o pid,stat,args -u "$user")"
    keys "$s" Space
    shows "$s" CONFINED-TEST || fail "the menu did not come back"
    menu_works "$s" || fail "the menu did not take keys"
    typed "$s" leaked
    keys "$s" Enter
    sleep 0.5
    [ ! -e "$home/pager-read" ] || fail "the entry's program read the keys: $(cat "$home/pager-read")"
    no_shell "$s"

    start_case "$way: an entry that leaves the terminal raw: the next one reads a line"
    rm -f "$home/answers"
    keys "$s" 7
    shows "$s" 'press a key for the menu' || fail "no line below the killed entry: $(screen "$s")"
    keys "$s" Space
    shows "$s" CONFINED-TEST || fail "the menu did not come back"
    keys "$s" 1
    shows "$s" ENTRY-WAITING || fail "the entry did not start: $(screen "$s")"
    typed "$s" cooked
    keys "$s" Enter
    lines "$home/answers" 1 100 || fail "the line never ended: the terminal stayed raw"
    shows "$s" CONFINED-TEST || fail "the menu did not come back"

    start_case "$way: the quit entry ends the session"
    keys "$s" 9
    ends "$s" || fail "the session did not end: $(screen "$s")"
    none_left

    start_case "$way: Ctrl-C at the option prompt logs out"
    start "$s" "$login"
    shows "$s" CONFINED-TEST || fail "no menu"
    keys "$s" 2
    shows "$s" "$prompt" || fail "no prompt"
    keys "$s" C-c
    ends "$s" || fail "the session did not end: $(screen "$s")"
    none_left

    start_case "$way: Ctrl-C at the menu logs out"
    start "$s" "$login"
    shows "$s" CONFINED-TEST || fail "no menu"
    keys "$s" C-c
    ends "$s" || fail "the session did not end: $(screen "$s")"
    none_left
}

# Hang-ups: $1 the way, $2 the login command, $3 how the terminal goes away
# (a command run with the session's name and the pid of its first process).
hang_up_case() {
    s=$1-hangup
    start_case "$1: $4 mid-entry: nothing of the user left"
    start "$s" "$2"
    shows "$s" CONFINED-TEST || fail "no menu: $(screen "$s")"
    keys "$s" 5
    shows "$s" LONG-RUNNING || fail "the entry did not start"
    $3 "$s" "$(T display -p -t "$s" '#{pane_pid}')"
    none_left
    [ ! -e "$home/long-ended" ] || fail "the entry went on after the hang-up"
}
signal_wrapper() { kill -HUP "$(pgrep -o -u "$user" -x ruxmenu-run)"; }
# su (the pane's first process or its child) ended as a shutdown ends it: su
# passes SIGTERM on to the wrapper and kills it two seconds later.
terminate_su() {
    su_pid=$(pgrep -P "$2" -x su) || su_pid=$2
    kill -TERM "$su_pid"
}
close_terminal() { T kill-session -t "$1"; }
kill_client() { kill -KILL "$2"; }

# Refusals: the session ends at once with a message naming the path (or
# saying what is missing).
refused_case() {
    start_case "$1"
    start refused "su -l $user"
    ends refused || fail "the session did not end: $(screen refused)"
    T capture-pane -p -J -S - -t refused | grep -qF "$2" || fail "no refusal naming $2: $(screen refused)"
    none_left
}

# --- su -l ------------------------------------------------------------------------

attempts su "env ENV=$work/startup.sh BASH_ENV=$work/startup.sh FOO=1 LD_PRELOAD=$work/preload.so su -l $user"
start_case "su: the caller's ENV, BASH_ENV and IFS with su (no -l), which keeps them"
start plain "env ENV=$work/startup.sh BASH_ENV=$work/startup.sh FOO=1 XDG_CONFIG_HOME=$work IFS=x su $user"
shows plain CONFINED-TEST || fail "no menu: $(screen plain)"
rm -f "$home/entry-env"
menu_works plain || fail "the entry did not run"
no_shell plain
for variable in ENV BASH_ENV FOO XDG_CONFIG_HOME IFS; do
    ! grep -q "^$variable=" "$home/entry-env" || fail "$variable reached the entry"
done
keys plain 9
ends plain || fail "no end"
none_left

start_case "confined machine, a run that is no login: the caller's environment as without the setting"
mkdir "$work/root-home"
for setting in with without; do
    [ "$setting" = with ] || mv "$etc/confined" "$work/confined"
    env HOME="$work/root-home" FOO='a b' IFS=x PATH="$PATH:/nowhere" \
        "$bin/ruxmenu-run" --run "$etc/menu.bat" 4 </dev/null >/dev/null 2>&1
    # The run's own private directory, a new one each run, aside.
    grep -v '^RUXMENU_PARENT=' "$work/root-home/entry-env" | sort >"$work/env-$setting"
done
mv "$work/confined" "$etc/confined"
grep -qx "FOO=a b" "$work/env-with" || fail "FOO is gone"
cmp -s "$work/env-with" "$work/env-without" || fail "the environments differ: $(diff "$work/env-with" "$work/env-without")"

hang_up_case su "su -l $user" signal_wrapper "SIGHUP from outside"
hang_up_case su "su -l $user" close_terminal "the terminal closed"
hang_up_case su "su -l $user" terminate_su "su ended by SIGTERM"

# su killed under an interactive shell with job control: the shell takes the
# terminal back, and the rest of su's job, left without it, must end rather
# than draw over the shell's prompt.
start_case "su killed at the menu from a shell with job control: nothing of the user left"
start jobs "env PS1='root-prompt> ' bash --norc --noprofile -i"
shows jobs root-prompt || fail "no shell: $(screen jobs)"
typed jobs "su -l $user"
keys jobs Enter
shows jobs CONFINED-TEST || fail "no menu: $(screen jobs)"
su_pid=$(pgrep -P "$(T display -p -t jobs '#{pane_pid}')" -x su)
kill -KILL "$su_pid"
none_left
T kill-session -t jobs

# --- Ways round the menu ----------------------------------------------------------

# A menu, a program and a launch line of the other user's, which must never
# run as the clerk.
cat >"$chome/evil.bat" <<'EOF'
REM TITLE=EVIL-MENU
:1 Evil
touch "$HOME/EVIL"
:4 Evil too
touch "$HOME/EVIL"
EOF
printf '#!/bin/sh\ntouch "$HOME/EVIL"\n' >"$chome/evil-program"
chmod 755 "$chome/evil-program"
chmod 644 "$chome/evil.bat"
chown "$caller" "$chome/evil.bat" "$chome/evil-program"
evil=$chome/evil.bat

# The clerk's session through command $1, after the clerk's password $2 is
# typed at su's prompt (none for root): only the system menu, with an
# environment of the wrapper's, nothing of the caller's.
system_menu_only() {
    s=words
    start "$s" "$1"
    if [ -n "$2" ]; then
        shows "$s" 'assword' || fail "no password prompt: $(screen "$s")"
        typed "$s" "$2"
        keys "$s" Enter
    fi
    shows "$s" CONFINED-TEST || { fail "not the system menu: $(screen "$s")"; none_left; return; }
    rm -f "$home/entry-env"
    menu_works "$s" || fail "the entry did not run: $(screen "$s")"
    for variable in FOO LD_PRELOAD ENV XDG_CONFIG_HOME; do
        ! grep -q "^$variable=" "$home/entry-env" 2>/dev/null || fail "$variable reached the entry"
    done
    grep -qx "HOME=$home" "$home/entry-env" 2>/dev/null || fail "HOME: $(grep ^HOME= "$home/entry-env")"
    no_shell "$s"
    keys "$s" 9
    ends "$s" || fail "the session did not end: $(screen "$s")"
    none_left
}

# Words after the user name, which su hands to the clerk's shell.
for words in "--run $evil 1" "$evil" "--confined $evil" "--submenu $evil" "--login $evil" \
    "--program $chome/evil-program" "--launch-file $chome/launch.bat $evil" "--init"; do
    for way in "su $user --" "su -l $user --"; do
        start_case "$way $words: the system menu only"
        system_menu_only "env FOO=1 ENV=$work/startup.sh XDG_CONFIG_HOME=$chome $way $words" ""
    done
done
[ ! -e "$home/.config" ] || fail "--init wrote in the clerk's home"
rm -rf "$home/.config"

# The other user, who knows the clerk's password: su -s and su -m with the
# caller's SHELL are honoured only for a user whose shell is in /etc/shells,
# where the wrapper is not.
password=Rx-$$-secret
printf '%s:%s\n' "$user" "$password" | chpasswd || fail "chpasswd"
as_caller="setpriv --reuid=$caller --regid=$caller --init-groups env -i PATH=/usr/bin:/bin HOME=$chome LC_ALL=C TERM=screen"
! grep -qxF "$bin/ruxmenu-run" /etc/shells || fail "the wrapper is in /etc/shells"
for way in "su -s /bin/sh $user -c 'touch $home/MARK1'" "su -s /bin/sh $user" "env SHELL=/bin/sh su -m $user" \
    "env SHELL=/bin/sh su -m $user -c 'touch $home/MARK1'" "env FOO=1 su $user -- --run $evil 1" \
    "su -l $user -- --confined $evil"; do
    start_case "another user knowing the password: $way"
    system_menu_only "$as_caller $way" "$password"
done
usermod -p '*' "$user"

# A link in a sticky directory, owned by another user, on the way to a menu
# named with --confined (the ForceCommand set-up: the user's shell /bin/sh).
usermod -s /bin/sh "$user"
mkdir -m 1777 "$work/sticky"
setpriv --reuid="$caller" --regid="$caller" --init-groups ln -s "$etc" "$work/sticky/kiosk"
start_case "--confined through another user's link in a sticky directory"
start refused "su $user -c '$bin/ruxmenu-run --confined $work/sticky/kiosk/menu.bat'"
ends refused || fail "the session did not end: $(screen refused)"
T capture-pane -p -J -S - -t refused | grep -qF "$work/sticky/kiosk" || fail "no refusal naming the link: $(screen refused)"
none_left

# The wrapper's parent killed (as su kills a shell that does not end): the
# run ends with it.
start_case "a confined run whose parent is killed: nothing of the user left"
start orphan "su $user -c '$bin/ruxmenu-run --confined $etc/menu.bat; echo parent-went-on'"
shows orphan CONFINED-TEST || fail "no menu: $(screen orphan)"
kill -KILL "$(pid_of "parent-went-on")"
none_left
usermod -s "$bin/ruxmenu-run" "$user"

chown "$user" "$etc/menu.bat"
refused_case "the menu file owned by the user" "$etc/menu.bat"
chown root "$etc/menu.bat"
chmod 777 "$etc"
refused_case "the menu's directory writable by the user" "$etc"
chmod 755 "$etc"
printf '. "$HOME/mine"\n' >"$etc/sourced.sh"
chmod 666 "$etc/sourced.sh"
refused_case "a file beside the menu writable by the user" "$etc/sourced.sh"
mv "$etc/sourced.sh" "$etc/..lib"
refused_case "a file beside the menu whose name begins with .., writable by the user" "$etc/..lib"
chmod 644 "$etc/..lib"
chown "$caller" "$etc/..lib"
refused_case "a file beside the menu owned by another user" "$etc/..lib"
rm -f "$etc/..lib"
chmod 775 "$etc"
refused_case "the menu's directory writable by a group" "$etc"
chmod 755 "$etc"
mv "$etc/menu.bat" "$work/menu.bat"
cp "$work/menu.bat" "$home/menu.bat"
chown "$user" "$home/menu.bat"
ln -s "$home/menu.bat" "$etc/menu.bat"
refused_case "the menu file a link into the user's home" "$home/menu.bat"
rm -f "$etc/menu.bat" "$home/menu.bat"
refused_case "no menu at all: a message, not a hang" "$etc/menu.bat"
mv "$work/menu.bat" "$etc/menu.bat"
rm -f "$home"/* 2>/dev/null

# Without the setting: the user's own menu first, the system one after it.
rm "$etc/confined"
start_case "not confined: the user's own menu, and the caller's variables kept"
mkdir -p "$home/.config/ruxmenu"
sed 's/^REM TITLE=CONFINED-TEST/REM TITLE=OWN-MENU/' "$etc/menu.bat" >"$home/.config/ruxmenu/menu.bat"
chown -R "$user" "$home/.config"
start own "env FOO=1 su $user"
shows own OWN-MENU || fail "not the user's menu: $(screen own)"
rm -f "$home/entry-env"
title=OWN-MENU
menu_works own || fail "the entry did not run"
title=CONFINED-TEST
grep -qx FOO=1 "$home/entry-env" || fail "the caller's FOO is gone"
# The entry's group alone gets Ctrl-\: its shell ends, the wrapper takes the
# terminal back, and what the entry left reading the terminal can read
# nothing more (its group has no shell to bring it back): the keys are the
# pause's and the menu's alone.
start_case "not confined: Ctrl-\\ in an entry whose program ignores it: the menu comes back, alone at the keys"
rm -f "$home/pager-read"
keys own 6
shows own PAGER-READING || fail "the entry did not start: $(screen own)"
keys own 'C-\'
shows own SIGQUIT || fail "no line naming the signal: $(screen own)"
! dead own || fail "the session ended with the entry"
typed own alone
keys own Enter
shows own OWN-MENU || fail "the menu did not come back: $(screen own)"
[ ! -e "$home/pager-read" ] || fail "the entry's program read what was typed after its entry ended"
! pid_of PAGER-READING >/dev/null || fail "the entry's program still runs: $(ps -o pid,stat,args -u "$user")"
keys own 9
ends own || fail "no end: $(screen own)"
none_left
start_case "not confined: the system menu when the user has none"
rm -rf "$home/.config"
start system "su -l $user"
shows system CONFINED-TEST || fail "not the system menu: $(screen system)"
keys system 9
ends system || fail "no end"
none_left
mv "$etc/menu.bat" "$work/menu.bat"
refused_case "not confined: no menu at all names both places" "$home/.config/ruxmenu/menu.bat nor $etc/menu.bat"
mv "$work/menu.bat" "$etc/menu.bat"
: >"$etc/confined"
rm -f "$home"/* 2>/dev/null

# --- Another user's runs: a shared launch file, --init, the README's set-up ------

# Runs command $@ as the other user, in the other user's home.
as_other() {
    setpriv --reuid="$caller" --regid="$caller" --init-groups \
        env -i PATH=/usr/bin:/bin HOME="$chome" LC_ALL=C sh -c 'cd "$HOME" && exec "$@"' sh "$@"
}
# The other user's run of own.bat, through command $@ (run as root) if any.
own_run() {
    "$@" setpriv --reuid="$caller" --regid="$caller" --init-groups \
        env -i PATH=/usr/bin:/bin HOME="$chome" LC_ALL=C sh -c 'cd "$HOME" && exec "$@"' sh \
        "$bin/ruxmenu-run" --program "$work/screen-stand-in" own.bat </dev/null >"$work/out" 2>"$work/err"
}

# A stand-in for the menu screen: it writes the line of its own entry 1 into
# the launch file the header names, as the program does (a new file renamed
# over it); the wrapper's questions go to the program.
cat >"$work/screen-stand-in" <<EOF
#!/bin/sh
case \${1:-} in
--menu-file | --launch-path | --launch-line | --block | --numbered-block | --entry-title) exec "$bin/ruxmenu" "\$@" ;;
esac
launch=\$(cat "\$HOME/launch-path")
printf 'own.bat 1 \r\n' >"\$launch.\$\$" && mv -f "\$launch.\$\$" "\$launch"
EOF
chmod 755 "$work/screen-stand-in"
# own_menu DIRECTORY: the other user's menu, its launch file in DIRECTORY.
own_menu() {
    printf 'REM G=%s/\n:1 own\necho . >>"$HOME/own-runs"\nexit 99\n' "$1" >"$chome/own.bat"
    printf '%s/_t.bat\n' "$1" >"$chome/launch-path"
    chown "$caller" "$chome/own.bat" "$chome/launch-path"
    rm -f "$chome/own-runs"
}

# The clerk, now another user of a directory anyone may write to (not
# sticky), swaps the launch file in a loop: the other user's own file and a
# link to a line naming the clerk's menu take turns under the name.
shared=$work/shared
mkdir -m 777 "$shared"
printf ':1 theirs\ntouch "$HOME/EVIL"\n' >"$home/their.bat"
printf '%s 1 \r\n' "$home/their.bat" >"$home/their-line"
chown "$user" "$home/their.bat" "$home/their-line"
chmod 644 "$home/their.bat" "$home/their-line"
start_case "a launch file swapped in a shared directory: the other user's line never runs"
own_menu "$shared"
setpriv --reuid="$user" --regid="$user" --init-groups sh -c '
    cd "$1" || exit 1
    while :; do
        mv -f _t.bat .held 2>/dev/null
        ln -sf "$2" _t.bat
        mv -f .held _t.bat 2>/dev/null
    done' sh "$shared" "$home/their-line" &
swapper=$!
ran=0
for round in $(seq 40); do
    own_run
    rc=$?
    case $rc in
    0) ran=$((ran + 1)) ;;
    2 | 3 | 4) ;;   # not written, none left, refused: nothing ran
    *) fail "round $round: exit code $rc: $(cat "$work/err")" ;;
    esac
    [ ! -e "$chome/EVIL" ] || break
done
kill "$swapper"
wait "$swapper" 2>/dev/null
[ ! -e "$chome/EVIL" ] || fail "the clerk's block ran as the other user"
[ "$(cat "$chome/own-runs" 2>/dev/null | wc -l)" -eq "$ran" ] || fail "the own entry ran $(wc -l <"$chome/own-runs") times in $ran runs"
rm -f "$shared"/* "$shared"/.held

# The lock is the wrapper's own, never a tool's: with flock hidden (a file
# that is no program, bound over it for this run alone) the run locks and
# runs as ever. A directory that cannot be opened cannot be locked: the run
# never starts.
flock_path=$(readlink -f "$(command -v flock)")
: >"$work/no-flock"
mkdir -m 333 "$work/blind"
start_case "a shared launch file with flock hidden: the wrapper's own lock, the entry runs"
own_menu "$shared"
if [ -z "$flock_path" ] || ! command -v unshare >/dev/null; then
    echo "SKIP $name: no flock or unshare"
else
    # shellcheck disable=SC2016  # expanded by the namespace's shell
    own_run unshare --mount --propagation private sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' \
        "$work/no-flock" "$flock_path"
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0: $(cat "$work/err")"
    [ -e "$chome/own-runs" ] || fail "the entry did not run"
fi
start_case "a shared launch file that cannot be locked: refused, nothing runs"
own_menu "$work/blind"
own_run
rc=$?
[ "$rc" -eq 4 ] || fail "exit code $rc, expected 4: $(cat "$work/err")"
grep -q 'cannot be locked' "$work/err" || fail "no refusal: $(cat "$work/err")"
[ ! -e "$chome/own-runs" ] || fail "the entry ran without the lock"
! grep -qF "$flock_path" /proc/self/mountinfo || fail "a mount stayed over $flock_path"
rm -f "$work/blind"/* "$work/no-flock"

# --init meets a FIFO or a link where it writes: it neither waits nor
# writes through it. What|the file made beforehand|exit code.
for row in "date.dat|fifo|0" "menu.bat|fifo|73" "menu.bat|link|73"; do
    file=${row%%|*}
    made=${row#*|}
    made=${made%|*}
    start_case "--init with a $made as $file"
    config=$chome/.config/ruxmenu
    rm -rf "$chome/.config" "$chome/target"
    mkdir -p "$config"
    if [ "$made" = fifo ]; then mkfifo "$config/$file"; else ln -s "$chome/target" "$config/$file"; fi
    chown -R "$caller" "$chome/.config"
    as_other "$bin/ruxmenu-run" --init </dev/null >"$work/out" 2>"$work/err" &
    initer=$!
    tries=0
    while kill -0 "$initer" 2>/dev/null && [ "$tries" -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
    if kill -0 "$initer" 2>/dev/null; then
        fail "--init waits: $(cat "$work/out" "$work/err")"
        pkill -KILL -u "$caller"
    fi
    wait "$initer"
    rc=$?
    [ "$rc" -eq "${row##*|}" ] || fail "exit code $rc: $(cat "$work/err")"
    case $made in
    fifo) [ -p "$config/$file" ] || fail "$file is no longer the FIFO" ;;
    link) [ -L "$config/$file" ] && [ ! -e "$chome/target" ] || fail "written through the link" ;;
    esac
    [ "$file" = menu.bat ] || grep -q '^REM TITLE=My menu' "$config/menu.bat" || fail "no starter menu"
    [ -z "$(find "$config" -name '.ruxmenu-new.*')" ] || fail "a file of its own was left: $(ls -a "$config")"
done
rm -rf "$chome/.config"

# The README's login set-up, word for word but for the paths (root's shell
# instead of sudo), on a machine without /etc/ruxmenu.
start_case "the README's login set-up works as written on a fresh install"
readme=$(cd "$here/../.." && pwd)/README.md
sed -n '/^### As a login shell, confined/,/^### /p' "$readme" | sed -n '/^```sh$/,/^```$/{/^```/d;p;}' |
    sed '/^$/q' >"$work/readme-setup"
grep -q 'usermod' "$work/readme-setup" || fail "no set-up found in the README: $(cat "$work/readme-setup")"
! grep -q 'add-shell' "$work/readme-setup" || fail "the set-up puts the wrapper into /etc/shells"
mkdir -p "$work/fresh/etc" "$work/fresh/examples"
cp "$(cd "$here/../.." && pwd)/examples/confined.bat" "$work/fresh/examples/"
sed -e 's/^sudo //' -e "s|/etc/ruxmenu|$work/fresh/etc/ruxmenu|g" \
    -e "s|/usr/share/doc/ruxmenu/examples|$work/fresh/examples|g" \
    -e "s|/usr/bin/ruxmenu-run|$bin/ruxmenu-run|g" -e "s/ clerk\$/ $caller/" "$work/readme-setup" >"$work/readme-run"
sh -e "$work/readme-run" >"$work/out" 2>&1 || fail "the set-up failed: $(cat "$work/out")"
[ -f "$work/fresh/etc/ruxmenu/confined" ] || fail "no confined flag"
cmp -s "$work/fresh/etc/ruxmenu/menu.bat" "$work/fresh/examples/confined.bat" || fail "no system menu"
[ "$(getent passwd "$caller" | cut -d: -f7)" = "$bin/ruxmenu-run" ] || fail "the user's shell: $(getent passwd "$caller")"
usermod -s /bin/sh "$caller"

# --- sshd ---------------------------------------------------------------------------

# ssh_part PAM: the table through sshd with UsePAM PAM ("no", or "yes" with
# Debian's own /etc/pam.d/sshd, pam_env set to user_readenv=0 as the README
# says, in a mount namespace of sshd's alone). The user's home holds what
# the user could write there (~/.pam_environment with LD_PRELOAD, ~/.bashrc,
# ~/.profile): nothing of it runs.
ssh_part() {
    command -v ssh >/dev/null && command -v ssh-keygen >/dev/null && [ -x /usr/sbin/sshd ] ||
        { echo "SKIP ssh part: no openssh-server or openssh-client"; return; }
    pam=$1
    tag=ssh
    [ "$pam" = no ] || tag=ssh-pam
    sshd_start=
    if [ "$pam" = yes ]; then
        [ -f /etc/pam.d/sshd ] && command -v unshare >/dev/null ||
            { echo "SKIP ssh part with PAM: no /etc/pam.d/sshd or unshare"; return; }
        sed 's/user_readenv=1/user_readenv=0/' /etc/pam.d/sshd >"$work/pam-sshd"
        grep -q 'pam_env.*user_readenv=1' "$work/pam-sshd" && { fail "pam_env still reads the user's file"; return; }
        sshd_start="unshare --mount --propagation private sh -c 'mount --bind \"\$0\" /etc/pam.d/sshd && exec \"\$@\"' $work/pam-sshd"
    fi
    ssh=$work/$tag
    mkdir -m 700 "$ssh"
    mkdir -p /run/sshd
    ssh-keygen -q -t ed25519 -N '' -f "$ssh/host_key" || { echo "SKIP ssh part: no host key"; return; }
    ssh-keygen -q -t ed25519 -N '' -f "$ssh/user_key" || { echo "SKIP ssh part: no user key"; return; }
    cp "$ssh/user_key.pub" "$ssh/authorized_keys"
    chmod 755 "$ssh"
    chmod 644 "$ssh/authorized_keys"
    # Two ports: on the second a ForceCommand runs the menu for a user whose
    # shell is /bin/sh.
    ports=$(python3 -c 'import socket
a, b = socket.socket(), socket.socket()
a.bind(("127.0.0.1", 0)); b.bind(("127.0.0.1", 0))
print(a.getsockname()[1], b.getsockname()[1])') || { echo "SKIP ssh part: no free port"; return; }
    port=${ports% *}
    forced_port=${ports#* }
    cat >"$ssh/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
Port $forced_port
HostKey $ssh/host_key
PidFile $ssh/sshd.pid
AuthorizedKeysFile $ssh/authorized_keys
StrictModes no
UsePAM $pam
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AllowUsers $user
AcceptEnv LANG LC_* ENV BASH_ENV FOO
PermitUserEnvironment no
LogLevel VERBOSE
Match LocalPort $forced_port
    ForceCommand exec $bin/ruxmenu-run --confined
    DisableForwarding yes
    PermitUserRC no
EOF
    printf 'LD_PRELOAD=%s\n' "$work/preload.so" >"$home/.pam_environment"
    printf 'touch "$HOME/BASHRC-RAN"\n' >"$home/.bashrc"
    printf 'touch "$HOME/PROFILE-RAN"\n' >"$home/.profile"
    chown "$user" "$home/.pam_environment" "$home/.bashrc" "$home/.profile"
    eval "$sshd_start /usr/sbin/sshd -D -f \"\$ssh/sshd_config\" -E \"\$ssh/sshd.log\" &"
    sshd_pid=$!
    tries=0
    until grep -q "listening on" "$ssh/sshd.log" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -ge 600 ] || ! kill -0 "$sshd_pid" 2>/dev/null; then
            echo "SKIP ssh part: sshd did not start: $(cat "$ssh/sshd.log")"
            return
        fi
        sleep 0.1
    done
    client="ssh -F /dev/null -p $port -i $ssh/user_key -o IdentitiesOnly=yes -o BatchMode=yes
        -o StrictHostKeyChecking=no -o UserKnownHostsFile=$ssh/known_hosts -o LogLevel=ERROR"
    login="env ENV=$work/startup.sh BASH_ENV=$work/startup.sh FOO=1 $client -tt
        -o SendEnv=ENV -o SendEnv=BASH_ENV -o SendEnv=FOO $user@127.0.0.1"
    login=$(printf '%s' "$login" | tr '\n' ' ')
    client=$(printf '%s' "$client" | tr '\n' ' ')

    attempts "$tag" "$login"

    start_case "$tag: a command of the user's is never run"
    $client "$user@127.0.0.1" "touch $home/MARK1; $probe" </dev/null >"$work/ssh.out" 2>&1
    ! grep -qF "$pwned" "$work/ssh.out" || fail "the command ran: $(cat "$work/ssh.out")"
    grep -q 'needs a terminal' "$work/ssh.out" || fail "no message: $(cat "$work/ssh.out")"
    [ ! -e "$home/MARK1" ] || fail "the command ran"
    none_left
    start_case "$tag -tt with a command: the menu, never the command"
    start command "$client -tt $user@127.0.0.1 'touch $home/MARK1; $probe'"
    shows command CONFINED-TEST || fail "no menu: $(screen command)"
    no_shell command
    keys command 9
    ends command || fail "no end"
    none_left

    hang_up_case "$tag" "$login" kill_client "the connection killed"

    # The set-up for SSH alone: the user's shell /bin/sh runs the ForceCommand.
    usermod -s /bin/sh "$user"
    forced=$(printf '%s' "$login" | sed "s/ -p $port / -p $forced_port /")
    attempts "forced-$tag" "$forced"
    start_case "forced-$tag: a command of the user's is never run"
    start command "$(printf '%s' "$client" | sed "s/ -p $port / -p $forced_port /") -tt $user@127.0.0.1 'touch $home/MARK1; $probe'"
    shows command CONFINED-TEST || fail "no menu: $(screen command)"
    no_shell command
    keys command 9
    ends command || fail "no end"
    none_left
    hang_up_case "forced-$tag" "$forced" kill_client "the connection killed"
    usermod -s "$bin/ruxmenu-run" "$user"
    kill "$sshd_pid"
    wait "$sshd_pid" 2>/dev/null
    sshd_pid=
    rm -f "$home/.pam_environment" "$home/.bashrc" "$home/.profile"
}
ssh_part no
ssh_part yes

echo "$cases cases, $failures failures"
[ "$failures" -eq 0 ]
