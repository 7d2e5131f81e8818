// UTF-8 decoding, the glyph cache and measuring and drawing text through it.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/text/BuiltInFontData.h"
#include "ui/core/text/PSmallBitmapCache.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/text/Utf8Decode.h"

namespace {

TEST(Utf8, DecodesLenientlyAndNeverStepsPastTheEnd) {
    struct Case {
        const char* bytes;
        int32_t code;
        int32_t consumed;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\x80z", 0, 1},     // stray continuation: its low six bits
        {"\xE2\x82", 0, 2},  // cut short by the terminator
        {"\xF0", 0, 1},
        {"\xFF\xBF\xBF", 0, 3},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.bytes);
        const uint8_t* start = p;
        const int32_t code = NextUtf8Char(&p);
        if (c.consumed == static_cast<int32_t>(std::strlen(c.bytes)) && c.code != 0) {
            EXPECT_EQ(code, c.code) << c.bytes;
        }
        EXPECT_EQ(p - start, c.consumed) << c.bytes;
        EXPECT_LE(p - start, static_cast<long>(std::strlen(c.bytes)));
    }
    // A byte length cuts a sequence short just like a terminator.
    const uint8_t euro[] = {0xE2, 0x82, 0xAC};
    const uint8_t* p = euro;
    NextUtf8Char(&p, euro + 2);
    EXPECT_EQ(p, euro + 2);
    EXPECT_EQ(Utf8Length("a\xC3\xA9\xE2\x82\xAC"), 3);
    EXPECT_EQ(Utf8Length("\xE2\x82"), 1);
    EXPECT_EQ(Utf8Length(""), 0);
    EXPECT_EQ(Utf8Length(nullptr), 0);
}

std::vector<uint8_t> Pattern(int32_t w, int32_t rows, uint8_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(rows));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(seed + i * 7);
    return pixels;
}

bool Holds(const PBufferWindow* view, const std::vector<uint8_t>& pixels, int32_t w, int32_t rows) {
    if (view == nullptr || view->width != w || view->height != rows) return false;
    return std::memcmp(view->pixels, pixels.data(), pixels.size()) == 0;
}

FT_FaceRec_* FakeFace(intptr_t n) {
    return reinterpret_cast<FT_FaceRec_*>(n);
}

TEST(GlyphCache, StoresAndFindsByFaceWidthSizeAndCode) {
    PSmallBitmapCache cache;
    const auto a = Pattern(5, 7, 1);
    const auto b = Pattern(4, 3, 9);
    PGlyphPlacement placed{1, 2, 6, 0};
    cache.AddGlyph(FakeFace(8), 0, 12, 'a', placed, a.data(), 5, 7, 5);
    cache.AddGlyph(FakeFace(8), 0, 12, 0x2192, {0, 3, 9, 0}, b.data(), 4, 3, 4);
    cache.AddGlyph(FakeFace(8), 0, 12, 0x100, {0, 3, 9, 0}, b.data(), 4, 3, 4);
    PGlyphPlacement found;
    EXPECT_TRUE(Holds(cache.FindGlyph(FakeFace(8), 0, 12, 'a', &found), a, 5, 7));
    EXPECT_EQ(found.left, 1);
    EXPECT_EQ(found.top, 2);
    EXPECT_EQ(found.advanceX, 6);
    EXPECT_TRUE(Holds(cache.FindGlyph(FakeFace(8), 0, 12, 0x2192, &found), b, 4, 3));
    EXPECT_TRUE(Holds(cache.FindGlyph(FakeFace(8), 0, 12, 0x100, &found), b, 4, 3));
    struct Miss {
        intptr_t face;
        float width, size;
        int32_t code;
    } misses[] = {{8, 0, 12, 'b'},    {8, 0, 13, 'a'}, {8, 9, 12, 'a'}, {16, 0, 12, 'a'},
                  {8, 0, 12, 0x2193}, {8, 0, 12, 0},   {8, 0, 12, -5}};
    for (const auto& m : misses)
        EXPECT_EQ(cache.FindGlyph(FakeFace(m.face), m.width, m.size, m.code, &found), nullptr)
            << m.code;
    EXPECT_EQ(cache.CountSizes(), 1);
}

