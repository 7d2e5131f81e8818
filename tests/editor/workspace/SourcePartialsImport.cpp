// The Partial Editor panel's set-up pop-up and imports: the waveform presets, partial lists
// (CSV and frame text files) and wavetables written by the tests, the import dialogs'
// states, and the refusals that must change nothing.

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "editor/curves/lines/UILineSegmentView.h"
#include "editor/workspace/PartialImports.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/WaveTableImporter.h"
#include "editor/workspace/WaveformPresets.h"
#include "engine/control/MIDIParameter.h"
#include "engine/processors/sources/SourcePartials.h"
#include "platform/MessageBox.h"
#include "synth/analysis/AudioSample.h"
#include "synth/analysis/PartialListImport.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/ScriptedFileDialog.h"
#include "tests/synth/AnalysisSignals.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/dialogs/UIFileDialogBackend.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/dialogs/UIMessageRoute.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

// Drives the imports of a partial source's panel and checks the module's timeline after each one.
// Two plain tests call MakeWaveformPreset on a bare set; the others use a fixture that places a
// module and its panel in a headless workspace, writes input files to temporary paths and compares
// keyframes with what the files hold. Messages are collected by a sink, or counted as window
// layers where the window shows them. The import dialogs keep their choices in static states of
// the panel class, so these outlive a dialog and are reset for each test.
constexpr int32_t kPartialEditorType = 1;

// ---- presets ----

struct PresetCase {
    uint32_t code;
    // The number of harmonics asked for, which can differ from the number made: tria and squa
    // asked for 1 make 0, while tria asked for 2 makes 2, the second one silent.
    int32_t n;
    int32_t count;    // partials made
    bool evenSilent;  // even harmonics present at amplitude 0
};

// Every preset must number its partials 1, 2, 3 without gaps. Silent harmonics therefore stay in
// the set at amplitude 0, so index i is harmonic i + 1 in each of them.
TEST(WaveformPresets, CountsSilentEvensAndGainFollowTheTable) {
    const PresetCase cases[] = {
        {FourCC("sine"), 1, 1, false},     {FourCC("sine"), 100, 100, false},
        {FourCC("tria"), 1, 0, true},      {FourCC("tria"), 2, 2, true},
        {FourCC("tria"), 100, 100, true},  {FourCC("sawt"), 2, 2, false},
        {FourCC("sawi"), 100, 100, false}, {FourCC("squa"), 1, 0, true},
        {FourCC("squa"), 100, 100, true},  {FourCC("semi"), 2, 2, true},
        {FourCC("semi"), 100, 100, true},  {FourCC("atri"), 100, 100, false},
        {FourCC("sqdu"), 1, 1, false},     {FourCC("sqdu"), 100, 100, false},
    };
    for (const PresetCase& c : cases) {
        Partials set;
        // The last argument is the duty that the pulse series uses; the phase test below passes
        // the same 0.3.
        ASSERT_TRUE(MakeWaveformPreset(set, c.code, c.n, 4.0f, 0.3f));
        EXPECT_EQ(set.GetCount(), c.count) << c.code << " n=" << c.n;
        double sum = 0;
        for (int32_t i = 0; i < set.GetCount(); ++i) {
            const float f = set.FieldOf(i, Partials::kFrequency);
            const float a = set.FieldOf(i, Partials::kAmplitude);
            EXPECT_EQ(f, float(i + 1)) << "harmonic numbers in order";
            EXPECT_GE(a, 0.0f) << "negative amplitudes turn into half-cycle phases";
            if (c.evenSilent && (i + 1) % 2 == 0) {
                EXPECT_EQ(a, 0.0f) << c.code << " " << f;
            }
            sum += a;
        }
        // The gain brings the sum of the amplitudes to 1: amplitudes 1 and 0.5 would give 1 / 1.5
        // = 0.667. An empty set has the sum 0 and keeps a gain of 1 instead of dividing by zero.
        const float gain = sum > 1e-4 ? float(1.0 / sum) : 1.0f;
        // The tolerance is relative, since the gain shrinks as more harmonics add to the sum.
        EXPECT_NEAR(set.outputGain, gain, gain * 1e-4f) << c.code << " n=" << c.n;
    }
}

TEST(WaveformPresets, PhasesOfTheInvertedAndPulseSeries) {
    Partials saw;
    MakeWaveformPreset(saw, FourCC("sawi"), 4, 0, 0);
    // Phases count in cycles, so 0.5 is the half turn that inverts each sine.
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(saw.FieldOf(i, Partials::kPhase), 0.5f);
    Partials pulse;
    MakeWaveformPreset(pulse, FourCC("sqdu"), 10, 0, 0.3f);
    // The sign of sin(h * 0.3 * pi) picks the phase. Harmonic 1 gives sin(0.3 pi) = 0.81 and phase
    // 0.25; harmonic 4 gives sin(1.2 pi) = -0.59 and phase 0.75, half a cycle further.
    for (int32_t i = 0; i < 10; ++i) {
        // Harmonic 10 falls on a zero of the series, whose sign is rounding's.
        const double s = std::sin((i + 1) * 0.3 * std::numbers::pi);
        if (std::abs(s) < 1e-5) continue;
        EXPECT_FLOAT_EQ(pulse.FieldOf(i, Partials::kPhase), s < 0 ? 0.75f : 0.25f) << i;
    }
    Partials untouched;
    untouched.MakeSine(3);
    // An unknown code must be refused before the set is cleared, so the three partials made above
    // survive.
    EXPECT_FALSE(MakeWaveformPreset(untouched, FourCC("none"), 9, 0, 0));
    EXPECT_EQ(untouched.GetCount(), 3);
}

// Sampled frames of harmonic sines: frame f holds harmonics 1..f+1 at 1 / h.
std::vector<float> WaveTable(int32_t frames, int32_t cycle) {
    std::vector<float> x(size_t(frames) * cycle);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t i = 0; i < cycle; ++i) {
            double v = 0;
            // Harmonic h has amplitude 0.4 / h, so frame 0 is a plain sine and each later frame
            // adds one harmonic. With four frames the amplitudes add up to 0.4 * (1 + 1/2 + 1/3 +
            // 1/4) = 0.83, below full scale in a 16-bit file.
            for (int32_t h = 1; h <= f + 1; ++h)
                v += std::sin(2 * std::numbers::pi * h * i / cycle) / h * 0.4;
            x[size_t(f) * cycle + i] = float(v);
        }
    return x;
}

