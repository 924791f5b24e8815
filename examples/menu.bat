# Example ruxmenu menu file: a menu for ruxmenu and the sh script that runs
# its entries, in one Shift-JIS file.
#
# ruxmenu-run calls "sh menu.bat KEY OPTION-WORDS..." for the entry chosen and
# "sh menu.bat _SLEEP" for the screen saver.  The code below ends in "exit",
# so sh never reads the menu lines after it; ruxmenu skips this code as batch
# content and reads the "REM " header lines and the ":X title" labels.
# Above the exit line no line may begin with ":" (that ends ruxmenu's header)
# or with "REM " (a header line); keep this part ASCII, as sh reads it.
# Exit code 99 tells ruxmenu-run to stop.

here=${0%/*}
[ "$here" != "$0" ] || here=.
schedule=$here/date.dat
codeset=$(locale charmap 2>/dev/null)

# Shows a Shift-JIS file in the terminal's codeset, or as it is when iconv
# cannot convert it.
show_sjis() {
    if [ -n "$codeset" ] && text=$(iconv -f CP932 -t "$codeset" <"$1" 2>/dev/null); then
        printf '%s\n' "$text" | tr -d '\r'
    else
        tr -d '\r' <"$1"
    fi
}

pause() {
    printf '\n-- Enter: back to the menu -- '
    read -r answer || echo
}

key=$1
[ $# -eq 0 ] || shift
case $key in
0)
    date
    pause
    ;;
1)
    if command -v cal >/dev/null 2>&1; then cal; else date '+%Y-%m-%d'; fi
    pause
    ;;
2)
    # The option words, joined by blanks, are one search text.
    if [ $# -eq 0 ]; then
        show_sjis "$schedule"
    else
        show_sjis "$schedule" | grep -F -e "$*" || echo "not found: $*"
    fi
    pause
    ;;
3)
    ls -l -- "$@"
    pause
    ;;
4)
    # Each option word on a line of its own, exactly as it arrived.
    for word do printf '[%s]\n' "$word"; done
    pause
    ;;
5)
    show_sjis "$schedule"
    pause
    ;;
9 | Q)
    exit 99
    ;;
A)
    uname -a
    pause
    ;;
B)
    df -h .
    pause
    ;;
C)
    id
    pause
    ;;
_SLEEP)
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
    ;;
*)
    echo "no entry for key $key"
    pause
    ;;
esac
exit 0

REM TITLE=ＲＵＸメニュー 見本
REM (a line "REM AZ" here would show the A-Z page first)
REM F=6
REM KC=15
REM W=0
REM TC=◆
:0 日付と時刻を表示する
:1 今月のカレンダー (画面の下から表示)
REM 24
:2 予定ファイルを検索する
REM ?=検索する言葉を入れてください
:3 ファイルの一覧 (場所を指定できます)
REM ?=ファイルかディレクトリの名前
:4 入力した言葉をそのまま表示する
REM ?=
:5 予定ファイルを全部表示する
REM 24
:9 メニューを終了する
:A システム情報
:B ディスクの空き
:C ユーザー情報
:Q 終了

:_SLEEP 5
