// The standard modal panels: a caller's content in a bubble beside an anchor rectangle or
// centred over a shade, with an optional title and OK / Cancel row.
#include <cmath>
#include <functional>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/dialogs/ModalPanelParts.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kWindowBackgroundToken = 0xf00000;
constexpr uint32_t kModalEdgeColourToken = 0x3b0000, kModalEdgeWidthToken = 0x3cffff;
constexpr uint32_t kModalCornerToken = 0x3dffff;
constexpr float kArrowSize = 12;
constexpr int64_t kShadeFadeIn = 500000, kShadeFadeOut = 250000;
constexpr float kShadeOpacity = 0.4f;

// Adds a spacer and a row of buttons below whatever the panel already holds, or nothing at all
// when neither button bit is set. Cancel closes the panel without calling onOK.
void AddButtonRow(UIElement* panel, uint32_t buttons, std::function<void()> onOK) {
    if ((buttons & (UIWindowBase::kModalOK | UIWindowBase::kModalCancel)) == 0) return;
    panel->AddChild(UIElement::UIElementLimits(0, 1, 1, 2, 2, UI_NO_RESIZE, 0));
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    panel->AddChild(row);
    row->AddChild(UIElement::UIElementLimits(0, 1, 2000, 1, 1, 1, 0));
    const float width = ModalButtonWidth();
    auto addButton = [&](const char* label, std::function<void(UIButton*)> handler) {
        UIButton* button = UIButton::UIButtonWithHandler(label, std::move(handler));
        // Both buttons get the same width rule, and it is set before the size is fixed to the
        // preferred one.
        button->AddLayoutRule(0x100, width);
        button->FixSizeToPreferred();
        row->AddChild(button);
        return button;
    };
    // Order of adding is order in the row: Cancel stands before OK.
    if (buttons & UIWindowBase::kModalCancel)
        addButton("Cancel", [panel](UIButton*) { ClosePanelLayer(panel); });
    if (buttons & UIWindowBase::kModalOK) {
        // The on-OK function may close the panel itself; the layer is then found by its id.
        UIButton* ok = addButton("OK", [panel, onOK = std::move(onOK)](UIButton*) {
            // Window and id are read before the call, since the panel pointer may be dead after
            // it.
            UIWindowBase* window = panel->Window();
            const layer_id id = window != nullptr ? window->LayerIdOf(panel) : 0;
            // A local copy, because closing the panel inside the call destroys the button and with
            // it this handler and its captured onOK. After the call only locals are used.
            const std::function<void()> call = onOK;
            if (call) call();
            if (window != nullptr) window->CloseLayer(id, true, true);
        });
        // The OK button's address is left in the panel's user value. When the caller's content is
        // itself the panel, this overwrites what the caller kept there.
        panel->SetUserData(reinterpret_cast<uintptr_t>(ok));
    }
}

// The bubble with title, content and buttons.
UIBubbleLayer* BuildBubblePanel(UIElement* content, const char* title, uint32_t buttons,
                                uint32_t edgeColour, std::function<void()> onOK,
                                bool noTitleSpacing) {
    auto* bubble = new UIBubbleLayer(kWindowBackgroundToken, 0);
    bubble->cornerRadius = static_cast<int32_t>(ResolveWidgetColor(kModalCornerToken, 8));
    // 0 means the themed colour. The value 1 is special only in OpenCentredModalPanel, which
    // handles it before coming here; from OpenModalPanel it arrives as an ordinary colour.
    bubble->edgeColour =
        edgeColour != 0 ? edgeColour : ResolveWidgetColor(kModalEdgeColourToken, 0xff089efd);
    bubble->edgeWidth = static_cast<int32_t>(ResolveWidgetColor(kModalEdgeWidthToken, 2));
    bubble->edgeStyle = 1;
    bubble->SetGroupType(UI_VERTICAL);
    if (title != nullptr) {
        bubble->AddChild(MakeTitleLabel(title));
        // With a title the content goes into a group of its own, so setting the bubble's spacing
        // to 0 leaves the spacing inside that group alone. Without a title noTitleSpacing has no
        // effect.
        UIElement* inner = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        bubble->AddChild(inner);
        inner->AddChild(content);
        if (noTitleSpacing) bubble->SetSpacing(0);
    } else {
        bubble->AddChild(content);
    }
    AddButtonRow(bubble, buttons, std::move(onOK));
    return bubble;
}

// Minimum sizes only raise the preferred size: preferred 180 by 90 with minimums 240 and 0 gives
// 240 by 90. It has to be called again after margins change, because the preferred size is then
// computed anew and the minimums must be applied to it once more.
void ApplyLimits(UIElement* panel, float minWidth, float minHeight) {
    panel->ComputeLimits();
    float w = panel->PrefW(), h = panel->PrefH();
    if (minWidth > 0 && minWidth > w) w = minWidth;
    if (minHeight > 0 && minHeight > h) h = minHeight;
    panel->SetPreferredSize(w, h);
}

