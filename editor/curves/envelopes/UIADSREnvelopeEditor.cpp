/*
 * Shows an ADSR envelope as a curve with six handles and turns mouse input into writes to the
 * processor's parameters. RebuildValues has the processor render the curve and keeps where the
 * stages end and their levels; HandlePosition derives the handles from these, and drawing, hit
 * tests and the read-out start from it. An edit writes a parameter and then calls Changed, which
 * forgets the width so that the base class's next Render calls RebuildValues. Roster events take
 * another path: RequestRebuild sets an atomic flag and invalidates the area Render recorded, and
 * Render picks the flag up.
 */
#include "editor/curves/envelopes/UIADSREnvelopeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/chunks/PBufferWindow.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/FloatingValueLabel.h"
#include "ui/widgets/WidgetColors.h"

namespace {
// The first three tokens have the same values as those in UINaturalEnvelopeEditor, so both editors
// take the same colours; change them together. All five lie between 0x100 and 0xFFFFFF, the range
// the base class's Resolve looks up as tokens.
constexpr uint32_t kBackgroundToken = 0x200000;
constexpr uint32_t kOutlineToken = 0x210000;
constexpr uint32_t kFillToken = 0x220000;
constexpr uint32_t kHighlightedHandleToken = 0x230000;
constexpr uint32_t kHandleToken = 0x240000;
// The handles' colours without a colour manager.
constexpr uint32_t kHighlightedHandleDefault = 0xFFFF4C28;
constexpr uint32_t kHandleDefault = 0xFFFFE22B;
// The read-out: a yellow panel with a thin light edge, right of and above the handle.
constexpr uint32_t kReadoutBackground = 0xffffff00;
constexpr uint32_t kReadoutEdge = 0x80ffffff;
constexpr float kReadoutDx = 8;
constexpr float kReadoutDy = -4;

// Half the width of the letter "o" in the system font, so handles grow with the font, but at least
// 3. A width of 7 gives (7 + 1) / 2 = 4; a width of 4 gives 2.5 and so 3.
float HandleRadius() {
    PFontEngine* engine = PFontEngine::Instance();
    PFont* font = engine ? engine->SystemFont() : nullptr;
    if (font == nullptr) return 3;
    float width = 0;
    {
        // The inner scope destroys the layout before the font it was made with is released.
        PTextLayout o("o", font, 0xFF000000);
        width = static_cast<float>(o.Width());
    }
    font->Release();
    return std::max(3.0f, (width + 1) / 2);
}
}  // namespace

UIADSREnvelopeEditor::UIADSREnvelopeEditor(ADSREnvelopeProcessor* processor)
    : UIGenericCurveRenderer(1, kBackgroundToken, kOutlineToken, kFillToken),
      processor_(processor) {
    SetFlags(Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_REQUIRES_MOUSE_MOVED_EVENTS);
    AddLayoutRule(0x1000, 20);
    handleRadius_ = HandleRadius();
    // Null without a processor, or when the processor has no roster; the editor then gets no
    // events and the live curve falls back on note 60.
    roster_ = processor_ ? processor_->GetParameterRoster() : nullptr;
    if (roster_ != nullptr) {
        // Roster events come on its worker thread: only mark the values stale and ask for a
        // redraw through the window's thread-safe path.
        roster_->Subscribe(this, 0xFFFFFFFFu,
                           [this](Publisher*, uint32_t, void*, int32_t) { RequestRebuild(); });
    }
}

UIADSREnvelopeEditor::~UIADSREnvelopeEditor() {
    // The subscribed callback captures this, so it has to be withdrawn before the members it uses
    // are destroyed.
    if (roster_ != nullptr) roster_->Unsubscribe(this);
}

void UIADSREnvelopeEditor::RequestRebuild() {
    // The flag is set before the redraw is asked for, so that the Render this causes finds it. The
    // lock is held through Invalidate, so WindowDetached cannot clear the window between the test
    // and the call.
    rebuild_.store(true);
    std::lock_guard<std::mutex> hold(drawnLock_);
    if (drawnWindow_ != nullptr) drawnWindow_->Invalidate(drawnFrame_, 0, this);
}

