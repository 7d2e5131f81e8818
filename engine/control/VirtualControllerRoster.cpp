/*
 * Keeps the virtual controllers of the engine and computes their values from the time since they
 * started. A change to the list runs inside an Edit, which holds the mutex and on leaving
 * publishes a new snapshot. GetValue reads that snapshot without the mutex when its thread is in a
 * read scope, and otherwise borrows a reference to the live instance. Note events write start
 * times straight into the instances, so they publish nothing. Flatten and Unflatten carry the
 * whole list, WriteInstance and ReadInstance a single controller, in one record format.
 */
#include "engine/control/VirtualControllerRoster.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "base/threads/SnapshotReaders.h"
#include "engine/control/MIDIParameter.h"
#include "synth/bank/SharedTables.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "synth/dsp/SynthMath.h"

namespace {

// Uniform values in [0, 1), different in every run; built once.
float gRandomTable[VirtualControllerRoster::kRandomTableLength + 1];

void BuildRandomTable() {
    static std::once_flag once;
    std::call_once(once, [] {
        RandomState state;
        SeedRandomFromTime(&state);
        for (int32_t i = 0; i < VirtualControllerRoster::kRandomTableLength; ++i) {
            // The cap is the largest float below 1, so the table keeps its open upper end even if
            // the generator rounds up to 1.
            gRandomTable[i] = std::min(RandomUnitFloat(&state), 0.99999994f);
        }
        gRandomTable[VirtualControllerRoster::kRandomTableLength] = gRandomTable[0];
    });
}

// The phase counts in cycles, not radians, and its whole part is dropped: 1.25 and -0.75 both read
// the entry a quarter of the way in. There is no interpolation between entries.
float Sine(double phase) {
    if (!std::isfinite(phase)) return 0.0f;
    double f = phase - std::floor(phase);
    int32_t i = static_cast<int32_t>(f * kSharedTableLength);
    // A tiny negative phase such as -1e-20 rounds to f = 1.0, so the index can reach
    // kSharedTableLength itself.
    return gSineTable[std::clamp(i, 0, kSharedTableLength)];
}

// Frequency ratios of "Random Sine".
constexpr float kRandomSineRatios[4] = {1.0f, 1.213f, 1.452f, 1.781f};

// The smallest controller record after its type: trigger, id, an empty name, six
// settings, k and the reserved word.
constexpr int32_t kMinRecordBytes = 4 + 4 + 1 + 24 + 4 + 4;

// The constructor copies this into hasMacros, so a change reaches the rosters built after it.
std::atomic<bool> gMacrosEnabled{false};

void FreeSnapshot(const void* snapshot) {
    delete static_cast<const VirtualControllerSnapshot*>(snapshot);
}

}  // namespace

// The scope of one change to the instance list. Its destructor publishes whatever the list then
// holds, on early returns too. The mutex is not recursive, so code inside the scope must use the
// Locked and NoLock methods; calling FindInstance there would deadlock.
class VirtualControllerRoster::Edit {
public:
    explicit Edit(VirtualControllerRoster& roster) : roster_(roster), lock_(roster.mutex_) {}
    ~Edit() {
        // Swapping under the mutex keeps the snapshots in the order of the edits.
        const VirtualControllerSnapshot* old = roster_.SwapSnapshotLocked();
        // Retiring can wake the parameter roster's refresh, which takes a lock of its own, so this
        // mutex is let go first.
        lock_.unlock();
        snapshots::Retire(old, FreeSnapshot);
    }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

private:
    VirtualControllerRoster& roster_;
    std::unique_lock<std::mutex> lock_;
};

// The stash owns one reference to each instance, passed on by StashInstances, and gives them back
// here. Ids start again at 1 because 0 names no controller.
void VirtualControllerStash::Drop() {
    for (VirtualControllerInstance* instance : instances) instance->Release();
    instances.MakeEmpty();
    nextId = 1;
}

void VirtualControllerRoster::SetMacrosEnabled(bool enabled) {
    gMacrosEnabled.store(enabled);
}

bool VirtualControllerRoster::MacrosEnabled() {
    return gMacrosEnabled.load();
}

