#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "base/system/CPUFeatures.h"
#include "synth/bank/OscillatorBankJob.h"
#include "synth/bank/SharedTables.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/Partials.h"
#include "tests/support/AllocationCounter.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

using Kernel = void (Partials::*)(int32_t, float*);
using Bank = void (*)(const OscillatorBankJob&, bool);

struct KernelCase {
    const char* name;
    Kernel plain;
    Kernel glide;
    int32_t feature;      // processor feature the kernel needs; -1 for none
    bool eightLaneOrder;  // adds its lanes exactly in the order of the reference
    Bank bank;            // the kernel behind both
};

std::vector<KernelCase> SupportedKernels() {
    std::vector<KernelCase> all = {
        {"Portable", &Partials::RenderPortable, &Partials::RenderPortableGlide, -1, true,
         &RenderOscillatorBankPortable},
#if defined(__x86_64__)
        {"SSE", &Partials::RenderSSE, &Partials::RenderSSEGlide, -1, false,
         &RenderOscillatorBankSSE},
        {"AVX", &Partials::RenderAVX, &Partials::RenderAVXGlide, kCPUFeatureAVX, true,
         &RenderOscillatorBankAVX},
        {"AVX2", &Partials::RenderAVX2, &Partials::RenderAVX2Glide, kCPUFeatureAVX2, true,
         &RenderOscillatorBankAVX2},
        {"AVX512", &Partials::RenderAVX512, &Partials::RenderAVX512Glide, kCPUFeatureAVX512F, false,
         &RenderOscillatorBankAVX512},
#endif
#if defined(__aarch64__)
        {"NEON", &Partials::RenderNEON, &Partials::RenderNEONGlide, -1, true,
         &RenderOscillatorBankNEON},
#endif
    };
    std::vector<KernelCase> supported;
    for (const KernelCase& k : all) {
        if (k.feature < 0 || HasCPUFeature(k.feature)) supported.push_back(k);
    }
    return supported;
}

// The bank's arithmetic written out sample by sample over all blocks, as the kernels must
// compute it; the lanes are added in the 8-lane order.
VORL_NO_FP_CONTRACT void ReferenceRender(Partials& set, int32_t n, float* out, bool glide) {
    set.ClearUnusedTail(false);
    const float gain = set.outputGain;
    const float k = set.incrementFactor * set.frequencyScale;
    float* data = set.BlockData();
    for (int32_t s = 0; s < n; ++s) {
        float acc[8] = {};
        for (int32_t b = 0; b < set.BlockCount(); ++b) {
            float* block = data + b * 64;
            for (int32_t l = 0; l < 8; ++l) {
                bool sounding = block[16 + l] <= 8192.0f;
                float p = sounding ? block[l] : 0.0f;
                float a = sounding ? block[8 + l] : 0.0f;
                float i = sounding ? block[16 + l] : 0.0f;
                float product = gSineTable[static_cast<int32_t>(std::nearbyint(p))] * a;
                acc[l] = acc[l] + product;
                p = p + i;
                if (p >= 16384.0f) p = p - 16384.0f;
                block[l] = p;
                block[8 + l] = a + block[24 + l];
                if (glide) {
                    block[40 + l] = block[40 + l] + block[32 + l];
                    block[16 + l] = block[40 + l] * k;
                }
            }
        }
        float y0 = acc[0] + acc[4], y1 = acc[1] + acc[5], y2 = acc[2] + acc[6],
              y3 = acc[3] + acc[7];
        float product = ((y0 + y1) + (y2 + y3)) * gain;
        out[s] = out[s] + product;
    }
}

// Bit patterns: -0 differs from +0, and a NaN equals itself.
std::vector<uint32_t> Bits(const float* data, size_t n) {
    std::vector<uint32_t> bits(n);
    for (size_t i = 0; i < n; ++i) bits[i] = std::bit_cast<uint32_t>(data[i]);
    return bits;
}

std::vector<uint32_t> Bits(const std::vector<float>& data) {
    return Bits(data.data(), data.size());
}

class OscillatorBankTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildSharedTables(); }
    void SetUp() override { SetRenderThreadFloatMode(); }

    // A rendered copy in Hz at 48 kHz: phases in table units, unit gain.
    static void MakeRenderedSet(Partials& set) {
        set.Clear();
        set.harmonicMode = 0;
        set.outputGain = 1.0f;
        set.incrementFactor = 16384.0f / 48000.0f;
        set.secondsPerSample = 1.0f / 48000.0f;
        set.phasesInTableUnits = true;
    }

    // count partials with random phases, amplitudes, increments (some above the Nyquist
    // limit), steps and glides.
    static void FillRandom(Partials& set, int32_t count, bool glides, uint32_t seed) {
        MakeRenderedSet(set);
        set.outputGain = 0.01f;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int32_t i = 0; i < count; ++i) {
            float frequency = 20.0f + unit(rng) * 30000.0f;  // some above 24 kHz
            set.AddPartial(frequency, unit(rng), 0.0f);
            set.FieldOf(i, Partials::kPhase) = unit(rng) * 16384.0f;
            set.FieldOf(i, Partials::kTargetAmplitude) = unit(rng);
            set.FieldOf(i, Partials::kTargetFrequency) =
                glides ? frequency * (0.9f + 0.2f * unit(rng)) : frequency;
        }
        set.SetBaseFrequency(1.0f, 48000.0f, true);
        // SetBaseFrequency zeroes increments above the limit; the bank must mask them.
        for (int32_t i = 0; i < count; i += 5) {
            set.FieldOf(i, Partials::kIncrement) = 8200.0f + static_cast<float>(i);
        }
        set.ComputeSteps(300);
    }

    static std::vector<float> Blocks(const Partials& set) {
        return std::vector<float>(set.BlockData(), set.BlockData() + set.BlockCount() * 64);
    }

    // One block of partials per letter. K puts the Nyquist frequency at 2048 Hz, with
    // 2048 x K just above 8192.
    //   S  sounding, frequency and increment constant
    //   Q  plain sets: every increment above the limit, NaN or infinite; glide sets: every
    //      frequency above the limit, arrived
    //   E  plain sets: increments at the limit and one unit in the last place above it;
    //      glide sets: frequencies a few units around 2048, arrived
    //   M  gliding: every step moves its frequency
    //   A  arrived: steps of 0, -0 or far below a unit in the last place; increments are
    //      frequency x K
    //   T  arrived, the increments as a copy rewrites them: a little off, or 0 for
    //      frequencies above the limit (those sound for one sample)
    //   Z  arrived, but one lane's frequency is -0 with a step of +0: equal as numbers,
    //      yet the sum is +0, so the group still glides
    //   R  arriving within 250 samples: one unit in the last place per sample up to 2048,
    //      where the step falls below half a unit; ends above the limit
    //   r  the same, arriving at 1024, below the limit
    static void FillKinds(Partials& set, const std::string& kinds, bool glide, uint32_t seed) {
        MakeRenderedSet(set);
        set.outputGain = 0.01f;
        set.incrementFactor = std::nextafter(4.0f, 5.0f);
        set.glide = glide;
        const float k = set.incrementFactor * set.frequencyScale;
        const float above = std::nextafter(8192.0f, 1e9f);
        const float silent[] = {above, 8192.5f, 1e5f, INFINITY, std::nanf("")};
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t b = 0; b < kinds.size(); ++b) {
            for (int32_t l = 0; l < 8; ++l) {
                float frequency = 20.0f + unit(rng) * 1980.0f;
                const float tiny[] = {0.0f, -0.0f, frequency * 1e-9f, frequency * -1e-9f};
                float step = glide ? tiny[l % 4] : 0.0f;
                float increment = frequency * k;
                switch (kinds[b]) {
                    case 'Q':
                        if (glide) {
                            frequency = 2049.0f + unit(rng) * 4000.0f;
                            increment = frequency * k;
                        } else {
                            increment = silent[l % 5];
                        }
                        break;
                    case 'E':
                        if (glide) {
                            frequency = 2048.0f;  // lanes 4 units below to 3 above
                            for (int32_t u = 0; u < std::abs(l - 4); ++u) {
                                frequency = std::nextafter(frequency, l < 4 ? 0.0f : 1e9f);
                            }
                            increment = frequency * k;
                        } else {
                            increment = l % 3 == 0 ? 8192.0f : above;
                        }
                        break;
                    case 'M':
                        step = frequency * 1e-5f;
                        break;
                    case 'T':
                        if (l % 2 == 0) {
                            frequency = 2100.0f + unit(rng) * 3000.0f;
                            increment = 0.0f;
                        } else {
                            increment = frequency * k * 1.001f;
                        }
                        break;
                    case 'Z':
                        if (l == 5) {
                            frequency = -0.0f;
                            step = 0.0f;
                            increment = 0.0f;
                        }
                        break;
                    case 'R':
                        frequency = 2047.97f + unit(rng) * 0.02f;
                        step = 1e-4f;
                        increment = frequency * k;
                        break;
                    case 'r':
                        frequency = 1023.985f + unit(rng) * 0.01f;
                        step = 5e-5f;
                        increment = frequency * k;
                        break;
                    default:
                        break;
                }
                const int32_t i = set.count;
                set.AddPartial(frequency, unit(rng), 0.0f);
                set.FieldOf(i, Partials::kFrequency) = frequency;
                set.FieldOf(i, Partials::kTargetFrequency) = frequency;
                set.FieldOf(i, Partials::kFrequencyStep) = step;
                set.FieldOf(i, Partials::kIncrement) = increment;
                set.FieldOf(i, Partials::kPhase) = 1.0f + unit(rng) * 16000.0f;
                set.FieldOf(i, Partials::kAmplitudeStep) =
                    l == 1 ? -0.0f : (unit(rng) - 0.5f) * 1e-3f;
            }
        }
    }

    // The kernel with every group rendered sample by sample, by the loop the glide flag
    // names.
    static void RenderEverySample(const KernelCase& kernel, Partials& set, int32_t n, float* out,
                                  bool glide) {
        set.ClearUnusedTail(false);
        OscillatorBankJob job{set.BlockData(),
                              set.BlockCount(),
                              n,
                              out,
                              set.outputGain,
                              set.incrementFactor * set.frequencyScale,
                              gSineTable};
        job.skipIdleGroups = false;
        kernel.bank(job, glide);
    }
};

