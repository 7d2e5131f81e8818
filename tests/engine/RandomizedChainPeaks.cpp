// The sounds Randomize draws for FM, ADSR, PWM and Random Decay peak sharply: the FM
// spectrum's sidebands, weighted by the pulse shaper (its strong and aggressive kinds raise
// each partial by the square root of or by its harmonic number, as differentiating a pulse
// does), add up to narrow peaks far above their average level. Every sample stays within
// what those partials can sum to, and none is not a number: a jump at a block edge, a
// partial above half the sample rate or a level read before it was set would break the
// bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "base/system/Random.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"
#include "tests/engine/FMPulseBound.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr uint8_t kNote = 69;  // A4, as the draws were heard

TEST(RandomizedChainPeaks, EveryPeakIsOneThePartialsMake) {
    BuildSharedTables();
    for (int32_t threads : {1, 4}) {
        SoundManager manager(threads);
        manager.SetSampleRate(kRate);
        uint64_t clock = 0;
        int32_t spiky = 0;
        for (uint64_t draw = 1; draw <= 40; ++draw) {
            RandomState state{draw * 0x9e3779b97f4a7c15ull + 7, draw ^ 0x5851f42d4c957f2dull};
            SetRandomState(&state);
            Sound* sound = manager.CreateTestSound(-1, 0);
            sound->SetVoiceCount(2);
            auto* queue = new ProcessorQueue();
            std::vector<PartialProcessor*> chain;
            for (int32_t type : {36, 4, 9, 26}) {  // FM, ADSR, PWM, Random Decay
                chain.push_back(PartialProcessor::CreateByType(type));
                queue->InsertProcessor(chain.back(), queue->Tail());
            }
            sound->AddQueue(queue);
            {
                std::lock_guard<std::mutex> hold(sound->Mutex());
                for (PartialProcessor* p : chain) p->Randomize();
                sound->PrepareInputPartials();
            }
            const float bound = FMPulsePeakBound(*static_cast<FrequencyModulator*>(chain[0]),
                                                 static_cast<PWM*>(chain[2]), kNote);
            std::vector<float> note;
            std::vector<float> out(256);
            manager.NoteOn(clock, 0, kNote, 0.8f);
            for (int32_t block = 0; block < kRate / 4 / 256; ++block, clock += 256) {
                manager.RenderMono(clock, 256, out.data());
                note.insert(note.end(), out.begin(), out.end());
            }
            manager.NoteOff(clock, 0, kNote, 0.0f);
            for (int32_t block = 0; block < 8; ++block, clock += 256) {
                manager.RenderMono(clock, 256, out.data());
            }
            int32_t spikes = 0;
            float highest = 0.0f;
            for (size_t i = 0; i < note.size(); ++i) {
                const float a = std::fabs(note[i]);
                ASSERT_TRUE(std::isfinite(note[i])) << "draw " << draw << " at " << i;
                highest = std::max(highest, a);
                if (i > 0 && i + 1 < note.size() && a > 0.2f && a > 4.0f * std::fabs(note[i - 1]) &&
                    a > 4.0f * std::fabs(note[i + 1])) {
                    ++spikes;
                }
            }
            if (spikes > 0) ++spiky;
            EXPECT_LE(highest, bound * 1.001f + 1e-4f)
                << "draw " << draw << ": " << spikes << " spikes on " << threads << " threads";
        }
        // The draws include sharply peaking sounds, so the bound is tested where it matters.
        EXPECT_GT(spiky, 0) << threads << " threads";
    }
}

}  // namespace
