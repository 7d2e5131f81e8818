// Font resolution by name, style and size; sharing; metrics; size offsets and fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui/FontEngine.h"
#include "ui/core/text/PFont.h"

namespace {

using Fonts = FontEngineTest;

// Each row is a family, the style bits asked for and the style name expected. The bits combine:
// 0x102 is medium (0x100) with italic (0x2). The face found must carry exactly the bits asked for,
// so a row fails if its face is missing and a near style is returned instead.
TEST_F(Fonts, BuiltInFacesCarryTheStyleBitsOfTheirList) {
    struct Case {
        const char* family;
        int32_t style;
        const char* styleName;
    } cases[] = {{"Roboto", 0, "Regular"},    {"Roboto", 0x2, "Italic"},
                 {"Roboto", 0x1, "Bold"},     {"Roboto", 0x3, "Bold Italic"},
                 {"Roboto", 0x100, "Medium"}, {"Roboto", 0x102, "Medium Italic"},
                 {"Roboto", 0x200, "Light"},  {"Roboto", 0x202, "Light Italic"},
                 {"Xolonium", 0x1, "Bold"}};
    for (const auto& c : cases) {
        FaceInfo* face = engine->FindFace(c.family, c.style);
        ASSERT_NE(face, nullptr) << c.styleName;
        EXPECT_EQ(face->style, c.style) << c.styleName;
        EXPECT_EQ(face->family, c.family) << c.styleName;
        // An empty path marks a built-in face; a face registered from a file has a non-empty one.
        EXPECT_TRUE(face->path.IsEmpty());
        EXPECT_EQ(face->styleName, c.styleName);
    }
    // Loading again adds nothing.
    FaceInfo* before = engine->FindFace("Roboto", 0);
    engine->LoadBuiltInFaces();
    // Faces are compared by pointer, so pointers handed out before the second load must still be
    // the ones that lookups return.
    EXPECT_EQ(engine->FindFace("Roboto", 0), before);
}

// The weight may be replaced while the slant is kept: 0x82 is black (0x80) with italic (0x2) and
// ends at 0x3, bold italic. Bits that choose no face, such as underline, are dropped from the
// lookup, so the face's style can differ from the style asked.
TEST_F(Fonts, StylesFallBackToTheNearestFace) {
    struct Case {
        int32_t asked;
        int32_t found;
    } cases[] = {
        {0x400, 0x200},  // thin -> light
        {0x80, 0x1},     // black -> bold
        {0x82, 0x3},     // black italic -> bold italic
        {0x101, 0x0},    // bold and medium -> regular
        {0x4, 0x0},      // underline is carried, not looked up
        {0x21, 0x1},     // narrow bold -> bold
        {0x10, 0x0},     // non-antialiased -> regular
        {0x402, 0x202},  // thin italic -> light italic
    };
    for (const auto& c : cases) {
        FaceInfo* face = engine->FindFace("system", c.asked);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->style, c.found) << std::hex << c.asked;
    }
}

TEST_F(Fonts, FamiliesResolveThroughFunctionsAndFallBackToTheSystemFamily) {
    // Registered only in bold, found whatever the style.
    FaceInfo* display = engine->FindFace("Xolonium", 0);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->family, "Xolonium");
    // The face reports its own style, not the one asked: 0 goes in and 0x1 comes out. Callers
    // cannot take the request as the style they got.
    EXPECT_EQ(display->style, 0x1);
    // An unknown family: the system family with the same style.
    FaceInfo* unknown = engine->FindFace("No Such Family", 0x2);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->family, "Roboto");
    EXPECT_EQ(unknown->style, 0x2);
    // A function mapped to a family.
    engine->SetFontForFunction("chord", "Xolonium");
    EXPECT_STREQ(engine->ChordFontFamily(), "Xolonium");
    // A function name resolves to the very same face object as the family name, including the
    // fallback to bold for style 0.
    EXPECT_EQ(engine->FindFace("chord", 0), display);
    EXPECT_EQ(engine->FaceInfoForFace(display->face), display);
    EXPECT_EQ(engine->FaceInfoForFace(nullptr), nullptr);
}

