/*
 * Draws the keyframe strip and turns mouse input into edits, leaving the keyframe store itself to
 * virtual operations. MouseDown sorts a press into select, delete, create or preview; selecting
 * and creating both continue in SelectAndDrag, which may run a drag loop over DragKeyframe.
 * Geometry, drawing, hit testing and labels share the same position-to-pixel mapping, so a marker
 * is hit where it is drawn. Code that touches keyframes or the label takes the window lock first
 * and the handle's edit step inside it; an override must keep that order. Preview runs its own
 * tracking loop over a temporary layer.
 */
#include "editor/curves/timelines/KeyframeTimeline.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/input/InputState.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/FloatingValueLabel.h"

namespace {

constexpr uint32_t kTimelineFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                                    UI_SHOW_HELP_TEXT | UI_WILL_DRAW |
                                    UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN;
constexpr uint32_t kLightOverlay = 0x50FFFFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int32_t kCursorDefault = 0;
constexpr int32_t kCursorMove = 1;
constexpr uint32_t kPreviewLayerFlags = 1024;
constexpr bigtime_t kPreviewFade = 500000;
constexpr float kPreviewOpacity = 0.8f;

const char* const kHelp =
    "[b][*1.2]Timeline[/*][/b]\nThe timeline ranges from 0 to 100 percent which is controlled by\n"
    "either one or more MIDI controllers or the passing time.\nClick on ['timl'] to set up the "
    "timeline.\n\nUsa[d1]ge:\n[t1][b]Create keyframe[/b]:     [d2][t2]Ctrl-click/doubleclick on "
    "the timeline\n[t1][b]Delete keyframe[/b]: [t2]Ctrl-click/doubleclick on a keyframe\n"
    "[t1][b]Edit keyframe[/b]: [t2]Click on a keyframe\n[t1][b]Move keyframe[/b]: [t2]Drag a "
    "keyframe\n[t1][b]Preview[/b]: [t2]Click and hold\n";

// Text height plus 3 pixels, so 15 when no font engine exists yet and the fallback of 12 is used.
float DefaultHeight() {
    return (PFontEngine::HasInstance() ? PFontEngine::Instance()->TextHeight() : 12.0f) + 3;
}

}  // namespace

const char* const KeyframeTimeline::kLiveText =
    "Timeline is disabled (in 'LIVE' mode editing is not possible)";
const char* const KeyframeTimeline::kDisabledText =
    "Timeline is disabled (for parameters that cannot change in time)";
const char* const KeyframeTimeline::kFirstKeyframeText = "Envelope at zero cannot be removed";
const char* const KeyframeTimeline::kNotAvailableText = "Not Available";

KeyframeTimeline::KeyframeTimeline()
    : UIElement(PRect(0, 0, 1, 1), nullptr, kTimelineFlags, 1, 64000, 1, 64000, 0, 0),
      height(DefaultHeight()),
      label_(std::make_unique<PTextLayout>("", nullptr, 0xFF000000)) {
    RegisterEditorColorTokens();
    SetFixedHeight(height);
}

// A label may still be open when the strip goes away, so it is closed before its owner pointer
// frees it.
KeyframeTimeline::~KeyframeTimeline() {
    if (valueLabel_) valueLabel_->Close();
}

// The one static handle lets Handle() return a reference that stays valid however often a strip
// without a module is asked.
const ModuleHandle& KeyframeTimeline::NoModule() {
    static const ModuleHandle none;
    return none;
}

// The span is the width less one, so the last pixel and not the edge beyond it is 100 percent:
// with left 10 and width 101, x 60 gives 50 / 100 = 0.5. A strip one pixel wide or less gives 0
// instead of dividing by zero, and a pointer outside the strip clamps to 0 or 1.
float KeyframeTimeline::XToPosition(float x) const {
    const PRect f = Frame();
    const float span = f.Width() - 1;
    if (!(span > 0)) return 0;
    return std::clamp((x - f.left) / span, 0.0f, 1.0f);
}

float KeyframeTimeline::PositionToX(float position) const {
    const PRect f = Frame();
    return f.left + (f.Width() - 1) * position;
}

