// The main window's status line and the panels it opens: the master volume, the tempo,
// the preview options, the preset panel and its voicing panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/messaging/PMessage.h"
#include "base/threads/TimerManager.h"
#include "editor/context/presets/PresetClassification.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/InfoRefresh.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/PresetProperties.h"
#include "editor/main/StatusLine.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"
#include "tests/editor/context/presets/PresetBankFiles.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/meters/UIAudioLevelDisplay.h"
#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/controls/selectors/UITempoController2.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

using namespace presettest;

namespace {

// The modifiers value a press carries when Ctrl is held; presses without a modifier pass 0.
constexpr int kCtrl = 2;

// Counts the requests for the generation panel.
class RecordingEditor : public OrvexEditor {
public:
    using OrvexEditor::OrvexEditor;
    // The info refresh calls in from the window's timer thread: it ends before this part.
    ~RecordingEditor() override { EndOutsideCalls(); }
    // Counts the request first and then passes the message on, so the base class still handles it
    // as usual. The null check guards only the read of `what`; a null message reaches the base
    // class too.
    bool MessageReceived(PMessage* message) override {
        if (message != nullptr && message->what == kWhatGeneratePreset) ++generationPanels;
        return OrvexEditor::MessageReceived(message);
    }
    int generationPanels = 0;
};

// The fixture under the tests of this window. Build() reads `onlinePresets` and `presets`, so a
// test that wants other values has to set them before it builds. The tests then drive the window
// through Press() and read the results from the engine, the settings or the status line's parts.
class StatusPanels : public EditorWindowTest<RecordingEditor> {
protected:
    // The order matters: the preview manager is made on the engine, so the engine has to be
    // started first, and the settings are stored before the editor opens. The owner's name tells
    // the plug-in ("plugin") from the application ("app").
    RecordingEditor* Build(const char* ownerName = "app") {
        // As the program draws the icons in its labels.
        InstallIconsInTextLayouts();
        StartDefaultEngine();
        preview = std::make_unique<SoundPreviewManager>(engine.get());
        PMessage stored;
        stored.AddInt32("load_online_presets", onlinePresets);
        StoreEditorSettings(stored);
        EditorServices services = Services();
        // Null unless a test has set a store, as PresetPanel does in StorePreset().
        services.presets = presets;
        services.machineIdentifier = kMachine;
        OpenEditor(services, ownerName, 1200, 700);
        // The record the owner restores or begins before it shows the window.
        editor->BeginNewRecord();
        editor->RefreshStatus();
        // Laid out, so that the panels open at their buttons.
        EXPECT_TRUE(window().Draw());
        return editor;
    }
    // Looked up anew at each call. The panel tests compare it with what the panel's controls
    // wrote.
    Sound* sound() { return engine->FindChannel(0)->sound; }
    // The topmost layer's tree.
    UIElement* TopLayer() {
        // Layers are indexed from the bottom, so the topmost is at the count less one. With no
        // layer open the result is null.
        layer_info* top =
            window().CountLayers() > 0 ? window().LayerAt(window().CountLayers() - 1) : nullptr;
        return top != nullptr ? top->element : nullptr;
    }
    // A press of the button as the pointer gives it, under the window lock.
    void Press(UIButton* button, int buttons, int modifiers) {
        // A failed ASSERT in a helper leaves only the helper: the test itself goes on with its
        // next line.
        ASSERT_TRUE(window().LockWindow());
        // Goes straight to the button's handler at the middle of its frame, with no search for the
        // element under the pointer and no release afterwards. In `buttons`, 1 is the left button
        // and 2 the right.
        button->MouseDown(button->Frame().Center(), buttons, 1, modifiers);
        window().UnlockWindow();
    }
    void CloseLayers() {
        ASSERT_TRUE(window().LockWindow());
        // Closing has effects that the tests look for: the button that opened a panel goes back to
        // state 0, and the tempo button takes its text from the engine again.
        window().CloseAllLayers();
        window().UnlockWindow();
    }
    template <typename T>
    T* InTop() {
        return FindIn<T>(TopLayer());
    }
    // The labels come in the order in which the tree walk finds the groups, so a comparison with a
    // list checks the order of the rows as well as their texts.
    std::vector<std::string> Labels(UIElement* tree) {
        std::vector<std::string> labels;
        for (UILabelGroup* group : ElementsOfType<UILabelGroup>(tree))
            labels.emplace_back(group->Label());
        return labels;
    }