uint32_t ExtraFlags(bool closeOnOutsideClick, bool resizable, bool fitHeightBelow) {
    // These bits do not overlap the base flags of either caller, so they can be joined with them:
    // 0x1504 with the first two options set becomes 0x15c4.
    return (closeOnOutsideClick ? 0x80u : 0) | (resizable ? 0x40u : 0) |
           (fitHeightBelow ? 0x2000u : 0);
}

PPoint Floored(PPoint p) {
    return PPoint(std::floor(p.x), std::floor(p.y));
}
}  // namespace

namespace {
// A panel the window refused goes; the content stays its caller's, who deletes it on 0 as
// for every refusal (the panel would otherwise free it first).
void DropRefusedPanel(UIElement* panel, UIElement* content) {
    // Content that serves as the panel itself is left whole for the caller.
    if (panel == content) return;
    // The parent is asked for because it may be the bubble or, under a title, the inner group.
    // Unlinking must come before the delete, which would take the content along.
    if (UIElement* holder = content->Parent()) holder->UnlinkChild(content);
    delete panel;
}

// Places a bubble so that its arrow tip touches the anchor. It measures the bubble once to choose
// a side, sets the margins for that side, measures again, and then shifts the body into the window
// while the arrow slides the other way. Returns 0 when the window refuses the layer, and the
// content is then still the caller's.
layer_id OpenModalPanel(UIWindowBase& window, PRect anchor, int32_t side, UIElement* content,
                        const char* title, uint32_t buttons, uint32_t edgeColour,
                        std::function<void()> onOK, bool closeOnOutsideClick, bool noTitleSpacing,
                        bool fitHeightBelow, bool resizable, float minWidth, float minHeight,
                        float* outWidth, float* outHeight) {
    UIBubbleLayer* panel =
        BuildBubblePanel(content, title, buttons, edgeColour, std::move(onOK), noTitleSpacing);
    panel->showResizeGrip = resizable;
    ApplyLimits(panel, minWidth, minHeight);
    panel->SetContext(nullptr);

    // UI_SIDE_CENTRE is compared as a whole value before the flag bit is looked at. For the other
    // sides the flag is taken off, since the switches below match plain sides only.
    const bool centredArrow = side != UI_SIDE_CENTRE && (side & UI_SIDE_CENTRED_ARROW) != 0;
    if (side != UI_SIDE_CENTRE) side &= ~static_cast<int32_t>(UI_SIDE_CENTRED_ARROW);
    const PRect bounds = window.Bounds();
    const float W = bounds.Width(), H = bounds.Height();
    // The fit tests use the tip of the arrow as it will be set.
    panel->SetArrow(side, centredArrow ? 0.5f : 0, kArrowSize);
    PPoint tip = panel->GetArrowPoint();
    // Takes the side as a parameter because it is needed twice, before and after a possible flip.
    // An unknown side is treated like the left one.
    auto anchorPoint = [&anchor](int32_t s) -> PPoint {
        switch (s) {
            case UI_SIDE_RIGHT:
                return Floored(anchor.RightCenter());
            case UI_SIDE_BELOW:
                return Floored(anchor.CenterBottom());
            case UI_SIDE_ABOVE:
                return Floored(anchor.CenterTop());
            case UI_SIDE_CENTRE:
                return anchor.LeftTop();
            default:
                return Floored(anchor.LeftCenter());
        }
    };
    PPoint a = anchorPoint(side);
    // Only the wanted side is tested, and a flip is not tested in turn; what still sticks out is
    // shifted further down. With W 800, anchor x 700, tip x 0 and width 150 the right side would
    // end at 850, so the left is taken.
    switch (side) {
        case UI_SIDE_RIGHT:
            if (a.x - tip.x + panel->PrefW() > W) side = UI_SIDE_LEFT;
            break;
        case UI_SIDE_BELOW:
            // With fitHeightBelow the panel stays below and loses height later instead of
            // flipping.
            if (a.y - tip.y + panel->PrefH() > H && !fitHeightBelow) side = UI_SIDE_ABOVE;
            break;
        case UI_SIDE_LEFT:
            if (a.x - tip.x - panel->PrefW() < 0) side = UI_SIDE_RIGHT;
            break;
        case UI_SIDE_ABOVE:
            if (a.y - tip.y - panel->PrefH() < 0) side = UI_SIDE_BELOW;
            break;
        default:
            break;
    }
    // A flipped side takes its own anchor point.
    a = anchorPoint(side);

    panel->SetArrow(side, centredArrow ? 0.5f : 0, kArrowSize);
    // A title brings the top margin down to 2, but only for panels to the left or right of the
    // anchor.
    const float top = title != nullptr ? 2 : 10;
    // The edge that carries the arrow gets the wider margin, 26 at the sides and 16 at top or
    // bottom, which keeps the content off the arrow.
    switch (side) {
        case UI_SIDE_RIGHT:
            panel->SetMargins(26, top, 10, 10);
            break;
        case UI_SIDE_BELOW:
            panel->SetMargins(10, 16, 10, 10);
            break;
        case UI_SIDE_LEFT:
            panel->SetMargins(10, top, 26, 10);
            break;
        case UI_SIDE_ABOVE:
            panel->SetMargins(10, 10, 10, 16);
            break;
        case UI_SIDE_CENTRE:
            panel->SetMargins(10, 10, 10, 10);
            break;
        default:
            break;
    }
    // The margins have changed the preferred size, and the tip depends on side and size, so all
    // three are brought up to date before the final position is worked out.
    ApplyLimits(panel, minWidth, minHeight);
    panel->ResizeTo(panel->PrefW(), panel->PrefH(), false);
    tip = panel->GetArrowPoint();

    float prefH = panel->PrefH();
    // Cuts off just what hangs below the window: a top at 450 with height 200 in a window of 600
    // leaves 150.
    if (side == UI_SIDE_BELOW && fitHeightBelow && a.y - tip.y + prefH > H)
        prefH -= a.y - tip.y + prefH - H;
    // Replaces the anchor's corner by the point that puts the panel's middle on the anchor's
    // middle, using the height as it may have been cut.
    if (side == UI_SIDE_CENTRE)
        a = anchor.Center() - PPoint(std::floor(panel->PrefW() * 0.5f), std::floor(prefH * 0.5f));

    // dx and dy are how far the body must move; the arrow is later moved by the opposite amount.
    // With W 800, anchor x 780, tip x 100 and width 300 the body would end at 980, so dx is -180.
    // The arrow then moves to 280 and the body starts at 780 - 280 = 500, ending at 800.
    float dx = a.x < 0 ? -a.x : 0, dy = 0;
    if (a.y < 0) {
        dy = -a.y;
        a.y = 0;
    }
    if (a.x - tip.x + panel->PrefW() > W) dx -= a.x - tip.x + panel->PrefW() - W;
    if (a.y - tip.y + prefH > H) dy -= a.y - tip.y + prefH - H;
    // A body that would start before the window's left or top edge is pushed inside by the
    // layer; the arrow slides back along its edge so that the tip stays on the anchor.
    if (a.x >= 0 && a.x - tip.x < 0) dx += tip.x - a.x;
    // Applied only when no vertical shift was found so far, so a correction made above is kept.
    if (a.y - tip.y < 0 && dy == 0) dy += tip.y - a.y;

    // The size is set before the arrow is moved, and prefH is used because it may be less than the
    // preferred height.
    panel->ResizeTo(panel->PrefW(), prefH, true);
    panel->MoveArrowBy(-dx);
    panel->MoveArrowByY(-dy);
    // Read again, as the moves above changed it; the panel's origin is the anchor point less this
    // tip.
    tip = panel->GetArrowPoint();
    const PPoint at = a - tip;
    panel->MoveTo(at, false);
    // Laid out in the frame's size rather than the preferred one, which can be taller after the
    // cut.
    panel->LayoutChildren(panel->Frame().Width(), panel->Frame().Height());

    const uint32_t flags = 0x1504u | ExtraFlags(closeOnOutsideClick, resizable, fitHeightBelow);
    const layer_id id = window.AddLayer(panel, at, 1.0f, flags, 0, false, window.LayerGroups(), 0);
    if (id == 0) {
        DropRefusedPanel(panel, content);
        return 0;
    }
    // Needs the layer's id, so it can only follow a successful AddLayer.
    WatchPanelSize(&window, id, outWidth, outHeight);
    window.RedrawAll();
    return id;
}
}  // namespace

