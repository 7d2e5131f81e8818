#pragma once
// StatusLine: the main window's line above the pages, after their buttons: the name of the
// preset being edited (which opens the preset panel), the dice of preset generation, the
// preview button with its options, the preset volume and output level, the partial and
// voice counts and the tempo, with the small panels its volume and tempo open. It reaches
// the preset and sound being edited through the editing context; what its buttons start
// outside it, the editor hands it.

#include <cstdint>
#include <functional>
#include <utility>

#include "base/strings/PString.h"
#include "editor/main/EditorScreen.h"
#include "editor/main/StatusLineParts.h"

class EditingContext;
class SoundPreviewManager;
class UIElement;
class UIString;

// What the line's buttons start outside it: the preset panel at the preset's name, and the
// generation panel at the dice or, with Ctrl, a random preset at once.
struct StatusLineActions {
    std::function<void(UIButton*)> openPresetPanel;
    std::function<void()> openGeneration;
    std::function<void()> generateRandomPreset;
};

class StatusLine : public EditorScreen {
public:
    // preview may be null (no previews); hostTempo: a host sets the tempo, which the tempo
    // panel then only names.
    StatusLine(EditorContext& editor, EditingContext& editing, SoundPreviewManager* preview,
               bool hostTempo, StatusLineActions actions)
        : EditorScreen(editor),
          editing_(editing),
          preview_(preview),
          hostTempo_(hostTempo),
          actions_(std::move(actions)) {}

    // Fills line, which holds the page buttons, with the rest of the status line.
    void Build(UIElement* line);
    // Under the window lock: the open layers re-fitted (whole), the line showing the current
    // preset, counts, volume and tempo, and the workspace given the current sound again
    // (whole, which rebuilds it). Nothing without a workspace or when the lock is refused.
    void RefreshWindow(bool whole);
    // The counts into their labels and a waiting engine message shown; true while what it
    // shows can still change by itself (or the welcome panel waits).
    bool UpdateInfo(bool welcomeWaits);
    // A help text over the line's centre.
    void ShowStatusHelp(const char* text);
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
    // Up to 9999 as is; then K with two, one decimal; from a million M with three.
    static PString FormatCount(int32_t count);

    // The parts as built (null before Build).
    const StatusLineParts& Parts() const { return status_; }
    UIString* PartialsLabel() const { return partialsLabel_; }
    UIString* VoicesLabel() const { return voicesLabel_; }

private:
    void AddPresetControls(UIElement* line);
    void AddOutputControls(UIElement* line);
    void AddTempoControls(UIElement* line);
    void BindLevelMeter(UIAudioLevelDisplay* meter);
    void GenerateClicked(UIButton* button);
    void PreviewClicked(UIButton* button);
    void OpenPreviewOptions(UIButton* source);

    EditingContext& editing_;
    SoundPreviewManager* preview_;
    bool hostTempo_;
    StatusLineActions actions_;
    UIElement* statusLine_ = nullptr;
    UIString* partialsLabel_ = nullptr;
    UIString* voicesLabel_ = nullptr;
    StatusLineParts status_;
};
