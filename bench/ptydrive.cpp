// Runs a program in a pseudo-terminal and measures it from the master side.
//
//   ptydrive idle SETTLE MEASURE KEYS -- CMD...
//       CPU and wake-ups over MEASURE seconds after SETTLE, the delay of each
//       seconds redraw past the whole second, then KEYS presses of the redraw
//       key '@' and the time until the repaint's top row arrives.
//   ptydrive cycle RUNS KEY [REF...] -- CMD...
//       RUNS times: start, wait for the first seconds redraw, send KEY, wait
//       for the exit. KEY "-" starts and waits for the exit only. With REF
//       (e.g. `true`), each run is followed by one of REF, started and
//       waited for the same way, and both are reported.
//   ptydrive calendar KEYS -- CMD...
//       Opens the calendar screen ('*'), moves it to December, then KEYS
//       presses of '+' and '-' by turns, each into another year, so that
//       every redraw computes a year's holidays: the time from each key to
//       the grid's last row, and the program's CPU time per key.
//   ptydrive capture FILE -- CMD...
//       Saves the bytes before the first seconds redraw, then sends '0'.
//   ptydrive trace -- CMD...
//       A short session for a tracer such as strace: the first frame, two
//       ticks, the redraw key '@' and its repaint, then '0'.
//
// Output lines are "name value" pairs for the calling script.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e_screen.h"
#include "tests/pty_harness.h"

