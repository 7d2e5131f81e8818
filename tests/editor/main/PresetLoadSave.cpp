// Loading a preset from the browser while the engine renders, saving the working preset as
// a new preset or over the loaded one, and deleting the user's own presets.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/threads/ScopedPLock.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "tests/editor/main/PresetBrowserKit.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/widgets/UIButton.h"

namespace {

// Drives the preset browser and the editor's save and delete calls against a preset store on disk,
// then checks the working preset, the store's entries, the files and the texts shown in the
// window's layers. A test fills the store and starts the engine first, then builds the editor; a
// double click loads a preset, and a save may need its pop-up confirmed before anything is
// written. Store entries are compared by pointer, so a test can tell an entry updated in place
// from a replaced one. Opening another store over the same root shows what really reached the
// disk.
constexpr int32_t kTypeADSREnvelope = 4;
constexpr uint8_t kModulationWheel = 1;

// Gives the first matching processor in the order ForEachProcessor visits them, or null when the
// sound has none. The walk is not cut short after a match, so the test for null keeps a later
// envelope from replacing the first. Callers that dereference the result at once need a sound with
// an envelope.
ADSREnvelopeProcessor* EnvelopeOf(Sound* sound) {
    ADSREnvelopeProcessor* found = nullptr;
    sound->ForEachProcessor([&found](PartialProcessor* processor) {
        if (found == nullptr && processor->typeId == kTypeADSREnvelope)
            found = dynamic_cast<ADSREnvelopeProcessor*>(processor);
    });
    return found;
}

// The sources of the parameter's assignments.
std::vector<int> Sources(MIDIParameter& parameter) {
    std::vector<int> sources;
    // Held from before the count is read until the function returns, because the engine may be
    // rendering on another thread: the list must not change between reading its size and reading
    // its elements. The result is a copy, so it can be compared after the lock is released.
    ScopedPLock hold(parameter.Lock());
    for (int32_t i = 0; i < parameter.controllers.Count(); ++i)
        sources.push_back(parameter.controllers[i].source);
    return sources;
}

// Adds to the browser fixture two known presets and ways to look for them both in memory, through
// Stored, and on disk, through FileExists and CountBankFiles.
class PresetLoadSave : public PresetBrowserTest {
protected:
    // Two presets whose sound is the basic one with its envelope's attack level on the
    // wheel as well; the engine plays its own basic sound meanwhile.
    void StoreWithSound() {
        Sound* sound = StartEngine();
        // The wheel is assigned only while the presets are stored and taken off again afterwards,
        // so a stored envelope differs from the playing one in its assignments. A test can then
        // see whether a load carried the stored assignment over.
        EnvelopeOf(sound)->attackLevel.AddController(kModulationWheel, 0);
        Store({{"Local Presets", "Deep Bass", kBass, kAnalog, "Bob"},
               {"Local Presets", "Warm PAD 2", kPad, kSaw, "Ann"}},
              sound);
        EnvelopeOf(sound)->attackLevel.RemoveAllControllers();
        playing = sound;
    }
    // Returns the store's own entry, or null when the folder has no preset of that name. Tests
    // write through the pointer to change an entry without touching its file. It is void once the
    // preset is deleted or the store in presets is replaced.
    SynthPreset* Stored(const char* name) {
        return presets->FindPresetInFolder(Path("Local Presets").String(), name);
    }
    // Takes the file name with its extension, such as "Deep Bass.vorl", not the preset's name.
    bool FileExists(const char* name) {
        return std::filesystem::exists(RootPath() + "/Local Presets/" + name);
    }
    // Counts the files directly in the folder; a bank in a subfolder is not included. The folder
    // must exist, since the iterator throws when it cannot open it.
    int CountBankFiles() {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(RootPath() + "/Local Presets"))
            count += entry.path().extension() == ".vorl" ? 1 : 0;
        return count;
    }
    // Clicks the confirmation pop-up's text.
    void Confirm() {
        // Goes from the last layer to the first, so that when several layers hold a link of this
        // name the one in the later layer is pressed.
        for (int i = window().CountLayers() - 1; i >= 0; --i) {
            for (UIURLString* link : ElementsOfType<UIURLString>(window().LayerAt(i)->element)) {
                if (link->Name() != PString("confirm")) continue;
                // The press saves and closes the pop-up, the link with it.
                link->MouseDown(link->Frame().Center(), 1, 1, 0);
                // Leaves both loops at once: the layer count and the collected elements were taken
                // before the pop-up closed and no longer hold.
                return;
            }
        }
        // Marks the test as failed but lets it go on, so the checks after the call also report
        // what state the editor was left in.
        ADD_FAILURE() << "no confirmation";
    }
    // The element handed to the save handlers, which the tests call directly instead of pressing a
    // button for them.
    UIButton* Anchor() { return Browser().optionsButton; }

