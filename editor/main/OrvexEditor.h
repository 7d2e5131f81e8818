#pragma once
// OrvexEditor: the object behind the instrument's main window, a Context "Editor" under its
// owner ("app" or "plugin") whose bound attributes are the editor's settings. It owns the
// screens (EditorScreens), the edited preset's record (EditedPresetRecord), the preset
// filing (PresetFiling) and the pages (EditorPages), keeps the window handling and the
// shared state, and answers the operations others call by name with a short call each.
//
// Threads: construction, BuildEditorWindow and destruction run on the owner's thread;
// window changes take the window lock. The note hooks (MIDI thread) and the "async" jobs
// reach the editor through its handle, which the destructor clears and waits out.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/containers/TList.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorHandle.h"
#include "editor/context/EditorPreferenceItems.h"
#include "editor/context/EditorSettings.h"
#include "editor/main/EditedPresetRecord.h"
#include "editor/main/EditingContext.h"
#include "editor/main/EditorPages.h"
#include "editor/main/EditorScreens.h"
#include "editor/main/EditorServices.h"
#include "editor/main/LiveModeRule.h"
#include "editor/main/SharedSettings.h"
#include "editor/workspace/UIWorkspace.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UILayerStack.h"

class InfoRefresh;
class MIDIParameter;
class PresetFiling;
class Publisher;
class SoundPreviewManager;
class UIButton;
class UITabGroup;
class UIURLString;
struct ControllerRows;
struct MIDICCAndParameter;
struct MIDIControllerInfo;

class OrvexEditor : public Context, public EditorContext, public EditingContext {
public:
    using enum EditorPages::Page;
    static constexpr int32_t kPageCount = EditorPages::kPageCount;

    static constexpr uint32_t kWhatDeleteProcessor = FourCC("DelP");
    static constexpr uint32_t kWhatGeneratePreset = FourCC("GnPr");
    static constexpr uint32_t kWhatShowPresets = FourCC("Res1");
    static constexpr uint32_t kWhatStandardSound = FourCC("Res2");
    static constexpr uint32_t kWhatMPE = FourCC("MPE!");
    static constexpr uint32_t kWhatKeyDown = FourCC("_KYD");
    // The download of the online presets ended: with an answer, without one.
    static constexpr uint32_t kWhatOnlinePresets = FourCC("OnlP");
    static constexpr uint32_t kWhatOnlinePresetsFailed = FourCC("OnlF");
    static constexpr int32_t kKeyF10 = 0x100A;
    static constexpr int32_t kKeyEscape = 27;

    // Binds and reads the settings under parent; window may be null (no window yet).
    OrvexEditor(Context* parent, const EditorServices& services, UIWindowBase* window);
    ~OrvexEditor() override;

    // Fills the window: fonts, help mode, message handlers, pages, a first start's welcome.
    void BuildEditorWindow(float width, float height);
    // The pages (EditorPages) and the settings tabs ("Audio" and "MIDI" only under "app").
    void SelectPage(int32_t page) { pages_.SelectPage(page); }
    int32_t CurrentPage() const { return pages_.CurrentPage(); }
    UIElement* PageElement(int32_t page) const { return pages_.PageElement(page); }
    UIButton* PageButton(int32_t page) const { return pages_.PageButton(page); }
    void BuildSettingsTabs();
    UITabGroup* SettingsTabs() const { return settingsTabs_; }

    // The screens, and the operations named on the editor that they do.
    AudioTab& Audio() { return *screens_.audio; }
    MIDITab& MIDI() { return *screens_.midi; }
    TuningTab& Tuning() { return *screens_.tuning; }
    MiscellaneousTab& Miscellaneous() { return *screens_.miscellaneous; }
    UserInterfaceTab& UserInterface() { return *screens_.userInterface; }
    AboutTab& About() { return *screens_.about; }
    void RefreshThemeColorList();
    GenerationPanel& Generation() { return *screens_.generation; }
    void OpenPresetGenerationPanel(UIButton* opener);
    void GenerateRandomPreset();
    WelcomePanel& Welcome() { return *screens_.welcome; }
    StatusLine& Status() { return *screens_.statusLine; }
    void Refresh() override;
    void RefreshStatus() override;
    // One refresh of the info line; true while what it shows can still change by itself.
    bool UpdateInfo();
    // Refreshes the info line (null without a window).
    InfoRefresh* InfoRefresher() const { return infoRefresh_.get(); }
    PresetProperties& PresetPanel() { return *screens_.presetPanel; }
    void OpenPresetPanel(UIButton* source);
    void RefreshPresetPanel();
    void OpenVoicingPanel(UIElement* source);
    ControllersPage& Controllers() { return *screens_.controllers; }
    void UpdateControllerList() override;
    void AddControllerParameterRows(const TList<MIDIParameter*>& parameters, ControllerRows& rows);
    void AddControllerCCRow(const MIDICCAndParameter& item, ControllerRows& rows);
    void AddControllerRow(UIElement* container, MIDIParameter& parameter,
                          const MIDIControllerInfo& assignment);
    void RemoveControllerAssignment(MIDIParameter& parameter, uint32_t key);
    void OpenReplaceControllerMenu(UIURLString* header, std::shared_ptr<uint16_t> key);
    PresetBrowser& Browser() { return *screens_.browser; }
    void ApplyPresetFilter();
    void RefilterPresets();
    void SelectPresetAttributes();
    void AddPresetRows(const TList<SynthPreset*>& presets);
    void ShowBrowserOptions(UIElement* anchor);
    void ShowPresetDialog(Publisher* list, uint32_t bits, void* data, int32_t index);

