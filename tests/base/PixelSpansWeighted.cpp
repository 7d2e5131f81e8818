// The ARM64 build's span arithmetic: its portable forms everywhere, its NEON forms where
// the processor has them, and which arithmetic the public routines follow.
#include "base/pixels/PixelSpansWeighted.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/pixels/PixelSpans.h"

namespace {

std::vector<const PixelSpanRoutines*> WeightedForms() {
    std::vector<const PixelSpanRoutines*> forms = {&WeightedPixelSpans()};
    if (NEONPixelSpans() != nullptr) forms.push_back(NEONPixelSpans());
    return forms;
}

// The rules written out per channel. Colour channels: floor((w s + (255 - w) d) / 256),
// alpha 255.
uint32_t Weighted(uint32_t d, uint32_t s, uint32_t w) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t value = (w * ((s >> shift) & 0xFF) + (255 - w) * ((d >> shift) & 0xFF)) / 256;
        out |= value << shift;
    }
    return out;
}

// Every channel, alpha included: d + floor((t - d) w / 256).
uint32_t Covered(uint32_t d, uint32_t t, uint32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t dc = (d >> shift) & 0xFF, tc = (t >> shift) & 0xFF;
        int32_t num = (tc - dc) * static_cast<int32_t>(w);
        int32_t q = num >= 0 ? num / 256 : -((-num + 255) / 256);
        out |= static_cast<uint32_t>(dc + q) << shift;
    }
    return out;
}

// Counts around the eight-pixel step: whole steps, tails, and both.
constexpr int32_t kCounts[] = {1, 7, 8, 9, 16, 23};

TEST(PixelSpansWeighted, RulesFromTheTable) {
    enum Routine { kBlend, kSourceOver, kScaled, kCoverage };
    struct Case {
        const char* what;
        Routine routine;
        uint32_t dest, colourOrSource;
        int32_t opacityOrCoverage;
        uint32_t expected;
    } cases[] = {
        {"half red over opaque black", kBlend, 0xFF000000, 0x80FF0000, 0, 0xFF7F0000},
        {"alpha 0 still weighs the pixel 255/256", kBlend, 0x12345678, 0x00FFFFFF, 0, 0xFF335577},
        {"opaque white over zero", kBlend, 0x00000000, 0xFFFFFFFF, 0, 0xFFFEFEFE},
        {"opaque black over opaque white", kBlend, 0xFFFFFFFF, 0xFF000000, 0, 0xFF000000},
        {"source alpha weighs it", kSourceOver, 0x00204060, 0x40FF8000, 0, 0xFF574F47},
        {"transparent source", kSourceOver, 0x80102030, 0x00FFFFFF, 0, 0xFF0F1F2F},
        {"opacity 255 is 255/256", kScaled, 0xFF000000, 0xFFFFFFFF, 255, 0xFFFDFDFD},
        {"opacity 0", kScaled, 0x40808080, 0xFFFFFFFF, 0, 0xFF7F7F7F},
        {"opacity out of range is clamped", kScaled, 0xFF000000, 0xFFFFFFFF, 999, 0xFFFDFDFD},
        {"coverage 0 changes nothing", kCoverage, 0x12345678, 0xFFFFFFFF, 0, 0x12345678},
        {"coverage 255 of opaque white", kCoverage, 0x00000000, 0xFFFFFFFF, 255, 0xFDFDFDFD},
        {"coverage moves alpha toward the colour's", kCoverage, 0xFF000000, 0x80FF0000, 255,
         0xBF7E0000},
    };
    for (const auto* form : WeightedForms()) {
        for (const auto& c : cases) {
            for (int32_t count : kCounts) {
                std::vector<uint32_t> row(count + 1, c.dest), source(count, c.colourOrSource);
                std::vector<uint8_t> coverage(count, static_cast<uint8_t>(c.opacityOrCoverage));
                uint32_t* d = row.data() + 1;  // an odd start as well
                switch (c.routine) {
                    case kBlend:
                        form->blend(d, count, c.colourOrSource);
                        break;
                    case kSourceOver:
                        form->sourceOver(source.data(), d, count);
                        break;
                    case kScaled:
                        form->sourceOverScaled(source.data(), d, count, c.opacityOrCoverage);
                        break;
                    case kCoverage:
                        form->coverage(coverage.data(), d, count, c.colourOrSource);
                }
                EXPECT_EQ(row[0], c.dest) << form->name << ": " << c.what;
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_EQ(d[i], c.expected)
                        << form->name << ": " << c.what << ", count " << count << ", pixel " << i;
            }
        }
    }
}

