// The controller-driven and effect panels: each is the panel of its own type, every row
// moves its parameter and every selector its field while the sound plays, and the sound
// follows (Gain -6 dB halves the level, the delay moves the onset, a ratio preset moves
// the FM sidebands); the PWM type, the piano check box, the ratio presets, the ring
// modulator's unit and the LFO waveform button as the user meets them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/panels/UIModulationPanels.h"
#include "editor/workspace/panels/UIShaperPanels.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/effects/Delay.h"
#include "engine/processors/effects/DuplicatePartials.h"
#include "engine/processors/effects/Harmonizer.h"
#include "engine/processors/effects/Irregulator.h"
#include "engine/processors/effects/RingModulator.h"
#include "engine/processors/modulation/ControllerLFO.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "synth/dsp/LFOShape.h"
#include "synth/dsp/LFOShapeNames.h"
#include "tests/editor/workspace/panels/PanelTest.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/UIDurationEntry.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"

namespace {

constexpr int32_t kPWMType = 9;
constexpr int32_t kInharmonicityType = 10;
constexpr int32_t kPitchBendType = 16;
constexpr int32_t kTremoloCCType = 17;
constexpr int32_t kVibratoCCType = 18;
constexpr int32_t kVolumeType = 20;
constexpr int32_t kDelayType = 24;
constexpr int32_t kRandomDecayType = 26;
constexpr int32_t kHarmonizerType = 28;
constexpr int32_t kIrregulatorType = 29;
constexpr int32_t kDuplicateType = 30;
constexpr int32_t kCompressorType = 31;
constexpr int32_t kRingModulatorType = 33;
constexpr int32_t kFrequencyModulatorType = 36;

// Middle C, which the rig's note plays.
const float kNoteHz = 440.0f * std::exp2(-9.0f / 12.0f);

// The rows of the module's table that the panel shows, in the order a reader meets them
// (depth first through the body): each name once, where its control stands.
std::vector<std::string> ShownRows(const PanelRig& rig) {
    std::vector<std::pair<const UIElement*, std::string>> named;
    const ProcessorLayout* layout = rig.module->Layout();
    for (const ParameterDescription& p : layout->parameters)
        if (const UIElement* control = rig.panel->ControlOf(p.name))
            named.emplace_back(control, p.name);
    for (const SettingDescription& s : layout->settings)
        if (const UIElement* control = rig.panel->ControlOf(s.name))
            named.emplace_back(control, s.name);
    std::vector<std::string> shown;
    const std::function<void(const UIElement&)> walk = [&](const UIElement& element) {
        for (const auto& [control, name] : named)
            if (control == &element) shown.push_back(name);
        for (const UIElement* child : element.Children()) walk(*child);
    };
    if (rig.panel->body != nullptr) walk(*rig.panel->body);
    return shown;
}

// A note held from the first call on, rendered offline; each call answers the next
// frames after eight blocks that let the last change settle.
struct HeldNote {
    std::vector<float> Next(SoundRig& rig, int32_t frames) {
        if (time == 0) {
            rig.Strike(60, 100);
            rig.sound->NoteOn(0, 60, 1.0f, 0);
        }
        for (int32_t block = 0; block < 8; ++block, time += 256) rig.Render(time, 256);
        std::vector<float> out = rig.Render(time, frames);
        time += static_cast<uint64_t>(frames);
        return out;
    }
    uint64_t time = 0;
};

float Level(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

// The amplitude of one frequency in the samples (a Goertzel filter over a Hann window).
float Magnitude(const std::vector<float>& samples, float hz) {
    const double w = 2 * std::numbers::pi * hz / SoundRig::kRate;
    const double c = 2 * std::cos(w);
    const double n = static_cast<double>(samples.size());
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
        const double s = samples[i] * window + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return static_cast<float>(std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) * 4 / n);
}

// Quarter-harmonic bins up to the 16th harmonic: a shift, a new sideband or a new weight
// shows in them.
std::vector<float> Spectrum(const std::vector<float>& samples) {
    std::vector<float> bins;
    for (int32_t k = 1; k <= 64; ++k) bins.push_back(Magnitude(samples, kNoteHz * k / 4));
    return bins;
}

// How much two spectra differ, against the first's total.
float SpectrumChange(const std::vector<float>& a, const std::vector<float>& b) {
    double total = 0, change = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        total += a[i];
        change += std::fabs(a[i] - b[i]);
    }
    return total > 0 ? static_cast<float>(change / total) : 0;
}

