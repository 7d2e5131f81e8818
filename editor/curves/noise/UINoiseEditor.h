#pragma once
// UINoiseEditor: the spectrum editor of a noise source. It shows the module's noise
// sections (bands of frequencies with an amplitude curve) as filled curves over a frequency
// axis, with a preview of the waveform they make at 220 Hz and amplitude labels at the left
// edge. Sections are selected, dragged (in frequency by a ratio; grabbed near the top of the
// curve also in amplitude), scaled and stretched with the wheel, and drawn freehand with the
// pencil or a Ctrl-drag. A FrequencyScale under it drives its visible part of the axis
// through the FrequencyScaleTarget operations; the editor's own zoom strip, the row just
// below its frame, pages, drags, zooms and scrolls that part without telling the scale.
//
// The render thread plays the partials generated from the sections, so every change of
// sections and every regeneration is one edit step of the module handle the panel gives (the
// sound's mutex held for that step only); no lock is held while a drag waits for the pointer.
// Once the panel detaches the handle the editor finds no module and edits nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/containers/TArray.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/AmplitudeAxis.h"
#include "editor/curves/noise/NoiseSectionOperations.h"
#include "editor/curves/preview/WaveformPreview.h"
#include "editor/curves/scale/UIFrequencyScaledElement.h"
#include "synth/partials/FreqAmpl.h"
#include "ui/core/element/UIElement.h"

class FrequencyScale;
class NoisePartials;
class NoiseSegment;
class Partials;
class PTextLayout;

class UINoiseEditor : public UIFrequencyScaledElement {
public:
    // Where a section was hit: nowhere, its body, the band just below its curve.
    enum SectionPart : int32_t { kPartNone = 0, kPartBody = 1, kPartTop = 2 };
    enum Tool : int32_t { kSelectTool = 0, kPencilTool = 1 };

    // No module until the panel sets one.
    UINoiseEditor();
    // A display-only second view with the source's frame and view of the axes, for previews
    // (the noise timeline shows one while its position is scrubbed): no module, no help text
    // and no layout rule. The creator gives it a module with SetModule(module, false).
    static UINoiseEditor* UINoiseEditorCopy(const UINoiseEditor* source);
    ~UINoiseEditor() override;
    UINoiseEditor(const UINoiseEditor&) = delete;
    UINoiseEditor& operator=(const UINoiseEditor&) = delete;

    // The module (a NoisePartials) and the lock its edits take, or new values: forgets the
    // band; with resetView the whole axis is shown and its scales are worked out anew.
    void SetModule(ModuleHandle module, bool resetView);
    // The handle the editor edits through, which its timeline and pop-ups share.
    const ModuleHandle& Handle() const { return module_; }
    // The set being edited: the module's current breakpoint, else its own set; null without
    // a module, once it is gone, or outside the timeline.
    Partials* EditedPartials() const;
    // The edited set changed from outside (a keyframe moved): the preview is made anew.
    void EditedSetChanged();

    // What the panel's buttons choose: the tool, whether drags keep the frequencies, and the
    // ruler that follows the axis' maximum (not owned).
    void SetTool(int32_t chosen);
    int32_t Tool() const { return tool; }
    void SetFrequencyLocked(bool locked);
    void SetFrequencyScale(FrequencyScale* scale) { frequencyScale = scale; }
    // Shows the timeline's breakpoint at the index, its partials generated anew.
    void SetCurrentBreakpoint(int32_t index);
    // The number of sections of the edited set, and section i (null when out of range).
    int32_t SectionCount() const;
    NoiseSegment* Section(int32_t i) const;

    // After sections changed: their partials generated anew and the timeline's data rebuilt
    // in an edit step, the preview marked stale, the editor invalidated and the panel told.
    void SectionsChanged();
    // As SectionsChanged, also fitting the amplitude axis and the axis' maximum to the sections.
    void SectionsReshaped();

    // The right end of the full frequency axis: the fixed one, else the cached one, else the
    // highest partial or section end (at least 10) rounded up to a whole number.
    float MaxFrequency();
    // Works the maximum out anew and gives it to the linked scale.
    void RefreshMaxFrequency();
    // Fits the amplitude axis to the loudest section for the current height.
    void UpdateAmplitudeScale();

