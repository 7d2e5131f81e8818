#pragma once
// The threads the test process has now, from /proc: a test that lets a window end on its
// own thread waits with it until that thread is gone, and one that starts "async" jobs
// waits until they have ended.

#include <dirent.h>

#include <fstream>
#include <string>

inline int CountProcessThreads() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

// Those of the threads with the name.
inline int CountThreadsNamed(const char* name) {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string shown;
            std::getline(comm, shown);
            if (shown == name) ++count;
        }
        closedir(dir);
    }
    return count;
}
