/*
 * Paints an element's background as a plain fill, a gradient or a fill with a bottom line, adds
 * optional stripes, resize grip and bevel, and turns presses into moving or resizing the window.
 * kind_ selects the form and second_ holds its other colour, so a gradient and a bottom line
 * exclude each other. Colours are stored as given and resolved in Render. Render and MouseDown
 * both ask GripShown, so the grip takes presses only while it is shown.
 */
#include "ui/widgets/UIBackground.h"

#include <algorithm>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/GradientFill.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/frames/WindowPointerLoops.h"

namespace {
constexpr uint32_t kNoManagerFill = 0xff303030;
constexpr uint32_t kBevelLight = 0xa0ffffff;
constexpr uint32_t kBevelDark = 0xa0000000;

// A token has a zero top byte: 0x00F10000 is one, 0xff303030 is a plain colour, and 0 does not
// count as a token.
bool IsToken(uint32_t colour) {
    return (colour >> 24) == 0 && colour != 0;
}

// The light tint of a bottom line asked for by colour 1: the hue of c, saturation 150,
// value 255, green capped at 230.
uint32_t BottomLineTint(uint32_t c) {
    uint32_t hsv = RGBToHSVPacked(c);
    // The packed form has the hue in the upper 16 bits, saturation in bits 8 to 15 and value in
    // the low byte, so the mask keeps just the hue.
    hsv = (hsv & 0xFFFF0000u) | (150u << 8) | 255u;
    uint32_t rgb = HSVToRGBPacked(hsv);
    uint32_t green = std::min<uint32_t>((rgb >> 8) & 0xFF, 230);
    // Alpha comes from c, red and blue from the tint. A green of 255 becomes 230, while one of 128
    // stays as it is.
    return (c & 0xFF000000u) | (rgb & 0x00FF00FFu) | (green << 8);
}
}  // namespace

UIBackground::UIBackground(uint32_t colour, int32_t fillMode)
    : UIElement(PRect(0, 0, 100, 100), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0,
                0),
      colour_(colour),
      fillMode_(fillMode) {}

UIBackground* UIBackground::UIBackgroundWithGradient(uint32_t colour, uint32_t secondColour,
                                                     bool vertical) {
    UIBackground* b = new UIBackground(colour, 0);
    b->kind_ = vertical ? 1 : 2;
    b->second_ = secondColour;
    return b;
}

// Replaces a gradient set earlier, since both use second_ and kind_. The value 1 is not drawn as a
// colour: it makes Render derive the line from the fill.
void UIBackground::SetBottomLineColor(uint32_t colour) {
    second_ = colour;
    kind_ = 3;
}

void UIBackground::SetResizeGrip(bool on) {
    resizeGrip_ = on;
    UpdatePressFlag();
}

void UIBackground::SetMovableFrame(bool on) {
    movableFrame_ = on;
    UpdatePressFlag();
}

void UIBackground::UpdatePressFlag() {
    // One flag serves both settings, so switching one off must not clear it while the other is
    // still on.
    const bool presses = resizeGrip_ || movableFrame_;
    SetFlags(presses ? Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS
                     : Flags() & ~static_cast<uint32_t>(UI_REQUIRES_MOUSE_DOWN_EVENTS));
}

bool UIBackground::GripShown() const {
    if (!resizeGrip_) return false;
    const UIWindowBase* window = Window();
    if (window == nullptr || window->Root() == nullptr) return true;
    // A panel that ends short of the window's corner (above an empty part of its page, say)
    // would draw the grip in the middle of the window.
    const PRect corner = window->Root()->Frame();
    const PRect f = Frame();
    // Allows one pixel of slack: with the window's right edge at 800, a panel ending at 799 passes
    // and one ending at 798 does not. Both directions have to pass.
    return f.right >= corner.right - 1 && f.bottom >= corner.bottom - 1;
}

