// Reliability of the real program: hours of the main screen under a fast
// clock with random keys, a launch file that survives a kill at any point of
// its write or a full or read-only file system, and inputs of hundreds of
// megabytes. Figures go to standard output.
//
//   RUXMENU_SOAK_HOURS   simulated hours of each soak run (default 1)
//   RUXMENU_SOAK_SPEED   clock speed-up under libfaketime (default 60)
//   RUXMENU_SOAK_SEED    seed of the random keys (default 1)
//   RUXMENU_CRASH_RUNS   runs killed at random moments (default 200)
//   RUXMENU_SCALE_LONG   1: a 1 GB menu file and 10 million schedule lines
//   RUXMENU_TIMING_LIMITS 1: the linear-time ratios are checked, not only printed
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "e2e_directory.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;
const std::string FULL_REDRAW = move_to(FRAME_LEFT, FRAME_TOP_ROW) + std::string(FRAME_INNER_WIDTH + 2, '=');
const std::string CALENDAR_TITLE = "Calender system";   // calendar screen and calendar help
const std::string LISTING = " Sleeping time ";         // the "?" listing

// Under AddressSanitizer shadow memory and the quarantine of freed blocks make
// the resident set no measure of the program's own memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

long long now_ms() { return pty_now_ms(); }

long environment_number(const char* name, long fallback) {
    const char* text = getenv(name);
    return text != nullptr && *text != '\0' ? strtol(text, nullptr, 10) : fallback;
}

long long epoch_of(const char* text) {
    struct tm parts{};
    strptime(text, "%Y-%m-%d %H:%M:%S", &parts);
    return timegm(&parts);
}

std::string text_of(long long epoch) {
    time_t t = static_cast<time_t>(epoch);
    struct tm parts;
    gmtime_r(&t, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"), or -1.
long status_kib(pid_t pid, const char* field) {
    std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find(std::string(field) + ":");
    if (at == std::string::npos) return -1;
    return strtol(status.c_str() + at + strlen(field) + 1, nullptr, 10);
}

std::vector<std::string> names_starting(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* entry = readdir(d))
            if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                names.push_back(entry->d_name);
        closedir(d);
    }
    return names;
}

int wait_exit(pid_t pid, int timeout_ms) { return pty_wait_exit(pid, timeout_ms); }

// ---------------------------------------------------------------------------
// The soak: what the program wrote, followed as it arrives.

int chime_bells(long long at) {
    long long in_hour = at % 3600;
    if (in_hour >= 3597) return 1;   // hh:59:57, :58, :59
    if (in_hour == 0) return 3;      // hh:00:00
    return 0;
}

struct Shown {
    long long at;        // simulated time of the second written, seconds since the epoch
    int bells;           // BEL bytes written after it, before the next second
    long long read_ms;   // real time the test read it
};

// Seconds that never showed, outside any covering screen.
struct Skip {
    long long after, at;            // the simulated seconds shown around the gap
    long long read_from, read_to;   // real times they were read
};

// Follows the output stream: each seconds cell gets its simulated time, and a
// second that is repeated or skipped must have a reason in the stream
// between the two: a full redraw (which shows the current second again) or
// a covering screen (calendar or listing, during which no second is shown).
// Other skips wait for judge_skips: only a machine that held the program up
// for a whole simulated second excuses them.
struct ScreenLog {
    long long start = 0;           // simulated time at the program's start
    long long real_start_ms = 0;   // real time of the start
    int speed = 1;
    std::string output;
    std::vector<Shown> shown;
    std::vector<Skip> skips;
    std::vector<std::string> faults;
    size_t shown_at_last_key = 0;
    int keys = 0, redraws = 0, covers = 0, repeats = 0, held_up = 0, unexplained = 0;
    long long covered_seconds = 0;

    void take(const char* bytes, size_t count) {
        output.append(bytes, count);
        scan(false);
    }
    void scan(bool final) {
        while (scanned < output.size()) {
            size_t left = output.size() - scanned;
            if (!final && (partial(SECONDS_CELL, 10) || partial(KEY_CELL) || partial(FULL_REDRAW) ||
                           partial(CALENDAR_TITLE) || partial(LISTING)))
                return;
            if (output[scanned] == '\x07') {
                if (shown.empty()) fault("a bell before any second");
                else ++shown.back().bells;
                ++scanned;
            } else if (at(SECONDS_CELL) && left >= 10) {
                second(output[scanned + 8], output[scanned + 9]);
                scanned += 10;
            } else if (at(KEY_CELL)) {
                if (seconds_owed) fault("a redraw without the seconds before the next key");
                ++keys;
                shown_at_last_key = shown.size();
                scanned += KEY_CELL.size();
            } else if (at(FULL_REDRAW)) {
                ++redraws;
                redrawn = seconds_owed = true;
                scanned += FULL_REDRAW.size();
            } else if (at(CALENDAR_TITLE) || at(LISTING)) {
                covered = true;
                ++covers;
                scanned += at(LISTING) ? LISTING.size() : CALENDAR_TITLE.size();
            } else {
                ++scanned;
            }
        }
    }
    long long now() const { return shown.empty() ? start : shown.back().at; }

