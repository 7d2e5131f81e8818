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
#include "editor/main/AboutPanel.h"
#include "editor/main/AudioMIDIPanel.h"
#include "editor/main/InfoRefresh.h"
#include "editor/main/LiveModeRule.h"
#include "editor/main/PresetBrowserState.h"
#include "editor/main/PresetGeneration.h"
#include "editor/main/StatusLineParts.h"
#include "editor/main/TuningPanel.h"
#include "editor/main/UISettingsPanel.h"
#include "editor/workspace/UIWorkspace.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UILayerStack.h"

class AudioDeviceManager;
class MIDIDeviceManager;
class MIDIParameter;
class PBuffer;
class PartialProcessor;
class PresetDB;
class PresetNode;
class Publisher;
class ProcessorPresetDB;
class Sound;
class SoundManager;
class SoundPreviewManager;
class UIAudioLevelDisplay;
class UIButton;
class UIElement;
class UIList;
class UIListItem;
class UIMenuField;
class UIMenuItem;
class UIString;
class UITabGroup;
class UITextControl;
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
    // The standalone program's audio output, MIDI input and test-tone switch, which the
    // Audio and MIDI settings show and switch; null elsewhere.
    AudioDeviceManager* audio = nullptr;
    MIDIDeviceManager* midi = nullptr;
    std::atomic<bool>* testTone = nullptr;
    // Whether the engine's MIDI input starts the info line's refreshing. A host whose MIDI
    // reaches the engine on its audio thread says false and starts it from its own idle
    // calls (InfoRefresher()->Start()): a start from idle takes locks and may allocate.
    bool midiStartsInfoRefresh = true;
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
    // The download of the online presets ended: with an answer, without one.
    static constexpr uint32_t kWhatOnlinePresets = FourCC("OnlP");
    static constexpr uint32_t kWhatOnlinePresetsFailed = FourCC("OnlF");
    static constexpr const char* kOnlinePresetsError = "Server Error. Online presets not loaded.";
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

    // ---- the settings panels, one builder each ----

    // Audio output (standalone only).
    UIElement* CreateAudioSettingsPanel();
    // MIDI input (standalone only).
    UIElement* CreateMIDISettingsPanel();
    // Refills the MIDI menu from the system's inputs, currentName ticked, under the window
    // lock; answers the number of inputs. Opens and closes nothing.
    int32_t FillMIDIInputMenu(UIMenuField* field, const PString& currentName);
    // The menus' choices (their entries' messages); an entry without one does nothing.
    // modifiers: the press's (Ctrl keeps the requested rate and buffer for JACK).
    void OnMIDIInputChosen(UIMenuItem* item);
    void OnAudioAPIChosen(UIMenuItem* item, int32_t modifiers);
    void OnAudioDeviceChosen(UIMenuItem* item);
    void OnASIOChannelsChosen(UIMenuItem* item);
    void OnSampleRateChosen(UIMenuItem* item);
    void OnBufferSizeChosen(UIMenuItem* item);
    // The test button: the tone while it is on, off again after kTestToneMicroseconds.
    void TestToneClicked(UIButton* button);
    const AudioMIDIPanelControls& AudioMIDIPanel() const { return audioMIDIPanel_; }
    // Opens the output the settings name and rebuilds the menus that depend on it; with
    // reportFailure a failure shows "Audio Error".
    void SwitchAudioOutput(bool reportFailure);

    // Tunings: presets, the table note by note, import and save.
    UIElement* CreateTuningSettingsPanel();
    // Refills the note-by-note list from the engine's tuning, under the window lock.
    void UpdateNoteTuningList();
    // Appends the presets of "TuningPresets.txt", which a data folder without it is given
    // first: 0, or -1 when the file cannot be read.
    int32_t LoadTuningPresets();
    // A ".tun" or ".scl" file becomes the tuning, note by note: true; false (the tuning
    // kept) after the file's error was shown, or for a path that ends in neither.
    bool ImportTuningFile(const char* path);
    // The twelve pitch-class boxes, or the note-by-note list (filled by the caller).
    void ShowTuningView(bool twelveOffsets);
    // Rebuilds the twelve boxes for the base note and the "edit_notes_as" mode.
    void BuildPitchClassEntries();
    // The twelve boxes' texts again, from the tuning.
    void RefreshPitchClassTexts();
    // The import dialog's completion (on its thread): a ".vlt" preset or a tuning file.
    void OnTuningFileChosen(UIFilePanel* panel);
    // The preset of the menu's index (equal temperament out of range); A4 and the base note
    // stay.
    void ChooseTuningPreset(int32_t index);
    // The first preset with the name, else "Equal Temperament", else -1.
    int32_t TuningPresetIndex(const PString& name) const;
    void PitchClassEntered(int32_t i, UITextControl* control);
    void NoteFrequencyEntered(int32_t note, UITextControl* control);
    void ImportTuningClicked();
    void ResetTuningClicked();
    void SaveTuningClicked();
    // The tuning as a ".vlt" file: 0, or -1 with the error shown.
    int32_t SaveTuningFile(const char* path);
    const TuningPanelControls& TuningControls() const { return tuningPanel_; }

    // The preference items by category.
    UIElement* CreateMiscSettingsPanel();
    // The author-name field's Enter: an accepted name becomes "user_name"; a reserved or
    // invalid one is refused with its message and the field shows "user_name" again.
    void ValidateAuthorName(UITextControl* field);
    // The attack level's transfer curve drawn into its button on the Miscellaneous panel.
    void PaintAttackCurve();
    // The panel's own rows.
    UIElement* AuthorNameRow(float labelWidth);
    UIElement* AttackLevelRow(float labelWidth);
    UIElement* RenderingResolutionRow(float labelWidth);
    // Version, update check, tools and links.
    UIElement* CreateAboutPanel();
    // The update button: opens the download page once a newer version was found, else
    // starts a check as a job (the request may take its whole time-out, and the window
    // draws on meanwhile) with the button disabled until the outcome is shown.
    void OnUpdateButton();
    // Shows a check's outcome (CheckForUpdate's answer and the newer version); under the
    // window's lock.
    void ShowUpdateResult(int32_t state, const PString& latest);
    // 1 and the newer version's text in latest, 0 when this one is the latest, -1 when the
    // update server gave no usable answer.
    int32_t CheckForUpdate(PString* latest);
    // "Measure CPU Performance": the button is disabled for good; an "async" job measures
    // on an engine of its own while this one's rendering is off, and reports.
    void MeasureCPUPerformance();
    // The bug report handed to the mail program.
    void ComposeBugReport();
    // "Standalone" under "app", else "LV2".
    const char* DeliverableName() const;
    const AboutPanelControls& AboutControls() const { return aboutPanel_; }
    // An address of the settings opened with the desktop's handler; an error message when
    // it is not set or cannot be opened.
    void OpenAddress(const PString& address);

    // Themes, colours, shapes, text size and render driver.
    UIElement* CreateUISettingsPanel();
    // The panel's colour rows and property menus shown from the colour manager again, after
    // a whole theme changed.
    void RefreshThemeColorList();
    // The theme menu's entries: the built-in default over the existing entries only, a
    // theme file chosen in the theme folder, the current theme saved to a chosen file.
    void ApplyDefaultTheme();
    void ImportThemeClicked();
    void ExportThemeClicked();
    // What a chosen file does, on any thread: a file that cannot be read, is too large or
    // holds no theme changes nothing; ".Theme" is appended to a name without it, and a
    // failed write is shown as an error.
    void ImportTheme(const char* path);
    void ExportTheme(const char* path);
    const UISettingsPanelControls& UISettingsPanel() const { return uiSettingsPanel_; }

    // ---- preset generation and mutation ----
    // (PresetGenerator.cpp, GenerationPanel.cpp, PresetMutation.cpp)

    // The "Preset Generation/Mutation" panel below the opener, which goes off when the
    // panel closes.
    void OpenPresetGenerationPanel(UIButton* opener);
    // A new sound in place of every channel's: a random layout of the allowed ones filled
    // with random allowed modules, each given a module preset or random parameters, at a
    // preset volume that brings a test chord to a fixed peak. A choice with nothing to
    // choose from shows why and changes nothing.
    void GenerateRandomPreset();
    // The "Generation Options" content: the layout menu and the module list.
    UIElement* PrepareGenerationOptions();
    UIElement* PrepareProcessorGenerationOptions();
    // The stored option words brought up to the default table.
    void UpdateGenerationOptions();
    // A new processor's set-up by its option word: a random module preset of its type or
    // random parameters.
    void ApplyGenerationOptions(PartialProcessor* processor, uint32_t word);
    // The mutation choices made to follow the current sound: kept for processors still in
    // it, defaults for new ones.
    void UpdateMutationOptions();
    // Every enabled processor of the current sound given a random module preset or
    // parameters moved by amount (0.01 to 1), as its choices allow.
    void MutatePreset(float amount);
    // The "Mutation Options" content.
    UIElement* PrepareMutationOptions();
    PresetGenerationState& Generation() { return generation_; }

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
    // The working preset as the preset panel edits it.
    SynthPreset& EditedPreset() { return *current_; }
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

    // ---- the preset browser (PresetBrowser.cpp, PresetBankTree.cpp) ----
    // Builds the browser on the Presets page the first time, then lists the presets of the
    // folder's top-level folder, the folder's row shown. Takes the window lock.
    void SetupPresetsBrowser(const PString& folderPath);
    void ApplyPresetFilter();
    // The filter again, then the shown folder rebuilt.
    void RefilterPresets();
    // The store's current preset's type, tags and author selected in the attribute lists.
    void SelectPresetAttributes();
    void AddPresetRows(const TList<SynthPreset*>& presets);
    void ShowBrowserOptions(UIElement* anchor);
    // The node's child folders as rows under parent (null: top level).
    void AddPresetNodeItems(PresetNode* node, UIList* list, UIListItem* parent, bool banksList,
                            bool recursive);
    void RefreshBankTree();
    // The store changed (a preset saved, renamed, deleted or downloaded): the bank tree,
    // the author list and the shown folder rebuilt from it. Takes the window lock.
    void PresetStoreChanged();
    PresetBrowserState& Browser() { return browser_; }

    // ---- loading, saving and deleting (PresetLoading.cpp, PresetSaving.cpp) ----
    // The preset list's select (2) and double click (1).
    void OnPresetListEvent(Publisher* list, uint32_t bits, void* data, int32_t index);
    // The preset list's right click (8): the preset's information, and its delete button.
    void ShowPresetDialog(Publisher* list, uint32_t bits, void* data, int32_t index);
    // "Delete Preset!": 0, or -1 when the store kept the preset.
    int32_t DeletePresetClicked(SynthPreset* preset);
    // The preset becomes the working preset; selected too when select is true.
    void SetCurrentPreset(SynthPreset* preset, bool select);
    void SaveAsNewPresetClicked(UIButton* button);
    void SavePresetClicked(UIButton* button);
    void ShowSaveResult(int32_t result, UIElement* anchor, layer_id layer);
    // The working preset with the sound saved as a new preset of the folder ("" for
    // "Local Presets"): 0 or -1.
    int32_t SavePresetAsNew(const PString& folder, Sound* sound);
    // The working preset with the sound written over the entry, renamed when its name
    // changed: 0, or -1 (nothing changed) without a sound, an entry or an id, and when
    // another preset of the entry's folder has the new name.
    int32_t OverwritePreset(SynthPreset* entry, Sound* sound);
    // ---- the status line, its panels and the preset panel (StatusLine.cpp,
    // QuickPanels.cpp, PresetPanel.cpp, VoicingPanel.cpp) ----
    // Under the window lock: the open layers re-fitted, the status line showing the
    // current preset, counts, volume and tempo, and the workspace given the current sound
    // again (which rebuilds it). Nothing without a workspace or when the lock is refused.
    void Refresh();
    // The same without re-fitting the layers and without rebuilding the workspace.
    void RefreshStatus();
    const StatusLineParts& StatusParts() const { return status_; }
    void OpenPresetPanel(UIButton* source);
    void OpenVoicingPanel(UIElement* source);
    void OpenMasterVolumePanel(UIButton* source);
    void OpenTempoPanel(UIButton* source);
    // The volume slider's change: silence at -60 dB and below.
    void PresetVolumeChanged(float decibels);
    // The tempo panel's change, for the engine and its virtual controllers.
    void TempoChanged(float bpm);
    // "%.1f dB" of an amplitude, -100 dB at most below 0 dB.
    static PString VolumeText(float amplitude);
    static float DecibelsOfAmplitude(float amplitude);
    static PString TempoText(float bpm);
    // The preset panel's controls while it is open; its controls show the working preset
    // again (after a new preset replaced it).
    const PresetPanelControls& PresetPanel() const { return presetPanel_; }
    void RefreshPresetPanel();
    PresetPanelSaveActions& PresetPanelSaves() { return presetPanelSave_; }
    // The selected stored preset may be written over (not a factory or online one).
    bool CanOverwriteSelected() const;
    // The working preset may be shared: the user's own, with online presets on.
    bool CanShareCurrent() const;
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
    // The exchange's servers, certificate file and time-outs as the settings give them.
    void ApplyHttpsSettings();
    // Starts the download of the online presets once per store, when the settings ask for
    // it and a preset server is set.
    void StartOnlinePresets();
    // On the window's thread, after the download: the error message when it failed.
    void OnlinePresetsArrived(bool loaded);
    void StoreDisplaySettings();
    void ShowStatusHelp(const char* text);
    void BuildWorkspace();
    // 'Res2': a new basic sound, shown and centred.
    void StartStandardSound();
    // The browser's columns (PresetBrowser.cpp).
    void AddInstrumentTypeList(UIElement* panel);
    void AddTagList(UIElement* panel);
    void AddAuthorList(UIElement* panel);
    // The store's authors as the list's rows, the one the filter names selected.
    void FillAuthorList(UIList* list);
    void AddBanks(UIElement* panel);
    void OnAttributeListEvent(UIList* list, uint32_t bits, int32_t index);
    void OnBanksListEvent(uint32_t bits, int32_t index);
    // The pop-up at the button that asks before saving; save gets where to show the
    // result and the pop-up's layer.
    void OpenSaveConfirmation(UIButton* button, const char* question,
                              std::function<void(UIElement*, layer_id)> save);
    void AddPresetControls(UIElement* line);
    void AddOutputControls(UIElement* line);
    void AddTempoControls(UIElement* line);
    void BindLevelMeter(UIAudioLevelDisplay* meter);
    void GenerateClicked(UIButton* button);
    void PreviewClicked(UIButton* button);
    void OpenPreviewOptions(UIButton* source);
    void RefreshWindow(bool whole);
    UIElement* BuildVoicingPanel(Sound* sound);
    // The sound of channel 0, which the editor edits; null without one.
    Sound* EditedSound() const;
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
    bool midiStartsInfoRefresh_;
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
    // Set as the editor goes, before it waits for its jobs: a request under way (the update
    // check) ends early instead of holding the close for its whole time-out.
    std::atomic<bool> closing_{false};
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
    StatusLineParts status_;
    PresetPanelControls presetPanel_;
    PresetPanelSaveActions presetPanelSave_;
    UIList* controllerList_ = nullptr;
    UIUniversalController* controllerGrouping_ = nullptr;

    AudioMIDIPanelControls audioMIDIPanel_;

    TuningPanelControls tuningPanel_;

    AboutPanelControls aboutPanel_;

    UISettingsPanelControls uiSettingsPanel_;

    PresetGenerationState generation_;

    std::unique_ptr<InfoRefresh> infoRefresh_;
    PresetBrowserState browser_;
};
