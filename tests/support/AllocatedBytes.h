#pragma once
// What the allocator has handed out and not had back, in bytes: for tests that weigh what
// a structure holds against what the program counts it to hold. glibc's allocator reports
// its blocks whole, each with its few bytes of header; the sanitizers' runtimes report the
// bytes asked for, without those, so a count that adds the headers comes out above it.

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtimes define it (their header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
inline constexpr bool kAllocatorCountsHeaders = false;
inline int64_t AllocatedBytes() {
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
}
#else
#include <malloc.h>
inline constexpr bool kAllocatorCountsHeaders = true;
inline int64_t AllocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}
#endif
