REM TITLE=ＲＵＸメニュー 見本
REM (a line "REM AZ" here would show the A-Z page first)
REM F=6
REM KC=15
REM W=0
REM TC=◆
REM
REM An example menu file for ruxmenu-run, in Shift-JIS.  Each ":X title"
REM label is an entry; only the lines under the chosen label, up to the
REM next label, run (with sh; REM lines are left out).  The option words
REM typed at the prompt are $1, $2, ...; RUXMENU_DIR is this file's
REM directory.  Exit code 99 ends ruxmenu-run.  Entry 8 opens the submenu
REM tools.bat ("ruxmenu-run --submenu FILE"; RUXMENU_RUN is the wrapper).
:0 日付と時刻を表示する
printf '\033[H\033[2J'
date
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:1 今月のカレンダー (画面の下から表示)
REM 24
# cal where it is installed (a fresh system has none), else the month from date.
if command -v cal >/dev/null 2>&1; then
    cal
else
    first=$(date '+%Y-%m-01')
    date '+      %Y-%m'
    echo ' Su Mo Tu We Th Fr Sa'
    weekday=$(date -d "$first" '+%w')
    last=$(date -d "$first +1 month -1 day" '+%d')
    printf "%$((weekday * 3))s" ''
    day=1
    while [ "$day" -le "$last" ]; do
        printf '%3d' "$day"
        [ $(((weekday + day) % 7)) -ne 0 ] || echo
        day=$((day + 1))
    done
    echo
fi
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:2 予定ファイルを検索する
REM ?=検索する言葉を入れてください
printf '\033[H\033[2J'
# The option words, joined by blanks, are one search text.
text=$(iconv -f CP932 "$RUXMENU_DIR/date.dat" 2>/dev/null || cat "$RUXMENU_DIR/date.dat")
if [ $# -eq 0 ]; then
    printf '%s\n' "$text" | tr -d '\r'
else
    printf '%s\n' "$text" | tr -d '\r' | grep -F -e "$*" || echo "not found: $*"
fi
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:3 ファイルの一覧 (場所を指定できます)
REM ?=ファイルかディレクトリの名前
printf '\033[H\033[2J'
ls -l -- "$@"
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:4 入力した言葉をそのまま表示する
REM ?=
printf '\033[H\033[2J'
# Each option word on a line of its own, exactly as it arrived.
for word do printf '[%s]\n' "$word"; done
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:5 予定ファイルを全部表示する
REM 24
iconv -f CP932 "$RUXMENU_DIR/date.dat" 2>/dev/null | tr -d '\r' || tr -d '\r' <"$RUXMENU_DIR/date.dat"
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:8 ツール (サブメニュー: Esc で戻る)
# A submenu: the menu of tools.bat over this one; Esc there comes back here.
"$RUXMENU_RUN" --submenu "$RUXMENU_DIR/tools.bat"
:9 メニューを終了する
exit 99
:A システム情報
printf '\033[H\033[2J'
uname -a
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:B ディスクの空き
printf '\033[H\033[2J'
df -h .
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:C ユーザー情報
printf '\033[H\033[2J'
id
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:Q 終了
exit 99

:_SLEEP 5
# Screen saver: the time wanders over a blank screen until a key is pressed.
if [ -t 0 ] && saved=$(stty -g 2>/dev/null); then
    trap 'stty "$saved"; printf "\033[0m\033[2J\033[H"' EXIT
    trap 'exit 0' INT
    stty -echo -icanon min 0 time 10
    while :; do
        now=$(date '+%H:%M:%S')
        s=${now##*:}
        s=${s#0}
        printf '\033[2J\033[%d;%dH%s' $((s % 20 + 2)) $((s * 13 % 60 + 5)) "$now"
        [ "$(dd bs=1 count=1 2>/dev/null | wc -c)" -eq 0 ] || break
    done
else
    date
fi