    int32_t onlinePresets = 1;
    // Not owned here. Whoever sets it keeps the store alive until the editor is gone.
    PresetDB* presets = nullptr;
};

TEST_F(StatusPanels, TheStatusLineShowsThePresetVolumeLevelAndTempo) {
    Build();
    const StatusLineParts& parts = editor->Status().Parts();
    ASSERT_NE(parts.presetName, nullptr);
    EXPECT_STREQ(parts.presetName->GetLabel(), editor->CurrentPreset().name.String());
    EXPECT_STREQ(parts.volume->GetLabel(), StatusLine::VolumeText(engine->GetVolume()).String());
    EXPECT_STREQ(parts.tempo->GetLabel(), "120.00 BPM");
    ASSERT_NE(parts.level, nullptr);
    // The addresses are compared, not the values: the meter has to read the engine's own holds, so
    // that levels written there later reach it without being passed on. Hold 0 is the left peak, 2
    // and 3 are the left and right maximum.
    EXPECT_EQ(parts.level->leftPeak, &engine->peakHolds[0]);
    EXPECT_EQ(parts.level->rightMaximum, &engine->peakHolds[3]);
    EXPECT_EQ(parts.level->clipFlag, &engine->clipped);
    EXPECT_EQ(parts.level->MinimumDB(), -50);

    // A state that loads changes them behind the status line's back.
    engine->SetTempo(98.5f);
    // The text is 20 * log10(volume): 0.5 gives -6.02, shown as -6.0. A volume of 1e-6 would be
    // -120 dB and 0 has no logarithm; both are shown at the text's floor of -100.
    for (const auto& [volume, shown] : {std::pair{0.5f, "-6.0 dB"}, std::pair{0.0f, "-100.0 dB"},
                                        std::pair{1e-6f, "-100.0 dB"}}) {
        engine->SetVolume(volume);
        editor->RefreshStatus();
        EXPECT_STREQ(parts.volume->GetLabel(), shown) << volume;
    }
    EXPECT_STREQ(parts.tempo->GetLabel(), "98.50 BPM");

    // A steady tone at -9 dB left and -15 dB right, as the renderer leaves it.
    engine->SetVolume(0.5f);
    editor->RefreshStatus();
    // In the order of the holds: left peak, right peak, left maximum, right maximum. 20 *
    // log10(0.355) is -9.0 and 20 * log10(0.178) is -15.0; the maxima 0.4 and 0.2 stand about 1 dB
    // higher.
    const float levels[] = {0.355f, 0.178f, 0.4f, 0.2f};
    for (int i = 0; i < 4; ++i) engine->peakHolds[i] = levels[i];
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "StatusLine"));
    // Nothing stands outside the line or over another part.
    const PRect line = parts.presetName->Parent()->Frame();
    std::vector<UIElement*> shown;
    for (UIElement* child : parts.presetName->Parent()->Children()) {
        // Children without a width take no room in the line and are left out, so that the
        // comparison below is between parts that can be seen.
        if (child->Frame().Width() > 0) shown.push_back(child);
    }
    // Comparing each part with the one before it is enough because the children are expected in
    // order from left to right; a part placed out of order fails here too.
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_LE(shown[i]->Frame().right, line.right) << i;
        if (i > 0) {
            EXPECT_GE(shown[i]->Frame().left, shown[i - 1]->Frame().right) << i;
        }
    }
}

TEST_F(StatusPanels, TheVolumeSliderSilencesAtItsBottomAndFollowsDecibelsAbove) {
    Build();
    struct Case {
        float decibels;
        double factor;
        const char* shown;
    };
    // The factor is 10^(dB / 20): -59.9 / 20 = -2.995 and 12 / 20 = 0.6, a gain of about 3.98. At
    // -60 the formula would still give 0.001, but the bottom of the slider means silence, and so
    // does anything below it. The slider's text for silence is "-∞ dB", whereas a refresh from the
    // engine shows a volume of 0 as "-100.0 dB".
    const Case cases[] = {
        {-60, 0, "-∞ dB"},
        {-75, 0, "-∞ dB"},
        {-59.9f, std::pow(10.0, -2.995), "-59.9 dB"},
        {0, 1, "0.0 dB"},
        {12, std::pow(10.0, 0.6), "12.0 dB"},
    };
    for (const Case& c : cases) {
        editor->Status().PresetVolumeChanged(c.decibels);
        // Silence has to be exactly 0, not merely small. The other cases allow an error in
        // proportion to the factor, since a fixed one fit for 3.98 would be too loose for 0.001.
        if (c.factor == 0) {
            EXPECT_EQ(engine->GetVolume(), 0.0f) << c.decibels;
        } else {
            EXPECT_NEAR(engine->GetVolume(), c.factor, c.factor * 1e-6) << c.decibels;
        }
        EXPECT_STREQ(editor->Status().Parts().volume->GetLabel(), c.shown) << c.decibels;
    }
}