TEST_F(OscillatorBankTest, SharedTablesHoldTheirFunctions) {
    ASSERT_NE(gSineTable, nullptr);
    const float* sine = gSineTable;
    BuildSharedTables();  // a second call changes nothing
    EXPECT_EQ(gSineTable, sine);
    for (int32_t k : {0, 1, 1000, 4096, 8192, 12288, 16383}) {
        EXPECT_EQ(gSineTable[k], static_cast<float>(std::sin(2.0 * std::numbers::pi * k / 16384.0)))
            << k;
    }
    EXPECT_EQ(gSineTable[4096], 1.0f);
    EXPECT_EQ(gSineTable[16384], gSineTable[0]);
    EXPECT_EQ(gSincTable[8192], SincKernelValue(0.0f));
    EXPECT_EQ(gSincTable[100], SincKernelValue((100.0f - 8192.0f) / 8192.0f));
    EXPECT_EQ(gSincTable[16384], gSincTable[0]);
    // At a quarter cycle sin t = 1, sin 2t = 0, sin 3t = -1, sin 4t = 0, sin 6t = 0.
    EXPECT_NEAR(gLFOShapeTables[kLFOTableRandomSine1][4096], 0.0f, 1e-6f);
    EXPECT_NEAR(gLFOShapeTables[kLFOTableRandomSine2][4096], 0.33f, 1e-6f);
    EXPECT_NEAR(gLFOShapeTables[kLFOTableSineSquared][12288], -1.0f, 1e-6f);
    EXPECT_NEAR(gLFOShapeTables[kLFOTableSineCube][2048], std::pow(std::sqrt(0.5), 3), 1e-6f);
    EXPECT_NEAR(gLFOShapeTables[kLFOTableSquareRootSine][14336], -std::sqrt(std::sqrt(0.5)), 1e-6f);
    EXPECT_EQ(LFOShapeTableFor(0), gSineTable);
    EXPECT_EQ(LFOShapeTableFor(9), gLFOShapeTables[kLFOTableSquareRootSine]);
    EXPECT_EQ(LFOShapeTableFor(1), nullptr);
}

