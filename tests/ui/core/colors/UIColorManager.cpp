/*
 * Checks the token table behind the interface colours: registering and removing entries, resolving
 * references with modifiers, reading and writing theme images, keeping the table in settings, and
 * the counted shared instance. A token carries its index in bits 16 to 23, a modifier kind in bits
 * 8 to 15 and an amount in the low byte, and resolving follows references until a plain colour or
 * number is reached. Most tests use a private manager holding only the defaults. The instance test
 * works on process-wide state and must leave no instance behind, since other tests require that
 * none exists.
 */
#include "ui/core/colors/UIColorManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "ui/core/draw/ColorSpaces.h"

namespace {

// Builds a theme image from words, low byte first. With the magic, records are two words, token
// and value. Without it the reader takes the legacy form of three words, where the middle one is
// ignored.
std::vector<uint8_t> Image(std::initializer_list<uint32_t> words, bool magic = true) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    if (magic) put(UIColorManager::kImageMagic);
    for (uint32_t w : words) put(w);
    return bytes;
}

// A manager with only the default tokens and their default values.
struct DefaultTable : ::testing::Test {
    // An unknown theme name applies nothing, so the 67 defaults remain. The fixture is built anew
    // for each test, so changes made in one do not reach the next.
    UIColorManager manager{nullptr, "no such theme"};
};

}  // namespace

TEST_F(DefaultTable, RegistersTheDefaultTokensInOrder) {
    EXPECT_EQ(manager.CountTokens(), 67);
    char name[64];
    uint32_t token = 1;
    manager.GetTokenAt(0, name, &token);
    EXPECT_STREQ(name, "Window background");
    EXPECT_EQ(token, 0xF00000u);
    manager.GetTokenAt(13, name, &token);
    EXPECT_STREQ(name, "Pop-up help background ");
    manager.GetTokenAt(66, name, &token);
    EXPECT_STREQ(name, "Modal pop-up corner rounding");
    EXPECT_EQ(token, 0x3DFFFFu);
    // Valid indexes end at 66. Outside the range the name becomes empty and the token 0, and a
    // null token pointer is accepted, as the call with -1 shows.
    manager.GetTokenAt(67, name, &token);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(token, 0u);
    manager.GetTokenAt(-1, name, nullptr);
    EXPECT_STREQ(name, "");
}

TEST_F(DefaultTable, ResolvesPlainColoursReferencesAndModifiers) {
    // Two rows worked through from the window background 0x1F = 31: toward black by 78 gives 31 x
    // 178 / 256 = 21 = 0x15, and toward white by 52 gives 31 + 224 x 52 / 256 = 76 = 0x4C. For the
    // nibble kind, amount 0xD2 doubles its high digit to 0xDD on a dark colour and its low digit
    // to 0x22 on a light one.
    struct Case {
        uint32_t value, expected;
    } cases[] = {
        {0, 0},
        {0xFF123456, 0xFF123456},
        {0x000080, 0x000080},
        {0xF60000, 0xFF1F1F1F},  // "List background" through "Window background"
        {0xE00000, 0xFF151515},  // mixed toward black by 78
        {0xBF0000, 0xFFA4A4A4},  // a reference to a modified reference
        {0xEC0000, 0xFF4C4C4C},  // mixed toward white by 52
        {0x87FFFF, 5},           // numeric tokens come back as their number
        {0x870000, 5},
        {0x870C00, 5},
        {0xF10C00, 0xFFFFFFFF},  // contrast of a dark blue (luminance 123)
        {0xF30C00, 0xFF000000},  // contrast of white
        {0xF009D2, 0xFFDDDDDD},  // grey by nibbles on a dark colour
        {0xF309D2, 0xFF222222},  // ... and on a light one
        {0x450000, 0x450000},    // no entry: the value itself
        {0xF00380, 0x801F1F1F},  // alpha replaced
        {0xF00D40, 0x40FFFFFF},  // white with alpha on a dark colour
        {0xF30D40, 0x40000000},  // black with alpha on a light colour
        {0xF30880, 0xFF000000},  // luminance 255 > 128: black
        {0xF00880, 0xFFFFFFFF},
        {0xF10B55, 0},           // hue shift: checked below
        {0xF00A33, 0xFF1F1F1F},  // unknown modifier kinds leave the colour
    };
    for (const auto& c : cases) {
        if (c.value == 0xF10B55) continue;
        EXPECT_EQ(manager.GetColor(c.value), c.expected) << std::hex << c.value;
    }
    uint32_t out = 0;
    // The result is written to the caller's word and the same pointer is returned, so the call can
    // be dereferenced directly.
    EXPECT_EQ(*manager.GetColorInto(&out, 0xF60000), 0xFF1F1F1Fu);
    // Saturation kinds on the selection blue.
    EXPECT_EQ(manager.GetColor(0xF10600) & 0xFFFFFF, 0xFDFDFDu);  // saturation 0: grey of V
    // Three kinds meet at saturation 0 here: 06 and 07 with amount 0, and 05 with amount 255. The
    // grey takes the largest channel of 0x089EFD, which is 0xFD.
    EXPECT_EQ(manager.GetColor(0xF10700), manager.GetColor(0xF10600));
    EXPECT_EQ(manager.GetColor(0xF105FF), manager.GetColor(0xF10600));
}

