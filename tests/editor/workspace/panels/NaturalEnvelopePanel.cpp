// The Natural Envelope's panel in a workspace over a sound: imports from WAV and AIFF files
// the tests write (one, two and four channels), the import dialog's choices, the files it
// refuses, smoothing, downscaling, the sustain choice, and the resolution kept across a
// restart in the settings file.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PMessage.h"
#include "editor/curves/envelopes/UINaturalEnvelopeEditor.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/EnvelopeImportDialog.h"
#include "editor/workspace/panels/UIInstrumentEnvelope.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "synth/analysis/AudioSample.h"
#include "synth/audiofiles/AudioFile.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/workspace/HeldLevel.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "tests/editor/workspace/panels/PanelTest.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/ScriptedFileDialog.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/dialogs/UIFileDialogBackend.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr int32_t kRate = 48000;

// One channel: a 440 Hz tone whose amplitude the shape gives at each point in time (s).
template <typename Shape>
std::vector<float> Tone(double seconds, Shape shape) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        x[i] = static_cast<float>(shape(t) * std::sin(2 * 3.14159265358979 * 440 * t));
    }
    return x;
}
std::vector<float> Steady(double seconds, double level = 0.5) {
    return Tone(seconds, [level](double) { return level; });
}

class NaturalEnvelopePanel : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        natural = new InstrumentEnvelope();
        rig.Chain({new SimpleWaveforms(), natural});
        Show();
        panel = dynamic_cast<UIInstrumentEnvelope*>(Box(natural));
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        SetFileDialogBackend(nullptr);
        WorkspaceTest::TearDown();
    }

    // A file of the channels (of equal length), WAV or AIFF: 16-bit, or 32-bit float with
    // the values as they are, whatever they are.
    std::string Write(const std::string& name, const std::vector<std::vector<float>>& channels,
                      int32_t type = kAudioFileWav, bool floats = false) {
        const std::string path = folder.File(name);
        AudioFile file(path.c_str(), type, kAudioCreate);
        EXPECT_EQ(file.Status(), kAudioOk);
        AudioFormat format;
        format.encoding = floats ? kEncodingFloat : kEncodingPCM;
        format.channels = static_cast<int32_t>(channels.size());
        format.bitsPerSample = floats ? 32 : 16;
        format.sampleRate = kRate;
        EXPECT_EQ(file.SetFormat(format), kAudioOk);
        const size_t frames = channels[0].size();
        std::vector<float> values(frames * channels.size());
        std::vector<int16_t> data(floats ? 0 : values.size());
        for (size_t i = 0; i < frames; ++i)
            for (size_t c = 0; c < channels.size(); ++c) {
                const size_t at = i * channels.size() + c;
                values[at] = channels[c][i];
                if (!floats) data[at] = static_cast<int16_t>(std::lround(values[at] * 32767.0f));
            }
        if (frames > 0) {
            const void* frameData = floats ? static_cast<const void*>(values.data()) : data.data();
            EXPECT_EQ(file.WriteFrames(frameData, static_cast<int32_t>(frames)), kAudioOk);
        }
        EXPECT_EQ(file.Close(), kAudioOk);
        return path;
    }

    // What a confirmed file does: read without the window lock, then shown with it.
    EnvelopeImportDialog* Load(const std::string& path) {
        std::shared_ptr<AudioSample> sample = UIInstrumentEnvelope::LoadSample(path);
        EXPECT_TRUE(headless->LockWindow());
        {
            const UILayerOpener opening(panel->loadButton);
            panel->ShowLoaded(sample);
        }
        headless->UnlockWindow();
        return Dialog();
    }
    EnvelopeImportDialog* Dialog() {
        for (int i = 0; i < headless->CountLayers(); ++i)
            if (auto* d = FindIn<EnvelopeImportDialog>(headless->LayerAt(i)->element)) return d;
        return nullptr;
    }
    // Presses "Import!" as the window delivers it.
    void PressImport(EnvelopeImportDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        UIButton* button = dialog->importButton;
        ASSERT_TRUE(headless->LockWindow());
        {
            const UILayerOpener opening(button);
            const UIElementWatcher pressed(button);
            button->MouseDown(button->Frame().Center(), 1, 1, 0);
            if (pressed.Alive()) button->MouseUp(button->Frame().Center());
        }
        headless->UnlockWindow();
    }
    void Import(const std::string& path, int32_t channel = 0, bool fromZero = false) {
        EnvelopeImportDialog* dialog = Load(path);
        ASSERT_NE(dialog, nullptr);
        if (dialog->channelControl != nullptr) dialog->channelControl->ChooseValue(channel);
        dialog->startControl->ChooseValue(fromZero ? 1 : 0);
        PressImport(dialog);
    }
    // Whether a shown message (a layer) says the text.
    bool Shows(const char* text) {
        for (int i = 0; i < headless->CountLayers(); ++i)
            for (UIString* s : ElementsOfType<UIString>(headless->LayerAt(i)->element))
                if (std::string(s->Text()) == text) return true;
        return false;
    }
    // The processor's envelope set as an edit would set it.
    void SetEnvelope(std::vector<float> points, float length) {
        {
            auto step = panel->Module().Edit();
            natural->samples.SetCount(0);
            for (float v : points) natural->samples.AddItem(v);
            natural->sampleLength.store(length);
        }
        ASSERT_TRUE(headless->LockWindow());
        panel->UpdateFromProcessor();
        headless->UnlockWindow();
    }
    std::vector<float> Envelope() const {
        return std::vector<float>(natural->samples.begin(), natural->samples.end());
    }
    std::string CountText() const { return panel->pointCount->Text(); }
    template <typename Call>
    void Locked(Call call) {
        ASSERT_TRUE(headless->LockWindow());
        call();
        headless->UnlockWindow();
    }

    TestFolder folder;
    InstrumentEnvelope* natural = nullptr;
    UIInstrumentEnvelope* panel = nullptr;
};