namespace {

const std::string_view SECONDS_SEQ = SECONDS_CELL;
const std::string TOP_ROW(71, '=');

double now(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

[[noreturn]] void die(const char* what) {
    fprintf(stderr, "ptydrive: %s: %s\n", what, strerror(errno));
    exit(2);
}

struct Child {
    pid_t pid = -1;
    int master = -1;
    int pidfd = -1;
    bool exited = false;
    int status = 0;
    rusage usage{};
    int reports = 0;       // cursor reports answered so far
    std::string replies;   // answers not sent yet
};

Child start(char** argv) {
    Child c;
    c.pid = pty_spawn(argv, &c.master);
    if (c.pid < 0) die("forkpty");
    c.pidfd = static_cast<int>(syscall(SYS_pidfd_open, c.pid, 0));
    if (c.pidfd < 0) die("pidfd_open");
    return c;
}

void reap(Child& c) {
    if (c.exited) return;
    if (wait4(c.pid, &c.status, 0, &c.usage) < 0) die("wait4");
    c.exited = true;
}

// Answers each cursor report asked for (ESC [ 6 n) as the terminal that
// PTYDRIVE_ANSWER names (by default the one LC_ALL suggests): "utf8" draws the probe's test
// characters one column wide (columns 1, 2, 3 of row 1), "sjis" two (1, 3,
// 5), "none" does not answer.
void answer_reports(Child& c, const char* bytes, size_t count) {
    static const char* locale = getenv("LC_ALL") ? getenv("LC_ALL") : "";
    static const char* kind = getenv("PTYDRIVE_ANSWER")       ? getenv("PTYDRIVE_ANSWER")
                              : strstr(locale, "UTF-8") != nullptr ? "utf8"
                                                                   : "sjis";
    if (strcmp(kind, "none") == 0) return;
    int step = strcmp(kind, "sjis") == 0 ? 2 : 1;
    std::string_view chunk(bytes, count);
    for (size_t at = chunk.find("\x1b[6n"); at != std::string_view::npos;
         at = chunk.find("\x1b[6n", at + 1)) {
        char reply[32];
        snprintf(reply, sizeof reply, "\x1b[1;%dR", 1 + step * c.reports++);
        c.replies += reply;
    }
}

// The answers leave after the caller has looked at (and timed) what came,
// and always before a key: a terminal answers at once, the timing does not
// count the driver's own write.
void send_replies(Child& c) {
    if (c.replies.empty()) return;
    if (write(c.master, c.replies.data(), c.replies.size()) != static_cast<ssize_t>(c.replies.size()))
        die("write to master");
    c.replies.clear();
}

// Reads what the master has, up to timeout_ms; returns bytes appended to out,
// 0 on timeout, -1 once the child has exited (reaped) or the slave is closed.
int pump(Child& c, std::string& out, int timeout_ms) {
    send_replies(c);
    pollfd fds[2] = {{c.master, POLLIN, 0}, {c.pidfd, POLLIN, 0}};
    int ready = poll(fds, 2, timeout_ms);
    if (ready < 0) {
        if (errno == EINTR) return 0;
        die("poll");
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[65536];
        ssize_t got = read(c.master, buf, sizeof buf);
        if (got > 0) {
            answer_reports(c, buf, static_cast<size_t>(got));
            out.append(buf, static_cast<size_t>(got));
            return static_cast<int>(got);
        }
    }
    if (fds[1].revents & POLLIN) {
        reap(c);
        return -1;
    }
    return 0;
}

void send(Child& c, char key) {
    send_replies(c);
    if (write(c.master, &key, 1) != 1) die("write to master");
}

// Drains the master until the child has ended, at most timeout_ms.
bool wait_exit(Child& c, int timeout_ms) {
    std::string sink;
    double until = now(CLOCK_MONOTONIC) + timeout_ms / 1000.0;
    while (!c.exited) {
        int left = static_cast<int>((until - now(CLOCK_MONOTONIC)) * 1000);
        if (left <= 0) return false;
        pump(c, sink, left);
        sink.clear();
    }
    return true;
}

void finish(Child& c) {
    if (!wait_exit(c, 1000)) {
        pty_kill(c.pid, SIGTERM);
        if (!wait_exit(c, 3000)) {
            pty_kill(c.pid, SIGKILL);
            reap(c);
        }
    }
    close(c.master);
    close(c.pidfd);
}

// Waits until needle appears at or after from; returns its offset or npos.
size_t wait_for(Child& c, std::string& out, std::string_view needle, size_t from, int timeout_ms) {
    double until = now(CLOCK_MONOTONIC) + timeout_ms / 1000.0;
    for (;;) {
        size_t at = out.find(needle, from);
        if (at != std::string::npos) return at;
        int left = static_cast<int>((until - now(CLOCK_MONOTONIC)) * 1000);
        if (left <= 0 || c.exited) return std::string::npos;
        if (pump(c, out, left) < 0) {
            at = out.find(needle, from);
            return at;
        }
    }
}

// The offset of the first seconds redraw; npos, with the child finished and
// the reason on standard error, when none came within timeout_ms.
size_t first_seconds_redraw(Child& c, std::string& out, int timeout_ms) {
    size_t at = wait_for(c, out, SECONDS_SEQ, 0, timeout_ms);
    if (at == std::string::npos) {
        fprintf(stderr, "ptydrive: no seconds redraw within %d s\n", timeout_ms / 1000);
        finish(c);
    }
    return at;
}

struct ProcSample {
    unsigned long long cpu_ns = 0;
    unsigned long long timeslices = 0;
    unsigned long long voluntary = 0;
    unsigned long long involuntary = 0;
    double at = 0;
};

ProcSample sample(pid_t pid) {
    ProcSample s;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/schedstat", pid);
    if (FILE* f = fopen(path, "r")) {
        unsigned long long wait_ns = 0;
        if (fscanf(f, "%llu %llu %llu", &s.cpu_ns, &wait_ns, &s.timeslices) != 3) s.cpu_ns = 0;
        fclose(f);
    }
    snprintf(path, sizeof path, "/proc/%d/status", pid);
    if (FILE* f = fopen(path, "r")) {
        char line[256];
        unsigned long long n;
        while (fgets(line, sizeof line, f)) {
            if (sscanf(line, "voluntary_ctxt_switches: %llu", &n) == 1) s.voluntary = n;
            if (sscanf(line, "nonvoluntary_ctxt_switches: %llu", &n) == 1) s.involuntary = n;
        }
        fclose(f);
    }
    s.at = now(CLOCK_MONOTONIC);
    return s;
}

// The machine's CPU time so far (jiffies): all of it and the part stolen by
// the host of a virtual machine, which also inflates a task's run time.
struct MachineTime {
    unsigned long long total = 0;
    unsigned long long steal = 0;
    unsigned long long idle = 0;
};

MachineTime machine_time() {
    MachineTime m;
    if (FILE* f = fopen("/proc/stat", "r")) {
        unsigned long long v[8] = {};
        if (fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3],
                   &v[4], &v[5], &v[6], &v[7]) == 8) {
            for (unsigned long long x : v) m.total += x;
            m.idle = v[3] + v[4];
            m.steal = v[7];
        }
        fclose(f);
    }
    return m;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
    return v[i];
}