    // The engine's live sound, not owned here. It stays null unless StoreWithSound or the test
    // itself sets it.
    Sound* playing = nullptr;
};

// Separates two notions of a chosen preset: a click moves the store's current preset and the type
// list's selection, while the editor's selected preset and the sound change with the double click.
TEST_F(PresetLoadSave, AClickChangesTheListsADoubleClickTheSound) {
    StoreWithSound();
    Build();
    StartRendering();
    // Kept for its address alone. The load may free this processor, so after the double click it
    // is compared but not dereferenced.
    ADSREnvelopeProcessor* before = EnvelopeOf(playing);
    UIList* list = Browser().presetList;
    UIListItem* row = RowWith(list, "Deep Bass");
    Click(list, row);
    EXPECT_EQ(presets->CurrentPreset(), Stored("Deep Bass"));
    EXPECT_TRUE(RowWith(Browser().typeList, "[m]Bass[/m]")->IsSelected());
    EXPECT_EQ(EnvelopeOf(playing), before);
    EXPECT_EQ(editor->SelectedPreset(), nullptr);

    list->DoubleClickItem(row);
    ADSREnvelopeProcessor* loaded = EnvelopeOf(playing);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, before);
    EXPECT_EQ(editor->SelectedPreset(), Stored("Deep Bass"));
    EXPECT_EQ(editor->CurrentPreset().name, PString("Deep Bass"));
    // The stored envelope answered the wheel too; the loaded one answers the editor's
    // attack level alone.
    EXPECT_EQ(Sources(loaded->attackLevel), Sources(editor->Settings().AttackLevel()));
    // Rules out that the two lists are equal merely because both are empty.
    EXPECT_EQ(Sources(loaded->attackLevel).size(), 1u);
    EXPECT_FALSE(LayersShow("Error Loading Preset"));
}

// Both entries are spoiled in memory, after the store has read them, so the browser still lists
// them and the failure comes at the load.
TEST_F(PresetLoadSave, APresetOfANewerVersionOrADamagedOneKeepsTheSound) {
    StoreWithSound();
    Build();
    StartRendering();
    Stored("Deep Bass")->version = 0x155;
    // A fresh buffer with four bytes in place of the flattened sound, too little to make a sound
    // from.
    Stored("Warm PAD 2")->soundData = PBuffer();
    Stored("Warm PAD 2")->soundData.WriteInt32(0x50726573);
    ADSREnvelopeProcessor* before = EnvelopeOf(playing);
    // Gives the playing envelope an assignment that a load begun and then abandoned could lose.
    // The list to compare with is read after this, so it includes the wheel.
    EnvelopeOf(playing)->attackLevel.AddController(kModulationWheel, 0);
    const std::vector<int> assigned = Sources(before->attackLevel);
    UIList* list = Browser().presetList;

    list->DoubleClickItem(RowWith(list, "Deep Bass"));
    EXPECT_TRUE(LayersShow("Preset was made with a newer version!"));
    EXPECT_TRUE(LayersShow("Error Loading Preset 'Deep Bass'"));
    // The message of the first failure may still be showing, so the check looks for this preset's
    // name in the text.
    list->DoubleClickItem(RowWith(list, "Warm PAD 2"));
    EXPECT_TRUE(LayersShow("Error Loading Preset 'Warm PAD 2'"));
    // Neither changed the sound, its assignments or the working preset.
    EXPECT_EQ(EnvelopeOf(playing), before);
    EXPECT_EQ(Sources(before->attackLevel), assigned);
    EXPECT_EQ(editor->SelectedPreset(), nullptr);
    EXPECT_EQ(editor->CurrentPreset().name, PString("New Preset"));
}