VirtualControllerRoster::VirtualControllerRoster(SoundManager* manager)
    : soundManager(manager), hasMacros(gMacrosEnabled.load()) {
    // Evaluation reads these tables without a check, so they are filled before a controller
    // exists.
    BuildSharedTables();
    BuildRandomTable();
    for (auto& value : macroValues) value.store(0.0f);
    // CreateVirtualController accepts the types listed here and no others. Macros are missing on
    // purpose of that check: they come from NewMacro or from a stored record.
    const VirtualControllerInfo types[] = {
        {kVirtualControllerUnspecified, "Unspecified"},
        {kVirtualControllerLFO, "LFO"},
        {kVirtualControllerSampleAndHold, "Random Sample And Hold"},
        {kVirtualControllerCustomEnvelope, "Custom Envelope"},
        {kVirtualControllerPassingTime, "Passing Time"},
    };
    for (const VirtualControllerInfo& info : types)
        typeList.AddItem(new VirtualControllerInfo(info));
    // Each CreateMacro is an Edit of its own and publishes. Without macros the constructor
    // publishes nothing, and GetValue accepts a null snapshot.
    if (hasMacros) {
        for (int32_t i = 0; i < VirtualControllerInstance::kMacroCount; ++i)
            CreateMacro(i, nullptr);
    }
}

VirtualControllerRoster::~VirtualControllerRoster() {
    std::lock_guard<std::mutex> lock(mutex_);
    // This gives up the roster's own references; an instance that a caller of FindInstance still
    // holds lives until that caller releases it.
    ReleaseAllInstancesLocked();
    // Nothing renders with a roster that goes.
    delete published_.exchange(nullptr);
}

// Needs the mutex. The caller must retire the returned snapshot, not delete it, because a reader
// may still be inside it.
const VirtualControllerSnapshot* VirtualControllerRoster::SwapSnapshotLocked() {
    return published_.exchange(new VirtualControllerSnapshot(instances));
}

// An Edit without a change. Snapshot entries carry their own settings, so fields altered directly
// in an instance reach readers in a read scope through a new snapshot.
void VirtualControllerRoster::PublishInstances() {
    Edit edit(*this);
}

const VirtualControllerInfo* VirtualControllerRoster::FindType(int32_t type) const {
    for (VirtualControllerInfo* info : typeList) {
        if (info->type == type) return info;
    }
    return nullptr;
}

// Needs the mutex, and leaves nextId for the caller to set.
void VirtualControllerRoster::ReleaseAllInstancesLocked() {
    for (VirtualControllerInstance* instance : instances) instance->Release();
    instances.MakeEmpty();
}

// Without a clock the time stays 0, and ValueAt then gives 0 for a free running controller that
// has not started.
uint64_t VirtualControllerRoster::Now() const {
    return clock_ != nullptr ? clock_(clockOwner_) : 0;
}

uint64_t VirtualControllerRoster::StartTimeNow() const {
    // A note at the very start of the clock must still count as started.
    return std::max<uint64_t>(Now(), 1);
}

// Macro ids are fixed and not drawn from nextId, so an assignment finds its macro again after the
// list was rebuilt: index 0 is id 10000, "Macro 1", and index 9 is id 10009, "Macro 10". k carries
// the index into macroValues. The caller adds the instance to the list.
VirtualControllerInstance* VirtualControllerRoster::NewMacro(int32_t index) const {
    auto* instance = new VirtualControllerInstance();
    instance->id = VirtualControllerInstance::kFirstMacroId + static_cast<uint32_t>(index);
    instance->trigger = kTriggerFreeRunning;
    instance->type = kVirtualControllerMacro;
    instance->name = PString::Format("Macro %d", index + 1);
    instance->k = index;
    return instance;
}

// Needs the mutex. It looks for each macro by id, so one that came with a stash or a preset is
// kept and not doubled.
void VirtualControllerRoster::CreateMissingMacrosLocked() {
    if (!hasMacros) return;
    for (int32_t i = 0; i < VirtualControllerInstance::kMacroCount; ++i) {
        uint32_t id = VirtualControllerInstance::kFirstMacroId + static_cast<uint32_t>(i);
        if (FindInstanceNoLock(id) == nullptr) instances.AddItem(NewMacro(i));
    }
}