TEST_F(Fonts, FontFilesRegisterWithStyleBitsFromTheirNames) {
    // This needs the DejaVu file installed at this path. The family expected has a space that the
    // file name lacks, while the style 0x3 joins bold and oblique.
    FaceInfo* oblique =
        engine->RegisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf");
    ASSERT_NE(oblique, nullptr);
    EXPECT_EQ(oblique->family, "DejaVu Sans");
    EXPECT_EQ(oblique->style, 0x3);
    EXPECT_FALSE(oblique->path.IsEmpty());
    EXPECT_EQ(engine->RegisterFontFile("/no/such/file.ttf"), nullptr);
    EXPECT_EQ(engine->RegisterFontFile(""), nullptr);
    // A function given as a file of a registered face takes that face's family.
    engine->SetFontForFunction("mono", "fonts/DejaVuSans-BoldOblique.ttf");
    EXPECT_EQ(engine->FindFace("mono", 0x3), oblique);
    // A file that cannot be registered leaves the function on the system family.
    engine->SetFontForFunction("broken", "/no/such/folder/Missing.ttf");
    FaceInfo* broken = engine->FindFace("broken", 0);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->family, "Roboto");
}

TEST_F(Fonts, DamagedFontFilesAreRefusedAndChangeNothing) {
    const std::string dir = std::getenv("VORL_TEMP_DIR") ? std::getenv("VORL_TEMP_DIR") : "/tmp";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty.ttf", ""},
                 {"garbage.ttf", std::string(4096, '\x5A')},
                 {"truncated.ttf", std::string("\x00\x01\x00\x00\x00\x10\x00\x80", 8)}};
    // Taken before any damaged file is tried, so that each later lookup can be compared with the
    // untouched system face by pointer.
    FaceInfo* before = engine->FindFace("system", 0);
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        {
            // The inner block closes the stream, which flushes the bytes to disk before the engine
            // opens the file.
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        EXPECT_EQ(engine->RegisterFontFile(path.c_str()), nullptr) << c.name;
        engine->SetFontForFunction("damaged", path.c_str());
        EXPECT_EQ(engine->FindFace("damaged", 0), before) << c.name;
        std::filesystem::remove(path);
    }
    // The fallback file does not exist either. Measuring text that holds a non-ASCII character
    // must still give a width instead of failing.
    engine->SetFallbackFontFile((dir + "/none.ttf").c_str());
    HeldFont font(engine->GetFont(nullptr, 0, 12));
    uint32_t w = 0;
    engine->StringWidth("still measures \xE2\x86\x92", &w, nullptr, font.get());
    EXPECT_GT(w, 50u);
}

// Six threads make 300 rounds each over two styles and the sizes 10, 11 and 12, so they compete
// for just six distinct fonts. Fonts are therefore found, shared, dropped and made again while
// other threads do the same.
TEST_F(Fonts, ThreadsGetAndReleaseTheSameFonts) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 300; ++i) {
                PFont* font = engine->GetFont(nullptr, t % 2, static_cast<float>(10 + i % 3));
                // A fatal assertion returns only from the lambda, so it ends this thread's loop
                // and the other threads run on.
                ASSERT_NE(font, nullptr);
                int32_t w = 0, h = 0;
                engine->MeasureString("abc", 3, font, &w, &h);
                font->Release();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    HeldFont font(engine->GetFont(nullptr, 0, 10));
    // A count of 1 is this holder alone. A reference lost or released twice by any thread on this
    // font would show up here.
    EXPECT_EQ(font->ReferenceCount(), 1);
}

// A size of 0 means the base size, 12 here. A signed number in the name is added to that base and
// beats the size argument: "system+4" asked at 30 gives 16.
TEST_F(Fonts, NamesChooseSizeAndStyle) {
    struct Case {
        const char* name;
        int32_t style;
        float size;
        float expectSize;
        int32_t expectStyle;
        float expectWidth;
        int32_t faceStyle;
    } cases[] = {
        {nullptr, 0, 0, 12, 0, 0, 0},
        {"system+4", 0, 30, 16, 0, 0, 0},
        {"system-6", 0, 0, 6, 0, 0, 0},
        {"system+36", 0, 0, 48, 0, 0, 0},
        {"systemcond", 0, 12, 12, 0, 9, 0},
        {"systemcond", 0, 13, 13, 0, 10, 0},
        {"systemnonaa", 0, 0, 12, 0x10, 0, 0},
        {"systembold", 0, 0, 12, 0, 0, 0x1},
        {"systemmedium", 0x2, 0, 12, 0x2, 0, 0x102},
        {"system", 0x40, 15, 15, 0x40, 8, 0},
    };
    for (const auto& c : cases) {
        HeldFont font(engine->GetFont(c.name, c.style, c.size));
        ASSERT_NE(font.get(), nullptr);
        EXPECT_EQ(font->Size(), c.expectSize) << (c.name ? c.name : "-");
        EXPECT_EQ(font->Style(), c.expectStyle) << (c.name ? c.name : "-");
        EXPECT_EQ(font->Width(), c.expectWidth) << (c.name ? c.name : "-");
        // The font keeps the full name it was asked for, suffix included; a null name is stored as
        // "system".
        EXPECT_EQ(font->Name(), c.name ? c.name : "system");
        EXPECT_EQ(engine->FaceInfoForFace(font->Face())->style, c.faceStyle);
    }
}

