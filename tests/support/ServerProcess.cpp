/*
 * Runs the server binary either as a one-shot tool, with its output collected through pipes, or as
 * a background service. RunServerTool feeds the input, drains both outputs and reaps the child in
 * one call. A CServerProcess reads its port from the first output line while it is constructed;
 * afterwards Stop or Kill ends the process, both through Wait, which clears pid_. The destructor
 * stops a server that is still running.
 */
#include "ServerProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "ChildCommand.h"
#include "FileText.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each thread of a live process: its name, its state and what it waits for in the kernel.
std::string ThreadStates(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::string states;
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return "(" + tasks + " cannot be read)";
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::string name = ReadFileText(task + "/comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        // The state is the field after the name's closing parenthesis.
        const std::string stat = ReadFileText(task + "/stat");
        // The name may hold parentheses itself, so the last one counts: in "7 (a) b) S 1" the
        // state S stands two places after it.
        const std::size_t close = stat.rfind(')');
        const char state =
            close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
        states += std::string(entry->d_name) + " " + name + " " + state + " " +
                  ReadFileText(task + "/wchan") + "\n";
    }
    closedir(dir);
    return states;
}

std::vector<std::string> ServerArgs(const std::vector<std::string>& args) {
    std::vector<std::string> all = {FROTHEX_SERVER_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

}  // namespace

ToolResult RunServerTool(const std::vector<std::string>& args, const std::string& input) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return {};
    const CChildCommand command(ServerArgs(args));
    const pid_t pid = command.Spawn({in[0], out[1], err[1]});
    // The parent must drop its copies of the child's ends, or out and err would never reach end of
    // file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Writing to a tool that has already ended now fails with an error instead of killing the test
    // process; the setting stays for the whole process.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        // The tool may end without reading; its status tells.
    }
    // The tool sees the end of its input only once this end is closed.
    close(in[1]);

    ToolResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    int open = 2;
    while (open > 0 && Clock::now() < deadline) {
        if (poll(fds, 2, 1000) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up without data must be read too: that read returns 0 and closes the stream.
            // Poll skips entries whose descriptor is -1.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer, n);
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    // Reached when both streams have closed or the time is up; the tool then has 10 s more to end
    // before its group is killed.
    result.status = WaitForChild(pid, 10);
    return result;
}

CServerProcess::CServerProcess(const std::string& db, const std::string& errorFile,
                               const std::vector<std::string>& extra)
    : errorFile_(errorFile) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    const int errFd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::vector<std::string> args = {"--db", db, "serve", "--listen", "127.0.0.1:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CChildCommand command(ServerArgs(args));
    pid_ = command.Spawn({-1, out[1], errFd});
    // If the server ends before printing its line, the read below then gets end of file and the
    // loop stops early instead of lasting 60 s.
    close(out[1]);
    if (errFd >= 0) close(errFd);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    pollfd fd = {out[0], POLLIN, 0};
    while (firstLine_.find('\n') == std::string::npos && Clock::now() < deadline) {
        if (poll(&fd, 1, 1000) <= 0) continue;
        char c;
        if (read(out[0], &c, 1) != 1) break;
        firstLine_ += c;
    }
    close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (firstLine_.compare(0, prefix.size(), prefix) == 0)
        port_ = std::atoi(firstLine_.c_str() + prefix.size());
}

CServerProcess::~CServerProcess() {
    if (pid_ > 0) Stop();
}

int CServerProcess::Wait(int timeoutSeconds) {
    const int status = WaitForChild(pid_, timeoutSeconds);
    // The reaped number may be given to another process, so later calls must not signal it.
    pid_ = -1;
    return status;
}

int CServerProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(-pid_, SIGTERM);
    // The threads can be listed only while the process lives, so this comes before Wait kills it.
    if (!EndsWithin(pid_, 30)) stuckThreads_ = ThreadStates(pid_);
    // Even with 0 s the child is looked at once, so one that has ended keeps its exit status.
    return Wait(0);
}

void CServerProcess::Kill() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    Wait(30);
}

double CServerProcess::CpuSeconds() const {
    clockid_t clock;
    timespec used;
    if (pid_ <= 0 || clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

std::string CServerProcess::ErrorText() const {
    return ReadFileText(errorFile_);
}