// The fixture shared by all panel tests. SetUp shows the workspace, adds a source and finds its
// panel; the helpers write files, build dialogs and read the timeline back. The timeline is read
// anew for each check, because an import may replace its keyframes.
class SourcePartialsImport : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        Show();
        module = static_cast<SourcePartials*>(Make(kPartialEditorType));
        workspace->AddSource(module, nullptr);
        panel = dynamic_cast<UISourcePartials*>(Box(module));
        ASSERT_NE(panel, nullptr);
        // The sink captures this fixture, so the previous one is kept and put back in TearDown;
        // otherwise a later message would call into a destroyed test.
        previous_ =
            platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
                boxes.push_back(title + ": " + text);
            });
        // These states are static and would carry a cycle size, frame or harmonic count from one
        // test into the next.
        UISourcePartials::frameImportState = WaveTableImportState();
        UISourcePartials::completeImportState = WaveTableImportState();
        UISourcePartials::workspaceImportState = WaveTableImportState();
    }
    void TearDown() override {
        platform::SetMessageBoxSink(previous_);
        WorkspaceTest::TearDown();
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = analysistest::TempPath(name);
        // The stream is a temporary that is flushed and closed at the end of the statement, so the
        // file is complete before its path is returned. Writing the same name again replaces the
        // content.
        std::ofstream(path) << text;
        return path;
    }
    std::string WriteWav(const std::string& name, const std::vector<float>& x) {
        const std::string path = analysistest::TempPath(name);
        analysistest::WriteWav16(path, x, 44100);
        return path;
    }
    std::shared_ptr<AudioSample> Load(const std::string& path) {
        // A failed load is recorded but does not stop the test, and the sample is returned either
        // way.
        auto sample = std::make_shared<AudioSample>();
        EXPECT_EQ(sample->LoadFile(PString(path.c_str())), 0);
        return sample;
    }
    // Two keyframes, the second one edited: what an import may or may not replace.
    void TwoKeyframes() {
        // The step covers the insertion, the change of the current index and the analysis, as one
        // scope.
        auto step = panel->Module().Edit();
        PartialBreakpointArray& t = module->Timeline();
        t.InsertBreakpointAt(1.0f, true, true);
        // An index into the breakpoints, so 1 is the keyframe just inserted at position 1.0.
        // Single-keyframe imports write there, which leaves keyframe 0 as the witness that nothing
        // else changed.
        module->currentBreakpoint = 1;
        t.AnalyzeBreakpoints(-1);
    }
    // Frequencies and amplitudes of every keyframe, to tell "nothing changed".
    std::vector<float> Snapshot() {
        // The values are laid out flat: a position, then a frequency and amplitude pair per
        // partial, for each keyframe. Two keyframes of one partial each give 2 * (1 + 2) + 1 = 7
        // numbers, so an added or lost partial changes the length too.
        std::vector<float> v;
        for (Partials* p : module->Timeline().breakpoints) {
            v.push_back(p->timelinePosition);
            for (int32_t i = 0; i < p->GetCount(); ++i) {
                v.push_back(p->FieldOf(i, Partials::kFrequency));
                v.push_back(p->FieldOf(i, Partials::kAmplitude));
            }
        }
        // The edited keyframe's index belongs to the snapshot, so a refused import that moved the
        // selection would also show.
        v.push_back(float(module->currentBreakpoint));
        return v;
    }
    // The sound as saved, read by another sound and saved again: the same bytes.
    void ExpectTheSoundSavesAndReadsBack() {
        PBuffer saved;
        rig.sound->Flatten(saved);
        PBuffer in;
        // Only the first position bytes were written by Flatten; the reader is given just those.
        in.Borrow(saved.data, saved.position);
        SoundRig reloaded;
        ASSERT_EQ(reloaded.sound->Unflatten(in), 0);
        PBuffer again;
        reloaded.sound->Flatten(again);
        // Comparing bytes catches whatever the reader alters on the way in, such as partials it
        // merges, because the second save would then differ from the first.
        EXPECT_EQ(std::vector<uint8_t>(again.data, again.data + again.position),
                  std::vector<uint8_t>(saved.data, saved.data + saved.position));
    }
    // Every field of every partial of every keyframe is a number.
    bool AllFinite() {
        // Checks phases as well, which Snapshot leaves out; one NaN or infinity in any keyframe is
        // enough for false.
        for (Partials* p : module->Timeline().breakpoints)
            for (int32_t i = 0; i < p->GetCount(); ++i)
                for (int32_t f : {Partials::kFrequency, Partials::kAmplitude, Partials::kPhase})
                    if (!std::isfinite(p->FieldOf(i, f))) return false;
        return true;
    }
    int Keyframes() { return module->Timeline().breakpoints.CountItems(); }
    // The item is dereferenced directly, so k must be below Keyframes(). The reference points at
    // the live keyframe and should not be kept across an import.
    Partials& Keyframe(int k) { return *module->Timeline().breakpoints.ItemAt(k); }
    // Builds and places a dialog so that its controls lay out and draw.
    WaveTableImporter* Dialog(UIElement* content) {
        auto* dialog = dynamic_cast<WaveTableImporter*>(content);
        EXPECT_NE(dialog, nullptr);
        // The dialog goes into the window's content here, not into a layer, so tests that count
        // layers do not count it.
        Place(dialog, PRect(0, 0, 700, 320));
        return dialog;
    }
    std::string Status(WaveTableImporter* d) { return d->status->Text(); }
    // A drop of the file at `path`, as the window hands it on.
    static PMessage DropOf(const std::string& path) {
        // The window's drop message carries the path as a string named "file"; the panel and the
        // workspace are both given this form.
        PMessage drop(FourCC("_DRP"));
        drop.AddString("file", path.c_str());
        return drop;
    }
    // The import dialog in the bubble of the top layer, if it holds one.
    WaveTableImporter* TopImporter() {
        // Null when the top layer holds no importer, for example when an error message lies above
        // the dialog, so callers check the result.
        return FindIn<WaveTableImporter>(
            headless->GetLayer(headless->TopLayerID(), nullptr, nullptr, nullptr));
    }

    SourcePartials* module = nullptr;
    UISourcePartials* panel = nullptr;
    // Each message as "title: text", in the order shown. Tests that provoke several messages clear
    // it between cases.
    std::vector<std::string> boxes;

