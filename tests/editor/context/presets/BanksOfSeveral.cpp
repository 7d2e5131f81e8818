// Banks that hold several presets (upload banks, older banks, banks put together by hand):
// one of their presets saved, renamed or deleted, then the folder read by a new store as
// at the next start. Every other preset of the bank is still there, and so is whatever
// else the bank held.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/context/presets/PresetDB.h"
#include "tests/editor/context/presets/PresetBankFiles.h"

using namespace presettest;
namespace fs = std::filesystem;

namespace {

SynthPreset* Find(PresetDB& db, const char* name) {
    return const_cast<SynthPreset*>(Named(db, name));
}

// A bank of one container around records of these names, each with the sound name + "-sound"
// and an id of its own.
PBuffer Trio(const std::vector<std::string>& names) {
    PBuffer payload;
    uint64_t id = 0x700000001ull;
    for (const std::string& name : names) {
        AppendRecord(payload, {Text("name", name.c_str()), ULongLong("id", id++)}, name + "-sound");
    }
    PBuffer bank;
    AppendContainer(bank, payload);
    return bank;
}

// (name, file, sound or its length) of every listed preset, in list order.
std::vector<std::string> Listing(const PresetDB& db) {
    std::vector<std::string> rows;
    for (const SynthPreset* preset : db.Presets()) {
        const std::string sound = SoundText(preset);
        rows.push_back(std::string(preset->name.String()) + " in " + preset->fileName.String() +
                       ": " +
                       (sound.size() <= 40 ? sound : std::to_string(sound.size()) + " bytes"));
    }
    return rows;
}

void SetSound(SynthPreset* preset, const std::string& sound) {
    preset->soundData = PBuffer();
    preset->soundData.WriteBytes(sound.data(), static_cast<int32_t>(sound.size()));
}

}  // namespace