TEST_F(StatusPanels, TheVolumePanelOpensAtTheVolumeNeverBelowItsBottom) {
    Build();
    struct Case {
        float volume;
        float slider;
    };
    // -66 dB is below the slider's range.
    for (const Case& c : {Case{0.5f, -6.0206f}, Case{0.0005f, -60}, Case{0, -60}}) {
        // Set in the engine directly, without a refresh: the panel has to take the volume from the
        // engine when it opens. 0.5 is 20 * log10(0.5) = -6.0206 dB on the slider.
        engine->SetVolume(c.volume);
        UIButton* button = editor->Status().Parts().volume;
        Press(button, 1, 0);
        ASSERT_EQ(window().CountLayers(), 1) << c.volume;
        EXPECT_EQ(button->GetState(), 1);
        // The sliders are told apart by their place in the tree: the volume first, the stereo
        // delay amount second.
        std::vector<UISliderControl*> sliders = ElementsOfType<UISliderControl>(TopLayer());
        ASSERT_EQ(sliders.size(), 2u);
        EXPECT_NEAR(sliders[0]->GetValue(), c.slider, 1e-3) << c.volume;
        EXPECT_NEAR(sliders[1]->GetValue(), engine->stereoDelayAmount.load(), 1e-6);
        auto* meter = InTop<UIAudioLevelDisplay>();
        ASSERT_NE(meter, nullptr);
        // The panel's meter reaches down to -60 dB, as its slider does; the one in the status line
        // stops at -50.
        EXPECT_EQ(meter->MinimumDB(), -60);
        EXPECT_EQ(meter->leftMaximum, &engine->peakHolds[2]);
        if (c.volume == 0.5f) {
            ASSERT_TRUE(window().Draw());
            EXPECT_TRUE(SavePicture(*window().Bitmap(), "MasterVolumePanel"));
        }
        // Closed in each round, so that the count of one layer holds again for the next volume.
        CloseLayers();
        EXPECT_EQ(button->GetState(), 0) << "off with its panel";
    }
}

TEST_F(StatusPanels, APlugInsTempoPanelOffersNoControl) {
    for (const char* ownerName : {"plugin", "app"}) {
        SCOPED_TRACE(ownerName);
        Build(ownerName);
        Press(editor->Status().Parts().tempo, 1, 0);
        ASSERT_EQ(window().CountLayers(), 1);
        const bool plugIn = std::string(ownerName) == "plugin";
        UIString* synced = nullptr;
        for (UIString* text : ElementsOfType<UIString>(TopLayer())) {
            // The text is matched whole, so a change in its wording makes the plug-in round fail.
            if (std::string(text->Text()) == "Synced to host tempo") synced = text;
        }
        EXPECT_EQ(synced != nullptr, plugIn);
        EXPECT_EQ(InTop<UITempoController2>() != nullptr, !plugIn);
        CloseLayers();
        // Both owners run in one test body, so the first window is taken down by hand: the editor
        // before its owner, and the stored file emptied so that the next Build() starts afresh.
        // The pointer is cleared because the editor it named is gone.
        delete editor;
        editor = nullptr;
        owner.reset();
        file = PMessage();
    }
}

TEST_F(StatusPanels, ATempoChangeReachesTheEngineTheControllersAndTheButton) {
    Build();
    editor->Status().TempoChanged(133.25f);
    EXPECT_FLOAT_EQ(engine->GetTempo(), 133.25f);
    // The roster keeps a tempo of its own, apart from the engine's, so a change that reached only
    // the engine would show here.
    EXPECT_FLOAT_EQ(engine->GetVirtualControllerRoster()->tempo.load(), 133.25f);
    EXPECT_STREQ(editor->Status().Parts().tempo->GetLabel(), "133.25 BPM");
    // Closing the panel shows the engine's tempo, whoever set it meanwhile.
    Press(editor->Status().Parts().tempo, 1, 0);
    // Changed while the panel is open, so the button still has its old text; the closing has to
    // bring in 90.
    engine->SetTempo(90);
    CloseLayers();
    EXPECT_STREQ(editor->Status().Parts().tempo->GetLabel(), "90.00 BPM");
    EXPECT_EQ(editor->Status().Parts().tempo->GetState(), 0);
}