// The sign of a setting selects its unit: 0.125 is 125 ms, while -2 is two beats at the current
// tempo and so follows tempo changes.
float VirtualControllerRoster::DurationMilliseconds(float setting) const {
    if (setting >= 0.0f) return setting * 1000.0f;
    return BeatsToMilliseconds(-setting, tempo.load());
}

// Returns the new id, or -1 with a null *out for a type that is not listed. The pointer in *out
// carries no reference of its own; the list holds the single one.
int32_t VirtualControllerRoster::CreateVirtualController(int32_t type,
                                                         VirtualControllerInstance** out) {
    if (out != nullptr) *out = nullptr;
    Edit edit(*this);
    uint32_t id = nextId++;
    const VirtualControllerInfo* info = FindType(type);
    if (info == nullptr) return -1;
    // The number in the name comes from a count, so it can repeat: with "LFO #2" left alone in the
    // list, the next one is "LFO #2" again. The id is what tells them apart.
    int32_t sameType = 0;
    for (VirtualControllerInstance* other : instances) {
        if (other->type == type) ++sameType;
    }
    auto* instance = new VirtualControllerInstance();
    instance->id = id;
    instance->type = type;
    instance->trigger = kTriggerKeyPress;
    instance->name = info->name + PString::Format(" #%d", sameType + 1);
    switch (type) {
        // Five cycles a second at full depth. p[5] stays 0, so the ramp to 2 cycles a second and
        // depth 0.5 has no effect until it gets a length.
        case kVirtualControllerLFO:
            instance->p[0] = 5.0f;
            instance->p[1] = 1.0f;
            instance->p[3] = 2.0f;
            instance->p[4] = 0.5f;
            break;
        // Twelve levels, with a new draw every 0.125 seconds.
        case kVirtualControllerSampleAndHold:
            instance->p[0] = 12.0f;
            instance->p[1] = 0.125f;
            break;
        case kVirtualControllerPassingTime:
            instance->p[0] = 4.0f;
            break;
        case kVirtualControllerCustomEnvelope:
            instance->p[0] = 5.0f;
            // An envelope evaluates to 0 without a curve, so it gets one before the Edit publishes
            // it.
            instance->curve = new MultiSegmentCurve();
            instance->curve->ResetToSinglePoint(0.0f, 0.0f, 1.0f, 1);
            break;
        default:
            break;
    }
    // Its start times are all 0, so with the key press trigger it gives 0 until the next note-on.
    instances.AddItem(instance);
    if (out != nullptr) *out = instance;
    return static_cast<int32_t>(id);
}

// The caller vouches for the index and for its macro not being listed yet;
// CreateMissingMacrosLocked is the form that looks first.
int32_t VirtualControllerRoster::CreateMacro(int32_t index, VirtualControllerInstance** out) {
    VirtualControllerInstance* instance = NewMacro(index);
    Edit edit(*this);
    instances.AddItem(instance);
    if (out != nullptr) *out = instance;
    return static_cast<int32_t>(instance->id);
}

// Evaluation reads this atomic directly, so a new value takes effect without an Edit. An index out
// of range is ignored, and the value is stored unclamped.
void VirtualControllerRoster::SetMacroValue(int32_t index, float value) {
    if (index >= 0 && index < VirtualControllerInstance::kMacroCount) {
        macroValues[index].store(value);
    }
}

float VirtualControllerRoster::GetValue(uint32_t id, uint8_t note) {
    if (snapshots::InReadScope()) {
        // Acquire pairs with the exchange in SwapSnapshotLocked, so the snapshot is seen
        // completely built. The read scope keeps it from being freed meanwhile.
        const VirtualControllerSnapshot* snapshot = published_.load(std::memory_order_acquire);
        const VirtualControllerSnapshot::Entry* entry =
            snapshot != nullptr ? snapshot->Find(id) : nullptr;
        return entry != nullptr ? ValueAt(entry->settings, *entry->instance, note) : 0.0f;
    }
    // The reference from FindInstance keeps the instance alive if another thread removes it from
    // the list during the evaluation.
    VirtualControllerInstance* instance = FindInstance(id);
    if (instance == nullptr) return 0.0f;
    float value = ValueAt(VirtualControllerSettings::Of(*instance), *instance, note);
    instance->Release();
    return value;
}

