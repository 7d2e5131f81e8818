#include "app/AppEditorHooks.h"

#include <atomic>

namespace {

// Read on the MIDI thread while the program may set them: each hook is its own atomic.
std::atomic<void (*)(OrvexApp*)> gStarted{nullptr};
std::atomic<void (*)(uint32_t)> gMidi{nullptr};
std::atomic<bool (*)(PBuffer*)> gSaveState{nullptr};
std::atomic<void (*)(OrvexApp*, PMessage*)> gSaveSettings{nullptr};
std::atomic<void (*)(OrvexApp*)> gEnded{nullptr};

}  // namespace

void SetAppEditorHooks(const AppEditorHooks& hooks) {
    gStarted.store(hooks.started);
    gMidi.store(hooks.midi);
    gSaveState.store(hooks.saveState);
    gSaveSettings.store(hooks.saveSettings);
    gEnded.store(hooks.ended);
}

AppEditorHooks CurrentAppEditorHooks() {
    AppEditorHooks hooks;
    hooks.started = gStarted.load();
    hooks.midi = gMidi.load();
    hooks.saveState = gSaveState.load();
    hooks.saveSettings = gSaveSettings.load();
    hooks.ended = gEnded.load();
    return hooks;
}