    // A skip is excused only when the machine held the program up for a
    // simulated second between the two seconds read: a poll that woke that
    // late (late_polls: lines of real time and lateness in ms), or that long
    // waiting for a processor (waits: real time and the run delay so far, ms).
    void judge_skips(const std::string& late_polls,
                     const std::vector<std::pair<double, double>>& waits) {
        std::vector<std::pair<double, double>> late;
        const char* p = late_polls.c_str();
        for (char* end; *p != '\0'; p = end) {
            double when = strtod(p, &end), by = strtod(end, &end);
            if (end == p) break;
            late.push_back({when, by});
        }
        const double second_ms = 1000.0 / speed - 2;
        for (const Skip& skip : skips) {
            double from = static_cast<double>(skip.read_from) - 50;
            double to = static_cast<double>(skip.read_to);
            bool excused = false;
            for (auto [when, by] : late)
                excused = excused || (when >= from && when <= to && by >= second_ms);
            double delay_before = -1, delay_after = -1;
            for (auto [when, delay] : waits) {
                if (when <= from) delay_before = delay;
                if (when >= to && delay_after < 0) delay_after = delay;
            }
            if (delay_before >= 0 && delay_after - delay_before >= second_ms) excused = true;
            if (excused) {
                ++held_up;
            } else if (++unexplained <= 20) {
                faults.push_back("seconds skipped between " + text_of(skip.after) + " and " +
                                 text_of(skip.at) + " without the machine holding the program up");
            }
        }
    }

  private:
    size_t scanned = 0;
    bool redrawn = false, covered = false, seconds_owed = false;

    bool at(const std::string& marker) const {
        return output.compare(scanned, marker.size(), marker) == 0;
    }
    // The rest of the stream could still become this marker.
    bool partial(const std::string& marker, size_t whole = 0) const {
        size_t left = output.size() - scanned;
        if (whole == 0) whole = marker.size();
        if (left >= whole) return false;
        size_t n = left < marker.size() ? left : marker.size();
        return output.compare(scanned, n, marker, 0, n) == 0;
    }
    void fault(const std::string& what) {
        if (faults.size() < 20) faults.push_back(what + " (simulated " + text_of(now()) + ")");
    }
    void second(char tens, char ones) {
        if (tens < '0' || tens > '5' || ones < '0' || ones > '9') {
            fault("seconds cell without two digits");
            return;
        }
        int digits = (tens - '0') * 10 + (ones - '0');
        long long base = shown.empty() ? start : shown.back().at;
        long long at = base + ((digits - base % 60) % 60 + 60) % 60;
        // Minutes that passed unseen are told apart by the real time elapsed.
        long long estimate = start + speed * (now_ms() - real_start_ms) / 1000;
        while (at + 30 < estimate) at += 60;
        if (!shown.empty()) {
            long long step = at - base;
            if (step == 0 && !redrawn) fault("second " + text_of(at) + " shown twice");
            if (step == 0) ++repeats;
            if (step > 1 && !covered) skips.push_back({base, at, shown.back().read_ms, now_ms()});
            if (step > 1 && covered) covered_seconds += step - 1;
        } else if (at - start > 1) {
            fault("the first second shown is " + text_of(at));
        }
        shown.push_back({at, 0, now_ms()});
        redrawn = covered = seconds_owed = false;
    }
};

struct SoakFigures {
    long long span = 0;   // simulated seconds from the first start to the last second shown
    long long seconds = 0, bells = 0, hours_chimed = 0, launches = 0;
    long first_rss = -1, last_rss = -1, max_growth = 0;
};

// Checks the bells of every shown second and counts the hours whose chime
// was seen whole: one bell at :57, :58, :59, three at :00.
void check_bells(const ScreenLog& log, SoakFigures& figures) {
    int wrong = 0;
    for (size_t i = 0; i < log.shown.size(); ++i) {
        const Shown& s = log.shown[i];
        figures.bells += s.bells;
        if (s.bells != chime_bells(s.at) && ++wrong <= 5)
            ADD_FAILURE() << s.bells << " bells after " << text_of(s.at);
        if (s.at % 3600 == 0) {
            bool whole = i >= 3 && s.bells == 3;
            for (size_t back = 1; whole && back <= 3; ++back)
                whole = log.shown[i - back].at == s.at - static_cast<long long>(back) &&
                        log.shown[i - back].bells == 1;
            EXPECT_TRUE(whole) << "chime of " << text_of(s.at);
            if (whole) ++figures.hours_chimed;
        }
    }
}

const std::string SOAK_MENU =
    "REM TITLE=Soak\r\n"
    ":1 first\r\n"
    ":2 second\r\n"
    "REM ?=Option:\r\n"
    ":A on page two\r\n";

