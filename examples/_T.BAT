
menu.bat _SLEEP
