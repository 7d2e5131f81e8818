/*
 * Ties the settings, the preset databases, the screens and the window together for one editor and
 * passes events between them. The constructor builds the screens and hands them callbacks into the
 * editor, then reads the stored settings and applies them to the engine and the display. Calls
 * from other threads, such as note hooks, jobs and the preset download, come in through a shared
 * handle that stops answering once the editor closes. What they have to show is posted to the
 * window as a message and handled in FilterWindowMessage. Closing runs in a fixed order: outside
 * calls end first, then the window is emptied, and the settings are written last.
 */
#include "editor/main/OrvexEditor.h"

#include <utility>

#include "base/messaging/PMessage.h"
#include "editor/context/AsyncJob.h"
#include "editor/context/EditorWindowHooks.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/main/AboutTab.h"
#include "editor/main/AudioTab.h"
#include "editor/main/ControllersPage.h"
#include "editor/main/GenerationPanel.h"
#include "editor/main/InfoRefresh.h"
#include "editor/main/MIDITab.h"
#include "editor/main/MiscellaneousTab.h"
#include "editor/main/PresetBrowser.h"
#include "editor/main/PresetFiling.h"
#include "editor/main/PresetProperties.h"
#include "editor/main/StatusLine.h"
#include "editor/main/TuningTab.h"
#include "editor/main/UserInterfaceTab.h"
#include "editor/main/VoicingPanel.h"
#include "editor/main/WelcomePanel.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

