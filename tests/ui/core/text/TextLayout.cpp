// Plain and rich text layout: lines, every markup tag, wrapping, tab columns, ellipsis,
// inline bitmaps, icons and elements, and markup from outside text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/Utf8Check.h"
#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/text/PTextLayout.h"

namespace {

using TextLayout = FontEngineTest;

// Lays the text out and returns the bytes of its text runs in order. Each run holds a byte offset
// and length into Text(), so the strings are copies, and runs of other kinds such as icons or
// bitmaps are left out.
std::vector<std::string> RunTexts(PTextLayout& layout) {
    layout.LayoutRich();
    std::vector<std::string> texts;
    for (const auto& run : layout.Runs())
        if (run.kind == kRunText)
            texts.emplace_back(layout.Text() + run.start, static_cast<size_t>(run.length));
    return texts;
}

// Finds the first text run whose bytes equal the given text, or null. The result points at the
// layout's own run, so the layout must outlive it, and a text searched for should occur as a run
// only once in its markup.
const text_line* RunWithText(PTextLayout& layout, const std::string& text) {
    layout.LayoutRich();
    for (const auto& run : layout.Runs())
        if (run.kind == kRunText &&
            std::string(layout.Text() + run.start, static_cast<size_t>(run.length)) == text)
            return &run;
    return nullptr;
}

// Width of the raw bytes in one font, taken straight from the engine. Tags are measured as
// ordinary characters here, which makes it the independent yardstick for the widths and positions
// the layouts report.
int32_t Measure(PFontEngine* engine, PFont* font, const std::string& text) {
    int32_t w = 0, h = 0;
    engine->MeasureString(text.c_str(), static_cast<int32_t>(text.size()), font, &w, &h);
    return w;
}

TEST_F(TextLayout, PlainLinesCollapseBreaks) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    int32_t a = 0, d = 0, l = 0;
    font->GetHeight(&a, &d, &l);
    // The descent is subtracted because GetHeight reports it as a negative number below the
    // baseline. With 13, -4 and 2 the pitch would be 13 + 4 + 2 = 19.
    const int32_t pitch = a - d + l;
    // In plain text a run of break characters counts as one break, whatever their mix, and breaks
    // at the end open no further line. An empty text still has one line.
    struct Case {
        const char* text;
        int32_t lines;
    } cases[] = {{"a\n\nb", 2}, {"a\r\nb\n\rc", 3}, {"one", 1}, {"", 1}, {"end\n\n", 1}};
    for (const auto& c : cases) {
        PTextLayout layout(c.text, font.get(), 0xFFFFFFFF);
        layout.Layout();
        ASSERT_EQ(static_cast<int32_t>(layout.Runs().size()), c.lines) << c.text;
        for (int32_t i = 0; i < c.lines; ++i) EXPECT_EQ(layout.Runs()[i].y, i * pitch);
        // The gap between lines is not counted after the last one: three lines of pitch 19 with a
        // gap of 2 are 3 * 19 - 2 = 55 high.
        EXPECT_EQ(layout.Height(), c.lines * pitch - l) << c.text;
    }
    PTextLayout empty("", font.get(), 0);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), a - d);
    PTextLayout two("short\nthe longer line", font.get(), 0);
    // The width is that of the widest line, not a sum over the lines.
    EXPECT_EQ(two.Width(), Measure(engine, font.get(), "the longer line"));
}

TEST_F(TextLayout, RichBreaksKeepEmptyLines) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    // The empty [b][/b] pair adds nothing visible; it is there so that HasMarkup() is true. Unlike
    // in plain text, the two breaks in a row then keep an empty line between them.
    PTextLayout layout("a\n\nb[b][/b]", font.get(), 0);
    ASSERT_TRUE(layout.HasMarkup());
    layout.LayoutRich();
    std::vector<int32_t> ys;
    for (const auto& run : layout.Runs()) ys.push_back(run.y);
    ASSERT_EQ(ys.size(), 3u);
    EXPECT_LT(ys[0], ys[1]);
    // The empty line is as high as a line with text in it.
    EXPECT_EQ(ys[1] - ys[0], ys[2] - ys[1]);
    // An empty line is still a run, of length zero, so code walking the runs must accept runs
    // without any bytes.
    EXPECT_EQ(layout.Runs()[1].length, 0);
}