// One run of the program in a terminal, answered by random keys.
struct SoakRun {
    PtyRun run;
    ScreenLog log;
    std::mt19937& random;
    bool ended = false;
    long first_rss = -1, last_rss = -1;
    long long last_sample_ms = 0;

    std::string late_log;
    std::vector<std::pair<double, double>> waits;   // real time, run delay so far (ms)

    SoakRun(const std::string& dir, long long start, int speed, std::mt19937& rng) : random(rng) {
        log.start = start;
        log.speed = speed;
        log.real_start_ms = now_ms();
        late_log = dir + "/late-polls-" + std::to_string(start);
        std::vector<std::string> environment =
            faketime_environment(text_of(start) + " x" + std::to_string(speed));
        for (std::string& entry : environment)
            if (entry.rfind("LD_PRELOAD=", 0) == 0)
                entry += std::string(":") + PRELOAD_LATE_POLL_LIBRARY;
        environment.push_back("RUXMENU_LATE_LOG=" + late_log);
        run = pty_start({PROGRAM, "m.bat"}, environment, dir);
    }
    // Reads what arrives within timeout_ms; false once the program has gone.
    bool pump(int timeout_ms) {
        if (ended) return false;
        struct pollfd in{run.master, POLLIN, 0};
        if (poll(&in, 1, timeout_ms) > 0) {
            char buffer[65536];
            ssize_t got = read(run.master, buffer, sizeof buffer);
            if (got <= 0) {
                ended = true;
                log.scan(true);
                return false;
            }
            log.take(buffer, static_cast<size_t>(got));
            sample_run_delay();
        }
        sample_memory();
        return true;
    }
    // The time the program has waited for a processor so far, for judge_skips.
    void sample_run_delay() {
        std::string stat = read_file("/proc/" + std::to_string(run.pid) + "/schedstat");
        char* end = nullptr;
        strtoull(stat.c_str(), &end, 10);
        if (end == stat.c_str()) return;
        double run_delay_ms = static_cast<double>(strtoull(end, nullptr, 10)) / 1e6;
        waits.push_back({static_cast<double>(now_ms()), run_delay_ms});
    }
    bool wait_for(const std::string& needle, size_t from, int timeout_ms = 5000) {
        long long deadline = now_ms() + timeout_ms;
        while (log.output.find(needle, from) == std::string::npos)
            if (now_ms() > deadline || !pump(20)) return false;
        return true;
    }
    void sample_memory() {
        if (now_ms() - last_sample_ms < 200) return;
        last_sample_ms = now_ms();
        long rss = status_kib(run.pid, "VmRSS");
        if (rss < 0) return;
        if (first_rss < 0 && log.now() >= log.start + 60) first_rss = rss;
        if (first_rss >= 0) last_rss = rss;
    }
    // A key as a user would press it: each covering screen is answered once it is shown.
    void press(int kind) {
        static const char* const CALENDAR_MOVES[] = {"", "8", "2", "4", "6", "-", "+", "6-", "+8"};
        static const char* const ANY_KEYS[] = {" ", "q", "\x1b", "#"};
        static const char* const UNDEFINED[] = {"x", "#", "\xff", "\x80", "~", "z"};
        size_t mark = log.output.size();
        switch (kind) {
            case 0: pty_send(run, "\t"); break;
            case 1: pty_send(run, "@"); break;
            case 2:
                pty_send(run, "*");
                EXPECT_TRUE(wait_for(CALENDAR_TITLE, mark)) << "no calendar screen";
                pty_send(run, std::string(CALENDAR_MOVES[random() % 9]) + ANY_KEYS[random() % 4]);
                break;
            case 3:
                pty_send(run, "?");
                EXPECT_TRUE(wait_for(LISTING, mark)) << "no listing";
                pty_send(run, ANY_KEYS[random() % 4]);
                EXPECT_TRUE(wait_for("Raduze", mark)) << "no calendar help";
                pty_send(run, ANY_KEYS[random() % 4]);
                break;
            default: pty_send(run, UNDEFINED[random() % 6]); break;
        }
        if (kind == 1 || kind == 2 || kind == 3) {
            EXPECT_TRUE(wait_for(FULL_REDRAW, mark)) << "no redraw";
        }
    }
    int random_kind() {
        int roll = static_cast<int>(random() % 100);
        return roll < 25 ? 0 : roll < 40 ? 1 : roll < 55 ? 2 : roll < 65 ? 3 : 4;
    }
    // Random keys from now until the simulated time end, at most max_gap
    // simulated seconds apart, none near the chime (a covering screen there
    // would hide its seconds). The first minute sees every kind of key, so
    // that later growth of memory is no first use.
    void keys_until(long long end, int max_gap) {
        long long next = log.now() + 3;
        int first_kinds = 0;
        while (log.now() < end) {
            if (!pump(10)) return;
            long long now = log.now();
            long long in_hour = now % 3600;
            if (now < next || in_hour >= 3600 - 60 || in_hour < 3) continue;
            press(first_kinds < 5 ? first_kinds++ : random_kind());
            int gap = first_kinds < 5 ? 8 : 3 + static_cast<int>(random() % (max_gap - 2));
            next = log.now() + gap;
        }
    }
};

