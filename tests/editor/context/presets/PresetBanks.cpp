// Bank files written here, read by a new preset store: what each record gives a preset,
// which records are listed, and what a damaged bank keeps.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "editor/context/presets/PresetDB.h"
#include "tests/editor/context/presets/PresetBankFiles.h"

using namespace presettest;

namespace {

// PresetsRoot() runs create_directories on the way, so the folder exists before the first bank is
// written; a repeat call finds it there and gives the same path.
std::string BankPath(const char* leaf) {
    return PresetsRoot() + "/" + leaf;
}

}  // namespace

// Follows two layouts from disk to the preset's fields: new records inside a compressed container,
// and one older record that is a file of its own with no container around it.
TEST(PresetBanks, AContainerOfTwoRecordsAndABareOlderRecordLoadEveryPreset) {
    PBuffer payload;
    AppendRecord(payload,
                 {Text("name", "Glass"), ULongLong("id", 0x500000007ull), Long("flgs", 8),
                  ULong("inst", 0x4), ULongLong("tags", 0x1001), Text("auth", "Ann"),
                  Text("note", "bright"), Long("vers", 0x153)},
                 "sound-of-glass");
    // The keys left out here fall to their defaults. This record comes second in the file but
    // first in the expected list, because the store sorts by name.
    AppendRecord(payload, {Text("name", "Anvil"), ULongLong("id", 0x500000008ull)}, "clang");
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(BankPath("Two.vorl"), bank);
    PBuffer legacy;
    // The explicit length 16 (4 + 1 + 11) keeps the zero byte inside the string; without it the
    // text would end at "rest" and the test could not tell whether the sound is cut at a zero.
    AppendLegacyRecord(legacy, {Text("name", "Old"), ULongLong("id", 0x500000009ull)},
                       std::string("rest\0of the file", 16));
    WriteFile(BankPath("Old.vorl"), legacy);

    PresetDB db(PresetsRoot().c_str());
    ASSERT_EQ(Names(db), (std::vector<std::string>{"Anvil", "Glass", "Old"}));
    const SynthPreset* glass = Named(db, "Glass");
    EXPECT_EQ(glass->id, 0x500000007ull);
    EXPECT_EQ(glass->flags, kPresetUser);
    EXPECT_EQ(glass->instrumentType, 0x4u);
    EXPECT_EQ(glass->tags, 0x1001u);
    EXPECT_TRUE(glass->author == "Ann");
    EXPECT_TRUE(glass->note == "bright");
    EXPECT_EQ(glass->version, 0x153);
    EXPECT_EQ(SoundText(glass), "sound-of-glass");
    // The preset keeps the bank's leaf name, not the full path that BankPath() built; the folder
    // is held apart, as a node.
    EXPECT_TRUE(glass->fileName == "Two.vorl");
    EXPECT_EQ(glass->folder, db.RootNode());
    EXPECT_EQ(SoundText(Named(db, "Anvil")), "clang");
    // The older record's sound is every byte after its metadata.
    EXPECT_EQ(SoundText(Named(db, "Old")), std::string("rest\0of the file", 16));
}

TEST(PresetBanks, MissingKeysTakeTheirDefaultsAndNewIdsAreThisComputers) {
    PBuffer payload;
    // An empty key list still writes a whole record, with flattened metadata that holds no items
    // and a sound length of 0, so each value below is a default.
    AppendRecord(payload, {});
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(BankPath("Bare.vorl"), bank);

    PresetDB db(PresetsRoot().c_str());
    ASSERT_EQ(db.Presets().CountItems(), 1);
    const SynthPreset* preset = db.Presets().ItemAt(0);
    EXPECT_TRUE(preset->name == "Default Preset");
    EXPECT_EQ(preset->flags, kPresetUser);
    EXPECT_EQ(preset->version, kPresetWrittenVersion);
    // The high 32 bits of an identifier name the computer and the low 32 count up. The header sets
    // the environment variable to 0x1234567 before the tests run, which makes this half
    // predictable.
    EXPECT_EQ(preset->id >> 32, kMachine);
    EXPECT_TRUE(preset->author.IsEmpty());
    // The next identifier follows the one the missing key took.
    EXPECT_EQ(db.NewPresetId(), preset->id + 1);
}