    // Coordinates. A window x to its fraction of the full axis (clamped to 0..1 when asked).
    float XToFraction(float x, bool clamp) const;
    float FractionToFrequency(float fraction);
    // The frequency's place across the visible part: 0 at the left edge, 1 at the right.
    float FrequencyToVisible(float frequency);
    // The pixel column of a frequency.
    float FrequencyToX(float frequency);
    // Pixels above the bottom edge, and back.
    // The shared amplitude axis over this editor's frame and scale.
    AmplitudeAxis AmplitudeScale() const;
    float AmplitudeToPixelHeight(float amplitude) const;
    float PixelHeightToAmplitude(float height) const;

    // The section under the point: the lowest curve above it (the first of equal ones), with
    // the part hit; -1 and kPartNone when none.
    int32_t FindNoiseSegmentAt(PPoint where, int32_t* part);

    void Render(PBufferWindow* buffer) override;
    // Files and presets dropped here go to the module panel, three levels up.
    void MessageDropped(PPoint where, PMessage* message) override;

    // What the section menus and the section dialog work on: this editor's module handle
    // and the editor's refresh; once the module or the editor is gone, or the editor shows
    // another module, they edit nothing.
    NoiseSectionTarget SectionTarget();
    // The section dialog of section i (null when there is none).
    UIElement* GenerateNoiseEditor(int32_t index);
    // The pop-ups a press opens next to the pointer: the dialog, the section's menu, the
    // menu of empty space.
    void OpenSectionDialog(int32_t index, PPoint where);
    void OpenSectionMenu(int32_t index, PPoint where);
    void OpenEmptySpaceMenu(PPoint where);

    // Draws a new section freehand from the press until the button is let go.
    void MouseDownDrawNoise(PPoint where, int buttons, int clicks, int modifiers);
    // The section a stroke of window points makes (null with fewer than two points): points
    // taken left to right, neighbours of one frequency merged keeping the louder amplitude;
    // 100 partials, not selected.
    NoiseSegment* SectionFromStroke(const TArray<PPoint>& stroke);

    // One section drag: the points of every section at the press, and the section grabbed.
    // Each step puts the points back and applies the whole drag's ratios, so a long drag
    // does not drift: the grabbed section and every other selected one have their
    // frequencies multiplied by the one ratio and their amplitudes by the other; then the
    // partials are generated anew, the result copied in as one edit step.
    struct SectionDrag {
        std::vector<TArray<FreqAmpl>> snapshot;
        int32_t index = -1;
        // Where each step generates the partials; kept, so that its storage is reused.
        std::shared_ptr<Partials> scratch;
    };
    SectionDrag BeginSectionDrag(int32_t index);
    void ApplySectionDrag(const SectionDrag& drag, float frequencyRatio, float amplitudeRatio);

    // What the view shows now.
    bool WaveformValid() const { return preview_.Valid(); }
    const TArray<float>& Waveform() const { return preview_.Samples(); }
    bool Drawing() const { return drawing; }
    const TArray<PPoint>& DrawnPoints() const { return drawnPoints; }
    // A freehand stroke shown as if a press were drawing it, for pictures of the editor in
    // that state (ShowBand does the same for the range band).
    void ShowStroke(const TArray<PPoint>& points);

protected:
    // The body: what a drag of the section under the pointer would do (no section is
    // hovered); presses and the wheel edit sections.
    BodyAim AimAt(PPoint where) override;
    void BodyPress(PPoint where, int buttons, int clicks, int modifiers) override;
    void BodyWheel(PPoint where, float delta, int modifiers) override;
    bool HarmonicSet() const override;

private:
    struct CopyTag {};
    UINoiseEditor(const UINoiseEditor& source, CopyTag);
    void RenderWaveform(PBufferWindow* buffer);
    void RenderSections(PBufferWindow* buffer);
    void RenderStroke(PBufferWindow* buffer);
    void UpdateWaveform();
    void EmptySpacePress(PPoint where, int modifiers);
    void RangeSelection(PPoint press);
    void DragSections(PPoint press, int32_t index, int32_t part);
    void DeselectAll();

    // The module, null before it is set and once it is gone.
    NoisePartials* Noise() const;

    ModuleHandle module_;
    FrequencyScale* frequencyScale = nullptr;
    int32_t tool = kSelectTool;
    int32_t frequencyLocked = 0;
    float pixelsPerAmplitude = 1;
    float scaleHeight = 0;
    float amplitudeTop = 1;
    WaveformPreview preview_;
    // The stroke in progress: shown while drawing, in window pixels.
    bool drawing = false;
    uint32_t drawColor = 0xFFFF8080;
    int32_t drawMode = 0;
    TArray<PPoint> drawnPoints;
    std::unique_ptr<PTextLayout> sectionText_;
};