TEST_F(StatusPanels, CtrlClickGeneratesWithoutThePanel) {
    Build();
    UIButton* generate = editor->Status().Parts().generate;
    Press(generate, 1, kCtrl);
    EXPECT_EQ(editor->generationPanels, 0);
    EXPECT_EQ(generate->GetState(), 0);
    EXPECT_EQ(window().CountLayers(), 0);
    // The plain click is the counterpart: it shows that the counter does move when the panel is
    // asked for, without which the zero above would prove little.
    Press(generate, 1, 0);
    EXPECT_EQ(editor->generationPanels, 1);
}

TEST_F(StatusPanels, ARightClickOnPreviewOpensItsOptionsAndPlaysNothing) {
    Build();
    UIButton* play = editor->Status().Parts().preview;
    // Button 2 is the right one. The play button must stay in state 0, since state 1 stands for a
    // running preview.
    Press(play, 2, 0);
    EXPECT_EQ(play->GetState(), 0);
    EXPECT_TRUE(preview->IsIdle());
    ASSERT_EQ(window().CountLayers(), 1);
    auto* keyboard = InTop<UIKeyboard>();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->Selection()[60], 1) << "the stored notes";
    // A key pressed is a note of the preview.
    const int8_t* notes = editor->Settings().previewNotes;
    // `notes` points into the editor's own settings, so the same pointer shows the change after
    // the key is pressed.
    EXPECT_EQ(notes[64], 0);
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "PreviewOptions"));
    ASSERT_TRUE(window().LockWindow());
    const PRect keys = keyboard->Frame();
    // Walks along the keys pixel by pixel until note 64 is found, 3 pixels above the bottom edge,
    // where a piano keyboard has white keys only; 64 is an E, a white key. NoteAt() takes a place
    // relative to the keyboard, while MouseDown() below takes one in the window, hence the
    // subtraction of `left` here and `bottom` there. The right edge ends the search if no key
    // matches.
    float x = keys.left;
    while (keyboard->NoteAt(x - keys.left, keys.Height() - 3) != 64 && x < keys.right) ++x;
    keyboard->MouseDown(PPoint(x, keys.bottom - 3), 1, 1, 0);
    window().UnlockWindow();
    EXPECT_EQ(notes[64], 1);
    auto* playAs = InTop<UIUniversalController>();
    ASSERT_NE(playAs, nullptr);
    playAs->ChooseValue(1);
    EXPECT_EQ(editor->Settings().previewMode, 1);
}

