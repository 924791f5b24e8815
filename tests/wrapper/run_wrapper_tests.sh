#!/bin/sh
# Tests of ruxmenu-run.  A stand-in program plays ruxmenu's menu screen: each
# run writes a prepared launch file and exits with a prepared code; what the
# menu file holds is read by ruxmenu-run's own copy of the program's readers,
# and the real program answers the cases that check them.  The example menu
# is also run through the real program in a pseudo-terminal.
#
# Usage: sh run_wrapper_tests.sh RUXMENU RUXMENU-RUN
# BLOCK_SHELL (dash, bash...) runs the label blocks (RUXMENU_SHELL) unless a
# case names a shell itself.

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
examples=$root/examples
real=${1:-}
wrapper=${2:-}
case $real in
"") echo "SKIP: no ruxmenu program given"; exit 77 ;;
/*) ;;
*) real=$PWD/$real ;;
esac
case $wrapper in
"") echo "SKIP: no ruxmenu-run program given"; exit 77 ;;
/*) ;;
*) wrapper=$PWD/$wrapper ;;
esac
REAL_RUXMENU=$real
export REAL_RUXMENU

work=$(mktemp -d "${TMPDIR:-/tmp}/wrapper-tests.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
if [ -n "${BLOCK_SHELL:-}" ]; then
    command -v "$BLOCK_SHELL" >/dev/null || { echo "SKIP: no $BLOCK_SHELL"; exit 77; }
    RUXMENU_SHELL=$BLOCK_SHELL
    export RUXMENU_SHELL
fi
# WRAPPER_CLOCK=fixed: every process of the tests sees a clock years after
# the file system's time stamps, as after a clock stepped back during a run.
if [ "${WRAPPER_CLOCK:-}" = fixed ]; then
    for lib in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
        /usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 ""; do
        [ ! -f "$lib" ] || break
    done
    [ -n "$lib" ] || { echo "SKIP: no libfaketime"; exit 77; }
    LD_PRELOAD=$lib FAKETIME="@2036-06-15 12:00:00" FAKETIME_NO_CACHE=1 TZ=UTC
    # A sanitizer build would refuse a preload ahead of its own runtime.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
    export LD_PRELOAD FAKETIME FAKETIME_NO_CACHE TZ ASAN_OPTIONS
    [ "$(date +%Y)" = 2036 ] || { echo "FAIL: libfaketime does not move the clock here"; exit 1; }
fi
. "$here/cases.sh"
skipped=0

# A part that cannot run on this machine.
skip() {
    echo "SKIP $*"
    skipped=$((skipped + 1))
}

# Starts a case in a fresh directory, which becomes the current one; its
# RUXMENU.BAT is the menu the wrapper starts with when none is named.
begin() {
    start_case "$1"
    dir=$work/$cases
    mkdir -p "$dir/plan"
    cd "$dir" || exit 1
    : >RUXMENU.BAT
    FAKE=$dir/plan
    FAKE_LAUNCH=_T.BAT
    export FAKE FAKE_LAUNCH
    cp "$work/rec.sh" rec.sh
}

# Run N of the stand-in writes the launch line TEXT (CR LF added) and exits RC.
launch() {
    printf '%s\r\n' "$3" >"plan/$1.launch"
    echo "$2" >"plan/$1.rc"
}

# Run N exits RC without writing anything.
quits() {
    echo "$2" >"plan/$1.rc"
}

run() {
    "$wrapper" --program "$work/ruxmenu" "$@" </dev/null >out 2>err
    rc=$?
}

# run, with LC_ALL set to $1.
run_in() {
    LC_ALL=$1 "$wrapper" --program "$work/ruxmenu" </dev/null >out 2>err
    rc=$?
}

expect_rc() {
    [ "$rc" -eq "$1" ] || fail "exit code $rc, expected $1; stderr: $(cat err)"
}

runs() {
    cat plan/runs 2>/dev/null || echo 0
}

calls() {
    cat calls 2>/dev/null || echo 0
}

# Call N of the menu file must have received exactly the lines of EXPECTED.
expect_call() {
    printf '%s\n' "$2" >expected
    if ! cmp -s expected "call$1"; then
        fail "call $1 got [$(tr '\n' '|' <"call$1" 2>/dev/null)], expected [$(tr '\n' '|' <expected)]"
    fi
}

# The stand-in for ruxmenu.  Without a plan for a run it exits 1, like end of
# input, so no case can loop for ever.
cat >"$work/ruxmenu" <<'EOF'
#!/bin/sh
case ${1:-} in
--menu-file | --launch-path | --launch-line | --block | --numbered-block | --entry-title) exec "$REAL_RUXMENU" "$@" ;;
esac
n=$(($(cat "$FAKE/runs" 2>/dev/null || echo 0) + 1))
echo "$n" >"$FAKE/runs"
# The wrapper's own launch directory comes first, as /G=DIR/; it is not
# recorded, so that the cases see the arguments they passed.
launch=$FAKE_LAUNCH
case ${1:-} in
/G=*/ruxmenu-run.*)
    launch=${1#/G=}_t.bat
    echo "$launch" >"$FAKE/$n.private"
    shift
    ;;
esac
printf '%s\n' "$@" >"$FAKE/$n.args"
# What it was handed of the terminal's finding; a finding of its own to note.
echo "${RUXMENU_TERMINAL-unset} ${RUXMENU_TERMINAL_NOTE:+note}" >"$FAKE/$n.terminal"
[ ! -f "$FAKE/$n.finding" ] || cp "$FAKE/$n.finding" "$RUXMENU_TERMINAL_NOTE"
# What a menu hears of the stack: whether it is a submenu, the page and lit
# entry kept for it (N.resumed); N.state is what it keeps for its next start.
printf '%s\n' "${RUXMENU_SUBMENU:-}" >"$FAKE/$n.submenu"
[ ! -f "${RUXMENU_STATE:-}" ] || cp "$RUXMENU_STATE" "$FAKE/$n.resumed"
[ ! -f "$FAKE/$n.state" ] || cp "$FAKE/$n.state" "$RUXMENU_STATE"
[ ! -f "$FAKE/$n.launch" ] || cat "$FAKE/$n.launch" >"$launch"
# An old time stamp, as a file left from before this run would have.
[ ! -f "$FAKE/$n.old" ] || touch -d '2001-01-01' "$launch"
# Waits to be signalled, noting which signal came, or for the file "go".
if [ -f "$FAKE/$n.wait" ]; then
    for s in INT TERM HUP USR1 USR2 QUIT ALRM PIPE; do trap "echo $s >>'$FAKE/signals'; exit 9" "$s"; done
    echo $$ >"$FAKE/pid"
    while [ ! -f "$FAKE/go" ]; do sleep 0.05; done
fi
[ ! -f "$FAKE/$n.rc" ] || exit "$(cat "$FAKE/$n.rc")"
exit 1
EOF
chmod +x "$work/ruxmenu"

# The menu file of the cases: records its arguments, one a line, and whether
# the launch file still existed; exits with the code in rcN, if any.
cat >"$work/rec.sh" <<'EOF'
#!/bin/sh
n=$(($(cat calls 2>/dev/null || echo 0) + 1))
echo "$n" >calls
printf '%s\n' "$@" >"call$n"
[ ! -e "$FAKE_LAUNCH" ] || echo present >"launch$n"
echo "${RUXMENU_TERMINAL-unset} ${RUXMENU_TERMINAL_NOTE:+note}" >"terminal$n"
exit "$(cat "rc$n" 2>/dev/null || echo 0)"
EOF

# --- Launch line words reach the menu file literally and run nothing ---------

begin "literal words"
: >a1
: >b2
# Each line: the text after "rec.sh ", a tab, then the words expected, tab-separated.
i=0
while IFS='	' read -r text words; do
    i=$((i + 1))
    launch "$i" 0 "rec.sh $text"
    printf '%s\n' "$words" | tr '\t' '\n' >"want$i"
done <<'EOF'
5 	5
2 *  ?  [a-z]* ~ ~/x	2	*	?	[a-z]*	~	~/x
2 $(touch sub1) `touch sub2` ${HOME} $HOME $((1+1))	2	$(touch	sub1)	`touch	sub2`	${HOME}	$HOME	$((1+1))
2 ; touch semi && touch and || touch or | touch pipe & touch bg	2	;	touch	semi	&&	touch	and	||	touch	or	|	touch	pipe	&	touch	bg
2 > redir < rec.sh 2>&1 >>app	2	>	redir	<	rec.sh	2>&1	>>app
2 'quoted words' "dq" back\slash \$x -n -e	2	'quoted	words'	"dq"	back\slash	\$x	-n	-e
Z   a   b  	Z	a	b
EOF
run
expect_rc 1
[ "$(calls)" -eq "$i" ] || fail "$(calls) calls of the menu file, expected $i"
n=0
while [ "$n" -lt "$i" ]; do
    n=$((n + 1))
    cmp -s "want$n" "call$n" ||
        fail "line $n gave [$(tr '\n' '|' <"call$n")], expected [$(tr '\n' '|' <"want$n")]"
done
for f in sub1 sub2 semi and or pipe bg redir app; do
    [ ! -e "$f" ] || fail "the launch line created $f"
done

# --- The launch file is gone before the entry runs, and is never reused ------

begin "launch file removed first"
launch 1 0 "rec.sh 1 "
launch 2 0 "rec.sh 2 "
run
expect_rc 1
[ "$(calls)" -eq 2 ] || fail "$(calls) calls, expected 2"
[ ! -e launch1 ] && [ ! -e launch2 ] || fail "the launch file still existed while the entry ran"
[ ! -e _T.BAT ] || fail "the launch file was left behind"

begin "stale launch file"
printf 'rec.sh 1 \r\n' >_T.BAT
quits 1 0
run
expect_rc 3
[ "$(calls)" -eq 0 ] || fail "an old launch file ran"

# --- The screen-saver line ----------------------------------------------------

begin "sleep line"
printf '\r\nrec.sh _SLEEP\r\n' >plan/1.launch
echo 0 >plan/1.rc
run
expect_rc 1
expect_call 1 _SLEEP

# --- How the loop ends ------------------------------------------------------

for code in 1 2 7; do
    begin "program exit $code"
    launch 1 0 "rec.sh 4 "
    quits 2 "$code"
    run
    expect_rc "$code"
    [ "$(runs)" -eq 2 ] || fail "ruxmenu ran $(runs) times, expected 2"
    [ "$(calls)" -eq 1 ] || fail "$(calls) calls, expected 1"
done

begin "quit code"
launch 1 0 "rec.sh 9 "
launch 2 0 "rec.sh 9 "
echo 99 >rc1
run
expect_rc 0
[ "$(runs)" -eq 1 ] || fail "ruxmenu ran again after the quit code"

begin "other entry codes go back to the menu"
launch 1 0 "rec.sh 1 "
launch 2 0 "rec.sh 2 "
echo 1 >rc1
echo 98 >rc2
run
expect_rc 1
[ "$(runs)" -eq 3 ] || fail "ruxmenu ran $(runs) times, expected 3"

# Exit 0 without a usable launch line: a message and a stop, never a loop.
while IFS='|' read -r what bytes; do
    begin "no launch line: $what"
    if [ "$what" != missing ]; then printf "$bytes" >plan/1.launch; fi
    echo 0 >plan/1.rc
    launch 2 0 "rec.sh 1 "
    run
    expect_rc 3
    [ "$(runs)" -eq 1 ] || fail "ruxmenu ran $(runs) times, expected 1"
    [ "$(calls)" -eq 0 ] || fail "the menu file ran"
    grep -q 'launch file .*_t.bat' err || fail "no message naming the launch file: $(cat err)"
done <<'EOF'
missing|
empty|
blank lines|\r\n\r\n  \r\n
menu file only|rec.sh\r\n
EOF

# --- Arguments and the launch file path -------------------------------------

begin "arguments and --launch-file"
mkdir sub
FAKE_LAUNCH=sub/_t.bat
launch 1 0 "rec.sh 3 x"
run --launch-file sub/_t.bat /G=sub/ 'two words' '*' rec.sh
expect_rc 1
expect_call 1 "3
x"
for n in 1 2; do
    printf '/G=sub/\ntwo words\n*\nrec.sh\n' | cmp -s - "plan/$n.args" ||
        fail "run $n got the arguments [$(tr '\n' '|' <"plan/$n.args")]"
done

# The wrapper's own --version starts no ruxmenu (the number itself: tests/package/versions.sh).
# ruxmenu's --version, --help and -h write no launch file: one run, no launch file wanted.
begin "one-shot options"
run --version
expect_rc 0
[ "$(runs)" -eq 0 ] && grep -qx 'ruxmenu-run [0-9][0-9.]*' out ||
    fail "ruxmenu-run --version: [$(cat out)] after $(runs) runs of ruxmenu"
quits 1 0
run -- --version
expect_rc 0
[ "$(runs)" -eq 1 ] && [ "$(cat plan/1.args)" = --version ] || fail "ruxmenu did not get --version alone"
quits 2 0
run -- --help
expect_rc 0
[ "$(runs)" -eq 2 ] && [ "$(cat plan/2.args)" = --help ] || fail "ruxmenu did not get --help alone"
quits 3 0
run -h
expect_rc 0
[ "$(runs)" -eq 3 ] && [ "$(cat plan/3.args)" = -h ] || fail "ruxmenu did not get -h alone"

begin "menu file name with a leading dash"
cp rec.sh ./-x.sh
launch 1 0 "-x.sh 1 "
run
expect_rc 1
expect_call 1 1

# Where the program is looked for: beside the wrapper, in build/, on PATH.
for where in beside build path none; do
    begin "program $where"
    mkdir -p bin/build elsewhere
    cp "$wrapper" bin/ruxmenu-run
    case $where in
    beside) cp "$work/ruxmenu" bin/ruxmenu ;;
    build) cp "$work/ruxmenu" bin/build/ruxmenu ;;
    path) cp "$work/ruxmenu" elsewhere/ruxmenu ;;
    esac
    quits 1 5
    PATH=$dir/elsewhere:/usr/bin:/bin bin/ruxmenu-run </dev/null >out 2>err
    rc=$?
    if [ "$where" = none ]; then
        expect_rc 127
        [ -s err ] || fail "no message"
    else
        expect_rc 5
        [ "$(runs)" -eq 1 ] || fail "the program did not run"
    fi
