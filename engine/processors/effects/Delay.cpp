#include "engine/processors/effects/Delay.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr int32_t kRingSlack =
    3;  // the snapshot before the target, the current one, a priming pass

// An empty set with room for exactly n partials: a new set starts with a block store far
// larger, which a ring of hundreds of snapshots cannot afford.
Partials* NewSnapshot(int32_t n) {
    auto* set = new Partials();
    set->Clear();
    set->blocks.SetCount(0);
    set->ReserveFor(n, true);
    return set;
}

void ReleaseRing(DelayVoice& v) {
    for (int32_t i = 0; i < v.capacity; ++i) delete v.ring[i].set;
    delete[] v.ring;
    v.ring = nullptr;
    v.capacity = 0;
    v.head = 0;
    v.count = 0;
}

// Seconds, or quarter notes stored negative and timed at the sound's tempo.
constexpr DecimalRange kDelayRanges[] = {
    {.min = 0.0f,
     .max = 1.0f,
     .step = 0.0001f,
     .coarseStep = 1.0f,
     .format = "%.1f",
     .unit = "sec"},
    {.min = 0.0f,
     .max = 16.0f,
     .step = 0.001f,
     .coarseStep = 1.0f,
     .format = "%.3f",
     .unit = "quarter notes",
     .negated = true},
};

// The chunk writes the delay itself.
constexpr SettingDescription kSettings[] = {
    {.name = "Delay",
     .randomized = true,
     .mutateId = 1,
     .help = "Delay in milliseconds or quarter notes",
     .decimal = DecimalOf(&Delay::delay),
     .decimalDefault = Delay::kDefaultDelay,
     .ranges = kDelayRanges,
     .decimalRandomLow = 0.001f,
     .decimalRandomHigh = 1.0f},
};

}  // namespace

const ProcessorLayout Delay::kLayout = {.tag = Delay::kTag,
                                        .version = Delay::kVersion,
                                        .settings = kSettings,
                                        .description = "Simple delay up to 1000 milliseconds."};

Delay::Delay() : PartialProcessor(kLayout) {}

Delay::~Delay() {
    DestroyVoices();
}

void Delay::DestroyVoices() {
    for (int32_t i = 0; i < voiceCapacity_; ++i) ReleaseRing(voices_[i]);
    delete[] voices_;
    voices_ = nullptr;
    voiceCapacity_ = 0;
    voiceCount_ = 0;
}

int64_t Delay::DelayInSamples(float value, float sampleRate, float tempo) {
    // In single precision as the delay has always been timed: 0.01 s is 480 samples at
    // 48 kHz, not 479.
    float ms = 0.0f;
    if (value >= 0.0f) {
        ms = value * 1000.0f;
    } else if (tempo > 0.0f) {
        ms = -value * 60000.0f / tempo;
    }
    const float samples = sampleRate * ms * 0.001f;
    // NaN and absurd values play undelayed rather than wrapping.
    if (!(samples > 0.0f) || samples > 1e12f) return 0;
    return static_cast<int64_t>(samples);
}

DelayVoice* Delay::VoiceRecord(int32_t voice) {
    if (voices_ == nullptr || voiceCount_ <= 0) return nullptr;
    return &voices_[std::clamp(voice, 0, voiceCount_ - 1)];
}

int32_t Delay::RingSize() const {
    const int64_t d = DelayInSamples(delay.load(), sizingRate_.load(), sizingTempo_.load());
    if (d <= 0) return 0;
    const int64_t blocks = (d + kShortestBlock - 1) / kShortestBlock + kRingSlack;
    return static_cast<int32_t>(std::min<int64_t>(blocks, kMostSnapshots));
}

void Delay::SizeRings() {
    const int32_t n = RingSize();
    for (int32_t i = 0; i < voiceCount_; ++i) {
        DelayVoice& v = voices_[i];
        if (v.capacity >= n) continue;
        ReleaseRing(v);
        v.ring = new DelaySnapshot[n];
        for (int32_t k = 0; k < n; ++k) v.ring[k].set = NewSnapshot(snapshotPartials_);
        v.capacity = n;
    }
}

void Delay::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    const int32_t n = std::max(count, 1);
    if (NeedsNewVoiceStorage(n, voiceCapacity_)) {
        DestroyVoices();
        voices_ = new DelayVoice[n];
        voiceCapacity_ = n;
    }
    voiceCount_ = std::min(n, voiceCapacity_);
    SizeRings();
}

