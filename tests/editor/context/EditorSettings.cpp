/*
 * Checks the editor's settings from first start to reload. A holder context reads them on
 * construction, a helper saves a changed set into a message, and a second holder built on that
 * message must show the same values. Some tests alter the saved "Editor" message in between, to
 * show what reading does with damaged, cut or out-of-range entries.
 */
#include "editor/context/EditorSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PMessage.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// Appears in hexadecimal in the default user name, which the first test expects to be User1A2B3C4.
constexpr uint32_t kMachine = 0x1A2B3C4;

// The "Editor" context as the main editor keeps it: keys bound at construction, records
// read after the keys, stored before the keys are written.
class SettingsHolder : public Context {
public:
    explicit SettingsHolder(Context* parent) : Context(parent, "Editor", false), settings(this) {
        ReadFromContext(this);
        settings.ReadRecords(this, kMachine);
    }
    void WillSaveSettings() override { settings.StoreRecords(this); }

    EditorSettings settings;
};

// The settings file of a program that ran once: "app" with its "Editor".
PMessage SavedSettings(void (*change)(SettingsHolder&)) {
    PMessage file;
    Context app(&file, "app", false);
    auto* editor = new SettingsHolder(&app);
    change(*editor);
    PMessage saved;
    // Saving the app context also writes its child, so the result holds a nested "Editor" message
    // that the tests below take out by name.
    app.SaveSettings(&saved);
    return saved;
}

TEST(EditorSettings, FirstStartGivesTheDefaults) {
    PMessage file;
    Context app(&file, "app", false);
    auto* editor = new SettingsHolder(&app);
    const EditorSettings& s = editor->settings;

    EXPECT_EQ(s.lastWaveformPresetSelected, static_cast<int32_t>(FourCC("tria")));
    EXPECT_EQ(s.numHarmonics, 100);
    EXPECT_EQ(s.autoCenter, 31);
    EXPECT_EQ(s.maxFrequencySelectedByUser, 24000);
    EXPECT_FLOAT_EQ(s.conversionFrequency, 440.0f);
    EXPECT_EQ(s.quickPreviewNote, 45);
    EXPECT_EQ(s.loadOnlinePresets, 1);
    EXPECT_EQ(s.autoSetFontSize, 1);
    EXPECT_EQ(s.standardButtonSizeDelta, -2);
    EXPECT_FLOAT_EQ(s.defaultPresetVolumeDb, -6.0f);
    EXPECT_EQ(s.prefEnablePopupHelp, 1);
    EXPECT_EQ(s.renderingGranularity, 100);
    EXPECT_EQ(s.replaceAttackLevelInAdsr, 1);
    EXPECT_EQ(s.generationLayout, 14);
    EXPECT_STREQ(s.uiFont.String(), "Roboto");
    EXPECT_EQ(s.presetBrowserShowLists, 7);
    EXPECT_EQ(s.lastEnvelopeReso, 10);
    // This and the next two values are static members, shared by every settings object, so they
    // are read through the class.
    EXPECT_FLOAT_EQ(EditorSettings::maxLfoRate, 10.0f);
    EXPECT_EQ(EditorSettings::numberOfDecibelsToDisplay, 60);
    // Starts at -1, which reads as on.
    EXPECT_EQ(EditorSettings::useDbForAmplitude, -1);

    EXPECT_STREQ(s.userName.String(), "User1A2B3C4");
    for (int note = 0; note < EditorSettings::kPreviewNotes; ++note)
        EXPECT_EQ(s.previewNotes[note], note == 60 ? 1 : 0) << "note " << note;
    EXPECT_EQ(editor->settings.generationOptions.Count(), 0);

    MIDIParameter& attack = editor->settings.AttackLevel();
    EXPECT_STREQ(attack.name.String(), "Attack Level");
    EXPECT_FLOAT_EQ(attack.GetValue(), 1.0f);
    // The envelope's row: its help, range, steps and format.
    PartialProcessor* envelope = PartialProcessor::CreateByType(4);
    // The cast relies on type 4 being the ADSR envelope. row refers into that processor, so the
    // Release has to wait until the comparisons are done.
    const MIDIParameter& row = static_cast<ADSREnvelopeProcessor*>(envelope)->attackLevel;
    EXPECT_EQ(attack.name, row.name);
    EXPECT_EQ(attack.description, row.description);
    EXPECT_EQ(attack.format, row.format);
    EXPECT_EQ(attack.unit, row.unit);
    EXPECT_EQ(std::make_tuple(attack.min, attack.max, attack.step, attack.coarseStep),
              std::make_tuple(row.min, row.max, row.step, row.coarseStep));
    envelope->Release();
    ASSERT_EQ(attack.CountControllers(), 1);
    // A first start assigns note-on velocity to the attack level. The later tests tell a kept
    // empty assignment from this default by the controller count, 0 against 1.
    EXPECT_EQ(attack.ControllerAt(0)->source, kSourceNoteOnVelocity);
}