TEST(GlyphCache, CopiesRowsByPitchIncludingBottomUp) {
    PSmallBitmapCache cache;
    // Three rows of four pixels, six bytes apart.
    const uint8_t source[] = {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0, 9, 10, 11, 12, 0, 0};
    cache.AddGlyph(FakeFace(1), 0, 10, 'x', {}, source, 4, 3, 6);
    cache.AddGlyph(FakeFace(1), 0, 10, 'y', {}, source + 12, 4, 3, -6);
    const std::vector<uint8_t> down = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> up = {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4};
    EXPECT_TRUE(Holds(cache.FindGlyph(FakeFace(1), 0, 10, 'x', nullptr), down, 4, 3));
    EXPECT_TRUE(Holds(cache.FindGlyph(FakeFace(1), 0, 10, 'y', nullptr), up, 4, 3));
}

TEST(GlyphCache, FillsBlocksWithoutTouchingTheirLinks) {
    PSmallBitmapCache cache;
    // 400 bytes each: 81 fit a block's 32,752 usable bytes, so 200 glyphs take 3 blocks.
    std::vector<std::vector<uint8_t>> glyphs;
    for (int32_t i = 0; i < 200; ++i) {
        glyphs.push_back(Pattern(20, 20, static_cast<uint8_t>(i)));
        cache.AddGlyph(FakeFace(3), 0, 30, 200 + i, {}, glyphs.back().data(), 20, 20, 20);
    }
    EXPECT_EQ(cache.CountBlocks(), 3);
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_TRUE(Holds(cache.FindGlyph(FakeFace(3), 0, 30, 200 + i, nullptr), glyphs[i], 20, 20))
            << i;
}

TEST(GlyphCache, GlyphsLargerThanABlockGetTheirOwnStorage) {
    PSmallBitmapCache cache;
    struct Case {
        int32_t w, rows;
        int32_t ownStorage;
    } cases[] = {{181, 181, 1}, {200, 240, 2}, {1, 32752, 2}, {1, 32753, 3}};
    std::vector<std::vector<uint8_t>> kept;
    int32_t code = 300;
    for (const auto& c : cases) {
        kept.push_back(Pattern(c.w, c.rows, 3));
        // Offsets far outside a byte's range, as glyphs at size 200 have.
        PGlyphPlacement placed{-150, 300, 240, 0};
        cache.AddGlyph(FakeFace(5), 0, 200, code, placed, kept.back().data(), c.w, c.rows, c.w);
        PGlyphPlacement found;
        EXPECT_TRUE(
            Holds(cache.FindGlyph(FakeFace(5), 0, 200, code, &found), kept.back(), c.w, c.rows));
        EXPECT_EQ(found.left, -150);
        EXPECT_EQ(found.top, 300);
        EXPECT_EQ(cache.CountOwnStorageGlyphs(), c.ownStorage) << c.w << "x" << c.rows;
        ++code;
    }
    // Small glyphs after them still pack into blocks.
    const auto small = Pattern(3, 3, 0);
    cache.AddGlyph(FakeFace(5), 0, 200, 'q', {}, small.data(), 3, 3, 3);
    EXPECT_EQ(cache.CountOwnStorageGlyphs(), 3);
    EXPECT_TRUE(Holds(cache.FindGlyph(FakeFace(5), 0, 200, 'q', nullptr), small, 3, 3));
}

