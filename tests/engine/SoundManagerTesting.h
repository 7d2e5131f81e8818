#pragma once
// Helpers of the sound-manager tests: a source processor that records what reaches it,
// and a manager with channels built from such recorders.

#include <cstdint>
#include <vector>

#include "engine/control/MIDIControllerSources.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"

// A source that produces nothing and writes down every call of the sound.
class RecordingSource : public PartialProcessor {
public:
    struct Event {
        char kind;  // 'N' note on, 'F' note off, 'C' controller, 'P' pitch, 'R' process
        int32_t voice;
        uint64_t time;
        int32_t value;  // note, controller or frames
        float amount;   // velocity, controller value or bend
    };

    RecordingSource() { SetType(1); }

    // One list of every voice's events, in the order they happen.
    bool SharesStateAcrossVoices() const override { return true; }
    // It writes every message down: each one it hears changes what it renders.
    void AddReadSources(MIDISourceSet& set) const override { set.AddAll(); }

    void Process(const VoiceContext&, int32_t voice, uint64_t time, uint64_t frames, PartialList*,
                 PartialList** out) override {
        events.push_back({'R', voice, time, static_cast<int32_t>(frames), 0.0f});
        if (out != nullptr) *out = nullptr;
    }
    void NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                float velocity, int32_t legato) override {
        PartialProcessor::NoteOn(context, voice, time, note, velocity, legato);
        events.push_back({'N', voice, time, note, velocity});
    }
    void NoteOff(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                 float velocity) override {
        PartialProcessor::NoteOff(context, voice, time, note, velocity);
        events.push_back({'F', voice, time, note, velocity});
    }
    void ControllerChange(const VoiceContext&, int32_t voice, uint64_t time, int32_t controller,
                          float value) override {
        events.push_back({'C', voice, time, controller, value});
    }
    void UpdatePitch(const VoiceContext&, int32_t voice, uint64_t time, float bend) override {
        events.push_back({'P', voice, time, 0, bend});
    }

    std::vector<Event> Of(char kind) const {
        std::vector<Event> out;
        for (const Event& e : events) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }

    std::vector<Event> events;
};

// Appends a channel whose sound's single queue holds one recorder; the recorder stays
// owned by its queue.
inline RecordingSource* AddRecordingChannel(SoundManager& manager, uint8_t number) {
    auto* sound = new Sound();
    sound->SetVoiceCount(8);
    auto* recorder = new RecordingSource();
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(recorder, nullptr);
    sound->AddQueue(queue);
    manager.AddChannel(new SoundChannel(number, sound));
    return recorder;
}

// Packed MIDI word.
inline uint32_t Word(uint32_t status, uint32_t d1, uint32_t d2) {
    return status | (d1 << 8) | (d2 << 16);
}

// Hands the word to the manager and applies what it queued, as the next block would, for
// tests that inspect the voices without rendering.
inline int32_t Deliver(SoundManager& manager, uint32_t word) {
    int32_t result = manager.HandleMIDIMessage(word);
    manager.ApplyQueuedEvents();
    return result;
}
