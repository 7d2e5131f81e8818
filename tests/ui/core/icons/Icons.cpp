// The icon factory: every template code, sizes and colours, the cache, waveforms,
// embedded images, run-length packing and use from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// Checks icon drawing through the cache, the embedded pictures and the run-length codec they are
// tested beside. The fixture puts a colour manager on top of the font engine, since icon heights
// follow the line height and colours may be tokens that the manager resolves. Results are judged
// by pointer identity, which shows whether the cache was hit, and by Covered, which counts drawn
// pixels and compares their colour. The codec tests need neither service and run as plain tests.
// Cached icons are counted relative to a starting value, not from zero.
class Icons : public FontEngineTest {
protected:
    void SetUp() override {
        FontEngineTest::SetUp();
        UIColorManager::AcquireInstance(nullptr, nullptr);
    }
    void TearDown() override {
        // Released in the reverse order of SetUp, while the font engine is still up.
        UIColorManager::ReleaseInstance(nullptr);
        FontEngineTest::TearDown();
    }
};

std::string CodeText(uint32_t code) {
    // The top byte is the first character, so 0x696E666F reads "info". The list constructor keeps
    // four characters even when a byte is zero, as in code 0.
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
            static_cast<char>(code >> 8), static_cast<char>(code)};
}

// Pixels with some alpha, and whether all of them carry the colour's channels.
int32_t Covered(const PBufferWindow* b, uint32_t rgb, bool* allInColour = nullptr) {
    int32_t n = 0;
    bool all = true;
    for (int32_t i = 0; i < b->width * b->height; ++i) {
        const uint32_t p = b->Pixels()[i];
        if ((p >> 24) == 0) continue;
        ++n;
        // Faint pixels, alpha 0x40 or less, count as covered but their channels are not compared.
        if ((p >> 24) > 0x40) {
            for (int s : {0, 8, 16}) {
                const int d =
                    static_cast<int>((p >> s) & 0xFF) - static_cast<int>((rgb >> s) & 0xFF);
                // Allows 12 steps either way per channel: for 0x30 (48), anything from 36 to 60
                // passes.
                if (d > 12 || d < -12) all = false;
            }
        }
    }
    // The flag stays true when no pixel is strong enough to be compared, so by itself it does not
    // prove that something was drawn; the returned count does.
    if (allInColour != nullptr) *allInColour = all;
    return n;
}

TEST_F(Icons, TheTableHoldsEveryCodeAndTheFirstRowWins) {
    const char* kind0[] = {"add!", "clea", "penc", "arrw", "dbas", "hear", "coll", "expa",
                           "powr", "remo", "rem!", "clos", "zomo", "zoom", "sear", "clsC",
                           "clsO", "lokF", "play", "plaF", "plaO", "knob", "pow2", "slid",
                           "sliq", "mini", "maxi", "gear", "pia2", "kno2", "lock"};
    const char* kind3[] = {
        "phi_", "lpma", "flsh", "pian", "equa", "plus", "note", "prtl", "(at)", "vol!",
        "freq", "ampl", "hist", "fold", "fren", "info", "dele", "del!", "volm", "volo",
        "volu", "impo", "expo", "timl", "metr", "save", "star", "clou", "clup", "cldn",
        "warn", "chck", "pick", "down", "up!!", "dice", "fil0", "fil1", "fil2", "fil3",
        "fil4", "fil5", "fil6", "fil7", "fil8", "fil9", "out0", "out1", "out2", "out3",
        "out4", "out5", "out6", "out7", "out8", "out9", "menu", "circ", "lst<", "lst>",
        "ls^v", "lsv^", "subd", "lst^", "lstv", "refr", "morv", "morh", "arr>", "arr<",
        "arr^", "arrv", "wren", "link", "ref2", "scri", "magn", "ch?F", "ch1F", "ch1O",
        "ch0F", "ch0O", "radO", "radi", "foru", "mail", "book", "upda", "peop", "shop",
        "timr", "DL!!", "unlo", "micr", "mic2", "weak", "medi", "stro", "2DOT", "1dot"};
    struct Group {
        const char* const* codes;
        size_t count;
        int32_t kind;
    } groups[] = {{kind0, std::size(kind0), 0}, {kind3, std::size(kind3), 3}};
    for (const auto& g : groups) {
        for (size_t i = 0; i < g.count; ++i) {
            const char* c = g.codes[i];
            // A char pointer has no length in its type, so the code is rebuilt as a five-element
            // array with its terminator, the shape of a four-letter literal.
            const IconTemplate* row = FindIconTemplate(IconCode({c[0], c[1], c[2], c[3], 0}));
            ASSERT_NE(row, nullptr) << c;
            EXPECT_EQ(row->kind, g.kind) << c;
        }
    }
    EXPECT_EQ(FindIconTemplate(IconCode("live"))->kind, 4);
    EXPECT_EQ(FindIconTemplate(IconCode("Vorl"))->kind, 4);
    // Waveform codes have no row in the table, yet GetIcon draws them.
    EXPECT_EQ(FindIconTemplate(IconCode("!sin")), nullptr);
    // This counts rows, not distinct codes: the lists above name 31 and 100 codes, and "live" and
    // "Vorl" bring that to 133.
    EXPECT_EQ(IconTemplateTable().size(), 135u);
}

