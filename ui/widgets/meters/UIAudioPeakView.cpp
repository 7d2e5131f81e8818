/*
 * Draws a stereo level meter with fading peaks and hold marks, and offers a separate level bar and
 * a decibel conversion. SetPeaks raises four atomic levels, a peak and a hold for each side, and
 * each Render draws them and then lets them fall, so the fall follows the number of redraws rather
 * than the clock. MeterRect decides the space for rows and scale, and SegmentCount and Render both
 * build on it. DrawLevelBar keeps no state and colours its columns by a ramp.
 */
#include "ui/widgets/meters/UIAudioPeakView.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "base/threads/AtomicDecay.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/WidgetColors.h"

namespace {

constexpr float kFontSize = 9;
// The label column at the left and the scale strip underneath.
constexpr float kLabelColumn = 14;
constexpr float kScaleStrip = 14;
// Each row stands at least as high as a capital of the labels, so that "L" and "R" each
// keep to their row. A meter too short for both rows and the strip gives up the strip.
constexpr float kSmallestRow = 7;
// Two rows of 7 plus three one-pixel frame lines make 17.
constexpr float kSmallestMeter = 2 * kSmallestRow + 3;
constexpr float kDefaultWidth = 200;
// At this height the strip is dropped, as 18 - 14 leaves 4, less than the 17 needed.
constexpr float kDefaultHeight = 18;
// Each redraw lets the levels fall by these factors.
constexpr float kPeakFall = 0.6f;
constexpr float kHoldFall = 0.9f;
constexpr uint32_t kWindowBackground = 0xf00000;
constexpr uint32_t kNormalText = 0xf30000;
constexpr const char* kScaleTexts[11] = {"0",   "-3",  "-6",  "-9",  "-12",          "-15",
                                         "-18", "-21", "-24", "-27", "-\xe2\x88\x9e"};

// One attempt: when the owner raised the level meanwhile, the new level stays as fed.
void Fall(std::atomic<float>& level, float factor) {
    DecayAtomicFrom(level, level.load(std::memory_order_relaxed), factor);
}

// Each font fetched here is given back with Release, by ScaleChanged when it is replaced or by the
// destructor.
PFont* MeterFont() {
    return PFontEngine::Instance()->GetFont("system", 0, kFontSize);
}

}  // namespace

UIAudioPeakView::UIAudioPeakView(float preferredWidth, float preferredHeight)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      preferredWidth_(preferredWidth),
      preferredHeight_(preferredHeight) {
    for (auto& level : levels_) level.store(0, std::memory_order_relaxed);
    font_ = MeterFont();
    const char* names[3] = {"L", "R", "dB"};
    for (int i = 0; i < 3; ++i)
        labels_[i] = std::make_unique<PTextLayout>(names[i], font_, 0xff000000);
    for (int i = 0; i < 11; ++i)
        scale_[i] = std::make_unique<PTextLayout>(kScaleTexts[i], font_, 0xff000000);
    int32_t w = 0, h = 0;
    // The size of "L" stands for the other labels: its height centres both side labels and its
    // width keeps the scale texts inside the meter.
    labels_[0]->GetTextSize(&w, &h);
    labelWidth_ = static_cast<float>(w);
    labelHeight_ = static_cast<float>(h);
}

UIAudioPeakView::~UIAudioPeakView() {
    // The layouts were made with font_, so they go before it is released.
    for (auto& label : labels_) label.reset();
    for (auto& label : scale_) label.reset();
    if (font_ != nullptr) font_->Release();
}

void UIAudioPeakView::SetPeaks(float left, float right) {
    // NaN raises nothing (no comparison holds for it).
    RaiseAtomicTo(levels_[0], left);
    // The hold is fed the same value as the peak; the two part only through their different fall
    // factors. A quieter value leaves a level as it is, and Decay brings it down.
    RaiseAtomicTo(levels_[1], left);
    RaiseAtomicTo(levels_[2], right);
    RaiseAtomicTo(levels_[3], right);
}

// A height of 40 leaves 26 for the rows and keeps the scale strip; a height of 18 goes to the rows
// whole. Render recognises the second case by the bottom matching the frame's, so that equality
// must hold when there is no strip.
PRect UIAudioPeakView::MeterRect() const {
    PRect r = Frame();
    r.left += kLabelColumn;
    if (r.Height() - kScaleStrip >= kSmallestMeter) r.bottom -= kScaleStrip;
    return r;
}

// A segment is 3 pixels and a gap of 1, and one more pixel closes the frame. A width of 186 gives
// 185 / 4 = 46 segments, and a width under 5 gives none.
int32_t UIAudioPeakView::SegmentCount() const {
    const auto width = static_cast<int32_t>(std::floor(MeterRect().Width()));
    return std::max(width - 1, 0) / 4;
}

