@ECHO OFF
REM TITLE=ruxmenu のメニュー
REM F=4
REM W=06
IF "%1"=="" GOTO NOKEY
GOTO %1
REM Each entry's block starts at its label: ruxmenu reads the label and the
REM REM lines right after it, cmd.exe goes there by the GOTO above (a label's
REM title after the blank does not count for GOTO).
REM An option word reaches %2 as typed; a line that writes %2 itself hands
REM cmd whatever was typed ("x&ver" runs VER), so entries 2 and 3 take
REM the word into a variable first and use it with delayed expansion.
REM An entry's output begins on the menu's third row: CLS gives it a clean
REM screen (and Ctrl-C there leaves cmd's prompt below it, not inside the
REM frame); REM 24 puts it below the menu instead. cmd.exe runs this file as
REM Shift-JIS (CP932): keep it so, or ECHO shows a UTF-8 file's text garbled.
:1 日付と時刻
CLS
DATE /T
TIME /T
PAUSE
GOTO END
:2 ディレクトリの一覧
REM ?=ディレクトリ（空なら今の場所）：
CLS
SET "RUXMENU_WORD=%~2"
SETLOCAL ENABLEDELAYEDEXPANSION
IF DEFINED RUXMENU_WORD (DIR "!RUXMENU_WORD!") ELSE DIR
ENDLOCAL
SET RUXMENU_WORD=
PAUSE
GOTO END
:3 言葉を表示する
REM ?=表示する言葉：
CLS
SET "RUXMENU_WORD=%~2"
SETLOCAL ENABLEDELAYEDEXPANSION
ECHO 選ばれた言葉は「!RUXMENU_WORD!」です。
ENDLOCAL
SET RUXMENU_WORD=
PAUSE
GOTO END
:4 予定表を見る
CLS
TYPE date.dat
PAUSE
GOTO END
:Q メニューを終わる
REM 24
SET RUXMENU_QUIT=1
GOTO END
:_SLEEP 10
CLS
ECHO 休憩中です。何かキーを押すとメニューに戻ります。
PAUSE > NUL
GOTO END
:NOKEY
ECHO このファイルは ruxmenu のメニューです。RUXMENU-RUN で始めてください。
:END