TEST(EditorSettings, ARoundTripThroughTheSettingsFileKeepsEveryChange) {
    // The lambda captures nothing, because SavedSettings takes a plain function pointer. Values
    // are chosen to differ from the defaults, such as 7 harmonics against 100, so a setting lost
    // on the way shows up as its default.
    PMessage saved = SavedSettings([](SettingsHolder& editor) {
        EditorSettings& s = editor.settings;
        s.numHarmonics = 7;
        s.userName = "Ada";
        s.uiFont = "Comfortaa";
        s.quickPreviewNote = 50;
        s.dutyCycle = 12.5f;
        // Note 60 is the one preview note that is on by default, so this checks that a stored 0
        // wins over the default 1.
        s.previewNotes[60] = 0;
        s.previewNotes[64] = 1;
        s.previewNotes[67] = 1;
        s.generationOptions.AddItem(11);
        s.generationOptions.AddItem(-3);
        s.AttackLevel().SetValue(0.25f);
        // Drops the default velocity assignment first, so that the single controller found after
        // the reload can only be the pitch bend added next.
        s.AttackLevel().RemoveAllControllers();
        s.AttackLevel().AddController(kSourcePitchBend, 0);
    });
    // Through the file's bytes, as the next start reads it.
    std::vector<char> bytes(saved.FlattenedSize());
    // Flatten and Unflatten answer 0 on success. The buffer is sized by FlattenedSize beforehand,
    // and a failure ends the test here rather than in confusing value mismatches later.
    ASSERT_EQ(saved.Flatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
    PMessage file;
    ASSERT_EQ(file.Unflatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);

    Context app(&file, "app", false);
    auto* editor = new SettingsHolder(&app);
    const EditorSettings& s = editor->settings;
    EXPECT_EQ(s.numHarmonics, 7);
    EXPECT_STREQ(s.userName.String(), "Ada");
    EXPECT_STREQ(s.uiFont.String(), "Comfortaa");
    EXPECT_EQ(s.quickPreviewNote, 50);
    EXPECT_FLOAT_EQ(s.dutyCycle, 12.5f);
    EXPECT_EQ(s.previewNotes[60], 0);
    EXPECT_EQ(s.previewNotes[64], 1);
    EXPECT_EQ(s.previewNotes[67], 1);
    ASSERT_EQ(s.generationOptions.Count(), 2);
    EXPECT_EQ(s.generationOptions[0], 11);
    EXPECT_EQ(s.generationOptions[1], -3);
    MIDIParameter& attack = editor->settings.AttackLevel();
    EXPECT_FLOAT_EQ(attack.GetValue(), 0.25f);
    ASSERT_EQ(attack.CountControllers(), 1);
    EXPECT_EQ(attack.ControllerAt(0)->source, kSourcePitchBend);
}

TEST(EditorSettings, AStoredAttackLevelWithoutAssignmentStaysWithout) {
    // An empty controller list that was stored is a choice of the user, so reading must not
    // replace it with the velocity default.
    PMessage saved = SavedSettings(
        [](SettingsHolder& editor) { editor.settings.AttackLevel().RemoveAllControllers(); });
    Context app(&saved, "app", false);
    auto* editor = new SettingsHolder(&app);
    EXPECT_EQ(editor->settings.AttackLevel().CountControllers(), 0);
}

TEST(EditorSettings, AnUnreadableAttackLevelGetsTheVelocityAssignment) {
    PMessage saved = SavedSettings(
        [](SettingsHolder& editor) { editor.settings.AttackLevel().RemoveAllControllers(); });
    PMessage editorSettings;
    ASSERT_EQ(saved.FindMessage("Editor", &editorSettings), 0);
    PBuffer junk;
    // These two words take the place of the stored record and can't be read as one. The expected
    // result is one velocity controller, as on a first start, although the saved level had none.
    junk.WriteInt32(12345).WriteInt32(1);
    editorSettings.SetBuffer("attack_level", junk);
    saved.SetMessage("Editor", &editorSettings);

    Context app(&saved, "app", false);
    auto* editor = new SettingsHolder(&app);
    ASSERT_EQ(editor->settings.AttackLevel().CountControllers(), 1);
    EXPECT_EQ(editor->settings.AttackLevel().ControllerAt(0)->source, kSourceNoteOnVelocity);
}

TEST(EditorSettings, GenerationOptionsTakeOnlyWholeWords) {
    PMessage saved = SavedSettings([](SettingsHolder&) {});
    PMessage editorSettings;
    ASSERT_EQ(saved.FindMessage("Editor", &editorSettings), 0);
    const int32_t words[3] = {5, 6, 7};
    PBuffer tenBytes;
    // Ten of the twelve bytes are written: 10 / 4 gives two whole words, 5 and 6, and the two
    // bytes left over from the 7 must be dropped.
    tenBytes.WriteBytes(words, 10);
    editorSettings.SetBuffer("GenID", tenBytes);
    saved.SetMessage("Editor", &editorSettings);

    Context app(&saved, "app", false);
    auto* editor = new SettingsHolder(&app);
    ASSERT_EQ(editor->settings.generationOptions.Count(), 2);
    EXPECT_EQ(editor->settings.generationOptions[0], 5);
    EXPECT_EQ(editor->settings.generationOptions[1], 6);
}

TEST(EditorSettings, TheStoredHelpDelayTakesEffectWhenRead) {
    struct Case {
        int32_t stored;
        int64_t expected;
    };
    // 3 is no choice: the delay stays as it was (512 from the case before).
    const Case cases[] = {{2, 1024}, {0, 128}, {1, 512}, {3, 512}};
    for (const Case& c : cases) {
        PMessage editorSettings;
        editorSettings.SetInt32("pref_popup_help_delay", c.stored);
        PMessage saved;
        saved.SetMessage("Editor", &editorSettings);
        Context app(&saved, "app", false);
        // Constructing the holder is enough: its constructor reads the settings, and that sets the
        // delay checked below.
        new SettingsHolder(&app);
        EXPECT_EQ(UIWindowBase::HelpDelay(), c.expected) << "stored " << c.stored;
    }
}

}  // namespace
