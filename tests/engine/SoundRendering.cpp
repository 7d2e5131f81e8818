#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/processors/effects/Detune.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/Splitter.h"
#include "synth/audiofiles/WavFile.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/TestFolder.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

double Rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

// Magnitude of the frequency in x[from, to) at the rate (a single DFT bin, windowed).
double Magnitude(const std::vector<float>& x, size_t from, size_t to, double frequency,
                 double rate) {
    double re = 0.0;
    double im = 0.0;
    const double n = double(to - from);
    for (size_t i = from; i < to; ++i) {
        double k = double(i - from);
        double w = 0.5 - 0.5 * std::cos(2.0 * kPi * k / n);
        double phase = 2.0 * kPi * frequency * k / rate;
        re += w * x[i] * std::cos(phase);
        im -= w * x[i] * std::sin(phase);
    }
    return std::sqrt(re * re + im * im) / n;
}

std::string TempPath(const std::string& name) {
    return TestFolder::OfCurrentTest().File(name);
}

std::vector<float> ReadWav(const std::string& path, int32_t* rate) {
    WavFile file(path.c_str(), kAudioRead);
    std::vector<float> out;
    if (file.Status() != kAudioOk) return out;
    AudioFormat* format = file.GetFormat();
    if (format == nullptr || format->channels != 1 || format->bitsPerSample != 16) return out;
    *rate = format->sampleRate;
    int32_t count = static_cast<int32_t>(file.FrameCount());
    std::vector<int16_t> samples(static_cast<size_t>(count));
    if (file.ReadFrames(samples.data(), &count) != 0) return out;
    for (int32_t i = 0; i < count; ++i) out.push_back(samples[i] / 32767.0f);
    return out;
}

// A sound of one sine wave at 440 Hz (note 69) without an envelope of its own.
struct SineRig : SoundRig {
    SineRig() {
        waveforms = new SimpleWaveforms();
        waveforms->saw.SetValue(0.0f);
        waveforms->sine.SetValue(100.0f);
        Chain({waveforms});
    }
};

TEST(SoundRendering, HeldNoteOfTheBasicSoundToAFile) {
    SoundRig rig;
    rig.BuildBasicSound();
    rig.Strike(69, 127);
    rig.sound->NoteOn(0, 69, 1.0f, 0);
    rig.sound->NoteOff(24000, 69, 0.0f, 0);
    const int32_t frames = 3 * SoundRig::kRate;
    std::string path = TempPath("basic.wav");
    ASSERT_EQ(rig.sound->RenderToFile(frames, path.c_str()), 0);

    int32_t rate = 0;
    std::vector<float> x = ReadWav(path, &rate);
    ASSERT_EQ(rate, SoundRig::kRate);
    ASSERT_EQ(x.size(), size_t(frames));

    // Pitch: over the held part the strongest partial is the note's 440 Hz.
    const size_t from = 4800;
    const size_t to = 4800 + 16384;
    double best = 0.0;
    double bestFrequency = 0.0;
    for (double f = 100.0; f <= 2000.0; f += 2.0) {
        double m = Magnitude(x, from, to, f, rate);
        if (m > best) {
            best = m;
            bestFrequency = f;
        }
    }
    EXPECT_NEAR(bestFrequency, 440.0, 4.0);
    EXPECT_GT(Magnitude(x, from, to, 440.0, rate), 4.0 * Magnitude(x, from, to, 330.0, rate));

    // Level: clearly audible, not clipping.
    double held = Rms(x, from, to);
    EXPECT_GT(held, 0.05);
    EXPECT_LT(Peak(x), 0.99f);

    // Release: falling after the note-off, then silence once the 1 s release has run.
    EXPECT_LT(Rms(x, 24000 + 24000, 24000 + 28800), 0.5 * held);
    EXPECT_EQ(Peak(x, 24000 + 48000 + 4800), 0.0f);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 0);
}