void UIADSREnvelopeEditor::WindowDetached() {
    UIGenericCurveRenderer::WindowDetached();
    std::lock_guard<std::mutex> hold(drawnLock_);
    // Taking the lock waits for a RequestRebuild that is using the pointer; later ones find null
    // and only set the flag, until a Render records a window again.
    drawnWindow_ = nullptr;
}

void UIADSREnvelopeEditor::SetPowerState(bool live, bool redraw) {
    // Without redraw only the flag changes: the columns stay as computed for the previous state
    // until something else makes the width count as changed.
    live_ = live;
    if (!redraw) return;
    ForgetWidth();
    Invalidate(false);
}

bool UIADSREnvelopeEditor::TooSmall() const {
    const PRect f = Frame();
    // The limits are the margins: 2 px on each side and 6 px of headroom. Past this test Width() -
    // 4 and Height() - 6 are positive, which the divisions in MouseDown rely on.
    return f.Width() <= 4 || f.Height() <= 6;
}

void UIADSREnvelopeEditor::RebuildValues(float width) {
    // The columns between the margins, held to at least 1 because the width is a divisor below.
    const float w = std::max(width - 4, 1.0f);
    // The preview is drawn as though its stages took at least this long: a stage of 0 ms
    // lasts one step at any rate, and without a length of their own, three such stages
    // would fill a few columns of the width, whatever it is.
    auto drawn = [](const MIDIParameter& time) {
        return std::max(time.value.load(), kShortestStageMs);
    };
    const float total = drawn(processor_->attackTime) + drawn(processor_->decayTime) +
                        drawn(processor_->releaseTime);
    // At least the shortest preview, as every stage takes its share of it.
    const float stretched = total / w * kSustainColumns + total;
    // Steps per second that make the three stages and the sustain columns fill w together. With w
    // = 300 and stages of 100, 200 and 300 ms, total is 600, stretched is 600 / 300 * 12 + 600 =
    // 624 and the rate about 481: the stages take about 48, 96 and 144 columns, and 12 of sustain
    // make 300.
    const float rate = w * 1000 / stretched;
    int32_t indices[3] = {0, 0, 0};
    if (live_) {
        // A last note of 255 is replaced by 60, as is a missing roster.
        const uint8_t note = roster_ ? roster_->GetLastNote() : 60;
        processor_->RenderCurveForNote(values, kSustainColumns, note == 255 ? 60 : note, indices,
                                       rate, kShortestStageMs);
    } else {
        processor_->RenderCurve(values, kSustainColumns, indices, rate, kShortestStageMs);
    }
    attackEnd_ = indices[0];
    decayEnd_ = indices[1];
    releaseStart_ = indices[2];
    attackEndX_ = std::round(static_cast<float>(attackEnd_));
    decayEndX_ = std::round(static_cast<float>(decayEnd_));
    releaseStartX_ = std::round(static_cast<float>(releaseStart_));
    // The array clamps its indexes; an empty one answers 0.
    auto at = [this](int32_t i) { return values.Count() > 0 ? values[i] : 0.0f; };
    // Levels are read back from the rendered columns instead of being computed from the
    // parameters, so the handles sit on the curve as drawn, whatever the shapes do to it. Each
    // curvature handle takes the column halfway through its stage.
    attackLevel_ = at(attackEnd_);
    attackMidLevel_ = at(attackEnd_ / 2);
    decayLevel_ = at(decayEnd_);
    decayMidLevel_ = at((attackEnd_ + decayEnd_) / 2);
    releaseLevel_ = at(releaseStart_);
    releaseMidLevel_ = at((releaseStart_ + values.Count()) / 2);
}

