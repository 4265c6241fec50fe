#pragma once
// The program a test starts in a child process, with its arguments and environment made before
// the fork: the child of a process with other threads (a test's HTTP server, a reader thread)
// may not allocate, since another thread may hold the allocator's lock at the fork. The child
// then calls Exec alone, which does no more than execve. Not copyable: the lists point into the
// strings it holds.

#include <string>
#include <vector>

class CChildCommand {
public:
    // args[0] is the program's path.
    explicit CChildCommand(std::vector<std::string> args);
    CChildCommand(const CChildCommand&) = delete;
    CChildCommand& operator=(const CChildCommand&) = delete;

    // The program's environment is this process's, with these set; call before the fork.
    void SetEnv(const std::string& name, const std::string& value);

    // In the child: execve, then _exit(127) if it failed. Only async-signal-safe calls.
    [[noreturn]] void Exec() const;

private:
    std::vector<std::string> args_;
    std::vector<std::string> env_;  // empty: the environment as it is at Exec
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};