done

# --- Option text in Shift-JIS -------------------------------------------------

nihongo_sjis=$(printf '\223\372\226\173\214\352')
hyouji_sjis=$(printf '\225\134\216\246')
nihongo_utf8=$(printf '\346\227\245\346\234\254\350\252\236')
hyouji_utf8=$(printf '\350\241\250\347\244\272')
menu_sjis=$(printf '\203\201\203\152\203\205\201\133').sh
bad=$(printf '\377abc')

if [ "$(LC_ALL=C.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ] && command -v iconv >/dev/null; then
    begin "Shift-JIS options under C.UTF-8"
    cp rec.sh "$menu_sjis"
    launch 1 0 "$menu_sjis 2 $nihongo_sjis $hyouji_sjis plain"
    launch 2 0 "rec.sh 2 $bad $nihongo_sjis"
    run_in C.UTF-8
    expect_rc 1
    expect_call 1 "2
$nihongo_utf8
$hyouji_utf8
plain"
    # Converted word by word: a stray byte is a '?' and spoils nothing else.
    expect_call 2 "2
?abc
$nihongo_utf8"
else
    skip "Shift-JIS under C.UTF-8: no C.UTF-8 locale or no iconv"
fi

begin "Shift-JIS options under LC_ALL=C"
launch 1 0 "rec.sh 2 $nihongo_sjis $hyouji_sjis plain"
run_in C
expect_rc 1
expect_call 1 "2
$nihongo_sjis
$hyouji_sjis
plain"

# --- Label blocks: only the chosen entry's lines run --------------------------

# The menu of the block cases: line end $1 (\n or \r\n), prefix $2, file $3.
write_block_menu() {
    {
        printf '%sREM TITLE=blocks%b' "$2" "$1"
        printf ':D danger%b' "$1"
        printf 'rm -f "$RUXMENU_DIR/precious"; touch "$RUXMENU_DIR/sentinel-D"%b' "$1"
        printf ':1 one%bREM ?=words%becho "one $1"%bREM 24%becho "one-b $#"%b' "$1" "$1" "$1" "$1" "$1"
        printf ':2 empty%b:3 rem only%bREM 24%brem lower-case rem%b   %b' "$1" "$1" "$1" "$1" "$1"
        printf ':4 four%becho four%b:a lower label%btouch "$RUXMENU_DIR/sentinel-a"%b' "$1" "$1" "$1" "$1"
        printf ':4 again%btouch "$RUXMENU_DIR/sentinel-4"%b' "$1" "$1"
        printf ':5 five%becho "five $RUXMENU_KEY"%b:END%btouch "$RUXMENU_DIR/sentinel-END"%b' "$1" "$1" "$1" "$1"
        printf ':_SLEEP 3%becho sleep%b' "$1" "$1"
        printf ':6 words%bprintf "[%%s]" "$@"; echo%b' "$1" "$1"
        printf ':9 last%becho last' "$1"
    } >"$3"
}

bom=$(printf '\357\273\277')
for variant in lf crlf bom; do
    begin "label blocks ($variant)"
    case $variant in
    lf) write_block_menu '\n' '' m.bat ;;
    crlf) write_block_menu '\r\n' '' m.bat ;;
    bom) write_block_menu '\n' "$bom" m.bat ;;
    esac
    : >precious
    while IFS='|' read -r key words expected note; do
        # shellcheck disable=SC2086
        LC_ALL=C "$wrapper" --program "$real" --run m.bat "$key" $words </dev/null >out 2>err
        rc=$?
        [ "$rc" -eq 0 ] || fail "key $key: exit code $rc: $(cat err)"
        [ "$(tr '\n' '/' <out)" = "$expected" ] || fail "key $key printed [$(tr '\n' '/' <out)], expected [$expected]"
        if [ -n "$note" ]; then grep -q 'has no commands' err || fail "key $key: no note"; fi
    done <<'EOF'
1|x y|one x/one-b 2/|
2|||note
3|||note
4||four/|
5||five 5/|
_SLEEP||sleep/|
6|a*b $(touch_x) ;|[a*b][$(touch_x)][;]/|
9||last/|
EOF
    for f in sentinel-D sentinel-a sentinel-4 sentinel-END touch_x; do
        [ ! -e "$f" ] || fail "$f: a line outside the chosen block ran"
    done
    [ -e precious ] || fail "the destructive line of another entry ran"
done

begin "label blocks in UTF-8 and Shift-JIS"
printf ':1 %s\necho "%s"\n' "$nihongo_utf8" "$hyouji_utf8" >u.bat
printf ':1 %s\necho "%s"\n' "$nihongo_sjis" "$hyouji_sjis" >s.bat
if [ "$(LC_ALL=C.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ]; then
    for f in u.bat s.bat; do
        LC_ALL=C.UTF-8 "$wrapper" --program "$real" --run "$f" 1 </dev/null >out 2>err
        [ "$(cat out)" = "$hyouji_utf8" ] || fail "$f in C.UTF-8 printed [$(cat out)]"
    done
fi
# Under LC_ALL=C the bytes run as they are.
LC_ALL=C "$wrapper" --program "$real" --run s.bat 1 </dev/null >out 2>err
[ "$(cat out)" = "$hyouji_sjis" ] || fail "s.bat under C printed [$(cat out)]"

begin "a script menu runs whole"
cat >'+s.bat' <<'EOF'
#!/bin/sh
cat <<X
:2 a label line inside a here-document
X
echo "key=$1 words=$2"
EOF
LC_ALL=C "$wrapper" --program "$real" --run '+s.bat' 1 w </dev/null >out 2>err
[ "$(tr '\n' '/' <out)" = ":2 a label line inside a here-document/key=1 words=w/" ] ||
    fail "the script printed [$(tr '\n' '/' <out)] $(cat err)"

begin "a block of 10 MB"
{
    printf ':1 big\n#'
    head -c 10485760 /dev/zero | tr '\0' x
    printf '\necho big-done\n:2 other\ntouch sentinel\n'
} >big.bat
LC_ALL=C timeout 60 "$wrapper" --program "$real" --run big.bat 1 </dev/null >out 2>err
[ "$(cat out)" = big-done ] || fail "the big block printed [$(head -c 100 out)] $(head -c 200 err)"
[ ! -e sentinel ] || fail "the next block ran"

# --- The result of an entry ------------------------------------------------------

# Entries that end with 0, 1, 127 and SIGTERM, a screen saver that succeeds
# once and then fails, and the quit entry.
write_ending_menu() {
    printf ':0 fine\necho out-0\n:1 Copy\necho out-1\nexit 1\n:7 missing\necho out-7\nno_such_command_xyz\n'
    printf ':T term\necho out-T\nkill -TERM $$\n:9 quit\nexit 99\n'
    printf ':_SLEEP 1\necho out-S\n[ ! -e slept ] || exit 3\n: >slept\n'
}

# Without a terminal nobody can press a key: the line that says how an
# entry ended goes to standard error, standard output keeps the entries'
# bytes alone, and the menu comes back at once.
# pause options (or env:VALUE for RUXMENU_PAUSE)|the result lines expected, "/" between.
while IFS='|' read -r options expected; do
    begin "entry results, pause ${options:-by default}"
    write_ending_menu >m.bat
    n=0
    for line in "m.bat 0 " "m.bat 1 " "m.bat 7 " "m.bat T " "_SLEEP" "_SLEEP" "m.bat 9 "; do
        n=$((n + 1))
        if [ "$line" = _SLEEP ]; then printf '\r\nm.bat _SLEEP\r\n' >"plan/$n.launch"; echo 0 >"plan/$n.rc"
        else launch "$n" 0 "$line"; fi
    done
    case $options in
    env:*) RUXMENU_PAUSE=${options#env:} "$wrapper" --program "$work/ruxmenu" m.bat </dev/null >out 2>err ;;
    *)
        # shellcheck disable=SC2086
        "$wrapper" --program "$work/ruxmenu" $options m.bat </dev/null >out 2>err
        ;;
    esac
    rc=$?
    expect_rc 0
    [ "$(tr '\n' '/' <out)" = "out-0/out-1/out-7/out-T/out-S/out-S/" ] || fail "standard output [$(tr '\n' '/' <out)]"
    results=$(grep -e 'exit status' -e 'ended by' err | tr '\n' '/')
    [ "$results" = "$expected" ] || fail "results [$results], expected [$expected]; stderr: $(cat err)"
    [ "$(runs)" -eq 7 ] || fail "the menu ran $(runs) times, expected 7"
