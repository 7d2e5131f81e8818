/*
 * Feeds hand-made CPUID registers and XCR0 values to DecodeCPUInfo and checks which feature
 * numbers come out. Leaf 0 supplies the vendor text, leaf 1 the family, model and part of the
 * features, leaf 7 further features, and XCR0 decides whether the vector features count. The last
 * test turns to the running processor: EnsureCPUInfo runs first, then the cached answers are
 * compared with a fresh decode of the same leaves.
 */
#include "base/system/CPUFeatures.h"

#include <gtest/gtest.h>

using platform::CpuIdRegisters;

namespace {

constexpr uint32_t Bit(int n) {
    return 1u << n;
}

// "GenuineIntel" and a leaf 1 with extended family/model fields set.
const CpuIdRegisters kLeaf0{0x16, 0x756e6547, 0x6c65746e, 0x49656e69};
// Both are bits of leaf 1 ECX. OSXSAVE says that the operating system has enabled XCR0, so without
// it the XCR0 value means nothing.
constexpr uint32_t kOsxsave = Bit(27), kAvxBit = Bit(28);

}  // namespace

TEST(CPUFeatures, VendorFamilyAndModelFromRawLeaves) {
    // The low fields hold model 0xE = 14 (bits 4-7) and family 6 (bits 8-11). The extended model 9
    // and extended family 0xFF are filled in so that adding either would change the result.
    CpuIdRegisters leaf1{0x0FF906EA, 0, 0, 0};
    CPUInfo info = DecodeCPUInfo(kLeaf0, leaf1, {}, 0);
    // The text is put together as EBX, EDX, ECX ("Genu", "ineI", "ntel"), while the record lists
    // its registers as EBX, ECX, EDX.
    EXPECT_STREQ(info.vendor.String(), "GenuineIntel");
    EXPECT_EQ(info.family, 6) << "extended family not added";
    EXPECT_EQ(info.model, 14) << "extended model not added";

    CPUInfo none = DecodeCPUInfo({}, {}, {}, 0);
    EXPECT_STREQ(none.vendor.String(), "");
    for (int n = 0; n <= 37; ++n) EXPECT_FALSE(none.Has(n)) << n;
}

TEST(CPUFeatures, EveryBitSetStillLeavesTheUnusedNumbersFalse) {
    CpuIdRegisters all{~0u, ~0u, ~0u, ~0u};
    CPUInfo info = DecodeCPUInfo(all, all, all, ~0ull);
    // 24 and 26 have no source bit, so they stay false even when the input has no zero bit at all.
    for (int n = 0; n <= 37; ++n) EXPECT_EQ(info.Has(n), n != 24 && n != 26) << n;
    // Numbers outside 0 to 37 must answer false too, including 64 and above, where a plain shift
    // of a 64-bit mask would be undefined.
    for (int n : {-1, 38, 63, 64, 1000}) EXPECT_FALSE(info.Has(n)) << n;
}

TEST(CPUFeatures, SingleBitsMapToTheirNumbers) {
    struct Case {
        int leaf;
        char reg;  // 'b', 'c', 'd'
        int bit;
        int number;
    } cases[] = {
        {1, 'd', 23, 0},  {1, 'd', 26, 2},  {1, 'c', 0, 3},  {1, 'c', 9, 4},   {1, 'c', 19, 5},
        {1, 'c', 20, 6},  {1, 'd', 8, 8},   {1, 'c', 13, 9}, {1, 'c', 30, 13}, {1, 'c', 1, 17},
        {1, 'c', 31, 25}, {7, 'b', 18, 18}, {7, 'c', 0, 21}, {7, 'b', 3, 22},  {7, 'b', 8, 23},
    };
    for (const Case& c : cases) {
        CpuIdRegisters leaf1{}, leaf7{};
        // A reference, so that the bit lands in the leaf that is decoded: {7, 'b', 18, 18} sets
        // bit 18 of leaf7.ebx and leaves leaf1 zero.
        CpuIdRegisters& r = c.leaf == 1 ? leaf1 : leaf7;
        (c.reg == 'b' ? r.ebx : c.reg == 'c' ? r.ecx : r.edx) = Bit(c.bit);
        CPUInfo info = DecodeCPUInfo(kLeaf0, leaf1, leaf7, 0);
        // The whole range is checked, so a bit that also switched on a second number would be
        // noticed.
        for (int n = 0; n <= 37; ++n) EXPECT_EQ(info.Has(n), n == c.number) << c.number << " " << n;
    }
}

