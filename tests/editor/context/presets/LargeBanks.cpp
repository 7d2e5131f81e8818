// Large banks of real presets: a bank of 12,000 small presets and one that unpacks to just
// under the allowance are listed whole; one over it is listed as far as it fits, named in
// the message, and the favourites of its unread presets stay in "User.db".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/context/presets/PresetDB.h"
#include "tests/editor/context/presets/PresetBankFiles.h"

using namespace presettest;
namespace fs = std::filesystem;

namespace {

std::string Sound(int32_t bytes) {
    std::string sound(static_cast<size_t>(bytes), '\0');
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<char>(i * 7);
    return sound;
}

// A record as the program writes it: every key, and the sound.
void AppendPreset(PBuffer& dest, int32_t n, const std::string& sound) {
    const std::string name = "Preset " + std::to_string(n);
    AppendRecord(dest,
                 {Text("name", name.c_str()), ULongLong("id", 0x900000000ull + n), Long("flgs", 8),
                  ULong("inst", 0x400), ULongLong("tags", 0x2000), Text("auth", "Ann"),
                  Text("note", ""), Long("vers", 0x154)},
                 sound);
}

std::set<std::pair<uint64_t, uint32_t>> UserEntries(const std::string& root) {
    std::set<std::pair<uint64_t, uint32_t>> entries;
    PBuffer bytes;
    if (bytes.LoadFromFile((root + "/User.db").c_str()) != 0) return entries;
    bytes.position = 0;
    while (bytes.Remaining() >= 12) {
        uint64_t id = 0;
        uint32_t flags = 0;
        bytes.ReadUInt64(id).ReadUInt32(flags);
        entries.emplace(id, flags);
    }
    return entries;
}

void WriteUserEntries(const std::string& root,
                      const std::vector<std::pair<uint64_t, uint32_t>>& entries) {
    PBuffer bytes;
    for (const auto& [id, flags] : entries) bytes.WriteUInt64(id).WriteUInt32(flags);
    WriteFile(root + "/User.db", bytes);
}

}  // namespace

TEST(LargeBanks, TwelveThousandSmallPresetsAreListedWhole) {
    const std::string root = PresetsRoot();
    PBuffer payload;
    ASSERT_TRUE(payload.Reserve(16 << 20, 0));
    const std::string sound = Sound(1100);
    for (int32_t n = 0; n < 12000; ++n) AppendPreset(payload, n, sound);
    ASSERT_GT(payload.position, 14 << 20);
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(root + "/Twelve Thousand.vorl", bank);
    {
        PresetDB db(root.c_str());
        EXPECT_EQ(db.Presets().CountItems(), 12000);
        EXPECT_EQ(db.RefusedCount(), 0) << db.RefusalMessage().String();
        // One of them saved: the bank keeps the other 11,999.
        SynthPreset* edited = nullptr;
        for (SynthPreset* preset : db.Presets()) {
            if (preset->name == "Preset 6000") edited = preset;
        }
        ASSERT_NE(edited, nullptr);
        edited->soundData = PBuffer();
        edited->soundData.WriteBytes("edited", 6);
        ASSERT_EQ(db.WriteBankFile(edited, edited->folder), 0) << db.SaveError().String();
    }
    PresetDB again(root.c_str());
    EXPECT_EQ(again.Presets().CountItems(), 12000);
    for (const SynthPreset* preset : again.Presets()) {
        EXPECT_EQ(SoundText(preset), preset->name == "Preset 6000" ? "edited" : sound)
            << preset->name.String();
    }
}