// Rounds to the nearest whole pixel: with left 10 and width 101, position 0.503 lies at 60.3 and
// its marker at 60.
float KeyframeTimeline::MarkerX(int32_t keyframe) const {
    return std::floor(PositionToX(KeyframePosition(keyframe)) + 0.5f);
}

// Both ends of the reach are exclusive: a marker at 50 takes 44 < px < 56. When two keyframes
// share that position, the earlier takes 44 < px <= 50 and the later 50 <= px < 56; pixel 50
// itself goes to the earlier because the loop meets it first. Where markers at different positions
// overlap, the lower index wins for the same reason.
int32_t KeyframeTimeline::HitKeyframe(PPoint where) const {
    const int32_t n = CountKeyframes();
    const float px = where.x;
    for (int32_t i = 0; i < n; ++i) {
        const float m = MarkerX(i);
        const float p = KeyframePosition(i);
        if (i + 1 < n && KeyframePosition(i + 1) == p) {
            if (m - kHitReach < px && px <= m) return i;
        } else if (i > 0 && KeyframePosition(i - 1) == p) {
            if (m <= px && px < m + kHitReach) return i;
        } else if (m - kHitReach < px && px < m + kHitReach) {
            return i;
        }
    }
    return -1;
}

void KeyframeTimeline::Render(PBufferWindow* buffer) {
    const PRect f = Frame();
    const uint32_t background = ResolveColor(backgroundColor);
    const uint32_t light = BlendColor(background, kLightOverlay);
    if (!IsEnabled()) {
        buffer->FillRect(f, 0, light);
        label_->SetText(kNotAvailableText);
        // Five pixels in, and centred in a strip too low for the text five pixels down.
        const float text =
            PFontEngine::HasInstance() ? PFontEngine::Instance()->TextHeight(label_->Font()) : 0;
        // A strip 15 high with text 12 high gives floor(1.5) = 1 pixel down, while one 30 high
        // gives 9, cut to 5. The clamp to 0 at drawing keeps text taller than the strip from
        // starting above it.
        const float below = std::min(5.0f, std::floor((f.Height() - text) / 2));
        label_->Draw(buffer, PPoint(f.left + 5, f.top + std::max(0.0f, below)));
        return;
    }
    buffer->FillRect(PRect(f.left, f.top, f.right, f.top + 1), 0, light);
    for (float y = f.top + 1; y < f.bottom; ++y)
        buffer->DrawGradientRow(f.left, f.right - 1, y, background, light);
    // A live strip keeps its background but shows no markers, matching MouseDown, which refuses
    // edits in that state.
    if (IsLive()) return;
    const uint32_t plain = ResolveColor(keyframeColor);
    const uint32_t chosen = ResolveColor(selectedColor);
    const float t = f.top + 1, b = f.bottom;
    for (int32_t i = 0; i < CountKeyframes(); ++i) {
        uint32_t colour = KeyframeSelected(i) ? chosen : plain;
        if (i == hoverIndex_) colour = BlendColor(colour, kHoverTint);
        const float m = MarkerX(i);
        // The marker is five columns wide, each step outward a pixel shorter at both ends: for m =
        // 50 the full column is 50, with 49 and 51 next and 48 and 52 shortest.
        buffer->FillRect(PRect(m, t, m + 1, b), 0, colour);
        buffer->FillRect(PRect(m - 1, t + 1, m, b - 1), 0, colour);
        buffer->FillRect(PRect(m + 1, t + 1, m + 2, b - 1), 0, colour);
        buffer->FillRect(PRect(m - 2, t + 2, m - 1, b - 2), 0, colour);
        buffer->FillRect(PRect(m + 2, t + 2, m + 3, b - 2), 0, colour);
    }
}

