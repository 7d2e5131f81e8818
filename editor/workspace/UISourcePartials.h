#pragma once
// UISourcePartials: the panel of a Partial Editor module. Under its tool row (set-up,
// quick preview, amplitudes or phases, frequency lock, select or shape tool) it shows the
// partial editor over its frequency scale, then the keyframe strip with the button of its
// time-mode menu, where the spectral interpolation between keyframes is chosen.
//
// The quick preview (QuickPreview.h) plays the keyframe being edited on channel 16 of the
// engine and follows every edit step of the module.
//
// The set-up pop-up fills the edited keyframe from a waveform preset, or imports partial
// lists (CSV and frame text files) and wavetables (WaveTableImporter). Imports read and
// analyse their files outside every engine lock and hand the finished keyframes to the
// module in one edit step (PartialImports.h); the file panels' completions run on the
// panels' own threads and take the window lock themselves, after the file is read.
//
// Pop-ups the panel or its partial editor opened (time-mode menu, preview options, the
// editor's context menu and value dialog) hold plain pointers to them: a rebuild and the
// panel's removal close them first.
//
// Threads: built, refreshed and clicked on the window's threads with the window lock held.
// The preview's start, stop and note call the engine, which takes its own mutex; the
// copy is renewed under the preview sound's mutex.

#include <cstdint>
#include <memory>

#include "editor/workspace/QuickPreview.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/WaveTableImporter.h"

class AudioSample;
struct ImportedKeyframes;
class FrequencyScale;
class PartialTimeline;
class SourcePartials;
class UIButton;
class UIElement;
class UIFilePanel;
class UIPartialEditor;
class UIWorkspace;

class UISourcePartials : public UIPartialProcessor {
public:
    static constexpr uint8_t kPreviewChannel = QuickPreview::kChannel;

    UISourcePartials(SourcePartials* processor, UIWorkspace* workspace);
    ~UISourcePartials() override;

    // The editor shown anew over the processor's current keyframe, its scale from 0 to
    // the editor's maximum; open pop-ups are closed first.
    void UpdateFromProcessor() override;
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // The content of the time-mode pop-up: the timeline parameter's block with the
    // interpolation controls after its row.
    UIElement* CreateTimeModeMenu();
    // The preview button's click: a right-click opens the options, any other click starts
    // or stops the preview by the button's new state.
    void HandlePreviewClick(UIButton* button);
    // A new preview sound on channel 16, playing the keyframe being edited.
    void StartQuickPreview();
    // The content of the preview options pop-up: the note to play, on a keyboard.
    UIElement* CreateQuickPreviewOptions(bool previewRunning);
    // The "Set Up Partials" pop-up: presets, imports and the octave offset.
    UIElement* BuildAddWaveformMenu();
    // The preset chosen in the settings over the edited keyframe.
    void ApplyWaveformPreset();
    // A CSV or frame text file into the source: one frame into the edited keyframe,
    // several as the keyframes. A file that cannot be read shows its message in a warning
    // box and changes nothing. Any thread; takes the window lock to install.
    bool ImportPartialFile(const char* path);
    // The file panels of the pop-up's import buttons, anchored below the button.
    void OpenPartialFilePanel();
    void OpenWaveTablePanel(UIButton* anchor, bool complete);
    // A wavetable dropped on the panel opens the complete import.
    void MessageDropped(PPoint where, PMessage* message) override;
    // The import dialogs over a loaded sample; the workspace's makes a new source.
    UIElement* BuildWaveTableImporter(std::shared_ptr<AudioSample> sample);
    UIElement* BuildCompleteWaveTableImporter(std::shared_ptr<AudioSample> sample);
    static UIElement* BuildCompleteWaveTableImporter(UIWorkspace* workspace,
                                                     std::shared_ptr<AudioSample> sample);
    // The choices of the three dialogs, kept for the program's run.
    static WaveTableImportState frameImportState;
    static WaveTableImportState completeImportState;
    static WaveTableImportState workspaceImportState;
    // The file panel last started here (tests wait for it).
    UIFilePanel* FilePanel() const { return filePanel_.get(); }

    // The preview's source while its sound plays on; null before the first preview and
    // once another preview or a load replaced the sound. For tests: the pointer is only
    // good while nothing replaces the channel's sound.
    SourcePartials* PreviewSource() const;
    // The note the preview plays ("quick_preview_note").
    uint8_t PreviewNote() const;

    SourcePartials* source = nullptr;
    UIPartialEditor* editor = nullptr;
    FrequencyScale* scale = nullptr;
    PartialTimeline* timeline = nullptr;
    UIButton* setUpButton = nullptr;
    UIButton* previewButton = nullptr;
    UIButton* amplitudeButton = nullptr;
    UIButton* phaseButton = nullptr;
    UIButton* lockButton = nullptr;
    UIButton* selectButton = nullptr;
    UIButton* shapeButton = nullptr;
    UIButton* timeModeButton = nullptr;

private:
    void BuildToolRow();
    // The set-up button stands for the octave offset's row, whose field is in its pop-up.
    void NameOctaveOffset();
    void BuildTimelineRow();
    // The handle's notices and step hook, for the module it has now.
    void WatchModule();
    // The scale follows the editor's maximum.
    void RefreshScale();
    // After an edit step: the preview's copy renewed from the keyframe it plays.
    void FollowEdit();
    // An interpolation setting changed: as one edit step, then every keyframe re-analysed.
    void ChangeInterpolation(int32_t type, float distance);

    QuickPreview preview_{*this};
    // After an import or a preset: the editor and scale shown anew over the keyframe.
    void ShowImported(bool resetMaximum);
    // Under the window lock: a read partial list into the source.
    bool InstallPartialFile(ImportedKeyframes& made);
    // An import dialog opened in the opener's name (the set-up pop-up's button, whose
    // pop-up then closes with the dialog; null for a drop: the panel's).
    void OpenImporter(PRect anchor, UIElement* content, UIElement* opener);

    // Cleared under the window lock when the panel's destruction begins, before its file
    // panel's thread is waited for: a completion that then gets the lock touches nothing.
    std::shared_ptr<bool> present_ = std::make_shared<bool>(true);
    std::unique_ptr<UIFilePanel> filePanel_;
};