TEST_F(StatusPanels, ALeftClickStartsAndStopsThePreview) {
    Build();
    UIButton* play = editor->Status().Parts().preview;
    Press(play, 1, 0);
    EXPECT_EQ(play->GetState(), 1);
    // 256 frames of two channels.
    std::vector<float> block(512);
    // The notes sound from the engine's next block.
    ASSERT_TRUE(WaitUntil(
        [&] {
            engine->RenderBlock(0, 256, block.data());
            // Both halves are needed. The preview manager is idle before a note as well as after
            // it has handed one over, so idleness alone would not show that something plays; the
            // voice count does.
            return preview->IsIdle() && engine->CountActiveVoices() > 0;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(engine->CountSoundingVoices(), 1) << "note 60, as stored";
    Press(play, 1, 0);
    EXPECT_EQ(play->GetState(), 0);
    // Released: the output falls silent within seconds.
    bool silent = false;
    // Goes on from the block rendered at position 0. The limit is ten seconds of frames at 44100 a
    // second, about 1720 blocks, so a note that hangs ends the loop and fails the check below.
    for (uint64_t position = 256; position < 44100 * 10 && !silent; position += 256) {
        engine->RenderBlock(position, 256, block.data());
        // Each sample of both channels has to be exactly 0; a faint tail keeps the loop going.
        silent = std::all_of(block.begin(), block.end(), [](float v) { return v == 0; });
    }
    EXPECT_TRUE(silent);
}

// ---- what the status line shows while the engine sounds ----

class StatusWhileSounding : public StatusPanels {
protected:
    // The pixels of the rectangle as the window shows them now.
    std::vector<uint32_t> Shown(PRect r) {
        // Row by row from the top left, with the edges cut to whole pixels and the right and
        // bottom edges left out. Two results can be compared only if they come from the same
        // rectangle. Nothing is drawn here, so the caller draws first.
        std::vector<uint32_t> pixels;
        for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y)
            for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x)
                pixels.push_back(window().PixelAt(x, y));
        return pixels;
    }
    // From "Partials:" to past the voice count: the counts' part of the line, where
    // nothing moves by itself (the meter repaints on its own thread).
    PRect CountsArea() {
        const PRect line = editor->Status().Parts().presetName->Parent()->Frame();
        // The two labels hold just the numbers; the 80 pixels on the left take in the caption
        // before the first, and the 40 on the right leave room for a wider voice count.
        return PRect(editor->Status().PartialsLabel()->Frame().left - 80, line.top,
                     editor->Status().VoicesLabel()->Frame().right + 40, line.bottom);
    }
    // The counts as the window's own drawing left them equal what a full redraw shows.
    void ExpectCountsDrawn(const char* voices) {
        // Draw() comes first and Redraw() after the pixels are taken: were the order reversed, the
        // full redraw would hide a count whose text had changed without its area being repainted.
        // The text is checked in between, so that a count that was not updated is told from one
        // that was not drawn.
        ASSERT_TRUE(window().Draw());
        const std::vector<uint32_t> drawn = Shown(CountsArea());
        EXPECT_STREQ(editor->Status().VoicesLabel()->Text(), voices);
        Redraw();
        EXPECT_TRUE(drawn == Shown(CountsArea())) << "the line still shows older counts";
    }
    void Refresh() {
        // One call stands for one refresh: the clock moves on by exactly one interval, and the
        // sync lets a timer that came due finish before the test reads the labels.
        Advance(InfoRefresh::kIntervalMicroseconds);
        window().GetTimerManager()->Sync();
    }
    // Lit pixels of the meter: anything that is not its black ground.
    int Lit() {
        int lit = 0;
        // The mask drops the top byte and keeps the three colour bytes, so an opaque black pixel
        // does not count as lit.
        for (uint32_t pixel : Shown(editor->Status().Parts().level->Frame()))
            if ((pixel & 0xffffff) != 0) ++lit;
        return lit;
    }
    // 256 frames of two channels. Written with the type spelled out because `{512}` would make a
    // vector of one element with the value 512.
    std::vector<float> block = std::vector<float>(512);
    // Runs on through the whole test, so the engine gets one unbroken stream of blocks.
    uint64_t position = 0;
    void Render() {
        engine->RenderBlock(position, 256, block.data());
        position += 256;
    }
};

TEST_F(StatusWhileSounding, TheCountsFollowThePreviewNoteAndFallBackToZero) {
    Build();
    InfoRefresh* refresh = editor->InfoRefresher();
    ASSERT_NE(refresh, nullptr);
    // One round more than kRefreshesAfterStart. The end of this test allows the same number: the
    // refresh that shows the zero, then kRefreshesAfterStart more.
    for (int32_t i = 0; i <= InfoRefresh::kRefreshesAfterStart; ++i) Refresh();
    ASSERT_FALSE(refresh->Running()) << "idle: no timer";
    ExpectCountsDrawn("0");

    Press(editor->Status().Parts().preview, 1, 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            Render();
            return preview->IsIdle() && engine->CountActiveVoices() > 0;
        },
        std::chrono::seconds(10)));
    // The timer had stopped before the press, so a single interval brings the new count only if
    // the sound has set the timer going again.
    Refresh();
    ExpectCountsDrawn("1");
    // How many partials a note has depends on the sound, so the test asks only for a number other
    // than 0.
    EXPECT_STRNE(editor->Status().PartialsLabel()->Text(), "0");
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "StatusLinePreviewNote"));

    Press(editor->Status().Parts().preview, 1, 0);
    // The second press only releases the note; its voice lives until the release has been
    // rendered. The limit of 2000 blocks keeps a voice that does not end from holding up the test.
    for (int32_t i = 0; i < 2000 && engine->CountActiveVoices() > 0; ++i) Render();
    ASSERT_EQ(engine->CountActiveVoices(), 0);
    Refresh();
    ExpectCountsDrawn("0");
    EXPECT_STREQ(editor->Status().PartialsLabel()->Text(), "0");
    for (int32_t i = 0; i < InfoRefresh::kRefreshesAfterStart; ++i) Refresh();
    EXPECT_FALSE(refresh->Running()) << "silent again: the timer stops";
}