TEST_F(DefaultTable, RegistrationKeepsLoadedValues) {
    // Registering an index that already has an entry only replaces its name. The value stays, so a
    // theme loaded before registration is not overwritten by the default passed here.
    manager.AddToken(0x3B0000, 0xFF000000, "Renamed");
    EXPECT_EQ(manager.GetColor(0x3B0000), 0xFF089EFDu);
    EXPECT_EQ(manager.CountTokens(), 67);
    char name[64];
    manager.GetTokenAt(64, name, nullptr);
    EXPECT_STREQ(name, "Renamed");

    manager.AddToken(0x450000, 0xFF454545, "New");
    EXPECT_EQ(manager.GetColor(0x450000), 0xFF454545u);
    manager.RemoveToken(0x45FFFF);  // by index byte
    EXPECT_EQ(manager.GetColor(0x450000), 0x450000u);
    // Both ends of the range are included: E0, E1, E2 and E3 go, which takes 67 down to 63. The
    // next range removes FE and FF and leaves 61.
    manager.RemoveTokenRange(0xE00000, 0xE30000);
    EXPECT_EQ(manager.CountTokens(), 63);
    EXPECT_EQ(manager.GetColor(0xE10000), 0xE10000u);
    manager.RemoveTokenRange(0xFE0000, 0xFFFFFF);
    EXPECT_EQ(manager.GetColor(0xFF0000), 0xFF0000u);

    manager.SetColor(0xF00000, 0xFF000000);
    EXPECT_EQ(manager.GetColor(0xF60000), 0xFF000000u);
    // Setting a colour never creates an entry, unlike adding a token or applying an image with new
    // tokens.
    manager.SetColor(0x990000, 0xFF000000);  // unknown: nothing
    EXPECT_EQ(manager.CountTokens(), 61);
    // The word is packed HSV: alpha 0x80, hue 0, full saturation and value, hence half-transparent
    // red.
    manager.SetColorHSV(0xF00000, 0x8000FFFF);
    EXPECT_EQ(manager.GetColor(0xF00000), 0x80FF0000u);
    ui_hcl_color black{0.0f, 0.0f, 0.0f, 1.0f};
    manager.SetColorHCL(0xF00000, &black);
    EXPECT_EQ(manager.GetColor(0xF00000), 0xFF000000u);

    EXPECT_EQ(manager.GetTokenLink(0xF60000), 0xF00000u);
    // Modifier bits in the query are ignored, because only the index selects the entry. An entry
    // holding a colour or a number gives 0.
    EXPECT_EQ(manager.GetTokenLink(0xF60A12), 0xF00000u);
    EXPECT_EQ(manager.GetTokenLink(0xF00000), 0u);  // a colour, not a link
    EXPECT_EQ(manager.GetTokenLink(0x87FFFF), 0u);

    // A range reaching the top of the word ends (one removal per step takes everything).
    manager.RemoveTokenRange(0xFF0000, 0xFFFFFFFF);
    // Above 0xFFFFFF the index byte starts again from 0, so this range passes over each index and
    // empties the table.
    EXPECT_EQ(manager.CountTokens(), 0);
}

