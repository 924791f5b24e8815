REM TITLE=Office terminal
REM Copy to /etc/ruxmenu/menu.bat (root's, mode 644) for confined users.
REM Every entry runs a program that cannot start a shell: one that can
REM (a pager or an editor with its shell escapes on, a mail program, a
REM browser) opens the menu to anyone who can reach it. Entries 1 and 2
REM need Debian's packages less and nano.
:1 Read the notice board
REM The pager's shell escapes, editor and log files are off.
LESSSECURE=1 LESSHISTFILE=- less -- /etc/motd
:2 Edit my notes
REM The editor in restricted mode: no shell, no other files.
rnano -- "$HOME/notes.txt"
:3 Show the date and time
REM 24
date; printf 'Enter: back to the menu '; read -r answer
:4 Disk usage of my files
REM 24
du -sh -- "$HOME"; printf 'Enter: back to the menu '; read -r answer
:9 Log out
exit 99