// The meter wakes by itself when the engine's holds rise (a preview note, the test tone
// the program puts over the output), however long it has shown silence, and falls back
// to its black ground when they stop.
TEST_F(StatusWhileSounding, TheMeterLightsForSoundAfterSilenceAndGoesDarkAgain) {
    Build();
    UIAudioLevelDisplay* meter = editor->Status().Parts().level;
    // Runs the meter's rounds by hand, each followed by a draw, until the condition holds or 400
    // rounds have passed. The condition is tested before each round, so one that already holds
    // costs nothing, and once more at the end for the result.
    auto drawUntil = [&](const std::function<bool()>& done) {
        for (int round = 0; round < 400 && !done(); ++round) {
            meter->RepaintRound();
            EXPECT_TRUE(window().Draw());
        }
        return done();
    };
    // Asks for both: the meter's own state may turn silent while lit pixels are still in the
    // picture.
    auto silentAndDark = [&] { return meter->IsSilent() && Lit() == 0; };
    // Rounds 0 and 2 play a note and round 1 raises the holds directly. Each begins from a dark
    // meter, so the later rounds show that it wakes more than once.
    for (int play = 0; play < 3; ++play) {
        SCOPED_TRACE(play);
        ASSERT_TRUE(drawUntil(silentAndDark));
        EXPECT_EQ(meter->RepaintRound(), UIAudioLevelDisplay::Round::kSilent);
        if (play == 1) {
            // The test tone at its level, 0.25 of full scale, as the program raises it.
            std::vector<float> tone(2 * 256, 0.25f);
            // Raises the holds without a voice in the engine, so the meter cannot depend on the
            // voice count to wake.
            engine->RaisePeakHolds(tone.data(), 256);
        } else {
            // The message is packed with the status in the lowest byte, then the note, then the
            // velocity: note on, 60, 100 makes 0x643C90. The note off below is 0x3C80.
            engine->HandleMIDIMessage(0x90 | (60 << 8) | (100 << 16));
            for (int i = 0; i < 8; ++i) Render();
            engine->HandleMIDIMessage(0x80 | (60 << 8));
        }
        // Makes sure there is a level to show, so that a failure in the next check lies with the
        // meter and not with the sound.
        ASSERT_GT(engine->GetPeakHold(0), 0.0f);
        EXPECT_TRUE(drawUntil([&] { return Lit() > 0; })) << "the meter stayed dark";
        if (play == 0) {
            EXPECT_TRUE(SavePicture(*window().Bitmap(), "StatusLineMeterLit"));
        }
        // Renders the rest of the released note, so that no voice can raise the holds again while
        // the next round waits for darkness. With no voice active it renders nothing.
        for (int32_t i = 0; i < 2000 && engine->CountActiveVoices() > 0; ++i) Render();
    }
    EXPECT_TRUE(drawUntil(silentAndDark));
}

// ---- the preset panel ----

class PresetPanel : public StatusPanels {
protected:
    // One stored preset, the working preset's, with the given flags.
    void StorePreset(uint32_t flags) {
        // Has to run before Build(), which passes `presets` to the editor. The file is written
        // with kPresetUser whatever the argument; the flags under test are set on the item in
        // memory once the store has loaded it.
        const std::string root = PresetsRoot();
        PBuffer bank, payload;
        AppendRecord(payload, {presettest::Text("name", "Stored Lead"), ULongLong("id", 0x5150),
                               Long("flgs", static_cast<int32_t>(kPresetUser))});
        AppendContainer(bank, payload);
        WriteFile(root + "/Local Presets/Stored Lead.vorl", bank);
        store = std::make_unique<PresetDB>(PString(root.c_str()));
        ASSERT_EQ(store->Presets().CountItems(), 1);
        store->Presets().ItemAt(0)->flags = flags;
        presets = store.get();
    }
    void SelectStored() {
        // Selects the stored preset by way of a restored state: the record carries the same name,
        // id and flags as the stored one, the editor loads it as its working preset, and
        // RestoreSelectedPreset() then finds its counterpart in the store. Needs StorePreset() and
        // Build() first.
        PBuffer record;
        AppendRecord(record,
                     {presettest::Text("name", "Stored Lead"), ULongLong("id", 0x5150),
                      Long("flgs", static_cast<int32_t>(store->Presets().ItemAt(0)->flags))});
        PBuffer reading = ForReading(record);
        ASSERT_EQ(editor->LoadState(&reading), 0);
        editor->RestoreSelectedPreset();
        ASSERT_NE(editor->SelectedPreset(), nullptr);
    }
    const PresetPanelControls& Open() {
        // The controls returned belong to the open panel; once it closes, their pointers are
        // cleared, so they must not be used after CloseLayers().
        Press(editor->Status().Parts().presetName, 1, 0);
        return editor->PresetPanel().Controls();
    }
    void Reset() {
        // Taken down in order of dependence: the layers, the editor, its owner, and the store
        // last, because the editor was given a pointer to it. A test that loops over cases calls
        // this at the end of each, so that the next Build() starts with nothing left over.
        CloseLayers();
        delete editor;
        editor = nullptr;
        owner.reset();
        file = PMessage();
        presets = nullptr;
        store.reset();
    }

    std::unique_ptr<PresetDB> store;
};