TEST_F(OscillatorBankTest, RenderThreadFloatModeFlushesDenormals) {
    volatile float tiny = 1e-39f;  // a denormal
    volatile float one = 1.0f;
    EXPECT_EQ(tiny * one, 0.0f);
    EXPECT_EQ(std::nearbyint(2.5f), 2.0f);  // round to nearest, ties to even
}

// Every kernel the processor has, with and without glide, against the reference: the
// partials' state afterwards must be identical; the samples may differ only by the order
// of the final additions (and not at all for kernels that add in the reference's order).
TEST_F(OscillatorBankTest, EveryKernelMatchesTheReference) {
    const int32_t frames = 300;  // more than one accumulator chunk
    for (int32_t count : {1, 8, 13, 203, 512}) {
        for (bool glides : {false, true}) {
            Partials reference;
            FillRandom(reference, count, glides, 7 + count);
            ASSERT_EQ(reference.glide, glides);
            std::vector<float> expected(frames, 0.25f);
            Partials input;
            reference.CopyTo(input, 0, 0.0f, false);
            ReferenceRender(reference, frames, expected.data(), glides);
            for (const KernelCase& kernel : SupportedKernels()) {
                SCOPED_TRACE(std::string(kernel.name) + " count " + std::to_string(count) +
                             (glides ? " glide" : ""));
                Partials set;
                input.CopyTo(set, 0, 0.0f, false);
                std::vector<float> out(frames, 0.25f);
                (set.*(glides ? kernel.glide : kernel.plain))(frames, out.data());
                EXPECT_EQ(Blocks(set), Blocks(reference));
                for (int32_t s = 0; s < frames; ++s) {
                    if (kernel.eightLaneOrder) {
                        ASSERT_EQ(out[s], expected[s]) << "sample " << s;
                    } else {
                        ASSERT_NEAR(out[s], expected[s], 1e-5f) << "sample " << s;
                    }
                }
            }
        }
    }
}

TEST_F(OscillatorBankTest, RenderRampsLinearlyToTheTargets) {
    for (bool viaRender : {true, false}) {
        Partials set;
        MakeRenderedSet(set);
        set.AddPartial(1000.0f, 0.0f, 0.0f);
        set.FieldOf(0, Partials::kPhase) = 4096.0f;  // entry 1.0, held by a zero increment
        set.FieldOf(0, Partials::kTargetAmplitude) = 1.0f;
        set.FieldOf(0, Partials::kTargetFrequency) = 1000.0f;
        set.ComputeSteps(100);
        EXPECT_FALSE(set.glide);
        std::vector<float> out(100, 0.0f);
        viaRender ? set.Render(100, out.data()) : set.RenderPortable(100, out.data());
        for (int32_t s = 0; s < 100; ++s) EXPECT_NEAR(out[s], s * 0.01f, 1e-6f) << s;
        EXPECT_NEAR(set.FieldOf(0, Partials::kAmplitude), 1.0f, 1e-6f);
        EXPECT_EQ(set.FieldOf(0, Partials::kPhase), 4096.0f);
    }
}

TEST_F(OscillatorBankTest, GlideMovesFrequencyAndIncrementToTheTarget) {
    Partials set;
    MakeRenderedSet(set);
    set.AddPartial(1000.0f, 0.5f, 0.0f);
    set.SetBaseFrequency(1.0f, 48000.0f, true);
    set.FieldOf(0, Partials::kTargetAmplitude) = 0.5f;
    set.FieldOf(0, Partials::kTargetFrequency) = 2000.0f;
    set.ComputeSteps(64);
    ASSERT_TRUE(set.glide);
    std::vector<float> out(64, 0.0f);
    set.Render(64, out.data());
    EXPECT_NEAR(set.FieldOf(0, Partials::kFrequency), 2000.0f, 0.01f);
    EXPECT_FLOAT_EQ(set.FieldOf(0, Partials::kIncrement),
                    set.FieldOf(0, Partials::kFrequency) * set.incrementFactor);
    // Once the targets are reached there is nothing left to glide.
    set.ApplyTargets();
    set.ComputeSteps(64);
    EXPECT_FALSE(set.glide);
}

