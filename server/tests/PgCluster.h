#pragma once
// A PostgreSQL server of the tests' own: initdb into a fresh temporary folder, postgres on a free
// port of 127.0.0.1, stopped and removed at the end. Run as root, the cluster belongs to the
// unprivileged user nobody, since initdb refuses root. A watcher process stops it too should the
// test process die without cleaning up.

#include <string>

class CPgCluster {
public:
    // Starts the cluster; Problem() says why when it could not.
    CPgCluster();
    ~CPgCluster();
    CPgCluster(const CPgCluster&) = delete;
    CPgCluster& operator=(const CPgCluster&) = delete;

    // The process's one cluster, started on first use.
    static CPgCluster& Shared();

    const std::string& Problem() const { return problem_; }
    int Port() const { return port_; }
    std::string Uri(const std::string& database) const;
    // A new empty database; false with Problem() set when it could not be made.
    bool CreateDatabase(const std::string& name);
    // Runs one SQL statement on a database; the error text, empty on success.
    std::string Execute(const std::string& database, const std::string& sql) const;
    bool Stop();   // fast shutdown: sessions are ended, as by an administrator
    bool Start();  // again on the same port

private:
    bool RunTool(const std::string& tool, const std::string& args);
    std::string LogTail() const;

    std::string dir_;
    std::string problem_;
    int port_ = 0;
    int watcher_ = -1;
    int watcherPipe_ = -1;
};