TEST(CPUFeatures, VectorFeaturesNeedTheOperatingSystemToSaveTheRegisters) {
    // A processor with AVX, AVX2, FMA, F16C and the AVX-512 family.
    CpuIdRegisters leaf1{0, 0, kOsxsave | kAvxBit | Bit(12) | Bit(29) | Bit(0) | Bit(19),
                         Bit(25) | Bit(26)};
    CpuIdRegisters leaf7{0, Bit(5) | Bit(16) | Bit(17) | Bit(30) | Bit(31), Bit(1), Bit(2)};
    const int avx_group[] = {12, 14, 15, 16};
    const int avx512_group[] = {27, 31, 32, 33, 34, 36};

    // The AVX group needs XCR0 bits 1 and 2 (mask 0x6), the AVX-512 group also bits 5 to 7 (mask
    // 0xE6). For 0xE3, 0xE3 & 0x6 is 2 and 0xE3 & 0xE6 is 0xE2, so both groups are off.
    struct Case {
        uint64_t xcr0;
        bool osxsave;
        bool avx;
        bool avx512;
    } cases[] = {
        {0x3, true, false, false},    // YMM state not saved
        {0x7, true, true, false},     // YMM but no opmask/ZMM
        {0xE7, true, true, true},     // everything saved
        {0xE3, true, false, false},   // ZMM without YMM: neither group
        {0xFF, false, false, false},  // no OSXSAVE: the register is not consulted
    };
    for (const Case& c : cases) {
        CpuIdRegisters l1 = leaf1;
        if (!c.osxsave) l1.ecx &= ~kOsxsave;
        CPUInfo info = DecodeCPUInfo(kLeaf0, l1, leaf7, c.xcr0);
        for (int n : avx_group) EXPECT_EQ(info.Has(n), c.avx) << std::hex << c.xcr0 << " " << n;
        for (int n : avx512_group)
            EXPECT_EQ(info.Has(n), c.avx512) << std::hex << c.xcr0 << " " << n;
        // The plain CPUID features do not depend on the OS.
        for (int n : {1, 2, 3, 5}) EXPECT_TRUE(info.Has(n)) << n;
    }

    // AVX-512 does not ask for the AVX bit of CPUID.
    CpuIdRegisters no_avx = leaf1;
    no_avx.ecx &= ~kAvxBit;
    // Number 14 goes away together with 12 although its own CPUID bit is still set; 27 depends on
    // XCR0 and its own bit only.
    CPUInfo info = DecodeCPUInfo(kLeaf0, no_avx, leaf7, 0xE7);
    EXPECT_FALSE(info.Has(12));
    EXPECT_FALSE(info.Has(14));
    EXPECT_TRUE(info.Has(27));
}

TEST(CPUFeatures, ThisProcessorAnswersConsistently) {
    EnsureCPUInfo();
    for (int n : {24, 26, -1, 38}) EXPECT_FALSE(HasCPUFeature(n)) << n;
    EXPECT_EQ(HasSSE41(), HasCPUFeature(kCPUFeatureSSE41));

    uint64_t xcr0 = ReadXCR0();
    // True unless a holds without b, so a processor that lacks the feature passes as well.
    auto implies = [](bool a, bool b) { return !a || b; };
    EXPECT_TRUE(implies(HasCPUFeature(kCPUFeatureAVX), (xcr0 & 6) == 6));
    for (int n : {14, 15, 16}) {
        EXPECT_TRUE(implies(HasCPUFeature(n), HasCPUFeature(kCPUFeatureAVX))) << n;
    }
    for (int n = 27; n <= 37; ++n) {
        EXPECT_TRUE(implies(HasCPUFeature(n), (xcr0 & 0xE6) == 0xE6)) << n;
    }
    // Each SSE generation implies the ones before it on every real processor.
    for (int n = 6; n >= 2; --n) {
        EXPECT_TRUE(implies(HasCPUFeature(n), HasCPUFeature(n - 1))) << n;
    }

#if defined(__x86_64__)
    EXPECT_TRUE(HasCPUFeature(kCPUFeatureSSE2)) << "part of every x86-64 processor";
    EXPECT_EQ(GetCPUVendor().Length(), 12);
    EXPECT_GT(GetCPUFamily(), 0);
    // Family and model are the raw four-bit fields without their extensions, hence at most 15 on
    // new processors too.
    EXPECT_LE(GetCPUFamily(), 15);
    EXPECT_GE(GetCPUModel(), 0);
    EXPECT_LE(GetCPUModel(), 15);
    // The cached record matches a fresh decode of the processor.
    CpuIdRegisters l0, l1, l7;
    platform::CpuId(0, 0, l0);
    platform::CpuId(1, 0, l1);
    platform::CpuId(7, 0, l7);
    CPUInfo fresh = DecodeCPUInfo(l0, l1, l7, xcr0);
    for (int n = 0; n <= 37; ++n) EXPECT_EQ(HasCPUFeature(n), fresh.Has(n)) << n;
    EXPECT_STREQ(GetCPUVendor().String(), fresh.vendor.String());
#else
    for (int n = 0; n <= 37; ++n) EXPECT_FALSE(HasCPUFeature(n)) << n;
#endif
}