void KeyframeTimeline::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    UIWindowBase* window = Window();
    // Runs before the live and disabled checks, so a press that is then refused still reaches the
    // subclass hook.
    PressStarts();
    if (IsLive() || !IsEnabled()) {
        if (window != nullptr)
            window->ShowHelpText(IsLive() ? kLiveText : kDisabledText, where, this);
        return;
    }
    int32_t k = HitKeyframe(where);
    const float x = XToPosition(where.x);
    // Clearing k and forcing the left button sends the press down the empty-strip path below,
    // whatever it landed on. Ctrl and the click count still apply there, so such a press can
    // create a keyframe as well as preview.
    if (PressIgnoresKeyframes(buttons, modifiers)) {
        k = -1;
        buttons = 1;
    }
    const bool ctrl = (modifiers & kCtrl) != 0;
    const bool single = clicks == 1;
    if (k >= 0) {
        if (single && buttons == 1 && !ctrl) {
            KeyframeClicked(k);
            SelectAndDrag(k);
        } else if ((single && ctrl) || clicks == 2) {
            // Keyframe 0 is refused here, which is why DeleteKeyframe may rely on k - 1 being a
            // valid index.
            if (k == 0) {
                UIWindowBase::ShowErrorMessage(window, kFirstKeyframeText);
                return;
            }
            DeleteKeyframe(k);
            Handle().Changed();
            Invalidate(false);
        }
        return;
    }
    if (single && buttons == 1 && !ctrl) {
        if (CountKeyframes() >= PreviewMinimum()) Preview(where, x);
    } else if ((single && ctrl) || clicks == 2) {
        // Shift asks for a copy of the keyframe before x. The new keyframe then goes through
        // SelectAndDrag, so the same press can go on to drag it.
        k = CreateKeyframe(x, (modifiers & kShift) != 0);
        Handle().Changed();
        Invalidate(false);
        SelectAndDrag(k);
    }
}

// Marks k as selected, then either drags it or shows it in the editor. An empty store returns
// early, which also keeps the clamp bounds in order.
void KeyframeTimeline::SelectAndDrag(int32_t k) {
    const int32_t n = CountKeyframes();
    if (n == 0) return;
    k = std::clamp(k, 0, n - 1);
    UIWindowBase* window = Window();
    {
        // Drawing reads the selection, and a processor's own keyframes may carry it where
        // rendering reads them.
        UIWindowLockGuard guard(window, false);
        const auto step = Handle().Edit();
        MarkSelected(k);
    }
    Invalidate(false);
    // Keyframe 0 is never dragged. After a drag the method returns without ShowKeyframe(k):
    // DragEnded may have re-sorted the store, so k can name another keyframe by then.
    if (k > 0 && window != nullptr && window->WaitForDragStart()) {
        SetMouseCursor(kCursorMove, window);
        window->TrackMouse([this, k](PPoint p) { DragKeyframe(k, p); }, true);
        SetMouseCursor(kCursorDefault, window);
        DragEnded(k);
        Handle().Changed();
        Invalidate(false);
        return;
    }
    ShowKeyframe(k);
    Invalidate(false);
}

// Called for each pointer step of a drag. The index is checked each time because the store can
// shrink or empty while the loop runs, and the modifiers are read anew, so pressing Shift or Ctrl
// halfway changes how the move is limited.
void KeyframeTimeline::DragKeyframe(int32_t k, PPoint where) {
    if (k < 0 || k >= CountKeyframes()) return;
    const int modifiers = Window() != nullptr ? static_cast<int>(GetModifierKeys()) : 0;
    // Drawing reads the positions under the window lock, the render thread under the
    // sound's mutex (which MoveKeyframe's edit step holds).
    UIWindowLockGuard guard(Window(), false);
    MoveKeyframe(k, XToPosition(where.x), modifiers);
    Invalidate(false);
    if (Window() == nullptr) return;
    // Read back after the move, so the label shows the position actually taken: a pointer at 0.8
    // held back at 0.6 reads 60.0 %.
    const float p = KeyframePosition(k);
    ShowValueLabel(PPoint(MarkerX(k), Frame().top), p * 100, kKeyframeLabelColour);
}