layer_id UIWindowBase::OpenStandardModalLayer(PRect anchor, int32_t side, UIElement* content,
                                              const char* title, uint32_t buttons,
                                              uint32_t edgeColour, std::function<void()> onOK,
                                              bool closeOnOutsideClick, bool noTitleSpacing,
                                              bool fitHeightBelow, bool resizable, float minWidth,
                                              float minHeight, float* outWidth, float* outHeight) {
    return OpenModalPanel(*this, anchor, side, content, title, buttons, edgeColour, std::move(onOK),
                          closeOnOutsideClick, noTitleSpacing, fitHeightBelow, resizable, minWidth,
                          minHeight, outWidth, outHeight);
}

layer_id UIWindowBase::OpenStandardModalLayer(PRect anchor, int32_t side, UIElement* content,
                                              bool resizable, float minWidth, float minHeight,
                                              float* outWidth, float* outHeight, const char* title,
                                              bool closeOnOutsideClick, bool noTitleSpacing,
                                              bool fitHeightBelow) {
    // The short form for panels without buttons: no OK function and the themed edge colour. Its
    // parameters come in another order than in the full form, so the arguments are rearranged
    // here.
    return OpenStandardModalLayer(anchor, side, content, title, kModalNoButtons, 0,
                                  std::function<void()>(), closeOnOutsideClick, noTitleSpacing,
                                  fitHeightBelow, resizable, minWidth, minHeight, outWidth,
                                  outHeight);
}