// Picks the start time that applies and evaluates the time since then. Start times come from the
// live instance even when the settings come from a snapshot. Free running controllers, and notes
// above 127, use entry 0.
float VirtualControllerRoster::ValueAt(const VirtualControllerSettings& settings,
                                       const VirtualControllerInstance& instance,
                                       uint8_t note) const {
    uint64_t now = Now();
    if (settings.trigger == kTriggerFreeRunning || note > 127) {
        uint64_t start = instance.startTimes[0].load(std::memory_order_relaxed);
        // A caller of OnNoteOn may pass a start ahead of the clock. With start 5000 and now 4800
        // the unsigned difference would wrap to a huge time, so it counts as 0.
        if (start != 0) return Evaluate(settings, now > start ? now - start : 0);
        // Before the first note a free running controller shows its value at time 0, provided that
        // the clock runs.
        return now != 0 ? Evaluate(settings, 0) : 0.0f;
    }
    uint64_t start = instance.startTimes[note].load(std::memory_order_relaxed);
    return start != 0 ? Evaluate(settings, now > start ? now - start : 0) : 0.0f;
}

float VirtualControllerRoster::Evaluate(const VirtualControllerInstance* instance,
                                        uint64_t elapsed) const {
    return Evaluate(VirtualControllerSettings::Of(*instance), elapsed);
}

float VirtualControllerRoster::Evaluate(const VirtualControllerSettings& settings,
                                        uint64_t elapsed) const {
    float value = EvaluateUnchecked(settings, elapsed);
    // Settings typed in or left by an old file must not hand a parameter NaN.
    return std::isfinite(value) ? value : 0.0f;
}