TEST_F(TextLayout, StyleTagsNestAndMapToEngineStyles) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    // Style tags count their depth: after the inner [/b] one [b] is still open, so "w" stays bold,
    // and only the second [/b] brings "v" back to plain.
    PTextLayout layout("x[b]y[b]z[/b]w[/b]v", font.get(), 0);
    const struct {
        const char* text;
        uint8_t style;
    } expect[] = {{"x", 0}, {"y", 1}, {"z", 1}, {"w", 1}, {"v", 0}};
    for (const auto& e : expect) {
        const text_line* run = RunWithText(layout, e.text);
        ASSERT_NE(run, nullptr) << e.text;
        EXPECT_EQ(run->style, e.style) << e.text;
    }
    // A run packs its styles into one byte, a bit for each tag, while the engine numbers its
    // styles differently: [m] is 0x08 in the run but 0x100 in the font. Both columns must agree
    // with RunStyleToFontStyle. Capital letters in the tags work like small ones.
    struct Tag {
        const char* markup;
        uint8_t runStyle;
        int32_t engineStyle;
    } tags[] = {{"[b]s", 0x01, 0x001}, {"[I]s", 0x02, 0x002}, {"[u]s", 0x04, 0x004},
                {"[m]s", 0x08, 0x100}, {"[l]s", 0x10, 0x200}, {"[n]s", 0x20, 0x020},
                {"[K]s", 0x40, 0x080}, {"[t]s", 0x80, 0x400}};
    for (const auto& t : tags) {
        PTextLayout tagged(t.markup, font.get(), 0);
        const text_line* run = RunWithText(tagged, "s");
        ASSERT_NE(run, nullptr) << t.markup;
        EXPECT_EQ(run->style, t.runStyle) << t.markup;
        EXPECT_EQ(RunStyleToFontStyle(t.runStyle), t.engineStyle);
        EXPECT_EQ(run->font->Style(), t.engineStyle) << t.markup;
        // The tag's letter is the second character of the markup, so "[I]s" becomes "[I]s[/I]e"
        // and the closing tag is tried in the same case as the opening one.
        PTextLayout closed((std::string(t.markup) + "[/" + t.markup[1] + "]e").c_str(), font.get(),
                           0);
        EXPECT_EQ(RunWithText(closed, "e")->style, 0) << t.markup;
    }
}

TEST_F(TextLayout, SizeTagsFollowTheStackRules) {
    HeldFont font(engine->GetFont(nullptr, 0, 10));
    PTextLayout layout("[/*]x[*1.4]y[/*]z", font.get(), 0);
    EXPECT_EQ(RunWithText(layout, "x")->sizeFactor, 1.0f);
    EXPECT_FLOAT_EQ(RunWithText(layout, "y")->sizeFactor, 1.4f);
    EXPECT_FLOAT_EQ(RunWithText(layout, "z")->sizeFactor, 1.4f);
    EXPECT_FLOAT_EQ(RunWithText(layout, "y")->font->Size(), 14.0f);
    PTextLayout absolute("a[=30]b[/=]c[*2]d[*0.5]e[/*]f", font.get(), 0);
    EXPECT_EQ(RunWithText(absolute, "b")->font->Size(), 30);
    EXPECT_EQ(RunWithText(absolute, "c")->font, font.get());
    EXPECT_EQ(RunWithText(absolute, "d")->font->Size(), 20);
    EXPECT_EQ(RunWithText(absolute, "e")->font->Size(), 5);
    EXPECT_EQ(RunWithText(absolute, "f")->font, RunWithText(absolute, "d")->font);
    // A larger run raises the line: all runs share its baseline.
    const text_line* big = RunWithText(absolute, "b");
    const text_line* small = RunWithText(absolute, "a");
    EXPECT_EQ(big->baseline, small->baseline);
    // The tallest run of the first line touches its top, so its ascent is also the distance of the
    // shared baseline from y = 0.
    EXPECT_EQ(big->baseline, big->ascent);
}