done <<'EOF'
|ruxmenu-run: [1] Copy: exit status 1/ruxmenu-run: [7] missing: exit status 127/ruxmenu-run: [T] term: ended by SIGTERM/ruxmenu-run: [_SLEEP] screen saver: exit status 3/
--pause failure|ruxmenu-run: [1] Copy: exit status 1/ruxmenu-run: [7] missing: exit status 127/ruxmenu-run: [T] term: ended by SIGTERM/ruxmenu-run: [_SLEEP] screen saver: exit status 3/
--pause=always|ruxmenu-run: [0] fine: exit status 0/ruxmenu-run: [1] Copy: exit status 1/ruxmenu-run: [7] missing: exit status 127/ruxmenu-run: [T] term: ended by SIGTERM/ruxmenu-run: [_SLEEP] screen saver: exit status 3/
--pause never|
env:never|
env:always|ruxmenu-run: [0] fine: exit status 0/ruxmenu-run: [1] Copy: exit status 1/ruxmenu-run: [7] missing: exit status 127/ruxmenu-run: [T] term: ended by SIGTERM/ruxmenu-run: [_SLEEP] screen saver: exit status 3/
EOF

begin "pause and shell settings that are wrong"
printf ':1 one\necho one\n' >m.bat
while IFS='|' read -r setting expected_rc message; do
    case $setting in
    env:*) RUXMENU_PAUSE=${setting#env:} "$wrapper" --program "$work/ruxmenu" m.bat </dev/null >out 2>err ;;
    shellenv:*) RUXMENU_SHELL=${setting#shellenv:} "$wrapper" --program "$real" --run m.bat 1 </dev/null >out 2>err ;;
    *)
        # shellcheck disable=SC2086
        "$wrapper" --program "$real" $setting --run m.bat 1 </dev/null >out 2>err
        ;;
    esac
    rc=$?
    expect_rc "$expected_rc"
    grep -q -e "$message" err || fail "$setting: no message [$message]: $(cat err)"
    [ ! -s out ] || fail "$setting: something ran: $(cat out)"
done <<'EOF'
--pause sometimes|64|--pause: no such pause mode sometimes
env:yes|64|RUXMENU_PAUSE: no such pause mode yes
--shell ./no-such-shell|127|cannot find the shell ./no-such-shell
shellenv:no-such-shell|127|cannot find the shell no-such-shell
EOF
[ "$(runs)" -eq 0 ] || fail "the menu was shown"

# The block's own messages name the menu file, the entry and the file's
# line (REM lines counted), under sh and under the shell asked for; a block
# too long for one argument too. The block's words arrive as before.
begin "block messages name the menu file and the entry"
x70k=$(head -c 70000 /dev/zero | tr '\0' x)
{
    printf ':1 small\nREM ?=words\nprintf "[%%s]" "$0" "$@"; echo\n[[ -n bash ]] && echo bash-ran\nno_such_command_xyz\n'
    printf ':2 large\nprintf "[%%s]" "$0" "$@"; echo; : %s\nREM a remark\n[[ -n bash ]] && echo bash-ran\nno_such_command_xyz\n' "$x70k"
} >e.bat
have_bash=$(command -v bash)
# shell option|key|whether bash ran the block|the line of no_such_command_xyz
while IFS='|' read -r how key bash_ran line; do
    case $how in
    bash*) [ -n "$have_bash" ] || { skip "blocks under bash: no bash"; continue; } ;;
    esac
    case $how in
    sh) LC_ALL=C "$wrapper" --program "$real" --run e.bat "$key" 'a b' c </dev/null >out 2>err ;;
    bash-option) LC_ALL=C "$wrapper" --program "$real" --shell bash --run e.bat "$key" 'a b' c </dev/null >out 2>err ;;
    bash-env) LC_ALL=C RUXMENU_SHELL=bash "$wrapper" --program "$real" --run e.bat "$key" 'a b' c </dev/null >out 2>err ;;
    esac
    rc=$?
    expect_rc 127
    [ "$(grep -v '^$' out | head -n 1)" = "[e.bat [$key]][a b][c]" ] || fail "$how $key: \$0 and the words: [$(head -n 1 out)]"
    if [ "$bash_ran" = yes ]; then
        grep -qx bash-ran out || fail "$how $key: bash did not run the block"
    fi
    LC_ALL=C grep -Eq "^e\.bat \[$key\]: (line )?$line: (eval: )?no_such_command_xyz" err ||
        fail "$how $key: the message does not name the entry: $(head -c 300 err)"
    ! grep -q 'ruxmenu-run\.' err || fail "$how $key: the message names the private directory: $(head -c 300 err)"
done <<'EOF'
sh|1||5
sh|2||10
bash-option|1|yes|5
bash-option|2|yes|10
bash-env|1|yes|5
EOF

begin "--run with a key that names no entry"
printf ':1 one\necho one\n:2 empty\nREM only\n' >m.bat
# key|exit code|message
while IFS='|' read -r key expected_rc message; do
    LC_ALL=C "$wrapper" --program "$real" --run m.bat "$key" </dev/null >out 2>err
    rc=$?
    expect_rc "$expected_rc"
    grep -q "$message" err || fail "key $key: no message [$message]: $(cat err)"
    [ ! -s out ] || fail "key $key: ran [$(cat out)]"
done <<'EOF'
Z|65|there is no entry Z in m.bat
1x|65|there is no entry 1x in m.bat
2|0|entry 2 of m.bat has no commands
EOF
# A letter in either case, as the menu screen takes it.
printf ':C copy\nprintf "[%%s]" "$RUXMENU_KEY" "$@"\n' >c.bat
LC_ALL=C "$wrapper" --program "$real" --run c.bat c word </dev/null >out 2>err
expect_rc 0
[ "$(cat out)" = "[C][word]" ] || fail "key c ran [$(cat out)] $(cat err)"

# --- The menu file as the user names it -------------------------------------------

begin "menu file with blanks and a leading +"
mkdir 'My Menus'
printf ':1 one\nprintf "[%%s]" "$@"; echo "$RUXMENU_DIR"\n' >'My Menus/+m.bat'
launch 1 0 "My Menus/+m.bat 1 a b"
run 'My Menus/+m.bat'
expect_rc 1
[ "$(cat out)" = "[a][b]./My Menus" ] || fail "the entry printed [$(cat out)] $(cat err)"
[ -f plan/1.private ] || fail "no private launch directory was passed"
case $(cat plan/1.private) in
"${TMPDIR:-/tmp}"/ruxmenu-run.*/_t.bat) ;;
*) fail "launch file $(cat plan/1.private)" ;;
esac
[ ! -e "$(dirname "$(cat plan/1.private)")" ] || fail "the private directory was left behind"

begin "missing menu file"
mkdir adir
# A name of one '/' the program would take for a switch is a path to the user.
for name in nosuch.bat adir /abs/nosuch.bat /ruxmenu-no-such-menu.bat; do
    run "$name"
    expect_rc 66
    grep -q "menu file $name: " err || fail "no plain message for $name: $(cat err)"
    [ "$(runs)" -eq 0 ] || fail "the program ran for $name"
done

# With no menu file named and no RUXMENU.BAT here, the menu of the user's
# configuration directory: XDG_CONFIG_HOME when it is absolute, else ~/.config.
begin "the user's own menu file"
rm RUXMENU.BAT
mkdir -p cfg/ruxmenu home/.config/ruxmenu
printf ':1 one\necho from-xdg\n' >cfg/ruxmenu/menu.bat
printf ':1 one\necho from-home\n' >home/.config/ruxmenu/menu.bat
# XDG_CONFIG_HOME ("-": unset)|HOME|the menu file expected, under $dir|what its entry prints ("": none found)
while IFS='|' read -r xdg home expected printed; do
    n=$(($(runs) + 1))   # the run of the menu that starts this row
    launch "$n" 0 "$dir/$expected 1 "
    [ "$expected" != RUXMENU.BAT ] || printf ':1 one\necho from-here\n' >RUXMENU.BAT
    before=$(runs)
    if [ "$xdg" = - ]; then
        (unset XDG_CONFIG_HOME; HOME=$dir/$home "$wrapper" --program "$work/ruxmenu" </dev/null >out 2>err)
    else
        XDG_CONFIG_HOME=$xdg HOME=$dir/$home "$wrapper" --program "$work/ruxmenu" </dev/null >out 2>err
    fi
    rc=$?
    rm -f RUXMENU.BAT
    if [ -z "$printed" ]; then
        expect_rc 66
        [ "$(runs)" -eq "$before" ] || fail "the menu was drawn without a menu file"
        grep -qF "$dir/$expected" err && grep -q 'RUXMENU.BAT' err && grep -q -- '--init' err ||
            fail "no plain message: $(cat err)"
        rm -f "plan/$n.launch"
        continue
    fi
    expect_rc 1
    if [ "$expected" = RUXMENU.BAT ]; then
        ! grep -q menu.bat "plan/$n.args" || fail "arguments [$(cat "plan/$n.args")]"
    else
        [ "$(tail -n 1 "plan/$n.args")" = "$dir/$expected" ] || fail "xdg=$xdg: menu [$(tail -n 1 "plan/$n.args")]"
    fi
    [ "$(cat out)" = "$printed" ] || fail "xdg=$xdg: the entry printed [$(cat out)] $(cat err)"
done <<EOF
$dir/cfg|home|cfg/ruxmenu/menu.bat|from-xdg
cfg|home|home/.config/ruxmenu/menu.bat|from-home
-|home|home/.config/ruxmenu/menu.bat|from-home
$dir/cfg|home|RUXMENU.BAT|from-here
$dir/nothing|home|nothing/ruxmenu/menu.bat|
-|nohome|nohome/.config/ruxmenu/menu.bat|
EOF

# --init writes a commented starter menu the program reads, and an empty
# schedule file; never over a file that is there.
begin "--init"
export_home=$dir/h
HOME=$export_home "$wrapper" --program "$real" --init </dev/null >out 2>err
rc=$?
expect_rc 0
menu=$export_home/.config/ruxmenu/menu.bat
[ -f "$menu" ] && [ -f "$export_home/.config/ruxmenu/date.dat" ] && [ ! -s "$export_home/.config/ruxmenu/date.dat" ] ||
    fail "no menu and empty date.dat: $(ls -la "$export_home/.config/ruxmenu" 2>&1)"
