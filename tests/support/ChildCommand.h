#pragma once
// The program a test starts in a child process, with its arguments and environment made before
// the fork: the child of a process with other threads (a test's HTTP server, a reader thread)
// may not allocate, since another thread may hold the allocator's lock at the fork. Spawn
// forks it into a process group of its own, so that a kill of the group ends whatever it
// started too; the child does no more than set its streams and execve. Not copyable: the lists
// point into the strings it holds.

#include <sys/types.h>

#include <string>
#include <vector>

// The descriptors a child takes as its standard streams; -1 leaves this process's own. Open
// them close-on-exec (pipe2 with O_CLOEXEC): the child gets only what it is handed.
struct ChildStreams {
    int in = -1;
    int out = -1;
    int err = -1;
};

// Waits for a spawned child to end, at most timeoutSeconds; then, or once it has ended, its
// whole group goes (SIGKILL), so nothing it left behind lives on. The exit status; -1 when it
// did not end normally or had to be killed.
int WaitForChild(pid_t pid, int timeoutSeconds);
// Whether a spawned child ends within timeoutSeconds; it is left unreaped either way.
bool EndsWithin(pid_t pid, int timeoutSeconds);

class CChildCommand {
public:
    // args[0] is the program's path.
    explicit CChildCommand(std::vector<std::string> args);
    CChildCommand(const CChildCommand&) = delete;
    CChildCommand& operator=(const CChildCommand&) = delete;

    // The program's environment is this process's, with these set; call before the fork.
    void SetEnv(const std::string& name, const std::string& value);

    // Forks the child, in a process group of its own, with these streams; its pid, -1 when
    // the fork failed.
    pid_t Spawn(const ChildStreams& streams = ChildStreams()) const;

    // In the child: execve, then _exit(127) if it failed. Only async-signal-safe calls.
    [[noreturn]] void Exec() const;

private:
    std::vector<std::string> args_;
    std::vector<std::string> env_;  // empty: the environment as it is at Exec
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};