TEST_F(Fonts, EqualRequestsShareOneFont) {
    HeldFont a(engine->GetFont(nullptr, 0, 0));
    HeldFont b(engine->GetFont(nullptr, 0, 0));
    EXPECT_EQ(a.get(), b.get());
    // Each GetFont adds one reference to the shared font, so two holders make 2.
    EXPECT_EQ(a->ReferenceCount(), 2);
    HeldFont bold(engine->GetFont("systembold", 0, 0));
    HeldFont styled(engine->GetFont("system", 0x1, 0));
    // Sharing goes by the request, not by the result: these two use the same face yet stay
    // separate fonts, because name and style differ. Rotation separates fonts in the same way.
    EXPECT_NE(bold.get(), styled.get());
    EXPECT_EQ(bold->Face(), styled->Face());
    HeldFont turned(engine->GetFont(nullptr, 0, 0, 90));
    EXPECT_NE(turned.get(), a.get());
    EXPECT_EQ(turned->Rotation(), 90);
}

TEST_F(Fonts, ReleasedFontsLeaveTheListAndAreMadeAnew) {
    PFont* first = engine->GetFont("system", 0, 23);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Retain(), first);
    first->Release();
    EXPECT_EQ(first->ReferenceCount(), 1);
    first->Release();
    // The last release ended the life of the first font, so its pointer may no longer be used. It
    // is not compared with the new one either, since the allocator may reuse the address; a fresh
    // count of 1 is the check.
    HeldFont again(engine->GetFont("system", 0, 23));
    EXPECT_EQ(again->ReferenceCount(), 1);
}

TEST_F(Fonts, SizeOffsetMovesTheBaseSizeButNotFixedNames) {
    HeldFont before(engine->GetFont(nullptr, 0, 0));
    EXPECT_EQ(before->Size(), 12);
    engine->SetSizeOffset(2, 1);
    EXPECT_EQ(engine->BaseFontSize(), 14);
    HeldFont after(engine->GetFont(nullptr, 0, 0));
    EXPECT_EQ(after->Size(), 14);
    HeldFont fixed(engine->GetFont("system+4", 0, 0));
    // Named sizes count from the unshifted base: 12 + 4 is 16, not 14 + 4.
    EXPECT_EQ(fixed->Size(), 16);
    // A scale doubles the base size with the offset.
    engine->SetSizeOffset(2, 2);
    // The offset is added before scaling: (12 + 2) x 2 = 28.
    EXPECT_EQ(engine->BaseFontSize(), 28);
    EXPECT_EQ(PFontEngine::ScaledSize(1), 28);
    EXPECT_EQ(PFontEngine::ScaledSize(0.5f), 14);
    // Out-of-range offsets leave the offset alone.
    engine->SetSizeOffset(-100, 0);
    EXPECT_EQ(engine->BaseFontSize(), 28);
}