int idle(double settle, double measure, int keys, char** argv) {
    Child c = start(argv);
    std::string out;
    if (first_seconds_redraw(c, out, 5000) == std::string::npos) return 2;
    // Settling: keep reading so the program never blocks on a full terminal.
    double settle_end = now(CLOCK_MONOTONIC) + settle;
    while (!c.exited && now(CLOCK_MONOTONIC) < settle_end)
        pump(c, out, static_cast<int>((settle_end - now(CLOCK_MONOTONIC)) * 1000) + 1);
    ProcSample first = sample(c.pid);
    MachineTime machine_first = machine_time();

    // Each seconds redraw is stamped on arrival; its delay is the fraction of
    // the wall-clock second it arrived in.
    std::vector<double> delays;
    std::vector<long> shown;
    size_t scan = out.size();
    double measure_end = first.at + measure;
    // The CPU time is also read at each half second, between two ticks, so
    // that each second's cost is seen alone; their median is not moved by a
    // second in which the host stalled the machine.
    std::vector<double> per_second;
    ProcSample previous;
    bool have_previous = false;
    double next_half = std::floor(now(CLOCK_REALTIME)) + 1.5;
    while (!c.exited && now(CLOCK_MONOTONIC) < measure_end) {
        double wall_now = now(CLOCK_REALTIME);
        if (wall_now >= next_half) {
            ProcSample here = sample(c.pid);
            if (have_previous) per_second.push_back(static_cast<double>(here.cpu_ns - previous.cpu_ns));
            previous = here;
            have_previous = true;
            next_half = std::floor(wall_now) + 1.5;
        }
        double until = std::min(measure_end - now(CLOCK_MONOTONIC), next_half - wall_now);
        int got = pump(c, out, static_cast<int>(until * 1000) + 1);
        if (got <= 0) continue;
        timespec wall;
        clock_gettime(CLOCK_REALTIME, &wall);
        for (;;) {
            size_t at = out.find(SECONDS_SEQ, scan);
            if (at == std::string::npos || at + SECONDS_SEQ.size() + 2 > out.size()) break;
            delays.push_back(wall.tv_nsec / 1e6);
            const char* digits = out.data() + at + SECONDS_SEQ.size();
            long second = (digits[0] - '0') * 10 + (digits[1] - '0');
            // A redraw showing another second than the clock's is counted wrong.
            if (second != wall.tv_sec % 60) shown.push_back(second);
            scan = at + SECONDS_SEQ.size() + 2;
        }
    }
    ProcSample last = sample(c.pid);
    MachineTime machine_last = machine_time();
    double span = last.at - first.at;
    double jiffies = static_cast<double>(machine_last.total - machine_first.total);
    if (jiffies > 0) {
        printf("machine_busy_percent %.1f\n",
               100 - (machine_last.idle - machine_first.idle) / jiffies * 100);
        printf("machine_steal_percent %.1f\n", (machine_last.steal - machine_first.steal) / jiffies * 100);
    }
    printf("measure_s %.3f\n", span);
    printf("cpu_ns %llu\n", last.cpu_ns - first.cpu_ns);
    printf("cpu_percent %.4f\n", (last.cpu_ns - first.cpu_ns) / (span * 1e9) * 100);
    printf("seconds_sampled %zu\n", per_second.size());
    printf("cpu_second_median_us %.1f\n", median(per_second) / 1e3);
    printf("cpu_second_max_us %.1f\n",
           per_second.empty() ? 0 : *std::max_element(per_second.begin(), per_second.end()) / 1e3);
    printf("cpu_percent_median_second %.4f\n", median(per_second) / 1e9 * 100);
    unsigned long long voluntary = last.voluntary - first.voluntary;
    unsigned long long involuntary = last.involuntary - first.involuntary;
    // A wake-up is the end of one of the program's own waits: a voluntary
    // switch. Involuntary switches are preemptions of a program already awake
    // (the terminal's reader woken by its write), counted apart.
    printf("wakeups_per_s %.3f\n", voluntary / span);
    printf("voluntary_per_s %.3f\n", voluntary / span);
    printf("involuntary_per_s %.3f\n", involuntary / span);
    printf("timeslices_per_s %.3f\n", (last.timeslices - first.timeslices) / span);
    printf("redraws %zu\n", delays.size());
    printf("wrong_second %zu\n", shown.size());
    printf("delay_median_ms %.3f\n", median(delays));
    printf("delay_max_ms %.3f\n", delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end()));

    // Redraw key: from its write to the arrival of the repaint's top row. The
    // presses fall at spread-out points of the second, away from the ticks.
    std::vector<double> answers;
    for (int k = 0; k < keys && !c.exited; k++) {
        timespec wall;
        clock_gettime(CLOCK_REALTIME, &wall);
        double target = 0.1 + 0.8 * ((k * 37) % 100) / 100.0;
        double wait = target - wall.tv_nsec / 1e9;
        if (wait < 0) wait += 1;
        double wake = now(CLOCK_MONOTONIC) + wait;
        while (!c.exited && now(CLOCK_MONOTONIC) < wake)
            pump(c, out, static_cast<int>((wake - now(CLOCK_MONOTONIC)) * 1000) + 1);
        size_t from = out.size();
        double sent = now(CLOCK_MONOTONIC);
        send(c, '@');
        size_t at = wait_for(c, out, TOP_ROW, from, 2000);
        if (at == std::string::npos) break;
        answers.push_back((now(CLOCK_MONOTONIC) - sent) * 1e3);
        // The repaint ends with the seconds; let it all arrive before the next.
        wait_for(c, out, SECONDS_SEQ, at, 2000);
        out.erase(0, out.size() > 4096 ? out.size() - 4096 : 0);
    }
    if (keys > 0) {
        printf("keys %zu\n", answers.size());
        printf("key_median_ms %.3f\n", median(answers));
        printf("key_max_ms %.3f\n",
               answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end()));
    }
    send(c, '0');
    finish(c);
    return 0;
}

