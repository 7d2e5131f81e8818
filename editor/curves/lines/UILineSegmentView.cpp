/*
 * Shows a sampled waveform as a polyline and a spectrum as bars one pixel wide, each drawn only
 * when its data is present. SetWaveform and SetFromPartials each replace one of the two pictures
 * under the view's lock and leave the other alone. Neither asks for a redraw, so new data appears
 * at the next Render, which holds the same lock while it draws and so sees one complete update.
 */
#include "editor/curves/lines/UILineSegmentView.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "synth/partials/Partials.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kBackgroundToken = 0x260000;
constexpr uint32_t kWaveformToken = 0x2D0000;
constexpr uint32_t kBarToken = 0x2E0000;
constexpr uint32_t kNegativeBarToken = 0x2F0000;
// Colours without a colour manager: the tokens' defaults.
constexpr uint32_t kBackgroundDefault = 0xFF10010D;
constexpr uint32_t kWaveformDefault = 0xFFA0F0FF;
constexpr uint32_t kBarDefault = 0xFFFF6A00;
constexpr uint32_t kNegativeBarDefault = 0xFFC241FF;
}  // namespace

UILineSegmentView::UILineSegmentView()
    : UIElement(PRect(0, 0, 1, 1), nullptr,
                UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_REQUIRES_MOUSE_MOVED_EVENTS, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0) {
    RegisterEditorColorTokens();
}

UILineSegmentView::~UILineSegmentView() = default;

void UILineSegmentView::SetWaveform(TArray<float>& samples, float xMin, float xMax, float yMin,
                                    float yMax, bool rawPixels) {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        samples_ = samples;
        xMin_ = xMin;
        xMax_ = xMax;
        yMin_ = yMin;
        yMax_ = yMax;
        rawPixels_ = rawPixels;
    }
    // Emptied after the lock is released: the array is the caller's, so freeing it need not hold
    // up a Render on another thread.
    samples.FreeAll();
}

void UILineSegmentView::SetFromPartials(const Partials* partials, bool phaseInCycles,
                                        float fixedMaxAmplitude) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    bars_.FreeAll();
    bars_.SetGrowStep(512);
    // Both maxima start again from 0, so a smaller spectrum is not drawn to the scale of the one
    // before it.
    maxAmplitude_ = 0;
    maxFrequency_ = 0;
    // The phase is compared for exact equality, so only a partial at precisely half a cycle is
    // stored as negative; one a fraction off counts as upright.
    const float halfCycle = phaseInCycles ? 0.5f : Partials::kMaxIncrement;
    // Null partials clear the bars and set the largest frequency to 0; a fixed maximum amplitude
    // still applies.
    const int32_t n = partials ? partials->GetCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const float frequency = partials->FieldOf(i, Partials::kFrequency);
        float amplitude = partials->FieldOf(i, Partials::kAmplitude);
        if (partials->FieldOf(i, Partials::kPhase) == halfCycle) amplitude = -amplitude;
        bars_.AddItem(Bar{frequency, amplitude});
        maxFrequency_ = std::max(maxFrequency_, frequency);
        maxAmplitude_ = std::max(maxAmplitude_, std::fabs(amplitude));
    }
    if (fixedMaxAmplitude != 0) maxAmplitude_ = fixedMaxAmplitude;
}

int32_t UILineSegmentView::SampleCount() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return samples_.Count();
}

int32_t UILineSegmentView::BarCount() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return bars_.Count();
}

// This is the height scale, so it returns the fixed maximum when one was given, not the measured
// peak.
float UILineSegmentView::MaxAmplitude() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return maxAmplitude_;
}

float UILineSegmentView::MaxFrequency() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return maxFrequency_;
}

