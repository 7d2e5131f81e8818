#pragma once
// Raw processor identification: cpuid and xgetbv on x86-64, nothing elsewhere.

#include <cstdint>

namespace platform {

struct CpuIdRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// False (and zero registers) where the processor has no cpuid instruction.
bool CpuId(uint32_t leaf, uint32_t subleaf, CpuIdRegisters& out);

// The extended control register 0 (which register states the OS saves); 0 when unavailable.
uint64_t ReadXcr0();

}  // namespace platform