struct ReliabSoak : TemporaryDirectory {
    int hours = static_cast<int>(environment_number("RUXMENU_SOAK_HOURS", 1));
    int speed = static_cast<int>(environment_number("RUXMENU_SOAK_SPEED", 60));
    std::mt19937 random{static_cast<unsigned>(environment_number("RUXMENU_SOAK_SEED", 1))};
    // 09:59: every run crosses as many hour chimes as it lasts hours.
    long long start = epoch_of("2026-12-20 09:59:00");

    void SetUp() override {
        ASSERT_NE(faketime_library(), "")
            << "libfaketime is not installed: the test command installs faketime";
        TemporaryDirectory::SetUp();
    }

    void expect_clean(SoakRun& soak, SoakFigures& figures, const std::string& name) {
        soak.log.judge_skips(read_file(soak.late_log), soak.waits);
        for (const std::string& fault : soak.log.faults) ADD_FAILURE() << name << ": " << fault;
        check_bells(soak.log, figures);
        figures.seconds += static_cast<long long>(soak.log.shown.size());
        if (soak.first_rss >= 0) {
            if (figures.first_rss < 0) figures.first_rss = soak.first_rss;
            figures.last_rss = soak.last_rss;
            long growth = soak.last_rss - soak.first_rss;
            if (growth > figures.max_growth) figures.max_growth = growth;
            if (!SANITIZED) {
                EXPECT_LE(growth, 64) << name << ": resident set grew from " << soak.first_rss
                                      << " to " << soak.last_rss << " KiB";
            }
        }
    }
    void report(const char* mode, const SoakFigures& f, const ScreenLog& totals) {
        printf("soak %s: %.2f simulated hours at x%d, %lld seconds checked (%d repeats after a "
               "redraw, %lld under a covering screen, %d skips while the machine held the "
               "program up, %d skips without), %d keys, %lld bells, %lld hours with six bells, "
               "%lld screen-saver launches, resident set %ld KiB after the first minute, %ld KiB "
               "at the end, largest growth in a run %ld KiB\n",
               mode, static_cast<double>(f.span) / 3600, speed, f.seconds, totals.repeats,
               totals.covered_seconds, totals.held_up, totals.unexplained, totals.keys, f.bells,
               f.hours_chimed, f.launches, f.first_rss, f.last_rss, f.max_growth);
    }
    static long long hours_crossed(long long from, long long to) { return to / 3600 - from / 3600; }
};

}  // namespace

