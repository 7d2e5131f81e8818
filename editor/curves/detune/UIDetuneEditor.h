#pragma once
// UIDetuneEditor: the editor of the detune module's oscillators. Each oscillator is a
// vertical bar over a linear axis of frequency ratios (1 = the incoming pitch), its height
// the oscillator's amplitude (linear or in decibels, as the spectrum editors show it),
// beside a lighter reference bar at ratio 1 and amplitude 1 that cannot be picked. A bar
// drags sideways (ratio; Shift snaps to whole ratios) and, by its top or with Ctrl, up and
// down (amplitude); a right-click or Alt-click opens a pop-up to type both.
//
// The arrays belong to the module, whose panel hands them over again (SetData) whenever the
// module reallocates them. Writes are edit steps of the module handle the panel gives (the
// sound's mutex held), since the render thread reads the same arrays; once the panel detaches
// the handle the editor shows no oscillators and edits nothing.

#include <cstdint>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/AmplitudeAxis.h"
#include "editor/curves/scale/UIFrequencyScaledElement.h"
#include "ui/core/element/UIElement.h"

class FrequencyScale;
class UITextControl;

class UIDetuneEditor : public UIFrequencyScaledElement {
public:
    // Hit parts: nothing, a bar's body, its top.
    enum HitPart : int32_t { kHitNone = 0, kHitBar = 1, kHitTop = 2 };
    // Typed ratios are held to this range.
    static constexpr float kRatioMin = 0;
    static constexpr float kRatioMax = 4;

    // amplitudes may be null: every bar is then 1 tall and amplitudes are not edited. Until
    // the panel sets a module, no other thread reads the arrays.
    UIDetuneEditor(float* ratios, float* amplitudes, int32_t count);
    ~UIDetuneEditor() override;
    UIDetuneEditor(const UIDetuneEditor&) = delete;
    UIDetuneEditor& operator=(const UIDetuneEditor&) = delete;

    // New arrays: the axis is fitted to them and the hover forgotten.
    void SetData(float* ratios, float* amplitudes, int32_t count);
    // The module the arrays belong to, with the lock its edits take.
    void SetModule(ModuleHandle module);
    // The ruler that follows the axis (not owned).
    void SetFrequencyScale(FrequencyScale* scale) { frequencyScale = scale; }
    float GetMaxRatio() const { return maxRatio; }
    // The top of the linear amplitude axis: 1.2 x the largest amplitude (at least 1.2).
    void UpdateAmplitudeScale();
    // The axis runs from 0.95 x min(lowest ratio, 1) to 1.05 x max(highest ratio, 1); the
    // linked scale follows.
    void UpdateRatioRange();

    // FrequencyScaleTarget.
    void SetScaleKind(FrequencyScaleKind) override {}
    void SetValueRange(float min, float max) override;
    float GetValueMaximum() override { return maxRatio; }

    // Coordinates: the bar's x for a ratio; pixels above the bottom edge and back.
    float RatioToX(float ratio) const;
    // The shared amplitude axis over this editor's frame and scale.
    AmplitudeAxis AmplitudeScale() const;
    float AmplitudeToHeight(float amplitude) const;
    float HeightToAmplitude(float height) const;
    // The oscillator whose bar (never the reference's) is within 4 pixels of the point,
    // the nearest one, with the part hit; -1 when none.
    int32_t FindOscillatorAt(PPoint where, int32_t* part) const;
    // The value pop-up of oscillator i: its ratio and amplitude typed in.
    UIElement* GeneratePartialEditor(int32_t i);
    // What Enter in the pop-up's entries does. False (nothing changed) for an index out of
    // the arrays, text that reads as an infinity or NaN, or an amplitude without amplitudes.
    // Other text that is no number reads as 0.
    bool CommitRatioEntry(int32_t i, const char* text);
    bool CommitAmplitudeEntry(int32_t i, const char* text);
    // What the entries show for oscillator i.
    float ShownRatio(int32_t i) const;
    float ShownAmplitude(int32_t i) const;

    void Render(PBufferWindow* buffer) override;

    // The oscillator chosen last (-1: none), which the panel's controls may also choose.
    int32_t Selected() const { return selected; }
    void Select(int32_t i);

protected:
    // The body (the editor has no zoom strip): an oscillator's hover and what a drag of it
    // would do; a press selects, drags or opens the pop-up; the wheel does nothing.
    BodyAim AimAt(PPoint where) override;
    void BodyPress(PPoint where, int buttons, int clicks, int modifiers) override;

private:
    // The number of oscillators shown: none without arrays or once the module is gone.
    int32_t Count() const;
    float Amplitude(int32_t i) const;
    // The bar of oscillator i (-1: the reference) as drawn.
    PRect BarRect(float ratio, float amplitude) const;
    void DragOscillator(PPoint press, int32_t i, bool horizontal, bool vertical);
    void OpenPopup(int32_t i, PPoint where);

    ModuleHandle module_{nullptr, nullptr};
    float* ratios = nullptr;
    float* amplitudes = nullptr;
    int32_t count = 0;
    float maxRatio = 1;
    FrequencyScale* frequencyScale = nullptr;
    float pixelsPerAmplitude = 1;
    float scaleHeight = 0;
    float amplitudeTop = 1.2f;
    int32_t selected = -1;
    int32_t popupLayer_ = 0;  // the pop-up this editor opened last
};