void UIBackground::MouseDown(PPoint point, int, int, int) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const PRect f = Frame();
    if (GripShown() &&
        PRect(f.right - kGripSize, f.bottom - kGripSize, f.right, f.bottom).Contains(point)) {
        if (window->HasPlatformSmoothResize())
            window->PlatformSmoothResize();
        else
            ResizeWindowWithPointer(window, point, kPollMicroseconds);
        return;
    }
    if (!movableFrame_) return;
    // Also reached when the grip is off or hidden: a movable frame resizes from the same corner
    // square and moves from everywhere else.
    if (point.y > f.bottom - kGripSize && point.x > f.right - kGripSize)
        ResizeWindowWithPointer(window, point, kPollMicroseconds);
    else
        MoveWindowWithPointer(window, point, kPollMicroseconds);
}

void UIBackground::Render(PBufferWindow* buffer) {
    if (colour_ == 0 && fillMode_ == 1 && stripes_ == 0) return;
    uint32_t c = colour_;
    if (IsToken(c)) {
        c = ResolveWidgetColor(c, kNoManagerFill);
        // A token can resolve to a transparent colour, so the test made above on the stored colour
        // is repeated on the result.
        if ((c >> 24) == 0 && fillMode_ == 1 && stripes_ == 0) return;
    }
    PRect f = Frame();
    switch (kind_) {
        case 0:
            // Mode 0 writes even a colour of alpha 0; in the other modes such a fill is skipped.
            if (!(fillMode_ != 0 && (c >> 24) == 0)) buffer->FillRect(f, fillMode_, c);
            break;
        case 1:
        case 2: {
            uint32_t second = ResolveWidgetColor(second_, second_);
            PPoint end = kind_ == 1 ? f.LeftBottom() : f.RightTop();
            FillLinearGradient(buffer, f, f.LeftTop(), c, end, second);
            break;
        }
        default: {
            // Stops one pixel short of the bottom, so that the line has its row to itself and does
            // not mix with the fill.
            buffer->FillRect(PRect(f.left, f.top, f.right, f.bottom - 1), fillMode_, c);
            uint32_t line = second_ == 1 ? BottomLineTint(c) : ResolveWidgetColor(second_, second_);
            buffer->FillRect(PRect(f.left, f.bottom - 1, f.right, f.bottom), 0, line);
            break;
        }
    }
    if (stripes_ != 0)
        buffer->FillRectStriped(f, 0, stripes_, PFontEngine::ScaledSize(1) > 22 ? 1 : 0);
    if (GripShown()) DrawResizeGrip(buffer, f.RightBottom());
    if (movableFrame_) DrawBevel(buffer);
}

void UIBackground::DrawBevel(PBufferWindow* buffer) const {
    PRect f = Frame();
    buffer->FillRect(PRect(f.left, f.top, f.right, f.top + 1), 1, kBevelLight);
    buffer->FillRect(PRect(f.left, f.top, f.left + 1, f.bottom), 1, kBevelLight);
    buffer->FillRect(PRect(f.left, f.bottom - 1, f.right, f.bottom), 1, kBevelDark);
    buffer->FillRect(PRect(f.right - 1, f.top, f.right, f.bottom), 1, kBevelDark);
    // With equal limits in both directions the frame cannot change size, so it gets no resize
    // dots.
    if (MinW() == MaxW() && MinH() == MaxH()) return;
    // Rows of 5, 4, 3, 2 and 1 dots, two pixels apart, form a triangle in the corner. With right
    // 200 and bottom 100 the first dot is at (197, 97), the last of the bottom row at (189, 97)
    // and the top one at (197, 89).
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j <= 4 - k; ++j) {
            float x = f.right - 3 - 2.0f * j, y = f.bottom - 3 - 2.0f * k;
            buffer->FillRect(PRect(x, y, x + 1, y + 1), 1, (j + k) % 2 ? kBevelDark : kBevelLight);
        }
}