void UILineSegmentView::Render(PBufferWindow* buffer) {
    const PRect frame = Frame();
    buffer->FillRect(frame, 0, ResolveWidgetColor(kBackgroundToken, kBackgroundDefault));
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (rendering_) return;
    rendering_ = true;
    // The waveform keeps a one-pixel margin on each side, while the bars below use the whole
    // frame.
    const PRect inner(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
    if (!samples_.IsEmpty()) {
        DrawWaveform(buffer, inner, ResolveWidgetColor(kWaveformToken, kWaveformDefault));
    }
    if (!bars_.IsEmpty()) {
        DrawBars(buffer, frame, ResolveWidgetColor(kBarToken, kBarDefault),
                 ResolveWidgetColor(kNegativeBarToken, kNegativeBarDefault));
    }
    rendering_ = false;
}

void UILineSegmentView::DrawWaveform(PBufferWindow* buffer, PRect inner, uint32_t colour) {
    const float left = inner.left;
    const float bottom = inner.bottom;
    const float w = inner.Width();
    const float h = inner.Height();
    const float xSpan = xMax_ - xMin_;
    const float ySpan = yMax_ - yMin_;
    const int32_t n = samples_.Count();
    // With a range of -1 to 1 and a height of 100, the value 0 lies 50 pixels above the bottom and
    // 1 lies at the top.
    auto row = [&](float v) { return rawPixels_ ? bottom - v : bottom - h * (v - yMin_) / ySpan; };
    auto column = [&](int32_t i) {
        return rawPixels_ ? left + static_cast<float>(i) : left + w * (i - xMin_) / xSpan;
    };

    float px = left;
    float py = row(samples_[0]);
    if (w < xSpan) {
        // More samples than columns: one sample per column.
        for (int32_t d = 1; d < w; ++d) {
            // With a span of 1000 over 200 columns, column 50 shows sample 250 and the samples
            // between columns are skipped. The clamp repeats the last sample when the range is
            // longer than the data.
            int32_t index = rawPixels_ ? d : static_cast<int32_t>(xSpan * d / w);
            index = std::min(index, n - 1);
            const float x = left + static_cast<float>(d);
            const float y = row(samples_[index]);
            buffer->DrawLine(px, py, x, y, colour, 1, 1);
            px = x;
            py = y;
        }
        return;
    }
    // This is the place column() gives sample 0: with xMin 10, a span of 100 and a width of 200,
    // the line starts 20 pixels left of the edge.
    if (!rawPixels_) px = left - w * xMin_ / xSpan;
    for (int32_t i = 1; i < n; ++i) {
        const float x = column(i);
        const float y = row(samples_[i]);
        buffer->DrawLine(px, py, x, y, colour, 1, 1);
        px = x;
        py = y;
    }
}

void UILineSegmentView::DrawBars(PBufferWindow* buffer, PRect frame, uint32_t colour,
                                 uint32_t negative) {
    // In a frame 101 high with a maximum of 0.5 the scale is 200, so an amplitude of 0.25 gives a
    // bar of 50 pixels.
    const float scale = maxAmplitude_ != 0 ? (frame.Height() - 1) / maxAmplitude_ : 1.0f;
    // Every partial dragged to 0 Hz leaves no frequency to divide by: the bars then stand
    // at the left edge.
    const float perHertz = maxFrequency_ > 0 ? (frame.Width() - 1) / maxFrequency_ : 0.0f;
    for (int32_t i = 0; i < bars_.Count(); ++i) {
        const Bar& bar = bars_[i];
        const float x = frame.left + std::floor(perHertz * bar.frequency);
        const float product = bar.amplitude * scale;
        // Floor goes towards minus infinity, so a negative bar's height is rounded up: 50.4 gives
        // 50 pixels upright but 51 inverted.
        const float h = bar.amplitude >= 0 ? std::floor(product) : -std::floor(product);
        // Bars that fall on the same column overlap, and the partial with the higher index is
        // painted last.
        buffer->FillRect(PRect(x, frame.bottom - h, x + 1, frame.bottom), 0,
                         bar.amplitude >= 0 ? colour : negative);
    }
}