TEST_F(TextLayout, ColourAndFaceTags) {
    // The colour manager has to exist before the layout resolves a colour token and before
    // Instance() is used below. The release at the end of the test balances this call.
    UIColorManager::AcquireInstance(nullptr, nullptr);
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    // Eight digits starting with 00 name a token looked up in the colour manager; other eight
    // digit values are alpha, red, green and blue as written. Six digits get full alpha, so FF0000
    // becomes 0xFFFF0000. Colours nest: closing the inner one at "f" restores 0x80FF0000, and
    // closing that one restores the layout's colour 0.
    PTextLayout layout("a[c:00F90000]b[/c]c[c:80FF0000]d[c:FF0000]e[/C]f[/c]g[c:12345]h",
                       font.get(), 0);
    EXPECT_EQ(RunWithText(layout, "a")->colour, 0u);
    EXPECT_EQ(RunWithText(layout, "b")->colour, UIColorManager::Instance()->GetColor(0xF90000));
    EXPECT_EQ(RunWithText(layout, "c")->colour, 0u);
    EXPECT_EQ(RunWithText(layout, "d")->colour, 0x80FF0000u);
    EXPECT_EQ(RunWithText(layout, "e")->colour, 0xFFFF0000u);
    EXPECT_EQ(RunWithText(layout, "f")->colour, 0x80FF0000u);
    EXPECT_EQ(RunWithText(layout, "g[c:12345]h")->colour, 0u);  // five digits: text
    // Closing the face tag returns to the font object the layout was given. An unknown face name
    // is still accepted as a tag, but its text is drawn in the default family.
    PTextLayout face("[f:Xolonium]Display[/f]Body[F:Nothing]x", font.get(), 0);
    const text_line* display = RunWithText(face, "Display");
    EXPECT_STREQ(display->faceName, "Xolonium");
    EXPECT_EQ(engine->FaceInfoForFace(display->font->Face())->family, "Xolonium");
    EXPECT_EQ(RunWithText(face, "Body")->font, font.get());
    EXPECT_EQ(engine->FaceInfoForFace(RunWithText(face, "x")->font->Face())->family, "Roboto");
    UIColorManager::ReleaseInstance(nullptr);
}

TEST_F(TextLayout, UnknownAndIncompleteTagsAreText) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    // Whatever is not a complete, known tag is shown as typed: too few colour digits, an icon code
    // of two letters, a column without a number, a close of a face never opened. The exception is
    // the size tag cut short in "x[*1.5", which is swallowed.
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {{"[q]x", "[q]x"},       {"a[/q]b", "a[/q]b"}, {"a[b", "a[b"}, {"x[*1.5", "x"},
                 {"[c:FF]z", "[c:FF]z"}, {"['ab']", "['ab']"}, {"[d]", "[d]"}, {"[/F]y", "[/F]y"}};
    for (const auto& c : cases) {
        PTextLayout layout(c.text, font.get(), 0);
        // Rejected tags may leave the text split over several runs, so the runs are joined before
        // comparing.
        std::string all;
        for (const auto& t : RunTexts(layout)) all += t;
        EXPECT_EQ(all, c.shown) << c.text;
    }
}

TEST_F(TextLayout, WrappingBreaksAtSpacesAndNeverSplitsARun) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    const std::string word = "Pneumonoultramicroscopic";
    const int32_t wordWidth = Measure(engine, font.get(), word);
    ASSERT_GT(wordWidth, 100);
    // The word alone is wider than the 100 pixels set below. It must move to a line of its own,
    // start at x 0 and stick out, with "b" pushed to the line after it.
    PTextLayout alone(("a " + word + " b").c_str(), font.get(), 0);
    alone.SetWrapWidth(100);
    alone.LayoutRich();
    const text_line* long_ = RunWithText(alone, word);
    EXPECT_EQ(long_->x, 0);
    EXPECT_GT(long_->y, RunWithText(alone, "a")->y);
    EXPECT_GT(RunWithText(alone, "b")->y, long_->y);
    EXPECT_GE(alone.Width(), wordWidth);
    // The wrap width is no upper limit for the layout's width: an unbreakable run widens it, here
    // with at most ten pixels to spare.
    EXPECT_LE(alone.Width(), wordWidth + 10);
    // Runs of spaces are one gap of floor(0.35 ascent).
    PTextLayout one("ab cd", font.get(), 0);
    PTextLayout two("ab   cd", font.get(), 0);
    // 500 pixels are far more than the text needs, so nothing breaks; setting a wrap width is what
    // turns spaces from text into gaps.
    one.SetWrapWidth(500);
    two.SetWrapWidth(500);
    const text_line* cd1 = RunWithText(one, "cd");
    const text_line* cd2 = RunWithText(two, "cd");
    EXPECT_EQ(cd1->x, cd2->x);
    // The gap comes from the ascent and not from the width of a space glyph. An ascent of 13 would
    // give 4.55, rounded down to 4.
    EXPECT_EQ(cd1->x, Measure(engine, font.get(), "ab") +
                          static_cast<int32_t>(std::floor(0.35 * font->Ascent())));
    // Without wrapping spaces are text.
    PTextLayout plain("ab   cd", font.get(), 0);
    EXPECT_EQ(plain.Width(), Measure(engine, font.get(), "ab   cd"));
}

