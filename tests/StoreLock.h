#pragma once
// Another program on the settings file: a child process that runs sql on its own connection
// (taking a lock), holds it for a while, then commits and ends. Returns the child's id once the
// lock is held, or -1; the caller waits for the child.

#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

inline pid_t HoldStoreLock(const std::string& file, const char* sql, int milliseconds) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        char ready = 1;
        if (write(pipeFds[1], &ready, 1) != 1) _exit(4);
        usleep(static_cast<useconds_t>(milliseconds) * 1000);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    close(pipeFds[1]);
    char ready = 0;
    const bool locked = read(pipeFds[0], &ready, 1) == 1;
    close(pipeFds[0]);
    return locked ? child : -1;
}

// Takes the write lock, so that the store can still be read but not written.
constexpr const char* kWriteLock = "BEGIN IMMEDIATE; UPDATE vals SET data = data;";
