// The preset store over its folder: which folders are read, saving and deleting bank
// files, and the favourites in "User.db", each seen again by a new store as the next
// start would see it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "editor/context/presets/PresetDB.h"
#include "tests/editor/context/presets/PresetBankFiles.h"
#include "tests/support/FilePermissions.h"

using namespace presettest;
namespace fs = std::filesystem;

namespace {

void WriteBank(const std::string& path, const char* name, uint64_t id = 0) {
    PBuffer payload;
    if (id != 0) {
        AppendRecord(payload, {Text("name", name), ULongLong("id", id)});
    } else {
        AppendRecord(payload, {Text("name", name)});
    }
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(path, bank);
}

// A record as the editor hands it over: sound flattened, not yet saved.
void MakeRecord(SynthPreset& record, const char* name, const char* sound) {
    record.name = name;
    record.flags = kPresetUser;
    AppendBytes(record.soundData, sound);
}

}  // namespace

TEST(PresetStore, FoldersAreReadTwelveLevelsDownIntoATreeOfNodes) {
    const std::string root = PresetsRoot();
    std::string folder = root;
    for (int depth = 1; depth <= 13; ++depth) {
        folder += "/L" + std::to_string(depth);
        WriteBank(folder + "/Depth" + std::to_string(depth) + ".vorl",
                  ("Depth " + std::to_string(depth)).c_str());
    }
    PresetDB db(root.c_str());
    EXPECT_NE(Named(db, "Depth 12"), nullptr);
    EXPECT_EQ(Named(db, "Depth 13"), nullptr);
    EXPECT_EQ(db.Presets().CountItems(), 12);

    // Each preset sits in the node of its folder, one level below the one before.
    const SynthPreset* deepest = Named(db, "Depth 12");
    int32_t levels = 0;
    for (const PresetNode* node = deepest->folder; node != db.RootNode(); node = node->parent) {
        ASSERT_NE(node, nullptr);
        ++levels;
    }
    EXPECT_EQ(levels, 12);
    EXPECT_EQ(db.FindNode((root + "/L1/L2").c_str()), Named(db, "Depth 2")->folder);
    EXPECT_EQ(db.FindNode((root + "/L1/L").c_str()), nullptr);
    EXPECT_EQ(db.FindNode("/elsewhere/L1"), nullptr);
}

TEST(PresetStore, FavouritesComeBackFromUserDatabaseEntries) {
    const std::string root = PresetsRoot();
    WriteBank(root + "/A.vorl", "A", 0x100000001ull);
    WriteBank(root + "/B.vorl", "B", 0x100000002ull);
    // Entries of 12 bytes: id, flags. Only bits 0 and 1 count.
    auto database = [](std::initializer_list<std::pair<uint64_t, uint32_t>> entries, int extra) {
        PBuffer bytes;
        for (const auto& [id, flags] : entries) bytes.WriteUInt64(id).WriteUInt32(flags);
        for (int i = 0; i < extra; ++i) bytes.WriteUInt8(0xFF);
        return bytes;
    };
    struct Case {
        const char* what;
        PBuffer bytes;
        uint32_t flagsA;
        uint32_t flagsB;
    } cases[] = {
        {"two entries", database({{0x100000001ull, 0x1 | 0x10}, {0x100000002ull, 0x2}}, 0),
         kPresetUser | kPresetFavourite, kPresetUser | kPresetShared},
        {"20 bytes: the first entry only", database({{0x100000002ull, 0x3}}, 8), kPresetUser,
         kPresetUser | kPresetFavourite | kPresetShared},
        {"8 bytes: nothing", database({}, 8), kPresetUser, kPresetUser},
        {"unknown ids", database({{0x999ull, 0x3}}, 0), kPresetUser, kPresetUser},
    };
    for (Case& c : cases) {
        WriteFile(root + "/User.db", c.bytes);
        PresetDB db(root.c_str());
        EXPECT_EQ(Named(db, "A")->flags, c.flagsA) << c.what;
        EXPECT_EQ(Named(db, "B")->flags, c.flagsB) << c.what;
    }
}

