// Speech bubbles that point at a place of the window, and notifications built on them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/pixels/ColorBlend.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/dialogs/ModalPanelParts.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kHelpTextToken = 0xfe0000, kHelpBackgroundToken = 0xfd0000;
constexpr uint32_t kNoManagerText = 0xff000000, kNoManagerFill = 0xff91ccea;
constexpr uint32_t kModalCornerToken = 0x3dffff;
constexpr float kArrowSize = 6;
constexpr uint32_t kBubbleFlags = 0x496;
constexpr int64_t kShortestDisplay = 3000000, kDisplayPerByte = 50000, kNotificationFade = 1000000;

struct NotificationKind {
    const char* prefix;
    uint32_t fill;
};

// Kinds without a case, 2 among them, get no prefix and the same fill as kind 0.
NotificationKind KindOf(int32_t kind) {
    switch (kind) {
        case 0:
            return {"['chck']", 0xff2ba9ff};
        case 1:
            return {"['warn']", 0xffff6060};
        case 3:
            return {"[*2]['AI!!'][/*]\n", 0xff00a055};
        default:
            return {"", 0xff2ba9ff};
    }
}

bool VerticalSide(int32_t side) {
    return side == UIBubbleLayer::kTop || side == UIBubbleLayer::kBottom;
}
}  // namespace

// Times are in the unit of Now(). Up to 60 bytes the minimum of 3000000 holds; 100 bytes give
// 5000000. Bytes are counted, so a character of several UTF-8 bytes adds more than one share.
int64_t UIWindowBase::FeedbackDisplayTime(const char* text) {
    if (text == nullptr) return kShortestDisplay;
    return std::max(kShortestDisplay, kDisplayPerByte * static_cast<int64_t>(std::strlen(text)));
}

namespace {
// Builds the bubble, fits it into the window under the lock, then adds it as a layer. Returns the
// layer's id, or 0 when no layer was made. If content is given, the text is not used.
layer_id OpenBubbleIn(UIWindowBase& window, PPoint point, int32_t side, const PString& text,
                      UIElement* content, uint32_t colour, PFont* font) {
    // A colour of 0 selects the help background.
    const uint32_t fill =
        ResolveWidgetColor(colour != 0 ? colour : kHelpBackgroundToken, kNoManagerFill);
    const uint32_t textColour = ResolveWidgetColor(kHelpTextToken, kNoManagerText);
    UIBubbleLayer* bubble =
        UIBubbleLayer::UIBubbleLayerTwoColors(BlendColor(fill, 0x20ffffff), fill, true, 0);
    bubble->cornerRadius = static_cast<int32_t>(ResolveWidgetColor(kModalCornerToken, 8));
    bubble->edgeColour = BlendColor(ColorIncreaseSaturation(fill, 100), 0x40000000);
    bubble->edgeWidth = 1;
    bubble->edgeStyle = 1;
    bubble->showResizeGrip = true;
    bubble->SetGroupType(UI_VERTICAL);
    // The edge that carries the arrow gets a margin of 12 instead of 4, which leaves room for the
    // arrow's size of 6.
    const float top = side == UIBubbleLayer::kTop ? 12 : 4,
                bottom = side == UIBubbleLayer::kBottom ? 12 : 4;
    bubble->SetMargins(12, top, 12, bottom);
    UIElement* holder = bubble;
    // With the arrow at the left or right, the bubble itself lies horizontally and an inner
    // vertical group holds the content.
    if (side == UIBubbleLayer::kLeft || side == UIBubbleLayer::kRight) {
        bubble->SetGroupType(UI_HORIZONTAL);
        holder = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        bubble->AddChild(holder);
    }
    if (content != nullptr) {
        holder->AddChild(content);
    } else {
        holder->AddChild(MakeLabel(text.String(), font, textColour));
        holder->SetMargins(12, top, 12, bottom);
    }
    bubble->SetArrow(side, 0.5f, kArrowSize);

    if (!window.HasQuit() && window.LockWindow()) {
        // The limits come first, because the preferred size read below rests on them.
        bubble->ComputeLimits();
        bubble->SetContext(nullptr);
        const float w = bubble->PrefW(), h = bubble->PrefH();
        bubble->ResizeTo(w, h, false);
        const PRect bounds = window.Bounds();
        // Read after ResizeTo, since the arrow sits at a fraction of the edge and so depends on
        // the bubble's size.
        const PPoint tip = bubble->GetArrowPoint();
        float dx = point.x < 0 ? -point.x : 0;
        if (point.y < 0) point.y = 0;
        // An arrow on top or bottom keeps pointing at the same x while the bubble slides. In a
        // window 800 wide, a bubble 200 wide with its tip at 100 and point.x 750 would end at 850.
        // So dx becomes -50, the arrow moves right to 150, and the layer starts at 600 and ends at
        // 800.
        if (VerticalSide(side)) {
            if (point.x - tip.x + w > bounds.Width()) dx -= point.x - tip.x + w - bounds.Width();
            if (point.x - tip.x < 0) dx += tip.x - point.x;
        } else if (point.y - tip.y + h > bounds.Height()) {
            // An arrow at the side does not slide; the point itself moves up. With a height of
            // 600, h 100, tip.y 50 and point.y 580, the point becomes 550 and the bubble ends at
            // 600.
            point.y = bounds.Height() - h + tip.y;
        }
        bubble->MoveTo(point, false);
        bubble->MoveArrowBy(-dx);
        bubble->LayoutChildren(bubble->Frame().Width(), bubble->Frame().Height());
        window.UnlockWindow();
    }
    // The arrow point is asked for again here, because MoveArrowBy has changed it; the earlier tip
    // would put the layer in the unshifted place.
    const layer_id id = window.AddLayer(bubble, point - bubble->GetArrowPoint(), 1.0f, kBubbleFlags,
                                        0, false, window.LayerGroups(), 0);
    // No layer took the bubble, so it still belongs to this function.
    if (id == 0) {
        delete bubble;
        return 0;
    }
    window.RedrawAll();
    return id;
}
}  // namespace