// Each case sets name, type and tags on the same working preset and follows the save through its
// question, if there is one, to the stored entry.
TEST_F(PresetLoadSave, SaveAsNewAsksWhenTheNameExistsOrTagsAreMissing) {
    StoreWithSound();
    Build();
    SynthPreset& working = editor->EditedPreset();
    struct Case {
        const char* name;
        uint32_t type;
        uint64_t tags;
        const char* question;  // null: saved at once
        bool typeWarning, tagsWarning;
    };
    // "Deep Bass" has a type and tags, so its existing name alone raises the question. The next
    // two names are new and lack one thing each: tags of 0 give the tags warning, a type of 0 the
    // type warning. "Complete" lacks nothing and is saved without a pop-up.
    const Case cases[] = {{"Deep Bass", kBass, kAnalog, "Overwrite preset?", false, false},
                          {"Brand New", kLead, 0, "Save Preset?", false, true},
                          {"Untyped", 0, kSaw, "Save Preset?", true, false},
                          {"Complete", kLead, kSaw, nullptr, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A "Preset Saved" left from the previous case would satisfy this case's check for it, and
        // would break the check that nothing is saved before the confirmation.
        window().CloseAllLayers();
        working.name = c.name;
        working.instrumentType = c.type;
        working.tags = c.tags;
        // The favourite and shared marks are set on purpose, to show below that the new entry does
        // not take them over.
        working.flags = kPresetUser | kPresetFavourite | kPresetShared;
        editor->SaveAsNewPresetClicked(Anchor());
        if (c.question != nullptr) {
            EXPECT_TRUE(LayersShow(c.question));
            EXPECT_EQ(LayersShow("No instrument type set!"), c.typeWarning);
            EXPECT_EQ(LayersShow("No tags set!"), c.tagsWarning);
            EXPECT_FALSE(LayersShow("Preset Saved"));
            Confirm();
        }
        EXPECT_TRUE(LayersShow("Preset Saved"));
        // The pop-up must be gone after the save. A case without a question has no text to look
        // for, so it checks that "Save Preset?" did not appear.
        EXPECT_FALSE(LayersShow(c.question != nullptr ? c.question : "Save Preset?"));
        SynthPreset* stored = Stored(c.name);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(editor->SelectedPreset(), stored);
        EXPECT_EQ(presets->CurrentPreset(), stored);
        // A new preset starts unmarked.
        EXPECT_EQ(stored->flags, kPresetUser);
        EXPECT_TRUE(FileExists((std::string(c.name) + ".vorl").c_str()));
    }
    // What was saved reads back as it was saved.
    PresetDB reread{PString(RootPath().c_str())};
    // This store was built from the files alone, so the comparison with the entry in memory covers
    // both the writing and the reading.
    SynthPreset* back = reread.FindPresetInFolder(Path("Local Presets").String(), "Complete");
    ASSERT_NE(back, nullptr);
    SynthPreset* saved = Stored("Complete");
    EXPECT_EQ(back->id, saved->id);
    EXPECT_EQ(back->instrumentType, kLead);
    EXPECT_EQ(back->tags, kSaw);
    EXPECT_EQ(back->author, saved->author);
    // The lengths must agree before the bytes are compared, since memcmp reads that many bytes
    // from both buffers; a mismatch ends the test here.
    ASSERT_EQ(back->soundData.position, saved->soundData.position);
    EXPECT_EQ(std::memcmp(back->soundData.data, saved->soundData.data,
                          static_cast<size_t>(saved->soundData.position)),
              0);
}

// The texts of the list's rows, in order.
std::vector<std::string> RowTexts(UIList* list) {
    // Texts come with their markup, as in "[m]Ann[/m]". Rows that are not string items are
    // skipped, so a position in the result need not be the row's index in the list.
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->CountItems(); ++i) {
        if (auto* row = dynamic_cast<UIStringItem*>(list->ItemAt(i)))
            texts.emplace_back(row->Text());
    }
    return texts;
}