// The value halfway along the parameter's range, shown in its own format.
float Halfway(const MIDIParameter& parameter) {
    return parameter.format.ParseValue(
        parameter.format.FormatValue((parameter.min + parameter.max) / 2, 0).String());
}

// Types a value into the entry's number field as a user does (a double-click, the text,
// Enter).
void TypeInEntry(UIDurationEntry& entry, const char* text) {
    UIValueSelector<float>* field = entry.ValueField();
    auto* window = static_cast<HeadlessWindow*>(field->Window());
    ASSERT_NE(window, nullptr) << "the entry is shown";
    ASSERT_TRUE(window->LockWindow());
    field->MouseDown(field->Frame().Center(), 1, 2, 0);
    window->UnlockWindow();
    ASSERT_TRUE(window->IsTextEditing());
    window->TypeText(text);
    window->EndTextEditing(true);
}

class EffectPanel : public PanelTest {};

TEST_F(EffectPanel, EachTypeGetsItsPanelWhoseRowsMoveTheirParametersWhileTheSoundPlays) {
    // shown: every row of the table the panel shows, in its order; rows: the sliders moved.
    struct Case {
        int32_t type;
        std::vector<std::string> shown;
        std::vector<const char*> rows;
    };
    const Case cases[] = {
        {kPWMType, {"PWM Type", "PWM Duty Cycle"}, {"PWM Duty Cycle"}},
        {kInharmonicityType, {"Inharmonicity", "Piano Mode"}, {"Inharmonicity"}},
        {kPitchBendType, {"Pitch Bend Range", "Pitch Bend"}, {"Pitch Bend Range", "Pitch Bend"}},
        {kTremoloCCType,
         {"Tremolo Rate", "Tremolo Depth", "LFO Shape", "Trigger"},
         {"Tremolo Rate", "Tremolo Depth"}},
        {kVibratoCCType,
         {"Vibrato Rate", "Vibrato Depth", "LFO Shape", "Trigger"},
         {"Vibrato Rate", "Vibrato Depth"}},
        {kVolumeType, {"Gain"}, {"Gain"}},
        {kDelayType, {"Delay"}, {}},
        {kRandomDecayType,
         {"Average Decay Rate", "Max. Difference From Average"},
         {"Average Decay Rate", "Max. Difference From Average"}},
        {kHarmonizerType, {"Amount", "Snap To"}, {"Amount"}},
        {kIrregulatorType,
         {"Jitter", "Jitter Deviation", "Jitter Rate", "Jitter Rate Deviation", "Shimmer",
          "Shimmer Deviation", "Shimmer Rate", "Shimmer Rate Deviation", "LFO Shape"},
         {"Jitter", "Jitter Deviation", "Jitter Rate", "Jitter Rate Deviation", "Shimmer",
          "Shimmer Deviation", "Shimmer Rate", "Shimmer Rate Deviation"}},
        {kDuplicateType, {"Multiplier", "Mix", "Detune"}, {"Mix", "Detune"}},
        {kCompressorType, {"Compression"}, {"Compression"}},
        {kRingModulatorType, {"Modulator", "Mode"}, {"Modulator"}},
        {kFrequencyModulatorType,
         {"Ratio (Fc/Fm)", "Index", "Sidebands"},
         {"Ratio (Fc/Fm)", "Index"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PartialProcessor::GetTypeName(c.type).String());
        PanelRig rig(c.type);
        // The panel of its own type: the generated panel (none of these has a class of its
        // own), titled with the type's name, on the rig's module, showing its type's rows
        // in its type's order.
        EXPECT_EQ(typeid(*rig.panel), typeid(UIPartialProcessor));
        EXPECT_STREQ(rig.panel->GetTitle().String(),
                     PartialProcessor::GetTypeName(c.type).String());
        EXPECT_EQ(rig.panel->processor, rig.module);
        EXPECT_EQ(ShownRows(rig), c.shown);
        Show(rig, 700, 520);
        rig.StartRendering();
        float left = -1;
        for (const char* name : c.rows) {
            UIMIDIParameter* row = rig.Row(name);
            ASSERT_NE(row, nullptr) << name;
            EXPECT_GT(row->Slider()->Frame().Width(), 4 * row->Slider()->Frame().Height()) << name;
            // The rows of a panel line up, except the ring modulator's single one.
            if (left < 0) left = row->Slider()->Frame().left;
            EXPECT_FLOAT_EQ(row->Slider()->Frame().left, left) << name;
            MIDIParameter& parameter = row->Parameter();
            const float target = Halfway(parameter);
            rig.Type(name, parameter.format.FormatValue(target, 0).String());
            EXPECT_NEAR(parameter.GetValue(), target,
                        std::fabs(parameter.max - parameter.min) * 1e-4f)
                << name;
        }
        rig.StopRendering();
        // A module preset puts a new processor in place: the rows are made anew on it.
        ASSERT_TRUE(rig.LoadPreset());
        for (const char* name : c.rows) {
            UIMIDIParameter* row = rig.Row(name);
            ASSERT_NE(row, nullptr) << name;
            bool found = false;
            for (int32_t i = 0; rig.module->Parameter(i) != nullptr; ++i)
                found = found || rig.module->Parameter(i) == &row->Parameter();
            EXPECT_TRUE(found) << name << " is the new processor's";
        }
    }
}

TEST_F(EffectPanel, EachSelectorWritesItsFieldAndARefreshShowsTheFieldAgain) {
    // choose: the user's choice of the value; field: what the processor holds; store: what
    // a preset or a mutation writes behind the panel's back.
    struct Case {
        const char* name;
        int32_t type;
        std::function<void(UIPartialProcessor&, int32_t)> choose;
        std::function<int32_t(PartialProcessor&)> field;
        std::function<int32_t(UIPartialProcessor&)> shown;
        std::function<void(PartialProcessor&, int32_t)> store;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"PWM type",
         kPWMType,
         [](UIPartialProcessor& p, int32_t v) {
             ControlOf<UIUniversalController>(p, "PWM Type")->ChooseValue(v);
         },
         [](PartialProcessor& m) { return static_cast<PWM&>(m).type.load(); },
         [](UIPartialProcessor& p) {
             return ControlOf<UIUniversalController>(p, "PWM Type")->GetValue();
         },
         [](PartialProcessor& m, int32_t v) { static_cast<PWM&>(m).type.store(v); },
         {0, 2, 1}},
        {"Tremolo trigger",
         kTremoloCCType,
         [](UIPartialProcessor& p, int32_t v) {
             ControlOf<UIUniversalController>(p, "Trigger")->ChooseValue(v);
         },
         [](PartialProcessor& m) { return static_cast<ControllerLFO&>(m).trigger.load(); },
         [](UIPartialProcessor& p) {
             return ControlOf<UIUniversalController>(p, "Trigger")->GetValue();
         },
         [](PartialProcessor& m, int32_t v) { static_cast<ControllerLFO&>(m).trigger.store(v); },
         {kLFOFreeRunning, kLFONoteOff, kLFONoteOn}},
        {"Vibrato trigger",
         kVibratoCCType,
         [](UIPartialProcessor& p, int32_t v) {
             ControlOf<UIUniversalController>(p, "Trigger")->ChooseValue(v);
         },
         [](PartialProcessor& m) { return static_cast<ControllerLFO&>(m).trigger.load(); },
         [](UIPartialProcessor& p) {
             return ControlOf<UIUniversalController>(p, "Trigger")->GetValue();
         },
         [](PartialProcessor& m, int32_t v) { static_cast<ControllerLFO&>(m).trigger.store(v); },
         {kLFONoteOff, kLFOFreeRunning}},
        {"Harmonizer snap",
         kHarmonizerType,
         [](UIPartialProcessor& p, int32_t v) {
             ControlOf<UIUniversalController>(p, "Snap To")->ChooseValue(v);
         },
         [](PartialProcessor& m) { return static_cast<Harmonizer&>(m).grid.load(); },
         [](UIPartialProcessor& p) {
             return ControlOf<UIUniversalController>(p, "Snap To")->GetValue();
         },
         [](PartialProcessor& m, int32_t v) { static_cast<Harmonizer&>(m).grid.store(v); },
         {4, 2, 1}},
        {"Irregulator shape",
         kIrregulatorType,
         [](UIPartialProcessor& p, int32_t v) {
             ControlOf<UIUniversalController>(p, "LFO Shape")->ChooseValue(v);
         },
         [](PartialProcessor& m) { return static_cast<Irregulator&>(m).shape.load(); },
         [](UIPartialProcessor& p) {
             return ControlOf<UIUniversalController>(p, "LFO Shape")->GetValue();
         },
         [](PartialProcessor& m, int32_t v) { static_cast<Irregulator&>(m).shape.store(v); },
         {kLFORandomSine2, kLFORandomSine1, kLFOSine}},
        // Quarters of the multiplier, for one table of ints.
        {"Duplicate multiplier",
         kDuplicateType,
         [](UIPartialProcessor& p, int32_t v) {
             FindIn<UIUniversalControllerT<float>>(p.body)->ChooseValue(v / 4.0f);
         },
         [](PartialProcessor& m) {
             return static_cast<int32_t>(static_cast<DuplicatePartials&>(m).multiplier.load() * 4);
         },
         [](UIPartialProcessor& p) {
             return static_cast<int32_t>(FindIn<UIUniversalControllerT<float>>(p.body)->GetValue() *
                                         4);
         },
         [](PartialProcessor& m, int32_t v) {
             static_cast<DuplicatePartials&>(m).multiplier.store(v / 4.0f);
         },
         {16, 6, 1}},
        {"Ring modulator unit",
         kRingModulatorType,
         [](UIPartialProcessor& p, int32_t v) {
             ControlOf<UIUniversalController>(p, "Mode")->ChooseValue(v);
         },
         [](PartialProcessor& m) { return static_cast<RingModulator&>(m).mode.load(); },
         [](UIPartialProcessor& p) {
             return ControlOf<UIUniversalController>(p, "Mode")->GetValue();
         },
         [](PartialProcessor& m, int32_t v) { static_cast<RingModulator&>(m).mode.store(v); },
         {RingModulator::kModeHertz, RingModulator::kModeHarmonics}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig rig(c.type);
        Show(rig, 700, 520);
        rig.StartRendering();
        for (int32_t value : c.values) {
            c.choose(*rig.panel, value);
            EXPECT_EQ(c.field(*rig.module), value);
        }
        rig.StopRendering();
        c.store(*rig.module, c.values.front());
        rig.panel->UpdateFromProcessor();
        EXPECT_EQ(c.shown(*rig.panel), c.values.front());
        EXPECT_EQ(c.field(*rig.module), c.values.front()) << "a refresh runs no handler";
    }
}

// What a change does to a held note.
enum Heard { kHalves, kMoves };

// Stretches the partials the module receives (an inharmonicity of 4 before it).
void StretchTheSource(PanelRig& rig) {
    PartialProcessor* source = rig.sound.sound->FindPreviousProcessor(rig.module);
    ASSERT_NE(source, nullptr);
    auto* stretch = new Inharmonicity();
    stretch->Parameter(0)->SetValue(4);
    if (!rig.sound.sound->InsertProcessorBetween(stretch, source, rig.module)) {
        stretch->Release();
        FAIL() << "the stretch is linked in";
    }
}

TEST_F(EffectPanel, TheSoundFollowsThePanels) {
    struct Case {
        const char* name;
        int32_t type;
        std::function<void(PanelRig&)> change;
        Heard heard;
        std::function<void(PanelRig&)> prepare = {};  // before the first window
    };
    const Case cases[] = {
        {"Gain -6 dB", kVolumeType, [](PanelRig& rig) { rig.Type("Gain", "-6.02"); }, kHalves},
        {"PWM duty cycle", kPWMType, [](PanelRig& rig) { rig.Type("PWM Duty Cycle", "5"); },
         kMoves},
        {"PWM Aggressive", kPWMType,
         [](PanelRig& rig) {
             ControlOf<UIUniversalController>(*rig.panel, "PWM Type")->ChooseValue(2);
         },
         kMoves},
        {"Pitch bend up", kPitchBendType, [](PanelRig& rig) { rig.Type("Pitch Bend", "100"); },
         kMoves},
        {"Pitch bend range", kPitchBendType,
         [](PanelRig& rig) { rig.Type("Pitch Bend Range", "12"); }, kMoves,
         [](PanelRig& rig) { rig.Type("Pitch Bend", "50"); }},
        // The saw's partials are whole harmonics already: stretched, they have a way to go.
        {"Harmonizer amount", kHarmonizerType, [](PanelRig& rig) { rig.Type("Amount", "100"); },
         kMoves, StretchTheSource},
        {"Inharmonicity 4", kInharmonicityType,
         [](PanelRig& rig) { rig.Type("Inharmonicity", "4"); }, kMoves},
        {"Tremolo depth", kTremoloCCType, [](PanelRig& rig) { rig.Type("Tremolo Depth", "100"); },
         kMoves},
        {"Vibrato depth", kVibratoCCType, [](PanelRig& rig) { rig.Type("Vibrato Depth", "100"); },
         kMoves},
        {"More jitter", kIrregulatorType, [](PanelRig& rig) { rig.Type("Jitter", "20"); }, kMoves},
        {"More shimmer", kIrregulatorType, [](PanelRig& rig) { rig.Type("Shimmer", "100"); },
         kMoves},
        {"Duplicate at 3/2", kDuplicateType,
         [](PanelRig& rig) {
             FindIn<UIUniversalControllerT<float>>(rig.panel->body)->ChooseValue(1.5f);
         },
         kMoves},
        {"Duplicate mixed out", kDuplicateType, [](PanelRig& rig) { rig.Type("Mix", "0"); },
         kMoves},
        {"Duplicate detuned", kDuplicateType, [](PanelRig& rig) { rig.Type("Detune", "2"); },
         kMoves},
        {"Compression", kCompressorType, [](PanelRig& rig) { rig.Type("Compression", "100"); },
         kMoves},
        {"Ring modulator in hertz", kRingModulatorType,
         [](PanelRig& rig) {
             ControlOf<UIUniversalController>(*rig.panel, "Mode")
                 ->ChooseValue(RingModulator::kModeHertz);
         },
         kMoves},
        {"Ring modulator frequency", kRingModulatorType,
         [](PanelRig& rig) { rig.Type("Modulator", "3.3"); }, kMoves},
        {"FM ratio typed", kFrequencyModulatorType,
         [](PanelRig& rig) { rig.Type("Ratio (Fc/Fm)", "1.5"); }, kMoves},
        {"FM ratio 7/2", kFrequencyModulatorType,
         [](PanelRig& rig) {
             FindIn<UIUniversalControllerT<float>>(rig.panel->body)->ChooseValue(3.5f);
         },
         kMoves},
        {"FM index", kFrequencyModulatorType, [](PanelRig& rig) { rig.Type("Index", "0.1"); },
         kMoves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig rig(c.type);
        Show(rig, 700, 520);
        if (c.prepare) c.prepare(rig);
        HeldNote note;
        // Two windows before the change tell how much the sound moves by itself (an LFO, a
        // decay, random jitter); the change must move it well beyond that.
        const std::vector<float> earlier = note.Next(rig.sound, 8192);
        const std::vector<float> before = note.Next(rig.sound, 8192);
        ASSERT_GT(Level(before), 1e-4f);
        c.change(rig);
        const std::vector<float> after = note.Next(rig.sound, 8192);
        if (c.heard == kHalves) {
            EXPECT_NEAR(Level(after) / Level(before), 0.5f, 0.01f);
        } else {
            const float drift = SpectrumChange(Spectrum(earlier), Spectrum(before));
            const float change = SpectrumChange(Spectrum(before), Spectrum(after));
            EXPECT_GT(change, std::max(0.1f, 3 * drift)) << "drift " << drift;
        }
    }
}

// The first time the output's block level falls under the threshold, from the time on;
// -1 when it does not within a second.
int64_t SilentFrom(SoundRig& rig, uint64_t& time, float threshold) {
    for (const uint64_t end = time + SoundRig::kRate; time < end; time += 256)
        if (Level(rig.Render(time, 256)) < threshold) return static_cast<int64_t>(time);
    return -1;
}

// Each note draws its partials' decay rates when it starts: a faster average decays the
// next note faster.
TEST_F(EffectPanel, AFasterAverageDecayRateDecaysTheNextNoteFaster) {
    float levels[2] = {};
    const char* rates[2] = {"20", "100"};
    for (int32_t k = 0; k < 2; ++k) {
        PanelRig rig(kRandomDecayType);
        Show(rig, 700, 520);
        rig.Type("Average Decay Rate", rates[k]);
        HeldNote note;
        levels[k] = Level(note.Next(rig.sound, 8192));
    }
    ASSERT_GT(levels[0], 1e-4f);
    EXPECT_LT(levels[1], levels[0] * 0.5f);
}

// The delay holds the note's first block until one delay has passed, then follows the
// input one delay late: a source silenced while the note holds falls silent that much
// later. Plays a note for a second, silences the source and answers that time in seconds
// (its resolution is one block, and the partials fade over one more); negative when the
// note never sounded or did not fall silent within a second.
float HeardDelay(PanelRig& rig) {
    rig.sound.Strike(60, 100);
    rig.sound.sound->NoteOn(0, 60, 1.0f, 0);
    uint64_t time = 0;
    float level = 0;
    for (; time < SoundRig::kRate; time += 256) level = Level(rig.sound.Render(time, 256));
    PartialProcessor* source = rig.sound.sound->FindPreviousProcessor(rig.module);
    if (level < 1e-3f || source == nullptr) return -1;
    for (int32_t i = 0; source->Parameter(i) != nullptr; ++i) source->Parameter(i)->SetValue(0);
    const uint64_t silenced = time;
    const int64_t silent = SilentFrom(rig.sound, time, level * 0.01f);
    if (silent < 0) return -1;
    return static_cast<float>(silent - static_cast<int64_t>(silenced)) / SoundRig::kRate;
}

constexpr float kDelayResolution = 768.0f / SoundRig::kRate;

TEST_F(EffectPanel, ADelayTypedInTheEntryDelaysTheSoundByThatTimeEvenPastTheFirstRings) {
    struct Case {
        const char* typed;  // milliseconds
        float seconds;
    };
    // The rings are first sized for 10 ms: longer delays need them grown under the lock.
    const Case cases[] = {{"500", 0.5f}, {"10", 0.01f}, {"250", 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PanelRig rig(kDelayType);
        Show(rig, 700, 520);
        auto* entry = FindIn<UIDurationEntry>(rig.panel->body);
        ASSERT_NE(entry, nullptr);
        TypeInEntry(*entry, c.typed);
        EXPECT_FLOAT_EQ(static_cast<Delay*>(rig.module)->delay.load(), c.seconds);
        EXPECT_NEAR(HeardDelay(rig), c.seconds, kDelayResolution);
    }
}

// The entry's switch changes the unit and keeps the number the delay holds: 10 ms (0.010
// s) turns into 0.010 quarter notes and back into 10 ms, and no delay stays none in the
// unit chosen. A count of quarter notes (a negative value) the sound's tempo times;
// switched back, the count is a time again. With VORL_PICTURE_DIR set, a picture of the
// panel in each unit ("delay-<unit>-<number>-<width>") at the default width and at module zoom.
TEST_F(EffectPanel, TheDelaysUnitSwitchGivesQuarterNotesThatTheTempoTimes) {
    UseTheme();
    const struct {
        float before;
        int32_t unit;
        float after;  // the delay's value, the field's number and its text
        float shown;
        const char* text;
    } switches[] = {
        {Delay::kDefaultDelay, 1, -Delay::kDefaultDelay, 0.01f, "0.010"},
        {-Delay::kDefaultDelay, 0, Delay::kDefaultDelay, 10, "10.00"},
        {0, 1, 0, 0, "0.000"},
        {0, 0, 0, 0, "0.00"},
    };
    for (const float width :
         {UIWorkspace::kDefaultModuleWidth, UIWorkspace::kDefaultModuleWidth * 1.5f}) {
        for (const auto& c : switches) {
            SCOPED_TRACE(testing::Message()
                         << width << " px, " << c.before << " to unit " << c.unit);
            PanelRig rig(kDelayType);
            Delay& delay = *static_cast<Delay*>(rig.module);
            delay.SetDelay(c.before);
            rig.panel->UpdateFromProcessor();
            Show(rig, width, std::ceil(rig.panel->HeightAt(width)));
            auto* entry = FindIn<UIDurationEntry>(rig.panel->body);
            ASSERT_NE(entry, nullptr);
            ASSERT_NE(entry->UnitSwitch(), nullptr);
            entry->UnitSwitch()->ChooseValue(c.unit);
            EXPECT_FLOAT_EQ(delay.delay.load(), c.after);
            EXPECT_EQ(entry->IsQuarterNotes(), c.unit == 1);
            EXPECT_EQ(entry->UnitSwitch()->GetValue(), c.unit);
            EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), c.shown);
            EXPECT_STREQ(entry->ValueField()->ValueText(entry->ValueField()->GetValue()).String(),
                         c.text);
            Redraw();
            SavePicture(*static_cast<HeadlessWindow*>(rig.panel->Window())->Bitmap(),
                        PString::Format("delay-%s-%s-%d", c.unit == 1 ? "quarters" : "ms", c.text,
                                        static_cast<int32_t>(width))
                            .String());
        }
    }
    std::atomic<float> tempo{120};  // a quarter note lasts half a second
    PanelRig rig(kDelayType);
    rig.sound.sound->SetTempoPointer(&tempo);
    Show(rig, 700, 520);
    auto* entry = FindIn<UIDurationEntry>(rig.panel->body);
    ASSERT_NE(entry, nullptr);
    Delay& delay = *static_cast<Delay*>(rig.module);
    ASSERT_NE(entry->UnitSwitch(), nullptr);
    entry->UnitSwitch()->ChooseValue(1);
    TypeInEntry(*entry, "1");
    EXPECT_FLOAT_EQ(delay.delay.load(), -1.0f);
    EXPECT_NEAR(HeardDelay(rig), 0.5f, kDelayResolution);
    entry->UnitSwitch()->ChooseValue(0);
    EXPECT_FLOAT_EQ(delay.delay.load(), 1.0f);
    EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), 1000);
    // A delay a mutation brought shows at the refresh, in its unit.
    delay.SetDelay(-2.5f);
    rig.panel->UpdateFromProcessor();
    EXPECT_TRUE(entry->IsQuarterNotes());
    EXPECT_EQ(entry->UnitSwitch()->GetValue(), 1);
    EXPECT_FLOAT_EQ(entry->ValueField()->GetValue(), 2.5f);
}

