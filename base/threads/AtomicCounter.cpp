/*
 * Each result is derived from the old value that the atomic operation returned, not from a second
 * read that another thread could change.
 */
#include "base/threads/AtomicCounter.h"

#include <atomic>

uint32_t AtomicIncrement(uint32_t* counter) {
    if (!counter) return 0;
    return std::atomic_ref<uint32_t>(*counter).fetch_add(1, std::memory_order_seq_cst) + 1;
}

uint32_t AtomicDecrement(uint32_t* counter) {
    if (!counter) return 0;
    return std::atomic_ref<uint32_t>(*counter).fetch_sub(1, std::memory_order_seq_cst) - 1;
}
