/*
 * Works out a parameter's value by running its base value through an ordered list of controller
 * assignments, and edits, stores and reloads that list. Editing methods change `controllers` under
 * `lock`; PublishControllers then copies the list into a snapshot, which GetCurrentValue and
 * AddReadSources read without that lock. GetCurrentValue hands the snapshot to Resolve, which
 * picks note and channel and calls ApplyControllerInfo for each enabled assignment; that step gets
 * its input from SourceValue. Flatten and ReadChunk must agree on field order, so a change to the
 * layout touches both, along with the version and MinAssignmentBytes.
 */
#include "engine/control/MIDIParameter.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/threads/ScopedPLock.h"
#include "base/threads/SnapshotReaders.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/model/VoiceContext.h"

// The assignments as published to the render path.
struct MIDIParameter::ControllerSnapshot {
    // Filled before the pointer is published and not changed afterwards, which is what lets
    // readers walk it without a lock.
    TArray<MIDIControllerInfo> list;
};

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Keys are unique in the process, so a record copied from another parameter keeps one
// that no assignment of its new parameter has.
uint32_t NextControllerKey() {
    // One counter serves every parameter, and it is atomic because different parameters can be
    // edited on different threads under different locks. The first key handed out is 1.
    static std::atomic<uint32_t> last{0};
    return last.fetch_add(1, kRelaxed) + 1;
}

// The smallest stored assignment: its fixed fields and a curve's tag and version.
constexpr int32_t MinAssignmentBytes(int32_t version) {
    // Source, disabled and mode take one byte each and the two limits four each, 11 in all;
    // version 2 adds the four-byte controller id, which makes 15. The curve's tag and version add
    // 8, so the minimum is 19 bytes for version 1 and 23 from version 2 on.
    return (version >= 2 ? 15 : 11) + 8;
}

// Assigning a new curve first drops whatever points the old one had. The two points sit at 0 and
// 1, the ends of the range that SourceValue gives for MIDI controllers.
void MakeStraightCurve(MultiSegmentCurve& curve, float from, float to) {
    curve = MultiSegmentCurve();
    curve.InsertPoint(0.0f, from, 1.0f, kCurvePower, 0);
    curve.InsertPoint(1.0f, to, 1.0f, kCurvePower, 0);
}

}  // namespace

// published_ stays null here, so a new parameter renders from its base value alone until an
// assignment is published.
MIDIParameter::MIDIParameter(const ParameterDescription& entry)
    : name(entry.name),
      format(entry.format),
      unit(entry.unit),
      description(entry.help),
      min(entry.min),
      max(entry.max),
      value(entry.defaultValue),
      defaultValue(entry.defaultValue),
      step(entry.step),
      coarseStep(entry.coarseStep) {
    controllers.SetGrowStep(128);
}

MIDIParameter::~MIDIParameter() {
    // The snapshot is deleted at once and not retired, so no reader may still be using the
    // parameter when it is destroyed.
    delete published_.load();
}

