#pragma once
// SoundSettings: how a sound voices its notes (play mode, portamento, pitch-bend range,
// the keyboard's spread and the number of voices) as one value that editors read, change
// and hand back whole. SoundSettingsStore is how the sound keeps it: every field an atomic
// of its own, written only under the sound's mutex and read from any thread without a lock,
// so that the render path and its workers never wait for an editor to read them.

#include <atomic>
#include <cstdint>

enum SoundPlayMode : int32_t {
    kPlayModePoly = 0,
    kPlayModeMono = 1,
    kPlayModeMonoLegato = 2,
};

enum PortamentoShape : int32_t {
    kPortamentoLinear = 0,
    kPortamentoExponential = 1,
    kPortamentoKeepCurve = 2,
    kPortamentoExponentialSymmetric = 3,
};

struct SoundSettings {
    static constexpr int32_t kDefaultVoiceCount = 32;

    int32_t playMode = kPlayModePoly;
    int32_t pitchBendRange = 2;    // semitones
    int32_t portamento = 0;        // 0 off, 1 on
    int32_t portamentoTime = 100;  // milliseconds
    int32_t portamentoShape = kPortamentoLinear;
    float portamentoCurve = 50.0f;  // 0 to 100; 50 is straight
    float centsPerOctave = 1200.0f;
    int32_t voiceCount = kDefaultVoiceCount;

    bool operator==(const SoundSettings&) const = default;
};

class SoundSettingsStore {
public:
    SoundSettingsStore() { Store(SoundSettings{}); }
    SoundSettingsStore(const SoundSettingsStore&) = delete;
    SoundSettingsStore& operator=(const SoundSettingsStore&) = delete;

    // Field by field: a reader that does not hold the sound's mutex may see a value taken
    // halfway through a change of several fields, each field whole.
    SoundSettings Load() const;
    void Store(const SoundSettings& settings);

    std::atomic<int32_t> playMode;
    std::atomic<int32_t> pitchBendRange;
    std::atomic<int32_t> portamento;
    std::atomic<int32_t> portamentoTime;
    std::atomic<int32_t> portamentoShape;
    std::atomic<float> portamentoCurve;
    std::atomic<float> centsPerOctave;
    std::atomic<int32_t> voiceCount;
};

inline SoundSettings SoundSettingsStore::Load() const {
    constexpr auto kRelaxed = std::memory_order_relaxed;
    SoundSettings s;
    s.playMode = playMode.load(kRelaxed);
    s.pitchBendRange = pitchBendRange.load(kRelaxed);
    s.portamento = portamento.load(kRelaxed);
    s.portamentoTime = portamentoTime.load(kRelaxed);
    s.portamentoShape = portamentoShape.load(kRelaxed);
    s.portamentoCurve = portamentoCurve.load(kRelaxed);
    s.centsPerOctave = centsPerOctave.load(kRelaxed);
    s.voiceCount = voiceCount.load(kRelaxed);
    return s;
}

inline void SoundSettingsStore::Store(const SoundSettings& s) {
    constexpr auto kRelaxed = std::memory_order_relaxed;
    playMode.store(s.playMode, kRelaxed);
    pitchBendRange.store(s.pitchBendRange, kRelaxed);
    portamento.store(s.portamento, kRelaxed);
    portamentoTime.store(s.portamentoTime, kRelaxed);
    portamentoShape.store(s.portamentoShape, kRelaxed);
    portamentoCurve.store(s.portamentoCurve, kRelaxed);
    centsPerOctave.store(s.centsPerOctave, kRelaxed);
    voiceCount.store(s.voiceCount, kRelaxed);
}
