#pragma once
// What follows a committed write of the settings store. On the desktop the file is on the disk
// already (SQLite synchronises it); in a page the file lives in memory and is written through
// to the browser's storage here. Any thread.

class CStoreFlush {
public:
    static void AfterCommit();
    // Whether what is committed outlives the program: false in a page whose browser refused
    // it storage (private mode, no room); the store then works in memory only.
    static bool Kept();
    // Whether the latest writes through to the browser's storage all failed, tried again as
    // they were (no room, say): what was committed since lives in memory only. Never on the
    // desktop, whose file SQLite writes itself.
    static bool Failing();
};
