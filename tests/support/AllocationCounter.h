#pragma once
// Counts calls of the global operator new (every form) made by the calling thread, so a
// test can show that a piece of code does not allocate.
//
// A test program that wants the count expands VORL_COUNT_GLOBAL_ALLOCATIONS() once at
// file scope: it replaces the global operator new and delete of that program only (other
// test programs keep the sanitizer's own, with its new/delete mismatch checks). Then:
//
//     AllocationCounter counter;
//     set.Render(n, buffer);
//     EXPECT_EQ(counter.Count(), 0);
//
// Memory taken with malloc directly (TArray's plain storage) is not seen: check such
// arrays' storage separately.

#include <cstddef>
#include <cstdint>
#include <new>

// Allocations counted on the calling thread, and on every thread, since the program started.
int64_t ThreadAllocationCount();
int64_t ProcessAllocationCount();

class AllocationCounter {
public:
    AllocationCounter()
        : start_(ThreadAllocationCount()), processStart_(ProcessAllocationCount()) {}
    // Allocations made by the calling thread since construction.
    int64_t Count() const { return ThreadAllocationCount() - start_; }
    // Allocations made by any thread since construction: for work handed to other threads.
    int64_t CountAllThreads() const { return ProcessAllocationCount() - processStart_; }

private:
    int64_t start_;
    int64_t processStart_;
};

// What the replacement operators call: count, then malloc / aligned_alloc / free. The
// throwing forms throw std::bad_alloc when memory runs out, the others return null.
void* CountedAllocate(std::size_t size, bool nothrow);
void* CountedAllocateAligned(std::size_t size, std::align_val_t alignment, bool nothrow);
void CountedFree(void* p) noexcept;

#define VORL_COUNT_GLOBAL_ALLOCATIONS()                                                       \
    void* operator new(std::size_t n) {                                                       \
        return CountedAllocate(n, false);                                                     \
    }                                                                                         \
    void* operator new[](std::size_t n) {                                                     \
        return CountedAllocate(n, false);                                                     \
    }                                                                                         \
    void* operator new(std::size_t n, const std::nothrow_t&) noexcept {                       \
        return CountedAllocate(n, true);                                                      \
    }                                                                                         \
    void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {                     \
        return CountedAllocate(n, true);                                                      \
    }                                                                                         \
    void* operator new(std::size_t n, std::align_val_t a) {                                   \
        return CountedAllocateAligned(n, a, false);                                           \
    }                                                                                         \
    void* operator new[](std::size_t n, std::align_val_t a) {                                 \
        return CountedAllocateAligned(n, a, false);                                           \
    }                                                                                         \
    void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {   \
        return CountedAllocateAligned(n, a, true);                                            \
    }                                                                                         \
    void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { \
        return CountedAllocateAligned(n, a, true);                                            \
    }                                                                                         \
    void operator delete(void* p) noexcept {                                                  \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete[](void* p) noexcept {                                                \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete(void* p, std::size_t) noexcept {                                     \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete[](void* p, std::size_t) noexcept {                                   \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete(void* p, const std::nothrow_t&) noexcept {                           \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete[](void* p, const std::nothrow_t&) noexcept {                         \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete(void* p, std::align_val_t) noexcept {                                \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete[](void* p, std::align_val_t) noexcept {                              \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete(void* p, std::size_t, std::align_val_t) noexcept {                   \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {                 \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {         \
        CountedFree(p);                                                                       \
    }                                                                                         \
    void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {       \
        CountedFree(p);                                                                       \
    }                                                                                         \
    static_assert(true, "")
