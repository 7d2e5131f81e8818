/*
 * Keeps one allocation tally per thread and one for the whole process, and serves the memory from
 * the C heap. Both allocating functions count first, so a request that fails is counted too.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>

namespace {

thread_local int64_t threadAllocations = 0;
std::atomic<int64_t> processAllocations{0};

void CountOne() {
    ++threadAllocations;
    processAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

int64_t ThreadAllocationCount() {
    return threadAllocations;
}

int64_t ProcessAllocationCount() {
    return processAllocations.load(std::memory_order_relaxed);
}

void* CountedAllocate(std::size_t size, bool nothrow) {
    CountOne();
    // malloc(0) may return null, which would look like exhaustion here.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr && !nothrow) throw std::bad_alloc();
    return p;
}

void* CountedAllocateAligned(std::size_t size, std::align_val_t alignment, bool nothrow) {
    CountOne();
    auto align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void*)) align = sizeof(void*);
    // aligned_alloc is given a multiple of the alignment: 20 bytes at 16 become 35 / 16 * 16 = 32.
    std::size_t rounded = (size + align - 1) / align * align;
    void* p = std::aligned_alloc(align, rounded != 0 ? rounded : align);
    if (p == nullptr && !nothrow) throw std::bad_alloc();
    return p;
}

void CountedFree(void* p) noexcept {
    std::free(p);
}
