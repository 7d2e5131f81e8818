/*
 * Draws a decorative edge in one of five kinds and, where it acts as a group, fits its first child
 * inside. The factories choose the kind and copy the caller's colours, and Render branches on that
 * kind. Insets is the one source for the room the edge takes: ComputeLimits adds it to the child's
 * limits, and LayoutChildren takes it off the size it is given, so both must keep using it. The
 * pattern kind is not a group; it can draw a borrowed overlay element on top of its lines, clipped
 * to its own frame.
 */
#include "ui/widgets/frames/UIBorder.h"

#include <algorithm>

#include "base/chunks/PBufferWindow.h"
#include "ui/widgets/DrawShadedBox.h"
#include "ui/widgets/WidgetColors.h"

namespace {
enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

// A half-transparent dark line over a half-transparent light one, in the middle of the band.
constexpr uint32_t kSeparatorLines[12] = {0, 0, 0, 0, 0, 0x80000000, 0x80ffffff, 0, 0, 0, 0, 0};

// Tokens resolve against the theme; without one they draw as given (alpha 0: nothing).
uint32_t Resolved(uint32_t colour) {
    return ResolveWidgetColor(colour, colour);
}

// The caller's array must hold at least count colours. It is copied, so it need not outlive the
// call. Null gives count zeros, which keeps later indexing by ring or line in range.
std::vector<uint32_t> CopyColours(const uint32_t* colours, int32_t count) {
    if (colours == nullptr) return std::vector<uint32_t>(static_cast<size_t>(count), 0);
    return std::vector<uint32_t>(colours, colours + count);
}
}  // namespace

// A negative count becomes 0, which is why the factories size their colour arrays with count_ and
// not with their own argument. For the plain and four-colour kinds count_ is the line width in
// pixels.
UIBorder::UIBorder(int32_t kind, int32_t count, int32_t groupType)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      kind_(kind),
      count_(std::max(count, 0)) {
    SetGroupType(groupType);
}