// Glyphs stored on their own keep within the cache's budget: the oldest go first, a glyph
// of the same code added since stays, and one larger than the whole budget is not kept.
TEST(GlyphCache, LargeGlyphsKeepWithinTheBudgetOldestFirst) {
    PSmallBitmapCache cache(100000);
    const auto a = Pattern(200, 200, 1);  // 40,000 bytes: more than a block holds
    const auto b = Pattern(200, 200, 2);
    const auto c = Pattern(200, 200, 3);
    const auto small = Pattern(20, 20, 4);
    auto add = [&cache](int32_t code, const std::vector<uint8_t>& pixels, int32_t side) {
        return cache.AddGlyph(FakeFace(7), 0, 900, code, {}, pixels.data(), side, side, side);
    };
    auto holds = [&cache](int32_t code, const std::vector<uint8_t>& pixels, int32_t side) {
        return Holds(cache.FindGlyph(FakeFace(7), 0, 900, code, nullptr), pixels, side, side);
    };
    const int32_t arrow = 0x2192;  // kept apart from the codes below 128
    ASSERT_NE(add('A', a, 200), nullptr);
    ASSERT_NE(add(arrow, b, 200), nullptr);
    ASSERT_NE(add('s', small, 20), nullptr);  // packed: outside the budget
    EXPECT_EQ(cache.OwnStorageBytes(), 80000);
    ASSERT_NE(add('C', c, 200), nullptr);  // the first goes
    EXPECT_EQ(cache.FindGlyph(FakeFace(7), 0, 900, 'A', nullptr), nullptr);
    EXPECT_TRUE(holds(arrow, b, 200));
    EXPECT_TRUE(holds('C', c, 200));
    EXPECT_TRUE(holds('s', small, 20));
    EXPECT_EQ(cache.OwnStorageBytes(), 80000);
    EXPECT_EQ(cache.CountOwnStorageGlyphs(), 2);

    // The arrow again, drawn anew: its first copy makes room, and the second one stays.
    ASSERT_NE(add(arrow, a, 200), nullptr);
    EXPECT_TRUE(holds(arrow, a, 200));
    EXPECT_TRUE(holds('C', c, 200));
    ASSERT_NE(add('D', b, 200), nullptr);
    EXPECT_TRUE(holds(arrow, a, 200));
    EXPECT_EQ(cache.FindGlyph(FakeFace(7), 0, 900, 'C', nullptr), nullptr);
    EXPECT_TRUE(holds('D', b, 200));
    EXPECT_EQ(cache.OwnStorageBytes(), 80000);

    // Larger than the budget: not kept, and nothing else dropped for it.
    const auto huge = Pattern(400, 400, 5);
    EXPECT_EQ(add('H', huge, 400), nullptr);
    EXPECT_EQ(cache.FindGlyph(FakeFace(7), 0, 900, 'H', nullptr), nullptr);
    EXPECT_TRUE(holds(arrow, a, 200));
    EXPECT_TRUE(holds('D', b, 200));
    EXPECT_TRUE(holds('s', small, 20));
    EXPECT_EQ(cache.OwnStorageBytes(), 80000);
}

using TextDrawing = FontEngineTest;

int32_t Width(PFontEngine* engine, const char* text, PFont* font) {
    int32_t w = 0, h = 0;
    engine->MeasureString(text, static_cast<int32_t>(std::strlen(text)), font, &w, &h);
    return w;
}

void Draw(PFontEngine* engine, PBufferWindow& target, const char* text, PFont* font, int32_t x,
          int32_t y, uint32_t colour = 0xFFFFFFFF) {
    int32_t w = 0, h = 0;
    engine->MeasureString(text, static_cast<int32_t>(std::strlen(text)), font, &w, &h);
    engine->Lock();
    engine->DrawString(text, static_cast<int32_t>(std::strlen(text)), font, w, h, colour, &target,
                       x, y);
    engine->Unlock();
}

int32_t CountInked(const Canvas& canvas, uint32_t background) {
    int32_t n = 0;
    for (uint32_t p : canvas.memory) n += p != background;
    return n;
}

TEST_F(TextDrawing, MeasuringSumsAdvancesAndNeverRenders) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    int32_t w = 0, h = 0;
    engine->MeasureString("Hello", 5, font.get(), &w, &h);
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 14);
    EXPECT_EQ(Width(engine, "He", font.get()) + Width(engine, "llo", font.get()), w);
    EXPECT_EQ(Width(engine, "a\tb", font.get()), Width(engine, "a b", font.get()));
    EXPECT_EQ(Width(engine, "", font.get()), 0);
    // An embedded NUL ends the text before the byte length.
    engine->MeasureString("ab\0cd", 5, font.get(), &w, &h);
    EXPECT_EQ(w, Width(engine, "ab", font.get()));
    EXPECT_EQ(engine->RenderCount(), 0);
    // The width stays the same once the glyphs are cached.
    Canvas canvas(200, 40);
    Draw(engine, canvas.buffer, "Hello", font.get(), 0, 0);
    EXPECT_EQ(Width(engine, "Hello", font.get()),
              Width(engine, "He", font.get()) + Width(engine, "llo", font.get()));
}

