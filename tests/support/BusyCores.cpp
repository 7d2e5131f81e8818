/*
 * Spins threads on arithmetic until the destructor raises a shared flag and joins them.
 */
#include "tests/support/BusyCores.h"

#include <algorithm>
#include <cstdint>

BusyCores::BusyCores() {
    // hardware_concurrency may return 0 when unknown; two threads start then.
    const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
        threads_.emplace_back([this] {
            volatile uint64_t x = 1;
            while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005u + 1;
        });
    }
}

BusyCores::~BusyCores() {
    stop_.store(true);
    for (std::thread& t : threads_) t.join();
}
