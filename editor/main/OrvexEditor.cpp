#include "editor/main/OrvexEditor.h"

#include <utility>

#include "base/messaging/PMessage.h"
#include "editor/context/AsyncJob.h"
#include "editor/context/EditorWindowHooks.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIString.h"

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
      current_(std::make_unique<SynthPreset>()),
      displayWidth_(services.displayWidth),
      moduleWindows_(services.moduleWindows),
      displayBounds_(services.displayBounds),
      preferences_(this, settings_, HelpModeHandler{this}),
      handle_(std::make_shared<EditorHandle<OrvexEditor>>(this)),
      liveMode_(engine_, &settings_.autoEnableLiveMode, [this](uint32_t what) {
          if (window_ != nullptr) window_->PostMessage(what);
      }) {
    // The preset panel's save buttons save through the browser's steps.
    presetPanelSave_.saveAsNew = [this](UIButton* button) { SaveAsNewPresetClicked(button); };
    presetPanelSave_.save = [this](UIButton* button) { SavePresetClicked(button); };
    audioMIDIPanel_.audio = services.audio;
    audioMIDIPanel_.midi = services.midi;
    audioMIDIPanel_.testTone = services.testTone;
    // The Context read its settings before the bindings existed.
    ReadFromContext(this);
    settings_.ReadRecords(this, services.machineIdentifier);
    if (engine_ != nullptr && settings_.renderingGranularity > 0)
        engine_->subBlockSize.store(settings_.renderingGranularity);
    if (preview_ != nullptr) {
        preview_->SetSelection(reinterpret_cast<uint8_t*>(&settings_.previewMode),
                               reinterpret_cast<uint8_t*>(settings_.previewNotes));
    }
    ApplyDisplaySettings();
    ApplyHttpsSettings();
    StartOnlinePresets();
    for (PreferenceCollectionItem* item :
         {&preferences_.useDbForAmplitude, &preferences_.dbForMaximumAmplitude,
          &preferences_.numberOfDecibelsToDisplay}) {
        item->handler = [this](int) { ApplyDisplaySettings(); };
    }
}

void OrvexEditor::ApplyDisplaySettings() {
    // Any nonzero value shows decibels, the -1 of a first start too; the settings page
    // offers "No" 0 and "Yes" 1, so it is shown (and stored) as 1.
    if (EditorSettings::useDbForAmplitude != 0) EditorSettings::useDbForAmplitude = 1;
    SpectrumDisplayOptions options;
    options.useDecibels = EditorSettings::useDbForAmplitude != 0;
    options.maximumDecibels = EditorSettings::dbForMaximumAmplitude;
    options.decibelRange = EditorSettings::numberOfDecibelsToDisplay;
    options.useDegrees = EditorSettings::useDegreesForLabels != 0;
    SetSpectrumDisplayOptions(options);
}

void OrvexEditor::StoreDisplaySettings() {
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    EditorSettings::useDbForAmplitude = options.useDecibels ? 1 : 0;
    EditorSettings::dbForMaximumAmplitude = options.maximumDecibels;
    EditorSettings::numberOfDecibelsToDisplay = options.decibelRange;
    EditorSettings::useDegreesForLabels = options.useDegrees ? 1 : 0;
}

OrvexEditor::~OrvexEditor() {
    closing_.store(true);
    // From here no note hook or job reaches the editor, and none is inside it.
    handle_->Clear();
    if (preview_ != nullptr) preview_->Stop();
    infoRefresh_.reset();
    windowLife_.Visit([this](UIWindowBase* window) {
        EditorContext* context = this;
        window->RemoveMessageHandler(kWhatAny, &EditorMessageHandler, context);
        window->RemoveMessageHandler(kWhatQuitRequest, &EditorQuitRequestHandler, context);
        if (window->LockWindow()) {
            window->CloseAllLayers();
            if (window->RootElement() != nullptr) {
                window->SetRootElement(UIString::UIStringPlain("Closing...", false), false, true,
                                       false);
            }
            window->UnlockWindow();
        }
    });
    settings_.StoreRecords(this);
    StoreDisplaySettings();
    WriteToContext(this);
}

void OrvexEditor::NoteHook(void* handle, uint32_t word) {
    EditorHandle<OrvexEditor>::Hold editor(static_cast<EditorHandle<OrvexEditor>*>(handle));
    if (!editor) return;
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
    StoreDisplaySettings();
}

