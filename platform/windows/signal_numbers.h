// The signal numbers ruxmenu-run's loop speaks in, for Windows, whose C
// library knows only a few of them (forced in with -include for the run's
// sources). The console's break key arrives as SIGINT, its closing as
// SIGHUP, and the end of a job the loop started as SIGCHLD; the others are
// never caught here and only keep the loop's lists whole.
#pragma once
#ifdef _WIN32

#include <csignal>

#define SIGHUP 1
#define SIGQUIT 3
#define SIGKILL 9
#define SIGUSR1 10
#define SIGUSR2 12
#define SIGPIPE 13
#define SIGALRM 14
#define SIGSTKFLT 16
#define SIGCHLD 17
#define SIGCONT 18
#define SIGTSTP 20
#define SIGTTIN 21
#define SIGTTOU 22
#define SIGXCPU 24
#define SIGXFSZ 25
#define SIGVTALRM 26
#define SIGPROF 27
#define SIGIO 29
#define SIGPWR 30

#endif
