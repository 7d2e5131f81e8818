#pragma once
// VirtualControllerRoster: the virtual controllers of a sound manager. Parameters read a
// controller's value per note with GetValue; the manager reports note events so that
// controllers can restart per note. The mutex guards the lists and every instance's
// settings while they are read or written through the roster; it is never held while
// another lock is taken.
//
// The render path reads without the mutex: every change to the list or to a controller's
// settings through the roster publishes a snapshot of the controllers, and GetValue inside
// a snapshot read scope (a render pass) reads that. Code that changes an instance's
// settings in place calls PublishInstances afterwards; until then rendering plays the
// earlier settings, while readers outside a render pass see the change at once.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerSnapshot.h"

class MIDIParameter;
class PBuffer;
class SoundManager;

// Controllers taken out of a roster while a new state is read, so that a failed read can
// put them back. Whatever is still held when it goes is released.
class VirtualControllerStash {
public:
    VirtualControllerStash() = default;
    VirtualControllerStash(const VirtualControllerStash&) = delete;
    VirtualControllerStash& operator=(const VirtualControllerStash&) = delete;
    ~VirtualControllerStash() { Drop(); }
    void Drop();

    TList<VirtualControllerInstance*> instances;
    uint32_t nextId = 1;
};

// A controller that joined a roster under another id than the one it was read with.
struct VirtualControllerIdChange {
    uint32_t from = 0;
    uint32_t to = 0;
};

class VirtualControllerRoster {
public:
    static constexpr uint32_t kTag = FourCC("VCC!");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kRandomTableLength = 4096;

    // Ids read from records must leave room for the next id.
    static constexpr uint32_t kMaxId = 0x7FFFFFFE;

    // The plug-in deliverables call this once, before they build a sound manager: rosters
    // made afterwards hold the ten macros that the host's parameters drive.
    static void SetMacrosEnabled(bool enabled);
    static bool MacrosEnabled();

    explicit VirtualControllerRoster(SoundManager* manager);
    // The engine's clock in microseconds, read through the owner it is given; without one
    // the clock stands at 0. The manager sets its own before any other thread runs.
    using Clock = uint64_t (*)(const void* owner);
    void SetClock(Clock function, const void* owner) {
        clock_ = function;
        clockOwner_ = owner;
    }
    VirtualControllerRoster(const VirtualControllerRoster&) = delete;
    VirtualControllerRoster& operator=(const VirtualControllerRoster&) = delete;
    ~VirtualControllerRoster();

    // The new id, or -1 when the type is not in the type list (the id is used up anyway).
    int32_t CreateVirtualController(int32_t type, VirtualControllerInstance** out);
    int32_t CreateMacro(int32_t index, VirtualControllerInstance** out);
    void SetMacroValue(int32_t index, float value);

    // The controller's value now for the note; 0 when no controller has the id. Inside a
    // snapshot read scope from the published snapshot, without a lock or allocation.
    float GetValue(uint32_t id, uint8_t note);
    // Always a finite number.
    float Evaluate(const VirtualControllerInstance* instance, uint64_t elapsedMicroseconds) const;
    float Evaluate(const VirtualControllerSettings& settings, uint64_t elapsedMicroseconds) const;
    // Hands the render path the controllers as they are now; the roster's own changes do it
    // themselves.
    void PublishInstances();

    // With one reference added (the caller releases it), or null.
    VirtualControllerInstance* FindInstance(uint32_t id);
    VirtualControllerInstance* FindInstanceNoLock(uint32_t id) const;
    VirtualControllerInstance* FindMatchingInstance(const VirtualControllerInstance* other) const;
    PString GetControllerName(uint32_t id);
    bool HasEditor(uint32_t id);
    // The controller's value follows the time since its start (an LFO, a random sample and
    // hold, an envelope, passing time), so that its trigger matters: each note may start
    // its own. False for the unspecified controller, a macro and an id without controller.
    bool DependsOnPassingTime(uint32_t id);
    void ShareController(uint32_t id, MIDIParameter* parameter);
    int32_t CountInstances();

