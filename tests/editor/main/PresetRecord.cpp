// The main editor's record of the preset being edited, as its owner keeps it in the last
// state: written after the engine's chunk, read back at the next start, the stored preset
// found again, and a new preset when there is nothing to restore.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PMessage.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/OrvexEditor.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "tests/editor/context/presets/PresetBankFiles.h"

using namespace presettest;

namespace {

// An editor without a window under an owner whose settings file is `file`.
class PresetRecord : public ::testing::Test {
protected:
    // Builds an editor that the caller must delete. The previous owner is destroyed here, so an
    // earlier editor has to be deleted before the next call. A test that needs settings puts them
    // into file first.
    OrvexEditor* Make(PresetDB* presets, SoundManager* engine = nullptr) {
        owner = std::make_unique<Context>(&file, "app", false);
        EditorServices services;
        services.presets = presets;
        services.engine = engine;
        services.machineIdentifier = kMachine;
        return new OrvexEditor(owner.get(), services, nullptr);
    }
    void TearDown() override { owner.reset(); }

    // Outlives the owner, which was given its address: TearDown releases the owner first, and the
    // order of these members would do the same.
    PMessage file;
    std::unique_ptr<Context> owner;
};

// Hides the two-argument Text of presettest inside this namespace, which is why the tests qualify
// that one when they build a record's fields.
std::string Text(const PString& text) {
    return text.String();
}

TEST_F(PresetRecord, TheRecordSurvivesAStateAfterTheEnginesChunk) {
    PresetDB presets{PString()};
    // What a preset loaded earlier left as the current one.
    PBuffer stored;
    AppendRecord(stored,
                 {presettest::Text("name", "Glass Pad"), presettest::Text("auth", "Ann"),
                  presettest::Text("note", "soft attack"), ULongLong("id", 0x0123456700000042ull),
                  Long("flgs", kPresetUser), ULong("inst", 0x1000), ULongLong("tags", 0x401)});
    OrvexEditor* first = Make(&presets);
    PBuffer reading = ForReading(stored);
    ASSERT_EQ(first->LoadState(&reading), 0);

    PBuffer state;
    // Ten bytes ahead of the record show that it is written where the buffer stands, not at its
    // beginning.
    state.WriteBytes("SMgr-chunk", 10);
    const int32_t metadataSize = first->SaveState(&state);
    // Deleted before the next Make, which replaces the owner this editor was given.
    delete first;
    ASSERT_GT(metadataSize, 0);
    // 'PRST', the metadata size, no sound, then the metadata.
    PBuffer view = ForReading(state);
    // Skips the ten bytes written ahead of the record.
    view.position = 10;
    uint32_t magic = 0;
    int32_t size = -1, sound = -1;
    view.ReadUInt32(magic).ReadInt32(size).ReadInt32(sound);
    EXPECT_EQ(magic, PresetDB::kRecordMagic);
    EXPECT_EQ(size, metadataSize);
    EXPECT_EQ(sound, 0) << "the sound is the engine's chunk, not the record's";
    // After the three header words exactly the metadata is left, so nothing follows it.
    EXPECT_EQ(view.Remaining(), metadataSize);

    OrvexEditor* next = Make(&presets);
    // Reading the header moved the position, so it goes back to the start of the record for the
    // editor to read it whole.
    view.position = 10;
    ASSERT_EQ(next->LoadState(&view), 0);
    EXPECT_EQ(view.Remaining(), 0);
    const SynthPreset& preset = next->CurrentPreset();
    EXPECT_EQ(Text(preset.name), "Glass Pad");
    EXPECT_EQ(Text(preset.author), "Ann");
    EXPECT_EQ(Text(preset.note), "soft attack");
    EXPECT_EQ(preset.id, 0x0123456700000042ull);
    EXPECT_EQ(preset.flags, kPresetUser);
    EXPECT_EQ(preset.instrumentType, 0x1000u);
    EXPECT_EQ(preset.tags, 0x401u);
    // The fields given at the start held no version; the one found here is the version the editor
    // writes.
    EXPECT_EQ(preset.version, kPresetWrittenVersion);
    delete next;
}

// Goes through the refusals first, then one legacy record that is taken. The preset is compared
// after all the refusals, so a change made by any of them would show.
TEST_F(PresetRecord, AnOlderRecordIsReadAndNoRecordLeavesThePresetAsItWas) {
    PresetDB presets{PString()};
    OrvexEditor* editor = Make(&presets);
    // Begins a new preset, whose identifier and name the refused records must leave alone.
    editor->AfterPresetLoaded();
    const uint64_t id = editor->CurrentPreset().id;

    PBuffer empty;
    EXPECT_EQ(editor->LoadState(&empty), -1);
    PBuffer wrongTag;
    // Both lengths are valid zeros, so the tag alone is the reason for the refusal.
    wrongTag.WriteUInt32(FourCC("SMgr")).WriteInt32(0).WriteInt32(0);
    PBuffer reading = ForReading(wrongTag);
    EXPECT_EQ(editor->LoadState(&reading), -1);
    // Lengths beyond the data: nothing of it is taken.
    PBuffer cut;
    AppendRecord(cut, {presettest::Text("name", "Cut Short")});
    PBuffer shortened;
    // Leaves off the last three bytes while the header still gives the full length.
    shortened.Borrow(cut.data, cut.position - 3);
    EXPECT_EQ(editor->LoadState(&shortened), -1);
    EXPECT_EQ(editor->LoadState(nullptr), -1);
    EXPECT_EQ(editor->CurrentPreset().id, id);
    EXPECT_EQ(Text(editor->CurrentPreset().name), "New Preset");

    PBuffer legacy;
    AppendLegacyRecord(legacy, {presettest::Text("name", "Old Bell"), ULongLong("id", 77)}, "");
    reading = ForReading(legacy);
    ASSERT_EQ(editor->LoadState(&reading), 0);
    EXPECT_EQ(Text(editor->CurrentPreset().name), "Old Bell");
    EXPECT_EQ(editor->CurrentPreset().id, 77u);
    delete editor;
}

TEST_F(PresetRecord, TheStoredPresetOfTheRecordBecomesTheSelectedOne) {
    const std::string root = PresetsRoot();
    PBuffer bank;
    PBuffer payload;
    AppendRecord(payload, {presettest::Text("name", "Stored Lead"), ULongLong("id", 0x5150)});
    AppendContainer(bank, payload);
    // Written before the store is made, since the store reads its folder when it is constructed.
    WriteFile(root + "/Local Presets/Stored Lead.vorl", bank);
    PresetDB presets{PString(root.c_str())};
    ASSERT_EQ(presets.Presets().CountItems(), 1);

    struct Case {
        uint64_t id;
        bool found;
    };
    // Both records have the stored preset's name and differ in the identifier by one. 0x5150 finds
    // the stored entry and 0x5151 finds nothing, so the name alone is not enough for a match.
    for (const Case& c : {Case{0x5150, true}, Case{0x5151, false}}) {
        OrvexEditor* editor = Make(&presets);
        PBuffer record;
        AppendRecord(record, {presettest::Text("name", "Stored Lead"), ULongLong("id", c.id)});
        PBuffer reading = ForReading(record);
        ASSERT_EQ(editor->LoadState(&reading), 0);
        EXPECT_EQ(editor->SelectedPreset(), nullptr) << "selected only when restored";
        // A separate step after LoadState: reading the record fills the working preset, and this
        // call looks for its entry in the store.
        editor->RestoreSelectedPreset();
        EXPECT_EQ(editor->SelectedPreset(), c.found ? presets.Presets().ItemAt(0) : nullptr)
            << std::hex << c.id;
        // A new preset is no stored one.
        editor->AfterPresetLoaded();
        EXPECT_EQ(editor->SelectedPreset(), nullptr);
        delete editor;
    }
}

// Starts each case with a controller and a sounding note, so that there is something for the new
// preset to clear.
TEST_F(PresetRecord, ANewPresetIsTheUsersAtTheDefaultVolumeWithNothingSounding) {
    struct Case {
        float decibels;
        float amplitude;
    };
    // The amplitude is 10^(dB/20): -6 gives 0.50119 and 12 gives 3.98107. At -100 the formula
    // gives 0.00001, within the tolerance of 0.0001 around the expected 0.
    const Case cases[] = {
        {-6.0f, 0.50119f}, {0.0f, 1.0f}, {12.0f, 3.98107f}, {-100.0f, 0.0f}, {-120.0f, 0.0f}};
    PresetDB presets{PString()};
    uint64_t previousId = 0;
    for (const Case& c : cases) {
        SoundManager engine(1);
        engine.SetSampleRate(44100);
        engine.CreateDefaultSound();
        VirtualControllerInstance* controller = nullptr;
        engine.GetVirtualControllerRoster()->CreateVirtualController(kVirtualControllerLFO,
                                                                     &controller);
        // A note-on packed into one word: the status in the lowest byte, then note 60, then
        // velocity 100. The voice exists once the queued events are applied, hence the call below.
        engine.HandleMIDIMessage(0x90 | (60 << 8) | (100 << 16));
        engine.ApplyQueuedEvents();
        ASSERT_GT(engine.CountActiveVoices(), 0);

        // Emptied for each case, so that one "Editor" message with this case's volume is all that
        // the next owner finds.
        file = PMessage();
        PMessage editorSettings;
        editorSettings.AddFloat("default_preset_volume_db", c.decibels);
        editorSettings.AddString("user_name", "Ann");
        file.AddMessage("Editor", &editorSettings);
        OrvexEditor* editor = Make(&presets, &engine);
        ASSERT_EQ(Text(editor->Settings().userName), "Ann");
        editor->AfterPresetLoaded();
        const SynthPreset& preset = editor->CurrentPreset();
        EXPECT_EQ(Text(preset.name), "New Preset");
        EXPECT_EQ(Text(preset.author), "Ann");
        EXPECT_EQ(preset.flags, kPresetUser);
        EXPECT_NE(preset.id, previousId) << "every new preset has an identifier of its own";
        // The upper half of an identifier is the machine's, so presets made on different machines
        // do not share one as long as the machine identifiers differ.
        EXPECT_EQ(static_cast<uint32_t>(preset.id >> 32), kMachine);
        EXPECT_NE(preset.metadata.FindDataItem("datetime"), nullptr);
        previousId = preset.id;
        Sound* sound = engine.FindChannel(0)->sound;
        EXPECT_NEAR(sound->GetPresetVolume(), c.amplitude, 1e-4f) << c.decibels;
        // The voices end when the queue is applied, so counting them before this call could still
        // find the note.
        engine.ApplyQueuedEvents();
        EXPECT_EQ(engine.CountActiveVoices(), 0) << c.decibels;
        EXPECT_EQ(engine.GetVirtualControllerRoster()->CountInstances(), 0) << c.decibels;
        // Deleted inside the loop because the engine it uses ends with this pass.
        delete editor;
    }
}

// What the owner does with the record it kept after the sound it restored: a record that
// reads is taken; one that is missing, cut or damaged begins a new record, and the sound
// stays as it loaded, with its controllers and volume.
TEST_F(PresetRecord, ARefusedRecordBeginsANewOneAndTheRestoredSoundStaysAsItLoaded) {
    PresetDB presets{PString()};
    SoundManager engine(1);
    engine.SetSampleRate(44100);
    engine.CreateDefaultSound();
    VirtualControllerRoster* roster = engine.GetVirtualControllerRoster();
    // Two controllers that have to survive. Beginning a new preset through AfterPresetLoaded
    // removes them, so a refusal that took that way would be noticed.
    for (int i = 0; i < 2; ++i) {
        VirtualControllerInstance* controller = nullptr;
        roster->CreateVirtualController(kVirtualControllerLFO, &controller);
        ASSERT_NE(controller, nullptr);
    }
    Sound* sound = engine.FindChannel(0)->sound;
    // Differs from the settings' default of 0 dB, an amplitude of 1, so a default volume applied
    // by mistake would show.
    sound->SetPresetVolume(0.3f);
    PMessage editorSettings;
    editorSettings.AddString("user_name", "Ann");
    editorSettings.AddFloat("default_preset_volume_db", 0.0f);
    file.AddMessage("Editor", &editorSettings);
    OrvexEditor* editor = Make(&presets, &engine);

    PBuffer written;
    AppendRecord(written, {presettest::Text("name", "Glass Pad"), ULongLong("id", 0x42),
                           Long("flgs", kPresetUser)});
    const std::string whole(reinterpret_cast<const char*>(written.data),
                            static_cast<size_t>(written.position));
    // The record as it was kept; false when it was refused.
    auto restore = [editor](const std::string& bytes) {
        PBuffer record;
        // The buffer borrows the string's bytes and does not own them, so the string has to live
        // until the call returns. An empty string leaves the buffer as constructed.
        if (!bytes.empty()) record.Borrow(bytes.data(), static_cast<int32_t>(bytes.size()));
        return editor->RestoreRecordOfSound(&record);
    };
    auto soundAsItLoaded = [&](const std::string& what) {
        EXPECT_EQ(roster->CountInstances(), 2) << what;
        EXPECT_FLOAT_EQ(sound->GetPresetVolume(), 0.3f) << what;
    };
    auto refusedAsNew = [&](const std::string& what, uint64_t before) {
        EXPECT_EQ(Text(editor->CurrentPreset().name), "New Preset") << what;
        EXPECT_EQ(Text(editor->CurrentPreset().author), "Ann") << what;
        EXPECT_EQ(editor->CurrentPreset().flags, kPresetUser) << what;
        EXPECT_NE(editor->CurrentPreset().id, before) << what << ": a record of its own";
        EXPECT_EQ(editor->SelectedPreset(), nullptr) << what;
    };
    // A word of the record replaced: the magic at 0, the metadata length at 4, the sound
    // length at 8.
    auto patched = [&whole](size_t at, int32_t value) {
        // Patches a copy, so each case starts from the intact record with one word changed.
        std::string bytes = whole;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    struct Case {
        std::string what;
        std::string bytes;
    };
    // Cut at 0: a state written without the editor.
    std::vector<Case> cases;
    // Takes each prefix from 0 bytes to one short of the whole; the complete record is tried at
    // the end.
    for (size_t n = 0; n < whole.size(); ++n)
        cases.push_back({"cut to " + std::to_string(n) + " bytes", whole.substr(0, n)});
    // The ends of the range, where arithmetic on a length goes wrong: adding the 12-byte header to
    // kHuge overflows an int32_t, and kMost has no positive counterpart.
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMost = std::numeric_limits<int32_t>::min();
    cases.push_back({"wrong magic", patched(0, static_cast<int32_t>(FourCC("XSRP")))});
    cases.push_back({"huge metadata length", patched(4, kHuge)});
    cases.push_back({"negative metadata length", patched(4, -1)});
    cases.push_back({"most negative metadata length", patched(4, kMost)});
    cases.push_back({"huge sound length", patched(8, kHuge)});
    cases.push_back({"negative sound length", patched(8, -1)});
    for (const Case& c : cases) {
        // Read anew for each case, since each refusal begins another record with its own
        // identifier.
        const uint64_t before = editor->CurrentPreset().id;
        EXPECT_FALSE(restore(c.bytes)) << c.what;
        refusedAsNew(c.what, before);
        soundAsItLoaded(c.what);
    }
    // Any byte flipped: some records still read (a letter of the name), the rest are refused.
    int32_t refused = 0;
    for (size_t at = 0; at < whole.size(); ++at) {
        std::string bytes = whole;
        // Inverts all eight bits, so the byte is sure to differ from the original.
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        const std::string what = "byte " + std::to_string(at) + " flipped";
        const uint64_t before = editor->CurrentPreset().id;
        // A flipped record that still reads is accepted with whatever it holds, so its preset is
        // not checked. The sound must stay as it was either way.
        if (!restore(bytes)) {
            ++refused;
            refusedAsNew(what, before);
        }
        soundAsItLoaded(what);
    }
    // The header is three words of four bytes: the magic and the two lengths.
    EXPECT_GE(refused, 12) << "every byte of the header at least";

    // The intact record comes last, to show that the refusals before it do not keep the editor
    // from taking a good one.
    EXPECT_TRUE(restore(whole));
    EXPECT_EQ(Text(editor->CurrentPreset().name), "Glass Pad");
    EXPECT_EQ(editor->CurrentPreset().id, 0x42u);
    soundAsItLoaded("whole");
    delete editor;
}

}  // namespace