TEST(PixelSpansWeighted, EveryFormEqualsTheRulesOnRandomPixels) {
    std::mt19937 random(11);
    constexpr int kSize = 67;
    std::vector<uint32_t> source(kSize), start(kSize), row(kSize);
    std::vector<uint8_t> mask(kSize);
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < kSize; ++i) {
            source[i] = random();
            start[i] = random();
            mask[i] = static_cast<uint8_t>(random());
        }
        uint32_t colour = random();
        int32_t opacity = static_cast<int32_t>(random() % 256);
        int offset = round % 3;
        int count = 57 + round % 9;
        for (const auto* form : WeightedForms()) {
            SCOPED_TRACE(form->name);
            uint32_t* d = row.data() + offset;
            const uint32_t* base = start.data() + offset;
            row = start;
            form->blend(d, count, colour);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(d[i], Weighted(base[i], colour, colour >> 24));
            row = start;
            form->sourceOver(source.data(), d, count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(d[i], Weighted(base[i], source[i], source[i] >> 24));
            row = start;
            form->sourceOverScaled(source.data(), d, count, opacity);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(d[i], Weighted(base[i], source[i], (source[i] >> 24) * opacity / 256));
            row = start;
            form->coverage(mask.data(), d, count, colour);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(d[i], Covered(base[i], colour, mask[i] * (colour >> 24) / 256));
            row = start;
            form->fill(d, count, colour);
            for (int i = 0; i < count; ++i) ASSERT_EQ(d[i], colour);
            // Nothing outside the span is touched.
            for (int i = 0; i < offset; ++i) ASSERT_EQ(row[i], start[i]);
            for (int i = offset + count; i < kSize; ++i) ASSERT_EQ(row[i], start[i]);
        }
    }
}

TEST(PixelSpansWeighted, EmptyCountsDrawNothing) {
    for (const auto* form : WeightedForms()) {
        for (int32_t count : {0, -1, -100}) {
            uint32_t row[2] = {0x11223344, 0x55667788};
            const uint32_t source[2] = {0xFFFFFFFF, 0xFFFFFFFF};
            const uint8_t mask[2] = {255, 255};
            form->fill(row, count, 0);
            form->blend(row, count, 0xFFFFFFFF);
            form->sourceOver(source, row, count);
            form->sourceOverScaled(source, row, count, 255);
            form->coverage(mask, row, count, 0xFFFFFFFF);
            EXPECT_EQ(row[0], 0x11223344u) << form->name;
            EXPECT_EQ(row[1], 0x55667788u) << form->name;
        }
    }
}

// The public routines: the ARM64 build keeps its own arithmetic, x86-64 the SSE2 one.
TEST(PixelSpansWeighted, PublicRoutinesFollowTheBuildsArithmetic) {
    uint32_t pixel = 0x00000000;
    BlendPixelSpan(&pixel, 1, 0xFFFFFFFF);
#if defined(__aarch64__)
    EXPECT_EQ(pixel, 0xFFFEFEFEu);
#else
    EXPECT_EQ(pixel, 0xFEFEFEFEu);
#endif
    uint32_t covered = 0xFF000000;
    const uint8_t full = 255;
    BlendColorByCoverage(&full, &covered, 1, 0x80FF0000);
#if defined(__aarch64__)
    EXPECT_EQ(covered, 0xBF7E0000u);
#else
    // The alpha target is A | w = 0x80 | 0x7F.
    EXPECT_EQ(covered, 0xFF7E0000u);
#endif
}

}  // namespace
