#include "base/pixels/PixelSpans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<const PixelSpanRoutines*> AllForms() {
    std::vector<const PixelSpanRoutines*> forms = {&PortablePixelSpans()};
    if (SSE2PixelSpans() != nullptr) forms.push_back(SSE2PixelSpans());
    return forms;
}

// The rules written out per channel, as the reference every form must equal.
uint32_t Toward(uint32_t d, uint32_t t, int64_t weight, int64_t divisor) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        int64_t dc = (d >> s) & 0xFF, tc = (t >> s) & 0xFF;
        int64_t num = (tc - dc) * weight;
        int64_t q = num >= 0 ? num / divisor : -((-num + divisor - 1) / divisor);
        out |= static_cast<uint32_t>(dc + q) << s;
    }
    return out;
}

}  // namespace

TEST(PixelSpans, BlendRulesFromTheTable) {
    struct Case {
        const char* what;
        uint32_t pixel, colour, expected;
    } cases[] = {
        {"half red over opaque black", 0xFF000000, 0x80FF0000, 0xFF7F0000},
        {"alpha 0 changes nothing", 0x12345678, 0x00FFFFFF, 0x12345678},
        {"opaque white over zero", 0x00000000, 0xFFFFFFFF, 0xFEFEFEFE},
        {"opaque white over opaque black", 0xFF000000, 0xFFFFFFFF, 0xFFFEFEFE},
        {"opaque black over opaque white", 0xFFFFFFFF, 0xFF000000, 0xFF000000},
        {"negative differences round down", 0x80808080, 0x41000000, 0xA05F5F5F},
    };
    for (const auto* form : AllForms()) {
        for (const auto& c : cases) {
            // Odd counts and an unaligned start take every path of the vector forms.
            uint32_t row[8];
            for (uint32_t& p : row) p = c.pixel;
            form->blend(row + 1, 7, c.colour);
            EXPECT_EQ(row[0], c.pixel) << form->name << ": " << c.what;
            for (int i = 1; i < 8; ++i)
                EXPECT_EQ(row[i], c.expected) << form->name << ": " << c.what;
        }
    }
}

TEST(PixelSpans, SourceOverAndScaledFromTheTable) {
    struct Case {
        const char* what;
        uint32_t dest, source;
        int32_t opacity;  // 255: plain source over
        uint32_t expected;
    } cases[] = {
        {"transparent source", 0xFF102030, 0x00FFFFFF, 255, 0xFF102030},
        {"half white over opaque black", 0xFF000000, 0x80FFFFFF, 255, 0xBF7F7F7F},
        {"opaque over zero", 0x00000000, 0xFFFFFFFF, 255, 0xFEFEFEFE},
        {"opacity 128 of opaque white", 0xFF000000, 0xFFFFFFFF, 128, 0xFF7F7F7F},
        {"opacity 0", 0xFF000000, 0xFFFFFFFF, 0, 0xFF000000},
        {"opacity above 255 is 255: W = 32512", 0xFF000000, 0xFFFFFFFF, 1000, 0xFFFDFDFD},
    };
    for (const auto* form : AllForms()) {
        for (const auto& c : cases) {
            uint32_t source[5], dest[6];
            for (uint32_t& p : source) p = c.source;
            for (uint32_t& p : dest) p = c.dest;
            if (c.opacity == 255) {
                form->sourceOver(source, dest + 1, 5);
            } else {
                form->sourceOverScaled(source, dest + 1, 5, c.opacity);
            }
            EXPECT_EQ(dest[0], c.dest) << form->name << ": " << c.what;
            for (int i = 1; i < 6; ++i)
                EXPECT_EQ(dest[i], c.expected) << form->name << ": " << c.what;
        }
    }
}

TEST(PixelSpans, CoverageFromTheTable) {
    struct Case {
        const char* what;
        uint32_t pixel, colour;
        uint8_t coverage;
        uint32_t expected;
    } cases[] = {
        {"coverage 0", 0x80402010, 0xFFFFFFFF, 0, 0x80402010},
        // w = 254: every channel moves 254/256 of the way, 255 x 254 / 256 = 253.
        {"full coverage, opaque colour", 0x00000000, 0xFFFFFFFF, 255, 0xFDFDFDFD},
        // w = floor(255 x 128 / 256) = 127; alpha target 128 | 127 = 255.
        {"half alpha colour", 0xFF000000, 0x80FF0000, 255, 0xFF7E0000},
        // w = floor(64 x 255 / 256) = 63; every channel 0 + floor(255 x 63 / 256) = 62.
        {"quarter coverage over zero", 0x00000000, 0xFFFFFFFF, 64, 0x3E3E3E3E},
    };
    for (const auto* form : AllForms()) {
        for (const auto& c : cases) {
            uint8_t mask[3] = {c.coverage, c.coverage, c.coverage};
            uint32_t row[3] = {c.pixel, c.pixel, c.pixel};
            form->coverage(mask, row, 3, c.colour);
            for (uint32_t p : row) EXPECT_EQ(p, c.expected) << form->name << ": " << c.what;
        }
    }
}