UIBorder::UIBorder(int32_t width, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
    : UIBorder(kFourColour, width, kGroupType) {
    sides_[kLeft] = left;
    sides_[kTop] = top;
    sides_[kRight] = right;
    sides_[kBottom] = bottom;
}

UIBorder* UIBorder::UIBorderPlain(uint32_t colour, int32_t width) {
    auto* border = new UIBorder(kPlain, width, kGroupType);
    border->frameColour_ = colour;
    return border;
}

UIBorder* UIBorder::UIBorderRings(int32_t count, const uint32_t* left, const uint32_t* top,
                                  const uint32_t* right, const uint32_t* bottom) {
    auto* border = new UIBorder(kRings, count, kGroupType);
    const uint32_t* sides[4] = {left, top, right, bottom};
    for (int s = 0; s < 4; ++s) border->rings_[s] = CopyColours(sides[s], border->count_);
    return border;
}

UIBorder* UIBorder::UIBorderPattern(int32_t count, int32_t vertical, const uint32_t* colours,
                                    float startInset, float endInset, UIElement* overlay) {
    auto* border = new UIBorder(kPattern, count, UI_NOT_GROUP);
    border->vertical_ = vertical;
    border->lines_ = CopyColours(colours, border->count_);
    border->startInset_ = startInset;
    border->endInset_ = endInset;
    // Only borrowed, and read again at every Render, so the overlay must outlive this border or at
    // least its last drawing.
    border->overlay_ = overlay;
    return border;
}

UIBorder* UIBorder::UIBorderSeparator(int32_t orientation, float minLength, float maxLength) {
    const bool horizontal = orientation == 1;
    // Orientation 1 lies flat, any other value stands upright. Of the 12 lines, the dark one is at
    // offset 5 and the light one at offset 6; the others have alpha 0.
    UIBorder* border = UIBorderPattern(12, horizontal ? 0 : 1, kSeparatorLines, 0, 0, nullptr);
    if (horizontal) {
        border->SetFrame(PRect(0, 0, 100, kSeparatorThickness));
        border->SetLimits(minLength, maxLength, kSeparatorThickness, kSeparatorThickness, 0, 0);
    } else {
        border->SetFrame(PRect(0, 0, kSeparatorThickness, 100));
        border->SetLimits(kSeparatorThickness, kSeparatorThickness, minLength, maxLength, 0, 0);
    }
    return border;
}

UIBorder* UIBorder::UIBorderShaded(float hMargin, float vMargin, int32_t edgeWidth,
                                   uint32_t edgeColour, int32_t radius, uint32_t fillColour,
                                   int32_t shading) {
    auto* border = new UIBorder(kShaded, 0, kGroupType);
    border->SetMargins(hMargin, vMargin, hMargin, vMargin);
    border->edgeWidth_ = edgeWidth;
    border->edgeColour_ = edgeColour;
    border->radius_ = radius;
    border->fillColour_ = fillColour;
    border->shading_ = shading;
    return border;
}

// The colour arrays are members; the overlay is someone else's.
UIBorder::~UIBorder() = default;

// The shaded kind takes its room from the margins, not from edgeWidth_. The plain, four-colour and
// ring kinds take count_ pixels on each side.
PRect UIBorder::Insets() const {
    if (kind_ == kShaded) {
        PRect m;
        GetMargins(&m.left, &m.top, &m.right, &m.bottom);
        return m;
    }
    if (kind_ == kPattern) return PRect(0, 0, 0, 0);
    const auto w = static_cast<float>(count_);
    return PRect(w, w, w, w);
}

uint32_t UIBorder::RingColour(int side, int32_t ring) const {
    if (kind_ == kRings) return rings_[side][static_cast<size_t>(ring)];
    return sides_[side];
}

void UIBorder::Render(PBufferWindow* buffer) {
    const PRect f = Frame();
    switch (kind_) {
        case kPlain: {
            const auto w = static_cast<float>(count_);
            buffer->FillRect(PRect(f.left, f.top, f.right, f.top + w), 1, frameColour_);
            buffer->FillRect(PRect(f.left, f.top, f.left + w, f.bottom), 1, frameColour_);
            buffer->FillRect(PRect(f.right - w, f.top, f.right, f.bottom), 1, frameColour_);
            buffer->FillRect(PRect(f.left, f.bottom - w, f.right, f.bottom), 1, frameColour_);
            break;
        }
        case kFourColour:
        case kRings:
            RenderRings(buffer);
            break;
        case kPattern:
            RenderPattern(buffer);
            break;
        case kShaded:
            DrawShadedBox(buffer, f, edgeWidth_, edgeColour_, radius_, fillColour_, shading_, false,
                          false, 3);
            break;
        default:
            break;
    }
}

// Each ring's outline is covered exactly once: the top and bottom lines own the corners,
// the side lines run between them.
void UIBorder::RenderRings(PBufferWindow* buffer) const {
    // In a 10 by 10 frame at the origin, ring 1 has its top line at x 1 to 9, y 1 to 2, and its
    // left line at x 1 to 2, y 2 to 8. A corner painted twice would show with a translucent
    // colour.
    const PRect f = Frame();
    for (int32_t i = 0; i < count_; ++i) {
        const auto r = static_cast<float>(i);
        buffer->FillRect(PRect(f.left + r, f.top + r, f.right - r, f.top + r + 1), 1,
                         Resolved(RingColour(kTop, i)));
    }
    for (int32_t i = 0; i < count_; ++i) {
        const auto r = static_cast<float>(i);
        buffer->FillRect(PRect(f.left + r, f.bottom - r - 1, f.right - r, f.bottom - r), 1,
                         Resolved(RingColour(kBottom, i)));
    }
    for (int32_t i = 0; i < count_; ++i) {
        const auto r = static_cast<float>(i);
        buffer->FillRect(PRect(f.left + r, f.top + r + 1, f.left + r + 1, f.bottom - r - 1), 1,
                         Resolved(RingColour(kLeft, i)));
    }
    for (int32_t i = 0; i < count_; ++i) {
        const auto r = static_cast<float>(i);
        buffer->FillRect(PRect(f.right - r - 1, f.top + r + 1, f.right - r, f.bottom - r - 1), 1,
                         Resolved(RingColour(kRight, i)));
    }
}

void UIBorder::RenderPattern(PBufferWindow* buffer) {
    const PRect f = Frame();
    for (int32_t i = 0; i < count_; ++i) {
        const auto at = static_cast<float>(i);
        const PRect line =
            vertical_
                ? PRect(f.left + at, f.top + startInset_, f.left + at + 1, f.bottom - endInset_)
                : PRect(f.left + startInset_, f.top + at, f.right - endInset_, f.top + at + 1);
        buffer->FillRect(line, 1, Resolved(lines_[static_cast<size_t>(i)]));
    }
    // The overlay is drawn only while it is attached to the same window as this border.
    if (overlay_ == nullptr || overlay_->Window() == nullptr || overlay_->Window() != Window())
        return;
    const PRect clip = buffer->ClipRect();
    // The overlay must stay inside both this frame and the area being redrawn. The former clip is
    // put back afterwards, since the buffer belongs to the caller.
    const PRect within = clip & f;
    if (!within.IsValid()) return;
    buffer->SetClipRect(within);
    overlay_->Render(buffer);
    buffer->SetClipRect(clip);
}

void UIBorder::ComputeOwnSize() {
    if (kind_ == kPattern) {
        if (vertical_) {
            SetCurrentLimits(kSeparatorThickness, kSeparatorThickness, MinH(), MaxH());
            SetPreferredSize(kSeparatorThickness, PrefH());
        } else {
            SetCurrentLimits(MinW(), MaxW(), kSeparatorThickness, kSeparatorThickness);
            SetPreferredSize(PrefW(), kSeparatorThickness);
        }
    }
    ApplyLayoutRules();
}

bool UIBorder::LayoutChildren(float w, float h) {
    if (GroupType() != kGroupType || CountChildren() == 0) return false;
    UIElement* child = ChildAt(0);
    const PRect in = Insets();
    const PRect f = Frame();
    child->MoveTo(PPoint(f.left + in.left, f.top + in.top), false);
    // The passed size, not the frame, decides the child's room: with 2-pixel insets w = 100 leaves
    // 96, and w = 3 gives max(-1, 0) = 0, so the child's size never goes negative.
    const float cw = std::max(w - in.left - in.right, 0.0f);
    const float ch = std::max(h - in.top - in.bottom, 0.0f);
    child->ResizeTo(cw, ch, false);
    if (child->GroupType() != UI_NOT_GROUP) return child->LayoutChildren(cw, ch);
    return false;
}

void UIBorder::ComputeLimits() {
    if (CountChildren() == 0) return;
    UIElement* child = ChildAt(0);
    // Read before the preferred size is replaced below. A negative width counts as unknown, and a
    // child that is no group then computes its own size; otherwise its current frame size becomes
    // its preferred size.
    const bool unknownSize = PrefW() < 0;
    if (child->GroupType() != UI_NOT_GROUP)
        child->ComputeLimits();
    else if (unknownSize)
        child->ComputeOwnSize();
    else
        child->SetPreferredSize(child->Frame().Width(), child->Frame().Height());
    // std::clamp is undefined when the lower bound exceeds the upper one. Raising the maximum
    // prevents that: minimum 50 with maximum 30 clamps to exactly 50.
    child->SetPreferredSize(
        std::clamp(child->PrefW(), child->MinW(), std::max(child->MinW(), child->MaxW())),
        std::clamp(child->PrefH(), child->MinH(), std::max(child->MinH(), child->MaxH())));
    if (GroupType() == kGroupType) {
        const PRect in = Insets();
        const float across = in.left + in.right, down = in.top + in.bottom;
        // Child widths of 40 to 200 with 2-pixel insets make this border 44 to 204 wide, so the
        // child is back within its own range once LayoutChildren takes the insets off.
        SetCurrentLimits(child->MinW() + across, child->MaxW() + across, child->MinH() + down,
                         child->MaxH() + down);
        SetPreferredSize(child->PrefW() + across, child->PrefH() + down);
    }
    // Also brings the own limits within the declared ones.
    ApplyLayoutRules();
}
