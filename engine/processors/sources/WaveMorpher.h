#pragma once
// WaveformsWithTimeline ("Wave Morpher"): a source that keeps a timeline of waveform
// settings, each turned into a snapshot of harmonics, and plays every voice at the
// snapshots interpolated at its timeline position, so a note sweeps through the waveforms
// like a wavetable. By default a "Passing Time" controller moves the position.

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/containers/TObjectList.h"
#include "engine/control/MIDIInputState.h"
#include "engine/processors/sources/DrawnSource.h"

class SimpleWaveforms;

// One breakpoint's waveform settings, as plain values.
struct WaveformOptions {
    enum Value : int32_t {
        kSine,
        kTriangle,
        kSaw,
        kSquare,
        kEven,
        kOdd,
        kOctaves,
        kFifths,
        kOctavesDamping,
        kFifthsDamping,
        kEvenDamping,
        kOddDamping,
        kValueCount
    };
    enum Flag : int32_t { kEvenFlip, kOddFlip, kWipeNegatives, kFlagCount };
    static constexpr int32_t kVersion = 1;
    // Bytes of a stored record.
    static constexpr int32_t kRecordBytes = 4 + 4 + 4 * kValueCount + 4 * kFlagCount;

    WaveformOptions();
    // Ranges of the values: levels -100..100, dampings 0..3.
    static float Min(int32_t value);
    static float Max(int32_t value);

    // Every value drawn from its range and every switch thrown at even odds.
    void Randomize();

    void Flatten(PBuffer& buffer) const;
    // -1 on another version or a record cut short; nothing changes then.
    int32_t Unflatten(PBuffer& buffer);

    float position = 0.0f;
    float values[kValueCount];
    int32_t flags[kFlagCount];
};

// Turns waveform settings into snapshots with a generator of its own, so that an editor can
// build them on its thread, outside the sound's lock, while the processor plays its
// snapshots, and install them in one short step.
class WaveformSnapshotBuilder {
public:
    WaveformSnapshotBuilder();
    ~WaveformSnapshotBuilder();
    WaveformSnapshotBuilder(const WaveformSnapshotBuilder&) = delete;
    WaveformSnapshotBuilder& operator=(const WaveformSnapshotBuilder&) = delete;

    // The target keeps its position and breakpoint marks; its spectrum is replaced.
    void Build(Partials& target, const WaveformOptions& options, int32_t harmonics,
               bool zeroPhases);
    // Scales the seven levels (sine to octaves; fifths stays) so that one period's positive
    // peak is 1; a mix whose period never rises above 0 is left as it is.
    void AutoAdjust(WaveformOptions& options, int32_t harmonics);

private:
    SimpleWaveforms* generator_;
    MIDIInputState input_;
};

class WaveformsWithTimeline : public DrawnSource {
public:
    static constexpr uint32_t kTag = FourCC("WaTa");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kDefaultHarmonics = 100;
    static constexpr int32_t kMaxHarmonics = 16384;
    // The panel offers up to this many; a stored larger count stays as it is.
    static constexpr int32_t kMostOfferedHarmonics = 1000;
    static constexpr float kDefaultSweepSeconds = 2.0f;

    WaveformsWithTimeline();
    ~WaveformsWithTimeline() override;

    // Its table holds the timeline parameter, which the class makes itself.

    static const ProcessorLayout kLayout;

    void FlattenSpecific(PBuffer& buffer) override;
    // Refuses with -1, changing nothing, a chunk of another tag or version, a harmonic
    // count or octave offset out of range, or records or a timeline that do not read. A
    // chunk without records gives its one breakpoint the default settings.
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void ResetToDefaults() override;
    void AddedToQueue() override;
    bool Randomize() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;

    // Builds one snapshot from the settings (always with zero phases here).
    void GenerateBreakpoint(Partials& target, const WaveformOptions& options, bool zeroPhases);
    // Scales the levels so that the waveform's positive peak is 1.
    void AutoAdjustBreakpointLevels(WaveformOptions& options);
    // The settings of the breakpoint being edited; null when the index is outside.
    WaveformOptions* GetCurrentWaveformOptions();
    // After an edit: every snapshot, or only the current one, from its settings.
    void RegenerateBreakpoints(bool all);
    // Appends a breakpoint with these settings at their position (the panel's "add").
    void AddBreakpoint(const WaveformOptions& options);