private:
    platform::MessageBoxSink previous_;
};

TEST_F(SourcePartialsImport, SetWaveformFillsTheEditedKeyframeWithTheChosenPreset) {
    // ApplyWaveformPreset takes no arguments: the preset and the number of harmonics come from the
    // editor's settings.
    editor.settings.lastWaveformPresetSelected = int32_t(FourCC("squa"));
    editor.settings.numHarmonics = 100;
    TwoKeyframes();
    const int32_t firstCount = Keyframe(0).GetCount();
    panel->ApplyWaveformPreset();
    EXPECT_EQ(Keyframe(1).GetCount(), 100);
    int32_t sounding = 0;
    // Each comparison adds 0 or 1, so this counts the partials above amplitude 0. The square of
    // 100 harmonics holds 100 partials, of which the 50 odd ones sound.
    for (int32_t i = 0; i < 100; ++i) sounding += Keyframe(1).FieldOf(i, Partials::kAmplitude) > 0;
    EXPECT_EQ(sounding, 50) << "odd harmonics only";
    EXPECT_EQ(Keyframe(0).GetCount(), firstCount) << "only the edited keyframe";

    editor.settings.numHarmonics = 1;
    panel->ApplyWaveformPreset();
    EXPECT_EQ(Keyframe(1).GetCount(), 0) << "a square of one harmonic has none";
}

TEST_F(SourcePartialsImport, APopUpOpensWithTheRowsOfTheStoredPresetOnly) {
    for (const WaveformPreset& p : kWaveformPresets) {
        editor.settings.lastWaveformPresetSelected = int32_t(p.code);
        // The menu is built again for each preset, because this test is about the rows as they
        // first appear. Switching presets in an open menu is tested separately below.
        UIElement* menu = panel->BuildAddWaveformMenu();
        Place(menu, PRect(0, 0, 400, 400));
        const auto floats = ElementsOfType<UIValueSelector<float>>(menu);
        ASSERT_EQ(floats.size(), 2u);
        // The selectors come in tree order, the duty first and the asymmetry second. Each one's
        // parent is its labelled row, which is hidden as a whole.
        EXPECT_EQ(!floats[0]->Parent()->IsHidden(), p.code == FourCC("sqdu")) << p.label;
        EXPECT_EQ(!floats[1]->Parent()->IsHidden(), p.code == FourCC("atri")) << p.label;
    }
}

// The pop-up's octave offset is the generated field of the module's row: its sign shown,
// its range four octaves each way, and each turn of the wheel written into the module.
TEST_F(SourcePartialsImport, ThePopUpsOctaveOffsetShowsItsSignAndWritesTheModule) {
    // Stored before the menu is built, so the field has to read its first value from the module.
    module->octaveOffset.store(-2);
    UIElement* menu = panel->BuildAddWaveformMenu();
    Place(menu, PRect(0, 0, 400, 400));
    Redraw();
    // The menu can hold several integer fields, so the right one is found through its row's label.
    UIValueSelector<int32_t>* offset = nullptr;
    for (UILabelGroup* row : ElementsOfType<UILabelGroup>(menu))
        if (std::string(row->Label()) == "Octave Offset:")
            offset = FindIn<UIValueSelector<int32_t>>(row);
    ASSERT_NE(offset, nullptr);
    EXPECT_STREQ(offset->GetLabel(), "-2");
    EXPECT_EQ(offset->Minimum(), -4);
    EXPECT_EQ(offset->Maximum(), 4);
    // A widget that waits in its own loop moves the test's clock on instead of sleeping.
    SetWidgetLoopPause([this](UIWindowBase*, int64_t us) { Advance(us); });
    ASSERT_TRUE(headless->LockWindow());
    // Three turns of +1 take the offset from -2 to 1, through zero, so the label has to change
    // from a minus to a plus sign.
    for (int32_t turn = 0; turn < 3; ++turn) offset->MouseWheel(offset->Frame().Center(), 1, 0);
    headless->UnlockWindow();
    EXPECT_EQ(module->octaveOffset.load(), 1);
    Redraw();
    EXPECT_STREQ(offset->GetLabel(), "+1");
}

TEST_F(SourcePartialsImport, DutyAndAsymmetryRowsShowExactlyForTheirPresets) {
    UIElement* menu = panel->BuildAddWaveformMenu();
    Place(menu, PRect(0, 0, 400, 400));
    auto* preset = FindIn<UIUniversalControllerT<int>>(menu);
    ASSERT_NE(preset, nullptr);
    const std::vector<UIValueSelector<float>*> floats =
        ElementsOfType<UIValueSelector<float>>(menu);
    ASSERT_EQ(floats.size(), 2u);
    UIElement* dutyRow = floats[0]->Parent();
    UIElement* asymmetryRow = floats[1]->Parent();
    for (const WaveformPreset& p : kWaveformPresets) {
        ASSERT_TRUE(headless->LockWindow());
        // The notification does the work checked below: it stores the preset in the settings and
        // shows or hides the two rows. It runs with the window lock held, as a change from the
        // user would.
        preset->SetValueAndNotify(int(p.code));
        headless->UnlockWindow();
        EXPECT_EQ(editor.settings.lastWaveformPresetSelected, int32_t(p.code));
        EXPECT_EQ(!dutyRow->IsHidden(), p.code == FourCC("sqdu")) << p.label;
        EXPECT_EQ(!asymmetryRow->IsHidden(), p.code == FourCC("atri")) << p.label;
    }
    EXPECT_TRUE(panel->setUpButton->IsEnabled());
}