TEST_F(TextLayout, TabColumnsLineUp) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    // [d1] records the pen's position as column 1 and [t1] moves the pen there on later lines. The
    // third line is already past the column, so its "c" simply follows the label.
    PTextLayout layout("[b]Default:[/b]    [d1]a\nX:[t1]b\nLonger than the stop:[t1]c", font.get(),
                       0);
    const text_line* a = RunWithText(layout, "a");
    const text_line* b = RunWithText(layout, "b");
    const text_line* c = RunWithText(layout, "c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->x, b->x);
    EXPECT_GT(b->y, a->y);
    EXPECT_GT(c->x, a->x);  // a tab never moves left
    // The stop is recorded where the pen stands, at x 0, and the 40 does not shift it. The pen is
    // past it after "y", so "z" starts right at the end of "y".
    PTextLayout withNumber("[d2:40]x\ny[t2]z", font.get(), 0);
    EXPECT_EQ(RunWithText(withNumber, "z")->x, 0 + Measure(engine, font.get(), "y"));
}

TEST_F(TextLayout, EllipsisCutsBytesAtEitherEnd) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    const int32_t dots = Measure(engine, font.get(), "...");
    const int32_t two = Measure(engine, font.get(), "ab");
    // A limit that fits two letters and the dots exactly keeps both. When not even the dots fit,
    // cutting at the end still keeps the first of several letters, while cutting at the start
    // leaves just the dots. A limit of 0 means no limit, and an empty text gets no dots.
    struct Case {
        const char* text;
        int32_t maxWidth;
        bool atStart;
        const char* expect;
    } cases[] = {
        {"abcdef", two + dots, false, "ab..."},
        {"abcdef", 1, false, "a..."},
        {"abcdef", 1, true, "..."},
        {"abcdef", 10000, false, "abcdef"},
        {"abcdef", 0, false, "abcdef"},
        {"a", 1, false, "..."},
        {"", 5, false, ""},
    };
    for (const auto& c : cases) {
        PTextLayout layout(c.text, font.get(), 0);
        layout.Ellipsize(c.maxWidth, c.atStart);
        EXPECT_STREQ(layout.Text(), c.expect) << c.text << " " << c.maxWidth;
    }
    PTextLayout start("abcdef", font.get(), 0);
    start.Ellipsize(Measure(engine, font.get(), "ef") + dots, true);
    EXPECT_STREQ(start.Text(), "...ef");
    // Measured again after the cut, the text must keep to the limit it was given.
    EXPECT_LE(start.Width(), Measure(engine, font.get(), "ef") + dots);
}

// Letters of two, three and four bytes: at every width the cut falls between whole
// letters, so the shortened text is a run of the original's letters and the dots.
TEST_F(TextLayout, EllipsisNeverSplitsALetter) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    for (const char* text :
         {"Grüße", "ÄÖÜß", "日本語テキスト", "a€b€c", "\xF0\x9F\x8E\xB9x\xF0\x9F\x8E\xB9"}) {
        const std::string whole(text);
        for (bool atStart : {false, true}) {
            // The widths start at 1 because 0 would switch the shortening off. Going up one pixel
            // at a time makes the cut pass every letter boundary, and the last width is the full
            // text's own.
            for (int32_t width = 1; width <= Measure(engine, font.get(), text); ++width) {
                PTextLayout layout(text, font.get(), 0);
                layout.Ellipsize(width, atStart);
                const std::string cut(layout.Text());
                SCOPED_TRACE(testing::Message() << text << " " << width << " " << atStart);
                ASSERT_TRUE(IsWholeUtf8(cut)) << cut;
                // A text that fits is left alone and has no dots to strip, so the comparisons
                // below would not apply to it.
                if (cut == whole) continue;
                // The three dots are taken off and the rest is compared with the same number of
                // bytes at the matching end. "Grüße" has 7 bytes: "Gr..." is compared by its first
                // 2 and "...ße" by its last 3.
                if (atStart)
                    ASSERT_EQ(whole.substr(whole.size() - (cut.size() - 3)), cut.substr(3));
                else
                    ASSERT_EQ(whole.substr(0, cut.size() - 3), cut.substr(0, cut.size() - 3));
            }
        }
    }
}