TEST_F(Fonts, CachedStandardFontsFollowTheOffset) {
    HeldFont system(engine->SystemFont());
    ASSERT_NE(system.get(), nullptr);
    // The count is compared with itself rather than with a fixed number, so the test does not
    // depend on how many references the engine keeps for its cache.
    const int32_t count = system->ReferenceCount();
    {
        HeldFont again(engine->SystemFont());
        EXPECT_EQ(again.get(), system.get());
    }
    EXPECT_EQ(system->ReferenceCount(), count);
    HeldFont reduced(engine->ReducedSystemFont());
    EXPECT_EQ(reduced->Size(), 10);  // 12 x 0.86, truncated
    HeldFont small(engine->SmallSystemMediumFont());
    EXPECT_LT(small->Size(), 0);  // a pixel height
    EXPECT_EQ(small->Style(), 0x100);
    engine->SetSizeOffset(4, 1);
    HeldFont bigger(engine->SystemFont());
    // The cached font must be replaced once the offset moves: 12 + 4 = 16. The holder from before
    // still keeps its old font alive.
    EXPECT_EQ(bigger->Size(), 16);
    HeldFont bold(engine->SystemBoldFont());
    EXPECT_EQ(engine->FaceInfoForFace(bold->Face())->style, 0x1);
}

TEST_F(Fonts, TheSmallFontsSpanTheSystemLineLessFourPixels) {
    // Their glyphs fill a standard line but for 2 pixels above and below, as an icon of
    // the line height less 4 does; with the system font's leading and the line's spacing
    // that makes them larger than the system font itself.
    struct Case {
        int32_t scale, offset;
    };
    const Case cases[] = {{1, 0}, {1, 2}, {1, 8}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", offset " << c.offset);
        engine->SetScale(c.scale, c.offset);
        // The line height is read after each SetScale, because the expected pixel height follows
        // both scale and offset.
        const auto pixels = static_cast<int32_t>(engine->LineHeight() - 4);
        for (PFont* made : {engine->SmallSystemFont(), engine->SmallSystemMediumFont()}) {
            HeldFont small(made);
            ASSERT_NE(small.get(), nullptr);
            // A negative size stands for a pixel height, so 16 pixels are stored as -16.
            EXPECT_EQ(small->Size(), -static_cast<float>(pixels));
            EXPECT_NEAR(small->Ascent() + small->Descent(), pixels, 1);
        }
    }
    engine->SetScale(1, 0);
}

TEST_F(Fonts, MetricsAreComputedOnceAndRescalingForgetsThem) {
    HeldFont font(engine->GetFont(nullptr, 0, 20));
    int32_t a = 0, d = 0, l = 0;
    const int32_t height = font->GetHeight(&a, &d, &l);
    EXPECT_GT(a, 10);
    EXPECT_LT(d, 0);
    EXPECT_GE(l, 2);
    // GetHeight reports the descent as a negative number, hence the subtraction: ascent 19,
    // descent -5 and leading 2 would give 26. Descent() returns the same value with its sign
    // turned.
    EXPECT_EQ(height, a - d + l);
    EXPECT_EQ(font->Ascent(), a);
    EXPECT_EQ(font->Descent(), -d);
    // Null outputs are allowed.
    EXPECT_EQ(font->GetHeight(nullptr, nullptr, nullptr), height);
    engine->SetScale(2, -100);
    // Rescaling changes the font already held, from 20 to 40, so metrics remembered from before
    // would be wrong.
    EXPECT_EQ(font->Size(), 40);
    int32_t a2 = 0;
    font->GetHeight(&a2, nullptr, nullptr);
    // The ascent should about double; asking for more than one and a half times leaves room for
    // rounding.
    EXPECT_GT(a2, a + a / 2);
}

TEST_F(Fonts, LineHeightAddsAThirdAndTheExtraSpacing) {
    float offset = 0;
    // 11 + 3 + 2 is 16, and the added third brings 5 more, making 21. Extra spacing of 4 raises
    // the height by all 4 but the offset by only 2, so the text stays centred in the added space.
    EXPECT_EQ(PFontEngine::LineHeightFor(11, 3, 2, 0, &offset), 21);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(PFontEngine::LineHeightFor(11, 3, 2, 4, &offset), 25);
    EXPECT_EQ(offset, 5);
    const float plain = engine->LineHeight();
    EXPECT_GT(plain, 12);
    EXPECT_EQ(engine->LineAndHalfHeight(), std::floor(1.5f * plain));
    HeldFont system(engine->SystemFont());
    EXPECT_EQ(engine->LineHeight(nullptr, system.get()), plain);
    EXPECT_GT(engine->TextHeight(), 10);
    EXPECT_EQ(engine->TextHeightWithLeading(), engine->TextHeight() + static_cast<float>([&] {
                                                   int32_t l = 0;
                                                   system->GetHeight(nullptr, nullptr, &l);
                                                   return l;
                                               }()));
}

