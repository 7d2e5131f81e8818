/*
 * Reads processor identification registers, and on processors other than x86 reports that nothing
 * is available.
 */
#include "platform/CpuId.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

bool CpuId(uint32_t leaf, uint32_t subleaf, CpuIdRegisters& out) {
    out = {};
#if defined(__x86_64__) || defined(__i386__)
    // The top bit of the leaf selects the basic or extended range, each with its own highest leaf.
    // Asking beyond it would return unrelated data.
    unsigned highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0 || leaf > highest) return false;
    unsigned a, b, c, d;
    __cpuid_count(leaf, subleaf, a, b, c, d);
    out = {a, b, c, d};
    return true;
#else
    (void)leaf;
    (void)subleaf;
    return false;
#endif
}

uint64_t ReadXcr0() {
#if defined(__x86_64__) || defined(__i386__)
    CpuIdRegisters r;
    // xgetbv faults unless the OS has enabled it (OSXSAVE, leaf 1 ecx bit 27).
    if (!CpuId(1, 0, r) || !(r.ecx & (1u << 27))) return 0;
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<uint64_t>(hi) << 32) | lo;
#else
    return 0;
#endif
}

}  // namespace platform