// The file's own bytes are not added to what it unpacks to: a bank of 1,500 sounds of
// 22 KB and one more that unpacks to 31.99 MiB is listed whole.
TEST(LargeBanks, ABankThatUnpacksToJustUnderTheAllowanceIsListedWhole) {
    const std::string root = PresetsRoot();
    const int64_t allowance = PresetDB::Allowances().bankBytes;
    PBuffer payload;
    ASSERT_TRUE(payload.Reserve(static_cast<int32_t>(allowance), 0));
    const std::string sound = Sound(22000);
    for (int32_t n = 0; n < 1500; ++n) AppendPreset(payload, n, sound);
    const int64_t target = allowance - (10 << 10);
    PBuffer last;
    AppendPreset(last, 1500, "");
    AppendPreset(payload, 1500,
                 Sound(static_cast<int32_t>(target - payload.position - last.position)));
    ASSERT_EQ(payload.position, target);
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(root + "/Large.vorl", bank);
    PresetDB db(root.c_str());
    EXPECT_EQ(db.Presets().CountItems(), 1501);
    EXPECT_EQ(db.RefusedCount(), 0) << db.RefusalMessage().String();
}

// A bank whose presets take more than its allowance: those that fit are listed, the
// message names the bank and why, and "User.db" keeps the marks of the presets left out,
// as it keeps those of a bank refused unread, when the store closes.
TEST(LargeBanks, TheFavouritesOfPresetsLeftOutStayInUserDatabase) {
    const std::string root = PresetsRoot();
    PBuffer payload;
    const std::string sound = Sound(2000);
    for (int32_t n = 0; n < 200; ++n) AppendPreset(payload, n, sound);
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(root + "/Many.vorl", bank);
    // A bank over the file allowance, refused unread.
    PBuffer huge;
    AppendPreset(huge, 500, Sound(1100000));
    WriteFile(root + "/Huge.vorl", huge);
    const uint64_t base = 0x900000000ull;
    const std::vector<std::pair<uint64_t, uint32_t>> marks = {
        {base + 1, 9}, {base + 3, 9}, {base + 150, 9}, {base + 199, 11}, {base + 500, 9}};
    WriteUserEntries(root, marks);

    PresetDB::Allowances allowances;
    allowances.bankBytes = 1 << 20;
    allowances.bankMemoryBytes = 800 << 10;
    {
        PresetDB db(root.c_str(), allowances);
        const int32_t listed = db.Presets().CountItems();
        ASSERT_GT(listed, 0);
        // As many as their memory allows: about 2 KB of sound, 3 KB of the rest and the
        // browser's row each.
        const int64_t each = PresetDB::MemoryOf(*db.Presets().ItemAt(0));
        EXPECT_GT(each, 2000 + PresetDB::kBrowserRowBytes);
        EXPECT_LT(each, 2000 + PresetDB::kBrowserRowBytes + 4000);
        EXPECT_NEAR(listed, allowances.bankMemoryBytes / each, 1);
        const std::string message = Unwrapped(db.RefusalMessage());
        EXPECT_NE(message.find(root + "/Many.vorl\n(a bank whose presets take over 800 KiB in " +
                               "memory, the first " + std::to_string(listed) +
                               " listed, the rest not read)"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(root + "/Huge.vorl\n(a bank over 1 MiB, not read)"),
                  std::string::npos)
            << message;
        // The listed ones have their marks.
        for (const SynthPreset* preset : db.Presets()) {
            const bool marked = preset->id == base + 1 || preset->id == base + 3;
            EXPECT_EQ((preset->flags & kPresetFavourite) != 0, marked) << preset->name.String();
        }
    }
    EXPECT_EQ(UserEntries(root),
              (std::set<std::pair<uint64_t, uint32_t>>(marks.begin(), marks.end())));

    // A mark the user takes away goes; the others stay.
    {
        PresetDB db(root.c_str(), allowances);
        for (SynthPreset* preset : db.Presets()) {
            if (preset->id == base + 3) preset->flags &= ~kPresetFavourite;
        }
    }
    EXPECT_EQ(UserEntries(root),
              (std::set<std::pair<uint64_t, uint32_t>>{
                  {base + 1, 9}, {base + 150, 9}, {base + 199, 11}, {base + 500, 9}}));
}