TEST_F(EffectPanel, ANewPWMShowsStrongAndAggressiveWritesTwoWithoutTouchingTheDutyCycle) {
    PanelRig rig(kPWMType);
    Show(rig, 700, 520);
    auto* typeSelector = ControlOf<UIUniversalController>(*rig.panel, "PWM Type");
    ASSERT_NE(typeSelector, nullptr);
    auto& pwm = *static_cast<PWM*>(rig.module);
    EXPECT_EQ(typeSelector->GetValue(), 1);
    Redraw();
    ASSERT_NE(typeSelector->ButtonGroup(), nullptr);
    rig.Type("PWM Duty Cycle", "33");
    typeSelector->ChooseValue(2);
    EXPECT_EQ(pwm.type.load(), 2);
    EXPECT_FLOAT_EQ(pwm.duty.GetValue(), 33);
    // The slider runs from 50 % at its left end down to 1 % at its right end.
    rig.Press("PWM Duty Cycle", 0);
    EXPECT_FLOAT_EQ(pwm.duty.GetValue(), 50);
    rig.Press("PWM Duty Cycle", 1);
    EXPECT_FLOAT_EQ(pwm.duty.GetValue(), 1);
}

TEST_F(EffectPanel, ThePianoCheckBoxDisablesTheInharmonicityRowWhileSet) {
    PanelRig rig(kInharmonicityType);
    auto& inharmonicity = *static_cast<Inharmonicity*>(rig.module);
    EXPECT_TRUE(rig.Row("Inharmonicity")->Slider()->IsEnabled());
    inharmonicity.pianoMode.store(1);
    // A panel made on the set flag.
    ASSERT_TRUE(rig.LoadPreset());
    Show(rig, 700, 520);
    auto* pianoBox = ControlOf<UIUniversalController>(*rig.panel, "Piano Mode");
    ASSERT_NE(pianoBox, nullptr);
    EXPECT_FALSE(rig.Row("Inharmonicity")->Slider()->IsEnabled());
    EXPECT_EQ(pianoBox->GetValue(), 1);
    pianoBox->ChooseValue(0);
    EXPECT_EQ(static_cast<Inharmonicity*>(rig.module)->pianoMode.load(), 0);
    EXPECT_TRUE(rig.Row("Inharmonicity")->Slider()->IsEnabled()) << "at once";
    pianoBox->ChooseValue(1);
    EXPECT_FALSE(rig.Row("Inharmonicity")->Slider()->IsEnabled());
}

