#pragma once
// A loaded machine for the tests of the live outputs: threads of normal priority that keep
// every core busy for as long as the object lives, so that the outputs' threads have to
// win the processor from them as they would from other programs' work.

#include <atomic>
#include <thread>
#include <vector>

class BusyCores {
public:
    // Two spinning threads for each core the machine has.
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};
