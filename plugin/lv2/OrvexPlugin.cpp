#include "plugin/lv2/OrvexPlugin.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstring>

#include "app/OrvexPluginUnit.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PApplication.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "plugin/HostTempo.h"
#include "plugin/PluginOutputStage.h"
#include "plugin/PluginSharedServices.h"
#include "plugin/PluginStateChunk.h"
#include "plugin/lv2/PluginURIs.h"

namespace {

// A macro's value no control port can hold: the first block applies every macro.
constexpr float kNoMacroYet = -1.0f;

}  // namespace

OrvexPlugin::OrvexPlugin(double sampleRate, const LV2_URID_Map* map)
    : sampleRate_(static_cast<int32_t>(std::lround(sampleRate))) {
    for (float& value : appliedMacros_) value = kNoMacroYet;
    if (map != nullptr) {
        auto id = [map](const char* uri) { return map->map(map->handle, uri); };
        uris_.atomBlank = id(LV2_ATOM__Blank);
        uris_.atomObject = id(LV2_ATOM__Object);
        uris_.atomFloat = id(LV2_ATOM__Float);
        uris_.atomDouble = id(LV2_ATOM__Double);
        uris_.atomInt = id(LV2_ATOM__Int);
        uris_.atomLong = id(LV2_ATOM__Long);
        uris_.atomChunk = id(LV2_ATOM__Chunk);
        uris_.atomBeatTime = id(LV2_ATOM__beatTime);
        uris_.midiEvent = id(LV2_MIDI__MidiEvent);
        uris_.timePosition = id(LV2_TIME__Position);
        uris_.timeBeatsPerMinute = id(LV2_TIME__beatsPerMinute);
        uris_.stateChunk = id(VORL_LV2_STATE_CHUNK_URI);
    }
    application_ = PluginSharedServices::Acquire(&holdsVideo_);
    if (!holdsVideo_) return;
    unit_ = new OrvexPluginUnit(application_ != nullptr ? &application_->settings : nullptr);
    unit_->SetSampleRate(sampleRate_);
    unit_->SetTempo(kDefaultTempo);
}

OrvexPlugin::~OrvexPlugin() {
    delete unit_;
    PluginSharedServices::Release(holdsVideo_);
}

void OrvexPlugin::Connect(uint32_t port, void* data) {
    if (port == kPortEvents) {
        events_ = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == kPortLeft) {
        left_ = static_cast<float*>(data);
    } else if (port == kPortRight) {
        right_ = static_cast<float*>(data);
    } else if (port >= kPortGain && port < kPortCount) {
        controls_[port - kPortGain] = static_cast<const float*>(data);
    }
}

void OrvexPlugin::Activate() {
    if (unit_ == nullptr) return;
    // The tempo stays: a host that restored a state before activating keeps its tempo.
    unit_->SetSampleRate(sampleRate_);
    // A host that reactivates (after a stop, say) sends no note-off for what was held.
    if (SoundManager* engine = unit_->Engine()) engine->ReleaseAllNotes(0);
}

float OrvexPlugin::ControlValue(uint32_t port, float fallback) const {
    const float* value = controls_[port - kPortGain];
    if (value == nullptr || !std::isfinite(*value)) return fallback;
    return *value;
}

void OrvexPlugin::ApplyControls() {
    SoundManager* engine = unit_->Engine();
    VirtualControllerRoster* roster = engine->GetVirtualControllerRoster();
    for (int32_t k = 0; k < kMacroCount; ++k) {
        const float value =
            std::fmin(std::fmax(ControlValue(kPortFirstMacro + k, 0.0f), 0.0f), 100.0f);
        if (value == appliedMacros_[k]) continue;
        appliedMacros_[k] = value;
        roster->SetMacroValue(k, value * 0.01f);
    }
}