bool OrvexEditor::StartEditorJob(std::function<void(EditorContext&)> job, int32_t priority) {
    std::shared_ptr<EditorHandle<OrvexEditor>> handle = handle_;
    return StartAsyncJob(
        [handle, job = std::move(job)] {
            EditorHandle<OrvexEditor>::Hold editor(handle.get());
            if (editor) job(*editor.Get());
        },
        priority);
}

bool OrvexEditor::MessageReceived(PMessage* message) {
    if (message == nullptr) return false;
    switch (message->what) {
        case kWhatShowPresets:
            SelectPage(kPagePresets);
            return true;
        case kWhatDeleteProcessor: {
            void* box = nullptr;
            if (workspace_ != nullptr && message->FindPointer("uiprocessor", &box) == 0)
                workspace_->RemoveModule(static_cast<UIPartialProcessor*>(box));
            return true;
        }
        case kWhatStandardSound:
            StartStandardSound();
            return true;
        case kWhatGeneratePreset:
            OpenPresetGenerationPanel(status_.generate);
            return true;
        default:
            return true;
    }
}

bool OrvexEditor::FilterWindowMessage(PMessage* message) {
    if (message == nullptr) return true;
    switch (message->what) {
        case kWhatMPE: {
            int32_t channels = 0;
            message->FindInt32("channels", &channels);
            ShowStatusHelp(channels != 0
                               ? PString::Format("MPE enabled (%d channels)", channels).String()
                               : "MPE disabled");
            break;
        }
        case kWhatKeyDown: {
            int32_t key = 0, modifiers = 0;
            message->FindInt32("key", &key);
            message->FindInt32("modifiers", &modifiers);
            if (key == kKeyF10 && (modifiers & 3) == 3) {
                settings_.allowShowingExpertSettings = settings_.allowShowingExpertSettings ? 0 : 1;
                UIWindowBase::ShowInfoMessage(window_,
                                              settings_.allowShowingExpertSettings
                                                  ? "Expert settings enabled (after restart)"
                                                  : "Expert settings disabled (after restart)",
                                              nullptr, true);
            } else if (key == kKeyEscape && window_ != nullptr && window_->LockWindow()) {
                window_->CloseTopLayer(true);
                window_->UnlockWindow();
            }
            break;
        }
        case kWhatOnlinePresets:
        case kWhatOnlinePresetsFailed:
            OnlinePresetsArrived(message->what == kWhatOnlinePresets);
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

void OrvexEditor::SetPanelsLive(bool live) {
    panelsLive_ = live;
    if (workspace_ != nullptr) workspace_->SetLiveMode(live);
}

void OrvexEditor::ShowStatusHelp(const char* text) {
    if (window_ == nullptr) return;
    PPoint where(10, 10);
    if (statusLine_ != nullptr) where = statusLine_->Frame().Center();
    window_->ShowHelpText(text, where, statusLine_);
}

PString OrvexEditor::FormatCount(int32_t count) {
    if (count <= 9999) return PString::Format("%d", count);
    if (count <= 99999) return PString::Format("%.2fK", count * 0.001);
    if (count <= 999999) return PString::Format("%.1fK", count * 0.001);
    return PString::Format("%.3fM", count * 0.000001);
}

bool OrvexEditor::UpdateInfo() {
    OpenWelcomePanelWhenClear();
    const bool welcomeWaits = welcomePending_.load();
    if (engine_ == nullptr || window_ == nullptr) return welcomeWaits;
    int32_t generated = 0, rendered = 0;
    engine_->CountPartials(&generated, &rendered);
    const PString partials = FormatCount(rendered);
    const int32_t voices = engine_->CountActiveVoices();
    PString message;
    const bool hasMessage = engine_->TakeMessageText(&message) && !message.IsEmpty();
    const bool changing = welcomeWaits || voices > 0 || rendered > 0 || hasMessage;
    // A window that is closing shows nothing more.
    if (!window_->LockWindow()) return false;
    // Laid out and drawn again: a count that only changed its text would show on the next
    // full refresh alone.
    if (partialsLabel_ != nullptr) partialsLabel_->SetText(partials.String(), true);
    if (voicesLabel_ != nullptr)
        voicesLabel_->SetText(PString::Format("%d", voices).String(), true);
    if (hasMessage) UIWindowBase::ShowErrorMessageString(window_, message);
    window_->UnlockWindow();
    return changing;
}
