REM TITLE=ツール  [Esc] 戻る
REM
REM A submenu of menu.bat for ruxmenu-run, in Shift-JIS: entry 8 there opens
REM it with "ruxmenu-run --submenu tools.bat".  Esc or a right click on its
REM main screen, or the entry 0 (exit code 99), goes back to menu.bat, which
REM comes back on the entry it was left on.
:0 戻る (メインメニューへ)
exit 99
:1 ディスクの空き
printf '\033[H\033[2J'
df -h .
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:2 プロセスの一覧
printf '\033[H\033[2J'
ps -f
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
:3 ログインしている人
REM 24
who || id
printf '\n-- Enter: back to the menu -- '; read -r answer || echo
