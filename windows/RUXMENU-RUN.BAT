@ECHO OFF
REM ruxmenu's batch cycle on Windows: the menu, the entry chosen, the menu again.
REM   RUXMENU-RUN [menu file] [/KEY=value ...]
REM The menu file (RUXMENU.BAT when none is named) is a batch file: ruxmenu
REM writes _T.BAT, a line that calls it again with the key chosen, and this
REM loop runs that line. An entry ends the loop by setting RUXMENU_QUIT; the
REM loop ends as well when ruxmenu ends with an exit code other than 0 (the
REM break key, or a launch file that could not be written).
SET RUXMENU_QUIT=
SET RUXMENU_HOME=%CD%
:LOOP
"%~dp0RUXMENU.EXE" %*
IF ERRORLEVEL 1 GOTO END
CALL _T.BAT
IF "%RUXMENU_QUIT%"=="1" GOTO END
CD /D "%RUXMENU_HOME%"
GOTO LOOP
:END
IF EXIST _T.BAT DEL _T.BAT
SET RUXMENU_QUIT=
SET RUXMENU_HOME=