TEST_F(Icons, EveryTemplateDrawsAtTheAskedSizeInTheAskedColour) {
    for (const auto& row : IconTemplateTable()) {
        // One even and one odd size. The width argument of 0 asks for a square.
        for (int32_t size : {16, 33}) {
            const PBufferWindow* icon = GetIcon(row.code, 0xFF3080E0, size, 0);
            ASSERT_NE(icon, nullptr) << CodeText(row.code);
            EXPECT_EQ(icon->width, size);
            EXPECT_EQ(icon->height, size);
            bool inColour = false;
            // Coverage has to exceed one full row's worth of pixels, for example more than 33 of
            // the 1089 at size 33.
            EXPECT_GT(Covered(icon, 0x3080E0, &inColour), size) << CodeText(row.code);
            // Kind 4 and these three codes are exempt from the colour check, but still have to
            // meet the size and coverage checks.
            if (row.kind != 4 && row.code != IconCode("plaF") && row.code != IconCode("kno2") &&
                row.code != IconCode("del!")) {
                EXPECT_TRUE(inColour) << CodeText(row.code);
            }
        }
    }
    // Width and height are kept apart.
    const PBufferWindow* wide = GetIcon(IconCode("live"), 0xFFFF0000, 20, 40);
    EXPECT_EQ(wide->width, 40);
    EXPECT_EQ(wide->height, 20);
}

TEST_F(Icons, SizesColoursAndTheCache) {
    const float line = engine->LineHeight();
    // 0xF10000 is a colour token, looked up in the colour manager. Height 0 means the line height
    // cut to a whole number, and width 0 means the same as the height.
    const PBufferWindow* info = GetIcon(IconCode("info"), 0xF10000, 0, 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->height, static_cast<int32_t>(line));
    EXPECT_EQ(info->width, info->height);
    EXPECT_EQ(GetIcon(IconCode("info"), 0xF10000, 0, 0), info);
    // Changing the token's colour must not leave the old picture in use: the same request now has
    // to return a different buffer, drawn in the new colour.
    UIColorManager::Instance()->SetColor(0xF10000, 0xFF12AB34);
    const PBufferWindow* recoloured = GetIcon(IconCode("info"), 0xF10000, 0, 0);
    EXPECT_NE(recoloured, info);
    bool inColour = false;
    Covered(recoloured, 0x12AB34, &inColour);
    EXPECT_TRUE(inColour);
    // A height of 7 or -4 is an offset from the line height, while 8 is already a size in pixels.
    // With a line height of 20 these would give 27, 16 and 8.
    struct Case {
        int32_t height;
        int32_t expect;
    } heights[] = {
        {7, static_cast<int32_t>(line) + 7}, {8, 8}, {-4, static_cast<int32_t>(line) - 4}};
    for (const auto& h : heights)
        EXPECT_EQ(GetIcon(IconCode("chck"), 0xFF000000, h.height, 0)->height, h.expect);
    // 'xxxx' stands for the database icon.
    EXPECT_EQ(GetIcon(IconCode("xxxx"), 0xFF00FF00, 20, 0),
              GetIcon(IconCode("dbas"), 0xFF00FF00, 20, 0));
    // Unknown codes give nothing and cache nothing.
    const int32_t cached = CountCachedIcons();
    EXPECT_EQ(GetIcon(IconCode("zzzz"), 0xFF000000, 20, 0), nullptr);
    EXPECT_EQ(GetIcon(0, 0xFF000000, 20, 0), nullptr);
    EXPECT_EQ(CountCachedIcons(), cached);
}

