#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

long long now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// Reads what is there within timeout_ms; false at end of output.
bool read_some(PtyRun& run, int timeout_ms) {
    struct pollfd in{run.master, POLLIN, 0};
    if (poll(&in, 1, timeout_ms) <= 0) return true;
    char buffer[65536];
    ssize_t got = read(run.master, buffer, sizeof buffer);
    if (got <= 0) return false;
    run.output.append(buffer, static_cast<size_t>(got));
    return true;
}

}  // namespace

std::string faketime_library() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                             "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                             "/usr/lib/faketime/libfaketime.so.1"})
        if (access(path, R_OK) == 0) return path;
    return "";
}

std::vector<std::string> faketime_environment(const std::string& start) {
    return {"LD_PRELOAD=" + faketime_library(), "FAKETIME=@" + start, "TZ=UTC",
            "FAKETIME_NO_CACHE=1"};
}

PtyRun pty_start(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& dir) {
    PtyRun run;
    struct winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_t pid = forkpty(&run.master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        env.push_back("PATH=/usr/bin:/bin");
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    run.pid = pid;
    return run;
}

void pty_send(PtyRun& run, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(run.master, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

bool pty_wait_for(PtyRun& run, const std::string& needle, int timeout_ms, size_t from) {
    long long deadline = now_ms() + timeout_ms;
    while (run.output.find(needle, from) == std::string::npos) {
        long long left = deadline - now_ms();
        if (left <= 0) return false;
        if (!read_some(run, static_cast<int>(left > 50 ? 50 : left))) {
            return run.output.find(needle, from) != std::string::npos;
        }
    }
    return true;
}

int pty_finish(PtyRun& run, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        bool open = run.master >= 0 && read_some(run, 20);
        pid_t done = waitpid(run.pid, &status, WNOHANG);
        if (done == run.pid) break;
        if (!open && run.master >= 0) usleep(5000);
        if (now_ms() > deadline) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            status = -1;
            break;
        }
    }
    // Collect what is still buffered in the terminal.
    for (int i = 0; i < 20 && run.master >= 0; i++) {
        struct pollfd in{run.master, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0 || !read_some(run, 0)) break;
    }
    if (run.master >= 0) close(run.master);
    run.master = -1;
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string make_temporary_directory() {
    char name[] = "/tmp/ruxmenu-e2e-XXXXXX";
    char* made = mkdtemp(name);
    return made != nullptr ? made : "/tmp";
}

void remove_tree(const std::string& path) {
    if (path.rfind("/tmp/ruxmenu-", 0) != 0) return;
    std::string command = "rm -rf '" + path + "'";
    if (system(command.c_str()) != 0) return;
}