void Delay::PrepareInputPartials(int32_t most) {
    if (most <= snapshotPartials_) return;
    snapshotPartials_ = most;
    for (int32_t i = 0; i < voiceCapacity_; ++i) {
        const DelayVoice& v = voices_[i];
        for (int32_t k = 0; k < v.capacity; ++k) v.ring[k].set->ReserveFor(most);
    }
}

void Delay::SetDelay(float value) {
    delay.store(value);
    SizeRings();
}

void Delay::SettingsChanged() {
    SizeRings();
}

void Delay::ResetVoice(int32_t voice) {
    if (DelayVoice* v = VoiceRecord(voice)) {
        v->head = 0;
        v->count = 0;
        v->timed = false;  // the next block times the note at its sound's rate and tempo
    }
    PartialProcessor::ResetVoice(voice);
}

void Delay::Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t,
                    PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    DelayVoice* v = VoiceRecord(voice);
    if (v == nullptr || in == nullptr) return;
    if (!v->timed) {
        v->delaySamples = DelayInSamples(delay.load(), context.Rate(), context.tempo);
        v->timed = true;
        // Later sizing follows what this sound plays at.
        if (context.Rate() > sizingRate_.load()) sizingRate_.store(context.Rate());
        if (context.tempo > 0.0f) sizingTempo_.store(context.tempo);
    }
    if (v->delaySamples <= 0 || v->capacity <= 0) return;

    // Recording. A re-target pass comes at the end of the block the pass before recorded:
    // its sets take that block's snapshots over (the echo follows what reached the voice),
    // so the ring holds one snapshot per block however many messages came.
    const int32_t sets = in->sets.CountItems();
    const bool retarget = context.pass == PassKind::kRetarget;
    for (int32_t i = 0; i < sets; ++i) {
        Partials* set = in->sets.ItemAt(i);
        if (set == nullptr) continue;
        if (retarget) {
            DelaySnapshot* same = nullptr;
            for (int32_t k = v->count - 1; k >= 0; --k) {
                DelaySnapshot& s = v->ring[(v->head + k) % v->capacity];
                if (s.time != time) break;
                if (s.index == i) same = &s;
            }
            if (same != nullptr) {
                set->CopyDataTo(*same->set);
                continue;
            }
        }
        if (v->count == v->capacity) {  // too short a ring: the oldest goes
            v->head = (v->head + 1) % v->capacity;
            --v->count;
        }
        DelaySnapshot& s = v->ring[(v->head + v->count) % v->capacity];
        set->CopyDataTo(*s.set);
        s.time = time;
        s.index = i;
        ++v->count;
    }

    // The snapshot time nearest to one delay before now, ties to the later one.
    const int64_t target = static_cast<int64_t>(time) - v->delaySamples;
    auto at = [v](int32_t k) -> DelaySnapshot& { return v->ring[(v->head + k) % v->capacity]; };
    int32_t d = 0;
    while (d < v->count && static_cast<int64_t>(at(d).time) <= target) ++d;
    if (d == v->count) {
        for (Partials* set : in->sets) {
            if (set != nullptr) ClearTargetAmplitudes(*set);
        }
        return;
    }
    uint64_t chosen = at(d).time;
    if (d > 0) {
        const int64_t before = target - static_cast<int64_t>(at(d - 1).time);
        const int64_t after = static_cast<int64_t>(at(d).time) - target;
        if (before < after) chosen = at(d - 1).time;
    }
    while (v->count > 0 && at(0).time < chosen) {
        v->head = (v->head + 1) % v->capacity;
        --v->count;
    }
    for (int32_t k = 0; k < v->count && at(k).time == chosen; ++k) {
        const DelaySnapshot& s = at(k);
        if (s.index < sets && in->sets.ItemAt(s.index) != nullptr) {
            s.set->CopyDataTo(*in->sets.ItemAt(s.index));
        }
    }
}

void Delay::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteFloat(delay.load());
}

int32_t Delay::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < 4) return -1;
    float value = 0.0f;
    buffer.ReadFloat(value);
    // Beats are stored negative; a value that is not a number or beyond any sense is not.
    if (!std::isfinite(value) || value > 1.0f || value < -64.0f) return -1;
    SetDelay(value);
    return 0;
}
