/*
 * Paints a panel in layers and turns presses on it into a hook call, a posted message, a window
 * resize or a window move. Colour and fill mode come from the UIPanelLook base, and Render draws
 * from the fill outwards to the details. MouseDown runs the hook and the message first and the
 * drag last, because moving the window keeps the call in a loop until the button is up.
 */
#include "ui/widgets/UIRoundedBackground.h"

#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/PanelDrawing.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/WidgetWindow.h"

namespace {
constexpr uint32_t kBevelLight = 0x60ffffff;
constexpr uint32_t kBevelDark = 0x60000000;
constexpr float kResizeCorner = 16;
constexpr int64_t kMovePoll = 10000;
}  // namespace

UIRoundedBackground::UIRoundedBackground(uint32_t colour_, int32_t fillMode_)
    : UIElement(PRect(0, 0, 100, 100), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0,
                0),
      UIPanelLook{fillMode_, 0, colour_} {}

UIRoundedBackground* UIRoundedBackground::UIRoundedBackgroundWithGradient(uint32_t colour,
                                                                          uint32_t secondColour,
                                                                          bool vertical) {
    auto* panel = new UIRoundedBackground(colour, 0);
    panel->gradientKind = vertical ? 1 : 2;
    panel->secondColour = secondColour;
    return panel;
}

void UIRoundedBackground::SetClickMessage(uint32_t what) {
    clickMessage_ = what;
    SetFlags(what != 0 ? Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS
                       : Flags() & ~UI_REQUIRES_MOUSE_DOWN_EVENTS);
}

void UIRoundedBackground::Render(PBufferWindow* buffer) {
    uint32_t c = colour;
    // A colour with a zero alpha byte is looked up through ResolveWidgetColor, with itself as the
    // fallback. If the alpha is still zero, fill mode 1 draws nothing at all, not even edge, grip
    // or hole.
    if ((c >> 24) == 0) {
        c = ResolveWidgetColor(colour, colour);
        if ((c >> 24) == 0 && fillMode == 1) return;
    }
    const PRect f = Frame();
    const auto r = static_cast<float>(cornerRadius);
    FillPanel(buffer, f, c);
    ClearPanelCorners(buffer, f, r);
    if (edgeStyle == 1)
        DrawPanelEdge(buffer, f, r, edgeWidth, edgeColour);
    else if (edgeStyle == 2)
        DrawPanelBevel(buffer, f, r, edgeWidth, kBevelLight, kBevelDark);
    if (showResizeGrip && (MaxW() != MinW() || MaxH() != MinH()))
        DrawResizeGrip(buffer, f.RightBottom());
    // Cut last, so that nothing painted above is left in the hole, and only within the clip.
    if (hole.IsValid()) buffer->FillRect(hole & buffer->ClipRect(), 0, 0x00ffffff);
}

void UIRoundedBackground::MouseDown(PPoint point, int buttons, int, int) {
    if (mouseDownHook) mouseDownHook(point, buttons);
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    if (clickMessage_ != 0) window->PostMessage(clickMessage_, FindContext());
    if (!dragsWindow) return;
    const PRect f = Frame();
    if (point.y > f.bottom - kResizeCorner && point.x > f.right - kResizeCorner) {
        window->PlatformSmoothResize();
        return;
    }
    MoveWindowWithPointer(window, point);
}

// The window follows the pointer, in screen pixels, until the primary button is released.
void UIRoundedBackground::MoveWindowWithPointer(UIWindowBase* window, PPoint press) {
    const PPoint origin = window->Frame().LeftTop();
    const float scale = window->DisplayScale();
    auto screen = [scale](PPoint p, PPoint at) {
        return PPoint(p.x + std::floor(at.x * scale), p.y + std::floor(at.y * scale));
    };
    // Pointer positions are relative to the window, which itself moves, so they are compared on
    // the screen. At scale 2 with origin (100, 50), a press at (30, 10) is (230, 110); a pointer
    // at (50, 10) is (250, 110) and moves the window to x = 100 + 20 / 2 = 110.
    const PPoint click = screen(press, origin);
    PPoint last = click, pointer;
    int32_t held = 0;
    window->WindowDragStarted();
    SetMouseCursor(UI_CURSOR_HAND, window);
    // Read before the loop: if the primary button is already up, the window stays put, yet the
    // cursor reset and the drag end still run.
    WidgetMouse(window, &pointer, &held);
    while ((held & 1) != 0) {
        const PPoint pos = screen(pointer, window->Frame().LeftTop());
        if (pos != last) {
            window->MoveTo(
                PPoint(origin.x + (pos.x - click.x) / scale, origin.y + (pos.y - click.y) / scale));
            last = pos;
        }
        WidgetLoopPause(window, kMovePoll);
        WidgetMouse(window, &pointer, &held);
    }
    SetMouseCursor(UI_CURSOR_ARROW, window);
    window->WindowDragEnded();
}