PPoint UIADSREnvelopeEditor::HandlePosition(int32_t handle) const {
    const PRect f = Frame();
    // The same mapping as the base class's Render: 2 px of left margin and 6 px of headroom. In a
    // frame 106 high, level 0.5 lies 50 px above the bottom. The two must change together, or the
    // handles leave the curve.
    const float h = f.Height() - 6;
    const float x0 = f.left + 2;
    const float n = static_cast<float>(values.Count());
    auto row = [&](float level) { return std::round(f.bottom - h * level); };
    switch (handle) {
        case kAttackPoint:
            return PPoint(x0 + attackEndX_, row(attackLevel_));
        case kAttackCurvature:
            return PPoint(x0 + std::floor(attackEndX_ / 2), row(attackMidLevel_));
        case kDecayPoint:
            return PPoint(x0 + decayEndX_, row(decayLevel_));
        case kDecayCurvature:
            return PPoint(x0 + std::floor((attackEndX_ + decayEndX_) / 2), row(decayMidLevel_));
        case kReleasePoint:
            return PPoint(x0 + releaseStartX_, row(releaseLevel_));
        case kReleaseCurvature:
            return PPoint(x0 + std::floor((n + releaseStartX_) / 2), row(releaseMidLevel_));
        default:
            return PPoint(f.left, f.bottom);
    }
}

int32_t UIADSREnvelopeEditor::HandleAt(PPoint where) const {
    // Handles are tried in order and the first match wins, so where they overlap, as with very
    // short stages, the lower number is taken.
    for (int32_t handle = kAttackPoint; handle <= kReleaseCurvature; ++handle) {
        const PPoint p = HandlePosition(handle);
        if (std::hypot(where.x - p.x, where.y - p.y) <= kGrabRadius) return handle;
        // A handle moved into the frame is also taken where it is drawn.
        const PRect box = HandleBox(handle);
        if (where.x >= box.left && where.x < box.right && where.y >= box.top &&
            where.y < box.bottom)
            return handle;
    }
    return kNone;
}

PRect UIADSREnvelopeEditor::HandleBox(int32_t handle) const {
    const PPoint p = HandlePosition(handle);
    return PRect(p.x - handleRadius_, p.y - handleRadius_, p.x + handleRadius_, p.y + handleRadius_)
        .MoveInside(Frame());
}

int32_t UIADSREnvelopeEditor::HoveredHandle() const {
    for (int32_t i = 0; i < 6; ++i)
        if (hovered_[i]) return i + 1;
    return kNone;
}

PString UIADSREnvelopeEditor::ReadoutText(int32_t handle) const {
    // Stays empty for a value that is no handle. The decay and release points show the sustain
    // level too, since dragging either one writes it.
    char text[96] = "";
    const ADSREnvelopeProcessor& p = *processor_;
    switch (handle) {
        case kAttackPoint:
            std::snprintf(text, sizeof text, "Attack Time: %.1f msec", p.attackTime.value.load());
            break;
        case kAttackCurvature:
            std::snprintf(text, sizeof text, "Attack Shape: %.0f", p.attackShape.value.load());
            break;
        case kDecayPoint:
            std::snprintf(text, sizeof text, "Decay Time: %.1f msec\nSustain Level: %.3f",
                          p.decayTime.value.load(), p.sustainLevel.value.load());
            break;
        case kDecayCurvature:
            std::snprintf(text, sizeof text, "Decay Shape: %.0f", p.decayShape.value.load());
            break;
        case kReleasePoint:
            std::snprintf(text, sizeof text, "Release Time: %.1f msec\nSustain Level: %.3f",
                          p.releaseTime.value.load(), p.sustainLevel.value.load());
            break;
        case kReleaseCurvature:
            std::snprintf(text, sizeof text, "Release Shape: %.0f", p.releaseShape.value.load());
            break;
        default:
            break;
    }
    return PString(text);
}