// Shows a temporary element in a layer while the mouse is tracked. The element belongs to this
// method until AddLayer succeeds and to the layer afterwards.
void KeyframeTimeline::Preview(PPoint where, float x) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    window->HideHelpBubble(true);
    window->SetInModalLoop(true);
    SetMouseCursor(kCursorMove, window);
    PPoint at;
    UIElement* preview = CreatePreview(x, &at);
    layer_id layer = 0;
    if (preview != nullptr) {
        layer = window->AddLayer(preview, at, 0, kPreviewLayerFlags, 0, false, 0, 0);
        // No layer took the element, so it is still owned here and has to be deleted.
        if (layer == 0) {
            delete preview;
            preview = nullptr;
        }
    }
    if (layer != 0) {
        window->AnimateLayer(layer, kPreviewFade, true, 0, kPreviewOpacity, false, false, PRect(),
                             PRect(), false, false, true);
        window->TrackMouse(
            [this, window, preview](PPoint p) {
                {
                    UIWindowLockGuard guard(window, false);
                    UpdatePreview(XToPosition(p.x), preview);
                    preview->Invalidate(false);
                }
                // Called outside the guarded block, since it takes the window lock itself; it
                // keeps the percentage label and hover marker following the pointer during
                // tracking.
                MouseMoved(p, UI_TRANSIT_INSIDE, nullptr);
            },
            true);
        // Deletes the preview element, so this must come after TrackMouse, whose callback holds a
        // raw pointer to it.
        window->CloseLayer(layer, true, false);
    }
    // Also reached when no layer was opened, so whatever CreatePreview set up is dropped on that
    // path too.
    PreviewClosed();
    MouseMoved(where, UITransitMode(0), nullptr);
    SetMouseCursor(kCursorDefault, window);
}

void KeyframeTimeline::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    UIElement::MouseMoved(where, transit, drag);
    if (!IsEnabled()) return;
    UIWindowBase* window = Window();
    const bool over = transit == UI_TRANSIT_INSIDE || transit == UI_TRANSIT_ENTERED;
    if (over && window != nullptr && !IsLive()) {
        const int32_t k = HitKeyframe(where);
        const PRect f = Frame();
        {
            UIWindowLockGuard guard(window, false);
            if (k < 0) {
                // Tracking can report points beyond the strip; the clamp keeps the label over its
                // pixels, from 0.0 to 100.0 %.
                const float x = std::clamp(where.x, f.left, f.right - 1);
                ShowValueLabel(PPoint(x, f.top), XToPosition(x) * 100, kPointerLabelColour);
            } else {
                const float m = MarkerX(k);
                // Taken from the marker's whole pixel, not the stored position: at width 101 a
                // keyframe at 0.503 reads 50.0 % here and 50.3 % while dragged.
                ShowValueLabel(PPoint(m, f.top), XToPosition(m) * 100, kKeyframeLabelColour);
            }
            if (hoverIndex_ != k) {
                hoverIndex_ = k;
                Invalidate(false);
            }
        }
        return;
    }
    // Reached when the pointer has left or the strip is live: the label and hover mark both go.
    UIWindowLockGuard guard(window, false);
    CloseValueLabel();
    hoverIndex_ = -1;
    Invalidate(false);
}

void KeyframeTimeline::ShowValueLabel(PPoint at, float percent, uint32_t background) {
    valueLabelText_ = PString::Format("%.1f %%", static_cast<double>(percent));
    // A label that was closed elsewhere cannot be reused, so it is dropped and a new one built
    // below; an open one is only given new text and moved.
    if (valueLabel_ && !valueLabel_->IsOpen()) valueLabel_.reset();
    if (!valueLabel_) {
        valueLabel_ = std::make_unique<FloatingValueLabel>(
            Window(), at, valueLabelText_.String(), background, nullptr, kWhite,
            FloatingValueLabel::kCentredAbove, 4, 0, 0, 3);
        return;
    }
    valueLabel_->SetText(valueLabelText_.String(), background, kWhite);
    valueLabel_->MoveTo(at);
}

void KeyframeTimeline::CloseValueLabel() {
    if (!valueLabel_) return;
    valueLabel_->Close();
    valueLabel_.reset();
}

bool KeyframeTimeline::ValueLabelOpen() const {
    return valueLabel_ && valueLabel_->IsOpen();
}

void KeyframeTimeline::UpdateHelpText(PPoint) {
    SetHelpText(IsEnabled() ? kHelp : kDisabledText);
}
