#pragma once
// UIFrequencyScaledElement: an element whose frequency axis a FrequencyScale drives. It holds
// the visible part of the axis (fractions of the full axis), the kind of scale and the value
// at the axis' end, and redraws when the range or the kind changes; the editors built on it
// read the fields when they draw and map the pointer.
//
// It also does what the spectrum editors built on it share about the pointer
// (FrequencyScaledElementMouse.cpp). The label strip, the leftmost columns of the frame,
// lights its value labels while hovered and flips their unit on a press. An editor that adds
// the zoom strip, the row just below its frame, has its own visible range worked there
// (VisibleRangeStrip) without telling the ruler: the left button and the wheel page, drag,
// zoom and scroll it, Alt resets it and the other buttons step the axis kind. Over the rest
// of the frame, the body, the editor says what the pointer hovers and which cursor shows;
// presses and the wheel there are its own.

#include <cstdint>
#include <memory>

#include "editor/curves/scale/FrequencyScaleKind.h"
#include "editor/curves/scale/VisibleRangeStrip.h"
#include "ui/core/element/UIElement.h"

class UIFrequencyScaledElement : public UIElement, public FrequencyScaleTarget {
public:
    using UIElement::UIElement;
    // The zoom strip stops its animation as it goes.
    ~UIFrequencyScaledElement() override;

    void SetVisibleLow(float low) override;
    void SetVisibleHigh(float high) override;
    void SetVisibleRange(float low, float high, bool immediate) override;
    void SetScaleKind(FrequencyScaleKind kind) override;
    // The axis ends at the value the scale set; until it sets one, at the measured maximum.
    void SetValueRange(float min, float max) override;
    float GetValueMaximum() override;

    // The strips take what falls on them; the rest goes to the body's hooks below.
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void MouseWheel(PPoint where, float delta, int modifiers) override;
    void UpdateHelpText(PPoint where) override;
    void WindowDetached() override;

    // What the view shows now: the body's item under the pointer (-1: none), whether the
    // pointer is on the label strip, the cursor last set (-1: none since the pointer
    // entered), and the zoom strip's animation of the visible range (never running without a
    // zoom strip).
    int32_t HoverIndex() const { return hoverIndex_; }
    bool LabelStripHovered() const { return labelStripHovered_; }
    int32_t CursorKind() const { return cursorKind_; }
    bool ZoomAnimating() const { return zoomAnimating_; }
    float ZoomTargetLow() const { return zoomTargetLow_; }
    float ZoomTargetHigh() const { return zoomTargetHigh_; }
    float ZoomSnapDistance() const { return zoomSnapDistance_; }
    // The band a drag over the empty body selects with, as fractions of the full axis (none
    // while low is not below high); ShowBand draws one as if a press were dragging it, for
    // pictures of the editor in that state.
    float BandLow() const { return bandLow_; }
    float BandHigh() const { return bandHigh_; }
    void ShowBand(float low, float high);

    FrequencyScaleKind scaleKind = FS_PARTIAL_FREQUENCY;
    float visibleLow = 0;
    float visibleHigh = 1;
    float fixedMaximum = 0;     // set by the scale; 0: none
    float measuredMaximum = 0;  // the editor's own, from what it shows

protected:
    // What the pointer over the body aims at: the item it hovers (-1: none) and the cursor
    // to show (-1: keep the one shown).
    struct BodyAim {
        int32_t item;
        int32_t cursor;
    };
    virtual BodyAim AimAt(PPoint where) = 0;
    virtual void BodyPress(PPoint where, int buttons, int clicks, int modifiers) = 0;
    virtual void BodyWheel(PPoint, float, int) {}
    // A press on the label strip: the amplitude labels switch between decibels and linear.
    virtual void FlipLabelUnit();
    // Whether the edited set is harmonic: the zoom strip then steps through no note kinds.
    virtual bool HarmonicSet() const { return false; }

    // Called once by a constructor: the row below the frame becomes the zoom strip.
    void AddZoomStrip();
    // The hover is forgotten (the items changed); the caller redraws.
    void ForgetHover() { hoverIndex_ = -1; }
    void ShowCursor(int32_t kind);
    // The label strip's colour, hovered or not, and the layout its labels are written with.
    uint32_t LabelColour() const;
    PTextLayout* LabelText() const { return labelText_.get(); }
    // Amplitude labels up the left edge, in decibels or linear from 0 to the top amplitude;
    // none on a frame too low for them; a ground other than 0 is filled behind each text
    // (labels drawn over what the element has drawn already).
    void RenderAmplitudeLabels(PBufferWindow* buffer, float top, uint32_t ground = 0);
    // How far right those labels' texts reach (0 when none are written).
    float AmplitudeLabelsWidth(float top) const;
    // The frame right of value labels that reach that far, for a picture drawn under them
    // (the waveform preview) that must not cross them.
    PRect ClearOfLabels(float labelsWidth) const;
    // The band, set while it is dragged and cleared after; the caller redraws.
    void SetBand(float low, float high) {
        bandLow_ = low;
        bandHigh_ = high;
    }
    bool HasBand() const { return bandHigh_ > bandLow_; }
    // The band's columns over the full height of the frame.
    void RenderBand(PBufferWindow* buffer, uint32_t colour);
    // While a band is dragged near an edge of the frame, or past it, the visible part
    // scrolls that way, the faster the further out the pointer is.
    void ScrollAtEdges(float x);

private:
    // The amplitude labels' range and unit.
    struct AmplitudeLabelRange {
        float min, max;
        const char* unit;
    };
    AmplitudeLabelRange AmplitudeLabelAxis(float top) const;
    bool OnZoomStrip(PPoint where) const;
    bool OnLabelStrip(PPoint where) const;
    void ZoomStripPress(PPoint where, int buttons, int clicks, int modifiers);
    void Hover(int32_t item);
    void HoverLabelStrip(bool hovered);

    float bandLow_ = 0;
    float bandHigh_ = 0;
    int32_t hoverIndex_ = -1;
    bool labelStripHovered_ = false;
    int32_t cursorKind_ = -1;
    std::unique_ptr<PTextLayout> labelText_ =
        std::make_unique<PTextLayout>("", nullptr, 0xFF000000);
    // The zoom strip's animation of the visible range, and the strip bound to it.
    bool zoomAnimating_ = false;
    float zoomTargetLow_ = 0;
    float zoomTargetHigh_ = 0;
    float zoomSnapDistance_ = 0;
    std::unique_ptr<VisibleRangeStrip> zoomStrip_;
};