// Odd settings can make the result infinite or NaN, so callers go through Evaluate. What p and k
// mean depends on the type.
float VirtualControllerRoster::EvaluateUnchecked(const VirtualControllerSettings& settings,
                                                 uint64_t elapsed) const {
    const float* p = settings.p;
    double t = static_cast<double>(elapsed) * 0.001;  // milliseconds
    switch (settings.type) {
        case kVirtualControllerLFO: {
            // p[2] is a phase in degrees: 90 shifts the wave by 0.25 cycles.
            double a = p[2] / 360.0;
            double cycles;
            double depth = p[1];
            if (p[5] == 0.0f) {
                cycles = t * p[0] * 0.001;
            } else {
                double span = DurationMilliseconds(p[5]);
                // While the rate ramps from p[0] to p[3], the phase is the elapsed time multiplied
                // by the mean of the first and the current rate; using the current rate alone
                // would bend the wave. From 5 to 2 cycles a second over 1000 ms, t = 500 gives 500
                // * (0.005 + 0.0035) / 2 = 2.125 cycles.
                double r0 = p[0] * 0.001;
                double r1 = p[3] * 0.001;
                if (span > 0.0 && t <= span) {
                    depth = p[1] + (t / span) * (p[4] - p[1]);
                    double r = r0 + (t / span) * (r1 - r0);
                    cycles = t * (r0 + r) / 2.0;
                } else {
                    depth = p[4];
                    // After the ramp, its full cycle count is kept and the rest runs at the final
                    // rate, so the phase does not jump. In the example above, t = 1500 gives 3.5 +
                    // 1.0 = 4.5 cycles. A span that is not positive adds no ramp cycles.
                    span = std::max(span, 0.0);
                    cycles = span * (r0 + r1) / 2.0 + (t - span) * r1;
                }
            }
            // Centres the wave on 0.5: depth 1 covers 0 to 1, depth 0.5 covers 0.25 to 0.75.
            if (settings.k == 0) return static_cast<float>((Sine(cycles + a) * depth + 1.0) * 0.5);
            if (settings.k == 1) {
                double sum = 0.0;
                for (float m : kRandomSineRatios) sum += Sine(m * cycles + a);
                // Four sines add up to at most 4 either way, so the factor 0.125 keeps depth 1
                // within 0 to 1.
                return static_cast<float>(sum * depth * 0.125 + 0.5);
            }
            return 0.0f;
        }
        case kVirtualControllerSampleAndHold: {
            // The lower limit keeps a hold time of 0 from dividing by zero.
            double hold = std::max<double>(DurationMilliseconds(p[1]), 0.1);
            // The step number picks the table entry, so controllers with equal hold times draw the
            // same sequence. The mask wraps correctly only while kRandomTableLength is a power of
            // two.
            double step = std::floor(t / hold);
            // Wraps like the integer step would; steps beyond 2^53 ms are not reached.
            int64_t i = std::isfinite(step) && std::fabs(step) < 9.0e15
                            ? static_cast<int64_t>(step) & (kRandomTableLength - 1)
                            : 0;
            float v = gRandomTable[i];
            // One step has no spread of values: it holds at 0.
            if (p[0] >= 2.0f) {
                // Spreads p[0] levels evenly with both ends included: with 4 levels, v = 0.6 gives
                // floor(2.4) / 3 = 0.667. The clamp is for fractional counts: 2.5 levels and v =
                // 0.9 would give 2 / 1.5. A setting of 0 or less leaves v unquantised.
                v = std::clamp(std::floor(v * p[0]) / (p[0] - 1.0f), 0.0f, 1.0f);
            } else if (p[0] > 0.0f) {
                v = 0.0f;
            }
            return v;
        }
        case kVirtualControllerPassingTime: {
            double d = DurationMilliseconds(p[0]);
            // A ramp without length is already finished, so k = 0 gives 1; the other shapes have
            // nothing to run through.
            if (d <= 0.0) return settings.k == 0 ? 1.0f : 0.0f;
            switch (settings.k) {
                // Rises once over d and then stays at 1.
                case 0:
                    return t >= d ? 1.0f : static_cast<float>(t / d);
                // Rises and falls without end: with d = 4000, t = 5000 is on the way down at (8000
                // - 5000) / 4000 = 0.75.
                case 1: {
                    double f = std::fmod(t, 2.0 * d);
                    return static_cast<float>(f > d ? (2.0 * d - f) / d : f / d);
                }
                // Starts again from 0 after each d, so the same t = 5000 gives 0.25.
                case 2:
                    return static_cast<float>(std::fmod(t, d) / d);
                // A single rise and fall, then 0.
                case 3: {
                    if (t >= 2.0 * d) return 0.0f;
                    double f = std::fmod(t, 2.0 * d);
                    return static_cast<float>(f > d ? (2.0 * d - f) / d : f / d);
                }
                default:
                    return 0.0f;
            }
        }
        case kVirtualControllerMacro:
            // k may come from a stored record, which is not checked on reading, so the array index
            // is checked here.
            if (settings.k < 0 || settings.k >= VirtualControllerInstance::kMacroCount) {
                return 0.0f;
            }
            return macroValues[settings.k].load();
        case kVirtualControllerCustomEnvelope:
            if (settings.curve == nullptr) return 0.0f;
            // The curve takes seconds, and its range of -1 to 1 is mapped to 0 to 1.
            return (settings.curve->GetValue(static_cast<float>(elapsed * 1e-6)) + 1.0f) * 0.5f;
        default:
            return 0.0f;
    }
}

// The reference is added before the mutex is released, so the list cannot drop the last one in
// between. The caller must call Release on a result that is not null.
VirtualControllerInstance* VirtualControllerRoster::FindInstance(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    VirtualControllerInstance* instance = FindInstanceNoLock(id);
    if (instance != nullptr) instance->AddReference();
    return instance;
}

// Needs the mutex. The pointer comes without a reference and is good only while the mutex is held.
VirtualControllerInstance* VirtualControllerRoster::FindInstanceNoLock(uint32_t id) const {
    for (VirtualControllerInstance* instance : instances) {
        if (instance->id == id) return instance;
    }
    return nullptr;
}

// Needs the mutex. Ids start again at 1 in each roster, so an equal id alone could be an unrelated
// controller; type and name must agree too.
VirtualControllerInstance* VirtualControllerRoster::FindMatchingInstance(
    const VirtualControllerInstance* other) const {
    for (VirtualControllerInstance* instance : instances) {
        if (instance->id == other->id && instance->type == other->type &&
            instance->name == other->name) {
            return instance;
        }
    }
    return nullptr;
}