// Groups whose frequencies cannot move take the plain loop, and groups that cannot sound
// only receive their end state: every kernel must leave the same bits, in the output and
// in the partials, as rendering every group sample by sample, and as the reference.
TEST_F(OscillatorBankTest, SkippedGroupsLeaveTheSameBits) {
    struct Case {
        const char* name;
        const char* kinds;
        bool glide;
    };
    const Case cases[] = {
        {"silent between sounding", "SSQQQQQQQQQQEESQQ", false},
        {"at and above the limit", "EEEEQQQQEQQQQQQQE", false},
        {"arrived and moving", "MMAATTQQQQAAEEMTQ", true},
        {"all arrived", "AAAATTTTQQQQTTAAT", true},
        {"arriving mid-call", "RRRRrrrrMMRRQQAAR", true},
        {"negative zero frequency", "ZZZZAAAAZZZZ", true},
    };
    const int32_t calls[] = {300, 200};  // chunks before and after arrival, then a new call
    for (const Case& c : cases) {
        Partials input;
        FillKinds(input, c.kinds, c.glide, 11);
        Partials reference;
        input.CopyTo(reference, 0, 0.0f, false);
        ASSERT_EQ(Bits(Blocks(reference)), Bits(Blocks(input))) << c.name;
        std::vector<float> expected(500, 0.25f);
        int32_t done = 0;
        for (int32_t n : calls) {
            ReferenceRender(reference, n, expected.data() + done, c.glide);
            done += n;
        }
        for (const KernelCase& kernel : SupportedKernels()) {
            SCOPED_TRACE(std::string(kernel.name) + ": " + c.name);
            Partials skipping, full;
            input.CopyTo(skipping, 0, 0.0f, false);
            input.CopyTo(full, 0, 0.0f, false);
            std::vector<float> fast(500, 0.25f), slow(500, 0.25f);
            done = 0;
            for (int32_t n : calls) {
                (skipping.*(c.glide ? kernel.glide : kernel.plain))(n, fast.data() + done);
                RenderEverySample(kernel, full, n, slow.data() + done, c.glide);
                done += n;
            }
            EXPECT_EQ(Bits(fast), Bits(slow));
            EXPECT_EQ(Bits(Blocks(skipping)), Bits(Blocks(full)));
            EXPECT_EQ(Bits(Blocks(skipping)), Bits(Blocks(reference)));
            if (kernel.eightLaneOrder) {
                EXPECT_EQ(Bits(fast), Bits(expected));
            }
        }
    }
}

TEST_F(OscillatorBankTest, TwoHalfBlocksEqualOneBlock) {
    for (const KernelCase& kernel : SupportedKernels()) {
        for (bool glides : {false, true}) {
            SCOPED_TRACE(std::string(kernel.name) + (glides ? " glide" : ""));
            Partials once, twice;
            FillRandom(once, 77, glides, 99);
            once.CopyTo(twice, 0, 0.0f, false);
            Kernel run = glides ? kernel.glide : kernel.plain;
            std::vector<float> a(100, 0.0f), b(100, 0.0f);
            (once.*run)(100, a.data());
            (twice.*run)(50, b.data());
            (twice.*run)(50, b.data() + 50);
            EXPECT_EQ(a, b);
            EXPECT_EQ(Blocks(once), Blocks(twice));
        }
    }
}

