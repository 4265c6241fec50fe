#pragma once
// What follows a committed write of the settings store. On the desktop the file is on the disk
// already (SQLite synchronises it); in a page the file lives in memory and is written through
// to the browser's storage here. Any thread.

class CStoreFlush {
public:
    static void AfterCommit();
};
