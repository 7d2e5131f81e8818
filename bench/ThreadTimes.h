#pragma once
// The processor time of every thread of a process (this one unless another is named),
// read from /proc/<process>/task: each
// thread's clock ticks, its exact time on a processor (schedstat) and its context
// switches, and what two such readings make of them as percent of one core, in all and
// per thread name.

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace threadtimes {

struct ThreadTime {
    std::string name;
    int64_t ticks = 0;     // user and system time, in clock ticks
    int64_t runtime = -1;  // nanoseconds on a processor; -1 where the kernel keeps none
    int64_t switches = 0;  // times the thread gave up the processor or was taken off it
};

// The thread's time on a processor in nanoseconds (schedstat), or -1. A clock tick is 10 ms,
// a third of a thousandth of 30 s: the ticks of a thread that wakes briefly are a lottery.
inline int64_t Runtime(const std::string& task) {
    std::ifstream in(task + "/schedstat");
    int64_t nanoseconds = -1;
    if (!(in >> nanoseconds)) return -1;
    return nanoseconds;
}

// The thread's context switches, voluntary and not: about one per wake-up.
inline int64_t ContextSwitches(const std::string& task) {
    std::ifstream in(task + "/status");
    int64_t switches = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
            switches += std::atoll(line.c_str() + line.find(':') + 1);
        }
    }
    return switches;
}

// Every thread of the process by id, but the one given (the measuring thread); `process`
// is a process id, or "self".
inline std::map<int, ThreadTime> ReadThreadTimes(int skip, const std::string& process = "self") {
    std::map<int, ThreadTime> times;
    const std::string tasks = "/proc/" + process + "/task/";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return times;
    while (dirent* entry = readdir(dir)) {
        const int tid = std::atoi(entry->d_name);
        if (tid <= 0 || tid == skip) continue;
        const std::string task = tasks + entry->d_name;
        std::ifstream in(task + "/stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // The name is in parentheses and may hold spaces and parentheses itself.
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        ThreadTime time;
        time.name = line.substr(open + 1, close - open - 1);
        // After the name: state (field 3) ... utime (14) and stime (15).
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14) time.ticks += std::atoll(field.c_str());
        }
        time.runtime = Runtime(task);
        time.switches = ContextSwitches(task);
        times[tid] = time;
    }
    closedir(dir);
    return times;
}

struct NameUsage {
    double percent = 0.0;  // of one core by the ticks, summed over the threads of the name
    double exact = 0.0;    // the same by the time on a processor; negative when unknown
    double wakes = 0.0;    // context switches a second, summed likewise
    int threads = 0;
};

struct Usage {
    double total = 0.0;  // percent of one core
    double exact = 0.0;  // the same by the time on a processor; negative when unknown
    // Threads take their creator's name until they name themselves (JACK's process
    // thread is "APP"'s).
    std::map<std::string, NameUsage> perName;
};

// A thread that ended meanwhile takes its time with it; one that started counts from 0.
inline Usage UsageBetween(const std::map<int, ThreadTime>& before,
                          const std::map<int, ThreadTime>& after, double seconds) {
    Usage usage;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& [tid, time] : after) {
        auto earlier = before.find(tid);
        const int64_t start = earlier != before.end() ? earlier->second.ticks : 0;
        const double percent =
            100.0 * static_cast<double>(time.ticks - start) / ticksPerSecond / seconds;
        usage.total += percent;
        NameUsage& named = usage.perName[time.name];
        named.percent += percent;
        const int64_t ran = earlier != before.end() ? earlier->second.runtime : 0;
        if (time.runtime < 0 || ran < 0 || usage.exact < 0.0) {
            usage.exact = -1.0;
        } else {
            const double exact = 100.0 * static_cast<double>(time.runtime - ran) * 1e-9 / seconds;
            usage.exact += exact;
            named.exact += exact;
        }
        const int64_t switched = earlier != before.end() ? earlier->second.switches : 0;
        named.wakes += static_cast<double>(time.switches - switched) / seconds;
        ++named.threads;
    }
    return usage;
}

}  // namespace threadtimes