    // Live-mode hooks, on the MIDI thread after the message reached the engine.
    void NoteOnHook(uint32_t word) { liveMode_.NoteOn(word); }
    void NoteOffHook(uint32_t word) { liveMode_.NoteOff(word); }
    // For the owner's MIDI path: a note word to the editor behind handle, if it still exists.
    static void NoteHook(void* handle, uint32_t word);
    const std::shared_ptr<EditorHandle<OrvexEditor>>& Handle() const { return handle_; }
    bool PanelsLive() const { return panelsLive_; }

    // The record of the edited preset (EditedPresetRecord).
    int32_t SaveState(PBuffer* dest) { return record_.SaveState(dest); }
    int32_t LoadState(PBuffer* src) { return record_.LoadState(src); }
    void RestoreSelectedPreset() { record_.RestoreSelectedPreset(); }
    void AfterPresetLoaded() override { record_.AfterPresetLoaded(); }
    void BeginNewRecord() override { record_.BeginNewRecord(); }
    bool RestoreRecordOfSound(PBuffer* record) { return record_.RestoreRecordOfSound(record); }
    Sound* ExecutePostLoadModifications(Sound* sound);
    void SetCurrentPreset(SynthPreset* preset, bool select);
    const SynthPreset& CurrentPreset() const override { return record_.Current(); }
    SynthPreset& EditedPreset() override { return record_.Current(); }
    SynthPreset* SelectedPreset() const override { return record_.Selected(); }
    PresetDB* Presets() const { return presets_; }

    // Loading, saving and deleting presets (PresetFiling).
    void OnPresetListEvent(Publisher* list, uint32_t bits, void* data, int32_t index);
    int32_t DeletePresetClicked(SynthPreset* preset);
    void SaveAsNewPresetClicked(UIButton* button);
    void SavePresetClicked(UIButton* button);
    void ShowSaveResult(int32_t result, UIElement* anchor, layer_id layer);
    int32_t SavePresetAsNew(const PString& folder, Sound* sound);
    int32_t OverwritePreset(SynthPreset* entry, Sound* sound);

    // Stores the attack level, then the Context's settings into target.
    void SaveEditorSettings(PMessage* target);

    // Context.
    void WillSaveSettings() override;
    bool MessageReceived(PMessage* message) override;

    // EditorContext.
    EditorSettings& Settings() override { return settings_; }
    UIWindowBase* Window() const override { return window_; }
    SoundManager* Engine() const override { return engine_; }
    ProcessorPresetDB* ProcessorPresets() const override { return processorPresets_; }
    Object* PreferenceOwner() override { return this; }
    bool SendToEditor(PMessage* message) override { return MessageReceived(message); }
    bool FilterWindowMessage(PMessage* message) override;
    bool StartEditorJob(std::function<void(EditorContext&)> job, int32_t priority) override;
    EditorReach Reach() override;

    // The Edit page's workspace (null before BuildEditorWindow), emptied before its sound goes.
    UIWorkspace* Workspace() const override { return workspace_; }
    void ClearWorkspace() override;

protected:
    // Ends the calls into the editor from other threads (jobs, note hooks, the info refresh)
    // and waits for those under way. The destructor begins with it; a subclass calls it
    // first in its own, so that no such call meets the editor while its parts go.
    void EndOutsideCalls();

private:
    // With the window locked.
    void ApplyFontSize();
    void SetPanelsLive(bool live);
    void BuildWorkspace();
    // 'Res2': a new basic sound, shown and centred.
    void StartStandardSound();
    // The sound of channel 0, which the editor edits; null without one.
    Sound* EditedSound() const override;

    EditorSettings settings_{this};
    SharedSettings shared_{settings_};
    SoundManager* engine_;
    bool midiStartsInfoRefresh_;
    SoundPreviewManager* preview_;
    UIWindowBase* window_;
    // The window may close and go before the program lets go of the editor.
    UIWatcher<UIWindowBase> windowLife_;
    std::unique_ptr<PresetDB> ownPresets_;
    PresetDB* presets_;
    std::unique_ptr<ProcessorPresetDB> ownProcessorPresets_;
    ProcessorPresetDB* processorPresets_;
    EditedPresetRecord record_;
    std::function<float()> displayWidth_;
    ModuleWindowMaker moduleWindows_;
    std::function<PRect()> displayBounds_;
    UIWorkspace* workspace_ = nullptr;
    EditorPreferenceItems preferences_;
    std::shared_ptr<EditorHandle<OrvexEditor>> handle_;
    // Set as the editor goes, before it waits for its jobs: a request under way (the update
    // check) ends early instead of holding the close for its whole time-out.
    std::atomic<bool> closing_{false};
    LiveModeRule liveMode_;
    bool panelsLive_ = false;
    // The screens go before the parts they reach.
    EditorScreens screens_;

    EditorPages pages_{window_, *this};
    UITabGroup* settingsTabs_ = nullptr;

    std::unique_ptr<InfoRefresh> infoRefresh_;
    std::unique_ptr<PresetFiling> filing_;
};
