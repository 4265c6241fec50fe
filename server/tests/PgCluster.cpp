/*
 * Runs a throw-away PostgreSQL server through its command-line tools. The constructor makes the
 * folder, forks the watcher, runs initdb and then tries ports until the server starts; a step that
 * fails leaves its reason in problem_. Cleanup hangs on a pipe: once its write end closes, by the
 * destructor or by the death of the process, the watcher stops the server and deletes the folder.
 */
#include "PgCluster.h"

#include "FileText.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace {

const char* const kBin = "/usr/lib/postgresql/15/bin/";
constexpr uid_t kNobody = 65534;

// Ports below the kernel's ephemeral range (32768 and up), so no test's own server or outgoing
// connection can be given the cluster's port between our check and postgres binding it, nor
// while the cluster is stopped for a restart. Only another test's cluster can pick the same one;
// the start then tries another.
constexpr int kFirstPort = 20000;
// The highest port picked is 31999.
constexpr int kPortCount = 12000;
constexpr int kStartAttempts = 8;

// The socket is closed again at once, so the answer holds only for this moment.
bool PortIsFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return free;
}

// Gives 0 after 100 taken ports, which Start() turns into a problem.
int FreePort(std::mt19937& random) {
    std::uniform_int_distribution<int> pick(kFirstPort, kFirstPort + kPortCount - 1);
    for (int tries = 0; tries < 100; ++tries) {
        const int port = pick(random);
        if (PortIsFree(port)) return port;
    }
    return 0;
}

// A command line as the shell reads it, run as nobody when we are root.
std::string AsOwner(const std::string& command) {
    // The prefix covers a single command: anything joined by && or a redirection is still done by
    // the calling shell as the current user.
    if (geteuid() != 0) return command;
    return "setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
           " --clear-groups " + command;
}

}  // namespace

CPgCluster::CPgCluster() {
    char pattern[] = "/tmp/frothex-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        problem_ = "cannot make a temporary folder";
        return;
    }
    dir_ = pattern;
    // mkdtemp lets only the owner in, so nobody could not use the folder without this.
    if (geteuid() == 0 && chown(dir_.c_str(), kNobody, kNobody) != 0) {
        problem_ = "cannot give " + dir_ + " to the user nobody";
        return;
    }
    if (access((std::string(kBin) + "initdb").c_str(), X_OK) != 0) {
        problem_ = std::string(kBin) +
                   "initdb is missing: install the Debian package postgresql "
                   "(tools/deps.sh does)";
        return;
    }
    // The watcher waits for the pipe to close, which happens when this process ends in any way.
    int fds[2];
    // Close-on-exec keeps the write end out of the tools and the server they start; a server
    // holding it would keep the watcher waiting after this process is gone.
    if (pipe2(fds, O_CLOEXEC) == 0) {
        // The semicolon lets the folder go even when there is no server to stop.
        const std::string stop =
            "cd /tmp && " +
            AsOwner(std::string(kBin) + "pg_ctl -D " + dir_ + "/data -m immediate stop") +
            " >/dev/null 2>&1; rm -rf " + dir_;
        watcher_ = fork();
        if (watcher_ == 0) {
            // With its own copy of the write end open, the watcher would never see the pipe close.
            close(fds[1]);
            char c;
            while (read(fds[0], &c, 1) > 0) {
            }
            execl("/bin/sh", "sh", "-c", stop.c_str(), static_cast<char*>(nullptr));
            // Reached only if the shell cannot be run; _exit skips the exit handlers inherited
            // from the test process.
            _exit(127);
        }
        close(fds[0]);
        watcherPipe_ = fds[1];
    }
    // The user name must match the one in Uri(), and trust lets it in without a password.
    if (!RunTool("initdb", "-D " + dir_ + "/data -U frothex -A trust -E UTF8 --locale=C --no-sync"))
        return;
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        port_ = FreePort(random);
        unlink((dir_ + "/server.log").c_str());  // so a failure reads only its own log
        if (Start()) return;
        // Another port helps only against a clash; any other failure would just repeat. The text
        // searched includes the server's log, where postgres reports it.
        if (problem_.find("Address already in use") == std::string::npos) return;
    }
}

// Closing the pipe sets off the watcher, and waiting for it means the folder is dealt with before
// this returns. Without a pipe the work is done here.
CPgCluster::~CPgCluster() {
    if (watcherPipe_ >= 0) {
        close(watcherPipe_);
        if (watcher_ > 0) waitpid(watcher_, nullptr, 0);
    } else if (!dir_.empty()) {
        Stop();
        std::system(("rm -rf " + dir_).c_str());
    }
}

CPgCluster& CPgCluster::Shared() {
    static CPgCluster cluster;
    return cluster;
}

// Each tool's output file is overwritten per run, so a problem quotes this run only.
bool CPgCluster::RunTool(const std::string& tool, const std::string& args) {
    const std::string out = dir_ + "/" + tool + ".out";
    const std::string command = "cd " + dir_ + " && " +
                                AsOwner(std::string(kBin) + tool + " " + args) + " >" + out +
                                " 2>&1";
    if (std::system(command.c_str()) == 0) return true;
    problem_ = tool + " failed (" + command + "):\n" + ReadFileText(out) + LogTail();
    return false;
}

std::string CPgCluster::LogTail() const {
    const std::string log = ReadFileText(dir_ + "/server.log");
    // Keeps the last 3000 bytes: a log of 5000 is quoted from offset 2000.
    return log.empty() ? ""
                       : "\nserver log:\n" + log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
}

bool CPgCluster::Start() {
    if (port_ <= 0) {
        problem_ = "no free port on 127.0.0.1";
        return false;
    }
    // No Unix socket and no fsync: a throw-away cluster that only the tests' loopback reaches.
    const bool started =
        RunTool("pg_ctl", "-D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 60 -o \"-p " +
                              std::to_string(port_) +
                              " -c listen_addresses=127.0.0.1 -c unix_socket_directories='' "
                              "-c fsync=off -c max_connections=300\" start");
    // A failed earlier attempt left its text here, and CreateDatabase() refuses to work while
    // there is one.
    if (started) problem_.clear();
    return started;
}

// Data and port_ are kept, so Start() brings back the same databases at the same Uri().
bool CPgCluster::Stop() {
    return RunTool("pg_ctl", "-D " + dir_ + "/data -m fast -w -t 60 stop");
}

std::string CPgCluster::Uri(const std::string& database) const {
    return "postgresql://frothex@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

// Opens a connection for this one call. The error is copied before PQfinish frees the connection
// that owns the text.
std::string CPgCluster::Execute(const std::string& database, const std::string& sql) const {
    PGconn* conn = PQconnectdb(Uri(database).c_str());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        PGresult* r = PQexec(conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQerrorMessage(conn);
        PQclear(r);
    }
    PQfinish(conn);
    return error;
}

// The name goes in unquoted, so it should be a plain lower-case identifier: "Pool" would create
// pool, while Uri() would still ask for Pool.
bool CPgCluster::CreateDatabase(const std::string& name) {
    if (!problem_.empty()) return false;
    const std::string error = Execute("postgres", "CREATE DATABASE " + name);
    if (error.empty()) return true;
    problem_ = "CREATE DATABASE " + name + " failed: " + error + LogTail();
    return false;
}
