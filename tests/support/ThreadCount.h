#pragma once
// The threads the test process has now, from /proc: a test that lets a window end on its
// own thread waits with it until that thread is gone.

#include <dirent.h>

inline int CountProcessThreads() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}
