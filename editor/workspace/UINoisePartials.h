#pragma once
// UINoisePartials: the panel of a Noise Editor module. Under its tool row (noise settings,
// timeline on or off, quick preview, select or draw tool) it shows the noise editor over
// its frequency scale and, while the module has a timeline, the keyframe strip with the
// button of its time-mode menu.
//
// The quick preview (QuickPreview.h) plays the noise being edited on channel 16 of the
// engine and follows every edit step of the module; switching the timeline off or
// removing the module while it plays leaves it on a copy of its own.
//
// What rendering reads (the timeline, the flags, the fundamental) changes in edit steps
// of the module's handle. Pop-ups the panel or its editors opened are closed before a
// rebuild, a timeline switched off, or the panel's removal changes what they reach.
//
// Threads: built, refreshed and clicked on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/QuickPreview.h"
#include "editor/workspace/UIPartialProcessor.h"

class FrequencyScale;
class NoisePartials;
class NoiseTimeline;
class PMessage;
class UIButton;
class UIElement;
class UINoiseEditor;
class UIWorkspace;

class UINoisePartials : public UIPartialProcessor {
public:
    UINoisePartials(NoisePartials* processor, UIWorkspace* workspace);
    ~UINoisePartials() override;

    // Nothing can be dropped on a noise panel.
    void MessageDropped(PPoint where, PMessage* message) override;
    // The editor shown anew over the processor (its view reset), the scale from 0 to the
    // editor's maximum; a timeline the processor lost leaves the panel. A timeline it
    // gained from outside shows once the panel is rebuilt or the toggle is used.
    void UpdateFromProcessor() override;
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // The content of the noise settings pop-up: pitch bend, and a fixed fundamental with
    // its frequency.
    UIElement* BuildNoiseSetupMenu();
    // The timeline toggle's click: the processor's timeline and the panel's strip follow
    // the button's new state.
    void ToggleTimeline(UIButton* button);
    // The preview button's click: a right-click opens the options, any other click starts
    // or stops the preview by the button's new state.
    void HandlePreviewClick(UIButton* button);
    // A new preview sound on channel 16, playing the set being edited.
    void StartQuickPreview();
    // The content of the preview options pop-up: the note to play, on a keyboard.
    UIElement* CreateQuickPreviewOptions(bool previewRunning);
    // The content of the time-mode pop-up: the timeline parameter's block.
    UIElement* CreateTimeModeMenu();

    // The preview's source while its sound plays on (QuickPreview::Source).
    NoisePartials* PreviewNoise() const;
    uint8_t PreviewNote() const { return preview_.Note(); }

    NoisePartials* noise = nullptr;
    UINoiseEditor* editor = nullptr;
    FrequencyScale* scale = nullptr;
    UIButton* settingsButton = nullptr;
    UIButton* timelineButton = nullptr;
    UIButton* previewButton = nullptr;
    UIButton* selectButton = nullptr;
    UIButton* drawButton = nullptr;
    // The strip and its button; null while the processor has no timeline.
    NoiseTimeline* timeline = nullptr;
    UIButton* timeModeButton = nullptr;

private:
    void BuildToolRow();
    void BuildTimelineRow();
    // Removes the strip's row (deleting it) and what was opened within it.
    void RemoveTimelineRow();
    // The body laid out again in its size after a row came or went.
    void LayOutBody();
    // The handle's notices and step hook, for the module it has now.
    void WatchModule();
    // After an edit step: the preview's copy renewed from the set it plays.
    void FollowEdit();
    // The scale follows the editor's maximum over the whole axis.
    void ShowWholeScale();

    QuickPreview preview_{*this};
};