// The services may lack either preset database. The editor then makes its own with an empty path
// and uses that; otherwise the own pointer stays null, so a database lent by the caller is never
// deleted here.
OrvexEditor::OrvexEditor(Context* parent, const EditorServices& services, UIWindowBase* window)
    : Context(parent, "Editor", false),
      engine_(services.engine),
      midiStartsInfoRefresh_(services.midiStartsInfoRefresh),
      preview_(services.preview),
      window_(window),
      windowLife_(window),
      ownPresets_(services.presets == nullptr ? std::make_unique<PresetDB>(PString()) : nullptr),
      presets_(services.presets != nullptr ? services.presets : ownPresets_.get()),
      ownProcessorPresets_(services.processorPresets == nullptr
                               ? std::make_unique<ProcessorPresetDB>(PString())
                               : nullptr),
      processorPresets_(services.processorPresets != nullptr ? services.processorPresets
                                                             : ownProcessorPresets_.get()),
      record_(settings_, engine_, presets_, *this),
      displayWidth_(services.displayWidth),
      moduleWindows_(services.moduleWindows),
      displayBounds_(services.displayBounds),
      preferences_(this, settings_, HelpModeHandler{this}),
      handle_(std::make_shared<EditorHandle<OrvexEditor>>(this)),
      liveMode_(engine_, &settings_.autoEnableLiveMode, [this](uint32_t what) {
          // The rule runs on the MIDI thread, so it only posts its code here; the panels are
          // switched when FilterWindowMessage receives it.
          if (window_ != nullptr) window_->PostMessage(what);
      }) {
    // The screens reach the editor only through its contexts; the window builds them in.
    screens_.audio = std::make_unique<AudioTab>(*this, Parent(), services.audio, services.testTone);
    screens_.midi = std::make_unique<MIDITab>(*this, Parent(), services.midi);
    screens_.tuning = std::make_unique<TuningTab>(*this);
    screens_.miscellaneous = std::make_unique<MiscellaneousTab>(*this);
    screens_.userInterface = std::make_unique<UserInterfaceTab>(*this);
    screens_.about = std::make_unique<AboutTab>(
        *this, *this, Parent() != nullptr && PString(Parent()->Name()) == "app", closing_);
    screens_.controllers = std::make_unique<ControllersPage>(*this);
    screens_.generation = std::make_unique<GenerationPanel>(*this, *this);
    // The workspace is looked up when the callback runs, not when it is made, since it may not
    // exist yet.
    screens_.welcome = std::make_unique<WelcomePanel>(*this, [this] {
        if (workspace_ != nullptr) workspace_->ShowHints();
    });
    // The preset panel's save buttons save through the browser's steps.
    PresetPanelActions presetActions;
    presetActions.saveAsNew = [this](UIButton* button) { SaveAsNewPresetClicked(button); };
    presetActions.save = [this](UIButton* button) { SavePresetClicked(button); };
    presetActions.openVoicing = [this](UIElement* source) { OpenVoicingPanel(source); };
    // The status line is made further down, so this callback must not run during construction. Its
    // name label is also null until that line has been built.
    presetActions.nameChanged = [this] {
        if (screens_.statusLine->Parts().presetName != nullptr)
            screens_.statusLine->Parts().presetName->SetLabel(record_.Current().name.String(),
                                                              true);
    };
    screens_.presetPanel =
        std::make_unique<PresetProperties>(*this, *this, std::move(presetActions));
    screens_.voicing = std::make_unique<VoicingPanel>(*this, *this);
    // The preset rows load, show and delete presets through the editor's steps.
    PresetBrowserActions browserActions;
    browserActions.presetListEvent = [this](Publisher* list, uint32_t bits, void* data,
                                            int32_t index) {
        OnPresetListEvent(list, bits, data, index);
    };
    browserActions.deletePreset = [this](SynthPreset* preset) { DeletePresetClicked(preset); };
    screens_.browser = std::make_unique<PresetBrowser>(*this, presets_, std::move(browserActions));
    // Filing takes references to the browser and the preset panel, so both must have been made
    // before it.
    filing_ = std::make_unique<PresetFiling>(window_, engine_, settings_, presets_, record_, *this,
                                             *screens_.browser, *screens_.presetPanel);
    StatusLineActions statusActions;
    statusActions.openPresetPanel = [this](UIButton* button) { OpenPresetPanel(button); };
    // Through the message, as the other ways to the generation panel go.
    statusActions.openGeneration = [this] {
        PMessage open(kWhatGeneratePreset);
        SendToEditor(&open);
    };
    statusActions.generateRandomPreset = [this] { GenerateRandomPreset(); };
    // A host sets a plug-in's tempo.
    const bool hostTempo = Root() != nullptr && PString(Root()->Name()) == "plugin";
    screens_.statusLine =
        std::make_unique<StatusLine>(*this, *this, preview_, hostTempo, std::move(statusActions));
    // The Context read its settings before the bindings existed.
    ReadFromContext(this);
    // The settings must be read before the steps below, which pass them on to the engine, the
    // preview and the display.
    settings_.ReadRecords(this, services.machineIdentifier);
    // A stored resolution of 0 or less is not passed on, and the engine keeps the block size it
    // has.
    if (engine_ != nullptr && settings_.renderingGranularity > 0)
        engine_->subBlockSize.store(settings_.renderingGranularity);
    if (preview_ != nullptr) {
        // The preview is given the addresses of the settings' own fields, which is why the
        // destructor stops it while the settings still exist.
        preview_->SetSelection(reinterpret_cast<uint8_t*>(&settings_.previewMode),
                               reinterpret_cast<uint8_t*>(settings_.previewNotes));
    }
    shared_.ApplyDisplaySettings();
    shared_.ApplyHttpsSettings();
    // Called on the download's thread: the window hears of it on its own.
    screens_.browser->StartOnlinePresets([handle = handle_](bool loaded) {
        // The callback owns a share of the handle, so the handle itself is still there when a
        // download ends after the editor has gone. The hold is then empty and the result is
        // dropped; otherwise the hold keeps the editor from going while the message is posted.
        EditorHandle<OrvexEditor>::Hold editor(handle.get());
        if (!editor) return;
        uint32_t what = loaded ? kWhatOnlinePresets : kWhatOnlinePresetsFailed;
        editor->windowLife_.Visit([what](UIWindowBase* window) { window->PostMessage(what); });
    });
    for (PreferenceCollectionItem* item :
         {&preferences_.useDbForAmplitude, &preferences_.dbForMaximumAmplitude,
          &preferences_.numberOfDecibelsToDisplay}) {
        // These three items change how decibel values are displayed, so a change to one of them
        // applies the display settings again at once.
        item->handler = [this](int) { shared_.ApplyDisplaySettings(); };
    }
}