TEST_F(SourcePartialsImport, CsvFileOfOneFrameReplacesOnlyTheCurrentKeyframe) {
    TwoKeyframes();
    const int32_t firstCount = Keyframe(0).GetCount();
    struct Case {
        const char* text;
        std::vector<float> frequencies;
        std::vector<float> amplitudes;
    };
    // Without a frequency column the rows are numbered as harmonics 1, 2 and so on. Levels in dB
    // become factors: 0 dB is 1, and -6.0206 dB is 10^(-6.0206 / 20) = 0.5.
    const Case cases[] = {
        {"Amplitude\n1\n0.5\n", {1, 2}, {1, 0.5f}},
        {"Frequency,Amplitude\n1,0.5\n3,0.25\n", {1, 3}, {0.5f, 0.25f}},
        {"Frequency,dB,Phase(deg)\n1,0,180\n2,-6.0206,90\n", {1, 2}, {1, 0.5f}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file and the same keyframe, so a partial left over from
        // the case before would show in the count.
        ASSERT_TRUE(panel->ImportPartialFile(Write("list.csv", c.text).c_str())) << c.text;
        ASSERT_EQ(Keyframe(1).GetCount(), int32_t(c.frequencies.size())) << c.text;
        for (size_t i = 0; i < c.frequencies.size(); ++i) {
            EXPECT_NEAR(Keyframe(1).FieldOf(int32_t(i), Partials::kFrequency), c.frequencies[i],
                        1e-4f);
            EXPECT_NEAR(Keyframe(1).FieldOf(int32_t(i), Partials::kAmplitude), c.amplitudes[i],
                        1e-3f);
        }
        // A single frame must neither add a keyframe nor touch the one that is not being edited.
        EXPECT_EQ(Keyframes(), 2);
        EXPECT_EQ(Keyframe(0).GetCount(), firstCount);
    }
    EXPECT_TRUE(boxes.empty());
}

// Two rows of one frequency (two partials in antiphase) are one partial, merged as the
// sound's reader merges a stored set: the import sounds as it will after a reload.
TEST_F(SourcePartialsImport, CsvRowsOfOneFrequencyAreMergedAsAReloadMergesThem) {
    // Rows 1 and 3 share frequency 1 at 0 dB, amplitude 1 each. Merging adds the amplitudes to 1 +
    // 1 = 2 whatever their phases, so the antiphase rows do not cancel, and three rows leave two
    // partials.
    ASSERT_TRUE(panel->ImportPartialFile(
        Write("repeated.csv", "Frequency,dB,Phase(deg)\n1,0,0\n2,-6.0206,0\n1,0,180\n").c_str()));
    Partials& imported = *module->GetEditedPartials();
    ASSERT_EQ(imported.GetCount(), 2);
    EXPECT_EQ(imported.FieldOf(0, Partials::kFrequency), 1.0f);
    EXPECT_NEAR(imported.FieldOf(0, Partials::kAmplitude), 2.0f, 1e-3f);
    EXPECT_EQ(imported.FieldOf(1, Partials::kFrequency), 2.0f);
    ExpectTheSoundSavesAndReadsBack();
    EXPECT_TRUE(boxes.empty());
}

// The lines every frame text here begins with; the tests append rows that start with the frame's
// time in seconds.
const char kFrameHead[] =
    "par-text-frame-format\npoint-type index frequency amplitude\n"
    "partials-count 1\nframe-count 3\nframe-data\n";

// A frame text of one partial per frame: frames, up to the limit, become keyframes; one
// more is refused with a message that says why, and the timeline stays as it was.
TEST_F(SourcePartialsImport, FrameFilesAreImportedUpToTheKeyframeLimit) {
    auto frameText = [](int32_t frames) {
        // The head says one frame however many rows follow. The cases below expect a keyframe for
        // every row, so the rows decide the number and not this line.
        std::string text =
            "par-text-frame-format\npoint-type index frequency amplitude\n"
            "partials-count 1\nframe-count 1\nframe-data\n";
        for (int32_t i = 0; i < frames; ++i) text += std::to_string(i) + " 1 0 277.18 1\n";
        return text;
    };
    struct Case {
        int32_t frames;
        bool imported;
    };
    for (const Case c :
         {Case{kMaxImportedKeyframes, true}, Case{kMaxImportedKeyframes + 1, false}}) {
        SCOPED_TRACE(c.frames);
        TArray<time_frame> frames;
        PString error;
        // The reader accepts both files. The limit belongs to the next stage, KeyframesFromFrames,
        // which is why the two calls are checked apart.
        ASSERT_EQ(
            ImportPartialList(Write("frames.txt", frameText(c.frames)).c_str(), frames, error), 0);
        ImportedKeyframes made;
        EXPECT_EQ(KeyframesFromFrames(frames, made, error), c.imported);
        // A refusal leaves no sets behind, not even the first 2048, so a caller cannot install
        // half a file.
        EXPECT_EQ(made.sets.size(), c.imported ? size_t(c.frames) : 0u);
    }
    TwoKeyframes();
    const std::vector<float> before = Snapshot();
    // The same refusal through the panel: the error text has to reach the message box, and no
    // keyframe may have been replaced by then.
    EXPECT_FALSE(panel->ImportPartialFile(
        Write("frames.txt", frameText(kMaxImportedKeyframes + 1)).c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "An error occurred!: The file has 2049 time frames: at most 2048 are "
              "imported as keyframes");
    EXPECT_EQ(Snapshot(), before);

    // As the program shows it: in the window, through its message route.
    UIMessageRoute route;
    // From here until WindowGone, messages open as a layer in this window, so the second refusal
    // is checked by the layer count.
    route.WindowMade(headless);
    const int32_t layers = headless->CountLayers();
    EXPECT_FALSE(panel->ImportPartialFile(
        Write("frames.txt", frameText(kMaxImportedKeyframes + 1)).c_str()));
    EXPECT_EQ(headless->CountLayers(), layers + 1);
    // Faded in on the test's clock.
    for (int32_t step = 0; step < 30; ++step) {
        Advance(UIWindowBase::kAnimationPeriod);
        ASSERT_TRUE(headless->LockWindow());
        headless->RunAnimations();
        headless->UnlockWindow();
    }
    ASSERT_TRUE(headless->Draw());
    EXPECT_TRUE(SavePicture(*headless->Bitmap(), "PartialImportTooManyFrames"));
    // The route holds the window it was given, so it is told to let go before either of them is
    // destroyed.
    route.WindowGone();
}

TEST_F(SourcePartialsImport, FrameFileBecomesKeyframesAtTheirRelativeTimes) {
    TwoKeyframes();
    const std::string text =
        std::string(kFrameHead) + "0 1 0 277.18 1\n0.5 1 0 554.36 0.5\n2 1 0 831.54 0.25\n";
    ASSERT_TRUE(panel->ImportPartialFile(Write("frames.txt", text).c_str()));
    ASSERT_EQ(Keyframes(), 3);
    // Positions are times divided by the last time: 0 / 2 = 0, 0.5 / 2 = 0.25 and 2 / 2 = 1.
    const float positions[] = {0, 0.25f, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(Keyframe(k).timelinePosition, positions[k]) << k;
        ASSERT_EQ(Keyframe(k).GetCount(), 1);
        // Frequencies become multiples of the first frame's 277.18 Hz: 554.36 / 277.18 = 2 and
        // 831.54 / 277.18 = 3.
        EXPECT_NEAR(Keyframe(k).FieldOf(0, Partials::kFrequency), k + 1, 1e-4f)
            << "Hz divided by 277.18";
    }
    EXPECT_EQ(Keyframe(0).timelinePosition, 0.0f);
    // The first keyframe is a member of the module and not a separate object, so an import has to
    // fill it in place; other code may hold its address.
    EXPECT_EQ(&Keyframe(0), &module->ownPartials) << "the module keeps its own first keyframe";
}

TEST_F(SourcePartialsImport, EveryReaderErrorShowsItsMessageAndChangesNothing) {
    TwoKeyframes();
    const std::vector<float> before = Snapshot();
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Frame times must start at zero or later, must not fall, and must end above zero. With the
    // last time 0 there is nothing to divide by for relative positions; the second row set runs 0,
    // 2, 1 and the third starts at -1.
    const Case cases[] = {
        {"missing.csv", "", "Could not open CSV file!"},
        {"last time 0.txt", std::string(kFrameHead) + "0 1 0 100 1\n0 1 0 200 1\n0 1 0 300 1\n",
         "Text file format error"},
        {"falling.txt", std::string(kFrameHead) + "0 1 0 100 1\n2 1 0 200 1\n1 1 0 300 1\n",
         "Text file format error"},
        {"negative.txt", std::string(kFrameHead) + "-1 1 0 100 1\n0.5 1 0 200 1\n1 1 0 300 1\n",
         "Text file format error"},
        {"unknown.txt", "something else\n", "Unknown text file format"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // An empty text marks the case of a file that does not exist: nothing is written, and a
        // path that no test creates is used.
        const std::string path =
            c.text.empty() ? analysistest::TempPath("absent.csv") : Write(c.name, c.text);
        EXPECT_FALSE(panel->ImportPartialFile(path.c_str())) << c.name;
        // One message per failure: a reader error must not be reported a second time by the panel.
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0], std::string("An error occurred!: ") + c.message) << c.name;
        EXPECT_EQ(Snapshot(), before) << c.name;
    }
}

// ---- wavetables ----

TEST_F(SourcePartialsImport, FrameCountsFollowTheCycleSizeAndNeverPointPastTheLastFrame) {
    // 4 frames of 2048 make 8192 samples; the counts below are this length divided by the cycle
    // size.
    auto table = Load(WriteWav("table.wav", WaveTable(4, 2048)));
    WaveTableImporter* d = Dialog(panel->BuildWaveTableImporter(table));
    EXPECT_EQ(UISourcePartials::frameImportState.frameCount, 4);
    EXPECT_EQ(Status(d), "4 frames");
    d->ChooseFrame(4);
    // 8192 / 256 = 32 frames. ChooseFrame counts from 1 and currentFrame from 0, so frame 4 is
    // index 3 and stays chosen while it still exists.
    d->ChooseCycleSize(256);
    EXPECT_EQ(Status(d), "32 frames");
    EXPECT_EQ(UISourcePartials::frameImportState.currentFrame, 3);
    d->ChooseFrame(32);
    // 8192 / 4096 = 2 frames, so index 31 no longer exists and is pulled back to the last one, 1,
    // which the control shows as 2.
    d->ChooseCycleSize(4096);
    EXPECT_EQ(UISourcePartials::frameImportState.currentFrame, 1) << "clamped to frame 2 of 2";
    EXPECT_EQ(d->frame->GetValue(), 2);
    d->ChooseCycleSize(2048);
    EXPECT_GT(d->view->SampleCount(), 0);

    auto small = Load(WriteWav("small.wav", WaveTable(1, 2048)));
    WaveTableImporter* s = Dialog(panel->BuildCompleteWaveTableImporter(small));
    // The file holds 2048 samples, less than one cycle of 4096. The choice is refused, and both
    // the state and the control keep 2048.
    s->ChooseCycleSize(4096);
    EXPECT_EQ(UISourcePartials::completeImportState.cycleSize, 2048) << "larger than the file";
    EXPECT_EQ(s->cycle->GetValue(), 2048);
}

TEST_F(SourcePartialsImport, AFileOfNoWholeCyclesIsHalvedOrTakenAsOneCycle) {
    auto odd = Load(WriteWav("odd.wav", std::vector<float>(1000, 0.25f)));
    WaveTableImporter* frame = Dialog(panel->BuildWaveTableImporter(odd));
    // The default 2048 is halved until a cycle fits: 1024 is still more than 1000 samples, 512
    // fits once, which makes the one frame in the status.
    EXPECT_EQ(UISourcePartials::frameImportState.cycleSize, 512);
    EXPECT_EQ(Status(frame), "1 frames (Not a wavetable file!)");
    WaveTableImporter* whole = Dialog(panel->BuildCompleteWaveTableImporter(odd));
    EXPECT_TRUE(whole->SingleCycle());
    // For a single cycle the control pointers are null, so code that uses them has to ask
    // SingleCycle first.
    EXPECT_EQ(whole->cycle, nullptr) << "no cycle or frame controls for one cycle";
    EXPECT_EQ(Status(whole), "(Not a wavetable file, importing as single cycle waveform!)");
    EXPECT_STREQ(whole->importButton->GetLabel(), "Import Single Cycle Waveform");
    // The dialogs keep their own choices.
    EXPECT_EQ(UISourcePartials::workspaceImportState.cycleSize, 2048);
}

// A single cycle's length is no size the dialog offers: the wavetable opened after it keeps
// the cycle size chosen before, and imports its frames on it.
TEST_F(SourcePartialsImport, ASingleCycleLeavesTheSharedCycleSizeAsItWas) {
    TwoKeyframes();
    WaveTableImporter* single = Dialog(
        panel->BuildCompleteWaveTableImporter(Load(WriteWav("odd.wav", WaveTable(1, 1000)))));
    ASSERT_TRUE(single->SingleCycle());
    // The dialog reads the harmonics from the shared state when it imports, so setting them after
    // it was built still counts.
    UISourcePartials::completeImportState.harmonics = 8;
    single->Import();
    ASSERT_EQ(Keyframes(), 1);
    // The table's only harmonic has amplitude 0.4. Analysing just a part of the 1000 samples would
    // spread it over other harmonics and could bring the first one below 0.3.
    EXPECT_GT(Keyframe(0).FieldOf(0, Partials::kAmplitude), 0.3f) << "the whole cycle analysed";
    EXPECT_EQ(UISourcePartials::completeImportState.cycleSize, 2048);

    WaveTableImporter* table = Dialog(
        panel->BuildCompleteWaveTableImporter(Load(WriteWav("table.wav", WaveTable(4, 2048)))));
    // Had the single cycle stored its length of 1000, the control would start on a size it does
    // not offer, and the frames would be cut in the wrong places.
    EXPECT_EQ(table->cycle->GetValue(), 2048);
    EXPECT_EQ(Status(table), "4 frames");
    table->Import();
    ASSERT_EQ(Keyframes(), 4);
    for (int k = 0; k < 4; ++k) {
        // Frame k ends with harmonic k + 1 at 0.4 / (k + 1), 0.1 in the last frame, and the
        // harmonic after it is silent. A cycle size off the frame borders would mix neighbouring
        // frames and break one of the two limits.
        EXPECT_GT(Keyframe(k).FieldOf(k, Partials::kAmplitude), 0.01f) << k;
        if (k < 3) {
            EXPECT_LT(Keyframe(k).FieldOf(k + 1, Partials::kAmplitude), 0.01f) << k;
        }
    }
}

// A float wavetable with a NaN or an infinity in its frames: those samples count as silence,
// every partial is a number, and the sound saved with them reads back.
TEST_F(SourcePartialsImport, NonFiniteSamplesOfAFloatWavetableImportAsSilence) {
    std::vector<float> x = WaveTable(4, 2048);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad sample in each of the four frames: near the start, further in, a negative infinity,
    // and the very last sample of the file.
    x[5] = nan;
    x[2048 + 100] = inf;
    x[2 * 2048 + 7] = -inf;
    x[3 * 2048 + 2047] = nan;
    const std::string path = analysistest::TempPath("nan.wav");
    // Written as floats, since 16-bit samples can hold neither NaN nor infinity.
    analysistest::WriteWavFloat(path, x, 44100);
    auto table = Load(path);
    // Loading keeps the NaN, so it is the import that has to turn it into silence.
    ASSERT_TRUE(std::isnan(table->channels[0][5])) << "the file holds what was written";

    struct Case {
        const char* what;
        bool complete;
        int keyframes;
    };
    // The frame import fills one of the two keyframes and leaves 2; the complete import replaces
    // the timeline with one keyframe for each of the 4 frames.
    for (const Case c : {Case{"frame", false, 2}, Case{"complete", true, 4}}) {
        SCOPED_TRACE(c.what);
        TwoKeyframes();
        UISourcePartials::frameImportState.harmonics = 8;
        UISourcePartials::completeImportState.harmonics = 8;
        WaveTableImporter* d = Dialog(c.complete ? panel->BuildCompleteWaveTableImporter(table)
                                                 : panel->BuildWaveTableImporter(table));
        d->ChooseFrame(1);
        d->Import();
        ASSERT_EQ(Keyframes(), c.keyframes);
        EXPECT_TRUE(AllFinite());
        // Frame 1 of the file lands in the edited keyframe, index 1, for a frame import and in
        // keyframe 0 for a complete one.
        Partials& first = c.complete ? Keyframe(0) : Keyframe(1);
        ASSERT_EQ(first.GetCount(), 8);
        EXPECT_NEAR(first.FieldOf(0, Partials::kAmplitude), 0.4f, 0.01f)
            << "one sample of 2048 lost";
        ExpectTheSoundSavesAndReadsBack();
    }
}

TEST_F(SourcePartialsImport, CompleteImportMakesKeyframesOnWholeHarmonicsAndPassingTimeOnce) {
    auto table = Load(WriteWav("table.wav", WaveTable(4, 2048)));
    // The import adds a controller to the timeline parameter only when it has none, so the test
    // first makes sure that it starts without.
    ASSERT_FALSE(module->TimelineParameter()->HasControllers());
    WaveTableImporter* d = Dialog(panel->BuildCompleteWaveTableImporter(table));
    UISourcePartials::completeImportState.harmonics = 8;
    d->Import();
    ASSERT_EQ(Keyframes(), 4);
    // Four frames are spread evenly from 0 to 1, at k / 3.
    const float positions[] = {0, 1.0f / 3, 2.0f / 3, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Keyframe(k).timelinePosition, positions[k], 1e-6f);
        ASSERT_EQ(Keyframe(k).GetCount(), 8);
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(Keyframe(k).FieldOf(i, Partials::kFrequency), float(i + 1));
        // Frame k holds harmonics 1..k+1.
        EXPECT_GT(Keyframe(k).FieldOf(k, Partials::kAmplitude), 0.01f) << k;
        if (k < 7) {
            EXPECT_LT(Keyframe(k).FieldOf(k + 1, Partials::kAmplitude), 0.01f) << k;
        }
    }
    EXPECT_EQ(module->currentBreakpoint, 0);
    // Analysed before the step, the timeline reads as one analysed in place.
    std::vector<std::vector<float>> installed;
    // The interpolation data the import installed is copied, then the timeline is analysed again
    // in place. The same data and the same idCount show that analysing ahead gives the same
    // result.
    for (Partials* p : module->Timeline().breakpoints)
        installed.emplace_back(p->interpolationData.begin(), p->interpolationData.end());
    const int32_t ids = module->Timeline().idCount;
    module->Timeline().AnalyzeBreakpoints(-1);
    EXPECT_EQ(module->Timeline().idCount, ids);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(std::vector<float>(Keyframe(k).interpolationData.begin(),
                                     Keyframe(k).interpolationData.end()),
                  installed[size_t(k)])
            << k;
    EXPECT_TRUE(module->TimelineParameter()->HasControllers());
    const auto assigned = module->TimelineParameter()->controllers.Count();

    // A second import must leave the controllers as they are; adding one each time would drive the
    // same parameter several times over.
    auto again = Load(WriteWav("again.wav", WaveTable(2, 2048)));
    Dialog(panel->BuildCompleteWaveTableImporter(again))->Import();
    EXPECT_EQ(Keyframes(), 2);
    EXPECT_EQ(module->TimelineParameter()->controllers.Count(), assigned)
        << "a controller already there: none added";
}