float MIDIParameter::Clamp(float x) const {
    // Sorting the limits keeps the comparisons below right for a parameter whose min is stored
    // above its max.
    float lo = std::min(min, max);
    float hi = std::max(min, max);
    // NaN passes every comparison: it becomes the base value (the default if that is NaN
    // too), so a bad controller or curve never reaches the partials.
    if (std::isnan(x)) {
        x = value.load(kRelaxed);
        if (std::isnan(x)) x = defaultValue;
        if (std::isnan(x)) return lo;
    }
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

float MIDIParameter::SourceValue(uint8_t source, uint32_t controllerId, const MIDIInputState& input,
                                 VirtualControllerRoster* roster, uint8_t channel, uint8_t note) {
    const MIDIChannelState& state = input.Channel(channel);
    if (source < 128) {
        // The pairing is the distance to the partner controller. Above 0, this source holds the
        // high 7 bits and the partner the low 7; -1 means that the low bits are in the controller
        // just before; 0 means a plain 7-bit controller.
        int8_t pairing = MIDIControllerPairing(source);
        float v = static_cast<float>(state.controllers[source].load(kRelaxed));
        if (pairing == 0) return v / 127.0f;
        if (pairing > 0) {
            float lsb = static_cast<float>(state.controllers[source + pairing].load(kRelaxed));
            // Both halves at 127 give 127 * 128 + 127 = 16383, hence exactly 1. A high half of 64
            // with a low half of 0 gives 8192 / 16383, just above one half.
            return (v * 128.0f + lsb) / 16383.0f;
        }
        if (pairing == -1) {
            float lsb = static_cast<float>(state.controllers[source - 1].load(kRelaxed));
            return (v * 128.0f + lsb) / 16383.0f;
        }
        // A pairing below -1 has no value of its own to read and counts as 0.
        return 0.0f;
    }
    switch (source) {
        case kSourcePitchBend: {
            uint32_t bend = state.pitchBend.load(kRelaxed);
            // Dividing by 16384 puts the centre, 8192, at exactly 0.5. The highest 14-bit value,
            // 16383, would then stop just short of 1, so it is raised to 16384 to reach the top.
            if (bend >= 16383) bend = 16384;
            return static_cast<float>(bend) / 16384.0f;
        }
        case kSourceNoteOnVelocity:
            // The mask keeps the index inside the 128 entries for direct callers of this static
            // method; Resolve already passes a note of at most 127.
            return state.noteOnVelocities[note & 0x7F].load(kRelaxed) / 127.0f;
        case kSourceNoteOffVelocity:
            return state.noteOffVelocities[note & 0x7F].load(kRelaxed) / 127.0f;
        case kSourceChannelAftertouch:
            return state.channelPressure.load(kRelaxed) / 127.0f;
        case kSourceKeyPressure:
            return state.keyPressure.load(kRelaxed) / 127.0f;
        case kSourceNoteNumber:
            return static_cast<float>(note) / 127.0f;
        case kSourceAutomation:
            // The controller's value also depends on the note, so two voices can get different
            // values from one assignment. Without a roster it counts as 0, which the assignment's
            // range then maps to its min.
            return roster != nullptr ? roster->GetValue(controllerId, note) : 0.0f;
        default:
            return 0.0f;
    }
}

float MIDIParameter::ApplyControllerInfo(const MIDIControllerInfo& info, float running,
                                         const MIDIInputState& input,
                                         VirtualControllerRoster* roster, uint8_t channel,
                                         uint8_t note) const {
    float b = SourceValue(info.source, info.controllerId, input, roster, channel, note);
    // An automation value skips the assignment's curve and goes straight to the range; other
    // sources are shaped by the curve first.
    float c = info.source == kSourceAutomation ? b : info.curve.GetValue(b);
    // A range of 20 to 60 with c at 0.5 gives 40. A min above max is allowed and makes the value
    // fall as the controller rises.
    float out = info.min + (info.max - info.min) * c;
    return info.mode == MIDIControllerInfo::kReplace ? out : running + out;
}

namespace {

// Note 255 (no voice) reads as the default note; the channel is the one the note last
// arrived on, else the last channel heard, else channel 0.
uint8_t ResolveNote(uint8_t note) {
    return note == MIDIParameter::kNoNote ? MIDIParameter::kDefaultNote
                                          : std::min<uint8_t>(note, 127);
}

uint8_t ResolveChannel(const MIDIInputState& input, uint8_t note) {
    uint8_t channel = input.GetNoteChannel(note);
    if (channel == MIDIInputState::kNone) channel = input.GetLastChannel();
    // The note table and the last channel can both still hold kNone, for example before the first
    // message; channel 0 then stands in.
    if (channel == MIDIInputState::kNone || channel > 15) channel = 0;
    return channel;
}

}  // namespace

float MIDIParameter::Resolve(const TArray<MIDIControllerInfo>& list, const MIDIInputState& input,
                             VirtualControllerRoster* roster, uint8_t note) const {
    // The note is settled first because the channel is looked up by it: note 255 becomes 60, and
    // the channel is then the one of note 60.
    uint8_t n = ResolveNote(note);
    uint8_t channel = ResolveChannel(input, n);
    float running = value.load(kRelaxed);
    // List order matters: from a base of 10, adding 5 and then replacing with 40 gives 40, while
    // replacing first gives 45. The running value may leave the parameter's range between steps,
    // since it is clamped once at the end: in a range of 0 to 100, 90 + 50 - 60 gives 80.
    for (const MIDIControllerInfo& info : list) {
        if (info.disabled != 0) continue;
        running = ApplyControllerInfo(info, running, input, roster, channel, n);
    }
    return Clamp(running);
}

float MIDIParameter::GetCurrentValue(const VoiceContext* context, uint8_t note) {
    if (context == nullptr) return GetCurrentValue(note);
    if (context->input == nullptr) return 0.0f;
    // Without assignments there is nothing to protect: no reader count is needed.
    if (published_.load(std::memory_order_acquire) == nullptr) {
        return Clamp(value.load(kRelaxed));
    }
    snapshots::ReadScope reading;  // free inside a render pass, which holds one already
    // The pointer is loaded again inside the read scope, because an edit may have swapped and
    // retired the snapshot seen by the check above. It can also have become null by now, so the
    // base value is still a possible answer.
    const ControllerSnapshot* snapshot = published_.load(std::memory_order_acquire);
    return snapshot != nullptr
               ? Resolve(snapshot->list, *context->input, context->controllers, note)
               : Clamp(value.load(kRelaxed));
}

void MIDIParameter::AddReadSources(MIDISourceSet& set) const {
    if (published_.load(std::memory_order_acquire) == nullptr) return;
    snapshots::ReadScope reading;
    const ControllerSnapshot* snapshot = published_.load(std::memory_order_acquire);
    if (snapshot == nullptr) return;
    for (const MIDIControllerInfo& info : snapshot->list) {
        if (info.disabled != 0) continue;
        set.Add(info.source);
        if (info.source >= 128) continue;
        const int8_t pairing = MIDIControllerPairing(info.source);
        // SourceValue reads both halves of a pair, so a move of either one changes the value and
        // both must be in the set.
        if (pairing > 0) set.Add(info.source + pairing);
        if (pairing == -1) set.Add(info.source - 1);
    }
}

// An empty list is published as null, not as an empty snapshot, so that GetCurrentValue can return
// early without a read scope.
void MIDIParameter::PublishControllers() {
    ControllerSnapshot* fresh = nullptr;
    {
        ScopedPLock hold(lock);
        if (controllers.Count() > 0) {
            fresh = new ControllerSnapshot();
            fresh->list = controllers;
        }
    }
    // The exchange comes before the retirement: new readers can no longer find the old snapshot by
    // the time it is handed over for freeing.
    snapshots::Retire(published_.exchange(fresh),
                      [](const void* old) { delete static_cast<const ControllerSnapshot*>(old); });
}

void MIDIParameter::SetValue(float x) {
    value.store(Clamp(x), kRelaxed);
}

// Follows the list as Resolve does, but with the ends of each assignment's range and without its
// curve or the current controller values. A base of 50 with an added -10 to 10 gives 40 to 60.
void MIDIParameter::GetModulationRange(float* low, float* high) {
    ScopedPLock hold(lock);
    float lo = value.load(kRelaxed);
    float hi = lo;
    for (const MIDIControllerInfo& info : controllers) {
        if (info.disabled != 0) continue;
        if (info.mode == MIDIControllerInfo::kReplace) {
            // A replacing assignment discards the base value and all earlier assignments, so only
            // those after it still shift the range.
            lo = info.min;
            hi = info.max;
        } else {
            lo += info.min;
            hi += info.max;
        }
    }
    if (low != nullptr) *low = Clamp(lo);
    if (high != nullptr) *high = Clamp(hi);
}

bool MIDIParameter::HasControllers() {
    ScopedPLock hold(lock);
    return controllers.Count() > 0;
}

// Disabled assignments count here too, as they do in HasControllers and CountControllers.
bool MIDIParameter::HasControllerOfSource(uint8_t source) {
    ScopedPLock hold(lock);
    for (const MIDIControllerInfo& info : controllers) {
        if (info.source == source) return true;
    }
    return false;
}

// On false, *index keeps its old value. The lock is released on return, so an index found here
// holds only until the list is next edited.
bool MIDIParameter::FindReplacingController(int32_t* index) {
    ScopedPLock hold(lock);
    for (int32_t i = 0; i < controllers.Count(); ++i) {
        if (controllers[i].mode == MIDIControllerInfo::kReplace) {
            if (index != nullptr) *index = i;
            return true;
        }
    }
    return false;
}

MIDIControllerInfo* MIDIParameter::AddController(uint8_t source, uint32_t controllerId) {
    ScopedPLock hold(lock);
    controllers.AddItem(MIDIControllerInfo());
    MIDIControllerInfo& info = controllers[controllers.Count() - 1];
    info.source = source;
    info.controllerId = controllerId;
    info.disabled = 0;
    info.key = NextControllerKey();
    // The new item is already in the list, so a count of 1 means that it is the first. It takes
    // over the whole range in replace mode; later ones add to the running value.
    if (controllers.Count() == 1) {
        info.mode = MIDIControllerInfo::kReplace;
        info.min = min;
        info.max = max;
        MakeStraightCurve(info.curve, 0.0f, 1.0f);
    } else {
        // Adds between minus and plus half the span.
        info.mode = MIDIControllerInfo::kAdd;
        // For a parameter of 0 to 100 the range is -100 to 100. The curve runs from 0.25 to 0.75,
        // so the added amount goes from -100 + 200 * 0.25 = -50 to 50, and a source at its middle
        // adds 0.
        info.min = min - max;
        info.max = max - min;
        MakeStraightCurve(info.curve, 0.25f, 0.75f);
    }
    PublishControllers();
    return &info;
}

MIDIControllerInfo* MIDIParameter::FindController(uint32_t key) {
    int32_t index = IndexOfController(key);
    return index >= 0 ? &controllers[index] : nullptr;
}

// Takes no lock itself. RemoveController calls it inside its own lock, so that the index cannot
// shift before RemoveAt uses it.
int32_t MIDIParameter::IndexOfController(uint32_t key) const {
    for (int32_t i = 0; i < controllers.Count(); ++i) {
        if (controllers[i].key == key) return i;
    }
    return -1;
}

void MIDIParameter::RemoveAllControllers() {
    {
        ScopedPLock hold(lock);
        controllers.FreeAll();
    }
    // With the list empty this publishes null, and rendering falls back to the clamped base value.
    PublishControllers();
}

bool MIDIParameter::RemoveController(uint32_t key, int32_t* remaining) {
    bool removed = false;
    {
        ScopedPLock hold(lock);
        const int32_t index = IndexOfController(key);
        if (index >= 0) {
            controllers.RemoveAt(index);
            removed = true;
        }
        // Set even when the key was not found, so the caller learns the current count either way.
        if (remaining != nullptr) *remaining = controllers.Count();
    }
    if (removed) PublishControllers();
    return removed;
}

int32_t MIDIParameter::CountControllers() {
    ScopedPLock hold(lock);
    return controllers.Count();
}

void MIDIParameter::RenameAutomation(const TArray<VirtualControllerIdChange>& changes) {
    if (changes.Count() == 0) return;
    {
        ScopedPLock hold(lock);
        for (int32_t i = 0; i < controllers.Count(); ++i) {
            MIDIControllerInfo& info = controllers[i];
            if (info.source != kSourceAutomation) continue;
            for (int32_t c = 0; c < changes.Count(); ++c) {
                if (changes[c].from != info.controllerId) continue;
                // The break keeps a new id from being matched again: with changes 3 to 5 and 5 to
                // 7, an assignment of 3 ends at 5, not at 7.
                info.controllerId = changes[c].to;
                break;
            }
        }
    }
    PublishControllers();
}

void MIDIParameter::AddPassingTimeController(float duration, VirtualControllerRoster* roster) {
    if (roster == nullptr) return;
    VirtualControllerInstance* instance = nullptr;
    int32_t id = roster->CreateVirtualController(kVirtualControllerPassingTime, &instance);
    if (id < 0 || instance == nullptr) return;
    {
        // The duration is set under the roster's mutex and published before the assignment is
        // added, so the assignment does not reach the render path ahead of its controller's
        // duration.
        std::lock_guard<std::mutex> guard(roster->Mutex());
        instance->p[0] = duration;
    }
    roster->PublishInstances();
    AddController(kSourceAutomation, static_cast<uint32_t>(id));
}

VirtualControllerInstance* MIDIParameter::FindPassingTimeController(
    VirtualControllerRoster* roster) {
    if (roster == nullptr) return nullptr;
    ScopedPLock hold(lock);
    for (const MIDIControllerInfo& info : controllers) {
        if (info.source != kSourceAutomation) continue;
        // A found instance comes with a reference. The one that matches is returned with it, and
        // one of another type is released before the search goes on.
        VirtualControllerInstance* instance = roster->FindInstance(info.controllerId);
        if (instance == nullptr) continue;
        if (instance->type == kVirtualControllerPassingTime) return instance;
        instance->Release();
    }
    return nullptr;
}

// Writes the list as edited, not the published snapshot, so in-place changes are stored even
// before they are published. Keys are left out; ReadChunk gives out new ones.
void MIDIParameter::Flatten(PBuffer& buffer) {
    VirtualControllerRoster* roster = GetVirtualControllerRoster();
    ScopedPLock hold(lock);
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WritePString(name);
    buffer.WriteFloat(value.load(kRelaxed));
    buffer.WriteInt32(controllers.Count());
    for (const MIDIControllerInfo& info : controllers) {
        buffer.WriteUInt8(info.source);
        buffer.WriteInt32(static_cast<int32_t>(info.controllerId));
        buffer.WriteInt8(info.disabled);
        buffer.WriteInt8(info.mode);
        buffer.WriteFloat(info.min);
        buffer.WriteFloat(info.max);
        info.curve.Flatten(buffer);
        // The record is always there, so that a reader without a roster stays in step.
        if (info.source == kSourceAutomation) {
            if (roster != nullptr) {
                roster->WriteInstanceById(info.controllerId, buffer);
            } else {
                buffer.WriteInt32(0);
            }
        }
    }
}

int32_t MIDIParameter::Unflatten(PBuffer& buffer) {
    // The start is kept because ReadChunk can fail at any depth, with the position anywhere inside
    // the chunk.
    const int32_t start = buffer.position;
    if (ReadChunk(buffer) == 0) return 0;
    buffer.position = start;
    return -1;
}

// Assignments are collected in a local list and the members are set only after the last one has
// been read, so an early return leaves this parameter's value and list as they were.
int32_t MIDIParameter::ReadChunk(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || version < 1 || version > kVersion) return -1;

    PString storedName;
    buffer.ReadPString(storedName);
    if (buffer.Remaining() < 8) return -1;
    float storedValue = 0.0f;
    int32_t count = 0;
    buffer.ReadFloat(storedValue);
    buffer.ReadInt32(count);
    // Bounds the count by the bytes that are left before any item is added: with 100 bytes and
    // version 3, 100 / 23 allows at most 4 assignments.
    if (count < 0 || count > buffer.Remaining() / MinAssignmentBytes(version)) return -1;

    // Local controllers go to the roster of the sound being read: for a preset read aside,
    // the roster of its own that joins the manager's when the sound is attached.
    VirtualControllerRoster* roster = GetVirtualControllerRoster();
    TArray<MIDIControllerInfo> read;
    read.SetGrowStep(128);
    for (int32_t i = 0; i < count; ++i) {
        // Checked again for each assignment, because curves and automation records can take more
        // than the minimum that the count check assumed.
        if (buffer.Remaining() < MinAssignmentBytes(version)) return -1;
        read.AddItem(MIDIControllerInfo());
        MIDIControllerInfo& info = read[read.Count() - 1];
        buffer.ReadUInt8(info.source);
        // Version 1 stored no controller id, so the id keeps the value of a new
        // MIDIControllerInfo.
        if (version >= 2) {
            int32_t id = 0;
            buffer.ReadInt32(id);
            info.controllerId = static_cast<uint32_t>(id);
        }
        buffer.ReadInt8(info.disabled);
        buffer.ReadInt8(info.mode);
        buffer.ReadFloat(info.min);
        buffer.ReadFloat(info.max);
        if (info.curve.Unflatten(buffer) != 0) return -1;
        // Before version 3 no controller record followed an automation assignment; reading one
        // there would take bytes of the next assignment.
        if (version >= 3 && info.source == kSourceAutomation) {
            int32_t result;
            if (roster != nullptr) {
                // The id is passed by address, so the roster can replace the stored id with the
                // one that the controller has there.
                result = roster->ReadInstance(&info.controllerId, this, buffer);
            } else {
                // Nothing to attach it to: read it aside to stay in step.
                VirtualControllerRoster aside(nullptr);
                result = aside.ReadInstance(&info.controllerId, nullptr, buffer);
            }
            if (result != 0) return -1;
        }
    }

    {
        ScopedPLock hold(lock);
        // A name given at construction wins over the stored one.
        if (name.IsEmpty()) name = storedName;
        value.store(storedValue, kRelaxed);
        // Keys are not part of the chunk, so each assignment needs a new one before FindController
        // or RemoveController can address it.
        for (MIDIControllerInfo& info : read) info.key = NextControllerKey();
        controllers = std::move(read);
    }
    // Called after the block has released the lock, since PublishControllers takes it itself to
    // copy the new list.
    PublishControllers();
    return 0;
}
