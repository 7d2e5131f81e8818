#pragma once
// PartialScope ("Partial Viewer"): passes its input on unchanged and, on request, records
// one snapshot of the partials of every sounding voice for a viewer. The viewer's thread
// asks with Capture and waits; the render thread records one whole block of every voice
// it sees and then wakes it.
//
// Threads: Capture and Detach run on the viewer's side; Process and PublishToViewer on the
// render thread under the sound's mutex. The flags they share are atomics; the points and
// maxima pass to the viewer through the semaphore, and the render thread leaves them alone
// until the next request. The points are never grown on the render thread: a snapshot
// holds at most kMaxPoints. Priming passes (no frames) are not blocks and are passed by.

#include <atomic>
#include <cstdint>

#include "base/containers/TArray.h"
#include "base/threads/PSemaphore.h"
#include "engine/graph/PartialProcessor.h"

struct ScopePoint {
    float frequency = 0.0f;  // Hz
    float amplitude = 0.0f;  // the target amplitude
    int32_t voice = 0;
};

class PartialScope : public PartialProcessor {
public:
    static constexpr int32_t kMaxPoints = 16384;
    // Detach and destruction wait this many rounds of kWaitStepMs for a Capture to return.
    static constexpr int32_t kWaitRounds = 20;
    static constexpr int32_t kWaitStepMs = 100;

    static const ProcessorLayout kLayout;

    PartialScope();
    ~PartialScope() override;

    // Requests a snapshot and waits for it: the points, valid until the next Capture; null
    // when Detach or destruction gave up on the request (the scope may be gone then).
    const TArray<ScopePoint>* Capture();
    // Lets a waiting Capture return and waits (at most 2 s) until it has.
    void Detach();

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void PublishToViewer(int32_t voice) override;
    // A snapshot collects the voices of a block in voice order.
    bool SharesStateAcrossVoices() const override { return true; }

    bool IsCapturing() const { return capturing_.load(); }
    // True when voices stopped since the last snapshot without a request waiting: the
    // viewer shows nothing rather than the old points.
    bool PointsCleared() const { return cleared_.load(); }
    float MaxAmplitude() const { return maxAmplitude_; }
    float MaxFrequency() const { return maxFrequency_; }
    const TArray<ScopePoint>& Points() const { return points_; }

private:
    void Complete(int32_t voice);
    void Record(int32_t voice, PartialList* in);
    void ReleaseWaiter();

    float maxAmplitude_ = 0.0f;
    float maxFrequency_ = 0.0f;
    std::atomic<bool> capturing_{false};
    std::atomic<bool> waitingForBlock_{false};
    std::atomic<bool> cleared_{false};
    std::atomic<bool> abandoned_{false};
    std::atomic<int32_t> lastVoice_{0};
    PSemaphore ready_;
    TArray<ScopePoint> points_;
};
