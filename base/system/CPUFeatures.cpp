/*
 * Turns raw cpuid registers into a mask of numbered features plus vendor, family and model. The
 * first query runs the probe in Info, which passes the leaves to DecodeCPUInfo; later queries read
 * the same stored record. Decoding reads no hardware itself, so it gives the same answer for the
 * same register values. Features that use the wider registers count only when the OS saves those
 * registers as well.
 */
#include "base/system/CPUFeatures.h"

namespace {

enum Register { kEax, kEbx, kEcx, kEdx };
enum Condition { kAlways, kOsAvx, kOsAvx512 };

// One row per feature: {14, 7, kEbx, 5, kOsAvx} sets feature 14 when bit 5 of EBX in leaf 7 is 1
// and the OS saves the AVX state.
struct FeatureBit {
    int32_t number;
    int leaf;  // 1 or 7
    Register reg;
    int bit;
    Condition condition;
};

// Feature 12 (AVX) is OS-AVX itself; 24 and 26 are never set.
constexpr FeatureBit kFeatureBits[] = {
    {0, 1, kEdx, 23, kAlways},    {1, 1, kEdx, 25, kAlways},    {2, 1, kEdx, 26, kAlways},
    {3, 1, kEcx, 0, kAlways},     {4, 1, kEcx, 9, kAlways},     {5, 1, kEcx, 19, kAlways},
    {6, 1, kEcx, 20, kAlways},    {7, 1, kEdx, 15, kAlways},    {8, 1, kEdx, 8, kAlways},
    {9, 1, kEcx, 13, kAlways},    {10, 1, kEcx, 23, kAlways},   {11, 1, kEcx, 25, kAlways},
    {13, 1, kEcx, 30, kAlways},   {14, 7, kEbx, 5, kOsAvx},     {15, 1, kEcx, 12, kOsAvx},
    {16, 1, kEcx, 29, kOsAvx},    {17, 1, kEcx, 1, kAlways},    {18, 7, kEbx, 18, kAlways},
    {19, 7, kEbx, 19, kAlways},   {20, 7, kEbx, 20, kAlways},   {21, 7, kEcx, 0, kAlways},
    {22, 7, kEbx, 3, kAlways},    {23, 7, kEbx, 8, kAlways},    {25, 1, kEcx, 31, kAlways},
    {27, 7, kEbx, 16, kOsAvx512}, {28, 7, kEbx, 28, kOsAvx512}, {29, 7, kEbx, 27, kOsAvx512},
    {30, 7, kEbx, 26, kOsAvx512}, {31, 7, kEbx, 31, kOsAvx512}, {32, 7, kEbx, 30, kOsAvx512},
    {33, 7, kEbx, 17, kOsAvx512}, {34, 7, kEcx, 1, kOsAvx512},  {35, 7, kEbx, 21, kOsAvx512},
    {36, 7, kEdx, 2, kOsAvx512},  {37, 7, kEdx, 3, kOsAvx512},
};

uint32_t RegisterValue(const platform::CpuIdRegisters& r, Register reg) {
    switch (reg) {
        case kEax:
            return r.eax;
        case kEbx:
            return r.ebx;
        case kEcx:
            return r.ecx;
        default:
            return r.edx;
    }
}

// Lowest byte first, whatever the host's byte order: 0x64636261 becomes "abcd".
void AppendRegister(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

const CPUInfo& Info() {
    // Thread-safe one-time probe; the record is never freed.
    static const CPUInfo* info = [] {
        platform::CpuIdRegisters leaf0, leaf1, leaf7;
        platform::CpuId(0, 0, leaf0);
        platform::CpuId(1, 0, leaf1);
        platform::CpuId(7, 0, leaf7);
        bool osxsave = (leaf1.ecx & (1u << 27)) != 0;
        return new CPUInfo(DecodeCPUInfo(leaf0, leaf1, leaf7, osxsave ? ReadXCR0() : 0));
    }();
    return *info;
}

}  // namespace

CPUInfo DecodeCPUInfo(const platform::CpuIdRegisters& leaf0, const platform::CpuIdRegisters& leaf1,
                      const platform::CpuIdRegisters& leaf7, uint64_t xcr0) {
    CPUInfo info;
    char vendor[12];
    AppendRegister(vendor, leaf0.ebx);
    // cpuid spreads the vendor text over EBX, EDX and ECX in that order, so EDX comes before ECX
    // here.
    AppendRegister(vendor + 4, leaf0.edx);
    AppendRegister(vendor + 8, leaf0.ecx);
    // A processor without cpuid leaves all zero bytes: an empty vendor then.
    int length = 0;
    while (length < 12 && vendor[length] != 0) ++length;
    info.vendor = PString(vendor, length);
    info.family = static_cast<int32_t>((leaf1.eax >> 8) & 0xF);
    // The extended fields are not added: an eax of 0x000906EA gives family 6 and model 14.
    info.model = static_cast<int32_t>((leaf1.eax >> 4) & 0xF);

    bool osxsave = (leaf1.ecx & (1u << 27)) != 0;
    if (!osxsave) xcr0 = 0;
    // XCR0 bits 1 and 2 stand for the SSE and AVX register states. Both must be on, or AVX
    // instructions fault even though the processor has them.
    bool os_avx = osxsave && (xcr0 & 6) == 6 && (leaf1.ecx & (1u << 28)) != 0;
    // Bits 5 to 7 add the AVX-512 mask and ZMM states; an xcr0 of 7 passes the AVX test but not
    // this one.
    bool os_avx512 = osxsave && (xcr0 & 0xE6) == 0xE6;

    if (os_avx) info.features |= uint64_t{1} << kCPUFeatureAVX;
    for (const FeatureBit& f : kFeatureBits) {
        const platform::CpuIdRegisters& leaf = f.leaf == 1 ? leaf1 : leaf7;
        bool set = (RegisterValue(leaf, f.reg) >> f.bit) & 1;
        if (f.condition == kOsAvx) set = set && os_avx;
        if (f.condition == kOsAvx512) set = set && os_avx512;
        if (set) info.features |= uint64_t{1} << f.number;
    }
    return info;
}

bool HasCPUFeature(int32_t n) {
    return Info().Has(n);
}

PString GetCPUVendor() {
    return Info().vendor;
}

int32_t GetCPUFamily() {
    return Info().family;
}

int32_t GetCPUModel() {
    return Info().model;
}

void EnsureCPUInfo() {
    Info();
}

uint64_t ReadXCR0() {
    return platform::ReadXcr0();
}