// Cuts the editor off from other threads before any part of it is taken down. The closing flag is
// set first, so that code watching it can tell while the handle is still being cleared.
void OrvexEditor::EndOutsideCalls() {
    closing_.store(true);
    // From here no note hook or job reaches the editor, and none is inside it.
    handle_->Clear();
    // This removes the refresh timer and its MIDI hook. A refresh already under way may still
    // finish, but by now the handle no longer gives it the editor.
    infoRefresh_.reset();
}

// The order matters: first the callers on other threads are shut out, then the module windows, the
// preview and the window's contents go, and only then are the settings written.
OrvexEditor::~OrvexEditor() {
    EndOutsideCalls();
    // A module window left open would close after the sound its rows reach has gone.
    if (workspace_ != nullptr) workspace_->CloseOwnWindows();
    if (preview_ != nullptr) preview_->Stop();
    windowLife_.Visit([this](UIWindowBase* window) {
        // With several base classes the EditorContext address can differ from that of the
        // OrvexEditor, so the conversion is made before the pointer is passed as the handlers'
        // context.
        EditorContext* context = this;
        window->RemoveMessageHandler(kWhatAny, &EditorMessageHandler, context);
        window->RemoveMessageHandler(kWhatQuitRequest, &EditorQuitRequestHandler, context);
        if (window->LockWindow()) {
            window->CloseAllLayers();
            if (window->RootElement() != nullptr) {
                // A plain text takes the root's place, so the window no longer shows elements
                // whose handlers point into this editor.
                window->SetRootElement(UIString::UIStringPlain("Closing...", false), false, true,
                                       false);
            }
            window->UnlockWindow();
        }
    });
    // The records and display settings have to be stored before WriteToContext, or the context
    // would be written without their latest values.
    settings_.StoreRecords(this);
    shared_.StoreDisplaySettings();
    WriteToContext(this);
}

// Runs on the thread that delivers the note, with the handle as its context, so a call that comes
// after closing finds no editor and returns.
void OrvexEditor::NoteHook(void* handle, uint32_t word) {
    EditorHandle<OrvexEditor>::Hold editor(static_cast<EditorHandle<OrvexEditor>*>(handle));
    if (!editor) return;
    // The mask removes the channel: a status byte of 0x93 becomes 0x90 and counts as a note-on,
    // 0x85 becomes 0x80 and counts as a note-off. Velocity is not looked at, so a note-on of
    // velocity 0 goes to NoteOnHook too.
    const uint32_t status = word & 0xF0;
    if (status == 0x90) editor->NoteOnHook(word);
    if (status == 0x80) editor->NoteOffHook(word);
}

void OrvexEditor::SaveEditorSettings(PMessage* target) {
    SaveSettings(target);
}

void OrvexEditor::WillSaveSettings() {
    // Every save carries them, not only the last one at quit.
    settings_.StoreRecords(this);
    shared_.StoreDisplaySettings();
}

// The job captures the handle and not the editor, and is skipped if the editor has gone before it
// starts. The result is that of StartAsyncJob and does not tell whether the job found its editor.
// Since closing waits for a hold in use, a long job delays it.
bool OrvexEditor::StartEditorJob(std::function<void(EditorContext&)> job, int32_t priority) {
    std::shared_ptr<EditorHandle<OrvexEditor>> handle = handle_;
    return StartAsyncJob(
        [handle, job = std::move(job)] {
            EditorHandle<OrvexEditor>::Hold editor(handle.get());
            if (editor) job(*editor.Get());
        },
        priority);
}

