#pragma once
// UISourcePartials: the panel of a Partial Editor module. Under its tool row (set-up,
// quick preview, amplitudes or phases, frequency lock, select or shape tool) it shows the
// partial editor over its frequency scale, then the keyframe strip with the button of its
// time-mode menu, where the spectral interpolation between keyframes is chosen.
//
// The quick preview (QuickPreview.h) plays the keyframe being edited on channel 16 of the
// engine and follows every edit step of the module.
//
// Pop-ups the panel or its partial editor opened (time-mode menu, preview options, the
// editor's context menu and value dialog) hold plain pointers to them: a rebuild and the
// panel's removal close them first.
//
// Threads: built, refreshed and clicked on the window's threads with the window lock held.
// The preview's start, stop and note call the engine, which takes its own mutex; the
// copy is renewed under the preview sound's mutex.

#include <cstdint>

#include "editor/workspace/QuickPreview.h"
#include "editor/workspace/UIPartialProcessor.h"

class FrequencyScale;
class PartialTimeline;
class SourcePartials;
class UIButton;
class UIElement;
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

    QuickPreview preview_{*this};
};