// Matches a part of a row's text, so a bank's name is found whatever markup or count stands around
// it.
bool Lists(UIList* list, const std::string& part) {
    for (const std::string& text : RowTexts(list))
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// Every change of the store reaches the bank tree and the author list, not only the
// preset list: the first preset saved into an empty store, a preset of another author
// saved over, and presets deleted, over folders of two authors.
TEST_F(PresetLoadSave, EveryChangeOfTheStoreRefreshesTheBanksAndTheAuthors) {
    Sound* sound = StartEngine();
    Store({}, sound);
    Build();
    UIList* banks = Browser().banksList;
    UIList* authors = Browser().authorList;
    EXPECT_FALSE(Lists(banks, "Local Presets"));
    EXPECT_TRUE(RowTexts(authors).empty());
    // The author rows carry markup, and the user's name comes from the settings, so the expected
    // row is put together here.
    const std::string user = "[m]" + std::string(editor->Settings().userName.String()) + "[/m]";
    SynthPreset& working = editor->EditedPreset();
    // With a new name, a type and tags the save asks nothing, so no confirmation follows.
    working.name = "First";
    working.instrumentType = kLead;
    working.tags = kSaw;
    editor->SaveAsNewPresetClicked(Anchor());
    EXPECT_TRUE(LayersShow("Preset Saved"));
    EXPECT_EQ(ListedPresets(), std::vector<std::string>{"First"});
    // The list pointers were taken before the save, so these checks also show that the existing
    // lists are refilled.
    EXPECT_TRUE(Lists(banks, "Local Presets")) << "the bank the save made";
    EXPECT_EQ(RowTexts(authors), std::vector<std::string>{user});
    // The first editor ends before the store is filled again. Its lists go with it, which is why
    // both pointers are fetched anew after the next Build.
    EndEditor();

    Store({{"Local Presets", "Deep Bass", kBass, kAnalog, "Bob"},
           {"Local Presets/More", "Warm Pad", kPad, kSaw, "Ann"},
           {"Keys", "Piano", kLead, kSoft, "Ann"}},
          sound);
    Build();
    banks = Browser().banksList;
    authors = Browser().authorList;
    EXPECT_TRUE(Lists(banks, "Keys"));
    // The user is still listed because "First", saved by the previous editor, is still under the
    // same root.
    EXPECT_EQ(RowTexts(authors), (std::vector<std::string>{"[m]Ann[/m]", "[m]Bob[/m]", user}));
    // Bob's only preset saved over: it is the user's now.
    UIList* list = Browser().presetList;
    list->DoubleClickItem(RowWith(list, "Deep Bass"));
    // The save writes over the selected preset, so the test cannot go on if the double click did
    // not select Bob's.
    ASSERT_EQ(editor->SelectedPreset(), Stored("Deep Bass"));
    editor->SavePresetClicked(Anchor());
    Confirm();
    EXPECT_TRUE(LayersShow("Preset Saved"));
    EXPECT_EQ(RowTexts(authors), (std::vector<std::string>{"[m]Ann[/m]", user}));
    // Ann's presets deleted: she is no longer listed.
    EXPECT_EQ(editor->DeletePresetClicked(
                  presets->FindPresetInFolder(Path("Local Presets/More").String(), "Warm Pad")),
              0);
    EXPECT_EQ(
        editor->DeletePresetClicked(presets->FindPresetInFolder(Path("Keys").String(), "Piano")),
        0);
    EXPECT_EQ(RowTexts(authors), std::vector<std::string>{user});
    // Of the four presets, Ann's two are deleted. "First" and "Deep Bass", now both the user's,
    // remain in this bank, hence the count of two.
    EXPECT_TRUE(Lists(banks, "Local Presets[/m] (2/2)")) << testing::PrintToString(RowTexts(banks));
    // Drawn before the bitmap is saved, so that the picture shows the lists after the changes.
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "PresetBrowserAfterChanges"));
}

