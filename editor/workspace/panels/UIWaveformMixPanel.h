#pragma once
// UIWaveformMixPanel: what the two panels of the waveform-mix sources share (the mixer of
// standard waveforms and the wave morpher that keeps one mix per keyframe). The body is a
// row: on the left a column of controls (harmonics, the eight levels and four dampings,
// the flip and wipe switches, the octave offset, "Auto Adjust Levels" and "Generate Random
// Waveform"), on the right one period of the mix drawn over its partial spectrum. A box
// too small for the column drops it and keeps the picture.
//
// Both panels rebuild their controls when a module preset replaces the processor, since
// every control reaches into the processor's own values.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>
#include <functional>
#include <vector>

#include "editor/workspace/UIPartialProcessor.h"

class Partials;
class UIBackground;
class UIButton;
class UILineSegmentView;
template <typename T>
class UIUniversalControllerT;
template <typename T>
class UIValueSelector;

class UIWaveformMixPanel : public UIPartialProcessor {
public:
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // The control column and the picture; null before the body is built.
    UIBackground* controlsColumn = nullptr;
    UILineSegmentView* waveformView = nullptr;
    UIValueSelector<int32_t>* harmonicsSelector = nullptr;
    UIValueSelector<int32_t>* octaveOffsetSelector = nullptr;
    UIUniversalControllerT<int32_t>* evenFlipControl = nullptr;
    UIUniversalControllerT<int32_t>* oddFlipControl = nullptr;
    UIUniversalControllerT<int32_t>* wipeControl = nullptr;
    UIButton* autoAdjustButton = nullptr;
    UIButton* randomButton = nullptr;

protected:
    UIWaveformMixPanel(PartialProcessor* processor, UIWorkspace* workspace);
    // Fills the body (the panels' own construction, and again on a new processor).
    virtual void Build() = 0;

    // The label column every row of the column shares: "Octaves Damping" and a gap.
    static float LabelWidth();
    // A "Label:" group around the control at the column's width.
    static UIElement* Labelled(const char* label, UIElement* control);
    // The harmonics count, 1..1000; set runs with the count the user chose.
    UIValueSelector<int32_t>* MakeHarmonicsSelector(std::function<void(int32_t)> set);
    // A "No"/"Yes" switch shown as a check box, with its own label when one is given; set
    // runs with the user's choice.
    static UIUniversalControllerT<int32_t>* MakeSwitch(const char* label, const char* help,
                                                       std::function<void(int32_t)> set);
    // The octave offset, -4..+4.
    static UIValueSelector<int32_t>* MakeOctaveOffsetSelector(int32_t flags, const char* help,
                                                              std::function<void(int32_t)> set);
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
