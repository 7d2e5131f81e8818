/*
 * Keeps the visible part of a frequency axis and turns it into what the editors draw: the
 * selection band, the amplitude labels and the part of the frame left clear of them. The setters
 * that change the range or the kind also ask for a redraw, while SetValueRange only stores the
 * maximum. Band and scrolling work in fractions of the full axis. Drawing and measuring the labels
 * share one axis and one height limit, so that the measured width belongs to the labels drawn.
 */
#include "editor/curves/scale/UIFrequencyScaledElement.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/axes/ValueLabels.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "ui/core/draw/ColorResolution.h"

namespace {

constexpr uint32_t kLabelHoverToken = 0x1E0000;
// Amplitude labels need this much height.
constexpr float kAmplitudeLabelHeight = 60;
// What is kept clear of the value labels starts this far right of their widest text.
constexpr float kLabelGutterGap = 4;
constexpr float kAutoScrollEdge = 10;      // pixels inside the frame where scrolling starts
constexpr float kAutoScrollRate = 0.004f;  // of the visible width per pixel, per poll

}  // namespace

// The members go before the UIElement base, and zoomStrip_, declared last, goes first. Its Stop
// can therefore still reach the window and write zoomAnimating_; keep it declared after the fields
// it is bound to.
UIFrequencyScaledElement::~UIFrequencyScaledElement() = default;

void UIFrequencyScaledElement::SetVisibleLow(float low) {
    visibleLow = low;
    Invalidate(false);
}

void UIFrequencyScaledElement::SetVisibleHigh(float high) {
    visibleHigh = high;
    Invalidate(false);
}

void UIFrequencyScaledElement::SetVisibleRange(float low, float high, bool immediate) {
    visibleLow = low;
    visibleHigh = high;
    if (immediate)
        InvalidateRect(Frame(), false, 1);
    else
        Invalidate(false);
}

void UIFrequencyScaledElement::SetScaleKind(FrequencyScaleKind kind) {
    scaleKind = kind;
    Invalidate(false);
}

void UIFrequencyScaledElement::SetValueRange(float, float max) {
    fixedMaximum = max;
}

float UIFrequencyScaledElement::GetValueMaximum() {
    return fixedMaximum != 0 ? fixedMaximum : measuredMaximum;
}

void UIFrequencyScaledElement::ShowBand(float low, float high) {
    SetBand(low, high);
    Invalidate(false);
}

void UIFrequencyScaledElement::RenderBand(PBufferWindow* buffer, uint32_t colour) {
    if (!HasBand()) return;
    const PRect frame = Frame();
    const float span = visibleHigh - visibleLow;
    const auto x = [&](float u) {
        // With 0.25 to 0.75 visible in a frame 400 wide, a band end at 0.5 lands 200 right of the
        // left edge. Adding 0.5 before the floor rounds to the nearest whole pixel.
        return frame.left + std::floor((u - visibleLow) / span * frame.Width() + 0.5f);
    };
    buffer->FillRect(PRect(x(bandLow_), frame.top, x(bandHigh_), frame.bottom), 0, colour);
}

void UIFrequencyScaledElement::AddZoomStrip() {
    // The slots are references to these members, not copies, so the strip's changes are seen here
    // at once.
    zoomStrip_ = std::make_unique<VisibleRangeStrip>(
        *this, VisibleRangeStrip::Slots{visibleLow, visibleHigh, zoomTargetLow_, zoomTargetHigh_,
                                        zoomSnapDistance_, zoomAnimating_});
}

uint32_t UIFrequencyScaledElement::LabelColour() const {
    return ResolveColor(labelStripHovered_ ? kLabelHoverToken : kVerticalScaleLabelToken);
}

UIFrequencyScaledElement::AmplitudeLabelRange UIFrequencyScaledElement::AmplitudeLabelAxis(
    float top) const {
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    if (!options.useDecibels) return {0, top, nullptr};
    // The decibel axis hangs from its top: a maximum of 0 with a range of 90 gives labels from -90
    // to 0.
    const auto loudest = static_cast<float>(options.maximumDecibels);
    return {loudest - static_cast<float>(options.decibelRange), loudest, " dB"};
}

void UIFrequencyScaledElement::RenderAmplitudeLabels(PBufferWindow* buffer, float top,
                                                     uint32_t ground) {
    const PRect frame = Frame();
    if (frame.Height() < kAmplitudeLabelHeight) return;
    const AmplitudeLabelRange axis = AmplitudeLabelAxis(top);
    DrawLinearValueLabels(buffer, frame, LabelColour(), axis.min, axis.max, axis.unit,
                          labelText_.get(), ground);
}

float UIFrequencyScaledElement::AmplitudeLabelsWidth(float top) const {
    const PRect frame = Frame();
    if (frame.Height() < kAmplitudeLabelHeight) return 0;
    const AmplitudeLabelRange axis = AmplitudeLabelAxis(top);
    return LinearValueLabelsWidth(frame, axis.min, axis.max, axis.unit, labelText_.get());
}

PRect UIFrequencyScaledElement::ClearOfLabels(float labelsWidth) const {
    PRect frame = Frame();
    // Labels reaching 23.4 move the left edge by 24 + 4 = 28. The min leaves an empty rectangle
    // instead of an inverted one when the labels are wider than the frame.
    if (labelsWidth > 0)
        frame.left = std::min(frame.right, frame.left + std::ceil(labelsWidth) + kLabelGutterGap);
    return frame;
}

void UIFrequencyScaledElement::ScrollAtEdges(float x) {
    const PRect frame = Frame();
    const float width = visibleHigh - visibleLow;
    if (x > frame.right - kAutoScrollEdge && visibleHigh < 1) {
        // With the pointer right on the frame's edge this is 10 * 0.004, or 4% of the visible
        // width per call; 40 pixels further out it is 20%.
        const float shift = width * (x - frame.right + kAutoScrollEdge) * kAutoScrollRate;
        visibleHigh = std::min(visibleHigh + shift, 1.0f);
        // The other end follows from the clamped one, so the visible width stays the same when the
        // axis' end is reached.
        visibleLow = visibleHigh - width;
    } else if (x < frame.left + kAutoScrollEdge && visibleLow > 0) {
        const float shift = width * (frame.left + kAutoScrollEdge - x) * kAutoScrollRate;
        visibleLow = std::max(visibleLow - shift, 0.0f);
        visibleHigh = visibleLow + width;
    }
}