TEST(PixelSpans, EveryFormEqualsTheRulesOnRandomPixels) {
    std::mt19937 random(7);
    std::vector<uint32_t> source(67), start(67), row(67);
    std::vector<uint8_t> mask(67);
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 67; ++i) {
            source[i] = random();
            start[i] = random();
            mask[i] = static_cast<uint8_t>(random());
        }
        uint32_t colour = random();
        int32_t opacity = static_cast<int32_t>(random() % 256);
        int offset = round % 2;  // aligned and unaligned destinations
        int count = 60 + round % 7;
        for (const auto* form : AllForms()) {
            row = start;
            form->blend(row.data() + offset, count, colour);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(row[i + offset],
                          Toward(start[i + offset], colour | 0xFF000000u, colour >> 24, 256))
                    << form->name;
            row = start;
            form->sourceOver(source.data(), row.data() + offset, count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(row[i + offset],
                          Toward(start[i + offset], source[i], source[i] >> 24, 256))
                    << form->name;
            row = start;
            form->sourceOverScaled(source.data(), row.data() + offset, count, opacity);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(row[i + offset], Toward(start[i + offset], source[i],
                                                  ((source[i] >> 24) * opacity) / 2, 32768))
                    << form->name;
            row = start;
            form->coverage(mask.data(), row.data() + offset, count, colour);
            for (int i = 0; i < count; ++i) {
                uint32_t a = colour >> 24, w = (mask[i] * a) >> 8;
                uint32_t target = (colour & 0xFFFFFF) | ((a | w) << 24);
                ASSERT_EQ(row[i + offset], Toward(start[i + offset], target, w, 256)) << form->name;
            }
            row = start;
            form->fill(row.data() + offset, count, colour);
            for (int i = 0; i < count; ++i) ASSERT_EQ(row[i + offset], colour) << form->name;
        }
    }
}

TEST(PixelSpans, ByteRoutinesAndEmptyCounts) {
    uint32_t row[3] = {0x11223344, 0xFF223344, 0x00000000};
    SetAlphaSpan(row, 2, 0x80FFFFFF);
    EXPECT_EQ(row[0], 0x80223344u);
    EXPECT_EQ(row[1], 0x80223344u);
    EXPECT_EQ(row[2], 0u);

    uint32_t alphas[2] = {0xFF010203, 0x80010203};
    MultiplyAlphaSpan(alphas, 0xFF000000, 2);
    EXPECT_EQ(alphas[0], 0xFE010203u);
    EXPECT_EQ(alphas[1], 0x7F010203u);
    MultiplyAlphaSpan(nullptr, 0xFF000000, 2);

    uint32_t copy[3] = {};
    CopyPixelSpan(row, copy, 2);
    EXPECT_EQ(copy[1], 0x80223344u);
    EXPECT_EQ(copy[2], 0u);

    // Every channel, alpha included, moves m / 256 of the way; (0 x 64 + 255 x 192) / 256.
    uint32_t scalar[2] = {0xFFFFFFFF, 0x00000000};
    uint8_t mask[2] = {64, 255};
    BlendColorByCoverageScalar(mask, scalar, 2, 0x00000000);
    EXPECT_EQ(scalar[0], 0xBFBFBFBFu);
    EXPECT_EQ(scalar[1], 0u);
    uint32_t toWhite[1] = {0x00000000};
    BlendColorByCoverageScalar(mask + 1, toWhite, 1, 0x80FFFFFF);
    EXPECT_EQ(toWhite[0], 0x7FFEFEFEu);

    for (const auto* form : AllForms()) {
        uint32_t untouched[1] = {0x12345678};
        form->fill(untouched, 0, 0);
        form->blend(untouched, -3, 0xFFFFFFFF);
        form->sourceOver(untouched, untouched, 0);
        form->coverage(mask, untouched, 0, 0xFFFFFFFF);
        EXPECT_EQ(untouched[0], 0x12345678u) << form->name;
    }
}