// Gives other code a function that may outlive the editor: it runs the call while holding the
// editor and answers true, or answers false without running it once the editor has gone.
EditorContext::EditorReach OrvexEditor::Reach() {
    return [handle = handle_](const std::function<void()>& call) {
        EditorHandle<OrvexEditor>::Hold editor(handle.get());
        if (editor) call();
        return static_cast<bool>(editor);
    };
}

// Answers false only for a null message; a code it does not know is answered with true as well.
bool OrvexEditor::MessageReceived(PMessage* message) {
    if (message == nullptr) return false;
    switch (message->what) {
        case kWhatShowPresets:
            SelectPage(kPagePresets);
            return true;
        case kWhatDeleteProcessor: {
            // The pointer comes untyped and is cast without a check, so the sender must store
            // exactly a UIPartialProcessor pointer under "uiprocessor". Without that field nothing
            // is removed.
            void* box = nullptr;
            if (workspace_ != nullptr && message->FindPointer("uiprocessor", &box) == 0)
                workspace_->RemoveModule(static_cast<UIPartialProcessor*>(box));
            return true;
        }
        case kWhatStandardSound:
            StartStandardSound();
            return true;
        case kWhatGeneratePreset:
            OpenPresetGenerationPanel(screens_.statusLine->Parts().generate);
            return true;
        default:
            return true;
    }
}

// Acts on some window messages but answers true for all of them, null and handled ones included.
bool OrvexEditor::FilterWindowMessage(PMessage* message) {
    if (message == nullptr) return true;
    switch (message->what) {
        case kWhatMPE: {
            // A message without "channels" leaves this at 0 and is shown as MPE disabled.
            int32_t channels = 0;
            message->FindInt32("channels", &channels);
            // The formatted string is a temporary that lives until this call ends, so its
            // characters can be passed directly. With 15 channels the line reads "MPE enabled (15
            // channels)".
            screens_.statusLine->ShowStatusHelp(
                channels != 0 ? PString::Format("MPE enabled (%d channels)", channels).String()
                              : "MPE disabled");
            break;
        }
        case kWhatKeyDown: {
            int32_t key = 0, modifiers = 0;
            message->FindInt32("key", &key);
            message->FindInt32("modifiers", &modifiers);
            // Both low modifier bits must be set, and others are ignored: 3 and 7 pass, 1 and 2 do
            // not.
            if (key == kKeyF10 && (modifiers & 3) == 3) {
                settings_.allowShowingExpertSettings = settings_.allowShowingExpertSettings ? 0 : 1;
                UIWindowBase::ShowInfoMessage(window_,
                                              settings_.allowShowingExpertSettings
                                                  ? "Expert settings enabled (after restart)"
                                                  : "Expert settings disabled (after restart)",
                                              nullptr, true);
            } else if (key == kKeyEscape && window_ != nullptr && window_->LockWindow()) {
                // The lock is the last part of the condition, so this runs only when it was
                // obtained and the unlock below matches it.
                window_->CloseTopLayer(true);
                window_->UnlockWindow();
            }
            break;
        }
        case kWhatOnlinePresets:
        case kWhatOnlinePresetsFailed:
            screens_.browser->OnlinePresetsArrived(message->what == kWhatOnlinePresets);
            break;
        case LiveModeRule::kWhatLive:
            SetPanelsLive(true);
            break;
        case LiveModeRule::kWhatLiveOff:
            // A note that started meanwhile took the leave back: the panels stay live.
            if (liveMode_.TakeLeavePending()) SetPanelsLive(false);
            break;
        default:
            break;
    }
    return true;
}

// The state is remembered even when there is no workspace to switch.
void OrvexEditor::SetPanelsLive(bool live) {
    panelsLive_ = live;
    if (workspace_ != nullptr) workspace_->SetLiveMode(live);
}

// The edited sound is the one on channel 0; without an engine or that channel the answer is null.
// No lock or reference is taken here, so the pointer holds only as long as the channel keeps that
// sound.
Sound* OrvexEditor::EditedSound() const {
    SoundChannel* channel = engine_ != nullptr ? engine_->FindChannel(0) : nullptr;
    return channel != nullptr ? channel->sound : nullptr;
}
