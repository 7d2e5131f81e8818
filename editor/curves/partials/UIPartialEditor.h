#pragma once
// UIPartialEditor: the spectrum editor of a partial source. It shows the partials of the
// module's edited set as thin bars over a frequency axis (linear, log10, log2 or notes),
// their height the amplitude (linear or in decibels) or, in phase display, the initial
// phase, over a preview of the waveform they make at 220 Hz and with value labels at the
// left edge. A FrequencyScale under it drives its visible part of the axis through the
// FrequencyScaleTarget operations; its own zoom strip, the row just below its frame, works
// that part without telling the scale.
//
// Edits write the module's partials on the window's threads, through the module handle the
// panel gives: whatever moves, adds or removes partials is one edit step of the handle, since
// the render thread reads the same set. Once the panel detaches the handle the editor finds
// no module and edits nothing, even in the middle of a drag or from an open pop-up.

#include <cstdint>
#include <functional>

#include "base/containers/TArray.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/AmplitudeAxis.h"
#include "editor/curves/preview/WaveformPreview.h"
#include "editor/curves/scale/UIFrequencyScaledElement.h"
#include "ui/core/element/UIElement.h"

class FrequencyScale;
class Partials;
class SourcePartials;

class UIPartialEditor : public UIFrequencyScaledElement {
public:
    // Hit kinds: nothing, a bar, the top of a bar.
    enum HitKind : int32_t { kHitNone = 0, kHitBar = 1, kHitTop = 2 };

    // No module until the panel sets one.
    UIPartialEditor();
    // A view of the same part of the axis at the same scales and display, for a timeline's
    // preview: no module (the caller sets one without reset) and no help text.
    struct ViewCopy {};
    UIPartialEditor(ViewCopy, const UIPartialEditor* source);
    ~UIPartialEditor() override;
    UIPartialEditor(const UIPartialEditor&) = delete;
    UIPartialEditor& operator=(const UIPartialEditor&) = delete;

    // The module (a SourcePartials) and the lock its edits take: forgets the band and the
    // hover; with reset the whole axis is shown and its scales are worked out anew.
    void SetModule(ModuleHandle module, bool reset);
    // The handle the editor edits through, which its timeline shares.
    const ModuleHandle& Handle() const { return module_; }
    // The set being edited: the module's current breakpoint, else its own set; null
    // without a module or once it is gone.
    Partials* EditedPartials() const;
    // The edited set changed from outside (another breakpoint shown, a keyframe made or
    // removed): the hover is forgotten and the preview made anew.
    void EditedSetChanged();

    // What the panel's buttons choose: the tool (0 select and edit, 1 pencil), the display
    // (0 amplitudes, 1 phases), whether drags keep the frequencies, and the ruler that
    // follows the axis' maximum (not owned).
    void SetToolMode(int32_t mode);
    int32_t ToolMode() const { return toolMode; }
    void SetDisplayMode(int32_t mode);
    int32_t DisplayMode() const { return displayMode; }
    void SetFrequencyLocked(bool locked);
    bool FrequencyLocked() const { return frequencyLocked != 0; }
    void SetScale(FrequencyScale* ruler) { scale = ruler; }

    // The right end of the full frequency axis: the fixed one, else the cached one, else
    // the highest partial (at least 10) rounded up to a whole number.
    float GetMaxFrequency();
    // Works the maximum out anew and gives it to the linked scale.
    void RefreshMaxFrequency();
    // The linear scale (pixels per amplitude) and the loudest amplitude for this height.
    void UpdateAmplitudeScale();

    // Coordinates, relative to the frame. A negative low or high means the visible one.
    float XToPosition(float dx, float low, float high, bool clamp) const;
    float PositionToFrequency(float position);
    // Where the frequency lies across the visible part: 0 at the left edge, 1 at the right.
    float FrequencyToFraction(float frequency);
    // Pixels above the bottom edge, and back.
    // The shared amplitude axis over this editor's frame and scale.
    AmplitudeAxis AmplitudeScale() const;
    float AmplitudeToHeight(float amplitude) const;
    float HeightToAmplitude(float height) const;
    float PhaseToHeight(float degrees) const;
    float HeightToPhase(float height) const;
    // The index of the partial nearest to the point (within 4 pixels of its bar), with
    // what of it was hit; -1 when none.
    int32_t HitTest(PPoint where, int32_t* kind);

    void Render(PBufferWindow* buffer) override;
    // Files dropped on the editor go to the module panel, its great-grandparent.
    void MessageDropped(PPoint where, PMessage* message) override;

    // The phase of a partial in degrees (stored in cycles).
    static float PhaseDegrees(const Partials& set, int32_t index);