TEST_F(SourcePartialsImport, ASingleCycleAboveTheAnalysisLimitIsRefusedUntouched) {
    TwoKeyframes();
    const std::vector<float> before = Snapshot();
    // 70001 samples exceed the 65536 that one cycle's analysis takes, and they are not a whole
    // number of cycles either, so the file is treated as a single cycle.
    auto longCycle = Load(WriteWav("long.wav", std::vector<float>(70001, 0.1f)));
    WaveTableImporter* d = Dialog(panel->BuildCompleteWaveTableImporter(longCycle));
    // Counted after the dialog is placed, so the extra layer can only be the refusal. This message
    // opens in the window and does not go to the sink.
    const int layers = headless->CountLayers();
    d->Import();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(headless->CountLayers(), layers + 1) << "a message says why";
}

TEST_F(SourcePartialsImport, FrameImportWritesTheChosenFrameIntoTheCurrentKeyframe) {
    TwoKeyframes();
    const int32_t firstCount = Keyframe(0).GetCount();
    auto table = Load(WriteWav("table.wav", WaveTable(4, 1024)));
    WaveTableImporter* d = Dialog(panel->BuildWaveTableImporter(table));
    // The cycle size has to be chosen first: at the default 2048 the 4096 samples make only 2
    // frames, and frame 3 would not exist.
    d->ChooseCycleSize(1024);
    d->ChooseFrame(3);
    UISourcePartials::frameImportState.harmonics = 5;
    d->Import();
    ASSERT_EQ(Keyframe(1).GetCount(), 5);
    // Index 2 is harmonic 3, at 0.4 / 3 = 0.13 in frame 3; index 3, the fourth harmonic, is still
    // silent there.
    EXPECT_GT(Keyframe(1).FieldOf(2, Partials::kAmplitude), 0.01f) << "frame 3: harmonics 1..3";
    EXPECT_LT(Keyframe(1).FieldOf(3, Partials::kAmplitude), 0.01f);
    EXPECT_EQ(Keyframe(0).GetCount(), firstCount);
    EXPECT_EQ(Keyframes(), 2);
}