TEST_F(Icons, WaveformsAreComputedOneAndAHalfTimesAsWide) {
    const char* codes[] = {"!sin", "!si2", "!si3", "!siR", "!tri", "!sau", "!sad", "!sqr", "!rnd"};
    for (const char* c : codes) {
        // Width 0 here gives one and a half times the height, 30 for 20, where a template icon
        // would be square.
        const PBufferWindow* wave =
            GetIcon(IconCode({c[0], c[1], c[2], c[3], 0}), 0xFFFFFFFF, 20, 0);
        ASSERT_NE(wave, nullptr) << c;
        EXPECT_EQ(wave->width, 30);
        EXPECT_EQ(wave->height, 20);
        EXPECT_GT(Covered(wave, 0xFFFFFF), 20) << c;
    }
    // An unknown code that starts with '!' still yields a buffer of the waveform size, but a blank
    // one. Other unknown codes yield null.
    const PBufferWindow* unknown = GetIcon(IconCode("!zzz"), 0xFFFFFFFF, 20, 0);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->width, 30);
    EXPECT_EQ(Covered(unknown, 0xFFFFFF), 0);
    // The square wave of a 16 x 10 request: a = 4, m = 5, b = 9, q = 5, c = 11, u = 21.
    const PBufferWindow* square = GetIcon(IconCode("!sqr"), 0xFFFFFFFF, 10, 16);
    ASSERT_EQ(square->width, 24);
    ASSERT_EQ(square->height, 10);
    // Takes a pixel as lit above half alpha, so soft edges beside a line do not count.
    auto lit = [&](int x, int y) { return (square->GetPixelAt(x, y) >> 24) > 0x80; };
    for (int y = 2; y <= 8; ++y) EXPECT_TRUE(lit(11, y)) << y;   // the rising edge at c
    for (int x = 2; x <= 10; ++x) EXPECT_TRUE(lit(x, 1)) << x;   // the top from 1 to c
    for (int x = 12; x <= 20; ++x) EXPECT_TRUE(lit(x, 9)) << x;  // the bottom from c to u
    // The first point lies right of the edge, between the top at y = 1 and the bottom at y = 9;
    // the second lies beyond u = 21.
    EXPECT_FALSE(lit(16, 4));
    EXPECT_FALSE(lit(23, 1));
}

TEST(ImageRLE, UnpacksEachControlKind) {
    // 0x02 copies the next three bytes. 0x80 repeats the next four-byte pixel twice, giving eight
    // zeros, so eleven bytes come out.
    const uint8_t data[] = {0x02, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x00, 0x00};
    std::vector<uint8_t> out;
    ASSERT_TRUE(UnpackImageRLE(data, sizeof data, out));
    const std::vector<uint8_t> expect = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(out, expect);
    // 0x7F repeats one byte 66 times. The output vector still holds the previous result, which
    // must be replaced, not extended.
    const uint8_t repeat[] = {0x7F, 0xAB};
    ASSERT_TRUE(UnpackImageRLE(repeat, sizeof repeat, out));
    EXPECT_EQ(out, std::vector<uint8_t>(66, 0xAB));
    // 0xFF repeats a four-byte pixel 129 times, 516 bytes in all.
    const uint8_t pixels[] = {0xFF, 1, 2, 3, 4};
    ASSERT_TRUE(UnpackImageRLE(pixels, sizeof pixels, out));
    EXPECT_EQ(out.size(), 129u * 4);
}