void OrvexPlugin::HandleMIDI(const uint8_t* bytes, uint32_t size, uint32_t frame) {
    if (size == 0 || size > 3) return;
    const uint8_t s = bytes[0];
    // Only short messages: a system-exclusive message is not a word.
    if (s < 0x80 || s == 0xF0 || s == 0xF7) return;
    const uint8_t d1 = size > 1 ? bytes[1] : 0;
    const uint8_t d2 = size > 2 ? bytes[2] : 0;
    uint32_t word = s | static_cast<uint32_t>(d1) << 8 | static_cast<uint32_t>(d2) << 16;
    const uint8_t kind = s & 0xF0;
    const bool silentNoteOn = kind == 0x90 && d2 == 0;
    // A note-on of velocity 0 is the note-off of that note, at the middle velocity.
    if (silentNoteOn) word = (0x80u | (s & 0x0F)) | static_cast<uint32_t>(d1) << 8 | 64u << 16;
    unit_->Engine()->HandleMIDIMessage(word, frames_ + frame);
    if (kind == 0x90 && !silentNoteOn) {
        lastNoteOn_.store(word);
        liveRequests_.fetch_or(kLiveNoteOn);
    } else if (kind == 0x80 || silentNoteOn) {
        liveRequests_.fetch_or(kLiveNoteOff);
    } else if (kind == 0xB0) {
        liveRequests_.fetch_or(kLiveController);
    }
}

void OrvexPlugin::HandlePosition(const uint8_t* body, uint32_t size) {
    // The object's body: its id and type, then properties of a key, a context and an atom
    // each, every one padded to 8 bytes. Hosts align events to 4 bytes only, so every
    // header is copied out, and every size is checked against what is left.
    LV2_Atom_Object_Body object;
    if (size < sizeof object) return;
    std::memcpy(&object, body, sizeof object);
    if (object.otype != uris_.timePosition) return;
    uint32_t at = sizeof object;
    // The last item's padding may reach past the end.
    while (at <= size && size - at >= sizeof(LV2_Atom_Property_Body)) {
        LV2_Atom_Property_Body property;
        std::memcpy(&property, body + at, sizeof property);
        const uint32_t valueAt = at + static_cast<uint32_t>(sizeof property);
        if (property.value.size > size - valueAt) return;
        if (property.key == uris_.timeBeatsPerMinute) {
            const uint8_t* value = body + valueAt;
            double bpm = 0;
            const LV2_URID type = property.value.type;
            const uint32_t n = property.value.size;
            if (type == uris_.atomFloat && n >= sizeof(float)) {
                float v;
                std::memcpy(&v, value, sizeof v);
                bpm = v;
            } else if (type == uris_.atomDouble && n >= sizeof(double)) {
                std::memcpy(&bpm, value, sizeof bpm);
            } else if (type == uris_.atomInt && n >= sizeof(int32_t)) {
                int32_t v;
                std::memcpy(&v, value, sizeof v);
                bpm = v;
            } else if (type == uris_.atomLong && n >= sizeof(int64_t)) {
                int64_t v;
                std::memcpy(&v, value, sizeof v);
                bpm = static_cast<double>(v);
            }
            // A stopped or broken transport says 0 or nothing sensible: the last tempo stays.
            // A host repeats its tempo with every position: only a new one is applied, so
            // that a tempo restored or set in the editor holds until the host changes its own.
            // Held to what a saved state takes: a double beyond the float range would make
            // an infinite tempo that no other instance reads back.
            float tempo = 0;
            if (HostTempo(bpm, tempo) && tempo != hostTempo_) {
                hostTempo_ = tempo;
                hostTempoChanged_ = true;
            }
            return;
        }
        at = valueAt + lv2_atom_pad_size(property.value.size);
    }
}

void OrvexPlugin::RenderUpTo(uint32_t frame) {
    if (frame <= rendered_) return;
    if (left_ != nullptr && right_ != nullptr) {
        unit_->Engine()->RenderMono(frames_ + rendered_, static_cast<int32_t>(frame - rendered_),
                                    left_ + rendered_);
    }
    rendered_ = frame;
}

uint32_t OrvexPlugin::EventFrame(int64_t time, uint32_t frames) const {
    // Events come in time order; one out of order, before the block or past its end, is
    // taken at the nearest frame still to come.
    if (time <= static_cast<int64_t>(lastEventFrame_)) return lastEventFrame_;
    if (time >= static_cast<int64_t>(frames)) return frames;
    return static_cast<uint32_t>(time);
}