TEST_F(OscillatorBankTest, IncrementAboveNyquistIsSilent) {
    for (const KernelCase& kernel : SupportedKernels()) {
        SCOPED_TRACE(kernel.name);
        Partials set;
        MakeRenderedSet(set);
        set.AddPartial(1.0f, 0.8f, 0.0f);  // sounds at the Nyquist frequency
        set.AddPartial(2.0f, 0.8f, 0.0f);  // just above it
        set.FieldOf(0, Partials::kPhase) = 4096.0f;
        set.FieldOf(0, Partials::kIncrement) = 8192.0f;
        set.FieldOf(1, Partials::kPhase) = 4096.0f;
        set.FieldOf(1, Partials::kIncrement) = 8192.5f;
        set.FieldOf(1, Partials::kAmplitudeStep) = 0.125f;
        std::vector<float> out(4, 0.0f);
        (set.*kernel.plain)(4, out.data());
        EXPECT_EQ(out, (std::vector<float>{0.8f, -0.8f, 0.8f, -0.8f}));
        EXPECT_EQ(set.FieldOf(1, Partials::kPhase), 0.0f);
        EXPECT_EQ(set.FieldOf(1, Partials::kAmplitude), 0.125f);
        EXPECT_EQ(set.FieldOf(1, Partials::kIncrement), 8192.5f);

        // A NaN increment is not <= 8192 either.
        set.FieldOf(0, Partials::kIncrement) = std::nanf("");
        std::vector<float> silent(3, 0.0f);
        (set.*kernel.plain)(3, silent.data());
        EXPECT_EQ(silent, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    }
}

TEST_F(OscillatorBankTest, PhaseWrapsAndRoundsToTheNearestEntry) {
    struct Case {
        float phase;
        float increment;
        int32_t entry;  // read at the first sample
        float next;     // phase after it
    };
    const Case cases[] = {
        {16000.0f, 1000.0f, 16000, 616.0f},
        {16383.7f, 0.0f, 16384, 16383.7f},  // the extra entry, equal to entry 0
        {2.5f, 0.0f, 2, 2.5f},              // ties to even
        {3.5f, 0.0f, 4, 3.5f},
        {16383.0f, 1.0f, 16383, 0.0f},  // exactly a whole table wraps to 0
    };
    for (const KernelCase& kernel : SupportedKernels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + " phase " + std::to_string(c.phase));
            Partials set;
            MakeRenderedSet(set);
            set.AddPartial(1.0f, 1.0f, 0.0f);
            set.FieldOf(0, Partials::kPhase) = c.phase;
            set.FieldOf(0, Partials::kIncrement) = c.increment;
            float out = 0.0f;
            (set.*kernel.plain)(1, &out);
            EXPECT_EQ(out, gSineTable[c.entry]);
            EXPECT_EQ(set.FieldOf(0, Partials::kPhase), c.next);
        }
    }
}

// Phases the bank never produces itself (a corrupt set) must still read inside the table.
TEST_F(OscillatorBankTest, PhasesOutsideTheTableStayInside) {
    for (const KernelCase& kernel : SupportedKernels()) {
        SCOPED_TRACE(kernel.name);
        Partials set;
        MakeRenderedSet(set);
        for (float phase : {-3.0f, -1e9f, 1e9f, 40000.0f, std::nanf(""), INFINITY}) {
            set.AddPartial(static_cast<float>(set.count + 1), 1.0f, 0.0f);
            set.FieldOf(set.count - 1, Partials::kPhase) = phase;
        }
        std::vector<float> out(8, 0.0f);
        (set.*kernel.plain)(8, out.data());  // ASan reports any read outside the table
    }
}

TEST_F(OscillatorBankTest, EmptyOrSilentSetsAddNothing) {
    Partials empty;
    MakeRenderedSet(empty);
    std::vector<float> out(16, 0.5f);
    empty.Render(16, out.data());
    EXPECT_EQ(out, std::vector<float>(16, 0.5f));

    Partials muted;
    MakeRenderedSet(muted);
    muted.AddPartial(1000.0f, 1.0f, 0.0f);
    muted.SetBaseFrequency(1.0f, 48000.0f, true);
    muted.outputGain = 0.0f;  // as after Clear
    muted.Render(16, out.data());
    EXPECT_EQ(out, std::vector<float>(16, 0.5f));
    EXPECT_NEAR(muted.FieldOf(0, Partials::kPhase), 16 * 1000.0f * 16384.0f / 48000.0f, 0.01f);

    muted.Render(0, out.data());
    muted.Render(-5, out.data());
    muted.Render(16, nullptr);
}

TEST_F(OscillatorBankTest, RenderClearsTheTailOfTheLastBlock) {
    Partials set;
    MakeRenderedSet(set);
    for (int32_t i = 0; i < 8; ++i) set.AddPartial(100.0f * (i + 1), 0.1f, 0.0f);
    set.SetBaseFrequency(1.0f, 48000.0f, true);
    set.ClearUnusedTail(true);
    set.count = 5;  // lanes 5 to 7 now hold stale partials
    std::vector<float> out(1, 0.0f);
    set.Render(1, out.data());
    for (int32_t l = 5; l < 8; ++l) {
        for (int32_t f = 0; f < Partials::kFieldCount; ++f) {
            EXPECT_EQ(set.FieldOf(l, f), 0.0f) << "lane " << l << " field " << f;
        }
    }
}

