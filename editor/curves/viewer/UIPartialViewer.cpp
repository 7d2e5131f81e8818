/*
 * Draws a copy of the scope's last snapshot as vertical lines, mapped through the visible range,
 * the scale kind and an amplitude scale. The first Render starts the worker, which passes a
 * snapshot to TakeFrame and calls RequestRedraw; the Render that follows draws the copy and sets
 * the link's refresh flag, which lets the worker fetch the next one. The frame lock guards the
 * copy and the record of the last draw. The worker takes the link's lock first and the frame lock
 * inside it, so code here must release the frame lock before it takes the link's.
 */
#include "editor/curves/viewer/UIPartialViewer.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/threads/PThread.h"
#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/axes/ValueLabels.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/viewer/ScopeLink.h"
#include "engine/sound/Sound.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kViewerPartialToken = 0x1C0000;
constexpr uint32_t kBackgroundDefault = 0xFF2E2E2E;
constexpr uint32_t kScaleLabelDefault = 0x60FFFFFF;
constexpr float kLowestAxisMaximum = 20;
}  // namespace

UIPartialViewer::UIPartialViewer(PartialScope* scope)
    : UIElement(PRect(0, 0, 1, 1), nullptr,
                UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_SHOW_HELP_TEXT |
                    UI_WILL_DRAW,
                1, 64000, 1, 64000, 0, 0),
      label_(std::make_unique<PTextLayout>("", nullptr, 0xFF000000)) {
    AddLayoutRule(0x1000, 20);
    RegisterEditorColorTokens();
    SetPartialScope(scope);
}

// The link is cut while all members still exist, because a worker in the middle of a round may be
// using the frame lock and the copy.
UIPartialViewer::~UIPartialViewer() {
    CutLink();
}

// Passing the scope already shown keeps its worker but still resets the range, the copy and the
// scales. For another scope the link is cut first, so that the old worker cannot put a late frame
// into the copy after it is emptied below.
void UIPartialViewer::SetPartialScope(PartialScope* scope) {
    // A worker waiting on the old scope ends; the next draw starts one for this scope.
    if (scope != scope_) CutLink();
    scope_ = scope;
    low_ = 0;
    high_ = 1;
    scaledHeight_ = 0;
    {
        std::lock_guard<std::mutex> hold(frameLock_);
        frame_.SetCount(0);
        frameMaxAmplitude_ = 0;
    }
    frameMaxFrequency_.store(0);
    // Zero sets the scale to its upper limit, from which DrawFrame can shrink it to suit the new
    // scope's first frame.
    UpdateAmplitudeScale(0);
    const Sound* sound = scope_ != nullptr ? scope_->GetSound() : nullptr;
    maximum_ = sound != nullptr ? static_cast<float>(sound->GetSampleRate() / 2) : 0;
    Invalidate(false);
}

float UIPartialViewer::GetAxisMaximum() {
    if (maximum_ > 0) return maximum_;
    if (cachedMaximum_ > 0) return cachedMaximum_;
    if (scope_ == nullptr) return 1;
    cachedMaximum_ = std::max(frameMaxFrequency_.load(), kLowestAxisMaximum);
    return cachedMaximum_;
}

void UIPartialViewer::SetVisibleLow(float low) {
    low_ = low;
    Invalidate(false);
}

void UIPartialViewer::SetVisibleHigh(float high) {
    high_ = high;
    Invalidate(false);
}

void UIPartialViewer::SetVisibleRange(float low, float high, bool immediate) {
    low_ = low;
    high_ = high;
    Invalidate(immediate);
}

void UIPartialViewer::SetScaleKind(FrequencyScaleKind kind) {
    kind_ = kind;
    Invalidate(false);
}

// The minimum is ignored and no redraw is asked for: the new maximum shows with the next draw.
// Zero or less makes GetAxisMaximum fall back to the captured frequencies.
void UIPartialViewer::SetValueRange(float, float max) {
    maximum_ = max;
}

void UIPartialViewer::UpdateHelpText(PPoint) {
    SetHelpText("");
}

// On the logarithmic scales the axis starts at 1, not 0: with a maximum of 10000, FS_LOG10 gives 1
// at fraction 0, 100 at 0.5 and 10000 at 1. An unknown kind gives 0.
float UIPartialViewer::FractionToValue(float fraction) {
    const float m = GetAxisMaximum();
    switch (kind_) {
        case FS_LINEAR:
            return m * fraction;
        case FS_LOG10:
            return std::pow(10.0f, std::log10(m) * fraction);
        case FS_LOG2_HZ:
        case FS_LOG2_A_OCTAVE:
        case FS_LOG2_C_OCTAVE:
            return std::exp2(std::log2(m) * fraction);
        default:
            return 0;
    }
}

float UIPartialViewer::ValueToX(float value) {
    const float m = GetAxisMaximum();
    const PRect frame = Frame();
    switch (kind_) {
        case FS_LINEAR:
            // The visible fractions become values here: a maximum of 24000 with 0.25 to 0.5
            // visible spans 6000 to 12000. The logarithmic helpers take the fractions themselves.
            return LinearToPixel(value, frame, m * low_, m * high_);
        case FS_LOG10:
            return Log10ToPixel(value, frame, m, low_, high_);
        case FS_LOG2_HZ:
        case FS_LOG2_A_OCTAVE:
        case FS_LOG2_C_OCTAVE:
            return Log2ToPixel(value, frame, m, low_, high_);
        default:
            return 0;
    }
}