grep -qF "$menu" out || fail "no word of where it went: $(cat out)"
iconv -f UTF-8 -t UTF-8 "$menu" >/dev/null 2>&1 || fail "the starter menu is not UTF-8"
[ "$("$real" --entry-title "$menu" 1)" = "Show the date and time" ] || fail "entry 1: [$("$real" --entry-title "$menu" 1)]"
# Its comments set nothing: the launch file stays the wrapper's.
"$real" --launch-path "$menu" >/dev/null
[ $? -eq 3 ] || fail "the starter menu's header sets a launch file"
LC_ALL=C "$wrapper" --program "$real" --run "$menu" 9 </dev/null >/dev/null 2>&1
[ $? -eq 99 ] || fail "the starter menu's quit entry"
# A plain start in a directory without RUXMENU.BAT finds it.
launch 1 0 "$menu 9 "
mkdir plain
(cd plain && HOME=$export_home XDG_CONFIG_HOME= "$wrapper" --program "$work/ruxmenu" </dev/null >/dev/null 2>"$dir/err")
rc=$?
expect_rc 0
[ "$(tail -n 1 plan/1.args)" = "$menu" ] || fail "a plain start did not take the starter menu: $(cat err)"
# Never over an existing menu or schedule file.
echo '# mine' >>"$menu"
printf '*2027/01/01:mine\r\n' >"$export_home/.config/ruxmenu/date.dat"
cp "$menu" menu.before
HOME=$export_home "$wrapper" --program "$real" --init </dev/null >out 2>err
rc=$?
expect_rc 73
cmp -s "$menu" menu.before || fail "--init wrote over the menu"
grep -q 'already exists' err || fail "no plain message: $(cat err)"
rm "$menu"
HOME=$export_home "$wrapper" --program "$real" --init </dev/null >out 2>err
rc=$?
expect_rc 0
[ "$(cat "$export_home/.config/ruxmenu/date.dat")" = "$(printf '*2027/01/01:mine\r')" ] || fail "--init wrote over date.dat"
HOME=$export_home "$wrapper" --program "$real" --init extra </dev/null >out 2>err
rc=$?
expect_rc 64

begin "header G= is found by the wrapper"
mkdir sub
printf 'REM G=sub/\n:1 one\necho one\n' >g.bat
FAKE_LAUNCH=sub/_t.bat
launch 1 0 "g.bat 1 "
run g.bat
expect_rc 1
[ "$(cat out)" = one ] || fail "the entry printed [$(cat out)] $(cat err)"
[ ! -f plan/1.private ] || fail "a /G= was passed although the header sets one"

begin "a stale launch file that cannot be removed"
mkdir -p sub/_t.bat/x
printf 'REM G=sub/\n:1 one\n' >g.bat
launch 1 0 "g.bat 1 "
run g.bat
expect_rc 4
[ "$(runs)" -eq 0 ] || fail "the program ran"
grep -q 'cannot be removed' err || fail "no refusal: $(cat err)"

# The clock says nothing about which run wrote a line: one stepped back
# during the run must not make the user's own choice look stale.
begin "a launch file with an old time stamp, written during the run"
mkdir sub
printf 'REM G=sub/\n:1 one\ntouch ran\n' >g.bat
FAKE_LAUNCH=sub/_t.bat
launch 1 0 "g.bat 1 "
: >plan/1.old
run g.bat
expect_rc 1
[ -e ran ] || fail "the run's own line did not run: $(cat err)"

begin "a launch line longer than the program writes"
printf '#!/bin/sh\ntouch ran\n' >m.bat
{ printf 'm.bat 1 '; head -c 1048576 /dev/zero | tr '\0' a; printf '\r\n'; } >plan/1.launch
echo 0 >plan/1.rc
run m.bat
expect_rc 4
[ ! -e ran ] || fail "the long line ran"

begin "two wrappers in one directory"
printf '#!/bin/sh\necho "$1" >>"$2"\n' >m.bat
mkdir a b
for n in 1 2 3 4 5 6 7 8 9 10; do
    printf 'm.bat %s a.log\r\n' "$n" >"a/$n.launch"
    echo 0 >"a/$n.rc"
    printf 'm.bat %s b.log\r\n' "$n" >"b/$n.launch"
    echo 0 >"b/$n.rc"
done
FAKE=$dir/a "$wrapper" --program "$work/ruxmenu" m.bat </dev/null >/dev/null 2>&1 &
first=$!
FAKE=$dir/b "$wrapper" --program "$work/ruxmenu" m.bat </dev/null >/dev/null 2>&1
wait "$first"
[ "$(tr '\n' ' ' <a.log)" = "1 2 3 4 5 6 7 8 9 10 " ] || fail "a ran [$(tr '\n' ' ' <a.log)]"
[ "$(tr '\n' ' ' <b.log)" = "1 2 3 4 5 6 7 8 9 10 " ] || fail "b ran [$(tr '\n' ' ' <b.log)]"

# --- The program's reader decides what runs ---------------------------------------

# Locales made for the tests, so that they need none installed.
locales=$work/locales
mkdir -p "$locales"
if command -v localedef >/dev/null; then
    for l in ja_JP.UTF-8:UTF-8 ja_JP.EUC-JP:EUC-JP en_US.UTF-8:UTF-8; do
        localedef -i "${l%%.*}" -f "${l#*:}" "$locales/${l%%:*}" >/dev/null 2>&1
    done
fi
# Whether locale $1 can be used here (LOCPATH=$locales set for the ja ones).
usable_locale() {
    case $1 in
    ja_* | en_US*) [ "$(LOCPATH=$locales LC_ALL=$1 locale charmap 2>/dev/null)" = "${1#*.}" ] ;;
    *) [ "$(LC_ALL=$1 locale charmap 2>/dev/null)" = "${1#*.}" ] || [ "$1" = C ] ;;
    esac
}
# Runs the wrapper's --run under locale $1 with the rest as arguments.
run_under() {
    loc=$1
    shift
    LOCPATH=$locales LC_ALL=$loc "$wrapper" --program "$real" --run "$@" </dev/null >out 2>err
    rc=$?
}

x95=$(printf '%95s' '' | tr ' ' x)
kana47=$(i=0; while [ "$i" -lt 47 ]; do printf '\343\201\202'; i=$((i + 1)); done)
x94=$(printf '%94s' '' | tr ' ' x)
# The menu files of the block cases, by name.
write_reader_menu() {
    case $1 in
    # ":2 Shown two" begins the second 99-byte piece of its line: an entry.
    piece) printf 'REM %s:2 Shown two\necho shown-two\n:2 Real two\nREM ?=never asked\necho real-two\n' "$x95" ;;
    # The countdown runs to the last ":_SLEEP n".
    sleep2) printf ':_SLEEP 1\necho first\n:_SLEEP 2\necho second\n:1 one\necho one\n' ;;
    # Shift-JIS whose only bytes above 0x7F are the last ones, or mid-file.
    sjis_tail) printf ':1 one\nprintf %%s \261' ;;
    sjis_tail3) printf ':1 one\nprintf %%s \261\262\263' ;;
    sjis_mid) printf ':1 one\nprintf %%s \261\n:2 two\necho two\n' ;;
    # A label inside a long line ends the block before that line: no half line runs.
    midline) printf ':1 one\necho %s:2 two\necho after\n:3 three\n' "$x94" ;;
    utf8) printf ':1 %s\nprintf %%s %s\n' "$hyouji_utf8" "$nihongo_utf8" ;;
    # UTF-8: the pieces are cut by the converted bytes, 47 kana and "echo " are 99.
    utf8_piece) printf 'echo %s:2 two\necho u2\n:2 later\necho later\n' "$kana47" ;;
    sjis) printf ':1 %s\nprintf %%s %s\n' "$hyouji_sjis" "$nihongo_sjis" ;;
    esac
}

begin "blocks found by the program's reader"
# menu|key|locale|expected output (printf format); "note": no commands.
while IFS='|' read -r menu key loc expected; do
    usable_locale "$loc" || { skip "block of $menu under $loc: no such locale"; continue; }
    write_reader_menu "$menu" >"$menu.bat"
    run_under "$loc" "$menu.bat" "$key"
    [ "$rc" -eq 0 ] || fail "$menu $key: exit code $rc: $(cat err)"
    if [ "$expected" = note ]; then
        [ ! -s out ] && grep -q 'has no commands' err || fail "$menu $key: ran [$(cat out)] $(cat err)"
        continue
    fi
    printf "$expected" >expected
    cmp -s expected out || fail "$menu $key under $loc printed [$(od -An -c out)], expected [$(od -An -c expected)]"
done <<'EOF'
piece|2|C|shown-two\n
sleep2|_SLEEP|C|second\n
sjis_tail|1|C.UTF-8|\357\275\261
sjis_tail3|1|C.UTF-8|\357\275\261\357\275\262\357\275\263
sjis_mid|1|C.UTF-8|\357\275\261
sjis_mid|1|ja_JP.UTF-8|\357\275\261
midline|1|C|note
midline|2|C|after\n
utf8|1|ja_JP.EUC-JP|\306\374\313\334\270\354
sjis|1|ja_JP.EUC-JP|\306\374\313\334\270\354
sjis|1|C|\223\372\226\173\214\352
utf8_piece|2|C.UTF-8|u2\n
EOF

begin "the header's G= as the program reads it"
# 47 kana: 99 bytes of "REM a..." in Shift-JIS, so ":x" starts a piece and
# ends the header; "REM G=gdir/" is no setting then.
mkdir gdir
printf 'REM a%s:x\nREM G=gdir/\n:1 one\necho one\n' "$kana47" >g.bat
launch 1 0 "g.bat 1 "
run g.bat
expect_rc 1
[ "$(cat out)" = one ] || fail "the entry printed [$(cat out)] $(cat err)"
[ -f plan/1.private ] || fail "no private launch directory: the wrapper read a G= the program does not"
[ ! -e gdir/_t.bat ] && [ ! -e _T.BAT ] || fail "a launch file was left behind"

# Option words in Shift-JIS, converted once each, a '?' for each character
# that has no form: locale|word (printf format)|expected (printf format).
begin "option words converted once"
while IFS='|' read -r loc word expected; do
    usable_locale "$loc" || { skip "option words under $loc: no such locale"; continue; }
    printf "rec.sh 2 $word\\r\\n" >plan/1.launch
    echo 0 >plan/1.rc
    rm -f plan/runs calls call1
    LOCPATH=$locales LC_ALL=$loc "$wrapper" --program "$work/ruxmenu" </dev/null >out 2>err
    printf "2\\n$expected\\n" >expected
    cmp -s expected call1 || fail "$word under $loc gave [$(od -An -c call1)], expected [$(od -An -c expected)]"