TEST_F(Fonts, PixelHeightFontsSpanTheirHeight) {
    for (int32_t pixels : {10, 16, 31}) {
        HeldFont font(engine->GetFontByPixelHeight(pixels, nullptr, 0));
        ASSERT_NE(font.get(), nullptr);
        EXPECT_EQ(font->Size(), -static_cast<float>(pixels));
        // Ascent and descent are rounded to the pixel grid, so their sum may miss the height by
        // one.
        EXPECT_NEAR(font->Ascent() + font->Descent(), pixels, 1) << pixels;
    }
}

TEST_F(Fonts, FitFontToBoxStaysInsideTheBox) {
    struct Case {
        const char* text;
        int32_t w, h;
    } cases[] = {{"Fit me", 200, 40},
                 {"A much longer text that must shrink", 80, 40},
                 {"W", 400, 300},
                 {"tiny", 4, 4}};
    for (const auto& c : cases) {
        HeldFont font(engine->FitFontToBox(c.text, c.w, c.h, nullptr, 0));
        ASSERT_NE(font.get(), nullptr);
        int32_t w = 0, h = 0;
        engine->MeasureString(c.text, static_cast<int32_t>(std::strlen(c.text)), font.get(), &w,
                              &h);
        // At size 1 or below the box is not checked, as text may be too large for a tiny box, such
        // as 4 by 4, even in the smallest font.
        if (font->Size() > 1) {
            EXPECT_LE(w, c.w) << c.text;
            EXPECT_LE(h, c.h) << c.text;
        }
    }
}

// The order of tags is fixed and is not that of the bit values: 0x400 gives the last tag, after
// 0x4. Closing tags come in the same order as the opening ones, not reversed. Bits without a tag,
// as in 0x58, give nothing.
TEST(FontMarkup, StyleBitsGiveTagsInOneOrder) {
    struct Case {
        int32_t style;
        const char* open;
        const char* close;
    } cases[] = {{0, "", ""},
                 {0x103, "[b][i][m]", "[/b][/i][/m]"},
                 {0x6A4, "[k][l][n][u][t]", "[/k][/l][/n][/u][/t]"},
                 {0x58, "", ""}};
    for (const auto& c : cases) {
        // Both strings start non-empty to show that the function replaces their content instead of
        // appending to it.
        PString open = "x", close = "y";
        StyleFlagsToMarkup(c.style, open, close);
        EXPECT_STREQ(open.String(), c.open);
        EXPECT_STREQ(close.String(), c.close);
    }
}

// This uses no fixture, so it can only pass if no engine is left over from an earlier test. The
// engine lives from the first acquire to the matching last release.
TEST(FontEngineInstance, CountedReferencesKeepOneEngine) {
    EXPECT_FALSE(PFontEngine::HasInstance());
    EXPECT_EQ(PFontEngine::ScaleFactor(), 1);
    // The static helpers work without an engine, using scale 1 and base size 12: 2 x 12 = 24.
    EXPECT_EQ(PFontEngine::ScaledSize(2), 24);
    PFontEngine::AcquireInstance();
    PFontEngine* first = PFontEngine::Instance();
    PFontEngine::AcquireInstance();
    EXPECT_EQ(PFontEngine::Instance(), first);
    PFontEngine::ReleaseInstance();
    EXPECT_TRUE(PFontEngine::HasInstance());
    PFontEngine::ReleaseInstance();
    EXPECT_FALSE(PFontEngine::HasInstance());
    PFontEngine::ReleaseInstance();  // one too many changes nothing
    EXPECT_FALSE(PFontEngine::HasInstance());
}

// Acquiring an engine does not load any faces. Until they are loaded, fonts and faces come back as
// null, even for the system family that other lookups fall back to.
TEST(FontEngineInstance, WithoutFacesNoFontIsMade) {
    PFontEngine::AcquireInstance();
    EXPECT_EQ(PFontEngine::Instance()->GetFont(nullptr, 0, 0), nullptr);
    EXPECT_EQ(PFontEngine::Instance()->SystemFont(), nullptr);
    EXPECT_EQ(PFontEngine::Instance()->FindFace("system", 0), nullptr);
    PFontEngine::ReleaseInstance();
}

}  // namespace