TEST_F(OscillatorBankTest, ComputeStepsReachTheTargetsAndSetTheGlideFlag) {
    Partials set;
    MakeRenderedSet(set);
    set.AddPartial(100.0f, 0.5f, 0.0f);
    set.AddPartial(200.0f, 0.5f, 0.0f);
    set.FieldOf(0, Partials::kTargetAmplitude) = 1.0f;
    set.FieldOf(0, Partials::kTargetFrequency) = 100.0f;
    set.FieldOf(1, Partials::kTargetAmplitude) = 0.5f;
    set.FieldOf(1, Partials::kTargetFrequency) = 200.0f;
    set.glide = true;
    set.ComputeSteps(4);
    EXPECT_FALSE(set.glide);
    EXPECT_EQ(set.FieldOf(0, Partials::kAmplitudeStep), 0.125f);
    EXPECT_EQ(set.FieldOf(1, Partials::kAmplitudeStep), 0.0f);

    set.FieldOf(1, Partials::kTargetFrequency) = 300.0f;
    set.ComputeSteps(4);
    EXPECT_TRUE(set.glide);
    EXPECT_EQ(set.FieldOf(1, Partials::kFrequencyStep), 25.0f);

    set.FieldOf(1, Partials::kTargetFrequency) = std::nanf("");
    set.ComputeSteps(4);
    EXPECT_TRUE(set.glide);

    set.ComputeSteps(0);  // treated as one frame
    EXPECT_EQ(set.FieldOf(0, Partials::kAmplitudeStep), 0.5f);
}

TEST_F(OscillatorBankTest, NewPartialsStartAtTheirTargetFrequency) {
    Partials set;
    MakeRenderedSet(set);
    struct Case {
        float frequency, target, targetAmplitude;
        bool born;
    };
    const Case cases[] = {
        {0.0f, 440.0f, 0.5f, true},
        {0.0f, 440.0f, 0.0f, false},
        {0.0f, 0.0f, 0.5f, false},
        {220.0f, 440.0f, 0.5f, false},
    };
    for (const Case& c : cases) {
        set.AddPartial(c.frequency, 0.7f, 0.0f);
        set.FieldOf(set.count - 1, Partials::kTargetFrequency) = c.target;
        set.FieldOf(set.count - 1, Partials::kTargetAmplitude) = c.targetAmplitude;
    }
    set.glide = true;
    set.PrepareNewPartials();
    EXPECT_FALSE(set.glide);
    for (int32_t i = 0; i < set.count; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(set.FieldOf(i, Partials::kFrequency), c.born ? c.target : c.frequency) << i;
        EXPECT_EQ(set.FieldOf(i, Partials::kAmplitude), c.born ? 0.0f : 0.7f) << i;
    }
}

// The calls the voice renderer makes per block, on a set that is already sized, neither
// allocate nor move the block storage.
TEST_F(OscillatorBankTest, RenderingPathDoesNotAllocate) {
    for (bool glides : {false, true}) {
        Partials set;
        FillRandom(set, 1000, glides, 5);
        set.births = 1;
        std::vector<float> out(512, 0.0f);
        const float* storage = set.BlockData();
        const int32_t capacity = set.blocks.Capacity();
        const std::vector<KernelCase> kernels = SupportedKernels();

        AllocationCounter counter;
        set.ApplyTargets();
        set.PrepareNewPartials();
        set.ComputeSteps(512);
        set.Render(512, out.data());
        set.count = 999;
        set.ClearUnusedTail(false);
        set.ComputeSteps(256);
        set.Render(256, out.data());
        for (const KernelCase& kernel : kernels) {
            (set.*kernel.plain)(64, out.data());
            (set.*kernel.glide)(64, out.data());
        }
        EXPECT_EQ(counter.Count(), 0);
        EXPECT_EQ(set.BlockData(), storage);
        EXPECT_EQ(set.blocks.Capacity(), capacity);
    }
}

TEST_F(OscillatorBankTest, AllocationCounterSeesOperatorNew) {
    AllocationCounter counter;
    auto* p = new int(3);
    std::vector<float> v(10);
    delete p;
    EXPECT_EQ(counter.Count(), 2);
}

}  // namespace