done <<'EOF'
C.UTF-8|\202\240\202|\343\201\202?
C.UTF-8|xyz\202\240\375|xyz\343\201\202?
ja_JP.UTF-8|\202\240\202|\343\201\202?
ja_JP.EUC-JP|ab\207\100cd|ab?cd
ja_JP.EUC-JP|\223\372\226\173|\306\374\313\334
C|\202\240\202|\202\240\202
EOF
# At the 255-byte limit: 126 kana, 'a', a lead byte cut off.
if usable_locale C.UTF-8; then
    long_sjis=$(i=0; while [ "$i" -lt 126 ]; do printf '\202\240'; i=$((i + 1)); done)
    long_utf8=$(i=0; while [ "$i" -lt 126 ]; do printf '\343\201\202'; i=$((i + 1)); done)
    launch 1 0 "rec.sh 2 ${long_sjis}a$(printf '\202')"
    rm -f plan/runs calls call1
    run_in C.UTF-8
    expect_call 1 "2
${long_utf8}a?"
fi

# Our own messages: Japanese in the locale's codeset under a Japanese locale,
# from the build tree's catalog (beside the program); English otherwise.
# locale|arguments (split at blanks)|exit code|standard error (printf
# format, UTF-8; converted to the locale's codeset).
begin "messages in the user's language"
printf ':1 one\n:5 five\n' >m.bat
RUXMENU_LOCALEDIR=${real%/*}/locale
export RUXMENU_LOCALEDIR
while IFS='|' read -r loc words code expected; do
    usable_locale "$loc" || { skip "messages under $loc: no such locale"; continue; }
    # shellcheck disable=SC2086  # the words of the case
    LOCPATH=$locales LC_ALL=$loc "$wrapper" --program "$real" $words </dev/null >out 2>err
    rc=$?
    case $loc in
    *EUC-JP) printf "$expected" | iconv -f UTF-8 -t EUC-JP >expected ;;
    *) printf "$expected" >expected ;;
    esac
    [ "$rc" -eq "$code" ] || fail "$words under $loc: exit code $rc, expected $code"
    cmp -s expected err || fail "$words under $loc said [$(od -An -c err)], expected [$(od -An -c expected)]"
done <<'EOF'
C|nosuch.bat|66|ruxmenu-run: menu file nosuch.bat: no such file\n
C.UTF-8|nosuch.bat|66|ruxmenu-run: menu file nosuch.bat: no such file\n
en_US.UTF-8|nosuch.bat|66|ruxmenu-run: menu file nosuch.bat: no such file\n
ja_JP.UTF-8|nosuch.bat|66|ruxmenu-run: \343\203\241\343\203\213\343\203\245\343\203\274\343\203\225\343\202\241\343\202\244\343\203\253 nosuch.bat: \343\201\202\343\202\212\343\201\276\343\201\233\343\202\223\n
ja_JP.EUC-JP|nosuch.bat|66|ruxmenu-run: \343\203\241\343\203\213\343\203\245\343\203\274\343\203\225\343\202\241\343\202\244\343\203\253 nosuch.bat: \343\201\202\343\202\212\343\201\276\343\201\233\343\202\223\n
C|--run nosuch.bat 1|66|ruxmenu-run: menu file nosuch.bat: no such file\n
C|--run . 1|66|ruxmenu-run: menu file .: is a directory\n
C|--launch-file=|64|ruxmenu-run: empty launch file path\n
ja_JP.UTF-8|--launch-file=|64|ruxmenu-run: \350\265\267\345\213\225\343\203\225\343\202\241\343\202\244\343\203\253\343\201\256\343\203\221\343\202\271\343\201\214\347\251\272\343\201\247\343\201\231\n
C|--run m.bat 5|0|ruxmenu-run: entry 5 of m.bat has no commands\n
ja_JP.UTF-8|--run m.bat 5|0|ruxmenu-run: \351\240\205\347\233\256 5 (\343\203\241\343\203\213\343\203\245\343\203\274\343\203\225\343\202\241\343\202\244\343\203\253 m.bat) \343\201\253\343\201\257\343\202\263\343\203\236\343\203\263\343\203\211\343\201\214\343\201\202\343\202\212\343\201\276\343\201\233\343\202\223\n
ja_JP.EUC-JP|--run m.bat 5|0|ruxmenu-run: \351\240\205\347\233\256 5 (\343\203\241\343\203\213\343\203\245\343\203\274\343\203\225\343\202\241\343\202\244\343\203\253 m.bat) \343\201\253\343\201\257\343\202\263\343\203\236\343\203\263\343\203\211\343\201\214\343\201\202\343\202\212\343\201\276\343\201\233\343\202\223\n
EOF
if usable_locale ja_JP.UTF-8; then
    LOCPATH=$locales LC_ALL=ja_JP.UTF-8 "$wrapper" --help >out 2>err
    printf '\344\275\277\343\201\204\346\226\271: ruxmenu-run [--keep-screen]' >expected
    [ "$(head -c "$(wc -c <expected)" out)" = "$(cat expected)" ] ||
        fail "--help under ja_JP.UTF-8 printed [$(head -n 1 out)]"
    # The catalog is read in the program: no command on PATH is needed for it.
    PATH=/nonexistent LOCPATH=$locales LC_ALL=ja_JP.UTF-8 "$wrapper" --launch-file= </dev/null >out 2>err
    rc=$?
    printf 'ruxmenu-run: \350\265\267\345\213\225\343\203\225\343\202\241\343\202\244\343\203\253\343\201\256\343\203\221\343\202\271\343\201\214\347\251\272\343\201\247\343\201\231\n' >expected
    [ "$rc" -eq 64 ] && cmp -s expected err || fail "without a PATH: exit code $rc, [$(cat err)]"
fi
LC_ALL=C "$wrapper" --help >out 2>err
[ "$(head -n 1 out)" = "usage: ${wrapper##*/} [--keep-screen] [--launch-file PATH] [--program PATH]" ] ||
    fail "--help under C printed [$(head -n 1 out)]"
# Both --help texts fit an 80-column terminal, in English and in Japanese.
for loc in C ja_JP.UTF-8; do
    usable_locale "$loc" || continue
    for help_of in "$wrapper" "$real"; do
        LOCPATH=$locales LC_ALL=$loc "$help_of" --help >out 2>err
        width=$(LC_ALL=C.UTF-8 wc -L <out)
        [ "$width" -le 79 ] || fail "${help_of##*/} --help under $loc is $width columns wide"
    done
done
unset RUXMENU_LOCALEDIR

# --- Menu file names: every byte counts, and is counted --------------------------

nl='
'
kana80=$(i=0; while [ "$i" -lt 80 ]; do printf '\343\202\242'; i=$((i + 1)); done)
options150=$(printf '%150s' '' | tr ' ' o)
for kind in cr newline "leading newline" kana; do
    begin "menu file name with $kind"
    case $kind in
    cr) menu_name=$(printf 'cr\r.bat') line_name=$menu_name decoy=cr.bat ;;
    newline) menu_name="nl$nl.bat" line_name="nl$(printf '\r')$nl.bat" decoy=nl ;;
    "leading newline") menu_name="${nl}lead.bat" line_name="$(printf '\r')${nl}lead.bat" decoy=lead.bat ;;
    kana) menu_name=$kana80.bat line_name=$menu_name decoy=x.bat ;;
    esac
    printf ':1 one\necho "right $#"\n' >"$menu_name"
    printf ':1 one\necho decoy\n' >"$decoy"
    # As the program writes it: the name, each line feed in it as CR LF.
    printf '%s 1 %s\r\n' "$line_name" "$options150" >plan/1.launch
    echo 0 >plan/1.rc
    run "$menu_name"
    expect_rc 1
    [ "$(cat out)" = "right 1" ] || fail "the entry printed [$(cat out)] $(cat err)"
done

# --- Handing the block over -------------------------------------------------------

begin "a block that cannot be written whole never runs"
{
    printf ':1 one\n'
    i=0
    while [ "$i" -lt 2000 ]; do printf '# filler line %s\n' "$i"; i=$((i + 1)); done
    printf 'rm -f "$RUXMENU_DIR/keep.txt.bak"\n'
} >big.bat
: >keep.txt
: >keep.txt.bak
# A file size limit of a few KiB on the private directory's files.
(ulimit -f 8 && LC_ALL=C "$wrapper" --program "$real" --run big.bat 1 </dev/null >out 2>err)
rc=$?
[ "$rc" -ne 0 ] || fail "exit code 0"
[ -e keep.txt ] && [ -e keep.txt.bak ] || fail "a cut block ran"
grep -q 'handed over whole' err || fail "no plain message: $(cat err)"
# A TMPDIR on a file system that holds the launch file but not the block
# (a private mount, so nothing outlives the case; root only).
mkdir small
if unshare -m sh -c 'mount -t tmpfs -o size=12k tmpfs small' 2>/dev/null; then
    launch 1 0 "big.bat 1 "
    unshare -m sh -c 'mount -t tmpfs -o size=12k tmpfs small &&
        TMPDIR=$PWD/small LC_ALL=C "$@" </dev/null >out 2>err' sh "$wrapper" --program "$work/ruxmenu" big.bat
    rc=$?
    expect_rc 1
    [ -e keep.txt ] && [ -e keep.txt.bak ] || fail "a cut block ran on a full file system"
    grep -q 'handed over whole' err || fail "no plain message on a full file system: $(cat err)"
else
    skip "a full file system: no private tmpfs mount (not root)"
fi
# The program's side: a full device is a failure, with a message.
"$real" --block big.bat 1 >/dev/full 2>err
rc=$?
[ "$rc" -eq 1 ] && grep -q 'No space' err || fail "--block to a full device: $rc $(cat err)"

# --- TMPDIR ------------------------------------------------------------------------

# TMPDIR value|whether the private directory is made in it.
while IFS='|' read -r tmp inside; do
    begin "TMPDIR '$tmp'"
    case $tmp in
    missing*) ;;
    *) mkdir -p -- "./$tmp" ;;
    esac
    launch 1 0 "rec.sh 1 "
    TMPDIR=$tmp "$wrapper" --program "$work/ruxmenu" </dev/null >out 2>err
    rc=$?
    expect_rc 1
    [ "$(calls)" -eq 1 ] || fail "the entry did not run: $(cat err)"
    private=$(cat plan/1.private 2>/dev/null)
    if [ "$inside" = yes ]; then
        case $private in
        "./$tmp"/ruxmenu-run.*) ;;
        *) fail "private launch file $private" ;;
        esac
    else
        case $private in
        /tmp/ruxmenu-run.*) ;;
        *) fail "private launch file $private" ;;
        esac
        grep -q 'using /tmp' err || fail "no note: $(cat err)"
    fi
done <<EOF
-leading dash|yes
with  blanks |yes
$nihongo_utf8|yes
missing directory|no
EOF

# --- A launch file shared on purpose --------------------------------------------------