TEST_F(SourcePartialsImport, DropsOpenTheCompleteImportOrSayTheFileIsNoWavetable) {
    PMessage bad = DropOf(Write("notes.txt", "not audio"));
    ASSERT_TRUE(headless->LockWindow());
    panel->MessageDropped(PPoint(10, 10), &bad);
    headless->UnlockWindow();
    const int afterBad = headless->CountLayers();
    EXPECT_EQ(afterBad, 1) << "the error message";

    PMessage good = DropOf(WriteWav("drop.wav", WaveTable(2, 2048)));
    ASSERT_TRUE(headless->LockWindow());
    panel->MessageDropped(PPoint(10, 10), &good);
    headless->UnlockWindow();
    // The dialog adds a layer while the error message is still open.
    EXPECT_EQ(headless->CountLayers(), afterBad + 1);

    // On the workspace the import makes a new source module.
    const size_t modules = workspace->Modules().size();
    ASSERT_TRUE(headless->LockWindow());
    // The error message stays above every dialog: gone first, the new dialog is on top.
    headless->CloseAllLayers();
    workspace->MessageDropped(PPoint(600, 400), &good);
    EXPECT_EQ(headless->CountLayers(), 1);
    // Found while the lock is still held from the drop, then checked after unlocking, so a failed
    // assertion does not leave the window locked.
    auto* dialog = TopImporter();
    headless->UnlockWindow();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(headless->LockWindow());
    dialog->Import();
    headless->UnlockWindow();
    // A drop on the workspace has no panel to fill, so its import adds a module instead of
    // changing the existing one.
    EXPECT_EQ(workspace->Modules().size(), modules + 1);
}

