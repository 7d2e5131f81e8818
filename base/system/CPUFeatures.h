#pragma once
// Processor features by number, probed once per process (cpuid leaves 0, 1, 7 and the
// register states the OS saves). Without cpuid (non-x86) no feature is reported.

#include <cstdint>

#include "base/strings/PString.h"
#include "platform/CpuId.h"

enum CPUFeature : int32_t {
    kCPUFeatureMMX = 0,
    kCPUFeatureSSE = 1,
    kCPUFeatureSSE2 = 2,
    kCPUFeatureSSE3 = 3,
    kCPUFeatureSSSE3 = 4,
    kCPUFeatureSSE41 = 5,
    kCPUFeatureSSE42 = 6,
    kCPUFeatureCMOV = 7,
    kCPUFeatureCMPXCHG8B = 8,
    kCPUFeatureCMPXCHG16B = 9,
    kCPUFeaturePOPCNT = 10,
    kCPUFeatureAES = 11,
    kCPUFeatureAVX = 12,
    kCPUFeatureRDRAND = 13,
    kCPUFeatureAVX2 = 14,
    kCPUFeatureFMA = 15,
    kCPUFeatureF16C = 16,
    kCPUFeaturePCLMULQDQ = 17,
    kCPUFeatureRDSEED = 18,
    kCPUFeatureADX = 19,
    kCPUFeatureSMAP = 20,
    kCPUFeaturePREFETCHWT1 = 21,
    kCPUFeatureBMI1 = 22,
    kCPUFeatureBMI2 = 23,
    kCPUFeatureHypervisor = 25,
    kCPUFeatureAVX512F = 27,
    kCPUFeatureAVX512CD = 28,
    kCPUFeatureAVX512ER = 29,
    kCPUFeatureAVX512PF = 30,
    kCPUFeatureAVX512VL = 31,
    kCPUFeatureAVX512BW = 32,
    kCPUFeatureAVX512DQ = 33,
    kCPUFeatureAVX512VBMI = 34,
    kCPUFeatureAVX512IFMA = 35,
    kCPUFeatureAVX5124VNNIW = 36,
    kCPUFeatureAVX5124FMAPS = 37,
};

struct CPUInfo {
    uint64_t features = 0;  // bit n = feature n
    PString vendor;
    int32_t family = 0;  // base family field only
    int32_t model = 0;   // base model field only

    bool Has(int32_t n) const { return n >= 0 && n <= 37 && ((features >> n) & 1) != 0; }
};

// The record for the given cpuid leaves and extended control register 0 (consulted only
// when leaf 1 reports OSXSAVE).
CPUInfo DecodeCPUInfo(const platform::CpuIdRegisters& leaf0, const platform::CpuIdRegisters& leaf1,
                      const platform::CpuIdRegisters& leaf7, uint64_t xcr0);

// False for 24, 26 and numbers outside 0 to 37. After the first call a plain flag test.
bool HasCPUFeature(int32_t n);
PString GetCPUVendor();
int32_t GetCPUFamily();
int32_t GetCPUModel();
void EnsureCPUInfo();
// Read anew on every call; 0 when the OS does not expose it.
uint64_t ReadXCR0();

inline bool HasSSE41() {
    return HasCPUFeature(kCPUFeatureSSE41);
}