TEST_F(PresetLoadSave, RenamingAndSavingLeavesOneFileAndKeepsTheMarks) {
    StoreWithSound();
    Build();
    UIList* list = Browser().presetList;
    list->DoubleClickItem(RowWith(list, "Deep Bass"));
    // Held across the save to show that a rename updates the same entry, with its identifier, and
    // does not add a second one.
    SynthPreset* entry = Stored("Deep Bass");
    ASSERT_EQ(editor->SelectedPreset(), entry);
    const uint64_t id = entry->id;
    SynthPreset& working = editor->EditedPreset();
    working.name = "Deeper Bass";
    // Marked in the preset panel before the save.
    working.flags |= kPresetFavourite | kPresetShared;
    editor->SavePresetClicked(Anchor());
    EXPECT_TRUE(LayersShow("Overwrite preset?"));
    Confirm();
    EXPECT_TRUE(LayersShow("Preset Saved"));
    // The renamed preset and "Warm PAD 2". Three files would mean that the one under the old name
    // stayed behind.
    EXPECT_EQ(CountBankFiles(), 2);
    EXPECT_TRUE(FileExists("Deeper Bass.vorl"));
    EXPECT_FALSE(FileExists("Deep Bass.vorl"));
    EXPECT_EQ(Stored("Deeper Bass"), entry);
    EXPECT_EQ(entry->id, id);
    EXPECT_EQ(entry->flags, kPresetUser | kPresetFavourite | kPresetShared);
    // The shared set changed: the next close uploads it.
    EXPECT_NE(presets->StoredSharedChecksum(), presets->SharedSetChecksum());
    EXPECT_EQ(ListedPresets(), (std::vector<std::string>{"Deeper Bass", "Warm PAD 2"}));
    // The editor works on the store, so it has to end before the store is replaced. From here on
    // entry and working point to things that are gone.
    EndEditor();
    presets = std::make_unique<PresetDB>(PString(RootPath().c_str()));
    ASSERT_NE(Stored("Deeper Bass"), nullptr);
    EXPECT_EQ(Stored("Deep Bass"), nullptr);
    EXPECT_EQ(presets->Presets().CountItems(), 2);
}