PString VirtualControllerRoster::GetControllerName(uint32_t id) {
    if (id == 0) return PString("Unspecified Automation");
    std::lock_guard<std::mutex> lock(mutex_);
    VirtualControllerInstance* instance = FindInstanceNoLock(id);
    if (instance == nullptr) return PString("Not found");
    if (instance->owner == nullptr) return instance->name;
    // The owner is read through a plain pointer, so a parameter's local controllers must be
    // removed before it is freed.
    return instance->name + " (in " + instance->owner->name + ")";
}

bool VirtualControllerRoster::HasEditor(uint32_t id) {
    // The controllers with settings of their own are those computed from the passing time.
    return DependsOnPassingTime(id);
}

bool VirtualControllerRoster::DependsOnPassingTime(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    VirtualControllerInstance* instance = FindInstanceNoLock(id);
    if (instance == nullptr) return false;
    const int32_t type = instance->type;
    // The range also takes in 2, a number that the enum leaves out. Macros are excluded because
    // SetMacroValue sets them from outside.
    return (type >= kVirtualControllerLFO && type <= kVirtualControllerPassingTime) ||
           type == kVirtualControllerCustomEnvelope;
}

void VirtualControllerRoster::ShareController(uint32_t id, MIDIParameter* parameter) {
    std::lock_guard<std::mutex> lock(mutex_);
    VirtualControllerInstance* instance = FindInstanceNoLock(id);
    // Once another parameter uses a local controller it belongs to nobody, so removing the former
    // owner no longer removes it. Values do not depend on the owner, so no snapshot is needed.
    if (instance != nullptr && instance->owner != parameter) instance->owner = nullptr;
}

int32_t VirtualControllerRoster::CountInstances() {
    std::lock_guard<std::mutex> lock(mutex_);
    return instances.CountItems();
}

// A start of 0 means the present time. Notes above 127 share the last entry.
void VirtualControllerRoster::OnNoteOn(uint8_t note, uint64_t start) {
    int32_t n = std::min<int32_t>(note, VirtualControllerInstance::kNoteCount - 1);
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t now = start != 0 ? start : StartTimeNow();
    for (VirtualControllerInstance* instance : instances) {
        if (instance->trigger == kTriggerKeyPress) {
            instance->startTimes[n].store(now);
        } else if (instance->trigger == kTriggerKeyRelease) {
            // Cleared while the key is down, so the controller gives 0 until the note-off starts
            // it.
            instance->startTimes[n].store(0);
        } else if (instance->trigger == kTriggerFreeRunning) {
            // The exchange succeeds only on an entry that is still 0: the first note starts a free
            // running controller and later notes leave it running.
            uint64_t expected = 0;
            instance->startTimes[0].compare_exchange_strong(expected, now);
        }
    }
}

// Controllers triggered by the key press keep their start time and run on after the release.
void VirtualControllerRoster::OnNoteOff(uint8_t note, uint64_t start) {
    int32_t n = std::min<int32_t>(note, VirtualControllerInstance::kNoteCount - 1);
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t now = start != 0 ? start : StartTimeNow();
    for (VirtualControllerInstance* instance : instances) {
        if (instance->trigger == kTriggerKeyRelease) instance->startTimes[n].store(now);
    }
}

// Starts the release controllers for all 128 notes, whether or not they were sounding.
void VirtualControllerRoster::OnAllNotesReleased(uint64_t start) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t now = start != 0 ? start : StartTimeNow();
    for (VirtualControllerInstance* instance : instances) {
        if (instance->trigger != kTriggerKeyRelease) continue;
        for (auto& entry : instance->startTimes) entry.store(now);
    }
}

void VirtualControllerRoster::RemoveAllInstances() {
    Edit edit(*this);
    ReleaseAllInstancesLocked();
    // The macros created next have fixed ids, so they use up none of the restarted numbers.
    nextId = 1;
    CreateMissingMacrosLocked();
}

// Moves the instances, macros included, with their references: no count changes. What the stash
// held before is released first.
void VirtualControllerRoster::StashInstances(VirtualControllerStash& stash) {
    Edit edit(*this);
    stash.Drop();
    stash.instances.AddList(instances);
    stash.nextId = nextId;
    instances.MakeEmpty();
    nextId = 1;
}

