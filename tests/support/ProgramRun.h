#pragma once
// Runs the real binaries for the tests: a child process in a process group of its own, its
// standard output and standard error captured together; a kill ends the whole group.

#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1;   // -1 when it did not end normally
    std::string output;  // standard output and standard error together
};

// Runs the program to its end; it is killed after timeoutSeconds.
ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         int timeoutSeconds = 600);

// A program running in the background until Finish.
class CRunningProgram {
public:
    CRunningProgram(const std::string& binary, const std::vector<std::string>& args);
    ~CRunningProgram();
    bool IsRunning();
    ProgramResult Finish(int timeoutSeconds = 600);

private:
    void Kill();  // the program and every process of its group

    int pid_ = -1;
    int outputFd_ = -1;
    ProgramResult result_;
    bool finished_ = false;
};
