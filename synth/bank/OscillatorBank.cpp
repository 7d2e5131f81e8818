// The oscillator bank's entry points: kernel choice, per-block steps and births.

#include <algorithm>

#include "base/system/CPUFeatures.h"
#include "synth/bank/OscillatorBankJob.h"
#include "synth/bank/SharedTables.h"
#include "synth/partials/Partials.h"

bool Partials::MakeRenderJob(int32_t n, float* out, OscillatorBankJob* job) {
    if (n <= 0 || out == nullptr || gSineTable == nullptr) return false;
    ClearUnusedTail(false);
    // The blocks a kernel reads must exist, whatever the count claims.
    int32_t blockCount = std::min(BlockCount(), blocks.Count() / kBlockFloats);
    if (blockCount <= 0) return false;
    job->blocks = blocks.Data();
    job->blockCount = blockCount;
    job->frames = n;
    job->out = out;
    job->gain = outputGain;
    job->incrementScale = incrementFactor * frequencyScale;
    job->table = gSineTable;
    return true;
}

// Small sets render faster in 8 lanes: a 16-lane pass over one or two blocks is half empty.
constexpr int32_t kMinBlocksFor16Lanes = 9;

void Partials::Render(int32_t n, float* out) {
#if defined(__x86_64__)
    if (HasCPUFeature(kCPUFeatureAVX512F) && BlockCount() >= kMinBlocksFor16Lanes) {
        glide ? RenderAVX512Glide(n, out) : RenderAVX512(n, out);
    } else if (HasCPUFeature(kCPUFeatureAVX2)) {
        glide ? RenderAVX2Glide(n, out) : RenderAVX2(n, out);
    } else if (HasCPUFeature(kCPUFeatureAVX)) {
        glide ? RenderAVXGlide(n, out) : RenderAVX(n, out);
    } else {
        glide ? RenderSSEGlide(n, out) : RenderSSE(n, out);
    }
#elif defined(__aarch64__)
    // Every ARM64 processor has NEON: one kernel per mode, no feature probe.
    glide ? RenderNEONGlide(n, out) : RenderNEON(n, out);
#else
    glide ? RenderPortableGlide(n, out) : RenderPortable(n, out);
#endif
}

void Partials::ComputeSteps(int32_t n) {
    const float r = 1.0f / static_cast<float>(n > 1 ? n : 1);
    bool gliding = false;
    float* data = blocks.Data();
    const int32_t blockCount = std::min(BlockCount(), blocks.Count() / kBlockFloats);
    for (int32_t b = 0; b < blockCount; ++b) {
        float* block = data + b * kBlockFloats;
        // Through local lanes, so that the compiler makes vector code of each loop: it
        // would keep to one lane at a time for stores it cannot tell from the loads.
        float ampSteps[kLanes], freqSteps[kLanes];
        for (int32_t l = 0; l < kLanes; ++l) {
            ampSteps[l] =
                (block[kTargetAmplitude * kLanes + l] - block[kAmplitude * kLanes + l]) * r;
            freqSteps[l] =
                (block[kTargetFrequency * kLanes + l] - block[kFrequency * kLanes + l]) * r;
        }
        int32_t moving = 0;
        for (int32_t l = 0; l < kLanes; ++l) {
            block[kAmplitudeStep * kLanes + l] = ampSteps[l];
            block[kFrequencyStep * kLanes + l] = freqSteps[l];
            moving |= freqSteps[l] == 0.0f ? 0 : 1;  // NaN glides too
        }
        gliding = gliding || moving != 0;
    }
    glide = gliding;
}

void Partials::PrepareNewPartials() {
    glide = false;
    for (int32_t i = 0; i < count; ++i) {
        float target = FieldOf(i, kTargetFrequency);
        if (FieldOf(i, kFrequency) == 0.0f && target > 0.0f &&
            FieldOf(i, kTargetAmplitude) > 0.0f) {
            FieldOf(i, kFrequency) = target;
            FieldOf(i, kAmplitude) = 0.0f;
        }
    }
}