// The row spans about 30 dB: x is the unlit share, near 0.666 for each 20 dB below full level.
// Level 0.1 with 46 segments gives 0.334 x 46 = 15.4, so 15 are lit. Level 1 and above light all
// of them.
int32_t UIAudioPeakView::SegmentsFor(float level, int32_t n) {
    const double x = level >= 0.0001f ? 0.666 * std::log10(1.0 / level) : 33.3;
    const double lit = std::floor((1.0 - x) * n);
    // One segment stays lit even in silence, unless the row has none. The negated comparison also
    // sends NaN this way, before the cast to an integer.
    if (!(lit >= 1)) return std::min(1, n);
    return lit >= n ? n : static_cast<int32_t>(lit);
}

void UIAudioPeakView::ComputeOwnSize() {
    // Zero or a negative preferred size selects the default.
    const float w = preferredWidth_ > 0 ? preferredWidth_ : kDefaultWidth;
    const float h = preferredHeight_ > 0 ? preferredHeight_ : kDefaultHeight;
    SetPreferredSize(w, h);
    const uint32_t f = Flags();
    SetCurrentLimits((f & UI_ADJUST_MINIMUM_WIDTH) != 0 ? 64 : MinW(),
                     (f & UI_ADJUST_MAXIMUM_WIDTH) != 0 ? 1024 : MaxW(),
                     (f & UI_ADJUST_MINIMUM_HEIGHT) != 0 ? 10 : MinH(),
                     (f & UI_ADJUST_MAXIMUM_HEIGHT) != 0 ? 32 : MaxH());
    ApplyLayoutRules();
}

void UIAudioPeakView::ScaleChanged() {
    // Nothing to do while the font in use still reports the wanted size.
    if (font_ != nullptr && font_->Size() == kFontSize) return;
    PFont* font = MeterFont();
    // The layouts are moved to the new font before the old one is released, so that none is left
    // on a released font.
    for (auto& label : labels_) label->SetFont(font);
    for (auto& label : scale_) label->SetFont(font);
    if (font_ != nullptr) font_->Release();
    font_ = font;
    int32_t w = 0, h = 0;
    labels_[0]->GetTextSize(&w, &h);
    labelWidth_ = static_cast<float>(w);
    labelHeight_ = static_cast<float>(h);
}

void UIAudioPeakView::DrawRow(PBufferWindow* buffer, float left, float top, int32_t n,
                              int32_t rowHeight, float peak, float hold) const {
    const auto h = static_cast<float>(rowHeight + 1);
    // The whole row is filled with the frame colour first; the bars then cover 3 of every 4
    // pixels, and what stays visible forms the gaps.
    buffer->FillRect(PRect(left, top, left + 4.0f * n + 1, top + h), 0, frameColour);
    if (n <= 0) return;
    const int32_t lit = SegmentsFor(peak, n);
    for (int32_t k = 0; k < lit; ++k) {
        const float x = left + 4.0f * k;
        buffer->FillRect(PRect(x, top, x + 3, top + h), 0, barColour);
    }
    // The mark takes the segment just after those the hold level would light: 15 lit segments put
    // it at index 15, the sixteenth. At full level it is held to the last segment. Drawn after the
    // bars, it stays visible over them.
    const float x = left + 4.0f * std::min(SegmentsFor(hold, n), n - 1);
    buffer->FillRect(PRect(x, top, x + 3, top + h), 0, holdColour);
}

void UIAudioPeakView::Decay() {
    Fall(levels_[0], kPeakFall);
    Fall(levels_[2], kPeakFall);
    Fall(levels_[1], kHoldFall);
    Fall(levels_[3], kHoldFall);
}

void UIAudioPeakView::Render(PBufferWindow* buffer) {
    // The window draws only shown elements; a detached meter (a picture, a benchmark) draws.
    if (HideCount() > 0) return;
    const PRect frame = Frame();
    const PRect r = MeterRect();
    const float L = r.left, T = r.top;
    const int32_t n = SegmentCount();
    // The three frame lines are taken off and the rest is halved: a height of 18 gives rows of 7,
    // using 17 pixels, and the fill below the rows covers the one left over.
    const int32_t f = std::max(static_cast<int32_t>(std::floor(r.Height())) - 3, 0) / 2;
    const float right = L + 4.0f * n + 1;
    const auto rows = static_cast<float>(f);

    buffer->FillRect(PRect(L, T, right, T + 1), 1, frameColour);
    DrawRow(buffer, L, T, n, f, LeftPeak(), LeftHold());
    buffer->FillRect(PRect(L, T + rows + 1, right, T + rows + 2), 1, frameColour);
    DrawRow(buffer, L, T + rows + 2, n, f, RightPeak(), RightHold());
    buffer->FillRect(PRect(L, T + 2 * rows + 2, right, T + 2 * rows + 3), 1, frameColour);
    // Comes after both rows are drawn, so a fresh peak is shown at its full level before it starts
    // to fall.
    Decay();

    const uint32_t background = ResolveWidgetColor(kWindowBackground, 0xff303030);
    // The label column and the area under the rows are cleared before the texts, which are drawn
    // on top of them.
    buffer->FillRect(PRect(frame.left, frame.top, L, frame.bottom), 0, background);
    buffer->FillRect(PRect(L, T + 2 * rows + 3, frame.right, frame.bottom), 0, background);

    const uint32_t text = ResolveWidgetColor(kNormalText, 0xffe0e0e0);
    for (auto& label : labels_) label->SetColor(text);
    for (auto& label : scale_) label->SetColor(text);
    // Negative when the label is taller than the row: rows of 7 and a label of 11 give -2, which
    // spreads the overhang over both sides.
    const float centred = std::floor((rows - labelHeight_) / 2);
    labels_[0]->Draw(buffer, PPoint(frame.left + 1, T + 2 + centred));
    labels_[1]->Draw(buffer, PPoint(frame.left + 1, T + rows + 3 + centred));
    if (r.bottom >= frame.bottom) return;  // no room for the scale
    labels_[2]->Draw(buffer, PPoint(frame.left + 1, r.bottom + 1));
    for (int i = 0; i < 11; ++i) {
        // Runs from 1 down to 0, so the first text stands at the right end and the last at the
        // left. With a width of 186 and a label width of 6, "0" starts at 180 and "-15" at 90,
        // halfway, which agrees with the 30 dB span of SegmentsFor.
        const float share = 1.0f - static_cast<float>(i) / 10.0f;
        scale_[i]->Draw(buffer,
                        PPoint(L + std::floor((r.Width() - labelWidth_) * share), r.bottom + 1));
    }
}

