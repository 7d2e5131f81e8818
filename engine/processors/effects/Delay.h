#pragma once
// Delay: delays everything that reaches it, amplitudes and frequencies alike. Each block it
// records a snapshot of its input sets and hands on the snapshot recorded nearest to one
// delay time earlier, so the resolution is one block. A re-target pass (messages in the
// middle of a block) replaces the block's snapshot rather than adding one.
//
// Snapshots live in a ring per voice, sized off the render path for the delay at the
// highest sample rate the processor has played at, at least 96 kHz, assuming blocks of at
// least kShortestBlock frames; each snapshot holds, without growing, the most partials the
// sound says a set can carry (at least kSnapshotPartials). A ring found too short on the
// render path (shorter blocks, a higher rate, a slower tempo for a delay in beats) drops
// its oldest snapshot instead of allocating: the delay then shortens to what the ring
// holds.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/graph/PartialProcessor.h"

class Partials;

struct DelaySnapshot {
    Partials* set = nullptr;
    uint64_t time = 0;  // the block it was recorded in
    int32_t index = 0;  // the input set it was copied from
};

struct DelayVoice {
    int64_t delaySamples = 0;  // 0 or less passes the input through
    bool timed = false;        // delaySamples is set for the current note
    DelaySnapshot* ring = nullptr;
    int32_t capacity = 0;
    int32_t head = 0;   // the oldest pending snapshot
    int32_t count = 0;  // pending snapshots, in recording order from head
};

class Delay : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("Dlay");
    static constexpr int32_t kVersion = 1;
    static constexpr float kDefaultDelay = 0.01f;
    static constexpr int32_t kShortestBlock = 100;
    // Snapshots hold at least this many partials.
    static constexpr int32_t kSnapshotPartials = 128;
    // A voice never keeps more snapshots than this, whatever the delay in beats.
    static constexpr int32_t kMostSnapshots = 2000;

    static const ProcessorLayout kLayout;

    Delay();
    ~Delay() override;

    // The delay in samples: seconds for a value >= 0, beats at the tempo for one below 0
    // (none without a tempo).
    static int64_t DelayInSamples(float value, float sampleRate, float tempo);

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    // Grows every snapshot, and those made later, to hold `most` partials.
    void PrepareInputPartials(int32_t most) override;

    // Sets the delay and sizes the rings for it; it resizes what rendering reads, so the
    // caller holds the sound's mutex (as for Randomize, Mutate and ResetToDefaults).
    void SetDelay(float value);
    DelayVoice* VoiceRecord(int32_t voice);
    int32_t CountVoiceRecords() const { return voiceCount_; }

    // The row of the table: seconds from 0, minus a number of beats below. The chunk keeps
    // it as its one float. Written through SetDelay or the table, which size the rings.
    std::atomic<float> delay{kDefaultDelay};

protected:
    // A reset, draw, mutation or edit of the delay sizes the rings for it.
    void SettingsChanged() override;

private:
    // Snapshots a voice's ring needs for the current delay.
    int32_t RingSize() const;
    void SizeRings();
    void DestroyVoices();

    std::atomic<float> sizingRate_{96000.0f};
    std::atomic<float> sizingTempo_{120.0f};
    int32_t snapshotPartials_ = kSnapshotPartials;
    DelayVoice* voices_ = nullptr;
    int32_t voiceCount_ = 0;
    int32_t voiceCapacity_ = 0;
};