TEST(PresetStore, TheStoreWritesTheFavouritesItKeepsAtTheEnd) {
    const std::string root = PresetsRoot();
    WriteBank(root + "/A.vorl", "A", 0x100000001ull);
    WriteBank(root + "/B.vorl", "B", 0x100000002ull);
    WriteBank(root + "/C.vorl", "C", 0x100000003ull);
    {
        PresetDB db(root.c_str());
        const_cast<SynthPreset*>(Named(db, "A"))->flags |= kPresetFavourite;
        // Shared counts only for user presets.
        const_cast<SynthPreset*>(Named(db, "B"))->flags |= kPresetShared;
        SynthPreset* c = const_cast<SynthPreset*>(Named(db, "C"));
        c->flags = (c->flags & ~kPresetUser) | kPresetShared | kPresetFactory;
    }
    EXPECT_EQ(fs::file_size(root + "/User.db"), 24u);
    PresetDB db(root.c_str());
    EXPECT_EQ(Named(db, "A")->flags, kPresetUser | kPresetFavourite);
    EXPECT_EQ(Named(db, "B")->flags, kPresetUser | kPresetShared);
    EXPECT_EQ(Named(db, "C")->flags, kPresetUser);
}

TEST(PresetStore, SavingOverANameReplacesThatPresetWithANewId) {
    const std::string root = PresetsRoot();
    uint64_t firstId = 0;
    uint64_t secondId = 0;
    {
        PresetDB db(root.c_str());
        SynthPreset record;
        MakeRecord(record, "Warm Pad", "first");
        ASSERT_EQ(db.SavePreset(&record, "", &firstId), 0);
        EXPECT_EQ(record.id, firstId);
        EXPECT_EQ(firstId >> 32, kMachine);
        SynthPreset other;
        MakeRecord(other, "Bright Lead", "other");
        ASSERT_EQ(db.SavePreset(&other, "", nullptr), 0);
        // Kept sorted by name.
        EXPECT_EQ(Names(db), (std::vector<std::string>{"Bright Lead", "Warm Pad"}));

        SynthPreset again;
        MakeRecord(again, "Warm Pad", "second");
        again.note = "replaced";
        ASSERT_EQ(db.SavePreset(&again, "", &secondId), 0);
        EXPECT_NE(secondId, firstId);
        EXPECT_EQ(db.Presets().CountItems(), 2);
        const SynthPreset* stored = Named(db, "Warm Pad");
        EXPECT_EQ(stored->id, secondId);
        EXPECT_EQ(SoundText(stored), "second");
        EXPECT_EQ(stored->folder, db.GetLocalPresetsNode());
    }
    EXPECT_EQ(FilesBelow(root),
              (std::vector<std::string>{"Local Presets/Bright Lead.vorl",
                                        "Local Presets/Warm Pad.vorl", "User.db"}));
    PresetDB db(root.c_str());
    const SynthPreset* read = Named(db, "Warm Pad");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id, secondId);
    EXPECT_TRUE(read->note == "replaced");
    EXPECT_EQ(SoundText(read), "second");
    // Identifiers made after a restart follow the stored ones.
    EXPECT_GT(db.NewPresetId(), secondId);
}

TEST(PresetStore, NamesThatLookLikePathsStayFileNamesInTheFolder) {
    const std::string root = PresetsRoot();
    const char* names[] = {"../../Escape", "a/b",    "..\\..\\Up", "..",
                           "Sub/../../x",  "What?*", ".hidden",    ""};
    {
        PresetDB db(root.c_str());
        for (const char* name : names) {
            SynthPreset record;
            MakeRecord(record, name, name);
            EXPECT_EQ(db.SavePreset(&record, (root + "/Mine").c_str(), nullptr), 0) << name;
            EXPECT_EQ(record.fileName.Contains('/'), false) << name;
        }
    }
    // Nothing outside the root, nothing in a folder of its own.
    EXPECT_EQ(FilesBelow(TestFolder::OfCurrentTest().Path()).size(), std::size(names) + 1);
    for (const std::string& file : FilesBelow(root)) {
        if (file == "User.db") continue;
        EXPECT_EQ(file.rfind("Mine/", 0), 0u) << file;
        EXPECT_EQ(file.find('/', 5), std::string::npos) << file;
    }
    PresetDB db(root.c_str());
    for (const char* name : names) {
        const SynthPreset* read = Named(db, name);
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(SoundText(read), name);
    }
}

TEST(PresetStore, FoldersOutsideTheRootAreRefused) {
    const std::string root = PresetsRoot();
    const std::string outside[] = {
        "/tmp",           root + "/..",     root + "/../Elsewhere", root + "/Mine/../../Elsewhere",
        root + "Sibling", root + "/./Mine", root + "//Mine",        "relative/Mine",
    };
    PresetDB db(root.c_str());
    for (const std::string& folder : outside) {
        SynthPreset record;
        MakeRecord(record, "Stray", "x");
        uint64_t id = 0;
        EXPECT_EQ(db.SavePreset(&record, folder.c_str(), &id), -1) << folder;
        EXPECT_EQ(id, 0u) << folder;
        EXPECT_EQ(db.GetOrCreateNode(folder.c_str()), nullptr) << folder;
    }
    EXPECT_EQ(db.Presets().CountItems(), 0);
    EXPECT_EQ(FilesBelow(TestFolder::OfCurrentTest().Path()), std::vector<std::string>{});
    // Without a root there is nowhere to save.
    PresetDB rootless("");
    SynthPreset record;
    MakeRecord(record, "Stray", "x");
    EXPECT_EQ(rootless.SavePreset(&record, "", nullptr), -1);
}