layer_id UIWindowBase::OpenBubble(PPoint point, int32_t side, const PString& text,
                                  UIElement* content, uint32_t colour, PFont* font) {
    return OpenBubbleIn(*this, point, side, text, content, colour, font);
}

namespace {
layer_id ShowNotificationIn(UIWindowBase& window, PPoint point, int32_t side, const PString& text,
                            int32_t kind, bool autoClose, int64_t displayTime) {
    const NotificationKind look = KindOf(kind);
    PString shown(look.prefix);
    shown += text;
    const layer_id id = window.OpenBubble(point, side, shown, nullptr, look.fill, nullptr);
    // Without autoClose nothing here ends the notification; the caller has the id for that.
    if (id != 0 && autoClose) {
        // A displayTime of 0 means that the length of the caller's text decides, without the
        // prefix. "Saved" has 5 bytes and gets the minimum.
        if (displayTime == 0) displayTime = UIWindowBase::FeedbackDisplayTime(text.String());
        // The fade from 1 to 0 is scheduled now but starts only once the display time has passed.
        window.AnimateLayerAt(id, window.Now() + displayTime, kNotificationFade, true, 1.0f, 0.0f,
                              false, false, PRect(0, 0, -1, -1), PRect(0, 0, -1, -1), true, true,
                              false);
    }
    return id;
}
}  // namespace

layer_id UIWindowBase::ShowNotification(PPoint point, int32_t side, const PString& text,
                                        int32_t kind, bool autoClose, int64_t displayTime) {
    return ShowNotificationIn(*this, point, side, text, kind, autoClose, displayTime);
}

namespace {
// An unknown id or a bubble without a label as its first child leaves everything as it was.
void SetBubbleTextIn(UIWindowBase& window, layer_id id, const char* text) {
    if (!window.LockWindow()) return;
    layer_info* layer = window.FindLayer(id);
    UIElement* bubble = layer != nullptr ? layer->element : nullptr;
    // Only a bubble opened with a text has its label as the first child.
    auto* label = bubble != nullptr ? dynamic_cast<UIString*>(bubble->ChildAt(0)) : nullptr;
    if (label != nullptr) {
        const PRect old = bubble->Frame();
        label->SetText(text, true);
        // The sizes are worked out from the inside to the outside: the label's, then the bubble's
        // limits, then its frame.
        label->ComputeOwnSize();
        bubble->ComputeLimits();
        bubble->ResizeTo(bubble->PrefW(), bubble->PrefH(), true);
        bubble->LayoutChildren(bubble->Frame().Width(), bubble->Frame().Height());
        // Keeps the bubble centred on its old middle, with its top unchanged. From 200 to 150 wide
        // it moves right by 25; from 150 to 201 it moves left by 26, as floor rounds -25.5 down to
        // a whole pixel.
        const float shift = std::floor((old.Width() - bubble->Frame().Width()) * 0.5f);
        window.MoveLayerTo(id, PPoint(old.left + shift, old.top));
        // A bubble that shrank no longer covers all of its old area, which must be drawn again.
        window.Invalidate(old, 0, nullptr);
    }
    window.UnlockWindow();
}
}  // namespace

void UIWindowBase::SetBubbleText(layer_id id, const char* text) {
    SetBubbleTextIn(*this, id, text);
}
