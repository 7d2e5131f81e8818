#include "program/ProgramEditor.h"

#include <atomic>
#include <memory>

#include "app/OrvexApp.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/main/OrvexEditor.h"
#include "program/ProgramWindow.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// Kept for the program's life: after the editor has gone it answers nothing.
std::shared_ptr<EditorHandle<OrvexEditor>> gHandle;
std::atomic<EditorHandle<OrvexEditor>*> gHandleForMIDI{nullptr};

void EditorStarted(OrvexApp* app) {
    float displayWidth = 0;
    UIWindowBase* window = ProgramWindowOnceMade(&displayWidth);
    EditorServices services;
    services.engine = app->Engine();
    services.displayWidth = [displayWidth] { return displayWidth; };
    // A first start names the user after this computer.
    services.machineIdentifier = GetMachineIdentifier();
    // A child of the application: it goes with it, after the last state was written.
    auto* editor = new OrvexEditor(app, services, window);
    gHandle = editor->Handle();
    gHandleForMIDI.store(gHandle.get());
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

}  // namespace

AppEditorHooks ProgramEditorHooks() {
    AppEditorHooks hooks;
    hooks.started = &EditorStarted;
    hooks.midi = &EditorMIDI;
    return hooks;
}