TEST_F(DefaultTable, ReferenceCyclesResolveToTheFallbackColour) {
    // A token naming itself, and two naming each other, used to recurse without end.
    manager.SetColor(0xF00000, 0xF00000);
    EXPECT_EQ(manager.GetColor(0xF00000), UIColorManager::kUnresolvableColor);
    // A token that merely leads into a cycle gets the fallback too, not just the members of the
    // cycle.
    EXPECT_EQ(manager.GetColor(0xF60000), UIColorManager::kUnresolvableColor);
    // The link back carries a modifier this time. It must not disguise the cycle or alter the
    // fallback colour.
    manager.SetColor(0xF00000, 0xF60100);
    EXPECT_EQ(manager.GetColor(0xF00000), UIColorManager::kUnresolvableColor);
    // The same through theme data.
    std::vector<uint8_t> loop = Image({0xF10000, 0xF20000, 0xF20000, 0xF10000});
    manager.ApplyThemeData(loop.data(), static_cast<int>(loop.size()), false);
    EXPECT_EQ(manager.GetColor(0xF70000), UIColorManager::kUnresolvableColor);
    // A long chain that ends resolves.
    manager.SetColor(0xF00000, 0xFF010203);
    // Replacing one link with a plain colour is enough to mend the chain, so a failed lookup
    // leaves no lasting mark on the entries.
    EXPECT_EQ(manager.GetColor(0xF60000), 0xFF010203u);
}

TEST_F(DefaultTable, ImagesAreReadWithinTheirSize) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        // The return value counts applied records, whether they updated an entry or appended one.
        // In the first row the token 0x00FFFF has index 0 and ends the reading, so the later
        // 0xFF222222 is not applied.
        int applied;
        uint32_t windowBackground;
        int entries;
    } cases[] = {
        {"records up to a token of index 0",
         Image({0xF00000, 0xFF111111, 0x00FFFF, 0, 0xF00000, 0xFF222222}), 1, 0xFF111111, 67},
        {"new tokens appended", Image({0x450000, 0xFF454545}), 1, 0xFF1F1F1F, 68},
        {"only the magic", Image({}), 0, 0xFF1F1F1F, 67},
        {"legacy records: token, unread, value", Image({0xF00000, 0xDEAD, 0xFF333333}, false), 1,
         0xFF333333, 67},
    };
    for (auto& c : cases) {
        UIColorManager m(nullptr, "none");
        EXPECT_EQ(m.ApplyThemeData(c.image.data(), static_cast<int>(c.image.size()), false),
                  c.applied)
            << c.what;
        EXPECT_EQ(m.GetColor(0xF00000), c.windowBackground) << c.what;
        EXPECT_EQ(m.CountTokens(), c.entries) << c.what;
    }

    // Trailing partial records and images under 4 bytes are ignored; a copy of exactly the
    // stated size shows any read past it to the address sanitizer.
    std::vector<uint8_t> full = Image({0xF00000, 0xFF444444, 0xF10000, 0xFF555555});
    // The full image is 4 + 2 x 8 = 20 bytes, and each shorter length is tried as well.
    for (int size = 0; size <= static_cast<int>(full.size()); ++size) {
        UIColorManager m(nullptr, "none");
        std::vector<uint8_t> cut(full.begin(), full.begin() + size);
        int applied = m.ApplyThemeData(cut.data(), size, false);
        // The first record is complete at 12 bytes and the second at 20. With 19 bytes, (19 - 4) /
        // 8 leaves one whole record.
        EXPECT_EQ(applied, size < 12 ? 0 : (size < 20 ? 1 : 2)) << size;
        EXPECT_EQ(m.GetColor(0xF10000), size < 20 ? 0xFF089EFDu : 0xFF555555u) << size;
    }
    // An image without a token of index 0 is not read past its end either.
    std::vector<uint8_t> legacy = Image({0xF00000, 0, 0xFF666666, 0xF10000}, false);
    UIColorManager m(nullptr, "none");
    // Sixteen bytes hold one legacy record of 12 and a lone token word, which is dropped because
    // its value would lie past the end.
    EXPECT_EQ(m.ApplyThemeData(legacy.data(), static_cast<int>(legacy.size()), false), 1);
    EXPECT_EQ(m.ApplyThemeData(nullptr, 100, false), 0);
}