begin "two runs sharing one launch file"
printf 'REM G=./\n:1 one\necho "$1" >>ran.log\n' >g.bat
FAKE_LAUNCH=_t.bat
launch 1 0 "g.bat 1 first"
: >plan/1.wait
"$wrapper" --program "$work/ruxmenu" g.bat </dev/null >out 2>err &
first=$!
tries=0
while [ ! -s plan/pid ] && [ "$tries" -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
mkdir second
FAKE=$dir/second "$wrapper" --program "$work/ruxmenu" g.bat </dev/null >out2 2>err2
rc=$?
expect_rc 4
grep -q 'another run uses the launch file' err2 || fail "no clear refusal: $(cat err2)"
[ ! -s second/runs ] || fail "the second run showed its menu"
: >plan/go
wait "$first"
rc=$?
expect_rc 1
[ "$(cat ran.log 2>/dev/null)" = first ] || fail "the first run ran [$(cat ran.log 2>/dev/null)] $(cat err)"

# Two launch files in one directory are two runs' own: neither refuses the other.
begin "two launch files in one directory"
printf ':1 one\necho "$1" >>ran.log\n' >g.bat
FAKE_LAUNCH=one.bat
launch 1 0 "g.bat 1 first"
: >plan/1.wait
"$wrapper" --program "$work/ruxmenu" --launch-file one.bat g.bat </dev/null >out 2>err &
first=$!
tries=0
while [ ! -s plan/pid ] && [ "$tries" -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
mkdir second
printf 'g.bat 1 second\r\n' >second/1.launch
echo 0 >second/1.rc
FAKE=$dir/second FAKE_LAUNCH=two.bat "$wrapper" --program "$work/ruxmenu" --launch-file two.bat g.bat </dev/null >out2 2>err2
rc=$?
expect_rc 1
: >plan/go
wait "$first"
rc=$?
expect_rc 1
[ "$(sort ran.log 2>/dev/null | tr '\n' ' ')" = "first second " ] || fail "the runs ran [$(tr '\n' ' ' <ran.log)]: $(cat err2)"

# --- The terminal's finding, from the first start to the next ---------------------

# The first start notes what it found; the next are handed it, and the typed
# words are converted for it (UTF-8 under C here); an entry sees nothing of it.
begin "the first start's finding serves the next starts"
tokyo_sjis=$(printf '\223\214\213\236')
echo utf8 >plan/1.finding
launch 1 0 "rec.sh 1 $tokyo_sjis"
launch 2 0 "rec.sh 2 $tokyo_sjis"
run_in C
expect_rc 1
[ "$(cat plan/1.terminal)" = "unset note" ] || fail "first start given [$(cat plan/1.terminal)]"
for n in 2 3; do
    [ "$(cat plan/$n.terminal)" = "utf8 " ] || fail "start $n given [$(cat plan/$n.terminal)]"
done
for n in 1 2; do
    expect_call "$n" "$n
$(printf '\346\235\261\344\272\254')"
    [ "$(cat terminal$n)" = "unset " ] || fail "entry $n saw [$(cat terminal$n)]"
done

begin "a finding set by the user stands"
echo utf8 >plan/1.finding
launch 1 0 "rec.sh 1 $tokyo_sjis"
RUXMENU_TERMINAL=sjis run_in C.UTF-8
expect_rc 1
for n in 1 2; do
    [ "$(cat plan/$n.terminal)" = "sjis " ] || fail "start $n given [$(cat plan/$n.terminal)]"
done
expect_call 1 "1
$tokyo_sjis"
[ "$(cat terminal1)" = "sjis " ] || fail "the entry saw [$(cat terminal1)]"

# --- Signals reach the program ---------------------------------------------------

# Every signal that would end the wrapper reaches the program first.
for sig in TERM HUP INT USR1 USR2 QUIT ALRM PIPE; do
    begin "SIG$sig is passed on to the program"
    : >plan/1.wait
    # Started as from an interactive shell: SIGINT and SIGQUIT not ignored.
    env --default-signal=INT,QUIT "$wrapper" --program "$work/ruxmenu" </dev/null >out 2>err &
    wrapper_pid=$!
    tries=0
    while [ ! -s plan/pid ] && [ "$tries" -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
    kill -"$sig" "$wrapper_pid"
    tries=0
    while kill -0 "$wrapper_pid" 2>/dev/null && [ "$tries" -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
    if kill -0 "$wrapper_pid" 2>/dev/null; then
        fail "the wrapper did not end"
        : >plan/go
    fi
    wait "$wrapper_pid"
    rc=$?
    [ "$(cat plan/signals 2>/dev/null)" = "$sig" ] || fail "the program got [$(cat plan/signals 2>/dev/null)]"
    expect_rc 9
    ! kill -0 "$(cat plan/pid)" 2>/dev/null || fail "the program was left running"
done

# --- The screen before each start and at the end ---------------------------------

# The clears in the typescript: $2 of them without a setting that keeps the
# screen ($1 empty), none with one.
expect_clears() {
    clears=$(LC_ALL=C grep -a -o "$(printf '\033')\[H$(printf '\033')\[2J" typescript | wc -l)
    if [ -z "$1" ]; then
        [ "$clears" -eq "$2" ] || fail "$clears clears, expected one before each start and one at the end"
    else
        [ "$clears" -eq 0 ] || fail "$clears clears with $1"
    fi
}

for keep in "" --keep-screen; do
    begin "screen cleared ${keep:-by default}"
    printf '#!/bin/sh\nexit 0\n' >m.bat
    launch 1 0 "m.bat 1 "
    quits 2 1
    TERM=xterm script -qfec "'$wrapper' --program '$work/ruxmenu' $keep m.bat </dev/null" typescript >/dev/null 2>&1
    expect_clears "$keep" 3
done

# A submenu, opened by a block or by a script, keeps the screen as the menu
# that opened it does; RUXMENU_KEEP_SCREEN=1 stands for the option.
for opener in '#!/bin/sh' ':1 sub'; do
    for keep in "" --keep-screen RUXMENU_KEEP_SCREEN=1; do
        begin "a submenu opened by [$opener] clears the screen as its menu does (${keep:-by default})"
        printf '%s\n"$RUXMENU_RUN" --submenu sub.bat\n' "$opener" >m.bat
        printf ':1 x\necho x-ran >>trail\n' >sub.bat
        launch 1 0 "m.bat 1 "
        launch 2 0 "sub.bat 1"
        quits 3 1
        case $keep in
        *=*) setting=$keep option= ;;
        *) setting= option=$keep ;;
        esac
        SHELL=/bin/sh TERM=xterm script -qfec "env $setting '$wrapper' --program '$work/ruxmenu' $option m.bat </dev/null" typescript >/dev/null 2>&1
        [ "$(runs)" -eq 3 ] && [ "$(cat trail 2>/dev/null)" = x-ran ] || fail "$(runs) runs, the submenu's entry: [$(cat trail 2>/dev/null)]"
        expect_clears "$keep" 4
    done
done

# --- Submenus -------------------------------------------------------------------

begin "a submenu goes back to the menu that opened it, where it was left"
printf ':1 sub\n"$RUXMENU_RUN" --submenu sub.bat\necho after >>trail\n:2 plain\necho plain >>trail\n' >m.bat
printf ':1 x\necho x\n:9 back\nexit 99\n' >sub.bat
launch 1 0 "m.bat 1"
echo "0 1" >plan/1.state
quits 2 5                  # Esc in the submenu
launch 3 0 "m.bat 1"
echo "0 1" >plan/3.state
launch 4 0 "sub.bat 9"     # the submenu's back entry
launch 5 0 "m.bat 2"
quits 6 1
run m.bat
expect_rc 1
[ "$(runs)" -eq 6 ] || fail "$(runs) runs, expected 6"
[ "$(cat plan/1.submenu plan/2.submenu plan/3.submenu plan/4.submenu plan/5.submenu | tr '\n' /)" = "/1//1//" ] ||
    fail "told a submenu: $(cat plan/*.submenu | tr '\n' /)"
[ "$(cat plan/3.resumed 2>/dev/null)" = "0 1" ] || fail "not resumed after Esc in the submenu"
[ "$(cat plan/5.resumed 2>/dev/null)" = "0 1" ] || fail "not resumed after the submenu's back entry"
[ ! -e plan/6.resumed ] || fail "a plain entry's next start was resumed"
[ ! -e plan/2.resumed ] && [ ! -e plan/4.resumed ] || fail "a submenu started with its parent's state"
[ "$(tr '\n' / <trail)" = "after/after/plain/" ] || fail "the blocks went on as [$(tr '\n' / <trail)]"
[ "$(sed 's|/_t.bat$||' plan/1.private)" != "$(sed 's|/_t.bat$||' plan/2.private)" ] ||
    fail "the submenu shares its parent's launch directory"

# After a submenu came back, the block's code is that of what it ran after
# the submenu: a failure there is reported (and waited for on a terminal),
# a success is not, whatever the mode.
while IFS='|' read -r code mode reported; do
    begin "a block that ends with $code after its submenu came back, --pause $mode"
    printf ':1 sub\n"$RUXMENU_RUN" --submenu sub.bat\nexit %s\n' "$code" >m.bat
    printf ':1 x\necho x\n' >sub.bat
    launch 1 0 "m.bat 1"
    quits 2 5                  # Esc in the submenu
    quits 3 1
    run --pause "$mode" m.bat
    expect_rc 1
    [ "$(runs)" -eq 3 ] || fail "$(runs) runs, expected 3"
    [ "$(grep -c "\[1\] sub: exit status" err)" -eq "$reported" ] || fail "reported [$(cat err)], expected $reported lines"
done <<'EOF'
3|failure|1
3|always|1
0|always|0
3|never|0
EOF

for opener in ':1 sub' '#!/bin/sh'; do
    begin "a submenu opened by [$opener] pauses and runs its blocks as the menu that opened it"
    printf '%s\n"$RUXMENU_RUN" --submenu sub.bat\n' "$opener" >m.bat
    printf ':1 shell\necho "${BASH_VERSION:+bash}" >>shells; exit 3\n' >sub.bat
    launch 1 0 "m.bat 1"
    launch 2 0 "sub.bat 1"
    quits 3 1
    RUXMENU_PAUSE=always RUXMENU_SHELL=sh run --pause never --shell bash m.bat
    expect_rc 1
    [ "$(cat shells 2>/dev/null)" = bash ] || fail "the submenu's block ran under [$(cat shells 2>/dev/null)], not bash"
    ! grep -q 'exit status 3' err || fail "the submenu paused, or reported, against --pause never: $(cat err)"
done

begin "an end in a submenu eight deep ends every menu of the stack"
printf ':1 sub\n"$RUXMENU_RUN" --submenu sub.bat\n' >m.bat
printf ':1 deeper\n"$RUXMENU_RUN" --submenu sub.bat\n' >sub.bat
launch 1 0 "m.bat 1"
for n in 2 3 4 5 6 7 8 9; do launch "$n" 0 "sub.bat 1"; done
quits 10 1                 # Ctrl-C, nine menus deep
run m.bat
expect_rc 1
[ "$(runs)" -eq 10 ] || fail "$(runs) runs, expected 10: the stack went on"
[ "$(cat plan/10.submenu)" = 1 ] || fail "the deepest menu was not told it is a submenu"
[ "$(sort -u plan/*.private | wc -l)" -eq 10 ] || fail "the menus of the stack share launch directories"

# A submenu whose header names its parent's launch directory: the parent's
# lock of it is the submenu's too; the launch file is the submenu's while it runs.
begin "a submenu in its parent's launch directory"
mkdir shared
printf 'REM G=shared/\n:1 sub\n"$RUXMENU_RUN" --submenu sub.bat\necho after >>trail\n' >m.bat
printf 'REM G=shared/\n:1 x\necho sub-x >>trail\n' >sub.bat
FAKE_LAUNCH=shared/_t.bat
launch 1 0 "m.bat 1"
launch 2 0 "sub.bat 1"
quits 3 5                  # Esc in the submenu
quits 4 1
run m.bat
expect_rc 1
[ "$(runs)" -eq 4 ] || fail "$(runs) runs, expected 4: $(cat err)"
[ "$(tr '\n' / <trail 2>/dev/null)" = "sub-x/after/" ] || fail "the blocks ran [$(tr '\n' / <trail 2>/dev/null)]: $(cat err)"

# Each menu of a stack names its directory as it was named, never with a
# "./" more at each level.
begin "RUXMENU_DIR in a stack of submenus"
for n in 1 2 3; do
    printf ':1 deeper\necho "$RUXMENU_DIR" >>dirs\n"$RUXMENU_RUN" --submenu "$RUXMENU_DIR/m%s.bat"\n' "$((n + 1))" >"m$n.bat"
done
printf ':1 last\necho "$RUXMENU_DIR" >>dirs\n' >m4.bat
# Each launch line names its menu as the menu was named, as the program writes it.
launch 1 0 "m1.bat 1"
for n in 2 3 4; do launch "$n" 0 "./m$n.bat 1"; done
quits 5 1
run m1.bat
expect_rc 1
[ "$(tr '\n' ' ' <dirs 2>/dev/null)" = ". . . . " ] || fail "RUXMENU_DIR [$(tr '\n' ' ' <dirs 2>/dev/null)]"

# Words that are no option of ours and no menu file are refused with the
# usage, never taken for a menu file; the program is not started.
begin "unknown options"
for option in --bogus -v --keep-screen=1 --pause-always -x; do
    run "$option" m.bat
    expect_rc 64
    grep -q '^usage: ' err || fail "$option: no usage: $(cat err)"
    [ "$(runs)" -eq 0 ] || fail "$option: the program ran"
done

# ^Z reaches the menu and the wrapper at once; the wrapper stops once the
# menu has stopped, however long the menu takes to give the terminal back.
begin "a menu slow to stop on Ctrl-Z"
printf '#!/bin/sh\ncase $1 in --*) exec "$REAL_RUXMENU" "$@" ;; esac\n' >slow.sh
# SIGSTOP: a stop signal from the keyboard would be dropped where the
# tests' process group has no parent in the session (under ctest).
printf 'trap '"'"'sleep 1.5; kill -STOP $$'"'"' TSTP\necho $$ >"$FAKE/pid"\n' >>slow.sh
printf 'while [ ! -f "$FAKE/go" ]; do sleep 0.05; done\nexit 7\n' >>slow.sh
chmod +x slow.sh
"$wrapper" --program "$dir/slow.sh" </dev/null >out 2>err &
wrapper_pid=$!
tries=0
while [ ! -s plan/pid ] && [ "$tries" -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
menu_pid=$(cat plan/pid)
kill -TSTP "$wrapper_pid" "$menu_pid"
state() { sed 's/.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null; }
tries=0
while [ "$(state "$wrapper_pid")" != T ] && [ "$tries" -lt 200 ]; do sleep 0.05; tries=$((tries + 1)); done
[ "$(state "$wrapper_pid")" = T ] && [ "$(state "$menu_pid")" = T ] ||
    fail "after Ctrl-Z: wrapper [$(state "$wrapper_pid")], menu [$(state "$menu_pid")]"
: >plan/go
kill -CONT "$wrapper_pid" "$menu_pid"
wait "$wrapper_pid"
rc=$?
expect_rc 7

# The caller's variables of any name change nothing of a confined run: its
# PATH is the fixed one, and nothing in the current directory runs.
begin "a caller's variables in a confined run"
if [ "$(id -u)" -ne 0 ] || ! command -v script >/dev/null; then
    skip "a caller's variables in a confined run: not root, or no script"
else
    printf '#!/bin/sh\ntouch "%s/planted-ran"\n' "$dir" >id
    chmod 755 id
    printf ':1 x\necho "$PATH" >"%s/path.out"\nid >/dev/null\n' "$dir" >m.bat
    SHELL=/bin/sh script -qfec "env PATH=.:/usr/bin:/bin confined_path=x system_directory=$dir own_group=1 \
        open_mark=$dir/mark script_names= '$wrapper' --program '$real' --confined --run '$dir/m.bat' 1" /dev/null \
        </dev/null >out 2>&1
    [ "$(cat path.out 2>/dev/null)" = /usr/local/bin:/usr/bin:/bin ] || fail "the entry's PATH [$(cat path.out 2>/dev/null)]: $(cat out)"
    [ ! -e planted-ran ] || fail "the id of the current directory ran"
    [ ! -e mark ] || fail "a caller's name reached the run"
fi

# --- The example files --------------------------------------------------------

begin "example menu file"
menu=$examples/menu.bat
iconv -f CP932 -t UTF-8 "$menu" >/dev/null 2>&1 || fail "menu.bat is not Shift-JIS"
if iconv -f UTF-8 -t UTF-8 "$menu" >/dev/null 2>&1; then fail "menu.bat is UTF-8, not Shift-JIS"; fi
! grep -q "$(printf '\r')" "$menu" || fail "menu.bat has CRs, which sh would choke on"
LC_ALL=C head -n 1 "$menu" | grep -q '^#!' && fail "menu.bat should be a menu of label blocks"
LC_ALL=C awk '
    /^:[0-9A-Z] / {
        if (seen[substr($0, 2, 1)]++) { print "key " substr($0, 2, 1) " twice"; bad = 1 }
        if (substr($0, 2, 1) ~ /[A-Z]/ && length($0) > 22) { print "line " NR " is cut on the A-Z page"; bad = 1 }
    }
    /^:/ { label = 1 }
    /^REM / && !label { header = 1 }
    END { if (!header) print "no header lines"; exit bad || !header }' "$menu" >awk.out || fail "$(cat awk.out)"
LC_ALL=C grep -q '^:_SLEEP [1-9]' "$menu" || fail "no sleep line"
LC_ALL=C grep -q '^REM 24$' "$menu" || fail "no REM 24 line"
LC_ALL=C grep -q '^REM ?=' "$menu" || fail "no option prompt"
# Every entry and the screen saver finish on their own, an unknown key with
# the code for no such entry; the quit entries end the loop. Entries that leave the menu above their output
# (REM 24) never clear the screen; the others start on a clear screen.
quit=
for key in $(LC_ALL=C sed -n 's/^:\([0-9A-Z]\) .*/\1/p' "$menu") _SLEEP X; do
    timeout 60 "$wrapper" --program "$real" --run "$menu" "$key" word </dev/null >out 2>err
    rc=$?
    # A submenu entry opens a menu, which input at its end ends (code 1).
    opens=$(LC_ALL=C awk -v k="$key" '$0 ~ "^:" k " " { on = 1; next } on && /^:/ { exit } on && /--submenu/ { print 1 }' "$menu")
    case $key:$rc:$opens in
    X:65: | [!X]*:0: | *:1:1) ;;
    *:99:) quit=$key ;;
    *) fail "entry $key ended with $rc: $(cat err)" ;;
    esac
    row24=$(LC_ALL=C awk -v k="$key" '$0 ~ "^:" k " " { on = 1; next } on && /^:/ { exit } on && /^REM 24$/ { print 1 }' "$menu")
    clears=$(LC_ALL=C grep -c "$(printf '\033')\[2J" out)
    case $key:$row24:$rc in
    _SLEEP:* | X:* | *:*:99 | *:*:1) ;;
    *:1:*) [ "$clears" -eq 0 ] || fail "entry $key clears the menu above its output" ;;
    *) [ "$clears" -ge 1 ] || fail "entry $key does not start on a clear screen" ;;
    esac