TEST_F(TextDrawing, MeasuredAdvancesAreKeptPerFaceAndSize) {
    // Measured first with nothing drawn, then again from what the first measure kept: the
    // same widths, size by size and face by face, also for a character only the symbol
    // face has.
    HeldFont small(engine->GetFont(nullptr, 0, 12));
    HeldFont large(engine->GetFont(nullptr, 0, 20));
    HeldFont bold(engine->GetFont(nullptr, kStyleBold, 12));
    const char* texts[] = {"Warm Pad 0042", "WWWW iiii", "More \xe2\xaf\x88"};
    std::vector<int32_t> first;
    for (PFont* font : {small.get(), large.get(), bold.get()})
        for (const char* text : texts) first.push_back(Width(engine, text, font));
    size_t i = 0;
    for (PFont* font : {small.get(), large.get(), bold.get()})
        for (const char* text : texts) EXPECT_EQ(Width(engine, text, font), first[i++]) << text;
    EXPECT_LT(first[0], first[3]);
    EXPECT_NE(first[0], first[6]);
    EXPECT_GT(Width(engine, "\xe2\xaf\x88", small.get()), 0);
    EXPECT_EQ(engine->RenderCount(), 0);
}

TEST_F(TextDrawing, EachGlyphRendersOncePerFaceWidthAndSize) {
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    Canvas canvas(300, 40);
    Draw(engine, canvas.buffer, "abcabc", font.get(), 0, 0);
    EXPECT_EQ(engine->RenderCount(), 3);
    Draw(engine, canvas.buffer, "cab", font.get(), 10, 10);
    EXPECT_EQ(engine->RenderCount(), 3);
    // Fonts that differ only in name, style bits the face ignores or rotation share them.
    HeldFont underlined(engine->GetFont("system", 0x4, 16));
    HeldFont turned(engine->GetFont(nullptr, 0, 16, 90));
    HeldFont fixed(engine->GetFont("systemfixed", 0, 16));
    for (PFont* other : {underlined.get(), turned.get(), fixed.get()}) {
        ASSERT_NE(other, font.get());
        Draw(engine, canvas.buffer, "abc", other, 0, 0);
    }
    EXPECT_EQ(engine->RenderCount(), 3);
    // Another size or width renders anew.
    HeldFont narrow(engine->GetFont("systemcond", 0, 16));
    Draw(engine, canvas.buffer, "a", narrow.get(), 0, 0);
    EXPECT_EQ(engine->RenderCount(), 4);
    // A tab draws the cached space.
    Draw(engine, canvas.buffer, " \t", font.get(), 0, 0);
    EXPECT_EQ(engine->RenderCount(), 5);
}

TEST_F(TextDrawing, TextOutsideTheClipLooksUpNothing) {
    HeldFont font(engine->GetFont(nullptr, 0, 12));
    Canvas canvas(100, 50, 0xFF000000);
    canvas.buffer.SetClipRect(PRect(20, 10, 80, 40));
    struct Case {
        int32_t x, y;
    } outside[] = {{-200, 20}, {81, 20}, {30, -60}, {30, 41}};
    for (const auto& c : outside) {
        Draw(engine, canvas.buffer, "Outside", font.get(), c.x, c.y);
        EXPECT_EQ(engine->RenderCount(), 0) << c.x << "," << c.y;
    }
    EXPECT_TRUE(canvas.AllEqual(0xFF000000));
    // Touching the clip's edge passes the early test; clipping cuts the glyphs.
    Draw(engine, canvas.buffer, "WWWWWWWW", font.get(), 5, 15);
    EXPECT_GT(engine->RenderCount(), 0);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            if (x < 20 || x >= 80 || y < 10 || y >= 40) {
                EXPECT_EQ(canvas.At(x, y), 0xFF000000u) << x << "," << y;
            }
    EXPECT_GT(CountInked(canvas, 0xFF000000), 20);
}

TEST_F(TextDrawing, GlyphsBlendTheColourOntoTheBaseline) {
    HeldFont font(engine->GetFont(nullptr, 0, 24));
    Canvas canvas(120, 40, 0xFF000000);
    Draw(engine, canvas.buffer, "I", font.get(), 10, 2, 0xFF40C0FF);
    // The stem of an I is fully covered: 254/256 of the way to the colour.
    bool full = false;
    for (uint32_t p : canvas.memory)
        full |= p == (0xFF000000u | (0x40 * 254 / 256) << 16 | (0xC0 * 254 / 256) << 8 |
                      (0xFF * 254 / 256));
    EXPECT_TRUE(full);
    // Nothing above the ascent line nor left of the pen.
    const int32_t ascent = font->Ascent();
    int32_t lowest = -1, highest = 1000;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (canvas.At(x, y) != 0xFF000000u) {
                highest = std::min(highest, y);
                lowest = std::max(lowest, y);
                EXPECT_GE(x, 10);
            }
    EXPECT_GE(highest, 2);
    EXPECT_LE(lowest, 2 + ascent);  // the I sits on the baseline
    EXPECT_GE(lowest, 2 + ascent - 2);
    // A half-transparent colour on a transparent bitmap leaves partial alpha.
    Canvas clear(60, 40, 0);
    Draw(engine, clear.buffer, "I", font.get(), 10, 2, 0x80FFFFFF);
    uint32_t maxAlpha = 0;
    for (uint32_t p : clear.memory) maxAlpha = std::max(maxAlpha, p >> 24);
    EXPECT_GT(maxAlpha, 0x60u);
    EXPECT_LT(maxAlpha, 0xA0u);
}

