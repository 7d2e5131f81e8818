// The partial value dialog: what its fields show, typed amplitudes in dB or linear,
// phases in radians or degrees and the unit switch, a typed frequency that merges with a
// neighbour, a dialog whose partial was merged away, and numbers that are not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "synth/dsp/SynthMath.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/curves/partials/PartialPopUpKit.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/UIButton.h"

namespace {

// The dialog's controls.
struct Dialog {
    std::unique_ptr<UIElement> root;  // unless a pop-up layer owns it
    UITextControl* frequency = nullptr;
    UITextControl* amplitude = nullptr;
    UITextControl* phase = nullptr;
    UIButton* zero = nullptr;
    UIButton* half = nullptr;
    UIUniversalController* unit = nullptr;
};

class PartialValueDialog : public PartialPopUpTest {
protected:
    static void Take(UIElement* root, Dialog& d) {
        const auto entries = All<UITextControl>(root);
        const auto buttons = All<UIButton>(root);
        const auto units = All<UIUniversalController>(root);
        ASSERT_EQ(entries.size(), 3u);
        ASSERT_GE(buttons.size(), 2u);
        ASSERT_EQ(units.size(), 1u);
        d.frequency = entries[0];
        d.amplitude = entries[1];
        d.phase = entries[2];
        d.zero = buttons[buttons.size() - 2];
        d.half = buttons.back();
        d.unit = units[0];
    }
    // The dialog of partial index, owned by the test.
    Dialog Build(int32_t index) {
        Dialog d;
        d.root.reset(editor_->GeneratePartialEditor(index));
        if (d.root) Take(d.root.get(), d);
        return d;
    }
    // The dialog of partial index in its pop-up layer, as a click opens it.
    Dialog Open(int32_t index) {
        Dialog d;
        const int32_t before = Win().CountLayers();
        editor_->OpenPartialEditor(index, PPoint(100, 60));
        EXPECT_GT(Win().CountLayers(), before);
        Take(TopLayer(), d);
        return d;
    }
    static void Enter(UITextControl* entry, const char* text) {
        entry->SetText(text);
        entry->RunEnterHandler();
    }
    static std::string Text(UITextControl* entry) { return entry->Text(); }
    static void SetOptions(bool decibels, int32_t maximumDecibels, bool degrees) {
        SpectrumDisplayOptions options;
        options.useDecibels = decibels;
        options.maximumDecibels = maximumDecibels;
        options.useDegrees = degrees;
        SetSpectrumDisplayOptions(options);
    }
    std::vector<float> Phases() {
        std::vector<float> out;
        for (int32_t i = 0; i < Set().GetCount(); ++i) out.push_back(GetPhase(Set(), i));
        return out;
    }
};

TEST_F(PartialValueDialog, FieldsShowThePartialInTheDisplayUnits) {
    struct Case {
        const char* what;
        bool decibels;
        int32_t maximumDecibels;
        bool degrees;
        int32_t index;
        const char* amplitudeLabel;
        const char* frequency;
        const char* amplitude;
        const char* phase;
        const char* halfLabel;
    };
    const Case cases[] = {
        {"linear, radians", false, 0, false, 1, "Amplitude:", "2.500000", "0.400000", "3.141593",
         "π"},
        {"the loudest in dB", true, 0, false, 0, "Amplitude (dB):", "1.000000", "0.000000",
         "1.570796", "π"},
        {"half the loudest in dB", true, 0, true, 1, "Amplitude (dB):", "2.500000", "-6.020600",
         "180.000000", "180°"},
        {"printed against 60 dB", true, 60, true, 1, "Amplitude (dB):", "2.500000", "53.979401",
         "180.000000", "180°"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetOptions(c.decibels, c.maximumDecibels, c.degrees);
        Show({{1, 0.8f}, {2.5f, 0.4f}});
        SetPhase(Set(), 0, 0.25f);
        SetPhase(Set(), 1, 0.5f);
        Dialog d = Build(c.index);
        ASSERT_NE(d.root, nullptr);
        EXPECT_STREQ(d.amplitude->GetLabelText(), c.amplitudeLabel);
        EXPECT_EQ(Text(d.frequency), c.frequency);
        EXPECT_EQ(Text(d.amplitude), c.amplitude);
        EXPECT_EQ(Text(d.phase), c.phase);
        EXPECT_STREQ(d.half->GetLabel(), c.halfLabel);
        EXPECT_EQ(d.unit->GetValue(), c.degrees ? 1 : 0);
    }
    EXPECT_EQ(editor_->GeneratePartialEditor(2), nullptr) << "no partial, no dialog";
    EXPECT_EQ(editor_->GeneratePartialEditor(-1), nullptr);
}

// Decibels count below the loudest partial: nothing above it can be entered, and the
// floor is silence.
TEST_F(PartialValueDialog, TypedAmplitudes) {
    struct Case {
        bool decibels;
        int32_t maximumDecibels;
        const char* text;
        float amplitude;
    };
    const float reference = 0.8f;
    const Case cases[] = {
        {true, 0, "-6", reference * DBToAmplitude(-6, -100)},
        {true, 0, "3", reference},
        {true, 0, "0", reference},
        {true, 0, "-100", 0},
        {true, 0, "-250", 0},
        {true, 60, "54", reference * DBToAmplitude(-6, -100)},
        {true, 60, "70", reference},
        {false, 0, "0.3", 0.3f},
        {false, 0, "-0.2", -0.2f},  // stored as typed
        {false, 0, "loud", 0},      // no number reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.decibels ? " dB" : ""));
        SetOptions(c.decibels, c.maximumDecibels, false);
        Show({{1, reference}, {2, 0.4f}});
        Dialog d = Build(1);
        Enter(d.amplitude, c.text);
        EXPECT_FLOAT_EQ(GetAmplitude(Set(), 1), c.amplitude);
        EXPECT_FLOAT_EQ(GetAmplitude(Set(), 0), reference);
        EXPECT_FALSE(editor_->WaveformValid());
    }
    EXPECT_NEAR(DBToAmplitude(-6, -100), 0.501f, 0.001f);
}

TEST_F(PartialValueDialog, PhasesInEitherUnitAndTheButtons) {
    SetOptions(false, 0, false);
    Show({{1, 1}, {2, 0.5f}});
    Dialog d = Build(1);
    Enter(d.phase, "3.14159265");
    EXPECT_NEAR(GetPhase(Set(), 1), 0.5f, 1e-6f);
    d.zero->Click(1);
    EXPECT_EQ(GetPhase(Set(), 1), 0);
    EXPECT_EQ(Text(d.phase), "0.000000");
    d.half->Click(1);
    EXPECT_FLOAT_EQ(GetPhase(Set(), 1), 0.5f);
    EXPECT_EQ(Text(d.phase), "3.141593");

    // Rad to Deg rewrites the field and the button, and switches every spectrum editor.
    d.unit->ChooseValue(1);
    EXPECT_TRUE(GetSpectrumDisplayOptions().useDegrees);
    EXPECT_EQ(Text(d.phase), "180.000000");
    EXPECT_STREQ(d.half->GetLabel(), "180°");
    Enter(d.phase, "90");
    EXPECT_FLOAT_EQ(GetPhase(Set(), 1), 0.25f);
    d.unit->ChooseValue(0);
    EXPECT_FALSE(GetSpectrumDisplayOptions().useDegrees);
    EXPECT_EQ(Text(d.phase), "1.570796");
    EXPECT_STREQ(d.half->GetLabel(), "π");
    EXPECT_EQ(GetPhase(Set(), 0), 0) << "the other partial is left alone";
}

// A frequency typed onto the next partial merges the two: the amplitudes add up, and the
// dialog goes on with the merged partial.
TEST_F(PartialValueDialog, AFrequencyTypedOntoTheNextPartialMerges) {
    Show({{1, 0.5f}, {2, 0.25f}, {3, 0.125f}});
    Dialog d = Build(1);
    Enter(d.frequency, "3");
    EXPECT_EQ(Frequencies(), (std::vector<float>{1, 3}));
    EXPECT_EQ(Amplitudes(), (std::vector<float>{0.5f, 0.375f}));
    Enter(d.amplitude, "0.1");
    EXPECT_EQ(Amplitudes(), (std::vector<float>{0.5f, 0.1f}));
    // Typed past a neighbour, the set keeps its order.
    Enter(d.frequency, "0.5");
    EXPECT_EQ(Frequencies(), (std::vector<float>{1, 0.5f}));
}

// Merged into the partial before it, the dialog's index names the next partial, or none:
// the dialog closes, and no handler writes to what the index names now.
TEST_F(PartialValueDialog, ADialogWhosePartialWasMergedAwayClosesAndWritesNothing) {
    Show({{1, 0.5f}, {2, 0.25f}, {3, 0.125f}});
    const int32_t before = Win().CountLayers();
    Dialog shown = Open(1);
    Enter(shown.frequency, "1");
    EXPECT_EQ(Frequencies(), (std::vector<float>{1, 3}));
    EXPECT_EQ(Amplitudes(), (std::vector<float>{0.75f, 0.125f}));
    EXPECT_EQ(Win().CountLayers(), before) << "the dialog closed";

    const std::function<void(Dialog&)> handlers[] = {
        [](Dialog& d) { Enter(d.frequency, "7"); }, [](Dialog& d) { Enter(d.amplitude, "0.9"); },
        [](Dialog& d) { Enter(d.phase, "1"); },     [](Dialog& d) { d.zero->Click(1); },
        [](Dialog& d) { d.half->Click(1); },        [](Dialog& d) { d.unit->ChooseValue(1); },
    };
    for (size_t k = 0; k < std::size(handlers); ++k) {
        SCOPED_TRACE(testing::Message() << "handler " << k);
        for (bool shrinks : {false, true}) {
            // Without a third partial the index lies past the set after the merge.
            if (shrinks)
                Show({{1, 0.5f}, {2, 0.25f}});
            else
                Show({{1, 0.5f}, {2, 0.25f}, {3, 0.125f}});
            SetPhase(Set(), 0, 0.125f);
            Dialog d = Build(1);  // stays alive outside a layer
            {
                // Merged elsewhere: the partial before it takes the same frequency.
                SetFrequency(Set(), 1, 1);
                Set().MergeDuplicateFrequencies();
            }
            const std::vector<float> frequencies = Frequencies(), amplitudes = Amplitudes(),
                                     phases = Phases();
            handlers[k](d);
            EXPECT_EQ(Frequencies(), frequencies);
            EXPECT_EQ(Amplitudes(), amplitudes);
            EXPECT_EQ(Phases(), phases);
        }
    }
    EXPECT_FALSE(GetSpectrumDisplayOptions().useDegrees) << "the switch did nothing either";
}

// Infinities and NaN never reach the oscillators: the field shows the stored value again.
TEST_F(PartialValueDialog, NumbersThatAreNotFiniteAreRefused) {
    struct Field {
        const char* name;
        bool decibels;
        UITextControl* Dialog::*entry;
        const char* shown;
    };
    const Field fields[] = {
        {"frequency", false, &Dialog::frequency, "2.000000"},
        {"amplitude", false, &Dialog::amplitude, "0.250000"},
        {"amplitude in dB", true, &Dialog::amplitude, "-6.020600"},
        {"phase", false, &Dialog::phase, "1.570796"},
    };
    for (const Field& f : fields) {
        for (const char* text : {"inf", "-inf", "nan", "1e999", "-1e40"}) {
            SCOPED_TRACE(testing::Message() << f.name << " " << text);
            SetOptions(f.decibels, 0, false);
            Show({{1, 0.5f}, {2, 0.25f}});
            SetPhase(Set(), 1, 0.25f);
            Dialog d = Build(1);
            Enter(d.*f.entry, text);
            EXPECT_EQ(Frequencies(), (std::vector<float>{1, 2}));
            EXPECT_EQ(Amplitudes(), (std::vector<float>{0.5f, 0.25f}));
            EXPECT_EQ(GetPhase(Set(), 1), 0.25f);
            EXPECT_EQ(Text(d.*f.entry), f.shown);
        }
    }
}

// Merging moves the later partials down under the render thread's reads.
TEST_F(PartialValueDialog, MergesWhileTheSoundRenders) {
    SoundRig rig;
    auto* source = new SourcePartials();
    // Partials for the voice's first block; every round sets them afresh.
    source->ownPartials.Clear();
    for (int h = 1; h <= 24; ++h) source->ownPartials.AddPartial(static_cast<float>(h), 0.04f, 0);
    source->ownPartials.UpdateGain();
    rig.Chain({source});
    Window(420, 160);
    editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 130));
    editor_->SetModule(ModuleHandle(source, &rig.sound->Mutex()), true);
    // The voice takes its set in its first block, before the edits begin.
    RenderingSoundRig rendering(rig);
    for (int round = 0; round < 20; ++round) {
        {
            std::lock_guard<std::mutex> hold(rig.sound->Mutex());
            source->ownPartials.Clear();
            for (int h = 1; h <= 24; ++h)
                source->ownPartials.AddPartial(static_cast<float>(h), 0.04f, 0);
            source->ownPartials.UpdateGain();
        }
        // Harmonic index + 1 typed onto harmonic index: the partials above move down by one.
        const int32_t index = 1 + round;
        Dialog d = Build(index);
        Enter(d.amplitude, "0.02");
        Enter(d.frequency, std::to_string(index).c_str());
        EXPECT_EQ(source->ownPartials.GetCount(), 23);
    }
    rendering.Stop();
    EXPECT_GT(rendering.Played(), 0) << "the voice played the partials";
    ASSERT_TRUE(Win().LockWindow());
    Root()->RemoveChild(editor_, false);
    Win().UnlockWindow();
}

TEST_F(PartialValueDialog, Picture) {
    SetOptions(true, 0, false);
    Show({{1, 1}, {2, 0.5f}, {3, 0.33f}, {4, 0.25f}});
    SetPhase(Set(), 1, 0.5f);
    Open(1);
    Redraw();
    SavePicture(*Win().Bitmap(), "partial-value-dialog");
}

}  // namespace