void UIADSREnvelopeEditor::Render(PBufferWindow* buffer) {
    {
        // Recorded before the size test, so that a roster event can ask for a redraw even while
        // the editor is too small to show a curve.
        std::lock_guard<std::mutex> hold(drawnLock_);
        drawnWindow_ = Window();
        drawnFrame_ = Frame();
    }
    if (TooSmall()) {
        // No room to map times and levels onto: the background only.
        buffer->FillRect(Frame(), 0, ResolveWidgetColor(background, 0xFF2E2E2E));
        return;
    }
    // Reads and clears the flag in one step: an event that arrives later sets it again for the
    // next Render. The early return above leaves it set, so the rebuild waits until there is room.
    if (rebuild_.exchange(false)) ForgetWidth();
    // Has to come before the handles, as it may call RebuildValues, which moves them.
    UIGenericCurveRenderer::Render(buffer);
    if (live_) return;
    const float r = handleRadius_;
    for (int32_t handle = kAttackPoint; handle <= kReleaseCurvature; ++handle) {
        const uint32_t colour =
            hovered_[handle - 1]
                ? ResolveWidgetColor(kHighlightedHandleToken, kHighlightedHandleDefault)
                : ResolveWidgetColor(kHandleToken, kHandleDefault);
        const PRect box = HandleBox(handle);
        // Odd numbers are the stage points, drawn as squares; even ones are the curvature handles,
        // drawn as balls.
        if (handle % 2 == 1) {
            buffer->FillRect(box, 0, colour);
        } else {
            // A box as round as it is wide: a shaded ball.
            buffer->DrawBall(box.left + r, box.top + r, r, colour, true);
        }
    }
}

void UIADSREnvelopeEditor::SetCursorKind(int32_t kind) {
    // Skips the call when the kind is already set, since this runs on every mouse move.
    if (kind == cursorKind_) return;
    cursorKind_ = kind;
    SetMouseCursor(kind, Window());
}

void UIADSREnvelopeEditor::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    UIGenericCurveRenderer::MouseMoved(where, transit, drag);
    if (transit == UI_TRANSIT_EXITED) {
        SetMouseCursor(UI_CURSOR_ARROW, Window());
        // No cursor kind equals the remembered one after this, so the first move after coming back
        // sets the cursor again, whatever was shown in between.
        cursorKind_ = -1;
        return;
    }
    if (transit == UI_TRANSIT_ENTERED) cursorKind_ = -1;
    if (live_) return;
    const int32_t handle = TooSmall() ? kNone : HandleAt(where);
    const int32_t before = HoveredHandle();
    std::fill(std::begin(hovered_), std::end(hovered_), 0);
    if (handle != kNone) hovered_[handle - 1] = 1;
    // Redraws only when the highlight passes to another handle or to none, not on every move.
    if (handle != before) Invalidate(false);
    switch (handle) {
        case kAttackPoint:
            SetCursorKind(UI_CURSOR_RESIZE_HORIZONTAL);
            break;
        case kDecayPoint:
        case kReleasePoint:
            SetCursorKind(UI_CURSOR_MOVE);
            break;
        case kNone:
            SetCursorKind(UI_CURSOR_ARROW);
            break;
        default:
            // The curvature handles: only the vertical movement of a drag changes a shape.
            SetCursorKind(UI_CURSOR_RESIZE_VERTICAL);
            break;
    }
}

void UIADSREnvelopeEditor::Changed() {
    ForgetWidth();
    Invalidate(false);
    if (onEditingMode) onEditingMode(static_cast<EditingMode>(activeHandle_));
}