// Each change is made to the middle preset, then a second change to the last one: a
// record taken out of the bank moves the records after it, and the store must still find
// each preset's own.
TEST(BanksOfSeveral, AChangeToOnePresetKeepsEveryOtherPresetOfItsBank) {
    struct Case {
        const char* what;
        std::function<int32_t(PresetDB&, SynthPreset*)> change;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"saved",
         [](PresetDB& db, SynthPreset* b) {
             SetSound(b, "B-edited");
             return db.WriteBankFile(b, b->folder);
         },
         {"A in Trio.vorl: A-sound", "B in Trio.vorl: B-edited", "C in Trio.vorl: C-edited"}},
        {"renamed",
         [](PresetDB& db, SynthPreset* b) {
             b->name = "Bee";
             return db.RenameBankFile(b, "Bee.vorl");
         },
         {"A in Trio.vorl: A-sound", "Bee in Bee.vorl: B-sound", "C in Trio.vorl: C-edited"}},
        {"deleted",
         [](PresetDB& db, SynthPreset* b) { return db.DeletePreset(b); },
         {"A in Trio.vorl: A-sound", "C in Trio.vorl: C-edited"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root =
            TestFolder::OfCurrentTest().Path() + "/" + std::to_string(&c - cases) + "/Presets";
        WriteFile(root + "/Trio.vorl", Trio({"A", "B", "C"}));
        {
            PresetDB db(root.c_str());
            ASSERT_EQ(db.Presets().CountItems(), 3);
            ASSERT_EQ(c.change(db, Find(db, "B")), 0) << db.SaveError().String();
            SynthPreset* last = Find(db, "C");
            SetSound(last, "C-edited");
            ASSERT_EQ(db.WriteBankFile(last, last->folder), 0) << db.SaveError().String();
            EXPECT_EQ(Listing(db), c.listed);
        }
        PresetDB again(root.c_str());
        EXPECT_EQ(Listing(again), c.listed);
        EXPECT_EQ(again.RefusedCount(), 0);
    }
}

// Deleting the presets of a bank one by one leaves the file until the last one goes.
TEST(BanksOfSeveral, DeletingEveryPresetOfABankDeletesItsFile) {
    const std::string root = PresetsRoot();
    WriteFile(root + "/Trio.vorl", Trio({"A", "B", "C"}));
    PresetDB db(root.c_str());
    for (const char* name : {"C", "A"}) {
        ASSERT_EQ(db.DeletePreset(Find(db, name)), 0);
        EXPECT_TRUE(fs::exists(root + "/Trio.vorl")) << name;
    }
    {
        PresetDB between(root.c_str());
        EXPECT_EQ(Listing(between), (std::vector<std::string>{"B in Trio.vorl: B-sound"}));
    }
    ASSERT_EQ(db.DeletePreset(Find(db, "B")), 0);
    EXPECT_FALSE(fs::exists(root + "/Trio.vorl"));
    EXPECT_TRUE(db.Presets().IsEmpty());
}

// What the store reads but does not list stays in the bank too: a record it never lists,
// an older record that takes the rest of the file, and bytes after a damaged container.
TEST(BanksOfSeveral, WhatABankHoldsBesideItsListedPresetsIsKept) {
    const std::string root = PresetsRoot();
    PBuffer payload;
    AppendRecord(payload, {Text("name", "A"), ULongLong("id", 0x700000001ull)}, "A-sound");
    AppendRecord(payload,
                 {Text("name", "Hidden"), Text("auth", "Hidden Author"),
                  ULongLong("tags", kPresetTagNeverListed)},
                 "hidden");
    AppendRecord(payload, {Text("name", "B"), ULongLong("id", 0x700000002ull)}, "B-sound");
    PBuffer legacy;
    AppendLegacyRecord(legacy, {Text("name", "Old"), ULongLong("id", 0x700000003ull)},
                       "old-sound-to-the-end");
    PBuffer bank;
    AppendContainer(bank, payload);
    AppendContainer(bank, legacy);
    // A container whose stream is damaged, and what follows it: never read, but the user's.
    const std::string damaged = std::string("001A") + std::string("\x10\0\0\0\x08\0\0\0", 8) +
                                "garbage!" + "and the rest of the file";
    AppendBytes(bank, damaged);
    WriteFile(root + "/Mixed.vorl", bank);

    const std::vector<std::string> before = {"A in Mixed.vorl: A-sound",
                                             "B in Mixed.vorl: B-edited",
                                             "Old in Mixed.vorl: old-sound-to-the-end"};
    {
        PresetDB db(root.c_str());
        ASSERT_EQ(db.Presets().CountItems(), 3);
        SynthPreset* b = Find(db, "B");
        SetSound(b, "B-edited");
        ASSERT_EQ(db.WriteBankFile(b, b->folder), 0) << db.SaveError().String();
        // The older record, after the record the store never lists.
        SynthPreset* old = Find(db, "Old");
        old->note = "noted";
        ASSERT_EQ(db.WriteBankFile(old, old->folder), 0);
        EXPECT_EQ(Listing(db), before);
    }
    PresetDB again(root.c_str());
    EXPECT_EQ(Listing(again), before);
    EXPECT_TRUE(Named(again, "Old")->note == "noted");
    // The record never listed was read again: its author is known.
    bool hiddenAuthor = false;
    for (const PString* author : again.Authors()) hiddenAuthor |= *author == "Hidden Author";
    EXPECT_TRUE(hiddenAuthor);
    // The damaged part is still at the end of the file, byte for byte.
    PBuffer file;
    ASSERT_EQ(file.LoadFromFile((root + "/Mixed.vorl").c_str()), 0);
    const std::string bytes(reinterpret_cast<const char*>(file.data),
                            static_cast<size_t>(file.size));
    ASSERT_GE(bytes.size(), damaged.size());
    EXPECT_EQ(bytes.substr(bytes.size() - damaged.size()), damaged);
}

// Saving a new preset whose file name is a bank of several presets: one of the same name
// in the bank is replaced, any other name joins the bank; the others stay.
TEST(BanksOfSeveral, SavingUnderABanksNameReplacesOnlyThePresetOfThatName) {
    const std::string root = PresetsRoot();
    const std::string local = root + "/" + PresetDB::kLocalPresetsFolder;
    WriteFile(local + "/Trio.vorl", Trio({"A", "Trio", "C"}));
    {
        PresetDB db(root.c_str());
        for (const char* sound : {"first", "second"}) {
            SynthPreset record;
            record.name = "Trio";
            SetSound(&record, sound);
            ASSERT_EQ(db.SavePreset(&record, "", nullptr), 0) << db.SaveError().String();
        }
        EXPECT_EQ(db.Presets().CountItems(), 3);
    }
    // A bank of several presets none of which has the name takes the new one beside them.
    WriteFile(local + "/Duo.vorl", Trio({"D", "E"}));
    {
        PresetDB db(root.c_str());
        SynthPreset record;
        record.name = "Duo";
        SetSound(&record, "new");
        ASSERT_EQ(db.SavePreset(&record, "", nullptr), 0);
    }
    PresetDB again(root.c_str());
    EXPECT_EQ(Listing(again),
              (std::vector<std::string>{"A in Trio.vorl: A-sound", "C in Trio.vorl: C-sound",
                                        "D in Duo.vorl: D-sound", "Duo in Duo.vorl: new",
                                        "E in Duo.vorl: E-sound", "Trio in Trio.vorl: second"}));
}

// A rename onto a file that no listed preset came from: a bank the store left out is not
// written over, nor given a preset it would not list at the next start; the message says
// why. A file put there after the start takes the preset beside what it holds.
TEST(BanksOfSeveral, ARenameOntoABankNotListedKeepsThatBank) {
    const std::string root = PresetsRoot();
    WriteFile(root + "/Mine.vorl", Trio({"Mine"}));
    // Its one preset takes more memory than the allowance gives a bank.
    PBuffer big;
    AppendRecord(big, {Text("name", "Big")}, std::string(100000, 'b'));
    PBuffer bank;
    AppendContainer(bank, big);
    WriteFile(root + "/Big.vorl", bank);
    PresetDB::Allowances allowances;
    allowances.bankMemoryBytes = 50000;
    {
        PresetDB db(root.c_str(), allowances);
        ASSERT_EQ(db.Presets().CountItems(), 1);
        SynthPreset* mine = Find(db, "Mine");
        EXPECT_EQ(db.RenameBankFile(mine, "Big.vorl"), -1);
        EXPECT_EQ(
            db.SaveError().String(),
            "The bank was not read whole, so it takes no more presets: " + root + "/Big.vorl");
        EXPECT_TRUE(mine->fileName == "Mine.vorl");
        // Put there while the store was open.
        WriteFile(root + "/Late.vorl", Trio({"Late"}));
        ASSERT_EQ(db.RenameBankFile(mine, "Late.vorl"), 0) << db.SaveError().String();
        EXPECT_FALSE(fs::exists(root + "/Mine.vorl"));
    }
    PresetDB wide(root.c_str());
    EXPECT_EQ(Listing(wide), (std::vector<std::string>{"Big in Big.vorl: 100000 bytes",
                                                       "Late in Late.vorl: Late-sound",
                                                       "Mine in Late.vorl: Mine-sound"}));
}
