#pragma once
// UISourcePartials: the panel of a Partial Editor module. Under its tool row (set-up,
// quick preview, amplitudes or phases, frequency lock, select or shape tool) it shows the
// partial editor over its frequency scale, then the keyframe strip with the button of its
// time-mode menu, where the spectral interpolation between keyframes is chosen.
//
// The quick preview plays the keyframe being edited on channel 16 of the engine, beside
// the MIDI channels, in a small sound of its own (the source and an envelope) that stays
// there until a later preview replaces it. The preview's source plays a copy of the
// keyframe that the panel renews after every edit step of the module, so edits are heard
// at once while the preview never points into the module's keyframes, which timeline
// edits, imports and the module's removal free while it plays. The panel reaches that
// source only through a PreviewLink, which the source cuts when its sound goes.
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

#include "editor/workspace/UIPartialProcessor.h"

class EditorSettings;
class FrequencyScale;
class Partials;
class PartialTimeline;
struct PreviewLink;
class SoundManager;
class SourcePartials;
class UIButton;
class UIElement;
class UIPartialEditor;
class UIWorkspace;

class UISourcePartials : public UIPartialProcessor {
public:
    static constexpr uint8_t kPreviewChannel = 16;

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
    // Closes the pop-ups of the panel and its editor that are still open.
    void ClosePopups();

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
    void BuildTimelineRow();
    // The handle's notices and step hook, for the module it has now.
    void WatchModule();
    // The scale follows the editor's maximum.
    void RefreshScale();
    // After an edit step: the preview's copy renewed from the keyframe it plays.
    void FollowEdit();
    // An interpolation setting changed: as one edit step, then every keyframe re-analysed.
    void ChangeInterpolation(int32_t type, float distance);
    void OpenPopup(UIButton* anchor, int32_t side, UIElement* content);
    EditorSettings* Settings() const;
    SoundManager* Engine() const;
    void SetPreviewNote(uint8_t note);
    void PlayPreviewNote(SoundManager* engine);

    std::shared_ptr<PreviewLink> preview_;
    // The keyframe the preview plays; compared with the timeline's, never read once gone.
    const Partials* previewed_ = nullptr;
    // The note when no editor settings are reachable (a panel shown alone).
    uint8_t ownPreviewNote_ = 45;
};