std::vector<std::string> Labels(UIUniversalControllerT<int32_t>& control) {
    std::vector<std::string> labels;
    for (int32_t i = 0; i < control.Choices().CountItems(); ++i)
        labels.push_back(control.Choices().ItemAt(i)->label.String());
    return labels;
}

TEST_F(NaturalEnvelopePanel, TheFactoryGivesTheNaturalEnvelopeItsPanel) {
    EXPECT_NE(panel->editor, nullptr);
    EXPECT_STREQ(panel->loadButton->GetLabel(), "Load Envelope...");
    EXPECT_NE(CountText().find("0 envelope points, each 10 msec"), std::string::npos);
    std::vector<std::string> rows;
    for (UIMIDIParameter* row : ElementsOfType<UIMIDIParameter>(panel))
        rows.push_back(row->Parameter().name.String());
    EXPECT_EQ(rows, (std::vector<std::string>{"Attack Level", "Release Time", "Release Shape"}));
    EXPECT_EQ(Labels(*panel->sustainControl),
              (std::vector<std::string>{"No Sustain", "Sustain+Continue With Envelope",
                                        "Sustain+Continue With Release"}));
}

// A stereo file offers its two channels and a four-channel file all four, numbered from 0
// without a gap; a mono file offers none and imports its only channel. Each channel's own
// envelope is imported: channel c rises to full level at c + 1 tenths of a second.
TEST_F(NaturalEnvelopePanel, EachFileOffersItsOwnChannelsAndImportsTheOneChosen) {
    const struct {
        int32_t channels;
        std::vector<std::string> labels;
    } cases[] = {
        {1, {}},
        {2, {"Channel 0", "Channel 1"}},
        {4, {"Channel 0", "Channel 1", "Channel 2", "Channel 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        std::vector<std::vector<float>> channels;
        for (int32_t k = 0; k < c.channels; ++k)
            channels.push_back(
                Tone(1.0, [k](double t) { return std::fmin(1.0, t / (0.1 * (k + 1))) * 0.9; }));
        const std::string path = Write("channels" + std::to_string(c.channels) + ".wav", channels);
        EnvelopeImportDialog* dialog = Load(path);
        ASSERT_NE(dialog, nullptr);
        if (c.labels.empty()) {
            EXPECT_EQ(dialog->channelControl, nullptr);
        } else {
            ASSERT_NE(dialog->channelControl, nullptr);
            EXPECT_EQ(Labels(*dialog->channelControl), c.labels);
        }
        const int32_t last = c.channels - 1;
        if (dialog->channelControl != nullptr) dialog->channelControl->ChooseValue(last);
        PressImport(dialog);
        EXPECT_EQ(Dialog(), nullptr) << "the import closes the dialog";
        ASSERT_EQ(natural->samples.Count(), 100);
        // Full level from point 10 (k + 1) on, below it before.
        const int32_t top = 10 * (last + 1);
        EXPECT_LT(natural->samples[top / 2], 0.7f);
        EXPECT_GT(natural->samples[top + 1], 0.95f);
    }
}

// One second at 48 kHz in points of 10 ms is 100 points; starting from zero puts a 0 before
// them. WAV and AIFF alike.
TEST_F(NaturalEnvelopePanel, OneSecondGivesAHundredPointsOfTenMilliseconds) {
    const struct {
        const char* name;
        int32_t type;
        bool fromZero;
        int32_t points;
    } cases[] = {
        {"steady.wav", kAudioFileWav, false, 100},
        {"steady.aiff", kAudioFileAiff, false, 100},
        {"zero.wav", kAudioFileWav, true, 101},
        {"zero.aiff", kAudioFileAiff, true, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetEnvelope({1, 0.5f}, 30);
        Import(Write(c.name, {Steady(1.0)}, c.type), 0, c.fromZero);
        ASSERT_EQ(natural->samples.Count(), c.points);
        EXPECT_FLOAT_EQ(natural->sampleLength.load(), 10);
        EXPECT_EQ(natural->samples[0] == 0.0f, c.fromZero);
        EXPECT_NEAR(natural->samples[c.points - 1], 1.0f, 0.01f);
        const std::string text = std::to_string(c.points) + " envelope points, each 10 msec";
        EXPECT_NE(CountText().find(text), std::string::npos) << CountText();
    }
}

TEST_F(NaturalEnvelopePanel, TheImportedEnvelopeIsWhatTheSoundPlays) {
    // Loud for half a second, then silent: the held note falls silent.
    const std::string path =
        Write("half.wav", {Tone(1.0, [](double t) { return t < 0.5 ? 0.8 : 0.0; })});
    Import(path);
    ASSERT_EQ(natural->samples.Count(), 50) << "the silent end is dropped";
    uint64_t time = 0;
    EXPECT_GT(HeldLevel(rig, time), 0.01f) << "in the loud half";
    while (time < kRate * 6 / 10) HeldLevel(rig, time);
    EXPECT_LT(HeldLevel(rig, time), 1e-4f) << "after the envelope's end";
}

// What a note sounds like through the envelope: the level late in a held note (0.6 to 0.8 s),
// and just after its release (0.8 to 0.9 s). Then silence until the longest release ends.
struct Played {
    float held;
    float released;
    bool DiffersFrom(const Played& other) const {
        return std::fabs(held - other.held) > other.held * 0.05f ||
               std::fabs(released - other.released) > other.released * 0.05f;
    }
};

Played Play(SoundRig& rig, uint64_t& time) {
    auto level = [&](double from, double to) {
        const uint64_t start = time;
        double sum = 0;
        int64_t count = 0;
        while (time < start + static_cast<uint64_t>(to * kRate)) {
            std::vector<float> out = rig.Render(time, 240);
            if (time >= start + static_cast<uint64_t>(from * kRate))
                for (float v : out) sum += static_cast<double>(v) * v, ++count;
            time += 240;
        }
        return static_cast<float>(
            std::sqrt(sum / static_cast<double>(std::max<int64_t>(count, 1))));
    };
    rig.Strike(60, 127);
    rig.sound->NoteOn(time, 60, 1.0f, 0);
    Played played;
    played.held = level(0.6, 0.8);
    rig.sound->NoteOff(time, 60, 0.0f, 0);
    played.released = level(0, 0.1);
    level(3, 3);
    return played;
}

// Each control of the panel changes its field and what a note sounds like, against the
// same note before the change, over an envelope that falls from full to silence in a second.
// ("Attack Level" is the note's velocity: its default assignment replaces the row's value.)
TEST_F(NaturalEnvelopePanel, EachControlChangesItsFieldAndTheSound) {
    auto type = [this](const char* row, const char* text) {
        for (UIMIDIParameter* r : ElementsOfType<UIMIDIParameter>(panel))
            if (r->Parameter().name == row) TypeInSlider(*r->Slider(), text);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<bool()> changed;
    } cases[] = {
        {"Release Time 1000 ms", [&] { type("Release Time", "1000"); },
         [&] { return natural->releaseTime.GetValue() == 1000.0f; }},
        {"Release Shape 0", [&] { type("Release Shape", "0"); },
         [&] { return natural->releaseShape.GetValue() == 0.0f; }},
        {"Sustain+Continue With Release",
         [&] { Locked([&] { panel->sustainControl->ChooseValue(kSustainContinueRelease); }); },
         [&] { return natural->sustainMode.load() == kSustainContinueRelease; }},
        {"Sustain+Continue With Envelope",
         [&] { Locked([&] { panel->sustainControl->ChooseValue(kSustainContinueEnvelope); }); },
         [&] { return natural->sustainMode.load() == kSustainContinueEnvelope; }},
    };
    std::vector<float> falling;
    for (int32_t i = 0; i < 100; ++i) falling.push_back(1.0f - 0.0099f * static_cast<float>(i));
    uint64_t time = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Locked([&] {
            if (auto step = panel->Module().Edit()) natural->ResetToDefaults();
            panel->UpdateFromProcessor();
        });
        natural->sustainPosition = -1;
        SetEnvelope(falling, 10);
        const Played before = Play(rig, time);
        ASSERT_GT(before.held, 1e-3f);
        c.change();
        EXPECT_TRUE(c.changed());
        const Played after = Play(rig, time);
        EXPECT_TRUE(after.DiffersFrom(before)) << before.held << " " << before.released << " to "
                                               << after.held << " " << after.released;
    }
}

// What no envelope can come from is refused with the one message, and the envelope stays.
TEST_F(NaturalEnvelopePanel, RefusedFilesKeepTheEnvelope) {
    const std::string text = folder.File("text.wav");
    std::ofstream(text) << "not a sound at all";
    const std::string empty = folder.File("empty.aiff");
    std::ofstream(empty).close();
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"text named .wav", text},
        {"an empty file", empty},
        {"no file", folder.File("missing.wav")},
        {"no frames", Write("noframes.wav", {{}})},
        {"a silent file", Write("silent.wav", {std::vector<float>(kRate, 0.0f)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetEnvelope({0.2f, 1, 0.4f}, 20);
        Locked([&] { headless->CloseAllLayers(); });
        EXPECT_EQ(Load(c.path), nullptr) << "no dialog";
        EXPECT_TRUE(Shows(kEnvelopeLoadError));
        EXPECT_EQ(Envelope(), (std::vector<float>{0.2f, 1, 0.4f}));
        EXPECT_FLOAT_EQ(natural->sampleLength.load(), 20);
    }
}

// A float file may hold what no envelope can be made of: an infinite sample, or swings so
// wide that their height overflows. Its envelope would be NaN or infinite where the sound
// plays it; the import refuses it with the load message and the envelope stays. A NaN in a
// tone is a sample without a level: the rest of the window gives it.
TEST_F(NaturalEnvelopePanel, AFloatFileOfEndlessValuesIsRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    const float most = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        std::vector<float> tail;  // after half a second of a steady tone
        bool imported;
    } cases[] = {
        {"an infinite sample", {inf}, false},
        {"minus infinity", {-inf}, false},
        {"the widest swing", {most, -most}, false},
        {"a NaN in the tone", {std::numeric_limits<float>::quiet_NaN(), 0.25f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetEnvelope({0.2f, 1, 0.4f}, 20);
        Locked([&] { headless->CloseAllLayers(); });
        std::vector<float> values = Steady(0.5);
        values.insert(values.end(), c.tail.begin(), c.tail.end());
        values.resize(kRate, 0.1f);
        EnvelopeImportDialog* dialog = Load(Write("float.wav", {values}, kAudioFileWav, true));
        ASSERT_NE(dialog, nullptr) << "the file itself reads";
        PressImport(dialog);
        if (c.imported) {
            ASSERT_EQ(natural->samples.Count(), 100);
            for (float v : Envelope()) EXPECT_TRUE(std::isfinite(v));
        } else {
            EXPECT_TRUE(Shows(kEnvelopeLoadError));
            EXPECT_EQ(Envelope(), (std::vector<float>{0.2f, 1, 0.4f}));
            EXPECT_FLOAT_EQ(natural->sampleLength.load(), 20);
        }
    }
}

// A stereo file whose first channel is silent loads (its second is not), but importing the
// silent channel gives no envelope: the message, the envelope kept, the dialog still open
// for another channel.
TEST_F(NaturalEnvelopePanel, ASilentChannelIsRefusedAndTheDialogStays) {
    SetEnvelope({0.2f, 1, 0.4f}, 20);
    EnvelopeImportDialog* dialog =
        Load(Write("halfsilent.wav", {std::vector<float>(kRate, 0.0f), Steady(1.0)}));
    ASSERT_NE(dialog, nullptr);
    PressImport(dialog);
    EXPECT_TRUE(Shows(kEnvelopeLoadError));
    EXPECT_EQ(Envelope(), (std::vector<float>{0.2f, 1, 0.4f}));
    ASSERT_EQ(Dialog(), dialog);
    dialog->channelControl->ChooseValue(1);
    PressImport(dialog);
    EXPECT_EQ(natural->samples.Count(), 100);
}

TEST_F(NaturalEnvelopePanel, SmoothAveragesEachInnerPointWithItsNeighboursAndRescales) {
    SetEnvelope({0, 1, 0, 0.5f, 0.5f}, 10);
    ASSERT_TRUE(headless->LockWindow());
    panel->smoothLink->MouseDown(panel->smoothLink->Frame().Center(), 1, 1, 0);
    panel->smoothLink->MouseUp(panel->smoothLink->Frame().Center());
    headless->UnlockWindow();
    // Inner points: 0.333 x (0 + 1 + 0), 0.333 x (1 + 0 + 0.5), 0.333 x (0 + 0.5 + 0.5), from
    // the points as they were; the ends stay; then all divided by the largest (the last, 0.5).
    const std::vector<float> expected = {0, 0.666f, 0.999f, 0.666f, 1};
    const std::vector<float> smoothed = Envelope();
    ASSERT_EQ(smoothed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(smoothed[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(panel->editor->Values().Count(), 5);
}

// Downscaling halves the points and doubles their length; it refuses short envelopes and
// long points with their messages and changes nothing then.
TEST_F(NaturalEnvelopePanel, DownscaleHalvesThePointsOrSaysWhyNot) {
    const struct {
        const char* what;
        int32_t points;
        float length;
        const char* message;  // null: done
        int32_t pointsAfter;
        float lengthAfter;
    } cases[] = {
        {"20 points", 20, 10, nullptr, 10, 20},
        {"21 points keep the last odd one", 21, 10, nullptr, 11, 20},
        {"19 points", 19, 10, kTooFewPointsError, 19, 10},
        {"points of 400 ms", 40, 400, nullptr, 20, 800},
        {"points of 500 ms, the longest taken", 40, 500, nullptr, 20, 1000},
        {"points of 800 ms", 40, 800, kTooLongPointsError, 40, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Locked([&] { headless->CloseAllLayers(); });
        SetEnvelope(std::vector<float>(static_cast<size_t>(c.points), 0.5f), c.length);
        bool done = false;
        Locked([&] { done = panel->Downscale(); });
        EXPECT_EQ(done, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(Shows(c.message));
        }
        EXPECT_EQ(natural->samples.Count(), c.pointsAfter);
        EXPECT_FLOAT_EQ(natural->sampleLength.load(), c.lengthAfter);
        EXPECT_EQ(panel->editor->Values().Count(), c.pointsAfter);
    }
}

// The sustain and second positions are times: a downscale leaves them where they are, and
// the editor's sustain point, bound anew at the new length, stays at the same time.
TEST_F(NaturalEnvelopePanel, DownscaleKeepsTheSustainTimeAndTheEditorFollows) {
    SetEnvelope(std::vector<float>(100, 0.5f), 10);
    natural->endPosition = 700;
    Locked([&] { panel->sustainControl->ChooseValue(kSustainContinueRelease); });
    ASSERT_FLOAT_EQ(natural->sustainPosition, 500);
    const float lineBefore = panel->editor->SustainX();
    Locked([&] { panel->Downscale(); });
    EXPECT_FLOAT_EQ(natural->sustainPosition, 500);
    EXPECT_FLOAT_EQ(natural->endPosition, 700);
    EXPECT_FLOAT_EQ(natural->sampleLength.load(), 20);
    EXPECT_NEAR(panel->editor->PositionAt(panel->editor->SustainX()), 500, 1) << "the same time";
    EXPECT_NEAR(panel->editor->SustainX(), lineBefore, 1.5f) << "the line stays in place";
}

// A refresh shows the processor's sustain as it is now: after a reset ("No Sustain") the
// editor draws no sustain point, and after a mutation that changed the length of a point
// the point is drawn at its time. A panel whose sustain was never chosen stays without one.
TEST_F(NaturalEnvelopePanel, ARefreshRebindsTheSustainPointAsTheProcessorHasIt) {
    SetEnvelope(std::vector<float>(100, 0.5f), 10);
    Locked([&] { panel->sustainControl->ChooseValue(kSustainContinueEnvelope); });
    ASSERT_FLOAT_EQ(natural->sustainPosition, 500);
    // 500 ms of 50 points of 20 ms: the middle (at 10 ms a point it would be the end).
    SetEnvelope(std::vector<float>(50, 0.5f), 20);
    ASSERT_TRUE(panel->editor->HasSustain());
    const PRect frame = panel->editor->Frame();
    EXPECT_NEAR((panel->editor->SustainX() - frame.left - 2) / (frame.Width() - 4), 0.5f, 0.01f);

    // The box's reset: the defaults under the sound's lock, then the refresh.
    Locked([&] {
        if (auto step = panel->Module().Edit()) natural->ResetToDefaults();
        panel->UpdateFromProcessor();
    });
    EXPECT_EQ(natural->sustainMode.load(), kNoSustain);
    EXPECT_EQ(panel->sustainControl->GetValue(), kNoSustain);
    EXPECT_FALSE(panel->editor->HasSustain());
    SetEnvelope(std::vector<float>(100, 0.5f), 10);
    EXPECT_FALSE(panel->editor->HasSustain()) << "bound only by a choice";
}

TEST_F(NaturalEnvelopePanel, ASustainChoicePlacesTheSustainHalfwayWhenNoneIsSet) {
    SetEnvelope(std::vector<float>(100, 0.5f), 10);
    EXPECT_LT(natural->sustainPosition, 0);
    Locked([&] { panel->sustainControl->ChooseValue(kSustainContinueEnvelope); });
    EXPECT_EQ(natural->sustainMode.load(), kSustainContinueEnvelope);
    EXPECT_FLOAT_EQ(natural->sustainPosition, 500);
    EXPECT_NEAR(panel->editor->PositionAt(panel->editor->SustainX()), 500, 1);

    // A position already set stays; "No Sustain" unbinds the editor's point.
    natural->sustainPosition = 300;
    Locked([&] { panel->sustainControl->ChooseValue(kSustainContinueRelease); });
    EXPECT_FLOAT_EQ(natural->sustainPosition, 300);
    Locked([&] { panel->sustainControl->ChooseValue(kNoSustain); });
    EXPECT_EQ(natural->sustainMode.load(), kNoSustain);
    EXPECT_FALSE(panel->editor->HasSustain());
}

// "Load Envelope..." starts in the folder of the last envelope with the audio masks, and the
// chosen file opens the dialog.
TEST_F(NaturalEnvelopePanel, TheFilePanelStartsWhereTheLastEnvelopeCameFrom) {
    auto script = std::make_shared<ScriptedFileDialog>();
    SetFileDialogBackend(script);
    editor.settings.lastEnvelopePath = folder.Path().c_str();
    const std::string path = Write("chosen.WAV", {Steady(1.0)});
    script->Choose({path});
    Locked([&] {
        const UILayerOpener opening(panel->loadButton);
        panel->OpenFilePanel();
    });
    ASSERT_NE(panel->FilePanel(), nullptr);
    panel->FilePanel()->WaitUntilDone();
    const auto requests = script->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Import Envelope From WAV/AIFF File");
    EXPECT_EQ(requests[0].startFolder, folder.Path());
    ASSERT_FALSE(requests[0].filters.empty());
    EXPECT_EQ(requests[0].filters[0].masks, (std::vector<std::string>{"*.wav", "*.aiff"}));
    EXPECT_EQ(std::string(editor.settings.lastEnvelopePath.String()), path);
    EnvelopeImportDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->summary->Text(), "48000 samples, 1000.00 msec at 48000 Hz");
}

// The resolution chosen in the dialog is the next import's, also after a restart: the
// settings file written at the end and read at the next start.
TEST_F(NaturalEnvelopePanel, TheResolutionSurvivesARestart) {
    const std::string wav = Write("steady.wav", {Steady(1.0)});
    EnvelopeImportDialog* dialog = Load(wav);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->resolutionControl->GetValue(), 10);
    dialog->resolutionControl->ChooseValue(40);
    PressImport(dialog);
    EXPECT_EQ(natural->samples.Count(), 25);
    EXPECT_FLOAT_EQ(natural->sampleLength.load(), 40);

    // The program ends: its settings go to the file.
    const std::string settingsFile = folder.File("settings");
    {
        PMessage root;
        Context app(&root, "app", false);
        auto* editorContext = new Context(&app, "Editor", false);
        editor.owner.WriteToContext(editorContext);
        PMessage saved;
        app.SaveSettings(&saved);
        std::vector<char> bytes(saved.FlattenedSize());
        ASSERT_EQ(saved.Flatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
        std::ofstream(settingsFile, std::ios::binary).write(bytes.data(), bytes.size());
    }
    // The next start: the defaults, then the file.
    editor.settings.lastEnvelopeReso = 10;
    {
        std::ifstream in(settingsFile, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        PMessage file;
        ASSERT_EQ(file.Unflatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
        Context app(&file, "app", false);
        auto* editorContext = new Context(&app, "Editor", false);
        editor.owner.ReadFromContext(editorContext);
    }
    EXPECT_EQ(editor.settings.lastEnvelopeReso, 40);
    dialog = Load(wav);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->resolutionControl->GetValue(), 40);
    SetEnvelope({1}, 10);
    PressImport(dialog);
    EXPECT_EQ(natural->samples.Count(), 25);
}

// A stored resolution that the dialog does not offer is shown and used while the module can
// play points of that length (4 to 100 ms); outside that range (a settings file edited by
// hand) the dialog starts from the default.
TEST_F(NaturalEnvelopePanel, AStoredResolutionOutsideThePlayableRangeBecomesTheDefault) {
    const std::string wav = Write("steady.wav", {Steady(1.0)});
    const struct {
        int32_t stored;
        int32_t used;
        int32_t points;
    } cases[] = {{15, 15, 67},   {4, 4, 250},  {100, 100, 10}, {3, 10, 100},
                 {101, 10, 100}, {0, 10, 100}, {-20, 10, 100}, {1000000, 10, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Locked([&] { headless->CloseAllLayers(); });
        editor.settings.lastEnvelopeReso = c.stored;
        EnvelopeImportDialog* dialog = Load(wav);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->resolutionControl->GetValue(), c.used);
        PressImport(dialog);
        EXPECT_EQ(natural->samples.Count(), c.points);
        EXPECT_FLOAT_EQ(natural->sampleLength.load(), static_cast<float>(c.used));
        EXPECT_EQ(editor.settings.lastEnvelopeReso, c.used);
    }
}

// A module preset puts a new processor in the old one's place: the panel shows the new
// envelope and edits it, and nothing reaches the old one (freed) any more.
TEST_F(NaturalEnvelopePanel, APresetsProcessorIsShownAndEditedInstead) {
    SetEnvelope(std::vector<float>(40, 0.5f), 10);
    Locked([&] { panel->sustainControl->ChooseValue(kSustainContinueEnvelope); });
    PBuffer state;
    natural->FlattenSpecific(state);
    {
        UIWindowLockGuard guard(headless, true);
        PartialProcessor* replacement = rig.sound->LoadProcessorSpecific(natural, state);
        ASSERT_NE(replacement, nullptr);
        natural = static_cast<InstrumentEnvelope*>(replacement);
        panel->ProcessorReplaced(replacement);
        panel->Relayout(panel->Frame().Width(), panel->Frame().Height());
    }
    EXPECT_EQ(panel->envelope, natural);
    EXPECT_EQ(panel->editor->Values().Count(), 40);
    EXPECT_NE(CountText().find("40 envelope points, each 10 msec"), std::string::npos);
    Locked([&] {
        panel->Downscale();
        panel->sustainControl->ChooseValue(kSustainContinueRelease);
    });
    headless->Draw();
    EXPECT_EQ(natural->samples.Count(), 20);
    EXPECT_EQ(natural->sustainMode.load(), kSustainContinueRelease);
    EXPECT_FLOAT_EQ(natural->sustainPosition, 200);
    EXPECT_NEAR(panel->editor->PositionAt(panel->editor->SustainX()), 200, 1);
}

// The render thread reads the sustain position: the line writes it under the sound's lock.
// A press while another thread holds the lock waits for it, then moves the position.
TEST_F(NaturalEnvelopePanel, TheSustainLineWritesThePositionUnderTheSoundsLock) {
    SetEnvelope(std::vector<float>(100, 0.5f), 10);
    Locked([&] { panel->sustainControl->ChooseValue(kSustainContinueEnvelope); });
    ASSERT_FLOAT_EQ(natural->sustainPosition, 500);
    UINaturalEnvelopeEditor* editor = panel->editor;
    const PRect f = editor->Frame();
    const PPoint quarter(f.left + 2 + (f.Width() - 4) * 0.25f, f.top + f.Height() / 2);
    std::atomic<bool> pressed{false};
    std::thread presser;
    {
        const std::lock_guard<std::mutex> hold(rig.sound->Mutex());
        presser = std::thread([&] {
            Locked([&] { editor->MouseDown(quarter, 1, 1, 0); });
            pressed = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(pressed.load());
        EXPECT_FLOAT_EQ(natural->sustainPosition, 500);
    }
    presser.join();
    EXPECT_NEAR(natural->sustainPosition, 250, 1);
}

// The import swaps the envelope in while the sound renders on its own thread.
TEST_F(NaturalEnvelopePanel, ImportsAndLinksWhileTheSoundRenders) {
    const std::string wav = Write("steady.wav", {Steady(1.0)});
    RenderingSoundRig rendering(rig);
    for (int32_t round = 0; round < 5; ++round) {
        Import(wav, 0, round % 2 == 1);
        Locked([&] {
            panel->Smooth();
            panel->Downscale();
        });
    }
    rendering.Stop();
    EXPECT_EQ(natural->samples.Count(), 50);
}

// The panel in a window of its own, as wide as a module box shows it: the import dialog
// opens as a bubble under the load button, inside the window, its controls within it; the
// load message fades in inside the window. (With VORL_PICTURE_DIR, pictures of both.)
class NaturalEnvelopeWindow : public PanelTest {};

TEST_F(NaturalEnvelopeWindow, TheDialogAndTheMessageShowUnderTheLoadButton) {
    PanelRig rig(27);
    Show(rig, 700, 480);
    auto& panel = *static_cast<UIInstrumentEnvelope*>(rig.panel);
    auto* window = static_cast<HeadlessWindow*>(panel.Window());
    auto sample = std::make_shared<AudioSample>();
    sample->sampleRate = kRate;
    sample->channels.SetCount(4);
    for (TArray<float>& channel : sample->channels) {
        channel.SetCount(0);
        for (float v : Steady(0.5)) channel.AddItem(v);
    }
    auto open = [&](std::shared_ptr<AudioSample> file) {
        ASSERT_TRUE(window->LockWindow());
        {
            const UILayerOpener opening(panel.loadButton);
            panel.ShowLoaded(std::move(file));
        }
        window->UnlockWindow();
        window->Draw();
    };
    auto inside = [](const PRect& outer, const PRect& inner) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    const PRect button = panel.loadButton->Frame();
    const PRect all(0, 0, 700, 480);

    open(sample);
    ASSERT_EQ(Layers(), 1);
    const auto dialogs = ElementsOfType<EnvelopeImportDialog>(window->LayerAt(0)->element);
    ASSERT_EQ(dialogs.size(), 1u);
    EnvelopeImportDialog& dialog = *dialogs[0];
    const PRect shown = dialog.Frame();
    EXPECT_GE(shown.top, button.bottom) << "below the button";
    EXPECT_LE(shown.left, button.Center().x);
    EXPECT_GE(shown.right, button.Center().x);
    EXPECT_TRUE(inside(all, shown));
    for (UIElement* part : std::initializer_list<UIElement*>{
             dialog.summary, dialog.resolutionControl, dialog.channelControl, dialog.startControl,
             dialog.importButton})
        EXPECT_TRUE(inside(shown, part->Frame()));
    SavePicture(*window->Bitmap(), "natural-envelope-import-dialog");

    ASSERT_TRUE(window->LockWindow());
    window->CloseAllLayers();
    window->UnlockWindow();
    open(nullptr);
    // Faded in on the test's clock.
    for (int32_t step = 0; step < 30; ++step) {
        Advance(UIWindowBase::kAnimationPeriod);
        ASSERT_TRUE(window->LockWindow());
        window->RunAnimations();
        window->UnlockWindow();
    }
    window->Draw();
    ASSERT_EQ(Layers(), 1);
    EXPECT_TRUE(inside(all, window->LayerAt(0)->element->Frame()));
    SavePicture(*window->Bitmap(), "natural-envelope-load-error");
}

}  // namespace