// The author decides between user and factory: the stored 8 is the same in every row, yet "Ann"
// gives a user preset and "Factory Preset" a factory one. The older factory author is also
// rewritten to the present one, which is why the author read is a column of its own.
TEST(PresetBanks, AuthorsAndStoredFlagsGiveTheFlags) {
    struct Case {
        const char* author;
        int32_t storedFlags;
        uint32_t flags;
        const char* authorRead;
    } cases[] = {
        {"Ann", 8, kPresetUser, "Ann"},
        // Favourite and shared come only from "User.db".
        {"Ann", 8 | 1 | 2, kPresetUser, "Ann"},
        {"Factory Preset", 8, kPresetFactory, "Factory Preset"},
        {"Factory Preset", 8 | 3, kPresetFactory, "Factory Preset"},
        {PresetDB::kLegacyFactoryAuthor, 8, kPresetFactory, "Factory Preset"},
        // The hidden bit is never taken from a file.
        {"Bo", 8 | 0x1000, kPresetUser, "Bo"},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        // The root is put together from this case's own TestFolder, since PresetsRoot() goes by
        // the running test and not by the loop's turn. WriteFile() creates the "Presets" part.
        std::string root = folder.Path() + "/Presets";
        PBuffer payload;
        AppendRecord(payload,
                     {Text("name", "P"), Long("flgs", c.storedFlags), Text("auth", c.author)});
        PBuffer bank;
        AppendContainer(bank, payload);
        WriteFile(root + "/P.vorl", bank);
        PresetDB db(root.c_str());
        ASSERT_EQ(db.Presets().CountItems(), 1) << c.author;
        EXPECT_EQ(db.Presets().ItemAt(0)->flags, c.flags) << c.author << " " << c.storedFlags;
        EXPECT_TRUE(db.Presets().ItemAt(0)->author == c.authorRead) << c.author;
    }
}

TEST(PresetBanks, ARecordTaggedNeverListedStaysOutButItsAuthorIsKnown) {
    PBuffer payload;
    // Another tag bit is set beside the marking one, so the store has to test the bit; comparing
    // the whole tag word would let this record into the list.
    AppendRecord(payload, {Text("name", "Secret"), ULongLong("tags", kPresetTagNeverListed | 1),
                           Text("auth", "Hidden Hand")});
    AppendRecord(payload, {Text("name", "Open"), Text("auth", "Ann")});
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(BankPath("Tagged.vorl"), bank);

    PresetDB db(PresetsRoot().c_str());
    EXPECT_EQ(Names(db), std::vector<std::string>{"Open"});
    std::vector<std::string> authors;
    for (const PString* author : db.Authors()) authors.emplace_back(author->String());
    // Authors come in the order in which they were read, not sorted: "Hidden Hand" is in the first
    // record, while an alphabetical list would begin with "Ann".
    EXPECT_EQ(authors, (std::vector<std::string>{"Hidden Hand", "Ann"}));
}