    // Note hooks, on the MIDI input thread. start: microseconds of the manager's clock at
    // which the note sounds (its first frame); 0 means now.
    void OnNoteOn(uint8_t note, uint64_t start = 0);
    void OnNoteOff(uint8_t note, uint64_t start = 0);
    void OnAllNotesReleased(uint64_t start = 0);

    // Empties the roster (next id 1); with macros enabled the ten macros are made again.
    void RemoveAllInstances();
    void RemoveLocalVCCFor(MIDIParameter* parameter);
    // Moves every controller into the stash, leaving the roster empty with next id 1.
    void StashInstances(VirtualControllerStash& stash);
    // Drops the roster's controllers and puts the stashed ones back.
    void RestoreInstances(VirtualControllerStash& stash);
    // Adds the stashed controllers local to a parameter to the roster's own, leaving the
    // others (a scratch roster's macros) in the stash. One whose id is taken (or 0) gets a
    // new id, listed in `changes` for the assignments that name it.
    void AdoptLocalInstances(VirtualControllerStash& stash,
                             TArray<VirtualControllerIdChange>& changes);

    // Chunk 'VCC!'. Unflatten replaces the roster's controllers by those read: 0, or -1 on
    // a wrong tag or version, a count longer than the data or a truncated or corrupt
    // record; on -1 the roster keeps the controllers it had. With macros enabled, macros
    // the chunk lacks are made again.
    void Flatten(PBuffer& buffer);
    int32_t Unflatten(PBuffer& buffer);
    // One controller record; a single int32 0 stands for no controller.
    void WriteInstance(const VirtualControllerInstance* instance, PBuffer& buffer) const;
    void WriteInstanceById(uint32_t id, PBuffer& buffer);
    // Reads a record; with a parameter the controller becomes local to it and may get a
    // new id (written back to id). 0, or -1 when the record is cut short, its id is above
    // kMaxId, a setting is not a finite number or its curve is corrupt (nothing is added
    // then).
    int32_t ReadInstance(uint32_t* id, MIDIParameter* parameter, PBuffer& buffer);
    int32_t ReadInstanceLocked(uint32_t* id, MIDIParameter* parameter, PBuffer& buffer);

    // Milliseconds of a duration setting: seconds when >= 0, else quarter notes.
    float DurationMilliseconds(float setting) const;

    std::mutex& Mutex() { return mutex_; }

    SoundManager* soundManager;
    Clock clock_ = nullptr;
    const void* clockOwner_ = nullptr;
    TObjectList<VirtualControllerInfo*> typeList;
    TList<VirtualControllerInstance*> instances;
    uint32_t nextId = 1;
    std::atomic<bool> loading{false};
    std::atomic<float> tempo{120.0f};
    std::atomic<float> macroValues[VirtualControllerInstance::kMacroCount];
    // Set at construction from MacrosEnabled.
    const bool hasMacros;

private:
    // Holds the mutex for a change; publishes the new state before letting go.
    class Edit;

    const VirtualControllerInfo* FindType(int32_t type) const;
    float EvaluateUnchecked(const VirtualControllerSettings& settings, uint64_t elapsed) const;
    // The value of a controller with these settings and the instance's start times.
    float ValueAt(const VirtualControllerSettings& settings,
                  const VirtualControllerInstance& instance, uint8_t note) const;
    // With the mutex held: the new snapshot in, the one it replaces out (to be retired once
    // the mutex is free).
    const VirtualControllerSnapshot* SwapSnapshotLocked();
    void ReleaseAllInstancesLocked();
    void CreateMissingMacrosLocked();
    // With the edit lock held: an instance whose id another one holds takes the next id;
    // either way later ids are numbered above the one it ends with. True when it changed.
    bool ClaimIdLocked(VirtualControllerInstance* instance);
    VirtualControllerInstance* NewMacro(int32_t index) const;
    // The manager's clock, never 0 (a start time of 0 means "not started").
    uint64_t StartTimeNow() const;
    uint64_t Now() const;

    std::mutex mutex_;
    std::atomic<const VirtualControllerSnapshot*> published_{nullptr};
};