float UIPartialViewer::AmplitudeScaleFor(float maxAmplitude) const {
    const float h = Frame().Height();
    const float a = maxAmplitude > 0 ? maxAmplitude : 1;
    // Pixels per unit of amplitude, leaving 2 pixels free at the top: a height of 102 and a
    // maximum of 0.5 give 100 / 0.5 = 200. Heights of 2 or less count as 10, which keeps the scale
    // positive.
    const float scale = (h - 2 > 0 ? h - 2 : 10) / a;
    // A silent frame draws every partial at the least height.
    if (!(maxAmplitude > 0) || scale > kMaxAmplitudeScale) return kMaxAmplitudeScale;
    return scale;
}

void UIPartialViewer::UpdateAmplitudeScale(float maxAmplitude) {
    amplitudeScale_ = AmplitudeScaleFor(maxAmplitude);
    // Remembered so that DrawFrame notices a changed height and computes the scale afresh.
    scaledHeight_ = Frame().Height();
}

void UIPartialViewer::TakeFrame(const TArray<ScopePoint>& points, float maxAmplitude,
                                float maxFrequency) {
    std::lock_guard<std::mutex> hold(frameLock_);
    // Keeps its storage across frames: a copy allocates only when a frame is larger than
    // every one before.
    frame_.SetCount(0);
    for (int32_t i = 0; i < points.Count(); ++i) frame_.AddItem(points[i]);
    frameMaxAmplitude_ = maxAmplitude;
    frameMaxFrequency_.store(maxFrequency);
    ++framesReceived_;
}

void UIPartialViewer::WindowDetached() {
    UIElement::WindowDetached();
    std::lock_guard<std::mutex> hold(frameLock_);
    drawnWindow_ = nullptr;
}

void UIPartialViewer::RequestRedraw() {
    // The window stays while it is recorded: leaving it clears the record under this lock.
    std::lock_guard<std::mutex> hold(frameLock_);
    // Invalidate runs with the frame lock held, so WindowDetached cannot return, and the window
    // cannot be left, in the middle of the call.
    if (drawnWindow_ != nullptr) drawnWindow_->Invalidate(drawnFrame_, 0, this);
}

int64_t UIPartialViewer::FramesReceived() {
    std::lock_guard<std::mutex> hold(frameLock_);
    return framesReceived_;
}

int32_t UIPartialViewer::FramePointCount() {
    std::lock_guard<std::mutex> hold(frameLock_);
    return frame_.Count();
}

void UIPartialViewer::Render(PBufferWindow* buffer) {
    // The link stays set even when the thread could not be started, so a failed start is not tried
    // again at every draw.
    if (link_ == nullptr && scope_ != nullptr) StartWorker();
    const PRect frame = Frame();
    buffer->FillRect(frame, 0,
                     ResolveWidgetColor(kPartialEditorBackgroundToken, kBackgroundDefault));

    {
        std::lock_guard<std::mutex> hold(frameLock_);
        drawnWindow_ = Window();
        drawnFrame_ = frame;
        DrawFrame(buffer, frame);
    }
    // Not under the frame lock: the worker takes the two the other way round.
    if (link_ != nullptr) {
        std::lock_guard<std::mutex> request(link_->lock);
        link_->refresh = true;
    }
}

void UIPartialViewer::DrawFrame(PBufferWindow* buffer, PRect frame) {
    const float h = frame.Height();
    // Shrinks at once for louder partials; grows back only with the height or a new scope.
    if (amplitudeScale_ > AmplitudeScaleFor(frameMaxAmplitude_) || h != scaledHeight_)
        UpdateAmplitudeScale(frameMaxAmplitude_);
    // Voices stopped since the snapshot: nothing sounds, nothing is drawn.
    const bool cleared = scope_ != nullptr && scope_->PointsCleared();
    if (!cleared) {
        uint32_t palette[kPaletteSize];
        for (int32_t i = 0; i < kPaletteSize; ++i) palette[i] = kVoiceColors[i];
        palette[0] = ResolveWidgetColor(kViewerPartialToken, kVoiceColors[0]);
        const float fLow = FractionToValue(low_);
        const float fHigh = FractionToValue(high_);
        for (int32_t i = 0; i < frame_.Count(); ++i) {
            const ScopePoint& p = frame_[i];
            // A record with a NaN ends the list: the records after it are not drawn either.
            if (std::isnan(p.frequency) || std::isnan(p.amplitude)) break;
            if (p.frequency < fLow || p.frequency > fHigh) continue;
            const float x = frame.left + std::floor(ValueToX(p.frequency) + 0.5f);
            // With a scale of 200 an amplitude of 0.25 is 50 pixels high; the quietest partials
            // still get one pixel.
            const float height = std::max(1.0f, std::floor(p.amplitude * amplitudeScale_));
            float top = frame.bottom - height;
            if (top == frame.bottom) top = frame.bottom - 1;
            // Voices beyond the palette wrap round: voice 8 takes colour 1. The remainder of a
            // negative voice is negative in C++, so -1 is lifted to 6 below.
            const int32_t voice = p.voice % kPaletteSize;
            buffer->FillRect(PRect(x, top, x + 1, frame.bottom), 0,
                             palette[voice < 0 ? voice + kPaletteSize : voice]);
        }
    }
    // Over the lines, each on a patch of the background, so that the lines of the low
    // partials at the left edge do not run through the numbers.
    if (h >= kScaleMinHeight) {
        // The value at the top edge is the height divided by the scale: 102 / 200 = 0.51.
        DrawLinearValueLabels(
            buffer, frame, ResolveWidgetColor(kVerticalScaleLabelToken, kScaleLabelDefault), 0,
            h / amplitudeScale_, nullptr, label_.get(),
            ResolveWidgetColor(kPartialEditorBackgroundToken, kBackgroundDefault));
    }
}
