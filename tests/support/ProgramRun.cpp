/*
 * Runs a program with both its output streams on one pipe and gathers the text until the pipe
 * ends. In Finish a reader thread drains the pipe while the calling thread polls IsRunning, which
 * reaps the child and records its exit code. Once finished_ is set, the pid may belong to another
 * process and must not be signalled or waited for again.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ChildCommand.h"

namespace {

int Spawn(const std::string& binary, const std::vector<std::string>& args, int& outputFd) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    std::vector<std::string> all = {binary};
    all.insert(all.end(), args.begin(), args.end());
    const CChildCommand command(std::move(all));
    ChildStreams streams;
    streams.out = streams.err = pipeFds[1];
    const pid_t pid = command.Spawn(streams);
    // The child holds its own copies by now. If this one stayed open, read would never report the
    // end and Finish would hang in join.
    close(pipeFds[1]);
    outputFd = pipeFds[0];
    return pid;
}

}  // namespace

CRunningProgram::CRunningProgram(const std::string& binary, const std::vector<std::string>& args) {
    pid_ = Spawn(binary, args, outputFd_);
}

CRunningProgram::~CRunningProgram() {
    // A program dropped without Finish is killed and reaped here, so it leaves no zombie.
    if (!finished_ && pid_ > 0) Kill();
    if (outputFd_ >= 0) close(outputFd_);
}

void CRunningProgram::Kill() {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool CRunningProgram::IsRunning() {
    if (finished_ || pid_ <= 0) return false;
    siginfo_t info = {};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == 0)
        return true;
    // Ended but not yet reaped, so its group's number is still its own: what it started and
    // left behind goes too, and cannot hold the output open.
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    finished_ = true;
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

// No lock is needed: until the join the reader touches only the output, and this thread only the
// exit code. If the program never started, read ends at once and the result is an empty output
// with -1.
ProgramResult CRunningProgram::Finish(int timeoutSeconds) {
    // Read while waiting, so a chatty child never blocks on a full pipe.
    std::thread reader([this] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(outputFd_, buffer, sizeof buffer)) > 0)
            result_.output.append(buffer, static_cast<std::size_t>(n));
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (IsRunning()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Kill();
            finished_ = true;
            result_.exitCode = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Comes after the group is killed, since any process still holding the write end would keep
    // the reader waiting.
    reader.join();
    return result_;
}

ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         int timeoutSeconds) {
    CRunningProgram program(binary, args);
    return program.Finish(timeoutSeconds);
}
