#pragma once
// A sound in channel 0 of a sound manager at 48 kHz, so that its processors' parameters
// are attached and read the manager's MIDI input state, plus helpers to build its graph.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/control/MIDIInputState.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"

struct SoundRig {
    static constexpr int32_t kRate = 48000;

    SoundRig() {
        BuildSharedTables();
        sound = new Sound();
        channel = std::make_unique<SoundChannel>(0, sound);
        channel->manager = &manager;
        sound->SetChannel(channel.get());
        sound->SetSampleRate(kRate);
    }

    // A queue of the processors in order, added to the sound.
    ProcessorQueue* Chain(std::initializer_list<PartialProcessor*> processors) {
        auto* queue = new ProcessorQueue();
        for (PartialProcessor* p : processors) queue->InsertProcessor(p, nullptr);
        sound->AddQueue(queue);
        return queue;
    }

    // The basic sound: waveforms, detune and an envelope of 10 ms attack, 2 s decay to 0.8
    // and 1 s release.
    void BuildBasicSound() {
        waveforms = new SimpleWaveforms();
        detune = new Detune();
        envelope = new ADSREnvelopeProcessor();
        envelope->attackTime.SetValue(10.0f);
        envelope->decayTime.SetValue(2000.0f);
        envelope->releaseTime.SetValue(1000.0f);
        envelope->sustainLevel.SetValue(0.8f);
        Chain({waveforms, detune, envelope});
    }

    MIDIInputState& Input() { return *manager.GetMIDIInputState(); }

    // What the sound hands its processors for a voice at a sample time.
    VoiceContext Context(int32_t voice = 0, uint64_t time = 0) {
        return sound->MakeVoiceContext(voice, time);
    }

    // What a keyboard's note-on leaves in the input state (the manager's MIDI entry does
    // this before the sound hears the note).
    void Strike(uint8_t note, uint8_t velocity, uint8_t midiChannel = 0) {
        Input().ProcessMessage(0x90u | midiChannel | (note << 8) | (velocity << 16), nullptr,
                               nullptr);
    }

    std::vector<float> Render(uint64_t time, int32_t frames) {
        std::vector<float> out(static_cast<size_t>(frames), 0.0f);
        sound->Render(time, frames, out.data());
        return out;
    }

    SoundManager manager;
    Sound* sound = nullptr;
    std::unique_ptr<SoundChannel> channel;
    SimpleWaveforms* waveforms = nullptr;
    Detune* detune = nullptr;
    ADSREnvelopeProcessor* envelope = nullptr;
};