    // An editor's edits in short steps, each under the sound's lock; the snapshots they
    // take were built outside it (WaveformSnapshotBuilder).
    // Keyframe k takes a built snapshot's partials (its position from k's settings); the
    // snapshot takes k's old ones in exchange, to be freed outside the lock.
    void InstallBreakpoint(int32_t k, Partials& made);
    // Outside the lock: analyses snapshots built for every keyframe, in their order, as the
    // timeline analyses its own (each then carries its interpolation data); answers the id
    // count. Reads only the timeline's interpolation settings.
    int32_t AnalyzeStaged(const std::vector<Partials*>& made) const;
    // Under the lock: snapshots that AnalyzeStaged analysed take the place of every
    // keyframe's, with nothing left to analyse; false (nothing changed) when the keyframes
    // are no longer as many. The staged sets get the keyframes' old partials and analyses
    // in exchange, so that nothing is copied in the step and what is replaced is freed
    // with them, outside the lock.
    bool InstallAnalysed(const std::vector<Partials*>& made, int32_t idCount);
    // After snapshots changed: the largest amplitude and the interpolation data.
    void FinishRegeneration(bool all);
    // Inserts the keyframe (snapshot and settings, both then the processor's) after the
    // last one before the settings' position; returns its index, -1 (nothing taken) when
    // no keyframe lies before it. The caller then has the timeline analysed (by
    // FinishRegeneration, or InstallAnalysed with sets analysed outside the lock).
    int32_t InsertKeyframe(Partials* snapshot, WaveformOptions* options);
    // Takes keyframe k (never the first) out of the timeline and hands its snapshot and
    // settings to the caller, who frees them once the lock is let go and has the timeline
    // analysed as after an insertion; false for an index out of range or 0.
    bool TakeKeyframe(int32_t k, Partials** snapshot, WaveformOptions** options);
    // After the keyframes were re-sorted by position: the settings follow their snapshots
    // (before lists the snapshots in the settings' order) and take their positions. The
    // timeline's consistency check runs first, as a drag's end runs it: settings whose
    // snapshot it dropped (three keyframes on one position) leave with it and go to
    // `dropped`, for the caller to free once the lock is let go (freed here without one).
    void FollowSortedBreakpoints(const std::vector<const Partials*>& before,
                                 std::vector<WaveformOptions*>* dropped);
    int32_t CountOptions() const { return options_.CountItems(); }

    int32_t CountBreakpoints() const { return timeline->breakpoints.CountItems(); }
    const Partials* Breakpoint(int32_t i) const { return timeline->breakpoints.ItemAt(i); }
    WaveformOptions* Options(int32_t i) const { return options_.ItemAt(i); }
    PartialBreakpointArray& Timeline() { return *timeline; }

    // The settings of the table, for every keyframe: the snapshots' harmonic count (the
    // panel builds them anew after a change) and the octaves from the note, -4..4.
    std::atomic<int32_t> harmonicCount{kDefaultHarmonics};
    std::atomic<int32_t> octaveOffset{0};
    float largestAmplitude = 0.0f;
    bool defaultControllerPending = true;

protected:
    PartialBreakpointArray* PlayedTimeline() const override { return timeline; }
    int32_t TimelineIds() const override { return timeline->GetIdCount(); }
    bool KeepsVoiceSet(const DrawnSourceVoice& record, int32_t ids) const override;
    int32_t VoiceSetSize() const override { return timeline->GetIdCount(); }
    float FrequencyFactor() const override;

private:
    int32_t ReadChunk(PBuffer& buffer) override;
    // Two breakpoints: a sine at the start, a saw at the end.
    void MakeDefaultBreakpoints();
    void RemoveBreakpointsButFirst();
    void AttachDefaultController();
    void UpdateLargestAmplitude();

    TObjectList<WaveformOptions*> options_;
    WaveformSnapshotBuilder builder_;
};