TEST_F(TextLayout, LayoutsFollowTheirFontsSize) {
    HeldFont font(engine->GetFont(nullptr, 0, 0));
    PTextLayout layout("Resize me", font.get(), 0);
    const int32_t before = layout.Width();
    // The layout has already measured itself once, so this passes only if a change of the engine's
    // scale makes it measure again instead of handing out the earlier width.
    engine->SetScale(1, 8);
    EXPECT_GT(layout.Width(), before);
    PTextLayout copy(layout);
    // A copy refers to the same font object, not to one of its own.
    EXPECT_EQ(copy.Font(), layout.Font());
    EXPECT_EQ(copy.Width(), layout.Width());
}

TEST_F(TextLayout, CopiesDrawTheMarkupNotTheTags) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    PTextLayout layout("[b]Bold[/b] and [i]italic[/i]", font.get(), 0xFFFFFFFF);
    PTextLayout copy(layout);
    Canvas a(200, 30, 0xFF000000), b(200, 30, 0xFF000000);
    layout.Draw(&a.buffer, PPoint(2, 2));
    copy.Draw(&b.buffer, PPoint(2, 2));
    EXPECT_EQ(a.memory, b.memory);
    // Two blank canvases would also be equal, so the drawing has to have left a mark.
    EXPECT_FALSE(a.AllEqual(0xFF000000));
    // Text() of the copy still holds the tags. Measured raw they take up room, while the layout's
    // width counts only what is shown.
    EXPECT_LT(copy.Width(), Measure(engine, font.get(), copy.Text()));
}

TEST_F(TextLayout, FittingToABoxGrowsAndShrinksTheFont) {
    struct Case {
        const char* text;
        float size;
        int32_t w, h;
        bool grows;
    } cases[] = {{"Fit", 12, 300, 60, true},
                 {"Fit", -12, 300, 60, true},
                 {"A text far too long for its little box", 20, 60, 30, false},
                 {"Overflowing", 12, 1, 1, false}};
    // FitTextToBox changes the layout's font and returns the same font. Sizes may be negative, and
    // a growing fit is judged by magnitude, so that -12 has to move away from zero. Shrinking
    // stops at size 3, even if the text is still too large for the box.
    for (const auto& c : cases) {
        HeldFont font(engine->GetFont(nullptr, 0, c.size));
        PTextLayout layout(c.text, font.get(), 0);
        HeldFont fitted(engine->FitTextToBox(&layout, c.w, c.h));
        ASSERT_NE(fitted.get(), nullptr);
        EXPECT_EQ(fitted.get(), layout.Font());
        if (c.grows) {
            EXPECT_GT(std::fabs(fitted->Size()), std::fabs(c.size)) << c.text;
            EXPECT_LT(layout.Height(), c.h) << c.text;  // the last step is undone
        } else {
            EXPECT_LT(fitted->Size(), c.size) << c.text;
            EXPECT_GE(fitted->Size(), 3) << c.text;
        }
    }
    // A box nothing fits in ends at size 3, not below.
    HeldFont font(engine->GetFont(nullptr, 0, 12));
    PTextLayout tiny("Overflowing", font.get(), 0);
    HeldFont three(engine->FitTextToBox(&tiny, 1, 1));
    EXPECT_EQ(three->Size(), 3);
    // Fitting a tall box reaches size 200 and draws without overrunning the glyph cache.
    PTextLayout huge("Wg", font.get(), 0xFFFFFFFF);
    HeldFont big(engine->FitTextToBox(&huge, 5000, 400));
    EXPECT_GE(big->Size(), 200);
    Canvas canvas(700, 420, 0xFF000000);
    huge.Draw(&canvas.buffer, PPoint(0, 0));
    EXPECT_FALSE(canvas.AllEqual(0xFF000000));
}

