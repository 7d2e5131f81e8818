#pragma once
// UICurveEditor: shows and edits one breakpoint curve (MultiSegmentCurve) over frequency,
// harmonic number, a pitch mapped into one octave, or time. It draws the curve as a filled
// area with a bright outline, the points as square handles and a value scale at its left
// edge; the mouse inserts, pushes, deletes and bends, with a floating read-out. In live
// mode it shows instead the curves the playing voices use, from the envelope array.
//
// The render thread reads the curve while the editor writes it: every write is an edit step
// of the module handle the panel gives (holding the sound's mutex, or the controller
// roster's for an automation curve, whose handle names no processor), so that points that
// move or storage that grows never meets a block. Once the panel detaches the handle the
// curve is gone: the editor draws and edits nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/curve/CurveReadout.h"
#include "editor/curves/scale/FrequencyScaleKind.h"
#include "ui/core/element/UIElement.h"

class DataItem;
class FloatingValueLabel;
struct CurvePoint;
class FreqEnvelopeArray;
class MultiSegmentCurve;
class PTextLayout;
class UITextControl;
struct UIAnimation;

// Bits of UICurveEditor::flags.
enum CurveEditorFlags : uint32_t {
    kCurveFirstPinned = 0x01,  // a dragged first point stays at xMin
    kCurveLastPinned = 0x02,   // a dragged last point stays at xMax; it is never deleted
    kCurveNoUpperLimit = 0x04,
    kCurveFitTop = 0x08,      // the top of the range follows the largest value
    kCurveEndsLinked = 0x10,  // the first and last point share their value
    kCurveNotEditable = 0x20,
};

// The x axis kinds the editor draws (the frequency scale's kinds).
enum CurveAxisKind : int32_t {
    kAxisLinearHz = 0,
    kAxisLog10 = 1,
    kAxisLog2Hz = 2,
    kAxisLog2AOctave = 3,
    kAxisLog2COctave = 4,
    kAxisHarmonics = 10,
    kAxisOctaveFractions = 11,
    kAxisOctaveSemitones = 12,
    kAxisTime = 13,
};

// The colour of a voice slot in live mode (its alpha 0x40).
uint32_t CurveVoiceColour(int32_t slot);

class UICurveEditor : public UIElement, public FrequencyScaleTarget {
public:
    // Until the panel sets a module, no other thread reads the curve.
    UICurveEditor(MultiSegmentCurve* curve, float xMin, float xMax, float yMin, float yMax);
    ~UICurveEditor() override;

    // Takes the window lock when in a window; refits the top with kCurveFitTop. The curve,
    // and the envelope array it is one keyframe of, belong to the handle's module.
    void SetCurve(MultiSegmentCurve* curve, FreqEnvelopeArray* envelopes);
    // The module the curve belongs to, with the lock its edits take.
    void SetModule(ModuleHandle module);
    // The handle the editor edits through, which its timeline shares.
    const ModuleHandle& Handle() const { return module_; }
    // The curve and the array shown; null without them or once the module is gone.
    MultiSegmentCurve* Curve() const;
    FreqEnvelopeArray* Envelopes() const;
    void SetRangeLimits(float min, float max);
    // Live mode repaints every animation frame until it is switched off.
    void SetLiveMode(bool on);
    bool LiveMode() const { return live; }

    // What a frequency scale above the editor drives: the visible part, the axis kind
    // (the editor's xKind) and the full x range.
    void SetVisibleLow(float low) override;
    void SetVisibleHigh(float high) override;
    void SetVisibleRange(float low, float high, bool now) override;
    void SetScaleKind(FrequencyScaleKind kind) override;
    void SetValueRange(float min, float max) override;
    float GetValueMaximum() override { return xMax; }

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void MouseWheel(PPoint where, float delta, int modifiers) override;
    void UpdateHelpText(PPoint where) override;

    // Geometry, relative to the frame.
    float XToPixel(float x) const;
    float ValueToRow(float v) const;
    float PixelToX(float px) const;
    float PixelToValue(float py) const;
    // The x of pixel column f counted from the left edge.
    float ColumnToX(int32_t f, int32_t width) const;
    // The index of the point whose handle holds the pointer, -1 for none.
    int32_t HitTestPoint(PPoint where) const;
    // yMax becomes max(minimumTop, 1.02 x the largest value).
    void FitValueRangeTop(bool redraw);
    // The read-out for a point, or for the pointer's x with index -1.
    void ReadoutText(int32_t index, PPoint where, PString& out) const;
    // The value pop-up of a point (the index clamped): its x and value typed in.
    UIElement* GenerateCurveValueEditor(int32_t pointIndex);
    // What Enter in its entries does; false (nothing changed) for text that reads as an
    // infinity or NaN. Other text that is no number reads as 0.
    bool CommitXEntry(int32_t pointIndex, const char* text);
    bool CommitValueEntry(int32_t pointIndex, const char* text);
    // The value as the value pop-up shows it: percent or dB, degrees or radians.
    float ShownValue(float v) const;