TEST_F(TextDrawing, MissingCharactersComeFromTheSymbolFace) {
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    const char* arrow = "\xE2\x86\x92";  // U+2192, not in the UI faces
    const int32_t w = Width(engine, arrow, font.get());
    EXPECT_GT(w, 5);
    Canvas canvas(60, 40, 0xFF000000);
    Draw(engine, canvas.buffer, arrow, font.get(), 5, 5);
    EXPECT_EQ(engine->RenderCount(), 1);
    EXPECT_GT(CountInked(canvas, 0xFF000000), 5);
    // On the font's baseline: within the text's line.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (canvas.At(x, y) != 0xFF000000u) {
                EXPECT_GE(y, 5);
                EXPECT_LE(y, 5 + font->Ascent());
            }
    Draw(engine, canvas.buffer, arrow, font.get(), 5, 5);
    EXPECT_EQ(engine->RenderCount(), 1);
    EXPECT_EQ(Width(engine, arrow, font.get()), w);
}

// "MIDI CC controlled modules...⯈": U+2BC8 is in neither the UI faces nor DejaVu Sans. It
// must come out as the arrow, a triangle filled at its middle whose columns grow shorter
// to the right, not as a missing glyph's box (a hollow rectangle).
TEST_F(TextDrawing, TheRightArrowOfTheMenuTextsIsDrawnNotABox) {
    const char* arrow = "\xE2\xAF\x88";
    for (float size : {12.0f, 16.0f, 24.0f}) {
        SCOPED_TRACE(size);
        HeldFont font(engine->GetFont(nullptr, 0, size));
        Canvas canvas(60, 50, 0xFF000000);
        Draw(engine, canvas.buffer, arrow, font.get(), 5, 5);
        // The inked columns' heights, left to right.
        std::vector<int> heights;
        int top = 50, bottom = -1;
        for (int x = 0; x < 60; ++x) {
            int inked = 0;
            for (int y = 0; y < 50; ++y) {
                if (canvas.At(x, y) == 0xFF000000u) continue;
                ++inked;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            if (inked > 0) heights.push_back(inked);
        }
        ASSERT_GE(heights.size(), 4u);
        const size_t n = heights.size();
        EXPECT_GT(heights[n / 4], heights[3 * n / 4]) << "narrows to the right";
        EXPECT_GT(heights[0], 2 * heights[n - 1]) << "a point on the right";
        // Filled at the middle of its left half, where a box is hollow.
        int left = 0;
        while (left < 60 && [&] {
            for (int y = 0; y < 50; ++y)
                if (canvas.At(left, y) != 0xFF000000u) return false;
            return true;
        }())
            ++left;
        EXPECT_NE(canvas.At(left + static_cast<int>(n) / 4, (top + bottom) / 2), 0xFF000000u);
        if (size == 24.0f) {
            EXPECT_TRUE(SavePicture(canvas.buffer, "RightArrowGlyph"));
        }
    }
    // The menu text as the settings show it: every character drawn and measured.
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    EXPECT_GT(Width(engine, "modules...\xE2\xAF\x88", font.get()),
              Width(engine, "modules...", font.get()) + 5);
}

TEST_F(TextDrawing, TheInfinitySignIsTheSymbolFacesAndNotTwoRings) {
    // The same sign rendered straight from the symbol face, to compare the drawn glyph with.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const BuiltInFontFile file = BuiltInFontData(kFontSymbols);
    FT_Face symbols = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, file.data, static_cast<FT_Long>(file.size), 0, &symbols),
              0);
    const char* infinity = "\xE2\x88\x9E";
    for (float size : {9.0f, 12.0f, 16.0f, 24.0f}) {
        SCOPED_TRACE(size);
        HeldFont font(engine->GetFont(nullptr, 0, size));
        Canvas canvas(60, 40, 0xFF000000);
        Draw(engine, canvas.buffer, infinity, font.get(), 5, 5);
        const PBufferWindow* drawn = engine->GlyphCache()->FindGlyph(font->Face(), font->Width(),
                                                                     font->Size(), 0x221E, nullptr);
        ASSERT_NE(drawn, nullptr);
        FT_Set_Char_Size(symbols, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
        ASSERT_EQ(FT_Load_Char(symbols, 0x221E, FT_LOAD_RENDER), 0);
        const FT_Bitmap& sign = symbols->glyph->bitmap;
        EXPECT_EQ(drawn->width, static_cast<int32_t>(sign.width));
        EXPECT_EQ(drawn->height, static_cast<int32_t>(sign.rows));
        const auto* coverage = reinterpret_cast<const uint8_t*>(drawn->Pixels());
        int32_t differing = 0;
        for (int32_t row = 0; row < std::min(drawn->height, static_cast<int32_t>(sign.rows)); ++row)
            for (int32_t x = 0; x < std::min(drawn->width, static_cast<int32_t>(sign.width)); ++x)
                differing += coverage[row * drawn->width + x] != sign.buffer[row * sign.pitch + x];
        EXPECT_EQ(differing, 0) << "pixel for pixel the symbol face's";
        EXPECT_EQ(Width(engine, infinity, font.get()),
                  static_cast<int32_t>(symbols->glyph->advance.x >> 6));
        // The UI face's own sign, two rings that read as "oo", is another glyph: the
        // comparison tells the two apart.
        FT_Face own = font->Face();
        FT_Set_Char_Size(own, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
        ASSERT_EQ(FT_Load_Char(own, 0x221E, FT_LOAD_RENDER), 0);
        EXPECT_NE(std::make_pair(own->glyph->bitmap.width, own->glyph->bitmap.rows),
                  std::make_pair(sign.width, sign.rows));
    }
    FT_Done_Face(symbols);
    FT_Done_FreeType(library);
}

TEST_F(TextDrawing, TheFlatSignKeepsItsNaturalWidthInNarrowFonts) {
    HeldFont plain(engine->GetFont(nullptr, 0, 30));
    HeldFont narrow(engine->GetFont("systemcond", 0, 30));
    const char* flat = "\xE2\x99\xAD";
    EXPECT_LT(Width(engine, flat, narrow.get()), Width(engine, flat, plain.get()));
    Canvas canvas(80, 60);
    Draw(engine, canvas.buffer, flat, plain.get(), 0, 0);
    Draw(engine, canvas.buffer, flat, narrow.get(), 0, 0);
    const PBufferWindow* a = engine->GlyphCache()->FindGlyph(plain->Face(), plain->Width(),
                                                             plain->Size(), 0x266D, nullptr);
    ASSERT_NE(a, nullptr);
    const int32_t plainWidth = a->width;
    const PBufferWindow* b = engine->GlyphCache()->FindGlyph(narrow->Face(), narrow->Width(),
                                                             narrow->Size(), 0x266D, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, plainWidth);
}

TEST_F(TextDrawing, HugeSizesDrawWithoutOverrunningTheCache) {
    // Fitting text to a tall box reaches size 200, where one glyph outgrows a block.
    HeldFont font(engine->FitFontToBox("W@", 2000, 260, nullptr, 0));
    ASSERT_NE(font.get(), nullptr);
    EXPECT_GE(font->Size(), 150);
    Canvas canvas(600, 300, 0xFF000000);
    Draw(engine, canvas.buffer, "W@", font.get(), 0, 0);
    EXPECT_GE(engine->GlyphCache()->CountOwnStorageGlyphs(), 1);
    EXPECT_GT(CountInked(canvas, 0xFF000000), 5000);
    // Drawn again from the cache, the same pixels.
    std::vector<uint32_t> first = canvas.memory;
    std::fill(canvas.memory.begin(), canvas.memory.end(), 0xFF000000);
    const int64_t renders = engine->RenderCount();
    Draw(engine, canvas.buffer, "W@", font.get(), 0, 0);
    EXPECT_EQ(engine->RenderCount(), renders);
    EXPECT_EQ(canvas.memory, first);
}

// Markup may ask for hundreds of glyphs of the largest size in one run. Only those the
// clip shows are rendered and kept; the picture is the same as without the rest.
TEST_F(TextDrawing, HugeGlyphsOutsideTheClipAreSteppedOver) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    std::string markup = "[=2000]W";
    for (int32_t c = 0xC0; c < 0x250; ++c) {  // Latin letters: a glyph each
        markup += static_cast<char>(0xC0 | (c >> 6));
        markup += static_cast<char>(0x80 | (c & 0x3F));
    }
    Canvas many(600, 2100, 0xFF000000);
    PTextLayout(markup.c_str(), font.get(), 0xFFFFFFFF).Draw(&many.buffer, PPoint(0, 0));
    EXPECT_LE(engine->RenderCount(), 2);
    EXPECT_LE(engine->GlyphCache()->OwnStorageBytes(), 2 * 2000 * 2000);

    Canvas alone(600, 2100, 0xFF000000);
    PTextLayout("[=2000]W", font.get(), 0xFFFFFFFF).Draw(&alone.buffer, PPoint(0, 0));
    EXPECT_GT(CountInked(alone, 0xFF000000), 100000);
    EXPECT_EQ(many.memory, alone.memory);
    // Glyphs cut by the clip's edges are drawn as far as they show.
    Canvas cut(600, 2100, 0xFF000000);
    cut.buffer.SetClipRect(PRect(300, 700, 599, 2099));
    PTextLayout(markup.c_str(), font.get(), 0xFFFFFFFF).Draw(&cut.buffer, PPoint(0, 0));
    for (int32_t y = 0; y < 2100; y += 7)
        for (int32_t x = 0; x < 600; x += 7)
            ASSERT_EQ(cut.At(x, y), x >= 300 && y >= 700 ? alone.At(x, y) : 0xFF000000u)
                << x << "," << y;
}