    // The context menu of a right-click on the partial at index (-1: on empty space), its
    // entries remembering the click point (PartialEditorMenu.cpp), and the pop-up that
    // shows it there.
    UIElement* GeneratePartialMenu(int32_t index, PPoint where);
    void OpenPartialMenu(int32_t index, PPoint where);
    // The value dialog of the partial at index (PartialValueDialog.cpp), and the pop-up
    // that shows it at the point.
    UIElement* GeneratePartialEditor(int32_t index);
    void OpenPartialEditor(int32_t index, PPoint where);
    // Closes the context menu and value dialogs this editor opened that are still open.
    // Their entries reach the editor and its module through plain pointers, so whoever
    // deletes or rebuilds the editor's panel closes them first. With the window lock held.
    void ClosePopups();
    // After values were typed into the value dialog: duplicates merged, the axis, the preview
    // and the module follow, and the panel is told.
    void ValuesTyped();

    // What the view shows now.
    float ReferenceAmplitude() const { return referenceAmplitude; }
    bool WaveformValid() const { return preview_.Valid(); }
    const TArray<float>& Waveform() const { return preview_.Samples(); }
    bool StrokeActive() const { return strokeActive; }
    const TArray<PPoint>& Stroke() const { return stroke; }
    // A pencil stroke shown as if a press were drawing it, for pictures of the editor in
    // that state (ShowBand does the same for the rubber band).
    void ShowStroke(const TArray<PPoint>& points);

protected:
    // The body: a bar's hover and what a drag of it would do; presses and the wheel edit
    // partials. The label strip flips decibels, or degrees in phase display.
    BodyAim AimAt(PPoint where) override;
    void BodyPress(PPoint where, int buttons, int clicks, int modifiers) override;
    void BodyWheel(PPoint where, float delta, int modifiers) override;
    void FlipLabelUnit() override;
    bool HarmonicSet() const override;
    // A left press in pencil mode: draws until the button is released.
    void MouseDownPencilMode(PPoint where, int buttons, int clicks, int modifiers);
    // One piece of a stroke: each partial between the positions' frequencies takes the
    // value the segment gives at its frequency. Positions are fractions of the full axis;
    // values are amplitudes or degrees, heights pixels above the bottom edge.
    void ApplyPencilSegment(float uFrom, float valueFrom, float heightFrom, float uTo,
                            float valueTo, float heightTo, bool selectedOnly);

private:
    // The bar height of partial i of the set as drawn (no one-pixel minimum).
    float BarHeight(const Partials& set, int32_t i) const;
    // The bar's x for a frequency.
    float BarX(float frequency);
    void RenderWaveform(PBufferWindow* buffer);
    void RenderValueLabels(PBufferWindow* buffer);
    // The frame the phase labels are planned in, and how far right the texts of the labels
    // shown (amplitude or phase) reach.
    PRect PhaseLabelFrame() const;
    float ValueLabelsWidth() const;
    void RenderPartials(PBufferWindow* buffer);
    // The module, null before it is set and once it is gone.
    SourcePartials* Source() const;
    // The change to the edited set as one edit step; false (nothing changed) without a module.
    bool EditSet(const std::function<void(Partials&)>& change);
    // After an edit: the preview and the module's timeline data are rebuilt, and the panel
    // is told.
    void EditDone();
    void EmptySpacePress(PPoint where, int buttons, int clicks, int modifiers);
    int32_t CreatePartial(PPoint where);
    void DragPartial(PPoint press, int32_t index, int32_t hitKind, int modifiers);
    void RubberBand(PPoint press);
    void RenderStroke(PBufferWindow* buffer);
    // A menu edit: the action on the clicked partial when it is not selected, then on
    // every selected one; then the menu closes.
    void EditClickedAndSelected(int32_t index,
                                const std::function<void(Partials&, int32_t)>& action);
    // Copies of the clicked partial (when not selected) and of the selection at the new
    // frequency; with positiveOnly a copy at or below 0 Hz is not made. The copies end
    // up the selection.
    void DuplicatePartials(int32_t index, const std::function<float(float)>& frequency,
                           bool positiveOnly);
    // After a menu edit: the axis, the preview and the module follow; the menu closes.
    void MenuEditDone();
    // After a menu selection command: redrawn, the menu closes.
    void MenuSelectionDone();

    ModuleHandle module_;
    FrequencyScale* scale = nullptr;
    int32_t toolMode = 0;
    int32_t displayMode = 0;
    int32_t frequencyLocked = 0;
    float pixelsPerAmplitude = 1;
    float scaledHeight = 0;
    float referenceAmplitude = 1;
    WaveformPreview preview_;
    // The pencil stroke, shown while the button is held.
    bool strokeActive = false;
    uint32_t strokeColor = 0xFFFF8080;
    TArray<PPoint> stroke;
};
