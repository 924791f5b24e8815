// Cost of the terminal conversion on one full main screen, beside the cost
// of writing the raw frame.
//
//   convbench FRAME [ROUNDS]
//
// FRAME holds the Shift-JIS bytes of a first frame. Prints "name value"
// lines: the first (cold) conversion, the warm conversion per frame, and the
// raw write against convert+write, to /dev/null and to an idle
// pseudo-terminal whose master a second thread drains.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "console/terminal_encoding.h"

namespace {

std::vector<unsigned char> frame;
std::vector<char> converted;
std::atomic<size_t> sink{0};   // keeps the conversion loop from being optimised away

double now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

size_t convert_frame() {
    SjisStream s{};
    size_t n = sjis_to_utf8(&s, frame.data(), frame.size(), converted.data());
    n += sjis_to_utf8_finish(&s, converted.data() + n);
    return n;
}

void write_all(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, bytes, n);
        if (w <= 0) {
            perror("write");
            exit(2);
        }
        bytes += w;
        n -= static_cast<size_t>(w);
    }
}

void raw_write(int fd) { write_all(fd, reinterpret_cast<const char*>(frame.data()), frame.size()); }

void converted_write(int fd) {
    size_t n = convert_frame();
    write_all(fd, converted.data(), n);
}

// ns per call of f over a block of rounds; the median of several blocks, so
// that a stray interruption does not count.
template <class F>
double per_call(F f, int rounds, int blocks) {
    std::vector<double> times;
    for (int b = 0; b < blocks; b++) {
        double start = now_ns();
        for (int i = 0; i < rounds; i++) f();
        times.push_back((now_ns() - start) / rounds);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: convbench FRAME [ROUNDS]\n");
        return 2;
    }
    int rounds = argc > 2 ? atoi(argv[2]) : 2000;
    FILE* f = fopen(argv[1], "rb");
    if (f == nullptr) {
        perror(argv[1]);
        return 2;
    }
    for (int c; (c = fgetc(f)) != EOF;) frame.push_back(static_cast<unsigned char>(c));
    fclose(f);
    converted.resize(sjis_utf8_capacity(frame.size()));

    double t0 = now_ns();
    if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        fprintf(stderr, "convbench: no C.UTF-8 locale\n");
        return 2;
    }
    double t1 = now_ns();
    size_t out_bytes = convert_frame();   // opens iconv, meets every character once
    double t2 = now_ns();
    printf("frame_bytes %zu\n", frame.size());
    printf("utf8_bytes %zu\n", out_bytes);
    printf("setlocale_us %.1f\n", (t1 - t0) / 1e3);
    printf("cold_convert_us %.1f\n", (t2 - t1) / 1e3);

    const int blocks = 9;
    printf("convert_ns %.0f\n", per_call([] { sink.fetch_add(convert_frame(), std::memory_order_relaxed); }, rounds, blocks));

    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0) {
        perror("/dev/null");
        return 2;
    }
    printf("null_raw_ns %.0f\n", per_call([&] { raw_write(null_fd); }, rounds, blocks));
    printf("null_converted_ns %.0f\n", per_call([&] { converted_write(null_fd); }, rounds, blocks));

    // The terminal side: raw mode as the menu sets it, the master drained by
    // a second thread as a terminal emulator would. Each frame goes to an
    // idle terminal: only the write call (and the conversion) is timed, then
    // the reader takes the whole frame before the next one.
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        perror("openpty");
        return 2;
    }
    termios mode;
    tcgetattr(slave, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);
    std::atomic<size_t> received{0};
    std::thread drain([&] {
        char buf[65536];
        for (ssize_t got; (got = read(master, buf, sizeof buf)) > 0;)
            received.fetch_add(static_cast<size_t>(got), std::memory_order_release);
    });
    size_t sent = 0;
    auto timed = [&](bool convert) {
        double start = now_ns();
        if (convert) {
            size_t n = convert_frame();
            write_all(slave, converted.data(), n);
            sent += n;
        } else {
            raw_write(slave);
            sent += frame.size();
        }
        double spent = now_ns() - start;
        while (received.load(std::memory_order_acquire) < sent) std::this_thread::yield();
        // Between frames the terminal is idle: its reader is back asleep
        // before the next frame, whichever kind comes next.
        usleep(200);
        return spent;
    };
    // Raw and converted frames alternate, so drift falls on both alike.
    std::vector<double> raw, conv;
    int frames = rounds < 200 ? 200 : rounds;
    for (int i = 0; i < frames; i++) {
        raw.push_back(timed(false));
        conv.push_back(timed(true));
    }
    std::sort(raw.begin(), raw.end());
    std::sort(conv.begin(), conv.end());
    printf("pty_raw_ns %.0f\n", raw[raw.size() / 2]);
    printf("pty_converted_ns %.0f\n", conv[conv.size() / 2]);
    close(slave);   // the reader sees EIO and ends
    drain.join();
    close(master);
    return 0;
}