TEST_F(TextDrawing, StringWidthWithoutAFontUsesTheSystemFont) {
    HeldFont system(engine->SystemFont());
    const int32_t count = system->ReferenceCount();
    uint32_t w = 0;
    int32_t h = 0;
    EXPECT_EQ(engine->StringWidth("Width", &w, &h), w);
    EXPECT_EQ(static_cast<int32_t>(w), Width(engine, "Width", system.get()));
    EXPECT_GT(h, 0);
    EXPECT_EQ(system->ReferenceCount(), count);
    EXPECT_EQ(engine->StringWidth(nullptr), 0u);
    EXPECT_EQ(engine->StringWidth("x", nullptr, nullptr, system.get()),
              static_cast<uint32_t>(Width(engine, "x", system.get())));
}

// With VORL_PICTURE_DIR set, writes "text.png": every face at several sizes.
TEST_F(TextDrawing, PageOfEveryFaceAndSize) {
    Canvas page(900, 700, 0xFF202428);
    struct Line {
        const char* name;
        int32_t style;
        float size;
    } lines[] = {{nullptr, 0, 9},      {nullptr, 0, 12},      {nullptr, 0, 16},
                 {nullptr, 0x2, 16},   {nullptr, 0x1, 16},    {nullptr, 0x3, 16},
                 {nullptr, 0x100, 16}, {nullptr, 0x102, 16},  {nullptr, 0x200, 16},
                 {nullptr, 0x202, 16}, {"systemcond", 0, 16}, {"Xolonium", 0, 28},
                 {nullptr, 0, 24},     {nullptr, 0x1, 36},    {nullptr, 0, -20}};
    int32_t y = 4;
    for (const auto& line : lines) {
        HeldFont font(engine->GetFont(line.name, line.style, line.size));
        ASSERT_NE(font.get(), nullptr);
        std::string text =
            std::string(line.name ? line.name : "system") + " style " + std::to_string(line.style) +
            " size " + std::to_string(static_cast<int>(line.size)) +
            ": The quick brown fox \xE2\x86\x92 \xE2\x99\xAD\xE2\x99\xAF \xC3\xA9\xE2\x82\xAC";
        Draw(engine, page.buffer, text.c_str(), font.get(), 8, y, 0xFFE8E8E8);
        y += static_cast<int32_t>(engine->LineHeight(nullptr, font.get()));
    }
    EXPECT_GT(CountInked(page, 0xFF202428), 10000);
    EXPECT_TRUE(SavePicture(page.buffer, "text"));
}

}  // namespace