TEST(PresetBanks, ADamagedBankKeepsThePresetsBeforeTheFault) {
    // Each case appends one good record, then the damage, then a record that must not be
    // reached.
    struct Case {
        const char* what;
        std::function<void(PBuffer&)> damage;
    } cases[] = {
        {"negative metadata length",
         [](PBuffer& b) { b.WriteUInt32(PresetDB::kRecordMagic).WriteInt32(-5).WriteInt32(0); }},
        {"metadata beyond the data",
         [](PBuffer& b) {
             // 1 << 30 promises 1,073,741,824 bytes of metadata where only a short record follows.
             b.WriteUInt32(PresetDB::kRecordMagic).WriteInt32(1 << 30).WriteInt32(0);
         }},
        {"negative sound length",
         [](PBuffer& b) {
             // The metadata is well formed and its length is right, which leaves the sound length
             // of -1 as the only fault.
             PBuffer metadata = Metadata({Text("name", "X")});
             b.WriteUInt32(PresetDB::kRecordMagic).WriteInt32(metadata.position).WriteInt32(-1);
             b.Append(metadata);
         }},
        {"sound beyond the data",
         [](PBuffer& b) {
             PBuffer metadata = Metadata({Text("name", "X")});
             // 0x7FFFFFF0 is 15 below the largest int32_t. Added to a read position above 15, as
             // it is here, it overflows, so the bound has to be checked against the bytes that
             // remain and not through a sum.
             b.WriteUInt32(PresetDB::kRecordMagic)
                 .WriteInt32(metadata.position)
                 .WriteInt32(0x7FFFFFF0);
             b.Append(metadata);
         }},
        {"record cut after its magic",
         [](PBuffer& b) { b.WriteUInt32(PresetDB::kRecordMagic).WriteInt16(3); }},
        {"metadata that does not unflatten",
         [](PBuffer& b) {
             // The lengths agree with the data, four bytes of metadata and no sound, so the record
             // passes the length checks and fails only when those four bytes are unflattened.
             b.WriteUInt32(PresetDB::kRecordMagic).WriteInt32(4).WriteInt32(0).WriteInt32(1000);
         }},
        {"container longer than the data",
         [](PBuffer& b) {
             // The second number is the one at fault: 1 << 20 is 1,048,576 bytes. In the two cases
             // below that also use the bank tag it matches what is written after it, 4 and 8.
             b.WriteUInt32(PresetDB::kBankContainerTag).WriteInt32(10).WriteInt32(1 << 20);
             b.WriteInt32(0);
         }},
        {"container over the framework's limit",
         [](PBuffer& b) {
             // Here the second length fits its four bytes, and the first, the largest int32_t, is
             // what must be refused.
             b.WriteUInt32(PresetDB::kBankContainerTag).WriteInt32(0x7FFFFFFF).WriteInt32(4);
             b.WriteInt32(0);
         }},
        {"negative container length",
         [](PBuffer& b) {
             b.WriteUInt32(PresetDB::kUploadContainerTag).WriteInt32(-1).WriteInt32(-1);
         }},
        {"stream that does not inflate",
         [](PBuffer& b) {
             // Both lengths are plausible and eight bytes do follow, so the fault shows only once
             // the stream is being inflated.
             b.WriteUInt32(PresetDB::kBankContainerTag).WriteInt32(8).WriteInt32(8);
             b.WriteUInt32(0xDEADBEEF).WriteUInt32(0xFEEDFACE);
         }},
        {"an unknown word", [](PBuffer& b) { b.WriteUInt32(FourCC("JUNK")); }},
    };
    for (const Case& c : cases) {
        PBuffer bank;
        // The records lie bare in the buffer, without a container, so the damage meets ParseBank()
        // at its outermost level.
        AppendRecord(bank, {Text("name", "Before")}, "kept");
        c.damage(bank);
        AppendRecord(bank, {Text("name", "After")});
        PresetDB db("");
        // The bank's own position stands at its end after writing; the view starts at 0 and ends
        // at the last byte written.
        PBuffer read = ForReading(bank);
        // The path names no file on disk, as the bytes come from the buffer. A result of -1 does
        // not undo what was read: "Before" stays listed with its sound, and nothing after the
        // fault is searched for further records.
        EXPECT_EQ(db.ParseBank(read, db.RootNode(), "/x/Damaged.vorl"), -1) << c.what;
        EXPECT_EQ(Names(db), std::vector<std::string>{"Before"}) << c.what;
        EXPECT_EQ(SoundText(db.Presets().ItemAt(0)), "kept") << c.what;
    }
}