TEST(ImageRLE, TruncatedInputStopsWithoutReadingPastIt) {
    // Each input ends inside a unit: 0x05 needs six bytes and has two, 0x40 has nothing after it,
    // 0x80 has three of its four pixel bytes, and the last one fails after a complete first unit.
    struct Case {
        std::vector<uint8_t> bytes;
    } cases[] = {{{0x05, 1, 2}}, {{0x40}}, {{0x80, 1, 2, 3}}, {{0x00, 9, 0x3F}}};
    for (const auto& c : cases) {
        // Exactly sized heap copies, so that reading past the end is caught.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), copy.get());
        std::vector<uint8_t> out;
        EXPECT_FALSE(UnpackImageRLE(copy.get(), static_cast<int32_t>(c.bytes.size()), out));
    }
    // Starts filled to show that unpacking empty input succeeds and also clears the vector.
    std::vector<uint8_t> out{1, 2};
    EXPECT_TRUE(UnpackImageRLE(nullptr, 0, out));
    EXPECT_TRUE(out.empty());
}

TEST(ImageRLE, PackingRoundTrips) {
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({7});
    inputs.push_back(std::vector<uint8_t>(1000, 0));
    std::vector<uint8_t> mixed;
    // Every seventh byte breaks up the short runs, and the run value itself changes every 50
    // bytes.
    for (int i = 0; i < 3000; ++i)
        mixed.push_back(static_cast<uint8_t>(i % 7 == 0 ? i : (i / 50) & 3));
    inputs.push_back(mixed);
    std::vector<uint8_t> pixelRuns;
    // Neighbouring bytes within a pixel differ, so there are no byte runs to shorten, just runs of
    // 300, 300 and 100 equal pixels, each longer than one control can hold except the last.
    for (int i = 0; i < 700; ++i) {
        const uint8_t px[4] = {1, 2, static_cast<uint8_t>(i / 300), 4};
        pixelRuns.insert(pixelRuns.end(), px, px + 4);
    }
    inputs.push_back(pixelRuns);
    for (const auto& input : inputs) {
        const auto packed = PackImageRLE(input.data(), static_cast<int32_t>(input.size()));
        std::vector<uint8_t> out;
        ASSERT_TRUE(UnpackImageRLE(packed.data(), static_cast<int32_t>(packed.size()), out));
        EXPECT_EQ(out, input);
        // Compares addresses to pick out the zeros and the pixel runs. Their limits are 100 and
        // 280 bytes; seven pixel controls of five bytes, 35 in all, are enough for the latter.
        if (&input == &inputs[2] || &input == &inputs[4]) {
            EXPECT_LT(packed.size(), input.size() / 10);
        }
    }
}

TEST_F(Icons, EmbeddedImages) {
    const char* codes[] = {"Splt", "Addr", "EDIT", "PRST", "SETT", "EDI1", "PRS1", "SET1"};
    for (const char* c : codes) {
        const PBufferWindow* image = GetEmbeddedImage(IconCode({c[0], c[1], c[2], c[3], 0}));
        ASSERT_NE(image, nullptr) << c;
        EXPECT_EQ(image->width, 24);
        EXPECT_EQ(image->height, 24);
        // The colour passed is irrelevant here, because without the flag pointer just the count is
        // used.
        EXPECT_GT(Covered(image, 0), 20) << c;
        EXPECT_EQ(GetEmbeddedImage(IconCode({c[0], c[1], c[2], c[3], 0})), image);
    }
    // The selection-coloured pictures: every pixel has the token's colour, the alpha of
    // the stored picture.
    const uint32_t selection = UIColorManager::Instance()->GetColor(0xF10000) & 0xFFFFFF;
    const PBufferWindow* plain = GetEmbeddedImage(IconCode("EDIT"));
    const PBufferWindow* selected = GetEmbeddedImage(IconCode("EDI1"));
    for (int32_t i = 0; i < 24 * 24; ++i) {
        EXPECT_EQ(selected->Pixels()[i] & 0xFFFFFF, selection);
        EXPECT_EQ(selected->Pixels()[i] >> 24, plain->Pixels()[i] >> 24);
    }
    const PBufferWindow* logo = GetEmbeddedImage(IconCode("LOGO"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->width, 256);
    EXPECT_EQ(logo->height, 256);
    EXPECT_GT(Covered(logo, 0), 5000);
    EXPECT_EQ(GetEmbeddedImage(IconCode("NONE")), nullptr);
}

TEST_F(Icons, ManyThreadsShareOneCache) {
    const int32_t before = CountCachedIcons();
    std::vector<std::thread> threads;
    // One list per thread, all created before the threads start, so each thread appends to its own
    // list and no lock is needed.
    std::vector<std::vector<const PBufferWindow*>> seen(6);
    const char* codes[] = {"star", "gear", "save", "!tri", "warn"};
    for (int t = 0; t < 6; ++t) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round)
                for (const char* c : codes) {
                    // No other test in this file uses this colour and size, so the five codes are
                    // new to the cache. Sharing them elsewhere would upset the count at the end.
                    seen[t].push_back(
                        GetIcon(IconCode({c[0], c[1], c[2], c[3], 0}), 0xFF102030, 27, 0));
                    GetEmbeddedImage(IconCode("SET1"));
                }
        });
    }
    for (auto& thread : threads) thread.join();
    // Equal pointers in equal order mean that all threads got the same buffers, with no duplicate
    // from a race.
    for (int t = 1; t < 6; ++t) EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(CountCachedIcons(), before + 5);
}