namespace {

// The ramp's colour at a level in dB.
uint32_t RampColour(double db) {
    // Green up to -12 dB, then yellow blended over green up to -6 dB and red over yellow up to 0
    // dB. Each blend starts at alpha 0 and ends near 254, so the bands join smoothly; -9 dB gives
    // 127.
    if (db < -12) return 0xff00ff00;
    auto alpha = [](double a) { return static_cast<uint32_t>(std::clamp(a, 0.0, 255.0)) << 24; };
    if (db < -6) return BlendColor(0xff00ff00, 0xffff00 | alpha(db * 42.4 + 508.8));
    if (db < 0) return BlendColor(0xffffff00, 0xff0000 | alpha(db * 42.4 + 254.4));
    return 0xffff0000;
}

// Pixels of a row of the given width lit by the level.
int32_t LitColumns(float level, float minimumDb, float maximumDb, float width) {
    // Zero, negative and NaN levels go straight to the minimum and never reach the logarithm. With
    // a range of -60 to 0 and a width of 120, level 0.1 is -20 dB and lights 80 columns. The range
    // must not be empty, because its span is the divisor; DrawLevelBar checks that first.
    double db = level > 0 ? 20.0 * std::log10(static_cast<double>(level)) : minimumDb;
    if (std::isnan(db) || db < minimumDb) db = minimumDb;
    db = std::min<double>(db, maximumDb);
    return static_cast<int32_t>(
        std::floor(width * (db - minimumDb) / (maximumDb - minimumDb) + 0.5));
}

}  // namespace

void DrawLevelBar(PBufferWindow* buffer, PRect r, float minimumDb, float maximumDb, float left,
                  float right, bool clip) {
    buffer->FillRect(r, 0, 0xff000000);
    // Painted before the early return, so clipping shows even when the range is empty.
    if (clip) buffer->FillRect(PRect(r.right - 2, r.top, r.right, r.bottom), 0, 0xffff0000);
    const float width = r.Width();
    // An empty bar or range has nothing to light.
    if (!(width > 0) || !(maximumDb > minimumDb)) return;
    const int32_t litLeft = LitColumns(left, minimumDb, maximumDb, width);
    const int32_t litRight = LitColumns(right, minimumDb, maximumDb, width);
    // Two equal rows with a black line between: a height of 11 gives rows of 5. With an even
    // height one more line stays black at the bottom.
    const float A = std::floor((r.Height() - 1) / 2);
    const double perColumn = (static_cast<double>(maximumDb) - minimumDb) / width;
    // Columns of one colour (all of them below -12 dB and from 0 dB up) fill as one run.
    auto row = [&](int32_t lit, float top, float bottom) {
        for (int32_t c = 0; c < lit;) {
            // Each column is coloured by the level at its left edge. With a range of -60 to 0 over
            // 120 columns, a column is 0.5 dB, and the first 96 are plain green and take a single
            // fill.
            const uint32_t colour = RampColour(minimumDb + c * perColumn);
            int32_t end = c + 1;
            while (end < lit && RampColour(minimumDb + end * perColumn) == colour) ++end;
            buffer->FillRect(PRect(r.left + static_cast<float>(c), top,
                                   r.left + static_cast<float>(end), bottom),
                             0, colour);
            // The next run starts at the first column of another colour; end is at least c + 1, so
            // the loop moves on each time.
            c = end;
        }
    };
    row(litLeft, r.top, r.top + A);
    row(litRight, r.top + A + 1, r.top + 2 * A + 1);
}

float AttenuationDb(float level) {
    // Level 0.5 gives about 6 dB, and a level above 1 a negative result. The smallest level
    // converted gives 80 dB; anything lower, zero and NaN included, gives a fixed 1000, which also
    // keeps zero out of the division.
    return level >= 0.0001f ? 20.0f * std::log10(1.0f / level) : 1000.0f;
}
