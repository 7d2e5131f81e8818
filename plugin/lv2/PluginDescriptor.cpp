// The LV2 entry of the plug-in: its descriptor, the state interface and the inspection
// interface, each a thin call into OrvexPlugin.

#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

#include "app/OrvexPluginUnit.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "plugin/PluginSharedServices.h"
#include "plugin/lv2/OrvexPlugin.h"
#include "plugin/lv2/PluginInspection.h"
#include "plugin/lv2/PluginURIs.h"

namespace {

OrvexPlugin* Of(LV2_Handle instance) {
    return static_cast<OrvexPlugin*>(instance);
}

// Null covers two cases, an instance whose SDL video did not start and so has no unit, and a unit
// without an engine. Callers test the result before they use it.
SoundManager* EngineOf(LV2_Handle instance) {
    OrvexPluginUnit* unit = Of(instance)->Unit();
    return unit != nullptr ? unit->Engine() : nullptr;
}

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
    // Written as a negation so that a NaN rate is refused too, along with 0 and negative rates.
    if (map == nullptr || !(rate > 0)) return nullptr;
    // An instance that could not get its unit is still returned here: it runs silent and keeps the
    // project's state. Null comes back only when the object's own memory cannot be had.
    return new (std::nothrow) OrvexPlugin(rate, map);
}

void ConnectPort(LV2_Handle instance, uint32_t port, void* data) {
    Of(instance)->Connect(port, data);
}

void Activate(LV2_Handle instance) {
    Of(instance)->Activate();
}

void Run(LV2_Handle instance, uint32_t frames) {
    Of(instance)->Run(frames);
}

// Nothing stops here; notes still held are released by the next Activate.
void Deactivate(LV2_Handle) {}

void ForgetWatchedEngine(SoundManager* engine);

void Cleanup(LV2_Handle instance) {
    // Must come before the delete, because the engine is reached through the unit that the
    // destructor frees. A slot left behind would make a later engine at the same address look
    // already watched, and it would get no hook.
    if (SoundManager* engine = EngineOf(instance)) ForgetWatchedEngine(engine);
    delete Of(instance);
}

LV2_State_Status SaveState(LV2_Handle instance, LV2_State_Store_Function store,
                           LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
    return Of(instance)->Save(store, handle);
}

LV2_State_Status RestoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
    return Of(instance)->Restore(retrieve, handle);
}

// Static, as the host keeps the pointer ExtensionData gives it.
const LV2_State_Interface kStateInterface = {&SaveState, &RestoreState};

// A hook the engine runs for every word its MIDI input is handed.
std::atomic<uint32_t>* LastWordOf(SoundManager* engine);

// The context is the word of a gWatched slot, which lives as long as the library is loaded. A
// single atomic store keeps the hook fit for the audio thread, where Run hands its MIDI over.
int32_t KeepLastWord(void* context, uint32_t word) {
    static_cast<std::atomic<uint32_t>*>(context)->store(word);
    return 0;
}

// One watched word per engine, kept with the engine's own hook list: a plain table is
// enough for the few instances a test makes.
struct WatchedEngine {
    // Null marks a free slot. Watching claims it and cleanup frees it, both by
    // compare-and-exchange.
    std::atomic<SoundManager*> engine{nullptr};
    std::atomic<uint32_t> word{0};
};
// With all 16 slots taken, a further engine gets no hook and its last word reads as 0.
WatchedEngine gWatched[16];

std::atomic<uint32_t>* LastWordOf(SoundManager* engine) {
    for (WatchedEngine& watched : gWatched) {
        if (watched.engine.load() == engine) return &watched.word;
    }
    return nullptr;
}

void ForgetWatchedEngine(SoundManager* engine) {
    for (WatchedEngine& watched : gWatched) {
        // A failed exchange writes the slot's own value into expected, so it is set afresh for
        // each slot. The word stays as it was, since the next claim clears it.
        SoundManager* expected = engine;
        watched.engine.compare_exchange_strong(expected, nullptr);
    }
}

// The initializers are matched to the struct's members by position alone: a lambda added or moved
// here needs the same change in VorlPluginInspection. None captures anything, which lets each
// convert to a plain function pointer.
const VorlPluginInspection kInspection = {
    [](LV2_Handle instance) { return EngineOf(instance) != nullptr; },
    [](LV2_Handle instance) {
        SoundManager* engine = EngineOf(instance);
        return engine != nullptr ? engine->GetTempo() : 0.0f;
    },
    [](LV2_Handle instance, int32_t index) {
        SoundManager* engine = EngineOf(instance);
        // The index comes straight from the caller and macroValues is read without another check,
        // so 0 to kMacroCount - 1 pass and anything else answers 0.
        if (engine == nullptr || index < 0 || index >= VirtualControllerInstance::kMacroCount)
            return 0.0f;
        return engine->GetVirtualControllerRoster()->macroValues[index].load();
    },
    [](LV2_Handle instance) {
        SoundManager* engine = EngineOf(instance);
        return engine != nullptr && engine->HasClipped();
    },
    [](LV2_Handle instance, int32_t index) {
        SoundManager* engine = EngineOf(instance);
        return engine != nullptr ? engine->GetPeakHold(index) : 0.0f;
    },
    [](LV2_Handle instance) {
        SoundManager* engine = EngineOf(instance);
        // Watching twice must not add a second hook, so an engine already in the table is left
        // alone.
        if (engine == nullptr || LastWordOf(engine) != nullptr) return;
        for (WatchedEngine& watched : gWatched) {
            SoundManager* none = nullptr;
            // The exchange claims the slot in one step, so two callers cannot both take it. The
            // word is cleared before the hook is added; the other way round, a message arriving in
            // between would be wiped.
            if (watched.engine.compare_exchange_strong(none, engine)) {
                // The slot may have watched an engine that went.
                watched.word.store(0);
                engine->AddMIDIInputHook(&KeepLastWord, &watched.word);
                return;
            }
        }
    },
    [](LV2_Handle instance) {
        std::atomic<uint32_t>* word = LastWordOf(EngineOf(instance));
        return word != nullptr ? word->load() : 0u;
    },
    [](LV2_Handle instance) { return static_cast<const void*>(Of(instance)->Application()); },
    [] { return PluginSharedServices::ApplicationHolders(); },
    [] { return PluginSharedServices::VideoHolders(); },
    [](LV2_Handle instance) {
        SoundManager* engine = EngineOf(instance);
        return engine != nullptr ? engine->CountMIDIInputHooks() : 0;
    },
};

const void* ExtensionData(const char* uri) {
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kStateInterface;
    if (std::strcmp(uri, VORL_LV2_INSPECTION_URI) == 0) return &kInspection;
    return nullptr;
}

const LV2_Descriptor kDescriptor = {VORL_LV2_URI, &Instantiate, &ConnectPort, &Activate,
                                    &Run,         &Deactivate,  &Cleanup,     &ExtensionData};

}  // namespace

// A host counts up from index 0 until it gets null, so this library offers one plug-in.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