struct Cycle {
    bool ok = false;
    double total_ms = 0;   // start to exit
    double frame_ms = 0;   // start to the first seconds redraw
    double cpu_ms = 0;     // user and system time of the process
    long max_rss_kib = 0;
};

double cpu_ms(const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

Cycle one_cycle(const char* key, char** argv) {
    Cycle r;
    double begin = now(CLOCK_MONOTONIC);
    Child c = start(argv);
    std::string out;
    if (strcmp(key, "-") != 0) {
        if (wait_for(c, out, SECONDS_SEQ, 0, 5000) == std::string::npos) {
            finish(c);
            return r;
        }
        r.frame_ms = (now(CLOCK_MONOTONIC) - begin) * 1e3;
        send(c, key[0]);
    }
    bool ended = wait_exit(c, 5000);
    r.total_ms = (now(CLOCK_MONOTONIC) - begin) * 1e3;
    finish(c);
    r.ok = ended && WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0;
    r.max_rss_kib = c.usage.ru_maxrss;
    r.cpu_ms = cpu_ms(c.usage);
    return r;
}

// The program's cycles and the reference's alternate, so that the load of
// the machine falls on both alike.
int cycle(int runs, const char* key, char** argv, char** reference) {
    std::vector<double> totals, frames, rest, cpu, ref_totals, ref_cpu;
    long max_rss_kib = 0, ref_rss_kib = 0;
    int failures = 0;
    for (int r = 0; r < runs; r++) {
        // The wrapper removes the launch file before each run, so the program
        // creates it anew; replacing one on ext4 would add the kernel's flush
        // of the replaced data (about 1 ms here) to every cycle.
        unlink("_T.BAT");
        Cycle p = one_cycle(key, argv);
        if (!p.ok) {
            failures++;
        } else {
            totals.push_back(p.total_ms);
            frames.push_back(p.frame_ms);
            rest.push_back(p.total_ms - p.frame_ms);
            cpu.push_back(p.cpu_ms);
            max_rss_kib = std::max(max_rss_kib, p.max_rss_kib);
        }
        if (reference != nullptr) {
            Cycle q = one_cycle("-", reference);
            if (q.ok) {
                ref_totals.push_back(q.total_ms);
                ref_cpu.push_back(q.cpu_ms);
                ref_rss_kib = std::max(ref_rss_kib, q.max_rss_kib);
            }
        }
    }
    printf("runs %zu\n", totals.size());
    printf("failures %d\n", failures);
    printf("median_ms %.3f\n", median(totals));
    printf("p10_ms %.3f\n", percentile(totals, 0.1));
    printf("p90_ms %.3f\n", percentile(totals, 0.9));
    if (strcmp(key, "-") != 0) {
        printf("frame_median_ms %.3f\n", median(frames));
        printf("key_to_exit_median_ms %.3f\n", median(rest));
    }
    printf("cpu_median_ms %.3f\n", median(cpu));
    printf("maxrss_kib %ld\n", max_rss_kib);
    if (reference != nullptr) {
        printf("ref_runs %zu\n", ref_totals.size());
        printf("ref_median_ms %.3f\n", median(ref_totals));
        printf("ref_p10_ms %.3f\n", percentile(ref_totals, 0.1));
        printf("ref_p90_ms %.3f\n", percentile(ref_totals, 0.9));
        printf("ref_cpu_median_ms %.3f\n", median(ref_cpu));
    printf("ref_maxrss_kib %ld\n", ref_rss_kib);
    }
    return failures == 0 ? 0 : 1;
}

// The calendar screen's grid ends on row 11 (its last week or a cleared row),
// and the whole redraw leaves in one write.
constexpr std::string_view GRID_LAST_ROW = "\x1b[11;05H";
constexpr std::string_view GRID_HEADER = "\x1b[04;05H";

int calendar(int keys, char** argv) {
    Child c = start(argv);
    std::string out;
    if (first_seconds_redraw(c, out, 5000) == std::string::npos) return 2;
    size_t from = out.size();
    send(c, '*');
    size_t at = wait_for(c, out, GRID_HEADER, from, 2000);
    if (at == std::string::npos || wait_for(c, out, GRID_LAST_ROW, at, 2000) == std::string::npos) {
        fprintf(stderr, "ptydrive: no calendar screen\n");
        finish(c);
        return 2;
    }
    int month = atoi(out.c_str() + at + GRID_HEADER.size() + 5);   // "yyyy-mm-dd"
    for (; month < 12; ++month) {
        from = out.size();
        send(c, '+');
        wait_for(c, out, GRID_LAST_ROW, from, 2000);
    }
    std::vector<double> answers;
    ProcSample first = sample(c.pid);
    for (int k = 0; k < keys && !c.exited; k++) {
        from = out.size();
        double sent = now(CLOCK_MONOTONIC);
        send(c, k % 2 ? '-' : '+');
        if (wait_for(c, out, GRID_LAST_ROW, from, 2000) == std::string::npos) break;
        answers.push_back((now(CLOCK_MONOTONIC) - sent) * 1e3);
        out.erase(0, out.size() > 4096 ? out.size() - 4096 : 0);
    }
    ProcSample last = sample(c.pid);
    printf("keys %zu\n", answers.size());
    printf("key_median_ms %.3f\n", median(answers));
    printf("key_p90_ms %.3f\n", percentile(answers, 0.9));
    if (!answers.empty())
        printf("cpu_per_key_us %.1f\n", (last.cpu_ns - first.cpu_ns) / 1e3 / answers.size());
    send(c, 'x');   // back to the main screen
    wait_for(c, out, TOP_ROW, 0, 2000);
    send(c, '0');
    finish(c);
    return 0;
}

int capture(const char* file, char** argv) {
    Child c = start(argv);
    std::string out;
    size_t at = first_seconds_redraw(c, out, 10000);
    if (at == std::string::npos) return 2;
    FILE* f = fopen(file, "wb");
    if (f == nullptr) die(file);
    fwrite(out.data(), 1, at, f);
    fclose(f);
    send(c, '0');
    finish(c);
    return WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0 ? 0 : 1;
}

// A short session for a tracer: the first frame, two ticks, the redraw key
// and its repaint, then '0'.
int trace(char** argv) {
    Child c = start(argv);
    std::string out;
    size_t at = first_seconds_redraw(c, out, 10000);
    if (at == std::string::npos) return 2;
    size_t from = at + 1;
    for (int tick = 0; tick < 2 && from != std::string::npos; tick++) {
        at = wait_for(c, out, SECONDS_SEQ, from, 3000);
        from = at == std::string::npos ? at : at + 1;
    }
    // Half a second on, clear of the next tick.
    double wake = now(CLOCK_MONOTONIC) + 0.4;
    while (!c.exited && now(CLOCK_MONOTONIC) < wake)
        pump(c, out, static_cast<int>((wake - now(CLOCK_MONOTONIC)) * 1000) + 1);
    from = out.size();
    send(c, '@');
    at = wait_for(c, out, TOP_ROW, from, 3000);
    if (at != std::string::npos) wait_for(c, out, SECONDS_SEQ, at, 3000);
    send(c, '0');
    finish(c);
    return WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0 ? 0 : 1;
}

// The cycle of a loop around the menu: from a key chosen to the next frame
// whole (its seconds cell), cycles times; then quit, the key that ends it.
int loop(int cycles, const char* key, const char* quit, char** argv) {
    Child c = start(argv);
    std::string out;
    if (first_seconds_redraw(c, out, 10000) == std::string::npos) return 2;
    std::vector<double> turns;
    for (int n = 0; n < cycles && !c.exited; n++) {
        size_t from = out.size();
        double sent = now(CLOCK_MONOTONIC);
        send(c, key[0]);
        if (wait_for(c, out, SECONDS_SEQ, from, 5000) == std::string::npos) break;
        turns.push_back((now(CLOCK_MONOTONIC) - sent) * 1e3);
        out.erase(0, out.size() > 65536 ? out.size() - 65536 : 0);
    }
    send(c, quit[0]);
    bool ended = wait_exit(c, 5000);
    finish(c);
    printf("cycles %zu\n", turns.size());
    printf("failures %d\n", cycles - static_cast<int>(turns.size()) + (ended ? 0 : 1));
    printf("cycle_median_ms %.3f\n", median(turns));
    printf("cycle_p10_ms %.3f\n", percentile(turns, 0.1));
    printf("cycle_p90_ms %.3f\n", percentile(turns, 0.9));
    return turns.size() == static_cast<size_t>(cycles) && ended ? 0 : 1;
}

int usage() {
    fprintf(stderr,
            "usage: ptydrive idle SETTLE MEASURE KEYS -- CMD...\n"
            "       ptydrive cycle RUNS KEY|- [REF...] -- CMD...\n"
            "       ptydrive loop CYCLES KEY QUIT -- CMD...\n"
            "       ptydrive calendar KEYS -- CMD...\n"
            "       ptydrive capture FILE -- CMD...\n"
            "       ptydrive trace -- CMD...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    int dash = 0;
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--") == 0) {
            dash = i;
            break;
        }
    if (argc < 2 || dash == 0 || dash + 1 >= argc) return usage();
    char** command = argv + dash + 1;
    std::string mode = argv[1];
    if (mode == "idle" && dash == 5) return idle(atof(argv[2]), atof(argv[3]), atoi(argv[4]), command);
    if (mode == "cycle" && dash == 4) return cycle(atoi(argv[2]), argv[3], command, nullptr);
    // cycle RUNS KEY REF... -- CMD...: REF is started and waited for between runs.
    if (mode == "cycle" && dash > 4) {
        argv[dash] = nullptr;
        return cycle(atoi(argv[2]), argv[3], command, argv + 4);
    }
    if (mode == "loop" && dash == 5) return loop(atoi(argv[2]), argv[3], argv[4], command);
    if (mode == "calendar" && dash == 3) return calendar(atoi(argv[2]), command);
    if (mode == "capture" && dash == 3) return capture(argv[2], command);
    if (mode == "trace" && dash == 2) return trace(command);
    return usage();
}