done
[ -n "$quit" ] || fail "no entry ends with the quit code"
[ -n "$(LC_ALL=C grep -l -e '--submenu' "$menu")" ] || fail "no entry opens a submenu"
# The submenu: Shift-JIS too, its title names the way back, an entry goes back.
sub=$examples/tools.bat
iconv -f CP932 -t UTF-8 "$sub" >/dev/null 2>&1 || fail "tools.bat is not Shift-JIS"
iconv -f CP932 -t UTF-8 "$sub" | grep -q '^REM TITLE=.*Esc' || fail "the submenu's title does not say how to go back"
LC_ALL=C "$wrapper" --program "$real" --run "$sub" 0 </dev/null >out
[ $? -eq 99 ] || fail "the submenu has no back entry"
cp "$menu" "$examples/date.dat" .
LC_ALL=C "$wrapper" --program "$real" --run menu.bat 2 2026/12/20 </dev/null >out
[ "$(grep -c ':2026/12/20:' out)" -eq 2 ] || fail "the search entry did not find today's lines: $(cat out)"

begin "example script menu"
menu=$examples/script.bat
iconv -f CP932 -t UTF-8 "$menu" >/dev/null 2>&1 || fail "script.bat is not Shift-JIS"
LC_ALL=C head -n 1 "$menu" | grep -q '^#!/bin/sh' || fail "script.bat does not begin with #!"
LC_ALL=C "$wrapper" --program "$real" --run "$menu" 2 'a b' c </dev/null >out
grep -q '\[a b\]$' out && grep -q '^\[c\]$' out || fail "the script did not get its words: $(cat out)"
LC_ALL=C "$wrapper" --program "$real" --run "$menu" 9 </dev/null >out
[ $? -eq 99 ] || fail "the quit entry of the script"
for key in 1 2; do
    LC_ALL=C "$wrapper" --program "$real" --run "$menu" $key w </dev/null >out
    LC_ALL=C grep -q "$(printf '\033')\[2J" out || fail "script entry $key does not start on a clear screen"
done
# A prompt of 5 bytes or fewer is not shown (the default one is): each is
# empty, the default on purpose, or longer.
LC_ALL=C awk '/^REM \?=/ && length($0) > 6 && length($0) <= 11 { print FILENAME ":" FNR ": prompt too short to show"; bad = 1 }
    END { exit bad }' "$examples/menu.bat" "$menu" >awk.out || fail "$(cat awk.out)"

begin "example schedule file"
dat=$examples/date.dat
iconv -f CP932 -t UTF-8 "$dat" >/dev/null 2>&1 || fail "date.dat is not Shift-JIS"
# Lines that count: flag, yyyy/mm/dd, separator; the others must fail column 0 or 1.
# Days off are the user's own choice: the example shows them in lines that
# do not count (";*yyyy/mm/dd:..."), each one that counts once the ';' goes.
well_formed='^[^0-9][0-9]...[^0-9][0-9][0-9][^0-9][0-9][0-9]([^0-9]|$)'
tr -d '\r' <"$dat" | LC_ALL=C awk -v well_formed="$well_formed" '
    /^[^0-9][0-9]/ && $0 !~ well_formed { print "malformed: " NR; bad = 1 }
    /^\*[0-9]/ { print "line " NR " makes a day off for everyone who uses the example"; bad = 1 }
    /^;\*[0-9]/ { if (substr($0, 2) ~ well_formed) days_off++; else { print "malformed day off: " NR; bad = 1 } }
    /^:20..\/..\/..:/ { n[substr($0, 1, 8)]++ }
    /^:2026\/12\/20:/ { today = 1 }
    END {
        if (!n[":2026/12"] || !n[":2027/01"]) { print "December or January missing"; bad = 1 }
        if (!days_off) { print "no example of a day off"; bad = 1 }
        if (!today) { print "nothing for 2026/12/20"; bad = 1 }
        exit bad
    }' >awk.out || fail "$(cat awk.out)"

