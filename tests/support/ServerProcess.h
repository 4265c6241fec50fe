#pragma once
// Runs the real frothex-server for the tests: admin commands to their end, and the service in the
// background on a free port of 127.0.0.1 with its access log kept in a file.

#include <string>
#include <vector>

struct ToolResult {
    int status = -1;  // exit status; -1 when it did not end normally
    std::string out;
    std::string err;
};

// Runs frothex-server with the arguments and the given standard input; killed after 120 s.
ToolResult RunServerTool(const std::vector<std::string>& args, const std::string& input = "");

class CServerProcess {
public:
    // Starts "frothex-server --db DB serve --listen 127.0.0.1:0 EXTRA..." and waits for its
    // "listening on" line; Port() is 0 when it never came.
    CServerProcess(const std::string& db, const std::string& errorFile,
                   const std::vector<std::string>& extra = {});
    ~CServerProcess();
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    int Port() const { return port_; }
    int Pid() const { return pid_; }  // for /proc and signals of a test's own
    const std::string& FirstLine() const { return firstLine_; }
    // SIGTERM, then the exit status; -1 when it had to be killed, after 30 s, and then
    // StuckThreads() tells what each of its threads was waiting for.
    int Stop();
    const std::string& StuckThreads() const { return stuckThreads_; }
    void Kill();                    // SIGKILL, no clean-up of any kind
    std::string ErrorText() const;  // standard error so far
    // The processor time the server has used so far, all its threads together; what its work
    // costs, however busy the machine is with other things. -1 when it cannot be read.
    double CpuSeconds() const;

private:
    int Wait(int timeoutSeconds);

    int pid_ = -1;
    int port_ = 0;
    std::string firstLine_;
    std::string errorFile_;
    std::string stuckThreads_;
};
