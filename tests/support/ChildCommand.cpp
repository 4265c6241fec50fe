/*
 * Starts a program by fork and execve, then ends it together with its process group. Everything
 * execve needs is prepared before the fork, so the child only makes system calls on it. EndsWithin
 * merely watches the child; WaitForChild builds on it, kills the group and reaps, after which the
 * pid must not be used again.
 */
#include "ChildCommand.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

CChildCommand::CChildCommand(std::vector<std::string> args) : args_(std::move(args)) {
    for (auto& a : args_)
        argv_.push_back(a.data());
    argv_.push_back(nullptr);
}

void CChildCommand::SetEnv(const std::string& name, const std::string& value) {
    if (env_.empty())
        for (char** e = environ; *e; ++e)
            env_.emplace_back(*e);
    const std::string prefix = name + "=";
    bool replaced = false;
    for (auto& e : env_)
        if (e.compare(0, prefix.size(), prefix) == 0) {
            e = prefix + value;
            replaced = true;
        }
    if (!replaced) env_.push_back(prefix + value);
    // Changing or adding a string can move its characters, so every pointer is taken anew.
    envp_.clear();
    for (auto& e : env_)
        envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

pid_t CChildCommand::Spawn(const ChildStreams& streams) const {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (streams.in >= 0) dup2(streams.in, 0);
        if (streams.out >= 0) dup2(streams.out, 1);
        if (streams.err >= 0) dup2(streams.err, 2);
        Exec();
    }
    if (pid > 0) setpgid(pid, pid);  // also here, so that no kill can come before the child's own
    return pid;
}

bool EndsWithin(pid_t pid, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        siginfo_t info = {};
        // WNOWAIT leaves the ended child a zombie. While it still runs, si_pid stays 0; a waitid
        // error counts as ended.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0)
            return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int WaitForChild(pid_t pid, int timeoutSeconds) {
    // With -1 from a failed fork the kill below would go to process 1, and with 0 to the caller's
    // own group.
    if (pid <= 0) return -1;
    const bool ended = EndsWithin(pid, timeoutSeconds);
    // Ended but not yet reaped, so the group's number is still the child's own.
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CChildCommand::Exec() const {
    execve(argv_[0], argv_.data(), env_.empty() ? environ : envp_.data());
    _exit(127);
}