TEST_F(ReliabSoak, HoursOfTheMainScreenWithRandomKeysAndNoIdleCountdown) {
    write_file(dir + "/m.bat", SOAK_MENU);
    SoakRun soak(dir, start, speed, random);
    ASSERT_TRUE(soak.wait_for(SECONDS_CELL, 0, 10000)) << "no main screen";
    soak.keys_until(start + hours * 3600LL, 90);
    ASSERT_FALSE(soak.ended) << "the program ended by itself at " << text_of(soak.log.now());
    soak.sample_memory();
    pty_send(soak.run, "1");
    while (soak.pump(100)) {
    }
    EXPECT_EQ(pty_finish(soak.run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(read_file(dir + "/_T.BAT"), "m.bat 1 \r\n");
    SoakFigures figures;
    expect_clean(soak, figures, "countdown off");
    EXPECT_EQ(figures.hours_chimed, hours_crossed(start, soak.log.now()));
    figures.span = soak.log.now() - start;
    report("countdown off", figures, soak.log);
}

// Fails on the known fault above too. As the wrapper would, the program is
// started again after each screen-saver launch, at the simulated time the
// last one ended. Keys keep the countdown
// from running out for a random while, then stop: the launch must come
// exactly the idle time after the first second that follows the last key.
TEST_F(ReliabSoak, EveryIdleCountdownLaunchesTheScreenSaverOnceAfterItsTime) {
    const int sleep_minutes = 3;
    write_file(dir + "/m.bat", SOAK_MENU + ":_SLEEP " + std::to_string(sleep_minutes) + "\r\n");
    const long long end = start + hours * 3600LL;
    SoakFigures figures;
    long long run_start = start;
    int runs = 0, keys = 0;
    ScreenLog totals;
    while (run_start < end) {
        std::string name = "run " + std::to_string(++runs) + " from " + text_of(run_start);
        SoakRun soak(dir, run_start, speed, random);
        ASSERT_TRUE(soak.wait_for(SECONDS_CELL, 0, 10000)) << name << ": no main screen";
        long long keys_end = run_start + 60 * (2 + static_cast<long long>(random() % 24));
        if (keys_end > end - 60 * sleep_minutes) keys_end = end - 60 * sleep_minutes;
        soak.keys_until(keys_end, 60);
        // The launch must not end a run within an hour's chime.
        while (!soak.ended) {
            long long in_hour = (soak.log.now() + 60 * sleep_minutes + 1) % 3600;
            if (in_hour < 3590 && in_hour > 5) break;
            soak.keys_until(soak.log.now() + 15, 60);
        }
        ASSERT_FALSE(soak.ended) << name << ": launched while keys kept arriving, at "
                                 << text_of(soak.log.now());
        long long idle_from = soak.log.now();
        while (soak.pump(100)) {
            if (soak.log.now() > idle_from + 60 * sleep_minutes + 30) break;
        }
        EXPECT_EQ(pty_finish(soak.run, PTY_PATIENCE_MS), 0) << name;
        bool launched = read_file(dir + "/_T.BAT") == "\r\nm.bat _SLEEP\r\n";
        EXPECT_TRUE(launched) << name << ": no screen-saver line";
        if (launched) ++figures.launches;
        unlink((dir + "/_T.BAT").c_str());
        const ScreenLog& log = soak.log;
        ASSERT_FALSE(log.shown.empty());
        size_t after_key = log.shown.size() - log.shown_at_last_key;
        EXPECT_EQ(after_key, static_cast<size_t>(60 * sleep_minutes + 1))
            << name << ": seconds shown between the last key and the launch";
        if (log.shown_at_last_key < log.shown.size()) {
            // The countdown counts shown seconds: a second the machine made it miss comes on top.
            long long from = log.shown[log.shown_at_last_key].at, missed = 0;
            for (const Skip& skip : log.skips)
                if (skip.after >= from) missed += skip.at - skip.after - 1;
            EXPECT_EQ(log.shown.back().at - from, 60 * sleep_minutes + missed) << name;
        }
        expect_clean(soak, figures, name);
        keys += log.keys;
        totals.repeats += log.repeats;
        totals.covered_seconds += log.covered_seconds;
        totals.held_up += log.held_up;
        totals.unexplained += log.unexplained;
        run_start = log.shown.back().at + 1;
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(figures.launches, runs);
    EXPECT_EQ(figures.hours_chimed, hours_crossed(start, run_start - 1));
    totals.keys = keys;
    printf("soak countdown on: %d runs of the program, one launch each\n", runs);
    figures.span = run_start - 1 - start;
    report("countdown on", figures, totals);
}

// ---------------------------------------------------------------------------
// The launch file under a kill, and on a file system that refuses it.

namespace {

const std::string CRASH_MENU = ":1 one\r\n:2 two\r\n";
const std::string OLD_LINE = "m.bat 2 \r\n";
const std::string NEW_LINE = "m.bat 1 \r\n";

long long now_us() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

struct ReliabCrash : TemporaryDirectory {
    void SetUp() override {
        TemporaryDirectory::SetUp();
        write_file(dir + "/m.bat", CRASH_MENU);
    }
    std::string launch_path() const { return dir + "/_T.BAT"; }
    bool launch_exists() const { return access(launch_path().c_str(), F_OK) == 0; }
    // Removes the temporaries a kill left behind; how many there were.
    int clear_temporaries() {
        std::vector<std::string> left = names_starting(dir, "_T.BAT.");
        for (const std::string& name : left) unlink((dir + "/" + name).c_str());
        return static_cast<int>(left.size());
    }
};

}  // namespace

TEST_F(ReliabCrash, KilledAtRandomMomentsAroundTheChoiceTheLaunchFileIsOldOrNewWhole) {
    const int runs = static_cast<int>(environment_number("RUXMENU_CRASH_RUNS", 200));
    std::mt19937 random(7);
    int old_whole = 0, new_whole = 0, finished = 0, with_temporary = 0;
    for (int i = 0; i < runs; ++i) {
        write_file(launch_path(), OLD_LINE);
        PtyRun run = pty_start({PROGRAM, "m.bat"}, {"TZ=UTC"}, dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << "run " << i << ": no main screen";
        long long delay = random() % 3001;
        long long sent = now_us();
        pty_send(run, "1");
        while (now_us() - sent < delay) {
        }
        pty_kill(run.pid, SIGKILL);
        int code = wait_exit(run.pid, PTY_PATIENCE_MS);
        close(run.master);
        std::string content = read_file(launch_path());
        if (content == OLD_LINE) ++old_whole;
        else if (content == NEW_LINE) ++new_whole;
        else ADD_FAILURE() << "run " << i << ", killed " << delay
                           << " us after the key: launch file \"" << content << "\"";
        if (code == 0) ++finished;
        else EXPECT_EQ(code, 128 + SIGKILL) << "run " << i;
        if (clear_temporaries() > 0) ++with_temporary;
    }
    printf("killed at random 0-3 ms after the key, %d runs: %d old line whole, %d new line whole "
           "(%d of them had exited before the kill), %d left a temporary file behind\n",
           runs, old_whole, new_whole, finished, with_temporary);
    EXPECT_EQ(old_whole + new_whole, runs);
}

// The preload stops the program inside one step; a kill before the rename
// leaves the old file (or none), after it the new line, never a part.
TEST_F(ReliabCrash, KilledInsideEachStepOfTheWriteTheLaunchFileIsOldOrNewWhole) {
    struct Step {
        const char* at;
        bool renamed;
    };
    const Step steps[] = {
        {"mkstemp-before", false}, {"mkstemp-after", false},
        {"write-before", false},   {"write-partial", false},
        {"write-after", false},    {"close-before", false},  {"close-after", false},
        {"rename-before", false},  {"rename-after", true},
    };
    std::string left_behind;
    for (bool had_old : {true, false}) {
        for (const Step& step : steps) {
            std::string name =
                std::string(step.at) + (had_old ? " with an old file" : " without one");
            if (had_old) write_file(launch_path(), OLD_LINE);
            else unlink(launch_path().c_str());
            PtyRun run = pty_start({PROGRAM, "m.bat"},
                                   {"TZ=UTC", std::string("LD_PRELOAD=") + PRELOAD_KILL_LIBRARY,
                                    std::string("RUXMENU_KILL_AT=") + step.at,
                                    "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"},
                                   dir);
            ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << name << ": no main screen";
            pty_send(run, "1");
            EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 128 + SIGKILL) << name << ": the step was not reached";
            if (step.renamed) {
                EXPECT_EQ(read_file(launch_path()), NEW_LINE) << name;
            } else if (had_old) {
                EXPECT_EQ(read_file(launch_path()), OLD_LINE) << name;
            } else {
                EXPECT_FALSE(launch_exists()) << name << ": \"" << read_file(launch_path()) << "\"";
            }
            if (clear_temporaries() > 0 && had_old) left_behind += std::string(" ") + step.at;
        }
    }
    printf("killed inside each step of the write: the launch file was old or new whole every time; "
           "a temporary file was left behind after:%s\n",
           left_behind.c_str());
}

namespace {

// A tmpfs of 16 KiB for the launch file: filled up, or made read-only.
struct ReliabFileSystem : ReliabCrash {
    std::string small;
    bool mounted = false;
    void SetUp() override {
        ReliabCrash::SetUp();
        small = dir + "/small";
        mkdir(small.c_str(), 0755);
        if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs at " << small << ": " << strerror(errno)
                         << " (these tests need root)";
        mounted = true;
        write_file(small + "/_t.bat", OLD_LINE);
    }
    void TearDown() override {
        if (mounted) umount2(small.c_str(), MNT_DETACH);
        ReliabCrash::TearDown();
    }
    // Chooses entry 1 with the launch file in the small file system.
    int choose(std::string& errors) {
        std::string command = "exec " + PROGRAM + " m.bat /G=" + small + "/ 2>errors";
        PtyRun run = pty_start({"/bin/sh", "-c", command}, {"TZ=UTC"}, dir);
        EXPECT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << "no main screen";
        pty_send(run, "1");
        int code = pty_finish(run, PTY_PATIENCE_MS);
        errors = read_file(dir + "/errors");
        return code;
    }
    void expect_refused(const std::string& reason) {
        std::string errors;
        EXPECT_EQ(choose(errors), 2);
        std::string message = "ruxmenu: cannot write the launch file " + small + "/_t.bat: " + reason;
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
        EXPECT_EQ(read_file(small + "/_t.bat"), OLD_LINE);
        EXPECT_TRUE(names_starting(small, "_t.bat.").empty()) << "a temporary file was left behind";
    }
};

}  // namespace

TEST_F(ReliabFileSystem, FullFileSystemIsAnErrorAndTheOldFileStays) {
    int fd = open((small + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
    expect_refused("No space left on device");
}

TEST_F(ReliabFileSystem, ReadOnlyFileSystemIsAnErrorAndTheOldFileStays) {
    ASSERT_EQ(mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=16k"), 0)
        << strerror(errno);
    expect_refused("Read-only file system");
}

// ---------------------------------------------------------------------------
// Inputs at scale: read in time linear in their size, in memory that does
// not grow with it.

namespace {

// Menu file bytes at random, except Ctrl-Z, which would end the text file at
// its first appearance and leave nothing to read.
void write_random_menu_file(const std::string& path, long long bytes, unsigned seed) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::mt19937_64 random(seed);
    std::vector<unsigned char> block(1 << 20);
    for (long long done = 0; done < bytes; done += static_cast<long long>(block.size())) {
        for (size_t i = 0; i < block.size(); i += 8) {
            unsigned long long r = random();
            memcpy(&block[i], &r, 8);
        }
        for (unsigned char& b : block)
            if (b == 0x1A) b = 0x1B;
        size_t n = block.size();
        if (bytes - done < static_cast<long long>(n)) n = static_cast<size_t>(bytes - done);
        ASSERT_EQ(fwrite(block.data(), 1, n, file), n);
    }
    fclose(file);
}

const char* const TODAY_TEXTS[] = {"first line of today", "middle line of today",
                                   "last line of today"};

// Schedule lines for every day but 20 December, with a tenth of them broken,
// and three lines for 20 December: the first, the middle and the last.
void write_schedule_file(const std::string& path, long long lines, unsigned seed) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::mt19937 random(seed);
    for (long long i = 0; i < lines; ++i) {
        int today = i == 0 ? 0 : i == lines / 2 ? 1 : i == lines - 1 ? 2 : -1;
        if (today >= 0) {
            fprintf(file, "%c2026/12/20:%s\r\n", today == 0 ? '*' : ':', TODAY_TEXTS[today]);
            continue;
        }
        int month = 1 + static_cast<int>(random() % 12), day = 1 + static_cast<int>(random() % 31);
        if (month == 12 && day == 20) day = 21;
        int year = 2000 + static_cast<int>(i % 30);
        if (random() % 10 == 0) fprintf(file, "%d%04d/%02d/%02d broken\n", day % 10, year, month, day);
        else fprintf(file, ":%04d/%02d/%02d:entry %lld\r\n", year, month, day, i);
    }
    fclose(file);
}

struct Started {
    PtyRun run;
    double seconds = 0;   // from the start to the first frame
    long peak_kib = 0;    // VmHWM at the first frame
};

struct ReliabScale : TemporaryDirectory {
    bool long_mode = environment_number("RUXMENU_SCALE_LONG", 0) == 1;

    Started start(const std::vector<std::string>& words,
                  const std::vector<std::string>& environment) {
        Started s;
        std::vector<std::string> arguments = {PROGRAM};
        arguments.insert(arguments.end(), words.begin(), words.end());
        long long begun = now_us();
        s.run = pty_start(arguments, environment, dir);
        EXPECT_TRUE(pty_wait_for(s.run, SECONDS_CELL, PTY_PATIENCE_MS)) << "no first frame";
        s.seconds = static_cast<double>(now_us() - begun) / 1e6;
        s.peak_kib = status_kib(s.run.pid, "VmHWM");
        return s;
    }
    // The shortest of three start-ups, ended at once: less noise from the rest of the machine.
    double start_up_seconds(const std::vector<std::string>& words,
                            const std::vector<std::string>& environment) {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            Started s = start(words, environment);
            if (s.seconds < best) best = s.seconds;
            long ignored;
            EXPECT_EQ(finish(s, ignored), 1);
        }
        return best;
    }
    // Ends with the break key; the exit code and the peak resident set as wait4 reports it.
    int finish(Started& s, long& maxrss_kib) {
        pty_send(s.run, "\x03");
        int status = 0;
        struct rusage usage{};
        if (s.run.pid <= 0) return -1;
        long long deadline = now_ms() + 10000;
        while (wait4(s.run.pid, &status, WNOHANG, &usage) != s.run.pid) {
            if (now_ms() > deadline) {
                pty_kill(s.run.pid, SIGKILL);
                wait4(s.run.pid, &status, 0, &usage);
                status = -1;
                break;
            }
            // Reads the terminal meanwhile, so that the last output never blocks the end.
            pty_wait_for(s.run, "\x01never", 20, s.run.output.size());
        }
        close(s.run.master);
        maxrss_kib = usage.ru_maxrss;
        if (status == -1) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// Linear, not quadratic: twice the input may take up to 3.5 times as long
// (four times would be quadratic), once the fixed start-up time is taken off.
// The ratio is printed; a busy machine moves it, so it is checked only when
// RUXMENU_TIMING_LIMITS=1 asks for it (a quiet machine, no sanitizer).
void expect_linear(double base, double small, double big, double factor) {
    double ratio = (big - base) / (small - base > 1e-3 ? small - base : 1e-3);
    printf("time ratio %.2f for sizes in the ratio %g (linear: %g, quadratic: %g)\n", ratio, factor,
           factor, factor * factor);
    if (environment_number("RUXMENU_TIMING_LIMITS", 0) != 1) return;
    EXPECT_LT(ratio, factor * 1.75) << "times " << small << " s and " << big
                                    << " s for sizes in the ratio " << factor;
}

}  // namespace

TEST_F(ReliabScale, MenuFileOfRandomBytesIsReadInLinearTimeAndBoundedMemory) {
    const long long sizes[] = {(long_mode ? 500LL : 50LL) << 20, (long_mode ? 1000LL : 100LL) << 20};
    write_file(dir + "/empty.bat", "");
    const double base = start_up_seconds({"empty.bat"}, {"TZ=UTC"});
    double times[2];
    for (int i = 0; i < 2; ++i) {
        write_random_menu_file(dir + "/m.bat", sizes[i], 11);
        Started s = start({"m.bat"}, {"TZ=UTC"});
        if (!SANITIZED) {
            EXPECT_LT(s.peak_kib, 8 * 1024) << "peak resident set, " << (sizes[i] >> 20) << " MB";
        }
        long maxrss = 0;
        EXPECT_EQ(finish(s, maxrss), 1);
        times[i] = start_up_seconds({"m.bat"}, {"TZ=UTC"});
        printf("menu file of %lld MB random bytes: first frame after %.3f s (%.0f MB/s; %.3f s for an "
               "empty file), peak resident set %ld KiB (wait4: %ld KiB)\n",
               sizes[i] >> 20, times[i], static_cast<double>(sizes[i] >> 20) / (times[i] - base), base,
               s.peak_kib, maxrss);
    }
    expect_linear(base, times[0], times[1], 2);
}

TEST_F(ReliabScale, ScheduleFileOfMillionsOfLinesIsReadInLinearTimeAndBoundedMemory) {
    const long long sizes[] = {long_mode ? 5000000LL : 500000LL, long_mode ? 10000000LL : 1000000LL};
    write_file(dir + "/m.bat", ":1 one\r\n");
    const std::vector<std::string> today = faketime_environment("2026-12-20 10:00:00");
    const double base = start_up_seconds({"m.bat", "/DF=none.dat"}, today);
    double times[2], listings[2];
    for (int i = 0; i < 2; ++i) {
        write_schedule_file(dir + "/big.dat", sizes[i], 13);
        times[i] = start_up_seconds({"m.bat", "/DF=big.dat"}, today);
        Started s = start({"m.bat", "/DF=big.dat"}, today);
        EXPECT_NE(s.run.output.find("ｽｹｼﾞｭｰﾙ!push[*]key."), std::string::npos)
            << "no notice for today";
        // The calendar reads the whole file again to list today's lines.
        size_t mark = s.run.output.size();
        long long pressed = now_us();
        pty_send(s.run, "*");
        EXPECT_TRUE(pty_wait_for(s.run, TODAY_TEXTS[2], PTY_PATIENCE_MS, mark));
        listings[i] = static_cast<double>(now_us() - pressed) / 1e6;
        size_t first = s.run.output.find(std::string("*") + TODAY_TEXTS[0], mark);
        size_t middle = s.run.output.find(std::string("*") + TODAY_TEXTS[1], mark);
        size_t last = s.run.output.find(std::string("*") + TODAY_TEXTS[2], mark);
        EXPECT_TRUE(first < middle && middle < last && last != std::string::npos)
            << "today's three lines, in file order";
        long peak = status_kib(s.run.pid, "VmHWM");
        if (!SANITIZED) {
            EXPECT_LT(peak, 8 * 1024) << "peak resident set for " << sizes[i] << " lines";
        }
        mark = s.run.output.size();
        pty_send(s.run, "q");
        EXPECT_TRUE(pty_wait_for(s.run, FULL_REDRAW, PTY_PATIENCE_MS, mark)) << "the calendar did not return";
        long maxrss = 0;
        EXPECT_EQ(finish(s, maxrss), 1);
        printf("schedule file of %lld lines: first frame after %.3f s (%.0f lines/s; %.3f s without "
               "the file), calendar listing after %.3f s, peak resident set %ld KiB (wait4: %ld KiB)\n",
               sizes[i], times[i], static_cast<double>(sizes[i]) / (times[i] - base), base, listings[i],
               peak, maxrss);
    }
    expect_linear(base, times[0], times[1], 2);
    expect_linear(0, listings[0], listings[1], 2);
}

// The calendar opens the schedule file again to list a day; a file removed
// since the start lists nothing, while the day's anniversaries still show.
TEST_F(ReliabScale, ScheduleFileRemovedBeforeTheCalendarListsItsDay) {
    write_file(dir + "/m.bat", ":1 one\r\n");
    for (bool removed : {false, true}) {
        const char* name = removed ? "removed" : "kept";
        write_file(dir + "/date.dat", ":2026/12/25:party at home\r\n");
        PtyRun run = pty_start({PROGRAM, "m.bat"}, faketime_environment("2026-12-25 10:00:00"), dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << name;
        if (removed) unlink((dir + "/date.dat").c_str());
        size_t mark = run.output.size();
        pty_send(run, "*");
        ASSERT_TRUE(pty_wait_for(run, "メリー・クリスマス！", PTY_PATIENCE_MS, mark)) << name << ": anniversary row";
        // A line that must come is waited for; one that must not, only briefly.
        pty_wait_for(run, "*party at home", removed ? 300 : PTY_PATIENCE_MS, mark);
        EXPECT_EQ(run.output.find("*party at home", mark) != std::string::npos, !removed) << name;
        mark = run.output.size();
        pty_send(run, " ");
        EXPECT_TRUE(pty_wait_for(run, FULL_REDRAW, PTY_PATIENCE_MS, mark))
            << name << ": no return to the main screen";
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS, mark)) << name;
        pty_send(run, "1");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0) << name;
        EXPECT_EQ(read_file(dir + "/_T.BAT"), NEW_LINE) << name;
    }
}