// A sound file that is no wavetable, dropped on the panel: one second (48,001 samples,
// whose spectrum once took the window half a minute) opens the single-cycle import, which
// makes the cycle's harmonics; ten seconds, beyond what one cycle's analysis takes, opens
// a dialog that says so and an import that refuses it with the numbers, changing nothing.
TEST_F(SourcePartialsImport, DroppedSoundsOfOneAndTenSecondsAreNamedAsNoWavetable) {
    // Joins the texts of one layer with a bar after each, so a message can be searched for without
    // knowing which element holds it.
    const auto texts = [&](int32_t layer) {
        std::string all;
        UIElement* top = headless->GetLayer(layer, nullptr, nullptr, nullptr);
        for (UIString* s : ElementsOfType<UIString>(top)) all += std::string(s->Text()) + "|";
        return all;
    };
    // Faded in on the test's clock, then drawn for a person to look at.
    const auto picture = [&](const std::string& name) {
        for (int32_t step = 0; step < 30; ++step) {
            Advance(UIWindowBase::kAnimationPeriod);
            ASSERT_TRUE(headless->LockWindow());
            headless->RunAnimations();
            headless->UnlockWindow();
        }
        ASSERT_TRUE(headless->Draw());
        EXPECT_TRUE(SavePicture(*headless->Bitmap(), name.c_str()));
    };
    const struct {
        const char* name;
        int32_t samples;
        const char* status;
        const char* refusal;  // null: imported
    } cases[] = {
        {"one second.wav", 48001, "(Not a wavetable file, importing as single cycle waveform!)",
         nullptr},
        {"ten seconds.wav", 480001,
         "(Not a wavetable file, and too long for a single cycle: 480001 samples!)",
         "The waveform is too long to import as one cycle:\n480001 samples, at most 65536 can "
         "be analysed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One cycle of a fundamental and its third harmonic at a third of its level.
        std::vector<float> x(static_cast<size_t>(c.samples));
        // The file holds exactly one period: sin(t) at 0.6 and sin(3t) at 0.2 over the whole
        // length. A correct analysis finds only harmonics 1 and 3.
        for (int32_t i = 0; i < c.samples; ++i) {
            const double t = 2 * std::numbers::pi * i / c.samples;
            x[size_t(i)] = static_cast<float>(0.6 * std::sin(t) + 0.2 * std::sin(3 * t));
        }
        const std::string path = analysistest::TempPath(c.name);
        analysistest::WriteWav16(path, x, 48000);
        PMessage drop = DropOf(path);
        TwoKeyframes();
        const std::vector<float> before = Snapshot();
        ASSERT_TRUE(headless->LockWindow());
        // The dialog and the refusal of an earlier case would otherwise stay open and spoil the
        // layer counts.
        headless->CloseAllLayers();
        panel->MessageDropped(PPoint(10, 10), &drop);
        ASSERT_EQ(headless->CountLayers(), 1);
        auto* dialog = TopImporter();
        headless->UnlockWindow();
        ASSERT_NE(dialog, nullptr);
        // Both lengths are taken as one cycle: 48001 is below the limit of 65536 and can be
        // imported, 480001 is above it. The status warns before the user presses anything.
        EXPECT_TRUE(dialog->SingleCycle());
        EXPECT_EQ(Status(dialog), c.status);
        picture(std::string("DroppedNoWavetable ") + c.name);
        UISourcePartials::completeImportState.harmonics = 4;
        ASSERT_TRUE(headless->LockWindow());
        dialog->Import();
        const int32_t layers = headless->CountLayers();
        // The layer's texts are read under the same lock as the import, before anything else can
        // change the layers.
        const std::string shown = texts(headless->TopLayerID());
        headless->UnlockWindow();
        if (c.refusal != nullptr) {
            // The refused import leaves its dialog open below the message, so the user can still
            // close it or go elsewhere.
            EXPECT_EQ(layers, 2) << "the message above the dialog";
            EXPECT_NE(shown.find(c.refusal), std::string::npos) << shown;
            EXPECT_EQ(Snapshot(), before);
            picture(std::string("DroppedNoWavetableRefused ") + c.name);
            continue;
        }
        ASSERT_EQ(Keyframes(), 1);
        const Partials& made = Keyframe(0);
        ASSERT_EQ(made.GetCount(), 4);
        // Levels are compared with the first harmonic and not with fixed values, so scaling does
        // not matter: 0.2 / 0.6 = 1/3 for the third, nearly 0 for the second and fourth.
        const float first = made.FieldOf(0, Partials::kAmplitude);
        EXPECT_NEAR(made.FieldOf(2, Partials::kAmplitude) / first, 1.0f / 3.0f, 0.01f);
        EXPECT_LT(made.FieldOf(1, Partials::kAmplitude) / first, 0.01f);
        EXPECT_LT(made.FieldOf(3, Partials::kAmplitude) / first, 0.01f);
        EXPECT_TRUE(AllFinite());
    }
}

TEST_F(SourcePartialsImport, ADroppedFilesDialogClosesWithThePanelsPopUps) {
    // Its import reaches the panel through a plain pointer: the panel's going closes it.
    PMessage drop = DropOf(WriteWav("drop.wav", WaveTable(2, 2048)));
    ASSERT_TRUE(headless->LockWindow());
    panel->MessageDropped(PPoint(10, 10), &drop);
    const int open = headless->CountLayers();
    // No import has run, so the dialog is closed by the panel alone; the count has to go from 1 to
    // 0.
    panel->ClosePopups();
    const int closed = headless->CountLayers();
    headless->UnlockWindow();
    EXPECT_EQ(open, 1);
    EXPECT_EQ(closed, 0);
}

// The set-up pop-up opened by the gear, its "Wavetable..." pressed and the file chosen: the
// file panel's thread opens the complete dialog over the pop-up.
class SourcePartialsFilePanels : public SourcePartialsImport {
protected:
    void SetUp() override {
        SourcePartialsImport::SetUp();
        // The scripted dialog answers in place of the system's file dialog, so no test waits for a
        // person.
        SetFileDialogBackend(script);
    }
    void TearDown() override {
        SetFileDialogBackend(nullptr);
        SourcePartialsImport::TearDown();
    }
    void OpenCompleteImport(const std::string& path) {
        // The answer is queued before the panel asks for a file, because the file panel's thread
        // may ask at once.
        script->Choose({path});
        ASSERT_TRUE(headless->LockWindow());
        {
            // The opener tells the window which element a new layer belongs to. The gear opens the
            // menu; the button inside the menu then opens the dialog, which stacks it above the
            // menu instead of replacing it.
            const UILayerOpener opening(panel->setUpButton);
            panel->OpenPopup(panel->setUpButton, 0, panel->BuildAddWaveformMenu());
        }
        UIButton* table = nullptr;
        for (UIButton* b : ElementsOfType<UIButton>(
                 headless->GetLayer(headless->TopLayerID(), nullptr, nullptr, nullptr)))
            if (b->GetLabel() != nullptr && std::string(b->GetLabel()) == "Wavetable...") table = b;
        if (table != nullptr) {
            const UILayerOpener opening(table);
            panel->OpenWaveTablePanel(table, true);
        }
        // The lock is released before the wait below: the file panel's thread opens the dialog in
        // this window, and waiting with the lock held could block both. The assertions also come
        // after it, so that a failure does not leave the window locked.
        headless->UnlockWindow();
        ASSERT_NE(table, nullptr);
        ASSERT_NE(panel->FilePanel(), nullptr);
        // Once this returns, the dialog is open and the tests can count layers without a race.
        panel->FilePanel()->WaitUntilDone();
    }
    std::shared_ptr<ScriptedFileDialog> script = std::make_shared<ScriptedFileDialog>();
};

TEST_F(SourcePartialsFilePanels, TheDialogsImportClosesItAndThePopUpItCameFrom) {
    OpenCompleteImport(WriteWav("chosen.wav", WaveTable(2, 2048)));
    ASSERT_EQ(headless->CountLayers(), 2) << "the pop-up and the dialog over it";
    auto* dialog = TopImporter();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(headless->LockWindow());
    dialog->Import();
    const int left = headless->CountLayers();
    headless->UnlockWindow();
    // Both layers go, the dialog that imported and the menu it was opened from, so the user is
    // back at the panel.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(Keyframes(), 2);
}

TEST_F(SourcePartialsFilePanels, ThePanelsGoingClosesTheDialogThatReachesIt) {
    OpenCompleteImport(WriteWav("chosen.wav", WaveTable(2, 2048)));
    ASSERT_EQ(headless->CountLayers(), 2);
    ASSERT_TRUE(headless->LockWindow());
    // Nothing was imported here: closing the panel's pop-ups has to take the dialog along,
    // although a thread opened it and not the panel's own click.
    panel->ClosePopups();
    const int left = headless->CountLayers();
    headless->UnlockWindow();
    EXPECT_EQ(left, 0);
}

}  // namespace
