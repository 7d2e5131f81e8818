#pragma once
// OrvexEditor: the object behind the instrument's main window, a Context "Editor" under
// its owner ("app" in the standalone program, "plugin" in a plug-in) whose bound
// attributes are the editor's settings. It builds the window's pages (status line,
// workspace, presets, controllers, settings tabs), shows live partial and voice counts
// (refreshed by InfoRefresh while they can change), switches the module panels into live
// mode while notes sound, and answers the window's untargeted messages.
//
// Threads: construction, BuildEditorWindow and destruction run on the owner's thread;
// window changes take the window lock. The note hooks run on the MIDI thread and the
// "async" jobs on their own: both reach the editor through its handle, which the
// destructor clears and waits out before anything is freed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/attributes/Context.h"
#include "base/chunks/FourCC.h"
#include "base/containers/TList.h"
#include "base/strings/PString.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorHandle.h"
#include "editor/context/EditorPreferenceItems.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/SynthPreset.h"
#include "editor/main/InfoRefresh.h"
#include "editor/main/LiveModeRule.h"
#include "editor/workspace/UIWorkspace.h"
#include "ui/core/element/UIElementWatcher.h"

class MIDIParameter;
class PBuffer;
class PresetDB;
class ProcessorPresetDB;
class Sound;
class SoundManager;
class SoundPreviewManager;
class UIButton;
class UIElement;
class UIList;
class UIString;
class UITabGroup;
class UIUniversalController;
class UIURLString;
class UIWindowBase;
struct MIDICCAndParameter;
struct MIDIControllerInfo;

// What the owner hands the editor besides its window.
struct EditorServices {
    SoundManager* engine = nullptr;
    SoundPreviewManager* preview = nullptr;
    // The preset store the current preset is looked up in; null gives the editor an empty
    // store of its own.
    PresetDB* presets = nullptr;
    // The module presets the panels use, made next to the preset store; null gives the
    // editor an empty store of its own that keeps its presets in memory only.
    ProcessorPresetDB* processorPresets = nullptr;
    // Stands in the default user name ("User" and it in upper-case hexadecimal).
    uint32_t machineIdentifier = 0;
    // Width of the usable bounds of the first display (for the automatic font size); null
    // or 0 when unknown.
    std::function<float()> displayWidth;
    // Makes the top-level windows that modules open in; null: modules stay in the
    // workspace. The display bounds they must fit, when known.
    ModuleWindowMaker moduleWindows;
    std::function<PRect()> displayBounds;
};

class OrvexEditor : public Context, public EditorContext {
public:
    enum Page : int32_t {
        kPageEdit = 0,
        kPageControllers = 1,
        kPageSettings = 2,
        kPagePresets = 3
    };
    static constexpr int32_t kPageCount = 4;

    static constexpr uint32_t kWhatDeleteProcessor = FourCC("DelP");
    static constexpr uint32_t kWhatGeneratePreset = FourCC("GnPr");
    static constexpr uint32_t kWhatShowPresets = FourCC("Res1");
    static constexpr uint32_t kWhatStandardSound = FourCC("Res2");
    static constexpr uint32_t kWhatMPE = FourCC("MPE!");
    static constexpr uint32_t kWhatKeyDown = FourCC("_KYD");
    static constexpr int32_t kKeyF10 = 0x100A;
    static constexpr int32_t kKeyEscape = 27;

    // Binds and reads the settings under parent; window may be null (no window yet).
    OrvexEditor(Context* parent, const EditorServices& services, UIWindowBase* window);
    ~OrvexEditor() override;

    // Fills the window: settings-driven font size and help mode, the message handlers, the
    // pages, the welcome panel at a first start; starts refreshing the info line.
    void BuildEditorWindow(float width, float height);
    // Shows one page under the status line and hides the others; nothing for the page
    // already shown.
    void SelectPage(int32_t page);
    int32_t CurrentPage() const { return page_; }
    // Fills the settings tab group: "Audio" and "MIDI" only under "app".
    void BuildSettingsTabs();

    // One refresh of the info line: the welcome panel of a first start once no message
    // covers the window, counts into the status labels, a waiting engine message shown.
    // True while what it shows can still change by itself (voices sound, a count is not
    // yet back at 0, a message was shown, the welcome panel waits).
    bool UpdateInfo();
    // Refreshes the info line (null without a window).
    InfoRefresh* InfoRefresher() const { return infoRefresh_.get(); }
    // True while a first start's welcome panel waits for the start-up messages to go.
    bool WelcomeWaiting() const { return welcomePending_.load(); }
    // Up to 9999 as is; then K with two, one decimal; from a million M with three.
    static PString FormatCount(int32_t count);

    // Live-mode hooks, on the MIDI thread after the message reached the engine.
    void NoteOnHook(uint32_t word) { liveMode_.NoteOn(word); }
    void NoteOffHook(uint32_t word) { liveMode_.NoteOff(word); }
    // For the owner's MIDI path: a note-on or note-off word to the editor behind handle
    // (an EditorHandle<OrvexEditor>), if it still exists.
    static void NoteHook(void* handle, uint32_t word);
    const std::shared_ptr<EditorHandle<OrvexEditor>>& Handle() const { return handle_; }
    bool PanelsLive() const { return panelsLive_; }