TEST_F(EffectPanel, TheRatioPresetSevenHalvesSetsThreePointFiveAndTheRowShowsIt) {
    PanelRig rig(kFrequencyModulatorType);
    Show(rig, 700, 520);
    auto* ratioPresets = FindIn<UIUniversalControllerT<float>>(rig.panel->body);
    ASSERT_NE(ratioPresets, nullptr);
    auto& fm = *static_cast<FrequencyModulator*>(rig.module);
    Redraw();
    ratioPresets->ChooseValue(3.5f);
    EXPECT_FLOAT_EQ(fm.ratio.GetValue(), 3.5f);
    Redraw();
    EXPECT_TRUE(rig.Slider("Ratio (Fc/Fm)")->LabelText().Contains("3.5000"))
        << rig.Slider("Ratio (Fc/Fm)")->LabelText().String();
    // A preset below the ratio's range is held within it.
    SetFrequencyModulatorRatio(*rig.panel, 0.01f);
    EXPECT_FLOAT_EQ(fm.ratio.GetValue(), fm.ratio.min);
}

TEST_F(EffectPanel, TheRingModulatorsUnitSwitchGivesEachUnitItsRangeAndStartingValue) {
    PanelRig rig(kRingModulatorType);
    Show(rig, 700, 520);
    auto* unitSelector = ControlOf<UIUniversalController>(*rig.panel, "Mode");
    ASSERT_NE(unitSelector, nullptr);
    MIDIParameter& modulator = static_cast<RingModulator*>(rig.module)->modulator;
    EXPECT_EQ(unitSelector->GetValue(), RingModulator::kModeHarmonics);
    rig.StartRendering();
    unitSelector->ChooseValue(RingModulator::kModeHertz);
    EXPECT_FLOAT_EQ(modulator.GetValue(), 10);
    EXPECT_FLOAT_EQ(modulator.min, 0);
    EXPECT_FLOAT_EQ(modulator.max, 8000);
    unitSelector->ChooseValue(RingModulator::kModeHarmonics);
    rig.StopRendering();
    EXPECT_FLOAT_EQ(modulator.GetValue(), 1.1f);
    EXPECT_FLOAT_EQ(modulator.max, 20);
    EXPECT_STREQ(modulator.format.String(), "%.2f");
    rig.Press("Modulator", 1);
    EXPECT_FLOAT_EQ(modulator.GetValue(), 20) << "the slider has the new range";
}