// Four containers around a record are still opened and a fifth is refused, which bounds the depth
// that a bank can force on the reader. The refusal is an error result, not an empty success.
TEST(PresetBanks, ContainersNestOnlyAFewLevels) {
    PBuffer record;
    AppendRecord(record, {Text("name", "Deep")});
    struct Case {
        int levels;
        int32_t result;
        int32_t listed;
    } cases[] = {{1, 0, 1}, {4, 0, 1}, {5, -1, 0}};
    for (const Case& c : cases) {
        PresetDB db("");
        // The nested buffer needs a name of its own because the view made from it borrows its
        // bytes and must not outlive them.
        PBuffer nested = Nested(record, c.levels);
        PBuffer bank = ForReading(nested);
        EXPECT_EQ(db.ParseBank(bank, db.RootNode(), "/x/A.vorl"), c.result) << c.levels;
        EXPECT_EQ(db.Presets().CountItems(), c.listed) << c.levels;
    }
}

TEST(PresetBanks, RecordsRoundTripWholeOrMetadataOnly) {
    PresetDB db("");
    SynthPreset preset;
    preset.name = "Round";
    preset.author = "Ann";
    preset.note = "n";
    preset.id = 0x1234567000000042ull;
    preset.flags = kPresetUser | kPresetFavourite | kPresetHidden;
    preset.instrumentType = 0x400;
    preset.tags = 0x30;
    // Starts from a version other than the written one, so that the first pass can show
    // WriteRecord() changing it.
    preset.version = kPresetNewVersion;
    AppendBytes(preset.soundData, "voices");

    struct Case {
        bool metadataOnly;
        std::string sound;
    } cases[] = {{false, "voices"}, {true, "untouched"}};
    for (const Case& c : cases) {
        PBuffer record;
        db.WriteRecord(&preset, record, c.metadataOnly);
        // Writing stamps the version into the caller's preset too, not only into the record, so
        // the second pass already starts with the written version.
        EXPECT_EQ(preset.version, kPresetWrittenVersion);
        int32_t soundLength = 0;
        // The sound length sits at byte 8, after the 4-byte magic and the 4-byte metadata length,
        // in the layout AppendRecord() also writes.
        std::memcpy(&soundLength, record.data + 8, 4);
        EXPECT_EQ(soundLength, c.metadataOnly ? 0 : 6);

        SynthPreset read;
        // Old sound is put in first to tell the two modes apart: a full read must replace it with
        // "voices", not append to it, and a metadata-only read must leave it alone.
        AppendBytes(read.soundData, "untouched");
        PBuffer view = ForReading(record);
        ASSERT_EQ(db.ReadRecord(&read, view, c.metadataOnly), 0);
        EXPECT_EQ(view.Remaining(), 0);
        EXPECT_TRUE(read.name == "Round");
        EXPECT_TRUE(read.author == "Ann");
        EXPECT_EQ(read.id, preset.id);
        // The hidden bit is never written; the others are, as they are.
        EXPECT_EQ(read.flags, kPresetUser | kPresetFavourite);
        EXPECT_EQ(read.instrumentType, 0x400u);
        EXPECT_EQ(read.tags, 0x30u);
        EXPECT_EQ(SoundText(&read), c.sound);
    }
    // At the end of the data, and on an unknown magic, whose word is consumed.
    PBuffer empty;
    SynthPreset none;
    EXPECT_EQ(db.ReadRecord(&none, empty, false), -1);
    PBuffer written;
    written.WriteUInt32(FourCC("JUNK"));
    PBuffer junk = ForReading(written);
    EXPECT_EQ(db.ReadRecord(&none, junk, false), -1);
    EXPECT_EQ(junk.position, 4);
}

TEST(PresetBanks, StoredIdsOfThisComputerRaiseTheCounter) {
    PBuffer payload;
    AppendRecord(payload, {Text("name", "Mine"), ULongLong("id", (uint64_t{kMachine} << 32) | 41)});
    // The low half, 900, is far above 41 but belongs to computer 7. If it counted, the next
    // identifier would end in 901 instead of 42.
    AppendRecord(payload, {Text("name", "Theirs"), ULongLong("id", (uint64_t{7} << 32) | 900)});
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(BankPath("Ids.vorl"), bank);

    PresetDB db(PresetsRoot().c_str());
    EXPECT_EQ(db.NewPresetId(), (uint64_t{kMachine} << 32) | 42);
}

