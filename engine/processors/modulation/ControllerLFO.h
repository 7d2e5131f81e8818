#pragma once
// TremoloCC and VibratoCC: one LFO per voice, the same for every partial, whose rate and
// depth are controller-driven parameters. The LFO runs freely (one phase shared by all
// voices) or restarts at note-on or note-off. At rate 0 the depth is a plain gain from 0
// to 2, so an automation assigned to it can act as the LFO.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"

class Partials;

enum LFOTrigger : int32_t {
    kLFOFreeRunning = 0,
    kLFONoteOn = 1,
    kLFONoteOff = 2,
};

class ControllerLFO : public PartialProcessor {
public:
    static constexpr int32_t kVersion = 1;

    ~ControllerLFO() override;

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                float velocity, int32_t legato) override;
    void NoteOff(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                 float velocity) override;
    // A free-running LFO moves one phase for every voice.
    bool SharesStateAcrossVoices() const override { return trigger.load() == kLFOFreeRunning; }

    // The voice's LFO phase in cycles; 0 outside the array.
    float VoicePhase(int32_t voice) const;
    float FreePhase() const { return freePhase_.load(std::memory_order_relaxed); }

    std::atomic<int32_t> shape{0};
    std::atomic<int32_t> trigger{kLFONoteOn};
    MIDIParameter& rate = *Parameter(0);   // Hz
    MIDIParameter& depth = *Parameter(1);  // percent

protected:
    explicit ControllerLFO(const ProcessorLayout& layout) : PartialProcessor(layout) {}
    // Multiplies the modulated value of every partial of the set (rendered at sampleRate).
    virtual void Scale(Partials& set, float factor, float sampleRate) = 0;

private:
    float* Phase(int32_t voice);
    void FreeVoices();

    // Free-running state, shared by every voice and never reset after construction. Its
    // voices render one after another; atomic only for the sub-block in which an editor
    // switches the trigger while voices render on several threads.
    std::atomic<bool> freeStarted_{false};
    std::atomic<float> freePhase_{0.0f};
    std::atomic<uint64_t> freeTime_{0};
    float* phases_ = nullptr;
    int32_t phaseCount_ = 0;
    int32_t phaseCapacity_ = 0;
};

class TremoloCC : public ControllerLFO {
public:
    static constexpr uint32_t kTag = FourCC("TrmC");
    static const ProcessorLayout kLayout;

    TremoloCC() : ControllerLFO(kLayout) {}

protected:
    void Scale(Partials& set, float factor, float sampleRate) override;
};

class VibratoCC : public ControllerLFO {
public:
    static constexpr uint32_t kTag = FourCC("VibC");
    static const ProcessorLayout kLayout;

    VibratoCC() : ControllerLFO(kLayout) {}
    // As the layout says, but the vibrato keeps the sine.
    bool Randomize() override;

protected:
    void Scale(Partials& set, float factor, float sampleRate) override;
};
