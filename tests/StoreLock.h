#pragma once
// Another program on the settings file: a child process that runs sql on its own connection
// (taking a lock), holds it, then commits and ends. Returns the child's id once the lock is held,
// or -1; the caller waits for the child.

#include <poll.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

// The lock is held for milliseconds. With release given, the hold also ends as soon as the
// caller closes *release: a test that needs the lock held through a step of its own closes it
// after that step, however long a busy machine took, and milliseconds only bounds a test that
// never does.
inline pid_t HoldStoreLock(const std::string& file, const char* sql, int milliseconds,
                           int* release = nullptr) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    int releaseFds[2] = {-1, -1};
    if (release && pipe(releaseFds) != 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (releaseFds[1] >= 0) close(releaseFds[1]);
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        char ready = 1;
        if (write(pipeFds[1], &ready, 1) != 1) _exit(4);
        if (releaseFds[0] >= 0) {
            pollfd released = {releaseFds[0], POLLIN, 0};
            poll(&released, 1, milliseconds);
        } else {
            usleep(static_cast<useconds_t>(milliseconds) * 1000);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    close(pipeFds[1]);
    if (releaseFds[0] >= 0) close(releaseFds[0]);
    char ready = 0;
    const bool locked = child > 0 && read(pipeFds[0], &ready, 1) == 1;
    close(pipeFds[0]);
    if (release) {
        if (!locked && releaseFds[1] >= 0) close(releaseFds[1]);
        *release = locked ? releaseFds[1] : -1;
    }
    return locked ? child : -1;
}

// Takes the write lock, so that the store can still be read but not written.
constexpr const char* kWriteLock = "BEGIN IMMEDIATE; UPDATE vals SET data = data;";
