#include "engine/processors/routing/PartialScope.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "synth/partials/PartialList.h"

namespace {

constexpr const char* kDescription = "Realtime partial display, useful during sound design.\n\n";

}  // namespace

const ProcessorLayout PartialScope::kLayout = {.description = kDescription};

PartialScope::PartialScope() : PartialProcessor(kLayout) {
    points_.Reserve(kMaxPoints);
}

PartialScope::~PartialScope() {
    Detach();
}

void PartialScope::ReleaseWaiter() {
    ready_.Release(1);
}

const TArray<ScopePoint>* PartialScope::Capture() {
    abandoned_.store(false);
    lastVoice_.store(-1);
    waitingForBlock_.store(true);
    capturing_.store(true);
    ready_.Acquire();
    const bool abandoned = abandoned_.load();
    // The last touch of this object: once capturing is clear, Detach may let it be freed.
    capturing_.store(false);
    return abandoned ? nullptr : &points_;
}

void PartialScope::Detach() {
    if (!capturing_.load()) return;
    abandoned_.store(true);
    ReleaseWaiter();
    for (int32_t i = 0; i < kWaitRounds && capturing_.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
    }
}

void PartialScope::Complete(int32_t voice) {
    capturing_.store(false);
    lastVoice_.store(voice);
    ReleaseWaiter();
}

void PartialScope::Record(int32_t voice, PartialList* in) {
    if (in != nullptr) {
        for (const Partials* set : in->sets) {
            if (set == nullptr) continue;
            const int32_t n = set->GetCount();
            for (int32_t j = 0; j < n && points_.Count() < kMaxPoints; ++j) {
                ScopePoint point;
                point.frequency = set->FieldOf(j, Partials::kTargetFrequency) * set->frequencyScale;
                point.amplitude = set->FieldOf(j, Partials::kTargetAmplitude);
                point.voice = voice;
                maxAmplitude_ = std::max(maxAmplitude_, point.amplitude);
                maxFrequency_ = std::max(maxFrequency_, point.frequency);
                points_.AddItem(point);
            }
        }
    }
    lastVoice_.store(voice);
}

void PartialScope::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t frames,
                           PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    // A new voice's priming pass is not a block, nor is a re-target pass after a message:
    // counted, either would make the voice appear twice in one block and end the snapshot
    // early.
    if (!context.MovesTime(frames)) return;
    if (!capturing_.load()) {
        lastVoice_.store(voice);
        return;
    }
    if (waitingForBlock_.load()) {
        if (lastVoice_.load() < voice) {
            // The request came in the middle of a block: wait for its first voice.
            lastVoice_.store(voice);
            return;
        }
        waitingForBlock_.store(false);
        maxAmplitude_ = 0.0f;
        maxFrequency_ = 0.0f;
        points_.SetCount(0);
        cleared_.store(false);
        Record(voice, in);
        return;
    }
    if (lastVoice_.load() >= voice) {
        // A new block has begun: the previous one is complete.
        Complete(voice);
        return;
    }
    Record(voice, in);
}

void PartialScope::PublishToViewer(int32_t voice) {
    if (capturing_.load()) {
        // A stopped voice ends the request with what it holds: nothing when recording
        // has not begun.
        if (waitingForBlock_.exchange(false)) {
            points_.SetCount(0);
            maxAmplitude_ = 0.0f;
            maxFrequency_ = 0.0f;
        }
        Complete(voice);
    } else {
        cleared_.store(true);
    }
}
