#include "plugin/PluginEditor.h"

#include "app/OrvexPluginUnit.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PApplication.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/main/InfoRefresh.h"
#include "editor/main/OrvexEditor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "plugin/lv2/OrvexPlugin.h"
#include "ui/core/platform/SDLEventLoop.h"
#include "ui/core/platform/SDLForeignParent.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {

constexpr const char* kEditorWindowName = "Plug-in Editor";
// Passes of the event loop a closing window gets to go (each is quick; the window is gone
// after the first one in practice).
constexpr int32_t kClosingPasses = 20;

}  // namespace

PluginEditor::PluginEditor(OrvexPlugin* plugin, void* parent,
                           std::function<void(int32_t, int32_t)> resizeHost)
    : plugin_(plugin), resizeHost_(std::move(resizeHost)) {
    OrvexPluginUnit* unit = plugin_->Unit();
    PApplication* app = plugin_->Application();
    if (unit == nullptr || unit->Engine() == nullptr || app == nullptr || parent == nullptr) return;
    // A host that asks for a second editor of the instance gets none: both would write the
    // one preset record of its state.
    if (!plugin_->TakeEditorSlot()) return;
    holdsSlot_ = true;
    // The host's user-interface thread is the toolkit's main thread: windows are made,
    // changed and destroyed on it, in its idle calls.
    SetSDLMainThread();
    InstallSDLEventLoop();
    const int32_t width = static_cast<int32_t>(unit->lastWindowWidth);
    const int32_t height = static_cast<int32_t>(unit->lastWindowHeight);
    window_ = new UIWindowSDL(PRect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                              kEditorWindowName, kEditorWindowName, kLookDocument, 0, parent, app);
    if (!window_->HasSDLWindow()) {
        // A window that never ran has no loop to delete it: it goes here, out of the
        // window list too.
        window_->Quit();
        delete window_;
        window_ = nullptr;
        plugin_->FreeEditorSlot();
        holdsSlot_ = false;
        return;
    }
    window_->SetInitialSize(static_cast<float>(width), static_cast<float>(height));
    window_->PerformPendingLayouts();
    window_->Run();
    // Sizes taken inside the editor (its resize grip) reach the host.
    window_->SetSizeCallback([this](int32_t w, int32_t h) {
        if (resizeHost_) resizeHost_(w, h);
    });
    OpenEditor();
    if (resizeHost_) resizeHost_(width, height);
    PumpSDLEvents(app);
}

PluginEditor::~PluginEditor() {
    CloseEditor();
}

void PluginEditor::OpenEditor() {
    OrvexPluginUnit* unit = plugin_->Unit();
    EditorServices services;
    services.engine = unit->Engine();
    services.preview = unit->Preview();
    presets_ = new PresetDB(DataFolderPath() + "/Presets");
    services.presets = presets_;
    processorPresets_ =
        new ProcessorPresetDB(DataFolderPath() + "/" + ProcessorPresetDB::kModulesFolder);
    services.processorPresets = processorPresets_;
    services.machineIdentifier = GetMachineIdentifier();
    // The host's MIDI reaches the engine on its audio thread: the info line's refreshing
    // starts from the idle calls instead (see TakeLiveRequests).
    services.midiStartsInfoRefresh = false;
    editor_ = new OrvexEditor(unit, services, window_);
    handle_ = editor_->Handle();
    // The preset record the unit's state brought, or a new preset on the sound it plays.
    // A copy: the host may load a state on another thread meanwhile.
    if (PBuffer record; unit->CopyStoredRecord(record)) {
        record.size = record.position;
        record.position = 0;
        editor_->RestoreRecordOfSound(&record);
    } else {
        editor_->AfterPresetLoaded();
    }
    const PRect bounds = window_->Bounds();
    editor_->BuildEditorWindow(bounds.Width(), bounds.Height());

    // The host saves and loads on any thread: what the editor's handlers change (its
    // record, its workspace) is read and replaced under the window lock, which they run
    // under. The unit calls these under its state lock, which nothing here holds while it
    // takes the window lock.
    OrvexPluginUnit::EditorSide side;
    side.writeRecord = [this](PBuffer& buffer) {
        const bool locked = window_->LockWindow();
        editor_->SaveState(&buffer);
        if (locked) window_->UnlockWindow();
    };
    side.willLoad = [this] {
        if (window_->LockWindow()) {
            editor_->ClearWorkspace();
            window_->UnlockWindow();
        }
    };
    side.loaded = [this](bool accepted, PBuffer& stored) {
        const bool locked = window_->LockWindow();
        if (accepted) {
            PBuffer record;
            if (stored.position > 0) record.Borrow(stored.data, stored.position);
            editor_->RestoreRecordOfSound(&record);
        }
        // The workspace shows the sound that plays now, replaced or not.
        SoundManager* engine = plugin_->Unit()->Engine();
        SoundChannel* channel = engine->FindChannel(0);
        if (locked && editor_->Workspace() != nullptr && channel != nullptr &&
            channel->sound != nullptr)
            editor_->Workspace()->SetSound(channel->sound);
        if (locked) window_->UnlockWindow();
    };
    unit->SetEditorSide(std::move(side));
}

void PluginEditor::CloseEditor() {
    if (window_ == nullptr) return;
    OrvexPluginUnit* unit = plugin_->Unit();
    // The record the editor leaves stays in the unit's state; no save reaches the editor
    // after this.
    unit->EndEditorSide();
    const PRect bounds = window_->Bounds();
    unit->lastWindowWidth = bounds.Width();
    unit->lastWindowHeight = bounds.Height();
    delete editor_;
    editor_ = nullptr;
    handle_.reset();
    delete presets_;
    presets_ = nullptr;
    delete processorPresets_;
    processorPresets_ = nullptr;
    UIWindowSDL* window = window_;
    window_ = nullptr;
    window->Quit();
    for (int32_t pass = 0; pass < kClosingPasses && IsLiveSDLWindow(window); ++pass)
        PumpSDLEvents(plugin_->Application());
    if (holdsSlot_) plugin_->FreeEditorSlot();
    holdsSlot_ = false;
}

uintptr_t PluginEditor::NativeWindow() const {
    return window_ != nullptr ? NativeX11Window(window_->SDLWindow()) : 0;
}

void PluginEditor::TakeLiveRequests() {
    const uint32_t requests = plugin_->TakeLiveRequests();
    if (requests == 0) return;
    // The rule counts voices under the engine's locks and posts to the window: here, not
    // on the audio thread.
    EditorHandle<OrvexEditor>::Hold editor(handle_.get());
    if (!editor) return;
    // What sounds may have changed: the info line refreshes again.
    if (InfoRefresh* refresh = editor->InfoRefresher()) refresh->Start();
    if (requests & OrvexPlugin::kLiveNoteOn) editor->NoteOnHook(plugin_->LastNoteOnWord());
    if (requests & OrvexPlugin::kLiveNoteOff) editor->NoteOffHook(0x80);
}

void PluginEditor::Idle() {
    if (window_ == nullptr) return;
    TakeLiveRequests();
    PumpSDLEvents(plugin_->Application());
}

void PluginEditor::ParentResized(int32_t width, int32_t height) {
    if (window_ == nullptr || width <= 0 || height <= 0) return;
    window_->ResizeTo(static_cast<float>(width), static_cast<float>(height));
    PumpSDLEvents(plugin_->Application());
}
