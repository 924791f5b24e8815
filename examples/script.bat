#!/bin/sh
# An example menu file that is a script: its first line begins with "#!", so
# ruxmenu-run runs it whole, as "/bin/sh script.bat KEY OPTION-WORDS..." (or
# "/bin/sh script.bat _SLEEP").  The code ends in "exit", so sh never reads
# the menu lines after it; ruxmenu skips the code as batch content.  Above
# the exit line no line may begin with ":" or with "REM ".
key=$1
[ $# -eq 0 ] || shift
case $key in
1|2) printf '\033[H\033[2J' ;;   # a clean screen for the output
esac
case $key in
1) date ;;
2) for word do printf '[%s]\n' "$word"; done ;;
9) exit 99 ;;
_SLEEP) sleep 1 ;;
esac
printf '\n-- Enter: back to the menu -- '
read -r answer
exit 0

REM TITLE=スクリプトのメニュー
:1 日付と時刻
:2 入力した言葉を表示する
REM ?=表示する言葉
:9 終了
:_SLEEP 10