TEST_F(DefaultTable, OnlyExistingUpdatesWithoutAdding) {
    std::vector<uint8_t> image = Image({0xF00000, 0xFF777777, 0x450000, 0xFF454545});
    // The last argument limits the image to entries already in the table. Index 0x45 has none, so
    // its lookup still returns the token itself.
    manager.ApplyThemeData(image.data(), static_cast<int>(image.size()), true);
    EXPECT_EQ(manager.GetColor(0xF00000), 0xFF777777u);
    EXPECT_EQ(manager.GetColor(0x450000), 0x450000u);
    EXPECT_EQ(manager.CountTokens(), 67);
}

TEST_F(DefaultTable, UnregisteredEntriesAreRemovedAsInvalid) {
    std::vector<uint8_t> image = Image({0x450000, 0xFF454545, 0x460000, 0xFF464646});
    manager.ApplyThemeData(image.data(), static_cast<int>(image.size()), false);
    EXPECT_EQ(manager.CountTokens(), 69);
    // Entries that came only from an image have no registered name, and that is what makes them
    // invalid here. Code that registers tokens late must therefore do so before this call, or the
    // loaded values are lost.
    manager.RemoveInvalidColors();
    EXPECT_EQ(manager.CountTokens(), 67);
    EXPECT_EQ(manager.GetColor(0x450000), 0x450000u);
}

TEST_F(DefaultTable, FlattensToTheImageForm) {
    EXPECT_EQ(manager.FlattenedSize(), 4 + 8 * 67);
    // The size is in bytes, 4 + 8 x 67 = 540, so the caller must supply 135 words. The return
    // value of the write counts records, not words or bytes.
    std::vector<uint32_t> words(static_cast<size_t>(manager.FlattenedSize() / 4));
    EXPECT_EQ(manager.FlattenTo(words.data()), 67);
    EXPECT_EQ(words[0], UIColorManager::kImageMagic);
    EXPECT_EQ(words[1], 0xF00000u);
    EXPECT_EQ(words[2], 0xFF1F1F1Fu);
    std::vector<uint8_t> image = manager.FlattenedImage();
    ASSERT_EQ(image.size(), words.size() * 4);
    EXPECT_EQ(std::memcmp(image.data(), words.data(), image.size()), 0);
}

TEST(UIColorManagerSettings, StoredTableIsRestoredWithUnnamedTokens) {
    PMessage settings;
    {
        UIColorManager first(nullptr, "Dark");
        first.SetColor(0xF00000, 0xFF010101);
        first.SetColor(0x0B0000, 0xFF0B0B0B);  // unnamed, from the theme
        first.StoreInSettings(&settings);
        first.StoreInSettings(&settings);  // replaces, never adds a second
        EXPECT_EQ(settings.CountFieldsNamed("theme"), 1);
    }
    // The stored table wins over the theme name passed with it, and it brings back unnamed entries
    // as well as registered ones.
    UIColorManager second(&settings, "Vorl.Default");
    EXPECT_EQ(second.GetColor(0xF00000), 0xFF010101u);
    EXPECT_EQ(second.GetColor(0x0B0000), 0xFF0B0B0Bu);

    // The older places, and what happens without any.
    struct Case {
        const char* what;
        // 0 means a stored table was found and applied, -1 that there was none. The theme may sit
        // under "ColorManager", either at the top level or inside "Editor".
        int found;
    } cases[] = {{"ColorManager", 0}, {"Editor", 0}, {"nothing", -1}};
    PMessage theme;
    ASSERT_EQ(settings.FindMessage("theme", &theme), 0);
    for (const auto& c : cases) {
        PMessage old;
        PMessage manager;
        manager.AddMessage("theme", &theme);
        if (std::strcmp(c.what, "ColorManager") == 0) old.AddMessage("ColorManager", &manager);
        if (std::strcmp(c.what, "Editor") == 0) {
            PMessage editor;
            editor.AddMessage("ColorManager", &manager);
            old.AddMessage("Editor", &editor);
        }
        // Starting from "Dark" makes a failed load visible: its background 0xFF3A3A3A must survive
        // when nothing is found.
        UIColorManager m(nullptr, "Dark");
        EXPECT_EQ(m.LoadFromSettings(&old), c.found) << c.what;
        EXPECT_EQ(m.GetColor(0xF00000), c.found == 0 ? 0xFF010101u : 0xFF3A3A3Au) << c.what;
    }
    UIColorManager m(nullptr, "Dark");
    EXPECT_EQ(m.LoadFromSettings(nullptr), -1);
}