// A record without an identifier is given one above every identifier stored in the folder,
// once every bank is read: a bank read later may hold the identifier it would have been
// given first. Downloaded records without one get one no listed preset holds either.
TEST(PresetBanks, ARecordWithoutAnIdGetsOneNoOtherPresetHolds) {
    const uint64_t mine = uint64_t{kMachine} << 32;
    PBuffer bare;
    AppendRecord(bare, {Text("name", "Bare")});
    PBuffer bareBank;
    AppendContainer(bareBank, bare);
    // Read first ("A" before "B"), before the bank that holds the first new identifiers.
    WriteFile(BankPath("A.vorl"), bareBank);
    PBuffer stored;
    AppendRecord(stored, {Text("name", "One"), ULongLong("id", mine | 1)});
    AppendRecord(stored, {Text("name", "Two"), ULongLong("id", mine | 2)});
    PBuffer storedBank;
    AppendContainer(storedBank, stored);
    WriteFile(BankPath("B.vorl"), storedBank);

    PresetDB db(PresetsRoot().c_str());
    ASSERT_EQ(Names(db), (std::vector<std::string>{"Bare", "One", "Two"}));
    const SynthPreset* given = Named(db, "Bare");
    // The stored identifiers end in 1 and 2, so the first free one is 3, although "A.vorl" was
    // read before either of them was known.
    EXPECT_EQ(given->id, mine | 3);
    EXPECT_EQ(db.FindPresetById(mine | 1), Named(db, "One"));
    EXPECT_EQ(db.FindPresetById(given->id), given);

    // Online: a download holds the identifier the record without one would be given next.
    PBuffer online;
    AppendRecord(online, {Text("name", "Holder"), ULongLong("id", mine | 5)});
    AppendRecord(online, {Text("name", "Unmarked")});
    PBuffer read = ForReading(online);
    ASSERT_EQ(db.ParseBank(read, db.RootNode(), PresetDB::kOnlineFilePath), 0);
    std::set<uint64_t> ids;
    for (const SynthPreset* preset : db.Presets()) {
        // insert() reports false in second when the identifier is already in the set, so the
        // message names the later preset of a clashing pair.
        EXPECT_TRUE(ids.insert(preset->id).second) << preset->name.String();
    }
    // Three presets from the folder and two from the download.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_NE(Named(db, "Unmarked")->id & PresetDB::kOnlineIdBit, 0u);
}

TEST(PresetBanks, BanksOfAnyLetterCaseAreReadOnce) {
    PBuffer payload;
    AppendRecord(payload, {Text("name", "Loud")});
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(BankPath("LOUD.VORL"), bank);
    // The same valid bank under another extension: were it read, "Loud" would be listed twice.
    WriteFile(BankPath("notes.txt"), bank);

    PresetDB db(PresetsRoot().c_str());
    EXPECT_EQ(Names(db), std::vector<std::string>{"Loud"});
    // Loading a bank that the constructor has already read adds nothing, even when it is asked for
    // by its path.
    db.LoadBankFile(db.RootNode(), (PresetsRoot() + "/LOUD.VORL").c_str());
    EXPECT_EQ(db.Presets().CountItems(), 1);
}

TEST(PresetBanks, OnlineRecordsAreMarkedAsDownloadedFactoryPresets) {
    PBuffer payload;
    AppendRecord(payload,
                 {Text("name", "Shared"), ULongLong("id", 0x700000005ull), Long("flgs", 8)});
    PresetDB db("");
    PBuffer read = ForReading(payload);
    ASSERT_EQ(db.ParseBank(read, db.RootNode(), PresetDB::kOnlineFilePath), 0);
    const SynthPreset* preset = db.Presets().ItemAt(0);
    // The online mark is bit 31, in the low half: 0x700000005 | 0x80000000 is 0x780000005, and the
    // 7 in the high half stays.
    EXPECT_EQ(preset->id, 0x780000005ull);
    // The record has no author and the stored flags 8, which in a bank on disk give a user preset;
    // the online path alone makes it a factory one.
    EXPECT_EQ(preset->flags, kPresetOnline | kPresetFactory);
}