// A bank of three presets in one file: one saved under a new name through "Save Preset",
// another deleted through the preset dialog. The bank keeps the third, and a new store
// finds every preset that was not deleted.
TEST_F(PresetLoadSave, ABankOfSeveralPresetsKeepsTheOthersThroughSaveAndDelete) {
    Sound* sound = StartEngine();
    {
        // A store used for its identifiers and its record format only. It goes out of scope before
        // the store under test opens the same folder.
        PresetDB writer{PString(RootPath().c_str())};
        PBuffer records;
        for (const char* name : {"First", "Second", "Third"}) {
            SynthPreset record;
            record.name = name;
            record.flags = kPresetUser;
            record.instrumentType = kPad;
            record.tags = kSaw;
            record.id = writer.NewPresetId();
            sound->Flatten(record.soundData);
            // Each record is appended to the same buffer, which is then compressed once, so all
            // three presets share one container and one file.
            writer.WriteRecord(&record, records, false);
        }
        PBuffer bank;
        ASSERT_EQ(records.Compress(bank, PresetDB::kBankContainerTag), 0);
        std::filesystem::create_directories(RootPath() + "/Local Presets");
        ASSERT_EQ(bank.SaveToFile((RootPath() + "/Local Presets/Trio.vorl").c_str()), 0);
    }
    // Opened after the bank file is written, so that the store finds the three presets when it
    // reads the folder.
    presets = std::make_unique<PresetDB>(PString(RootPath().c_str()));
    playing = sound;
    Build();
    UIList* list = Browser().presetList;
    list->DoubleClickItem(RowWith(list, "Second"));
    ASSERT_EQ(editor->SelectedPreset(), Stored("Second"));
    editor->EditedPreset().name = "Renamed";
    editor->SavePresetClicked(Anchor());
    Confirm();
    EXPECT_TRUE(LayersShow("Preset Saved"));
    // The renamed preset moves to a file of its own, while the bank's file has to stay for "First"
    // and "Third".
    EXPECT_TRUE(FileExists("Renamed.vorl"));
    EXPECT_TRUE(FileExists("Trio.vorl"));

    // Opens the dialog as a secondary click on the row would. The row's index is looked up now,
    // since the save has refilled the list.
    editor->ShowPresetDialog(list, UI_LIST_BIT_SECONDARY_CLICKED, nullptr,
                             list->IndexOf(RowWith(list, "Third")));
    UIButton* remove = nullptr;
    for (int i = 0; i < window().CountLayers(); ++i) {
        for (UIButton* b : ElementsOfType<UIButton>(window().LayerAt(i)->element))
            if (b->Name() == PString("delete")) remove = b;
    }
    ASSERT_NE(remove, nullptr);
    // The button deletes without a further question; the store is checked right after the press.
    remove->Click(1);
    EXPECT_EQ(Stored("Third"), nullptr);
    EXPECT_EQ(ListedPresets(), (std::vector<std::string>{"First", "Renamed"}));
    EXPECT_TRUE(FileExists("Trio.vorl"));
    EndEditor();
    PresetDB reread{PString(RootPath().c_str())};
    std::vector<std::string> files;
    // Pairs each preset with the file it was read from. Of the bank's three records one moved out
    // and one was deleted, so "First" alone may come from Trio.vorl; a "Second" here would be a
    // record left behind.
    for (const SynthPreset* preset : reread.Presets())
        files.push_back(std::string(preset->name.String()) + " in " + preset->fileName.String());
    EXPECT_EQ(files, (std::vector<std::string>{"First in Trio.vorl", "Renamed in Renamed.vorl"}));
}

// The confirmation covers writing over the loaded preset, not over a third one that happens to
// have the new name, so the save fails even after it.
TEST_F(PresetLoadSave, ARenameOntoAnotherPresetsNameIsASaveError) {
    StoreWithSound();
    Build();
    UIList* list = Browser().presetList;
    list->DoubleClickItem(RowWith(list, "Deep Bass"));
    SynthPreset* other = Stored("Warm PAD 2");
    const uint64_t otherId = other->id;
    editor->EditedPreset().name = "Warm PAD 2";
    editor->SavePresetClicked(Anchor());
    Confirm();
    EXPECT_TRUE(LayersShow("Error When Saving Preset"));
    // Repeats the attempt without the pop-up to check the result code behind the message. The
    // working preset still has the name that is taken.
    EXPECT_EQ(editor->OverwritePreset(editor->SelectedPreset(), playing), -1);
    // Both presets keep their files and records.
    EXPECT_TRUE(FileExists("Deep Bass.vorl"));
    EXPECT_TRUE(FileExists("Warm PAD 2.vorl"));
    EXPECT_EQ(Stored("Deep Bass"), editor->SelectedPreset());
    EXPECT_EQ(other->id, otherId);
    EXPECT_EQ(other->instrumentType, kPad);
    PresetDB reread{PString(RootPath().c_str())};
    EXPECT_EQ(reread.Presets().CountItems(), 2);
}