TEST_F(PresetPanel, SavePresetOnlyOverwritesTheUsersOwnStoredPresets) {
    struct Case {
        const char* what;
        bool stored;
        uint32_t flags;
        bool enabled;
    };
    // kPresetUser is needed and kPresetOnline overrules it; kPresetFavourite makes no difference.
    // In the first case no store is made, so nothing is selected.
    const Case cases[] = {
        {"a new preset", false, 0, false},
        {"a factory preset", true, kPresetFactory, false},
        {"an online preset", true, kPresetOnline | kPresetUser, false},
        {"the user's own", true, kPresetUser, true},
        {"the user's favourite", true, kPresetUser | kPresetFavourite, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored) StorePreset(c.flags);
        Build();
        if (c.stored) SelectStored();
        const PresetPanelControls& panel = Open();
        ASSERT_NE(panel.save, nullptr);
        EXPECT_EQ(window().CountLayers(), 1);
        EXPECT_EQ(panel.save->IsEnabled(), c.enabled);
        // A new preset from the panel has nothing stored to overwrite.
        if (c.enabled) {
            ASSERT_TRUE(window().LockWindow());
            for (UIButton* b : ElementsOfType<UIButton>(TopLayer())) {
                if (std::string(b->GetLabel()) == "New Preset!") b->Click(1);
            }
            window().UnlockWindow();
            // The panel is still open after the click, so its controls are asked for again and
            // have to show the fresh preset.
            EXPECT_EQ(editor->SelectedPreset(), nullptr);
            EXPECT_FALSE(editor->PresetPanel().Controls().save->IsEnabled());
            EXPECT_EQ(std::string(editor->PresetPanel().Controls().name->Text()), "New Preset");
        }
        Reset();
    }
}

TEST_F(PresetPanel, SharedNeedsTheUsersOwnPresetAndOnlinePresets) {
    struct Case {
        uint32_t flags;
        int32_t online;
        bool enabled;
    };
    // The first case meets both conditions. The second takes away online presets alone, the last
    // two the user's own preset alone.
    const Case cases[] = {
        {kPresetUser, 1, true},
        {kPresetUser, 0, false},
        {kPresetFactory, 1, false},
        {kPresetOnline, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " online " << c.online);
        // Set before Build(), which writes it into the stored settings.
        onlinePresets = c.online;
        StorePreset(c.flags);
        Build();
        SelectStored();
        const PresetPanelControls& panel = Open();
        ASSERT_NE(panel.shared, nullptr);
        EXPECT_EQ(panel.shared->IsEnabled(), c.enabled);
        Reset();
    }
}

TEST_F(PresetPanel, TheControlsWriteIntoTheWorkingPresetAndTheSound) {
    Build();
    const PresetPanelControls& panel = Open();
    ASSERT_NE(panel.name, nullptr);
    EXPECT_EQ(std::string(panel.author->Text()), editor->CurrentPreset().author.String());
    EXPECT_FALSE(panel.author->IsEnabled());

    panel.name->SetText("Glass Pad");
    // Stands for the Enter key, which hands the field's text to the preset.
    panel.name->RunEnterHandler();
    EXPECT_EQ(editor->CurrentPreset().name, "Glass Pad");
    EXPECT_STREQ(editor->Status().Parts().presetName->GetLabel(), "Glass Pad");
    panel.notes->SetText("soft attack");
    panel.notes->RunEnterHandler();
    EXPECT_EQ(editor->CurrentPreset().note, "soft attack");

    Press(panel.favourite, 1, 0);
    EXPECT_EQ(editor->CurrentPreset().flags & kPresetFavourite, kPresetFavourite);
    Press(panel.favourite, 1, 0);
    EXPECT_EQ(editor->CurrentPreset().flags & kPresetFavourite, 0u);

    // The play mode belongs to the sound; the name, notes, tags and type go into the working
    // preset.
    panel.voices->ChooseValue(2);
    EXPECT_EQ(sound()->GetPlayMode(), 2);
    // Tags are bits in one mask. Two of them are chosen, so that a control keeping just one would
    // fail.
    const uint64_t tags = PresetTagsSorted()[0].bit | PresetTagsSorted()[3].bit;
    panel.tags->ChooseValue(tags);
    EXPECT_EQ(editor->CurrentPreset().tags, tags);
    const InstrumentType type = InstrumentTypesSorted()[1];
    panel.type->ChooseValue(static_cast<int32_t>(type.bit));
    EXPECT_EQ(editor->CurrentPreset().instrumentType, type.bit);

    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "PresetPanel"));
    CloseLayers();
    EXPECT_EQ(editor->PresetPanel().Controls().name, nullptr);
    EXPECT_EQ(editor->Status().Parts().presetName->GetState(), 0);
}

