#include "program/ProgramEditor.h"

#include <atomic>
#include <memory>

#include "app/MIDIDeviceManager.h"
#include "app/OrvexApp.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PApplication.h"
#include "base/messaging/PMessage.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/main/OrvexEditor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"
#include "program/ProgramModuleWindows.h"
#include "program/ProgramWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// Kept for the program's life: after the editor has gone it answers nothing.
std::shared_ptr<EditorHandle<OrvexEditor>> gHandle;
std::atomic<EditorHandle<OrvexEditor>*> gHandleForMIDI{nullptr};
// The banks under the data folder's "Presets"; made before the editor, gone after it.
PresetDB* gPresets = nullptr;
// The module presets under the data folder's "Modules", with the same life.
ProcessorPresetDB* gProcessorPresets = nullptr;
// Plays the status line's preview through the engine; made before the editor, gone after
// it and before the engine.
SoundPreviewManager* gPreview = nullptr;

// The preset being edited, as the last state carries it after its sound. A start that
// did not restore the last state's sound (skipped, absent, damaged) begins a new preset on
// the default sound; a restored sound whose record is missing or damaged keeps what it
// loaded with (controllers, volume) under a new record, and the state is kept aside.
void RestorePreset(OrvexApp* app, OrvexEditor* editor) {
    if (!app->SoundFromLastState()) {
        editor->AfterPresetLoaded();
        return;
    }
    const PBuffer& stored = app->LastPresetRecord();
    PBuffer record;
    if (stored.position > 0) record.Borrow(stored.data, stored.position);
    if (!editor->RestoreRecordOfSound(&record)) app->KeepRefusedLastState();
}

void EditorStarted(OrvexApp* app) {
    float displayWidth = 0;
    UIWindowBase* window = ProgramWindowOnceMade(&displayWidth);
    EditorServices services;
    services.engine = app->Engine();
    gPresets = new PresetDB(DataFolderPath() + "/Presets");
    services.presets = gPresets;
    gProcessorPresets =
        new ProcessorPresetDB(DataFolderPath() + "/" + ProcessorPresetDB::kModulesFolder);
    services.processorPresets = gProcessorPresets;
    gPreview = new SoundPreviewManager(app->Engine());
    services.preview = gPreview;
    services.displayWidth = [displayWidth] { return displayWidth; };
    if (window != nullptr) {
        services.moduleWindows = &MakeModuleWindow;
        services.displayBounds = &ModuleDisplayBounds;
    }
    // A first start names the user after this computer.
    services.machineIdentifier = GetMachineIdentifier();
    services.audio = app->Audio();
    services.midi = MIDIDeviceManager::Instance();
    services.testTone = &app->testTone;
    // A child of the application: it goes with it, after the last state was written.
    auto* editor = new OrvexEditor(app, services, window);
    gHandle = editor->Handle();
    gHandleForMIDI.store(gHandle.get());
    RestorePreset(app, editor);
    // The window may be closed meanwhile, on the main thread: its size is read under its lock.
    if (window != nullptr && window->LockWindow()) {
        const PRect bounds = window->Bounds();
        window->UnlockWindow();
        editor->BuildEditorWindow(bounds.Width(), bounds.Height());
    }
}

void EditorMIDI(uint32_t word) {
    OrvexEditor::NoteHook(gHandleForMIDI.load(), word);
}

bool EditorSaveState(PBuffer* state) {
    if (gHandle == nullptr) return false;
    EditorHandle<OrvexEditor>::Hold editor(gHandle.get());
    if (!editor) return false;
    editor->SaveState(state);
    return true;
}

void EditorSaveSettings(OrvexApp* app, PMessage* settings) {
    PRect frame;
    if (ProgramWindowFrame(&frame)) app->SetLastWindowFrame(frame);
    // Before the last state is written: module windows left open keep their places in it.
    if (gHandle != nullptr) {
        EditorHandle<OrvexEditor>::Hold editor(gHandle.get());
        if (editor && editor->Workspace() != nullptr) editor->Workspace()->KeepOwnWindowPlaces();
    }
    if (UIColorManager* colours = UIColorManager::Current()) colours->StoreInSettings(settings);
}

void EditorEnded(OrvexApp*) {
    // The editor went with the application's contexts: the stores it pointed to follow.
    delete gPresets;
    gPresets = nullptr;
    delete gProcessorPresets;
    gProcessorPresets = nullptr;
    delete gPreview;
    gPreview = nullptr;
}

}  // namespace

AppEditorHooks ProgramEditorHooks() {
    AppEditorHooks hooks;
    hooks.started = &EditorStarted;
    hooks.midi = &EditorMIDI;
    hooks.saveState = &EditorSaveState;
    hooks.saveSettings = &EditorSaveSettings;
    hooks.ended = &EditorEnded;
    return hooks;
}
