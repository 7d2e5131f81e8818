// Sounds the generator draws for FM, ADSR, PWM and Random Decay, played through the engine
// as the audio thread renders them: a new draw, a mutation of the playing sound through the
// generation panel, and a module muted through the workspace while a note sounds. Their
// sharp peaks are those the partials make (the generator sets the volume from the loudest
// sample of a test chord, so the narrowest peaks come near full scale); no sample goes past
// what the partials can sum to, and none is not a number.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "tests/editor/main/GenerationKit.h"
#include "tests/engine/FMPulseBound.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 256;
constexpr uint8_t kNote = 69;  // A4
constexpr uint32_t kAllowed = 1u << 31, kRandomize = 1u << 29;

struct Heard {
    int32_t spikes = 0;  // above 0.2 and more than 4 times both neighbours, as heard
    float peak = 0.0f;   // before the output's clipping at full scale
    bool finite = true;
};

}  // namespace

class GeneratedSoundPeaks : public GenerationTest {
protected:
    void SetUp() override {
        GenerationTest::SetUp();
        Build(PMessage(), kRate);
        editor->Settings().generationLayout = 1 << 1;  // S->A->E->E
        AllowOnly({36, 4, 9, 26}, kRandomize);
        SetWord(4, kAllowed | kRandomize);
    }

    // A draw of FM -> ADSR -> PWM -> Random Decay (the two effects are drawn for each slot).
    bool Generate() {
        for (int32_t tries = 0; tries < 60; ++tries) {
            editor->GenerateRandomPreset();
            const std::vector<PartialProcessor*> all = Processors();
            if (all.size() == 4 && all[0]->typeId == 36 && all[1]->typeId == 4 &&
                all[2]->typeId == 9 && all[3]->typeId == 26) {
                fm = dynamic_cast<FrequencyModulator*>(all[0]);
                pwm = dynamic_cast<PWM*>(all[2]);
                return fm != nullptr && pwm != nullptr;
            }
        }
        return false;
    }
    // At the output, before its clipping: times the output gain and the preset volume.
    float Bound() const {
        return FMPulsePeakBound(*fm, pwm, kNote) * engine->gain.load() * engine->GetVolume();
    }

    // Blocks through the engine's stereo output; the left channel is kept. `during` runs
    // before each block with the block's number.
    std::vector<float> Render(int32_t blocks, const std::function<void(int32_t)>& during = {}) {
        std::vector<float> left;
        std::vector<float> out(2 * kBlock);
        for (int32_t b = 0; b < blocks; ++b, position += kBlock) {
            if (during) during(b);
            engine->RenderBlock(position, kBlock, out.data());
            for (int32_t i = 0; i < kBlock; ++i) left.push_back(out[2 * i]);
        }
        return left;
    }
    void NoteOn() { engine->HandleMIDIMessage(0x90 | (kNote << 8) | (100 << 16)); }
    void NoteOff() { engine->HandleMIDIMessage(0x80 | (kNote << 8)); }
    // A held second of the note, released at its end, and a quarter of a second after; its
    // spikes as the output plays them and its peak as the output stage measures it.
    Heard PlayNote(const std::function<void(int32_t)>& during = {}) {
        engine->ResetPeakHolds();
        NoteOn();
        std::vector<float> note = Render(kRate / kBlock, during);
        NoteOff();
        const std::vector<float> tail = Render(kRate / 4 / kBlock);
        note.insert(note.end(), tail.begin(), tail.end());
        Heard heard;
        heard.peak = engine->GetPeakHold(0);
        for (size_t i = 0; i < note.size(); ++i) {
            const float a = std::fabs(note[i]);
            if (!std::isfinite(note[i])) heard.finite = false;
            if (i > 0 && i + 1 < note.size() && a > 0.2f && a > 4.0f * std::fabs(note[i - 1]) &&
                a > 4.0f * std::fabs(note[i + 1]))
                ++heard.spikes;
        }
        heard.finite = heard.finite && std::isfinite(heard.peak);
        return heard;
    }
    // Within the bound, with the spikes said when not.
    static void ExpectWithin(const Heard& heard, float bound, const std::string& what) {
        EXPECT_TRUE(heard.finite) << what;
        EXPECT_LE(heard.peak, bound * 1.001f + 1e-4f) << what << ", " << heard.spikes << " spikes";
    }

    FrequencyModulator* fm = nullptr;
    PWM* pwm = nullptr;
    uint64_t position = 0;
};

TEST_F(GeneratedSoundPeaks, DrawnSoundsPeakAsTheirPartialsDo) {
    for (int32_t draw = 0; draw < 6; ++draw) {
        ASSERT_TRUE(Generate());
        ExpectWithin(PlayNote(), Bound(), "draw " + std::to_string(draw));
    }
}

// Mutated a third of a second into a note, as a player clicks while it sounds; the next
// note overlaps the first one's release.
TEST_F(GeneratedSoundPeaks, AMutationOfThePlayingSoundAddsNoSpike) {
    for (int32_t draw = 0; draw < 3; ++draw) {
        ASSERT_TRUE(Generate());
        float bound = Bound();
        const Heard during = PlayNote([&](int32_t block) {
            if (block == kRate / 3 / kBlock) {
                editor->Generation().MutatePreset(0.1f);
                bound = std::max(bound, Bound());
            }
        });
        ExpectWithin(during, bound, "draw " + std::to_string(draw));
        ExpectWithin(PlayNote(), bound, "draw " + std::to_string(draw) + ", next note");
    }
}

// The mute button of each module in turn, clicked a third of a second into a note.
TEST_F(GeneratedSoundPeaks, AModuleMutedWhileANoteSoundsAddsNoSpike) {
    for (int32_t draw = 0; draw < 4; ++draw) {
        ASSERT_TRUE(Generate());
        const std::vector<PartialProcessor*> all = Processors();
        PartialProcessor* muted = all[static_cast<size_t>(draw)];  // FM, ADSR, PWM, decay
        UIPartialProcessor* box = editor->Workspace()->BoxOf(muted);
        ASSERT_NE(box, nullptr);
        UIButton* mute = box->MuteButton();
        ASSERT_NE(mute, nullptr);
        const float shaped = Bound();
        const Heard during = PlayNote([&](int32_t block) {
            if (block != kRate / 3 / kBlock) return;
            ASSERT_TRUE(window().LockWindow());
            mute->SetStateQuiet(1);
            mute->Click(1);
            window().UnlockWindow();
        });
        ASSERT_EQ(muted->muted.load(), 1);
        // Muting the shaper lets the partials through unweighted.
        const float bound = std::max(shaped, Bound());
        ExpectWithin(during, bound, "draw " + std::to_string(draw));
        for (int32_t n = 0; n < 3; ++n) {
            ExpectWithin(PlayNote(), bound,
                         "draw " + std::to_string(draw) + ", note " + std::to_string(n));
        }
    }
}