void VirtualControllerRoster::RestoreInstances(VirtualControllerStash& stash) {
    Edit edit(*this);
    ReleaseAllInstancesLocked();
    instances.AddList(stash.instances);
    nextId = stash.nextId;
    // The references now belong to the list again; left in the stash, they would be released a
    // second time by Drop.
    stash.instances.MakeEmpty();
    stash.nextId = 1;
    // A stash from a roster without macros must not leave a plug-in without them.
    CreateMissingMacrosLocked();
}

// Moves the controllers that have an owner into the list and leaves the shared ones in the stash.
// The caller needs the changes to update assignments: if id 3 is taken and nextId is 8, the
// controller becomes 8 and {3, 8} is added.
void VirtualControllerRoster::AdoptLocalInstances(VirtualControllerStash& stash,
                                                  TArray<VirtualControllerIdChange>& changes) {
    Edit edit(*this);
    stash.instances.RemoveIf([this, &changes](VirtualControllerInstance* instance) {
        if (instance->owner == nullptr) return false;
        const uint32_t was = instance->id;
        // 0 names no controller: an adopted one never keeps it.
        if (instance->id == 0) instance->id = nextId++;
        ClaimIdLocked(instance);
        if (instance->id != was) changes.AddItem({was, instance->id});
        instances.AddItem(instance);
        // Removed from the stash without a Release, as the list takes over its reference.
        return true;
    });
}

// Needs the mutex, and must run before the instance is listed, or it would find itself. Returns
// true if the id was replaced. A free id is kept and nextId moves past it: id 12 with nextId 5
// makes nextId 13.
bool VirtualControllerRoster::ClaimIdLocked(VirtualControllerInstance* instance) {
    if (FindInstanceNoLock(instance->id) != nullptr) {
        instance->id = nextId++;
        return true;
    }
    if (nextId <= instance->id) nextId = instance->id + 1;
    return false;
}

void VirtualControllerRoster::RemoveLocalVCCFor(MIDIParameter* parameter) {
    // Shared controllers have a null owner, so a null parameter would match and remove all of
    // them.
    if (parameter == nullptr) return;
    Edit edit(*this);
    instances.RemoveIf([parameter](VirtualControllerInstance* instance) {
        if (instance->owner != parameter) return false;
        instance->Release();
        return true;
    });
}

void VirtualControllerRoster::Flatten(PBuffer& buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(instances.CountItems());
    // An unspecified controller still writes its type word, so the count agrees with the records.
    for (VirtualControllerInstance* instance : instances) WriteInstance(instance, buffer);
}

// Takes over the whole chunk or nothing, returning 0 or -1. The single Edit publishes at the end,
// so readers in a read scope keep the old controllers meanwhile.
int32_t VirtualControllerRoster::Unflatten(PBuffer& buffer) {
    Edit edit(*this);
    // The records are read into an empty roster; the old controllers come back when the
    // chunk turns out to be corrupt.
    TList<VirtualControllerInstance*> previous;
    // The old references move here and are released only after the last record was read.
    previous.AddList(instances);
    uint32_t previousNextId = nextId;
    instances.MakeEmpty();
    nextId = 1;
    auto fail = [&]() {
        ReleaseAllInstancesLocked();
        instances.AddList(previous);
        nextId = previousNextId;
        CreateMissingMacrosLocked();
        return -1;
    };
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return fail();
    int32_t count = 0;
    if (buffer.Remaining() < 4) return fail();
    buffer.ReadInt32(count);
    // Every record takes at least its type word.
    if (count < 0 || count > buffer.Remaining() / 4) return fail();
    for (int32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        int32_t start = buffer.position;
        if (ReadInstanceLocked(&id, nullptr, buffer) != 0) return fail();
        // A record refused for its trigger stays unread: inside this chunk it is corrupt.
        if (buffer.position == start) return fail();
    }
    for (VirtualControllerInstance* instance : previous) instance->Release();
    CreateMissingMacrosLocked();
    return 0;
}