namespace {
// Opens two layers: a dimming shade over the window, then the panel in the middle above it. Either
// may be refused, and then nothing is left open and 0 is returned, with the content still the
// caller's.
layer_id OpenCentredModalPanel(UIWindowBase& window, UIElement* content, const char* title,
                               uint32_t buttons, uint32_t edgeColour, std::function<void()> onOK,
                               bool closeOnOutsideClick, bool noTitleSpacing, bool fitHeightBelow,
                               bool resizable, float minWidth, float minHeight, float* outWidth,
                               float* outHeight) {
    UIElement* panel = nullptr;
    // In this case no bubble is made, so title, noTitleSpacing and the resize grip do not apply;
    // the resize flag is still passed to the layer.
    if (edgeColour == 1) {
        // The content is the panel itself and takes the button row.
        panel = content;
        AddButtonRow(panel, buttons, std::move(onOK));
    } else {
        UIBubbleLayer* bubble =
            BuildBubblePanel(content, title, buttons, edgeColour, std::move(onOK), noTitleSpacing);
        bubble->showResizeGrip = resizable;
        // No arrow: the bubble is a plain rounded panel in the middle of the window.
        bubble->SetArrow(UI_SIDE_CENTRE, 0, 0);
        panel = bubble;
    }
    panel->SetContext(nullptr);
    // Set before the limits are computed, so that the preferred size used for centring includes
    // them.
    panel->SetMargins(10, 10, 10, 10);
    ApplyLimits(panel, minWidth, minHeight);

    const PRect bounds = window.Bounds();
    PPoint at = bounds.Center() -
                PPoint(std::floor(panel->PrefW() * 0.5f), std::floor(panel->PrefH() * 0.5f));
    // The bubble has no arrow here, so no tip offset: the panel is centred.
    panel->ResizeTo(panel->PrefW(), panel->PrefH(), true);
    panel->MoveTo(at, false);
    panel->LayoutChildren(panel->Frame().Width(), panel->Frame().Height());

    // The shade is added first so that its id can be given to the panel's AddLayer below.
    const layer_id shade = window.AddLayer(nullptr, PPoint(0, 0), 0.0f, LAYER_DIMMING, 0, false,
                                           window.LayerGroups(), 0);
    if (shade == 0) {
        DropRefusedPanel(panel, content);
        return 0;
    }
    window.AnimateLayerAt(shade, window.Now(), kShadeFadeIn, true, 0.0f, kShadeOpacity, false,
                          false, bounds, bounds, false, false, false);
    // Closing the shade starts a fade from 0.4 to 0. The handler runs after this function has
    // returned, so it keeps the window pointer, the id and the bounds by value.
    window.SetLayerCloseHandler(shade, [w = &window, shade, bounds](layer_id) {
        w->AnimateLayerAt(shade, w->Now(), kShadeFadeOut, true, kShadeOpacity, 0.0f, false, false,
                          bounds, bounds, true, true, false);
    });
    const uint32_t flags = 0x9504u | ExtraFlags(closeOnOutsideClick, resizable, fitHeightBelow);
    const layer_id id =
        window.AddLayer(panel, at, 1.0f, flags, 0, false, window.LayerGroups(), shade);
    if (id == 0) {
        DropRefusedPanel(panel, content);
        // Without this the window would stay dimmed with no panel on it.
        window.CloseLayer(shade, true, false);
        return 0;
    }
    WatchPanelSize(&window, id, outWidth, outHeight);
    window.RedrawAll();
    return id;
}
}  // namespace

layer_id UIWindowBase::OpenStandardModalLayer2(UIElement* content, const char* title,
                                               uint32_t buttons, uint32_t edgeColour,
                                               std::function<void()> onOK, bool closeOnOutsideClick,
                                               bool noTitleSpacing, bool fitHeightBelow,
                                               bool resizable, float minWidth, float minHeight,
                                               float* outWidth, float* outHeight) {
    return OpenCentredModalPanel(*this, content, title, buttons, edgeColour, std::move(onOK),
                                 closeOnOutsideClick, noTitleSpacing, fitHeightBelow, resizable,
                                 minWidth, minHeight, outWidth, outHeight);
}
