#pragma once
// UIWaveformMixPanel: what the two panels of the waveform-mix sources share (the mixer of
// standard waveforms and the wave morpher that keeps one mix per keyframe). The body holds
// a column of controls (the harmonic count beside the octave offset, the eight levels and
// four dampings, the flip switches side by side, the phase and wipe switches, "Auto
// Adjust Levels" and "Generate Random Waveform") and one period of the mix drawn over its
// partial spectrum, under the column in a box as narrow as a module and beside it in a
// wider one. A box too small for the column drops it and keeps the picture. Every label
// and help text is the mixer's table's (the morpher's keyframes hold the mixer's values).
//
// Both panels rebuild their controls when a module preset replaces the processor, since
// every control reaches into the processor's own values.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>
#include <functional>
#include <vector>

#include "editor/workspace/UIPartialProcessor.h"
#include "engine/model/SettingDescription.h"

class Partials;
class UIBackground;
class UIButton;
class UILineSegmentView;
template <typename T>
class UIUniversalControllerT;

class UIWaveformMixPanel : public UIPartialProcessor {
public:
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // The control column and the picture; null before the body is built.
    UIBackground* controlsColumn = nullptr;
    UILineSegmentView* waveformView = nullptr;
    UIButton* autoAdjustButton = nullptr;
    UIButton* randomButton = nullptr;

protected:
    UIWaveformMixPanel(PartialProcessor* processor, UIWorkspace* workspace);
    // Fills the body (the panels' own construction, and again on a new processor).
    virtual void Build() = 0;

    // The label column every row of the column shares: the widest name of the mixer's
    // table, its colon and a gap.
    static float LabelWidth();
    // A "Label:" group around the control at the column's width.
    static UIElement* Labelled(const char* label, UIElement* control);
    // The generated controls of every setting of the panel's table, for ControlOf (the panel
    // places them); their switches, which stand in the column, carry its colon as well.
    void MakeSettingControls();
    // A "No"/"Yes" switch for the row of the mixer's table, shown as a check box carrying
    // the row's label, with its help; set runs with the user's choice.
    static UIUniversalControllerT<int32_t>* MakeSwitch(const SettingDescription& row,
                                                       std::function<void(int32_t)> set);
    // Two short controls on one line (the count and the offset, the two flips), the first
    // at the column's start and the second at its middle.
    static UIElement* SideBySide(UIElement* first, UIElement* second);
    // The generated controls of the panel's table's harmonic count and octave offset (the
    // rows of those members), side by side.
    UIElement* CountAndOffset(SettingDescription::Member count, SettingDescription::Member offset);
    // Appends to the column the gap, the two buttons (their helps given) and the filler,
    // then lays the body out: the column, a 10-pixel gap and the picture in one row.
    void FinishBody(const char* randomHelp, UIElement* picture);
    // The column, made empty and in its place before the panel fills it.
    UIBackground* StartColumn();

    // The type the panel shows; a replacement is checked against it (the processor it
    // replaces is gone by then).
    const int32_t shownType_;

    // The buttons' work, the panel's own.
    virtual void AutoAdjust() = 0;
    virtual void GenerateRandom() = 0;

    // The view shows one period of the mix and its spectrum (scaled to fixedMaximum, 0:
    // its own largest amplitude); the mix is rendered in the process.
    static void ShowMix(UILineSegmentView* view, Partials& mix, float fixedMaximum);
};