TEST_F(TextLayout, HostileMarkupLaysOutAndDraws) {
    HeldFont font(engine->GetFont(nullptr, 0, 14));
    // Two hundred letters test the fixed field a run keeps its face name in.
    const std::string longFace = "[f:" + std::string(200, 'F') + "]x";
    // Tags cut off at different points, numbers that are huge, negative, zero or not numbers at
    // all, closes without an open, handles with too many digits, and UTF-8 sequences that end
    // early or run into a tag.
    const char* texts[] = {"[",
                           "]",
                           "[c:",
                           "[c:12345678",
                           "['",
                           "['abc",
                           "['abcd'",
                           "[*",
                           "[=",
                           "[*1e40]huge",
                           "[*-1e40]x",
                           "[=1e30]x",
                           "[*nan]x",
                           "[*0]zero",
                           "[=-7]x",
                           "[d",
                           "[t9",
                           "[d9:",
                           "[0x",
                           "[ui",
                           "[ucffffffffffffffffffff]",
                           "a\xF0",
                           "\xE2\x82[b]",
                           "[/b][/b][/b]x[b]",
                           longFace.c_str()};
    for (const char* text : texts) {
        PTextLayout layout(text, font.get(), 0xFFFFFFFF);
        // A narrow wrap width sends every text through line breaking as well.
        layout.SetWrapWidth(50);
        Canvas canvas(120, 60);
        // Drawing comes first and lays the text out, so the bounds and runs checked below are the
        // ones that were drawn.
        layout.Draw(&canvas.buffer, PPoint(0, 0));
        int32_t w = 0, h = 0;
        layout.GetBounds(&w, &h);
        EXPECT_GE(w, 0) << text;
        EXPECT_GE(h, 0) << text;
        for (const auto& run : layout.Runs()) {
            // The absolute value also covers negative sizes. A size that is not a number would
            // fail here too, since any comparison with it is false.
            EXPECT_LE(std::fabs(run.font->Size()), PFontEngine::kLargestSize) << text;
            // The name must be terminated inside its field, with at least one byte left for the
            // terminator.
            EXPECT_LT(std::strlen(run.faceName), sizeof run.faceName) << text;
        }
    }
}

// Icons from a source that knows one code.
const PBufferWindow* TestIcons(uint32_t code, uint32_t, int32_t height, int32_t) {
    // The pixels and the bitmap are static because the caller gets a pointer to them. The one
    // bitmap is set anew on each call with the known code, so a result holds only until the next
    // such call.
    static std::vector<uint32_t> memory(static_cast<size_t>(64 * 64), 0xFF00FF00);
    static PBufferWindow icon;
    // An icon code is its four letters packed into 32 bits, the first in the highest byte: 0x69,
    // 0x6E, 0x66, 0x6F.
    if (code != 0x696E666F) return nullptr;  // 'info'
    // The icon is a square as high as asked for, but never larger than the 64 by 64 pixels behind
    // it.
    const auto side = static_cast<float>(std::min(height, 64));
    icon.SetTo(PRect(0, 0, side, side), PRect(0, 0, side, side), 4, memory.data());
    return &icon;
}

TEST_F(TextLayout, IconsTakeTheirSpaceAndUnknownCodesDrawNothing) {
    // The icon source is shared by all layouts, so it is set back to null at the end of the test.
    SetTextLayoutIconSource(TestIcons);
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    // The second code is unknown to the source. It must still take up its space, scaled by 1.5, so
    // the text after it stands where it would with a known icon.
    PTextLayout layout("a['info']b['zzzz':1.5]c", font.get(), 0xFFFFFFFF);
    layout.LayoutRich();
    std::vector<const text_line*> icons;
    for (const auto& run : layout.Runs())
        if (run.kind == kRunIcon) icons.push_back(&run);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0]->iconCode, 0x696E666Fu);
    // An icon is as wide as the line's text is high. At a height of 21 the second icon would be
    // 31.5 wide, cut to 31.
    const int32_t h = font->Ascent() + font->Descent();
    EXPECT_EQ(icons[0]->width, h);
    EXPECT_EQ(icons[1]->width, static_cast<int32_t>(h * 1.5f));
    EXPECT_EQ(RunWithText(layout, "c")->x, icons[1]->x + icons[1]->width);
    Canvas canvas(200, 40, 0xFF000000);
    layout.Draw(&canvas.buffer, PPoint(0, 0));
    int32_t green = 0;
    // Counts opaque pixels without red or blue whose green is nearly full, which leaves room for
    // rounding in blending. White text on black has equal channels and is not counted.
    for (uint32_t p : canvas.memory)
        green += (p & 0xFFFF00FFu) == 0xFF000000u && ((p >> 8) & 0xFF) > 0xF0;
    EXPECT_EQ(green, h * h);  // the known icon only
    SetTextLayoutIconSource(nullptr);
}

// Stands in for a view placed inside the text. MoveTo keeps the size and changes only the corner,
// so the frame afterwards tells where the layout put the element.
struct TestElement : PInlineElement {
    PRect frame;
    explicit TestElement(PRect f) : frame(f) {}
    PRect Frame() const override { return frame; }
    void MoveTo(PPoint p) override {
        frame = PRect(p.x, p.y, p.x + (frame.right - frame.left), p.y + (frame.bottom - frame.top));
    }
};