    // The record of the preset being edited, as the owner keeps it in its state: appends a
    // metadata-only 'PRST' record and answers its metadata size.
    int32_t SaveState(PBuffer* dest);
    // Reads such a record (or an older 'Prst' one) at the buffer's position into the
    // current preset: 0, or -1 when the buffer is exhausted or holds no record; the
    // current preset is then left as it was.
    int32_t LoadState(PBuffer* src);
    // The stored preset with the current preset's identifier becomes the selected one
    // (none when the store has no such preset).
    void RestoreSelectedPreset();
    // Starts a new preset in place of the current one: a fresh record (BeginNewRecord), no
    // virtual controllers, the sound silenced and at "default_preset_volume_db".
    void AfterPresetLoaded();
    // A fresh record of the store by "user_name" in place of the current preset's, nothing
    // selected; the sound is left as it is.
    void BeginNewRecord();
    // The record its owner kept after the sound it restored (a last state or a host's
    // state), read as LoadState does: when it is taken, its stored preset is selected;
    // when it is refused (none, damaged), a new record begins for that sound, which keeps
    // its controllers and volume. The sound takes the editor's adjustments either way.
    // Answers whether the record was taken.
    bool RestoreRecordOfSound(PBuffer* record);
    // With "replace_attack_level_in_adsr" on, every ADSR envelope of sound takes the first
    // assignment of the editor's attack level in place of its own assignments, so that a
    // loaded preset answers velocity as this keyboard wants. Safe while the sound plays.
    // Answers sound.
    Sound* ExecutePostLoadModifications(Sound* sound);
    const SynthPreset& CurrentPreset() const { return *current_; }
    // The stored preset the current one came from; null when it is new or unsaved.
    SynthPreset* SelectedPreset() const { return selected_; }
    PresetDB* Presets() const { return presets_; }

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

    // The Edit page's workspace (null before BuildEditorWindow).
    UIWorkspace* Workspace() const { return workspace_; }
    // Empties the workspace before the sound it shows is replaced.
    void ClearWorkspace();

    // The pages as built (null before BuildEditorWindow).
    UIElement* PageElement(int32_t page) const;
    UITabGroup* SettingsTabs() const { return settingsTabs_; }
    UIButton* PageButton(int32_t page) const;
    UIString* PartialsLabel() const { return partialsLabel_; }
    UIString* VoicesLabel() const { return voicesLabel_; }

    // The Controllers page (ControllersList.cpp): every assignment of the sound, by module
    // ("controller_list_sort_by" 0) or by controller (1). Setup builds the page once;
    // Update empties and refills the list, under the window lock.
    void SetupControllersList();
    void UpdateControllerList();
    // Empties the list (before the sound it shows goes).
    void ClearControllerList();
    UIList* ControllerList() const { return controllerList_; }
    UIUniversalController* ControllerGrouping() const { return controllerGrouping_; }

private:
    void BuildStatusLine(UIElement* root);
    UIElement* BuildPage(UIElement* root);
    // Opens the welcome panel when it waits and the window shows no other layer.
    void OpenWelcomePanelWhenClear();
    // With the window locked.
    void ApplyFontSize();
    void SetPanelsLive(bool live);
    // The spectrum editors' shared display options from the settings, and back: a click on
    // an editor's label strip flips them for all editors, and that is what is stored.
    void ApplyDisplaySettings();
    void StoreDisplaySettings();
    void ShowStatusHelp(const char* text);
    void BuildWorkspace();
    // 'Res2': a new basic sound, shown and centred.
    void StartStandardSound();
    // The Controllers page's rows (ControllersList.cpp, ControllerReplace.cpp).
    struct ControllerRows;
    void AddControllerParameterRows(const TList<MIDIParameter*>& parameters, ControllerRows& rows);
    void AddControllerCCRow(const MIDICCAndParameter& item, ControllerRows& rows);
    void AddControllerRow(UIElement* container, MIDIParameter& parameter,
                          const MIDIControllerInfo& assignment);
    void RemoveControllerAssignment(MIDIParameter& parameter, uint32_t key);
    void OpenReplaceControllerMenu(UIURLString* header, std::shared_ptr<uint16_t> key);

    EditorSettings settings_{this};
    SoundManager* engine_;
    SoundPreviewManager* preview_;
    UIWindowBase* window_;
    // The window may close and go before the program lets go of the editor.
    UIWatcher<UIWindowBase> windowLife_;
    std::unique_ptr<PresetDB> ownPresets_;
    PresetDB* presets_;
    std::unique_ptr<ProcessorPresetDB> ownProcessorPresets_;
    ProcessorPresetDB* processorPresets_;
    std::unique_ptr<SynthPreset> current_;
    SynthPreset* selected_ = nullptr;
    std::function<float()> displayWidth_;
    ModuleWindowMaker moduleWindows_;
    std::function<PRect()> displayBounds_;
    UIWorkspace* workspace_ = nullptr;
    EditorPreferenceItems preferences_;
    std::shared_ptr<EditorHandle<OrvexEditor>> handle_;
    LiveModeRule liveMode_;
    bool panelsLive_ = false;
    std::atomic<bool> welcomePending_{false};

    int32_t page_ = kPageEdit;
    UIElement* statusLine_ = nullptr;
    UIElement* pages_[kPageCount] = {};
    UIButton* pageButtons_[kPageCount] = {};
    UITabGroup* settingsTabs_ = nullptr;
    UIString* partialsLabel_ = nullptr;
    UIString* voicesLabel_ = nullptr;
    UIList* controllerList_ = nullptr;
    UIUniversalController* controllerGrouping_ = nullptr;

    std::unique_ptr<InfoRefresh> infoRefresh_;
};