TEST_F(EffectPanel, ARefreshAfterARingModulatorPresetKeepsThePresetsValue) {
    PanelRig rig(kRingModulatorType);
    Show(rig, 700, 520);
    auto* ring = static_cast<RingModulator*>(rig.module);
    // What the preset brings: hertz, and a value of its own past the harmonics' range.
    ring->mode.store(RingModulator::kModeHertz);
    ring->UpdateParameterRange();
    ring->modulator.SetValue(1234);
    ASSERT_TRUE(rig.LoadPreset());
    ring = static_cast<RingModulator*>(rig.module);
    rig.panel->UpdateFromProcessor();
    auto* unitSelector = ControlOf<UIUniversalController>(*rig.panel, "Mode");
    ASSERT_NE(unitSelector, nullptr);
    EXPECT_EQ(unitSelector->GetValue(), RingModulator::kModeHertz);
    EXPECT_FLOAT_EQ(ring->modulator.GetValue(), 1234);
    EXPECT_FLOAT_EQ(ring->modulator.max, 8000);
    // The rows made anew are laid out at the window's next pass.
    rig.panel->Relayout(700, 520);
    rig.Press("Modulator", 1);
    EXPECT_FLOAT_EQ(ring->modulator.GetValue(), 8000);
}

TEST_F(EffectPanel, TheLFOWaveformButtonsShapesCloseWithAPresetAndTheButtonShowsTheShape) {
    for (int32_t type : {kTremoloCCType, kVibratoCCType}) {
        SCOPED_TRACE(type);
        PanelRig rig(type);
        Show(rig, 700, 520);
        auto* waveformButton = ControlOf<UIButton>(*rig.panel, "LFO Shape");
        ASSERT_NE(waveformButton, nullptr);
        const int32_t shape = static_cast<ControllerLFO*>(rig.module)->shape.load();
        EXPECT_STREQ(waveformButton->GetLabel(), GetLFOShapeLabel(shape).String());
        const int32_t layers = Layers();
        Press(waveformButton);
        EXPECT_EQ(Layers(), layers + 1) << "the shapes open";
        // Its links write the shape of the processor a preset frees: they go with it.
        ASSERT_TRUE(rig.LoadPreset());
        EXPECT_EQ(Layers(), layers);
        // A preset's shape shows at the refresh.
        static_cast<ControllerLFO*>(rig.module)->shape.store(kLFORandomSine1);
        rig.panel->UpdateFromProcessor();
        waveformButton = ControlOf<UIButton>(*rig.panel, "LFO Shape");
        ASSERT_NE(waveformButton, nullptr) << "the new module's button";
        EXPECT_STREQ(waveformButton->GetLabel(), GetLFOShapeLabel(kLFORandomSine1).String());
    }
}

}  // namespace
