#pragma once
// A sound rig whose chain is waveforms -> capture -> processors under test -> capture, so a
// test sees each block's partials of voice 0 before and after the processors.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"
#include "tests/engine/SoundRig.h"

// Remembers, per processed block of voice 0, the targets of every set.
class Capture : public PartialProcessor {
public:
    struct Block {
        uint64_t time = 0;
        uint64_t frames = 0;
        std::vector<std::vector<float>> amplitudes;   // [set][partial]
        std::vector<std::vector<float>> frequencies;  // [set][partial]
        std::vector<std::vector<float>> increments;   // [set][partial]
        std::vector<float> scales;                    // [set]
    };
    void Process(const VoiceContext&, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override {
        if (out != nullptr) *out = in;
        if (voice != 0 || in == nullptr) return;
        Block block;
        block.time = time;
        block.frames = frames;
        for (Partials* set : in->sets) {
            std::vector<float> a;
            std::vector<float> f;
            std::vector<float> increments;
            for (int32_t i = 0; i < set->GetCount(); ++i) {
                a.push_back(set->FieldOf(i, Partials::kTargetAmplitude));
                f.push_back(set->FieldOf(i, Partials::kTargetFrequency));
                increments.push_back(set->FieldOf(i, Partials::kIncrement));
            }
            block.amplitudes.push_back(a);
            block.frequencies.push_back(f);
            block.increments.push_back(increments);
            block.scales.push_back(set->frequencyScale);
        }
        blocks.push_back(block);
    }
    std::vector<Block> blocks;
};

struct ModulationRig : SoundRig {
    explicit ModulationRig(std::initializer_list<PartialProcessor*> processors,
                           int32_t rate = kRate)
        : rate_(rate) {
        sound->SetSampleRate(rate);
        waves = new SimpleWaveforms();
        before = new Capture();
        after = new Capture();
        std::vector<PartialProcessor*> chain = {waves, before};
        chain.insert(chain.end(), processors.begin(), processors.end());
        chain.push_back(after);
        auto* queue = new ProcessorQueue();
        for (PartialProcessor* p : chain) queue->InsertProcessor(p, nullptr);
        sound->AddQueue(queue);
    }

    // Renders blocks of `frames` from `start` up to (not including) `end`.
    uint64_t Play(uint64_t start, uint64_t end, int32_t frames) {
        for (uint64_t t = start; t < end; t += static_cast<uint64_t>(frames)) Render(t, frames);
        return end;
    }

    // After / before of partial i of set s in processed block b (priming passes skipped).
    float AmplitudeRatio(size_t b, size_t i, size_t s = 0) const {
        return Processed(after)[b].amplitudes[s][i] / Processed(before)[b].amplitudes[0][i];
    }
    float FrequencyRatio(size_t b, size_t i, size_t s = 0) const {
        return Processed(after)[b].frequencies[s][i] / Processed(before)[b].frequencies[0][i];
    }
    // Hz that the oscillators play for partial i of set s after the processors (from its
    // increment), and Hz that its target asks for.
    float PlayedHz(size_t b, size_t i, size_t s = 0) const {
        return Processed(after)[b].increments[s][i] * static_cast<float>(rate_) /
               Partials::kTableLength;
    }
    float TargetHz(size_t b, size_t i, size_t s = 0) const {
        const Capture::Block block = Processed(after)[b];
        return block.frequencies[s][i] * block.scales[s];
    }
    static std::vector<Capture::Block> Processed(const Capture* c) {
        std::vector<Capture::Block> out;
        for (const Capture::Block& b : c->blocks) {
            if (b.frames > 0) out.push_back(b);
        }
        return out;
    }

    SimpleWaveforms* waves = nullptr;
    Capture* before = nullptr;
    Capture* after = nullptr;

private:
    int32_t rate_;
};