TEST_F(PresetLoadSave, AFolderThatCannotBeWrittenIsASaveError) {
    // "Local Presets" is a file: no folder can be made there.
    std::filesystem::create_directories(RootPath());
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // store opens the root.
    std::ofstream(RootPath() + "/Local Presets") << "x";
    StartEngine();
    presets = std::make_unique<PresetDB>(PString(RootPath().c_str()));
    Build();
    SynthPreset& working = editor->EditedPreset();
    working.name = "Nowhere";
    working.instrumentType = kLead;
    working.tags = kSaw;
    // Checks the store's own result first, then that the editor turns the same failure into a
    // message. Neither attempt may leave an entry behind.
    EXPECT_EQ(presets->SavePreset(&working, PString(), nullptr), -1);
    editor->SaveAsNewPresetClicked(Anchor());
    EXPECT_TRUE(LayersShow("Error When Saving Preset"));
    EXPECT_EQ(presets->Presets().CountItems(), 0);
}

TEST_F(PresetLoadSave, ASharedPresetDeletedGoesUpAtTheNextCloseAndIsChosenNoMore) {
    StoreWithSound();
    Build();
    UIList* list = Browser().presetList;
    list->DoubleClickItem(RowWith(list, "Deep Bass"));
    SynthPreset* doomed = Stored("Deep Bass");
    doomed->flags |= kPresetShared;
    // Makes the shared set count as already uploaded, so that the difference found after the
    // deletion can come from the deletion alone.
    presets->SetStoredSharedChecksum(presets->SharedSetChecksum());
    editor->ShowPresetDialog(list, UI_LIST_BIT_SECONDARY_CLICKED, nullptr,
                             list->IndexOf(RowWith(list, "Deep Bass")));
    EXPECT_EQ(presets->CurrentPreset(), doomed);
    EXPECT_TRUE(LayersShow("Deep Bass"));
    UIButton* remove = nullptr;
    for (int i = 0; i < window().CountLayers(); ++i) {
        for (UIButton* b : ElementsOfType<UIButton>(window().LayerAt(i)->element))
            if (b->Name() == PString("delete")) remove = b;
    }
    ASSERT_NE(remove, nullptr);
    remove->Click(1);
    EXPECT_FALSE(FileExists("Deep Bass.vorl"));
    EXPECT_EQ(Stored("Deep Bass"), nullptr);
    EXPECT_EQ(ListedPresets(), std::vector<std::string>{"Warm PAD 2"});
    EXPECT_NE(presets->StoredSharedChecksum(), presets->SharedSetChecksum());
    // Both the store and the editor pointed to the deleted entry, so both have to let go of it;
    // doomed itself must not be used after the press.
    EXPECT_EQ(presets->CurrentPreset(), nullptr);
    EXPECT_EQ(editor->SelectedPreset(), nullptr);
    EXPECT_FALSE(LayersShow("Delete Preset!"));
    // "Save Preset" has nothing to write over.
    EXPECT_EQ(editor->OverwritePreset(editor->SelectedPreset(), playing), -1);
}

TEST_F(PresetLoadSave, OnlyTheUsersOwnPresetsOfferDelete) {
    StoreWithSound();
    Build();
    UIList* list = Browser().presetList;
    SynthPreset* own = Stored("Warm PAD 2");
    // The user's preset comes last because its deletion succeeds and takes the entry and its row
    // away, which the other two cases still need. A preset that is the user's but also online is
    // refused like a factory one.
    for (uint32_t flags : {kPresetFactory, kPresetUser | kPresetOnline, kPresetUser}) {
        SCOPED_TRACE(flags);
        window().CloseAllLayers();
        own->flags = flags;
        editor->ShowPresetDialog(list, UI_LIST_BIT_SECONDARY_CLICKED, nullptr,
                                 list->IndexOf(RowWith(list, "Warm PAD 2")));
        EXPECT_TRUE(LayersShow("[b]Author:[/b]"));
        EXPECT_EQ(LayersShow("Delete Preset!"), flags == kPresetUser);
        // The handler applies the same rule as the dialog, so a call that does not come from the
        // button is refused too.
        EXPECT_EQ(editor->DeletePresetClicked(own), flags == kPresetUser ? 0 : -1);
    }
}

}  // namespace