TEST_F(TextLayout, RegisteredBitmapsAndElementsArePlaced) {
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    std::vector<uint32_t> memory(10 * 30, 0xFFFF0000);
    PBufferWindow bitmap(PRect(0, 0, 10, 30), 4, memory.data());
    TestElement bottom(PRect(0, 0, 20, 8)), centred(PRect(0, 0, 12, 40));
    PTextLayout layout("", font.get(), 0xFFFFFFFF);
    // Registering returns a number that the markup names the object by, so it has to happen before
    // the text is written. The registrations must survive the SetText that follows.
    const uint32_t b = layout.RegisterBitmap(&bitmap);
    const uint32_t e1 = layout.RegisterElement(&bottom);
    const uint32_t e2 = layout.RegisterElement(&centred);
    char text[96];
    // The tags take the numbers in hexadecimal: 0x for a bitmap, ui for an element at the bottom
    // of the line, uc for a centred one. With eight digits each the text needs 41 bytes including
    // its terminator.
    std::snprintf(text, sizeof text, "x[0x%x]y[ui%x]z[uc%x]w", b, e1, e2);
    layout.SetText(text);
    layout.LayoutRich();
    int32_t kinds[6] = {};
    for (const auto& run : layout.Runs()) ++kinds[run.kind];
    EXPECT_EQ(kinds[kRunBitmap], 1);
    EXPECT_EQ(kinds[kRunElement], 2);
    const text_line* x = RunWithText(layout, "x");
    Canvas canvas(200, 80, 0xFF000000);
    // Drawing moves the elements to canvas positions. Their frames are read only after this, and
    // the offset of 5 and 3 is part of the expected values.
    layout.Draw(&canvas.buffer, PPoint(5, 3));
    // The bitmap sits at the line's top, after x.
    EXPECT_GT((canvas.At(5 + x->width, 3) >> 16) & 0xFF, 0xF0u);
    EXPECT_EQ(canvas.At(5 + x->width, 3) & 0xFFFFu, 0u);
    // The bottom-aligned element ends at the descent line; the centred one straddles the
    // text's middle.
    const float baseline = 3.0f + static_cast<float>(x->baseline);
    EXPECT_EQ(bottom.frame.bottom, baseline + static_cast<float>(font->Descent()));
    // The text's middle is half its height, rounded down, below the ascent line. With an ascent of
    // 15 and a descent of 4 that is 9 below the top, or 6 above the baseline.
    const float middle = baseline - static_cast<float>(x->ascent) +
                         std::floor(static_cast<float>(x->ascent + font->Descent()) / 2);
    EXPECT_NEAR((centred.frame.top + centred.frame.bottom) / 2, middle, 1.0f);
    // The centred element is 40 high, more than the text, so the line has to grow to hold it.
    EXPECT_GE(layout.Height(), 40);
}

TEST_F(TextLayout, AddressesInMarkupAreNeverFollowed) {
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    // Forged addresses and unregistered handles stay text.
    const char* forged[] = {"[0x41414141]", "[0x7fffdeadbeef]",      "[ui1]", "[uc2]", "[0x1]",
                            "[0x0]",        "[0xffffffffffffffffff]"};
    // Nothing is registered with these layouts, so even small numbers that look like handles match
    // nothing. The tag then stays visible as text, and drawing must cope with it.
    for (const char* text : forged) {
        PTextLayout layout(text, font.get(), 0xFFFFFFFF);
        std::string all;
        for (const auto& t : RunTexts(layout)) all += t;
        EXPECT_EQ(all, text);
        Canvas canvas(300, 40);
        layout.Draw(&canvas.buffer, PPoint(0, 0));
    }
    // Outside text shown inside markup is escaped and draws as it stands.
    const PString name = "[b]Evil[0x1][ui2] preset";
    // Escaping doubles each '[', and the layout shows a doubled one as a single bracket, so the
    // name comes out as typed.
    PTextLayout escaped(EscapeMarkup(name), font.get(), 0xFFFFFFFF);
    std::vector<uint32_t> memory(4, 0xFFFF0000);
    PBufferWindow bitmap(PRect(0, 0, 2, 2), 4, memory.data());
    // With a bitmap registered the layout does hold a handle while it reads the name, so the
    // brackets are kept as text by the escaping and not just by an empty registry.
    escaped.RegisterBitmap(&bitmap);
    std::string all;
    for (const auto& t : RunTexts(escaped)) all += t;
    EXPECT_EQ(all, name.String());
    for (const auto& run : escaped.Runs()) {
        EXPECT_EQ(run.kind, kRunText);
        // Style 0 shows that the [b] in the name was not applied.
        EXPECT_EQ(run.style, 0);
    }
    // Every bracket is doubled by itself, so a pair already in the text becomes four and shows as
    // two again.
    EXPECT_STREQ(EscapeMarkup("a[[b").String(), "a[[[[b");
    EXPECT_STREQ(EscapeMarkup("plain").String(), "plain");
}