// The order of the fields must match ReadInstanceLocked. A null or unspecified controller becomes
// a single 0 word, which reads back as no controller.
void VirtualControllerRoster::WriteInstance(const VirtualControllerInstance* instance,
                                            PBuffer& buffer) const {
    if (instance == nullptr || instance->type == kVirtualControllerUnspecified) {
        buffer.WriteInt32(0);
        return;
    }
    buffer.WriteInt32(instance->type);
    buffer.WriteInt32(instance->trigger);
    buffer.WriteInt32(static_cast<int32_t>(instance->id));
    buffer.WritePString(instance->name);
    for (float value : instance->p) buffer.WriteFloat(value);
    buffer.WriteInt32(instance->k);
    buffer.WriteInt32(instance->reserved);
    if (instance->type == kVirtualControllerCustomEnvelope) {
        if (instance->curve != nullptr) {
            instance->curve->Flatten(buffer);
        } else {
            // The reader expects a curve after every custom envelope, so a default one fills the
            // place.
            MultiSegmentCurve().Flatten(buffer);
        }
    }
}

void VirtualControllerRoster::WriteInstanceById(uint32_t id, PBuffer& buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    WriteInstance(FindInstanceNoLock(id), buffer);
}

int32_t VirtualControllerRoster::ReadInstance(uint32_t* id, MIDIParameter* parameter,
                                              PBuffer& buffer) {
    Edit edit(*this);
    return ReadInstanceLocked(id, parameter, buffer);
}

// Needs the mutex. Returns -1 for a corrupt record and 0 otherwise, even if no controller was
// added. *id is written only when the stored id had to be replaced, so the caller sets it
// beforehand.
int32_t VirtualControllerRoster::ReadInstanceLocked(uint32_t* id, MIDIParameter* parameter,
                                                    PBuffer& buffer) {
    int32_t start = buffer.position;
    int32_t type = 0;
    if (buffer.Remaining() < 4) return -1;
    buffer.ReadInt32(type);
    if (type == 0) return 0;
    int32_t trigger = 0;
    buffer.ReadInt32(trigger);
    if (trigger < 0 || trigger > 2) {
        // Not a controller record: its bytes are left for the next reader.
        buffer.position = start;
        return 0;
    }
    // The trigger has been read by now, so 37 of the 41 bytes counted by kMinRecordBytes must be
    // left.
    if (buffer.Remaining() < kMinRecordBytes - 4) return -1;
    auto* instance = new VirtualControllerInstance();
    instance->type = type;
    instance->trigger = trigger;
    int32_t storedId = 0;
    buffer.ReadInt32(storedId);
    instance->id = static_cast<uint32_t>(storedId);
    buffer.ReadPString(instance->name);
    // The name has a variable length, so the room for six settings, k and the reserved word, 32
    // bytes, is checked again. Without an upper limit, the id 4294967295 would wrap nextId to 0.
    if (buffer.Remaining() < 32 || instance->id > kMaxId) {
        instance->Release();
        return -1;
    }
    for (float& value : instance->p) {
        buffer.ReadFloat(value);
        if (!std::isfinite(value)) {
            instance->Release();
            return -1;
        }
    }
    buffer.ReadInt32(instance->k);
    buffer.ReadInt32(instance->reserved);
    if (type == kVirtualControllerCustomEnvelope) {
        instance->curve = new MultiSegmentCurve();
        if (instance->curve->Unflatten(buffer) != 0) {
            // The instance already owns the curve, so this frees both.
            instance->Release();
            return -1;
        }
    }

    if (parameter != nullptr) {
        // While loading is set, a record makes a controller of its own even if an equal one
        // exists.
        if (!loading.load() && FindMatchingInstance(instance) != nullptr) {
            // The assignment keeps its id and uses the controller already there.
            instance->Release();
            return 0;
        }
        instance->owner = parameter;
        // The claim comes first in the condition because it must run even when id is null.
        if (ClaimIdLocked(instance) && id != nullptr) *id = instance->id;
    } else if (nextId <= instance->id) {
        // A shared controller keeps its stored id, and nextId moves past it.
        nextId = instance->id + 1;
    }
    // A record without a name is read to its end, so the buffer stands at the next one, but it is
    // not kept.
    if (!instance->name.IsEmpty() && instance->type != kVirtualControllerUnspecified) {
        instances.AddItem(instance);
    } else {
        instance->Release();
    }
    return 0;
}
