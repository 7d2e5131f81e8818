/*
 * Checks the built-in themes as raw images and then as applied to a manager, followed by saving
 * and loading theme files. The helpers walk an image directly, skipping the 4-byte magic and
 * stepping over 8-byte records, so the stored values are tested without the manager's own reader.
 * File tests write to a temporary path and compare resolved colours before and after. A refused
 * file has to leave the table exactly as it was.
 */
#include "ui/core/colors/UIThemes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ui/core/colors/UIColorManager.h"

namespace {

// Lists the tokens in image order. The bound at + 8 leaves out a partial record at the end, and
// copying the bytes avoids any demand on the alignment of the image.
std::vector<uint32_t> Tokens(std::span<const uint8_t> image) {
    std::vector<uint32_t> tokens;
    for (size_t at = 4; at + 8 <= image.size(); at += 8) {
        uint32_t t;
        std::memcpy(&t, image.data() + at, 4);
        tokens.push_back(t);
    }
    return tokens;
}

// The name must match exactly, including case. An unknown name gives an empty span, over which the
// loops in the other helpers do nothing.
std::span<const uint8_t> ThemeImage(const char* name) {
    for (const auto& theme : BuiltInThemes())
        if (std::strcmp(theme.name, name) == 0) return theme.image;
    return {};
}

uint32_t ValueIn(const char* theme, uint32_t token) {
    auto image = ThemeImage(theme);
    for (size_t at = 4; at + 8 <= image.size(); at += 8) {
        uint32_t t, v;
        std::memcpy(&t, image.data() + at, 4);
        std::memcpy(&v, image.data() + at + 4, 4);
        if (t == token) return v;
    }
    // Marks a token the theme does not list. No expected value in the tables equals it, so a
    // missing record fails the comparison.
    return 0xDEADBEEF;
}

// The environment variable takes precedence over the system's temporary folder. The folder is
// created if needed, but the file itself is not.
std::filesystem::path TempFile(const char* name) {
    const char* dir = std::getenv("VORL_TEMP_DIR");
    std::filesystem::path folder = dir != nullptr ? dir : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    return folder / name;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Truncating matters because the tests write several images to the same path, and a shorter
    // one must not keep the tail of a longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Returns resolved colours in table order, so two managers compare equal only if their entries
// also stand in the same order. Masking turns a numeric token such as 0x87FFFF into 0x870000,
// which resolves to the same number.
std::vector<uint32_t> Values(const UIColorManager& m) {
    std::vector<uint32_t> values;
    for (int i = 0; i < m.CountTokens(); ++i) {
        uint32_t token;
        m.GetTokenAt(i, nullptr, &token);
        values.push_back(m.GetColor(token & 0xFF0000));
    }
    return values;
}

}  // namespace

TEST(BuiltInThemes, NamesRecordCountsAndSizes) {
    struct Case {
        const char* name;
        size_t records;
    } cases[] = {
        {"Dark V5", 157},        {"Dark", 152},         {"Dark V4", 152}, {"Dark With Orange", 152},
        {"Pellin.Default", 106}, {"Vorl.Default", 103}, {"Desert", 152},  {"Corvid Dark", 152},
        {"Windy 10", 152},       {"OS Y Light", 152},
    };
    ASSERT_EQ(BuiltInThemes().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(BuiltInThemes()[i].name, cases[i].name);
        auto image = BuiltInThemes()[i].image;
        // With 157 records, for example, an image is 4 + 8 x 157 = 1260 bytes.
        EXPECT_EQ(image.size(), 4 + 8 * cases[i].records) << cases[i].name;
        EXPECT_TRUE(UIColorManager::IsThemeImage(image.data(), static_cast<int>(image.size())));
        std::vector<uint32_t> tokens = Tokens(image);
        EXPECT_EQ(std::set<uint32_t>(tokens.begin(), tokens.end()).size(), tokens.size())
            << cases[i].name << " lists a token twice";
    }
    // Comparing addresses shows that both names refer to the same bytes, not to two equal copies.
    EXPECT_EQ(ThemeImage("Dark").data(), ThemeImage("Dark V4").data());
}

TEST(BuiltInThemes, TokenOrderOfTheDarkSetAndItsVariants) {
    std::vector<uint32_t> dark = Tokens(ThemeImage("Dark"));
    EXPECT_EQ(dark.front(), 0xF00000u);
    EXPECT_EQ(dark[20], 0x87FFFFu);
    EXPECT_EQ(dark.back(), 0x3E0000u);
    for (const char* same : {"Dark With Orange", "Desert", "Corvid Dark", "Windy 10", "OS Y Light"})
        EXPECT_EQ(Tokens(ThemeImage(same)), dark) << same;
    // "Dark V5" inserts B1 after B0, AE and AF after A3, 24 after 23, and appends 35.
    std::vector<uint32_t> v5 = dark;
    // The token searched for must already be in the list, because a failed search would put the
    // insert position past the end. That is why AE goes in before AF, which is placed after it.
    auto after = [&v5](uint32_t at, uint32_t token) {
        v5.insert(std::find(v5.begin(), v5.end(), at) + 1, token);
    };
    after(0xB00000, 0xB10000);
    after(0xA30000, 0xAE0000);
    after(0xAE0000, 0xAF0000);
    after(0x230000, 0x240000);
    v5.push_back(0x350000);
    EXPECT_EQ(Tokens(ThemeImage("Dark V5")), v5);

    std::vector<uint32_t> vorl = Tokens(ThemeImage("Vorl.Default"));
    EXPECT_EQ(vorl[61], 0x860000u);
    EXPECT_EQ(vorl[62], 0x010000u);
    EXPECT_EQ(vorl.back(), 0x3A0000u);
}

TEST(BuiltInThemes, ValuesGivenForEachTheme) {
    struct Case {
        const char* theme;
        // These are stored words, not resolved colours. 0xF1024E, for instance, is a reference to
        // index F1 with modifier kind 02 and amount 0x4E.
        uint32_t token, value;
    } cases[] = {
        {"Vorl.Default", 0xF00000, 0xFF2F2F2F},
        {"Vorl.Default", 0xF70000, 0xF1024E},
        {"Vorl.Default", 0xEFFFFF, 3},
        {"Vorl.Default", 0xB10000, 0x30FFFFFF},
        {"Vorl.Default", 0x120000, 0x10014E},
        {"Vorl.Default", 0x240000, 0x290000},
        {"Vorl.Default", 0xF10000, 0xFF089EFD},
        {"Dark", 0xF00000, 0xFF3A3A3A},
        {"Dark", 0xEEFFFF, 2},
        {"Dark", 0x210000, 0x200134},
        {"Dark", 0x300000, 0xF0011A},
        {"Dark", 0x020000, 0x200000},
        {"Dark V5", 0x350000, 0x15FFFFFF},
        {"Dark V5", 0x240000, 0x2F0000},
        {"Dark V5", 0xB5FFFF, 0},
        {"Dark With Orange", 0xF10000, 0xFFFF8E00},
        {"Corvid Dark", 0xF10000, 0xFF3CBE27},
        {"Corvid Dark", 0xB6FFFF, 0},
        {"Pellin.Default", 0x84FFFF, 16},
        {"Pellin.Default", 0x020000, 0xFFFFF72B},
        {"Pellin.Default", 0x3CFFFF, 2},
        {"Desert", 0xF00000, 0xFFE7E4D8},
        {"Desert", 0x020000, 0xF00182},
        {"Windy 10", 0xB40000, 0xFFAEAEAE},
        {"OS Y Light", 0xE50000, 0xF10182},
        {"OS Y Light", 0xF40000, 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueIn(c.theme, c.token), c.value) << c.theme << " " << std::hex << c.token;
}

TEST(BuiltInThemes, ApplyingByName) {
    UIColorManager dark(nullptr, "none");
    dark.ApplyBuiltInTheme("Dark", false);
    // Of the 152 records in "Dark", 64 match registered tokens and the other 88 are appended.
    EXPECT_EQ(dark.CountTokens(), 67 + 88);  // unnamed entries for the tokens not registered
    UIColorManager dark4(nullptr, "none");
    dark4.ApplyBuiltInTheme("Dark V4", false);
    EXPECT_EQ(Values(dark4), Values(dark));

    UIColorManager m(nullptr, "none");
    // Names are case-sensitive. This one matches no theme, and like a null name it leaves the
    // defaults in place.
    m.ApplyBuiltInTheme("dark", false);
    m.ApplyBuiltInTheme(nullptr, false);
    EXPECT_EQ(m.CountTokens(), 67);
    EXPECT_EQ(m.GetColor(0xF00000), 0xFF1F1F1Fu);

    // onlyExisting keeps unnamed tokens and adds none.
    dark.SetColor(0x0B0000, 0xFF0B0B0B);
    dark.ApplyBuiltInTheme("Vorl.Default", true);
    EXPECT_EQ(dark.CountTokens(), 155);
    EXPECT_EQ(dark.GetColor(0x0B0000), 0xFF0B0B0Bu);
    EXPECT_EQ(dark.GetColor(0xF00000), 0xFF2F2F2Fu);

    // A theme that does not list a token leaves it as it was.
    UIColorManager v5(nullptr, "none");
    v5.SetColor(0xAE0000, 0xFF000001);
    v5.ApplyBuiltInTheme("Dark V5", false);
    v5.ApplyBuiltInTheme("Dark", false);
    // AE is listed by "Dark V5" but not by "Dark", so the value from the first theme remains.
    // Switching themes therefore does not reset the table.
    EXPECT_EQ(v5.GetColor(0xAE0000), 0xFFED4B4Bu);
}

TEST(ThemeFiles, RoundTrip) {
    std::filesystem::path path = TempFile("RoundTrip.Theme");
    UIColorManager source(nullptr, "Dark V5");
    source.SetColor(0xF00000, 0xFF123456);
    ASSERT_EQ(source.SaveThemeFile(path.string().c_str()), 0);
    EXPECT_EQ(std::filesystem::file_size(path),
              static_cast<uintmax_t>(4 + 8 * source.CountTokens()));

    UIColorManager target(nullptr, "none");
    ASSERT_EQ(target.LoadThemeFile(path.string().c_str()), 0);
    // Loading fills a table that already holds the defaults. The count and order must still come
    // out like the source, unnamed entries included.
    EXPECT_EQ(target.CountTokens(), source.CountTokens());
    EXPECT_EQ(Values(target), Values(source));
    std::filesystem::remove(path);
}

TEST(ThemeFiles, LegacyAndEmptyImages) {
    std::filesystem::path path = TempFile("Legacy.Theme");
    std::vector<uint8_t> legacy;
    auto put = [&legacy](uint32_t w) {
        for (int i = 0; i < 4; ++i) legacy.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    // Without the magic, each record takes 12 bytes and the middle word is skipped, whatever it
    // contains.
    put(0xF00000), put(0xABCDEF), put(0xFF010101);
    put(0x450000), put(0), put(0xFF454545);
    WriteBytes(path, legacy);
    UIColorManager m(nullptr, "none");
    EXPECT_EQ(m.LoadThemeFile(path.string().c_str()), 0);
    EXPECT_EQ(m.GetColor(0xF00000), 0xFF010101u);
    EXPECT_EQ(m.GetColor(0x450000), 0xFF454545u);

    WriteBytes(path, {0x56, 0x34, 0x63, 0x73});  // only the magic
    UIColorManager plain(nullptr, "none");
    // An image with no records counts as a successful load that changes nothing, whereas an empty
    // file is refused further down.
    EXPECT_EQ(plain.LoadThemeFile(path.string().c_str()), 0);
    EXPECT_EQ(plain.CountTokens(), 67);
    std::filesystem::remove(path);
}

TEST(ThemeFiles, HostileFilesAreRefusedWithoutChangingTheColours) {
    std::filesystem::path path = TempFile("Hostile.Theme");
    // 240 bytes divide evenly into 20 legacy records of 12, so the length alone cannot give the
    // text away. It has to be refused for its contents.
    std::vector<uint8_t> text(240);
    const char* words = "This is not a theme but a letter of some length, long enough. ";
    // The sentence is 62 characters long, so the index wraps before reaching the terminating zero.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(words[i % 62]);
    std::vector<uint8_t> magicThenJunk = {0x56, 0x34, 0x63, 0x73, 0x00, 0x00, 0xF0,
                                          0x07, 1,    2,    3,    4,    5};  // partial record
    // Read low byte first, the token is 0x00F01200. Its low half is neither 0x0000 nor 0xFFFF, the
    // two forms a stored token takes.
    std::vector<uint8_t> badToken = {0x56, 0x34, 0x63, 0x73, 0x00, 0x12, 0xF0, 0x00, 1, 2, 3, 4};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"text read as legacy records", text},
        {"partial record after the magic", magicThenJunk},
        {"token outside the token form", badToken},
        {"empty file", {}},
        {"three bytes", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        UIColorManager m(nullptr, "Dark");
        std::vector<uint32_t> before = Values(m);
        // Loading a file is stricter than applying an image from memory, which takes the whole
        // records and ignores a remainder. The values and the count are compared afterwards to
        // show that no record was applied before the refusal.
        EXPECT_EQ(m.LoadThemeFile(path.string().c_str()), -1) << c.what;
        EXPECT_EQ(Values(m), before) << c.what;
        EXPECT_EQ(m.CountTokens(), static_cast<int>(before.size())) << c.what;
    }

    UIColorManager m(nullptr, "Dark");
    EXPECT_EQ(m.LoadThemeFile((path.string() + ".missing").c_str()), -1);
    EXPECT_EQ(m.LoadThemeFile(path.parent_path().string().c_str()), -1);  // a folder
    EXPECT_EQ(m.LoadThemeFile(nullptr), -1);
    // Over 4 MB: not read.
    std::vector<uint8_t> huge(0x400000 + 4, 0);
    huge[0] = 0x56, huge[1] = 0x34, huge[2] = 0x63, huge[3] = 0x73;
    WriteBytes(path, huge);
    EXPECT_EQ(m.LoadThemeFile(path.string().c_str()), -1);
    std::filesystem::remove(path);
}

TEST(ThemeFiles, FailedWritesAreReported) {
    UIColorManager m(nullptr, "Dark");
    std::filesystem::path folder = TempFile("ThemeFolder");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(m.SaveThemeFile(folder.string().c_str()), -1);  // a folder cannot be written
    // The parent folder does not exist, and saving does not create it.
    EXPECT_EQ(m.SaveThemeFile((folder / "missing" / "x.Theme").string().c_str()), -1);
    EXPECT_EQ(m.SaveThemeFile(nullptr), -1);
    // This device exists on Linux. It can be opened, but writes fail for lack of space, so the
    // error appears only when data is written or flushed and saving has to check for it there.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(m.SaveThemeFile("/dev/full"), -1);  // a device with no room
    }
}

TEST(BuiltInThemes, LightThemesDifferFromDarkInMostRecords) {
    auto dark = ThemeImage("Dark");
    for (const char* light : {"Desert", "Windy 10", "OS Y Light"}) {
        auto image = ThemeImage(light);
        // Equal sizes matter because the loop uses one offset for both images. The token order is
        // the same in these themes, so each offset compares values of the same token.
        ASSERT_EQ(image.size(), dark.size());
        int differing = 0;
        for (size_t at = 4; at + 8 <= image.size(); at += 8)
            differing += std::memcmp(image.data() + at + 4, dark.data() + at + 4, 4) != 0;
        // Only the value words are compared, and between 71 and 76 of the 152 may differ. An
        // accidental edit of a theme image that moves the count out of this range fails here.
        EXPECT_GE(differing, 71) << light;
        EXPECT_LE(differing, 76) << light;
    }
}