TEST_F(TextLayout, EscapedTextDrawsAsItStandsWithoutATag) {
    // Escaped names with a '[' but no ']' hold no tag, yet their doubled brackets must
    // still show as one, wrapped or not.
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    const char* names[] = {"a[b", "[", "x[[y", "[[", "bank[2"};
    for (const char* name : names) {
        // A wrap width of 0 means no wrapping.
        for (int16_t wrap : {0, 400}) {
            PTextLayout escaped(EscapeMarkup(name), font.get(), 0xFFFFFFFF);
            escaped.SetWrapWidth(wrap);
            // The layout drawing uses, whichever it picks.
            escaped.Layout();
            // The runs are joined by hand because RunTexts calls LayoutRich() and would replace
            // the layout that Layout() picked. "bank[2" is escaped to "bank[[2" and must read
            // "bank[2" either way.
            std::string all;
            for (const auto& run : escaped.Runs())
                all.append(escaped.Text() + run.start, static_cast<size_t>(run.length));
            EXPECT_EQ(all, name) << "wrap " << wrap;
        }
    }
}

// With VORL_PICTURE_DIR set, writes "richtext.png": every tag on its own line.
TEST_F(TextLayout, PictureOfEveryTag) {
    // The line with the colour token needs the colour manager, and the icon line needs the source
    // set next. Both are undone at the end.
    UIColorManager::AcquireInstance(nullptr, nullptr);
    SetTextLayoutIconSource(TestIcons);
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    Canvas page(700, 560, 0xFF202428);
    const char* lines[] = {
        "Plain, [b]bold[/b], [i]italic[/i], [u]underline[/u], [m]medium[/m], [l]light[/l]",
        "[n]narrow[/n], [k]black[/k], [t]thin[/t], [b][i]bold italic[/i][/b]",
        "Sizes: [*0.7]small[/*] normal [*1.5]large[/*] [=30]thirty[/=]",
        "Colours: [c:FF4040]red[/c] [c:40FF40]green[/c] [c:804080FF]half blue[/c] "
        "[c:00F90000]token[/c]",
        "[f:Xolonium]Display face[/f] and an icon ['info'] in line",
        "[b]Default:[/b]    [d1]first column\nX:[t1]lined up\nA longer label:[t1]pushed",
        "[[b] escaped outside text [[0x1] stays as typed",
    };
    float y = 6;
    for (const char* text : lines) {
        PTextLayout layout(text, font.get(), 0xFFE8E8E8);
        layout.Draw(&page.buffer, PPoint(8, y));
        // Each layout's own height moves the next one down, with 10 pixels between them: a layout
        // 20 high at y 6 puts the next at 36.
        y += static_cast<float>(layout.Height()) + 10;
    }
    PTextLayout wrapped(
        "Wrapped at 300 pixels: the quick brown fox jumps over the lazy dog, "
        "and a Pneumonoultramicroscopicsilicovolcanoconiosis stands alone.",
        font.get(), 0xFFC0D0FF);
    wrapped.SetWrapWidth(300);
    wrapped.Draw(&page.buffer, PPoint(8, y));
    y += static_cast<float>(wrapped.Height()) + 10;
    PTextLayout cut("A long name shortened with an ellipsis at the end", font.get(), 0xFFFFD080);
    // Shortening rewrites the layout's text, so it has to come before the drawing.
    cut.Ellipsize(250, false);
    cut.Draw(&page.buffer, PPoint(8, y));
    // Only the saving is checked; how the tags look is left to whoever opens the picture.
    EXPECT_TRUE(SavePicture(page.buffer, "richtext"));
    SetTextLayoutIconSource(nullptr);
    UIColorManager::ReleaseInstance(nullptr);
}

}  // namespace