void UIADSREnvelopeEditor::MouseDown(PPoint where, int, int, int) {
    if (live_ || TooSmall()) return;
    // Kept after the button is released, because MouseWheel acts on it; a press beside the handles
    // sets it to kNone and so turns the wheel off.
    activeHandle_ = HandleAt(where);
    if (activeHandle_ == kNone) return;
    ADSREnvelopeProcessor& p = *processor_;
    // The values at the press. Each move is computed from them and the whole distance since the
    // press, so rounding does not add up along the drag.
    const float attack = p.attackTime.value.load(), attackShape = p.attackShape.value.load();
    const float decay = p.decayTime.value.load(), decayShape = p.decayShape.value.load();
    const float sustain = p.sustainLevel.value.load();
    const float release = p.releaseTime.value.load(), releaseShape = p.releaseShape.value.load();
    const PRect f = Frame();
    // Fixed for the whole drag, although the preview rescales as the times change. Times adding up
    // to 600 ms in a frame 304 wide give 2 ms per pixel, so 10 px to the right add 20 ms to the
    // attack. The minimum of 0.1 lets times of 0 be dragged away from 0.
    const float msPerPixel = std::max(attack + decay + release, 0.1f) / (f.Width() - 4);
    const float levelPerPixel = 1 / (f.Height() - 6);
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const int32_t handle = activeHandle_;
    const PPoint start = HandlePosition(handle);
    FloatingValueLabel readout(window, PPoint(start.x + kReadoutDx, start.y + kReadoutDy),
                               ReadoutText(handle).String(), kReadoutBackground, nullptr, 0,
                               FloatingValueLabel::kTopLeftAtPoint, 4, kReadoutEdge, 2, 4);
    // The callback holds references to locals of this call and must not be used once MouseDown has
    // returned.
    window->TrackMouse(
        [&](PPoint at) {
            const float dx = (at.x - where.x) * msPerPixel;
            const float dy = at.y - where.y;
            // y grows downwards, so sustain subtracts this: in a frame 106 high, 20 px up give dl
            // = -0.2 and raise sustain by 0.2.
            const float dl = dy * levelPerPixel;
            switch (handle) {
                case kAttackPoint:
                    p.attackTime.SetValue(attack + dx);
                    break;
                case kAttackCurvature:
                    p.attackShape.SetValue(attackShape - dy);
                    break;
                case kDecayPoint:
                    p.decayTime.SetValue(decay + dx);
                    p.sustainLevel.SetValue(sustain - dl);
                    break;
                case kDecayCurvature:
                    p.decayShape.SetValue(decayShape + dy);
                    break;
                case kReleasePoint:
                    // The release point stands where the release starts: moving it right
                    // leaves less time to fall.
                    p.releaseTime.SetValue(release - dx);
                    p.sustainLevel.SetValue(sustain - dl);
                    break;
                case kReleaseCurvature:
                    p.releaseShape.SetValue(releaseShape + dy);
                    break;
                default:
                    break;
            }
            ForgetWidth();
            // Rebuilt here instead of in the next Render, because the read-out below needs the
            // handle's new position at once.
            RebuildValues(Frame().Width());
            lastWidth = Frame().Width();
            Changed();
            // The read-out follows the handle, which stays inside the frame.
            const PPoint h = HandlePosition(handle);
            readout.SetText(ReadoutText(handle).String(), 0, 0);
            readout.MoveTo(PPoint(std::clamp(h.x, f.left, f.right) + kReadoutDx,
                                  std::clamp(h.y, f.top, f.bottom) + kReadoutDy));
        },
        true);
    readout.Close();
}

void UIADSREnvelopeEditor::MouseWheel(PPoint, float delta, int) {
    // A delta of 0 has to be dropped here, as the test below would take it for a notch down.
    if (activeHandle_ == kNone || delta == 0) return;
    ADSREnvelopeProcessor& p = *processor_;
    // Indexed by the active handle minus 1, so the order must follow EditingMode. The decay and
    // release points change only their times here, not the sustain level.
    MIDIParameter* parameters[] = {&p.attackTime, &p.attackShape, &p.decayTime,
                                   &p.decayShape, &p.releaseTime, &p.releaseShape};
    MIDIParameter& parameter = *parameters[activeHandle_ - 1];
    // Times and shapes of the attack grow with a notch up; the others shrink.
    const float sign = activeHandle_ <= kAttackCurvature ? 1.0f : -1.0f;
    // One step per event, however large delta is: a notch up adds a step to the attack time but
    // takes one from the decay time.
    parameter.SetValue(parameter.value.load() + (delta > 0 ? sign : -sign) * parameter.step);
    Changed();
}