void OrvexPlugin::HandleEvents(uint32_t frames) {
    if (events_ == nullptr) return;
    uint32_t total;
    std::memcpy(&total, &events_->atom.size, sizeof total);
    const auto* body = reinterpret_cast<const uint8_t*>(&events_->body);
    if (total < sizeof(LV2_Atom_Sequence_Body)) return;
    LV2_Atom_Sequence_Body head;
    std::memcpy(&head, body, sizeof head);
    // Times in beats (a sequence a host may send instead) are no frames: such events take
    // effect where the block starts. Any other unit is taken for frames: hosts that send
    // frames leave the field as they like (jalv leaves it unset).
    const bool inFrames = head.unit != uris_.atomBeatTime;
    uint32_t at = sizeof(LV2_Atom_Sequence_Body);
    while (at <= total && total - at >= sizeof(LV2_Atom_Event)) {
        LV2_Atom_Event event;
        std::memcpy(&event, body + at, sizeof event);
        const uint32_t dataAt = at + static_cast<uint32_t>(sizeof event);
        if (event.body.size > total - dataAt) return;
        const uint8_t* data = body + dataAt;
        lastEventFrame_ = EventFrame(inFrames ? event.time.frames : 0, frames);
        if (event.body.type == uris_.midiEvent) {
            // The engine renders the block in parts between its messages' frames: nothing
            // before a message's frame hears it, whatever the block size.
            HandleMIDI(data, event.body.size, lastEventFrame_);
        } else if (event.body.type == uris_.atomObject || event.body.type == uris_.atomBlank) {
            // The tempo reaches the engine at once: what sounds before it renders first.
            RenderUpTo(lastEventFrame_);
            HandlePosition(data, event.body.size);
            ApplyHostTempo();
        }
        at = dataAt + lv2_atom_pad_size(event.body.size);
        if (at < dataAt) return;
    }
}

void OrvexPlugin::ApplyHostTempo() {
    if (!hostTempoChanged_) return;
    unit_->SetTempo(hostTempo_);
    hostTempoChanged_ = false;
}

void OrvexPlugin::Run(uint32_t frames) {
    if (frames < 1) return;
    const int32_t n = static_cast<int32_t>(frames);
    if (unit_ == nullptr || unit_->Engine() == nullptr) {
        // Without an engine the instance is silent.
        if (left_ != nullptr) std::memset(left_, 0, sizeof(float) * frames);
        if (right_ != nullptr) std::memset(right_, 0, sizeof(float) * frames);
        frames_ += frames;
        return;
    }
    SoundManager* engine = unit_->Engine();
    ApplyControls();
    const float gain =
        std::fmin(std::fmax(ControlValue(kPortGain, kDefaultGain), 0.0f), 400.0f) * 0.01f;
    engine->gain.store(gain, std::memory_order_relaxed);
    // Each event takes effect at its own frame whatever the host's block size.
    rendered_ = 0;
    lastEventFrame_ = 0;
    HandleEvents(frames);
    RenderUpTo(frames);
    if (left_ != nullptr && right_ != nullptr)
        FinishPluginBlock(*engine, gain, left_, left_, right_, n);
    frames_ += frames;
}

LV2_State_Status OrvexPlugin::Save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    // Without a unit the project's state is what the host handed over: it goes back whole.
    if (unit_ == nullptr && !keptChunk_.empty()) {
        return store(handle, uris_.stateChunk, keptChunk_.data(), keptChunk_.size(),
                     uris_.atomChunk, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    }
    PBuffer state;
    if (unit_ != nullptr) unit_->Flatten(state);
    PBuffer chunk;
    WritePluginStateChunk(state, chunk);
    return store(handle, uris_.stateChunk, chunk.data, static_cast<size_t>(chunk.position),
                 uris_.atomChunk, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status OrvexPlugin::Restore(LV2_State_Retrieve_Function retrieve,
                                      LV2_State_Handle handle) {
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* value = retrieve(handle, uris_.stateChunk, &size, &type, &flags);
    if (value == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!FindPluginState(static_cast<const uint8_t*>(value), static_cast<int64_t>(size), &bytes,
                         &length) ||
        length == 0) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    if (unit_ == nullptr) {
        // Nothing can play it here, but the next save must not lose the project's sound.
        const auto* chunk = static_cast<const uint8_t*>(value);
        keptChunk_.assign(chunk, chunk + 8 + length);
        return LV2_STATE_SUCCESS;
    }
    PBuffer state;
    state.WriteBytes(bytes, length);
    state.size = state.position;
    state.position = 0;
    return unit_->Unflatten(state) == 0 ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
}