    // The context menu of a segment (the point that starts it and its index): whole-curve
    // entries, the segment's type and shape, and the random values on the linear axes.
    UIElement* GenerateCurveContextMenu(CurvePoint& segmentStart, int32_t segmentIndex);
    // The full-cycle length the phase entries use, kept for the whole session.
    static DataItem* FullCycleItem();

    // The context menu's operations. All points but the first go (in every curve of the
    // envelope array when there is one).
    void RemoveAllPoints();
    // A ramp from 0 to 1 (or 1 to 0) over each cycle of the given length, up to xMax or,
    // on the harmonic axis, below harmonic 500; nothing with an envelope array.
    void MakePhaseRamps(bool increasing, float cycle);
    // Power curve and S-curve swap; other types stay. Mirrored into the array.
    void ChangeSegmentType(int32_t segment);
    void SetSegmentLinear(int32_t segment);

    // Random values added on top of the curve. Switching them on builds the table (one
    // entry per density step up to xMax) from the kept seeds; the settings rebuild it only
    // while random values are on. The amount is given in the unit the menu shows.
    void EnableRandomValues(bool on);
    void SetRandomAmount(float shown);
    void SetRandomDensity(int32_t density);
    void SetRandomDamping(float damping);
    void NewRandomSeed();
    float ShownRandomAmount() const;

    // Frames under 2 px and empty value ranges have no scale to draw or edit on.
    bool Usable() const;

    // The point under the pointer, -1 for none.
    int32_t HighlightedPoint() const { return highlightedPoint; }

    // Fields the panels set.
    uint32_t flags = 0;
    float xMin, xMax;
    float yMin, yMax;
    int32_t xKind = kAxisLinearHz;
    float handleRadius;
    bool centreLine = false;
    std::function<void(UICurveEditor*)> onChange;
    std::function<void(float x, PString& out)> readoutFormatter;
    PString readoutFormat{"%.0f ▸ %.3f"};
    int32_t valueKind = kCurvePlainValue;
    PString valueLabel;
    float visibleLow = 0, visibleHigh = 1;
    float minimumTop = -1;
    float* tempo = nullptr;

    // The width of the label strip at the left edge.
    static constexpr float kLabelStrip = 10;
    // Curvature limits: shapes stay within e^-2.5 .. e^2.5.
    static constexpr float kMaxLogShape = 2.5f;

private:
    // After the curve changed: the panel's notice and the handle's.
    void Changed();
    void DrawCurve(PBufferWindow* buffer, const MultiSegmentCurve& c, uint32_t background,
                   uint32_t colour, float radius, uint32_t highlighted, uint32_t handle);
    void DrawPointHandles(PBufferWindow* buffer, const MultiSegmentCurve& c, float radius,
                          uint32_t highlighted, uint32_t handle);
    void DrawValueLabels(PBufferWindow* buffer);
    // The handle square of side 2 radius around the point, moved (not shrunk) to lie inside
    // the frame: drawn and hit there, so that an end point shows whole.
    static PRect HandleSquare(PRect frame, float cx, float cy, float radius);
    void RenderLive(PBufferWindow* buffer);
    void DragPoint(int32_t k, PPoint where, FloatingValueLabel* readout);
    void DragCurvature(int32_t segment, PPoint start);
    void DeleteOrInsert(int32_t hit, PPoint where, int modifiers, FloatingValueLabel* readout);
    void RightClick(int32_t hit, PPoint where, int modifiers);
    void ClearHighlight();
    // The value pop-up's unit rows, and what its buttons set.
    void AddPhaseRows(UIElement* group, int32_t k, UITextControl* valueEntry, float labelWidth);
    void AddPercentRow(UIElement* group, int32_t k, UITextControl* valueEntry);
    void SetPointValue(int32_t k, float v);
    // The context menu's phase entries and random values section.
    void AddPhaseEntries(UIElement* menu);
    void AddRandomSection(UIElement* menu);
    // Rebuilds the random table for the current settings and switches it on.
    void RebuildRandomTable(bool newSeeds);
    // The segment holding x (not past the last point): its index, or -1.
    int32_t SegmentAt(float x) const;

    ModuleHandle module_{nullptr, nullptr};
    MultiSegmentCurve* curve_;
    FreqEnvelopeArray* envelopes_ = nullptr;
    int32_t highlightedPoint = -1;
    std::unique_ptr<PTextLayout> labelText;
    bool labelStripHovered = false;
    bool live = false;
    UIAnimation* liveAnimation = nullptr;
    UIWindowBase* liveWindow = nullptr;
};