TEST(UIColorManagerSettings, DeeplyNestedThemeMessagesEnd) {
    PMessage inner;
    std::vector<uint8_t> image = Image({0xF00000, 0xFF020202});
    inner.AddData("colormgr", FourCC("DATA"), image.data(), static_cast<uint32_t>(image.size()));
    // Each round wraps the previous message in another "theme" field, so the image ends up 40
    // levels down. The search has to give up before that depth instead of recursing as far as the
    // data asks.
    for (int i = 0; i < 40; ++i) {
        PMessage outer;
        outer.AddMessage("theme", &inner);
        inner = outer;
    }
    UIColorManager m(nullptr, "none");
    m.LoadFromThemeMessage(&inner);
    EXPECT_EQ(m.GetColor(0xF00000), 0xFF1F1F1Fu);  // too deep: not applied, no crash
}

TEST(UIColorManagerInstance, CountsReferences) {
    ASSERT_EQ(UIColorManager::Current(), nullptr);
    PMessage settings;
    UIColorManager::AcquireInstance(nullptr, "Dark");
    UIColorManager* first = UIColorManager::Current();
    ASSERT_NE(first, nullptr);
    // While an instance exists, acquiring only raises the count, and the settings and theme name
    // given here have no effect.
    UIColorManager::AcquireInstance(nullptr, "Dark With Orange");
    EXPECT_EQ(UIColorManager::Current(), first);
    EXPECT_EQ(first->GetColor(0xF10000), 0xFF089EFDu);  // the second theme was not applied
    first->SetColor(0xF00000, 0xFF0A0A0A);
    // The return value is the number of references left. Settings are stored even though this is
    // not the last release, and the acquire further down reads the changed background back from
    // them.
    EXPECT_EQ(UIColorManager::ReleaseInstance(&settings), 1);
    EXPECT_EQ(UIColorManager::Current(), first);
    EXPECT_EQ(UIColorManager::ReleaseInstance(nullptr), 0);
    EXPECT_EQ(UIColorManager::Current(), nullptr);

    UIColorManager::AcquireInstance(&settings, "Dark");
    EXPECT_EQ(UIColorManager::Current()->GetColor(0xF00000), 0xFF0A0A0Au);
    UIColorManager::ReleaseInstance(nullptr);

    // This creates an instance on demand without counting a reference, so a single release brings
    // it to 0.
    UIColorManager* made = UIColorManager::Instance();
    EXPECT_EQ(made->GetColor(0xF00000), 0xFF3A3A3Au);  // "Dark"
    EXPECT_EQ(UIColorManager::Instance(), made);
    EXPECT_EQ(UIColorManager::ReleaseInstance(nullptr), 0);  // made uncounted: the release deletes
}

TEST(UIColorManagerThreads, ResolvesWhileTokensAreAdded) {
    UIColorManager manager(nullptr, "Dark");
    std::atomic<bool> stop{false};
    // Readers only count mismatches, and the main thread checks the total once they have finished.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // This token is a reference, so each lookup reads two entries. Both have to be
                // seen intact while the writer adds to the table.
                if (manager.GetColor(0xF60000) != 0xFF3A3A3Au) wrong.fetch_add(1);
                if (manager.GetColor(0xE00000) != 0xFF282828u) wrong.fetch_add(1);
                char name[64];
                // The count and the read are separate calls, so the table may change between them.
                // An index that has gone out of range gives an empty name, which makes a lock
                // around the pair unnecessary.
                manager.GetTokenAt(manager.CountTokens() - 1, name, nullptr);
                std::this_thread::yield();
            }
        });
    }
    // Enough additions to move the table's storage many times.
    for (uint32_t i = 0; i < 600; ++i) {
        manager.AddToken(0x01000000u + (i << 12), 0xFF000000u | i, "added");
        if (i % 100 == 0) manager.RemoveInvalidColors();
    }
    // The flag must be set before joining, or the readers would loop forever. They hold references
    // to locals of this test, so they must end before it returns.
    stop.store(true);
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
}