TEST(SoundRendering, ANoteStartsAtItsFrameInsideASubBlock) {
    SineRig rig;
    rig.sound->NoteOn(1040, 69, 1.0f, 0);
    std::vector<float> first = rig.Render(1000, 100);
    // Nothing before the note's frame, sound right after it.
    EXPECT_EQ(Peak(first, 0, 40), 0.0f);
    std::vector<float> later = rig.Render(1100, 100);
    EXPECT_GT(Peak(later), 0.0f);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 1);

    // A note in a later sub-block waits for it.
    SineRig waiting;
    waiting.sound->NoteOn(5000, 69, 1.0f, 0);
    EXPECT_EQ(Peak(waiting.Render(1000, 100)), 0.0f);
    EXPECT_EQ(waiting.sound->CountActiveVoices(), 1);
    std::vector<float> start = waiting.Render(4960, 100);
    EXPECT_EQ(Peak(start, 0, 40), 0.0f);
    EXPECT_GT(Peak(waiting.Render(5060, 100)), 0.0f);
}

TEST(SoundRendering, ARestruckNoteRendersThePreviousStateBeforeItsFrame) {
    SineRig rig;
    rig.sound->NoteOn(0, 69, 1.0f, 0);
    for (uint64_t t = 0; t < 4800; t += 100) rig.Render(t, 100);
    // Struck again 40 frames into the next sub-block: the first 40 frames continue the
    // note as it was.
    rig.sound->NoteOn(4840, 69, 1.0f, 0);
    std::vector<float> x = rig.Render(4800, 100);
    EXPECT_GT(Peak(x, 0, 40), 0.5f);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 1);
}

TEST(SoundRendering, AGraphWithoutEnvelopeFadesInAndOutOverTenMilliseconds) {
    SineRig rig;
    rig.sound->NoteOn(0, 69, 1.0f, 0);
    std::vector<float> x;
    for (uint64_t t = 0; t < 2400; t += 100) {
        std::vector<float> block = rig.Render(t, 100);
        x.insert(x.end(), block.begin(), block.end());
    }
    EXPECT_TRUE(rig.sound->UsesInternalEnvelope());
    EXPECT_LT(Peak(x, 0, 100), 0.3f);      // still rising
    EXPECT_GT(Peak(x, 600, 1200), 0.95f);  // at full level after 10 ms
    rig.sound->NoteOff(2400, 69, 0.0f, 0);
    std::vector<float> tail;
    for (uint64_t t = 2400; t < 4800; t += 100) {
        std::vector<float> block = rig.Render(t, 100);
        tail.insert(tail.end(), block.begin(), block.end());
    }
    EXPECT_EQ(Peak(tail, 1200), 0.0f);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 0);
}

TEST(SoundRendering, AQueueWithoutSourceReportsItsHead) {
    SoundRig rig;
    rig.Chain({new Volume()});
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    std::vector<float> x = rig.Render(0, 100);
    EXPECT_EQ(Peak(x), 0.0f);
    EXPECT_STREQ(rig.sound->GetErrorMessage().String(),
                 "Wrong connections, source not found for 'Gain'");
    PString shown;
    ASSERT_TRUE(rig.manager.TakeMessageText(&shown));
    EXPECT_STREQ(shown.String(), "Wrong connections, source not found for 'Gain'");
    // The error counts as the voice's one finished envelope.
    EXPECT_EQ(rig.sound->CountActiveVoices(), 0);
}

// Two sine sources joined by an Adder that has a third input which never delivers.
TEST(SoundRendering, AnAdderMissingAnInputPlaysWhatArrivedAndReportsIt) {
    SoundRig rig;
    auto* a = new SimpleWaveforms();
    auto* b = new SimpleWaveforms();
    ProcessorQueue* qa = rig.Chain({a});
    ProcessorQueue* qb = rig.Chain({b});
    auto* adder = new Adder();
    ProcessorQueue* sum = rig.Chain({adder});
    ProcessorQueue* dead = new ProcessorQueue();  // a queue that no stream reaches
    dead->InsertProcessor(new Volume(), nullptr);
    rig.sound->AddQueue(dead);
    for (ProcessorQueue* q : {qa, qb, dead}) {
        q->Tail()->outputQueues.AddItem(sum);
        adder->inputQueues.AddItem(q);
    }
    dead->Head()->inputQueues.AddItem(dead);  // its head waits for itself
    rig.sound->NoteOn(0, 69, 1.0f, 0);
    std::vector<float> x;
    for (uint64_t t = 0; t < 1200; t += 100) {
        std::vector<float> block = rig.Render(t, 100);
        x.insert(x.end(), block.begin(), block.end());
    }
    EXPECT_GT(Peak(x), 0.1f);
    EXPECT_STREQ(rig.sound->GetErrorMessage().String(),
                 "Wrong connections, source not found for 'Adder'");
    // Both arrived sets: harmonics 1 to 54 of 440 Hz lie below the Nyquist frequency.
    EXPECT_EQ(rig.sound->GetVoices()[0].partialCount, 2 * 54);
}