TEST(PresetStore, DeletingRemovesTheFileOrKeepsThePresetListed) {
    const std::string root = PresetsRoot();
    WriteBank(root + "/User/Mine.vorl", "Mine");
    WriteBank(root + "/User/Gone.vorl", "Gone");
    WriteBank(root + "/User/Stays.vorl", "Stays");
    PBuffer factory;
    AppendRecord(factory, {Text("name", "Factory"), Text("auth", "Factory Preset")});
    PBuffer bank;
    AppendContainer(bank, factory);
    WriteFile(root + "/Factory.vorl", bank);
    {
        PresetDB db(root.c_str());
        auto preset = [&db](const char* name) { return const_cast<SynthPreset*>(Named(db, name)); };
        EXPECT_EQ(db.DeletePreset(preset("Mine")), 0);
        EXPECT_FALSE(fs::exists(root + "/User/Mine.vorl"));
        // A file already gone counts as deleted.
        fs::remove(root + "/User/Gone.vorl");
        EXPECT_EQ(db.DeletePreset(preset("Gone")), 0);
        EXPECT_EQ(db.DeletePreset(preset("Factory")), -1);
        SynthPreset* unsaved = db.NewPreset();
        EXPECT_EQ(db.DeletePreset(unsaved), -1);
        delete unsaved;
        // A file that cannot be removed keeps its preset: it would be back at the next start.
        FilePermissionsBind bind;
        if (bind.Binding()) {
            fs::permissions(root + "/User", fs::perms::owner_write, fs::perm_options::remove);
            EXPECT_EQ(db.DeletePreset(preset("Stays")), -1);
            EXPECT_NE(Named(db, "Stays"), nullptr);
            fs::permissions(root + "/User", fs::perms::owner_write, fs::perm_options::add);
        }
        EXPECT_EQ(Names(db), (std::vector<std::string>{"Factory", "Stays"}));
        EXPECT_TRUE(fs::exists(root + "/Factory.vorl"));
    }
    PresetDB db(root.c_str());
    EXPECT_EQ(Names(db), (std::vector<std::string>{"Factory", "Stays"}));
}

// A save stopped between writing the bank beside it and the rename leaves "<bank>.saving":
// the next start removes it where the bank is there (whole: the old one), and puts it in
// the bank's place where there is none (its first save), cut short or not; "User.db" alike.
TEST(PresetStore, WhatAStoppedSaveLeftIsRemovedOrTakesTheBanksPlace) {
    const std::string root = PresetsRoot();
    const uint64_t mine = uint64_t{kMachine} << 32;
    WriteBank(root + "/Kept.vorl", "Kept", mine | 1);
    WriteBank(root + "/Kept.vorl.saving", "Newer", mine | 2);
    // A first save, whole and cut short.
    WriteBank(root + "/Sub/First.vorl.saving", "First", mine | 3);
    PBuffer two;
    AppendRecord(two, {Text("name", "Whole"), ULongLong("id", mine | 4)});
    PBuffer cut;
    AppendRecord(cut, {Text("name", "Cut"), ULongLong("id", mine | 5)});
    cut.position -= 3;
    two.Append(cut);
    WriteFile(root + "/Cut.vorl.saving", two);
    // "User.db" stopped while being written: the favourite mark of "Kept".
    PBuffer entries;
    entries.WriteUInt64(mine | 1).WriteUInt32(kPresetFavourite);
    WriteFile(root + "/User.db.saving", entries);
    {
        PresetDB db(root.c_str());
        EXPECT_EQ(Names(db), (std::vector<std::string>{"First", "Kept", "Whole"}));
        EXPECT_NE(Named(db, "Kept")->flags & kPresetFavourite, 0u);
    }
    const std::vector<std::string> files = FilesBelow(root);
    EXPECT_EQ(files,
              (std::vector<std::string>{"Cut.vorl", "Kept.vorl", "Sub/First.vorl", "User.db"}));
    // The cut record is still in its bank, as it was written.
    EXPECT_EQ(fs::file_size(root + "/Cut.vorl"), static_cast<uintmax_t>(two.position));
}