# --- The real program ---------------------------------------------------------

# Counts the occurrences of the byte string $1 (a fixed string) in the typescript.
seen() {
    LC_ALL=C grep -a -o -F -e "$1" typescript 2>/dev/null | wc -l
}

# Waits up to 20 s until $1 has been seen $2 times.
await() {
    tries=0
    while [ "$(seen "$1")" -lt "$2" ]; do
        tries=$((tries + 1))
        # A minute: a busy machine, a sanitizer build and a faked clock slow it.
        if [ "$tries" -gt 600 ]; then
            fail "gave up waiting for '$1' number $2"
            return 1
        fi
        sleep 0.1
    done
}

esc=$(printf '\033')
frame="$esc[01;01H="
field=________________________________________
pause_text="back to the menu"
letters="[Q]:"

# The keys a user types, each when the screen is ready for it.
type_keys() {
    # The frame comes before the program's drain of type-ahead: a margin.
    await "$frame" 1 && sleep 0.3 && printf 0 &&
        await "$pause_text" 1 && printf '\n' &&
        await "$frame" 2 && sleep 0.3 && printf 4 &&
        await "$field" 1 && printf 'a*b  $(touch x) ; >y %sXY\b\b\r' "$nihongo_utf8" &&
        await "$pause_text" 2 && printf '\n' &&
        await "$frame" 3 && sleep 0.3 && printf '\t' &&
        await "$letters" 1 && sleep 0.3 && printf q
    # Keeps the terminal open until the wrapper has ended: at the end of
    # input ruxmenu would stop.
    await "wrapper-rc=" 1
}

if [ -z "$real" ]; then
    :
elif ! command -v script >/dev/null || ! command -v timeout >/dev/null; then
    skip "the real program: no script or timeout"
elif [ "$(LC_ALL=C.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
    skip "the real program: no C.UTF-8 locale"
else
    begin "example menu through the real program"
    cp "$examples/menu.bat" "$examples/date.dat" .
    type_keys | LC_ALL=C.UTF-8 TERM=xterm timeout 60 script -qfec \
        "'$wrapper' --program '$real' menu.bat; printf 'wrapper-%s\\n' rc=\$?" typescript >/dev/null
    [ "$(seen wrapper-rc=0)" -eq 1 ] || fail "the quit entry did not end the loop with 0"
    [ "$(seen "$(LC_ALL=C date '+%a %b')")" -ge 1 ] || fail "the date entry showed no date"
    for word in '[a*b]' '[$(touch]' '[x)]' '[;]' '[>y]' "[$nihongo_utf8]"; do
        [ "$(seen "$word")" -eq 1 ] || fail "the echo entry did not show $word"
    done
    [ ! -e x ] && [ ! -e y ] || fail "the option text ran something"
    [ ! -e _T.BAT ] || fail "the launch file was left behind"

    # The wrapper ended by a signal while the menu is shown: the program must
    # not stay behind drawing over the shell. SIGKILL cannot be passed on:
    # the program itself ends when its parent is gone.
    for sig in USR1 KILL; do
        begin "the wrapper ended by SIG$sig: the program ends too"
        cp "$examples/menu.bat" "$examples/date.dat" .
        # As from a shell that keeps the terminal: the wrapper is not the
        # session leader, whose end would hang the terminal up.
        printf '#!/bin/sh\nexec 3<&0\nout=$1\nshift\n"$@" 0<&3 3<&- &\necho $! >"$out"\nwhile [ ! -e stop ]; do sleep 0.1; done\n' >start.sh
        rm -f stop
        (while [ ! -e stop ]; do sleep 0.1; done) | LC_ALL=C.UTF-8 TERM=xterm timeout 60 script -qfec \
            "sh '$dir/start.sh' '$dir/wpid' '$wrapper' --program '$real' menu.bat" typescript >/dev/null &
        await "$frame" 1
        wpid=$(cat wpid 2>/dev/null)
        ppid=$(ps -o pid= --ppid "$wpid" 2>/dev/null | tr -d ' ' | head -n 1)
        if [ -z "$wpid" ] || [ -z "$ppid" ]; then
            fail "no wrapper or program to signal"
            [ -n "$wpid" ] && kill -TERM "$wpid" 2>/dev/null
            : >stop   # the loops above end only so
            wait
            continue
        fi
        kill -"$sig" "$wpid"
        tries=0
        while kill -0 "$ppid" 2>/dev/null && [ "$tries" -lt 1200 ]; do sleep 0.05; tries=$((tries + 1)); done
        if kill -0 "$ppid" 2>/dev/null; then
            fail "the program was left running after SIG$sig to the wrapper"
            kill -TERM "$ppid" 2>/dev/null
        fi
        kill -TERM "$wpid" 2>/dev/null
        : >stop
        wait
    done
fi

# --- The result of an entry on a terminal -------------------------------------------

pause_prompt="press a key for the menu"
# The wrapper in a terminal, its pid in wpid, the terminal's mode before and
# after it in tty.before and tty.after, its exit code in rc.txt. script runs
# the command with $SHELL, which the caller may have set to anything: sh here.
# A shell with job control gives the wrapper a process group of its own, so
# that Ctrl-C reaches the wrapper alone; here the shell around it shares the
# wrapper's group and only catches the signal (its children still get the
# default), or dash would die of Ctrl-C and take the terminal away.
in_terminal() {
    SHELL=/bin/sh TERM=xterm timeout 120 script -qfec "trap : INT QUIT; stty -g >tty.before; sh -c 'echo \$\$ >wpid; exec \"\$0\" \"\$@\"' '$wrapper' --program '$work/ruxmenu' $*; echo \$? >rc.txt; stty -g >tty.after" typescript >/dev/null 2>&1
}

# The keys' side runs in a subshell of its own: what it finds wrong is
# written down, and reported by check_feeder after the run.
feeder_fail() {
    echo "$*" >>feeder.fail
}
check_feeder() {
    [ ! -s feeder.fail ] || fail "$(tr '\n' ';' <feeder.fail)"
}

# Waits up to a minute for file $1.
await_file() {
    tries=0
    while [ ! -s "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 600 ] || { fail "gave up waiting for $1"; return 1; }
        sleep 0.1
    done
}

if ! command -v script >/dev/null || ! command -v timeout >/dev/null; then
    skip "the result of an entry on a terminal: no script or timeout"
else
    # A failure waits for one key, read without Enter; so does Ctrl-C,
    # which ends the entry; the menu is not shown meanwhile.
    begin "a failed entry waits for a key on a terminal"
    printf ':1 Copy\necho out-1\nexit 1\n:C sleeper\necho out-C\nsleep 60\n:0 fine\necho out-0\n' >m.bat
    launch 1 0 "m.bat 1 "
    launch 2 0 "m.bat C "
    launch 3 0 "m.bat 0 "
    {
        await "[1] Copy: exit status 1 - $pause_prompt" 1 && sleep 0.5 &&
            { [ "$(runs)" -eq 1 ] || feeder_fail "the menu came back before a key"; } && printf x &&
            await out-C 1 && sleep 0.5 && printf '\003' &&
            await "[C] sleeper: ended by SIGINT - $pause_prompt" 1 && sleep 0.5 &&
            { [ "$(runs)" -eq 2 ] || feeder_fail "the menu came back before a key after Ctrl-C"; } && printf y
        await_file rc.txt
    } | in_terminal m.bat
    check_feeder
    [ "$(cat rc.txt 2>/dev/null)" = 1 ] || fail "exit code [$(cat rc.txt 2>/dev/null)], expected 1"
    [ "$(runs)" -eq 4 ] || fail "the menu ran $(runs) times, expected 4"
    [ "$(seen "$pause_prompt")" -eq 2 ] || fail "$(seen "$pause_prompt") pauses, expected 2 (none after the entry that did not fail)"
    [ "$(seen out-0)" -eq 1 ] || fail "the last entry did not run"
    cmp -s tty.before tty.after || fail "the terminal's mode changed: $(cat tty.before) / $(cat tty.after)"

    # A signal while the wrapper waits for the key: the terminal's mode
    # comes back.
    begin "a signal during the pause"
    printf ':1 Copy\necho out-1\nexit 1\n' >m.bat
    launch 1 0 "m.bat 1 "
    {
        await "$pause_prompt" 1 && sleep 0.5 && kill -TERM "$(cat wpid)"
        await_file rc.txt
    } | in_terminal m.bat
    [ "$(cat rc.txt 2>/dev/null)" = 143 ] || fail "exit code [$(cat rc.txt 2>/dev/null)], expected 143"
    cmp -s tty.before tty.after || fail "the terminal's mode was left: $(cat tty.before) / $(cat tty.after)"
    [ "$(runs)" -eq 1 ] || fail "the menu came back"

    # --pause always: an entry that did not fail waits too.
    begin "--pause always on a terminal"
    printf ':0 fine\necho out-0\n' >m.bat
    launch 1 0 "m.bat 0 "
    {
        await "[0] fine: exit status 0 - $pause_prompt" 1 && sleep 0.5 &&
            { [ "$(runs)" -eq 1 ] || feeder_fail "the menu came back before a key"; } && printf x
        await_file rc.txt
    } | in_terminal --pause always m.bat
    check_feeder
    [ "$(cat rc.txt 2>/dev/null)" = 1 ] || fail "exit code [$(cat rc.txt 2>/dev/null)], expected 1"
    [ "$(runs)" -eq 2 ] || fail "the menu ran $(runs) times, expected 2"

    # --pause never: the menu comes back at once, as it always did.
    begin "--pause never on a terminal"
    printf ':1 Copy\necho out-1\nexit 1\n' >m.bat
    launch 1 0 "m.bat 1 "
    await_file rc.txt | in_terminal --pause never m.bat
    [ "$(cat rc.txt 2>/dev/null)" = 1 ] || fail "exit code [$(cat rc.txt 2>/dev/null)], expected 1"
    [ "$(runs)" -eq 2 ] || fail "the menu ran $(runs) times, expected 2"
    [ "$(seen "$pause_prompt")" -eq 0 ] && [ "$(seen "exit status")" -eq 0 ] || fail "a result line with --pause never"
fi

echo "$cases cases, $failures failures, $skipped parts skipped"
[ "$failures" -eq 0 ] || exit 1
# 77: CTest reports the test as skipped, since not all of it could run here.
[ "$skipped" -eq 0 ] || exit 77