TEST_F(PresetPanel, TheSaveButtonsStartTheStoresSaving) {
    // The user's own preset has to be selected, or the button that overwrites would be disabled.
    StorePreset(kPresetUser);
    Build();
    SelectStored();
    std::vector<std::string> started;
    // Both actions are replaced before the panel opens, so the clicks are recorded and no saving
    // is started. The recorded order is that of the buttons in the tree.
    editor->PresetPanel().Actions().saveAsNew = [&](UIButton*) { started.push_back("as new"); };
    editor->PresetPanel().Actions().save = [&](UIButton*) { started.push_back("over"); };
    Open();
    ASSERT_TRUE(window().LockWindow());
    for (UIButton* b : ElementsOfType<UIButton>(TopLayer())) {
        const std::string label = b->GetLabel();
        if (label == "Save As New Preset" || label == "Save Preset") b->Click(1);
    }
    window().UnlockWindow();
    EXPECT_EQ(started, (std::vector<std::string>{"as new", "over"}));
}

TEST_F(PresetPanel, PolyShowsOnlyTheTwoRowsThatApplyToIt) {
    Build();
    struct Case {
        int32_t mode;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> both = {"Pitch Bend:", "Cents/Octave:"};
    const std::vector<std::string> mono = {
        "Pitch Bend:",      "Cents/Octave:",     "Portamento:",
        "Portamento Time:", "Portamento Shape:", "Portamento Curve:"};
    for (const Case& c : {Case{0, both}, Case{1, mono}, Case{2, mono}}) {
        // Set before the panel opens, which picks its rows by the mode; hence a new panel for each
        // case. Modes 1 and 2 both get the four portamento rows.
        sound()->SetPlayMode(c.mode);
        editor->OpenVoicingPanel(editor->Status().Parts().presetName);
        ASSERT_EQ(window().CountLayers(), 1) << c.mode;
        EXPECT_EQ(Labels(TopLayer()), c.rows) << c.mode;
        if (c.mode == 1) {
            ASSERT_TRUE(window().Draw());
            EXPECT_TRUE(SavePicture(*window().Bitmap(), "VoicingPanel"));
        }
        CloseLayers();
    }
}

TEST_F(PresetPanel, LinearDisablesTheCurveAndItsPicture) {
    Build();
    // In mode 0 the panel has no portamento rows, and the lookups below would find too few
    // controls. Shape 1 makes the curve start out enabled, so that the first case is a real
    // change.
    sound()->SetPlayMode(1);
    sound()->SetPortamentoShape(1);
    sound()->SetPortamentoCurve(40);
    editor->OpenVoicingPanel(editor->Status().Parts().presetName);
    ASSERT_EQ(window().CountLayers(), 1);
    std::vector<UIUniversalController*> choices = ElementsOfType<UIUniversalController>(TopLayer());
    ASSERT_EQ(choices.size(), 2u);  // portamento on, shape
    UIUniversalController* shape = choices[1];
    std::vector<UIValueSelector<float>*> floats =
        ElementsOfType<UIValueSelector<float>>(TopLayer());
    ASSERT_EQ(floats.size(), 2u);  // cents, curve
    UIValueSelector<float>* curve = floats[1];
    UIElement* picture = nullptr;
    for (UIElement* e : ElementsOfType<UIElement>(TopLayer())) {
        // The name is checked for null first, since a std::string cannot be made from a null
        // pointer.
        if (e->Name() != nullptr && std::string(e->Name()) == "portamentocurve") picture = e;
    }
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(curve->IsEnabled());

    struct Case {
        int32_t shape;
        bool enabled;
    };
    // Off, on and off again, so the curve is seen to change in both directions while the panel
    // stays open.
    for (const Case& c : {Case{0, false}, Case{3, true}, Case{0, false}}) {
        shape->ChooseValue(c.shape);
        EXPECT_EQ(sound()->GetPortamentoShape(), c.shape);
        EXPECT_EQ(curve->IsEnabled(), c.enabled) << c.shape;
        // The wheel over the picture reaches the curve only while it is enabled.
        const float before = sound()->GetPortamentoCurve();
        ASSERT_TRUE(window().LockWindow());
        // Sent straight to the picture, so it is the picture that has to ignore the wheel while
        // the curve is disabled.
        picture->MouseWheel(picture->Frame().Center(), -1, 0);
        window().UnlockWindow();
        if (c.enabled) {
            EXPECT_NE(sound()->GetPortamentoCurve(), before) << c.shape;
        } else {
            EXPECT_EQ(sound()->GetPortamentoCurve(), before) << c.shape;
            // The selector is checked along with the sound, so that the number shown cannot drift
            // from the value in use.
            EXPECT_EQ(curve->GetValue(), before);
        }
    }
}

}  // namespace