TEST(SoundRendering, ASplitterJoinedByAnAdderDeliversOneCombinedList) {
    SoundRig rig;
    auto* source = new SimpleWaveforms();
    auto* splitter = new Splitter();
    ProcessorQueue* fork = rig.Chain({source, splitter});
    auto* adder = new Adder();
    ProcessorQueue* join = rig.Chain({adder});
    for (int32_t k = 0; k < 3; ++k) {
        ProcessorQueue* branch = rig.Chain({new Volume()});
        splitter->outputQueues.AddItem(branch);
        branch->Head()->inputQueues.AddItem(fork);
        branch->Tail()->outputQueues.AddItem(join);
        adder->inputQueues.AddItem(branch);
    }
    rig.sound->NoteOn(0, 69, 1.0f, 0);
    rig.Render(0, 100);
    EXPECT_TRUE(rig.sound->GetErrorMessage().IsEmpty());
    ASSERT_NE(rig.sound->GetVoices()[0].output, nullptr);
    EXPECT_EQ(rig.sound->GetVoices()[0].output->sets.CountItems(), 3);
    EXPECT_EQ(rig.sound->GetVoices()[0].partialCount, 3 * 54);
}

TEST(SoundRendering, AMutedEffectPassesThePartialsUnchanged) {
    SineRig rig;
    auto* gain = new Volume();
    gain->gain.SetValue(-60.0f);
    rig.sound->GetQueues().FirstItem()->InsertProcessor(gain, nullptr);
    gain->SetVoiceCount(rig.sound->GetVoiceCount());
    gain->muted.store(1);
    rig.sound->NoteOn(0, 69, 1.0f, 0);
    float peak = 0.0f;
    for (uint64_t t = 0; t < 2400; t += 100) peak = std::max(peak, Peak(rig.Render(t, 100)));
    EXPECT_GT(peak, 0.95f);
}

// The renderer starts a new voice's sets at phase 0 after priming; the detune start phases
// and the random phases of the source must still be there once the note sounds.
TEST(SoundRendering, StartPhasesSurviveTheFirstBlock) {
    SoundRig rig;
    rig.BuildBasicSound();
    rig.waveforms->randomPhases.store(1);
    rig.sound->NoteOn(0, 45, 1.0f, 0);
    rig.Render(0, 1);
    const Partials& source = *rig.waveforms->VoiceRecord(0)->partials;
    const Partials& copy = *rig.detune->VoiceRecord(0)->copies[0].ItemAt(0);
    auto spread = [](float a, float b) {
        float d = std::fmod(a - b + 2.0f * 16384.0f, 16384.0f);
        return d;
    };
    // Oscillator 1 starts 0.8 of a cycle away (one sample of slightly different increments
    // later).
    EXPECT_NEAR(spread(copy.FieldOf(0, Partials::kPhase), source.FieldOf(0, Partials::kPhase)),
                13107.2f, 2.0f);
    // Random phases: harmonics 2 and 3 do not both sit at their one-sample advance.
    float step2 = source.FieldOf(1, Partials::kIncrement);
    float step3 = source.FieldOf(2, Partials::kIncrement);
    bool moved = std::fabs(source.FieldOf(1, Partials::kPhase) - step2) > 1.0f ||
                 std::fabs(source.FieldOf(2, Partials::kPhase) - step3) > 1.0f;
    EXPECT_TRUE(moved);
}

}  // namespace