TEST_F(Icons, TextLayoutsDrawInlineIcons) {
    InstallIconsInTextLayouts();
    HeldFont font(engine->GetFont(nullptr, 0, 16));
    Canvas canvas(200, 40, 0xFF000000);
    PTextLayout layout("OK ['chck'] and ['nope']", font.get(), 0xFF00FF00);
    layout.Draw(&canvas.buffer, PPoint(0, 0));
    int32_t green = 0;
    // Counts strongly green pixels without red, which on the black canvas are those of the text
    // and its icons.
    for (uint32_t p : canvas.memory) green += ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF0000) == 0;
    // The same text without both bracketed codes, so the surplus green in the first layout has to
    // come from an icon.
    PTextLayout without("OK  and ", font.get(), 0xFF00FF00);
    Canvas other(200, 40, 0xFF000000);
    without.Draw(&other.buffer, PPoint(0, 0));
    int32_t textOnly = 0;
    for (uint32_t p : other.memory) textOnly += ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF0000) == 0;
    EXPECT_GT(green, textOnly + 10);
    // The source is set for text layouts in general, so it is removed again before other tests
    // draw text.
    SetTextLayoutIconSource(nullptr);
}

// With VORL_PICTURE_DIR set, writes "icons.png": every icon, waveform and embedded image.
TEST_F(Icons, SheetOfEveryIcon) {
    Canvas sheet(760, 420, 0xFF2A2E33);
    int32_t x = 8, y = 8;
    auto place = [&](const PBufferWindow* icon) {
        if (icon == nullptr) return;
        // Starts a new row before an icon would cross x = 750. The step of 40 leaves a gap below
        // the tallest icons, which are 28 high.
        if (x + icon->width > 750) {
            x = 8;
            y += 40;
        }
        sheet.buffer.DrawBitmap(
            icon,
            PRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + icon->width),
                  static_cast<float>(y + icon->height)),
            1);
        x += icon->width + 8;
    };
    std::set<uint32_t> done;
    for (const auto& row : IconTemplateTable()) {
        // Lookup goes by code, so a second row with the same code would just place the same
        // picture again.
        if (!done.insert(row.code).second) continue;
        place(row.kind == 4 ? GetIcon(row.code, 0xFFE0E0E0, 28, 56)
                            : GetIcon(row.code, 0xFFE0E0E0, 28, 0));
    }
    for (const char* c : {"!sin", "!si2", "!si3", "!siR", "!tri", "!sau", "!sad", "!sqr", "!rnd"})
        place(GetIcon(IconCode({c[0], c[1], c[2], c[3], 0}), 0xFF80C0FF, 24, 0));
    for (const char* c : {"Splt", "Addr", "EDIT", "PRST", "SETT", "EDI1", "PRS1", "SET1"})
        place(GetEmbeddedImage(IconCode({c[0], c[1], c[2], c[3], 0})));
    EXPECT_GT(Covered(&sheet.buffer, 0), 1000);
    EXPECT_TRUE(SavePicture(sheet.buffer, "icons"));
    EXPECT_TRUE(SavePicture(*GetEmbeddedImage(IconCode("LOGO")), "logo"));
}

}  // namespace
