/*
 * Keeps a list of drawing commands, works out where each one lies and paints them in the order
 * they were added. The Add methods store raw coordinates and anchor codes through Next;
 * ResolveCommand turns those into left, top, right and bottom, using bounds_ or the corners of
 * other commands; Draw places everything from those results. Resolve, or SetBounds with a
 * different rectangle, must therefore run after commands are added and before Draw. Text layouts
 * and copied bitmaps belong to the renderer, while a bitmap added without copying stays the
 * caller's.
 */
#include "ui/core/icons/PDirectRenderer.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/GradientFill.h"
#include "ui/core/text/PTextLayout.h"

namespace {

int32_t ReferenceOf(uint16_t code) {
    return (code >> 7) & 0x7F;
}
int32_t AnchorOf(uint16_t code) {
    return code >> 14;
}
// True when a first corner is measured back from the command's own right or bottom edge, which
// means that edge has to be resolved before it.
bool FromOwnEnd(uint16_t code) {
    return AnchorOf(code) == 2 && ReferenceOf(code) == kReferenceSelf;
}

// The centre and percentage anchors round the reference position down before adding value, so a
// fraction in value itself survives: the centre of 0 to 25 with value 0.5 gives 12 + 0.5 = 12.5.
float Anchored(float start, float end, float value, uint16_t code) {
    switch (AnchorOf(code)) {
        case 0:
            return start + value;
        case 1:
            return std::floor((start + end) * 0.5f) + value;
        case 2:
            return end + value;
        default: {
            // For 50 percent of the span 10 to 60 and value 3 the result is 10 + 25 + 3 = 38. The
            // field holds up to 127 and is not capped at 100, so a position past the end is
            // possible.
            const float p = static_cast<float>(code & 0x7F);
            return std::floor(start + p * 0.01f * (end - start)) + value;
        }
    }
}

}  // namespace

PDirectRenderer::PDirectRenderer(PRect bounds) : bounds_(bounds) {}

// The commands are first copied whole, pointers included; the second loop then replaces each owned
// object with its own duplicate, so that the two destructors do not delete the same one. A bitmap
// added without copying remains shared by both renderers.
PDirectRenderer::PDirectRenderer(const PDirectRenderer& other)
    : count_(other.count_), bounds_(other.bounds_) {
    for (int32_t i = 0; i < kMaxCommands + 1; ++i) commands_[i] = other.commands_[i];
    for (int32_t i = 0; i < count_; ++i) {
        PDirectCommand& c = commands_[i];
        if (c.object == nullptr) continue;
        if (c.kind == kDrawText)
            c.object = new PTextLayout(*static_cast<PTextLayout*>(c.object));
        else if (c.kind == kDrawBitmap && c.colour1 != 0)
            c.object = static_cast<PBufferWindow*>(c.object)->Clone();
    }
}

PDirectRenderer::~PDirectRenderer() {
    for (int32_t i = 0; i < count_; ++i) FreeObject(commands_[i]);
}

// Must apply the same ownership test as the copy constructor: a text layout is always owned, a
// bitmap only when its colour1 flag is set. A borrowed bitmap is merely forgotten.
void PDirectRenderer::FreeObject(PDirectCommand& c) {
    if (c.kind == kDrawText)
        delete static_cast<PTextLayout*>(c.object);
    else if (c.kind == kDrawBitmap && c.colour1 != 0)
        delete static_cast<PBufferWindow*>(c.object);
    c.object = nullptr;
}

void PDirectRenderer::SetBounds(PRect bounds) {
    // Equal bounds skip the layout entirely, so commands added since the last pass are not placed
    // by this call; use Resolve for them.
    if (bounds.left == bounds_.left && bounds.top == bounds_.top && bounds.right == bounds_.right &&
        bounds.bottom == bounds_.bottom)
        return;
    bounds_ = bounds;
    Resolve();
}

// Fills in what all kinds share and leaves colours, gradient data and object to the caller. The
// resolved corners are not touched, so they stay at zero until a resolve pass. The pointer goes
// into the fixed commands_ array and stays valid when more commands are added.
PDirectCommand* PDirectRenderer::Next(int32_t kind, float x1, uint16_t cx1, float y1, uint16_t cy1,
                                      float x2, uint16_t cx2, float y2, uint16_t cy2,
                                      int32_t mode) {
    // The highest index is 30, so index + 1 runs from 1 to 31 in an anchor code, leaving 0 free to
    // mean the bounds.
    if (count_ >= kMaxCommands) return nullptr;
    PDirectCommand& c = commands_[count_++];
    c.kind = kind;
    c.x1 = x1, c.codeX1 = cx1, c.y1 = y1, c.codeY1 = cy1;
    c.x2 = x2, c.codeX2 = cx2, c.y2 = y2, c.codeY2 = cy2;
    c.mode = mode;
    return &c;
}

int32_t PDirectRenderer::AddPixel(float x1, uint16_t cx1, float y1, uint16_t cy1, uint32_t colour,
                                  int32_t mode) {
    PDirectCommand* c = Next(kDrawPixel, x1, cx1, y1, cy1, 0, 0, 0, 0, mode);
    // The first command also has index 0, so a caller that must tell it from a full list has to
    // compare Count() before and after. The same holds for the other Add methods.
    if (c == nullptr) return 0;
    c->colour1 = colour;
    return count_ - 1;
}

int32_t PDirectRenderer::AddHLine(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2,
                                  uint16_t cx2, uint32_t colour, int32_t mode) {
    // The second y reuses the first one's anchor code with y1 + 1, which makes the stored
    // rectangle one unit high and lets other commands anchor to the line's lower edge.
    PDirectCommand* c = Next(kDrawHLine, x1, cx1, y1, cy1, x2, cx2, y1 + 1, cy1, mode);
    if (c == nullptr) return 0;
    c->colour1 = colour;
    return count_ - 1;
}

int32_t PDirectRenderer::AddVLine(float x1, uint16_t cx1, float y1, uint16_t cy1, float y2,
                                  uint16_t cy2, uint32_t colour, int32_t mode) {
    // As with AddHLine, the second x repeats the first anchor code one unit further on, giving a
    // rectangle one unit wide.
    PDirectCommand* c = Next(kDrawVLine, x1, cx1, y1, cy1, x1 + 1, cx1, y2, cy2, mode);
    if (c == nullptr) return 0;
    c->colour1 = colour;
    return count_ - 1;
}

// Generates the methods that need just a rectangle and one colour; they differ only in the kind
// they store.
#define VORL_ADD_BOX(Name, Kind)                                                            \
    int32_t PDirectRenderer::Name(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2, \
                                  uint16_t cx2, float y2, uint16_t cy2, uint32_t colour,    \
                                  int32_t mode) {                                           \
        PDirectCommand* c = Next(Kind, x1, cx1, y1, cy1, x2, cx2, y2, cy2, mode);           \
        if (c == nullptr) return 0;                                                         \
        c->colour1 = colour;                                                                \
        return count_ - 1;                                                                  \
    }
VORL_ADD_BOX(AddLine, kDrawLine)
VORL_ADD_BOX(AddFrame, kDrawFrame)
VORL_ADD_BOX(AddFill, kDrawFill)
#undef VORL_ADD_BOX

int32_t PDirectRenderer::AddText(float x1, uint16_t cx1, float y1, uint16_t cy1, uint32_t colour,
                                 const char* text, PFont* font, int32_t mode) {
    PDirectCommand* c = Next(kDrawText, x1, cx1, y1, cy1, 0, 0, 0, 0, mode);
    if (c == nullptr) return 0;
    c->colour1 = colour;
    // Created only after a slot was obtained, so a full list allocates nothing. The layout belongs
    // to the command and is deleted by FreeObject.
    c->object = new PTextLayout(text, font, colour);
    return count_ - 1;
}

int32_t PDirectRenderer::AddGradient(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2,
                                     uint16_t cx2, float y2, uint16_t cy2, uint32_t colour1,
                                     uint32_t colour2, float gx1, uint16_t cgx1, float gy1,
                                     uint16_t cgy1, float gx2, uint16_t cgx2, float gy2,
                                     uint16_t cgy2, int32_t mode) {
    PDirectCommand* c = Next(kDrawGradient, x1, cx1, y1, cy1, x2, cx2, y2, cy2, mode);
    if (c == nullptr) return 0;
    c->colour1 = colour1;
    c->colour2 = colour2;
    c->gx1 = gx1, c->codeGX1 = cgx1, c->gy1 = gy1, c->codeGY1 = cgy1;
    c->gx2 = gx2, c->codeGX2 = cgx2, c->gy2 = gy2, c->codeGY2 = cgy2;
    return count_ - 1;
}

int32_t PDirectRenderer::AddBitmap(float x1, uint16_t cx1, float y1, uint16_t cy1,
                                   PBufferWindow* bitmap, bool copy, int32_t mode) {
    PDirectCommand* c = Next(kDrawBitmap, x1, cx1, y1, cy1, 0, 0, 0, 0, mode);
    if (c == nullptr) return 0;
    // This flag, not a colour, decides whether the copy constructor clones the bitmap and
    // FreeObject deletes it. Without copy the caller must keep the bitmap alive as long as this
    // renderer and its copies use it.
    c->colour1 = copy ? 1 : 0;
    c->object = copy && bitmap != nullptr ? bitmap->Clone() : bitmap;
    return count_ - 1;
}

int32_t PDirectRenderer::AddFrameColors(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2,
                                        uint16_t cx2, float y2, uint16_t cy2, uint32_t top,
                                        uint32_t right, uint32_t bottom, uint32_t left,
                                        int32_t mode) {
    PDirectCommand* c = Next(kDrawFrameColors, x1, cx1, y1, cy1, x2, cx2, y2, cy2, mode);
    if (c == nullptr) return 0;
    c->colour1 = top, c->colour2 = right, c->colour3 = bottom, c->colour4 = left;
    return count_ - 1;
}

int32_t PDirectRenderer::AddCornerPixels(float x1, uint16_t cx1, float y1, uint16_t cy1, float x2,
                                         uint16_t cx2, float y2, uint16_t cy2, uint32_t topLeft,
                                         uint32_t topRight, uint32_t bottomRight,
                                         uint32_t bottomLeft, int32_t mode) {
    PDirectCommand* c = Next(kDrawCornerPixels, x1, cx1, y1, cy1, x2, cx2, y2, cy2, mode);
    if (c == nullptr) return 0;
    c->colour1 = topLeft, c->colour2 = topRight, c->colour3 = bottomRight, c->colour4 = bottomLeft;
    return count_ - 1;
}

int32_t PDirectRenderer::AddRoundTopGradient(float x1, uint16_t cx1, float y1, uint16_t cy1,
                                             float x2, uint16_t cx2, float y2, uint16_t cy2,
                                             uint32_t top, uint32_t bottom, float spare,
                                             int32_t mode) {
    PDirectCommand* c = Next(kDrawRoundTopGradient, x1, cx1, y1, cy1, x2, cx2, y2, cy2, mode);
    if (c == nullptr) return 0;
    c->colour1 = top;
    c->colour2 = bottom;
    // Kept in gx1 and handed to FillRoundTopGradient by Draw; it is not resolved as a gradient
    // coordinate.
    c->gx1 = spare;
    return count_ - 1;
}

// --- Resolving ---

float PDirectRenderer::ResolveX(int32_t index, float value, uint16_t code) const {
    // The reference is an index plus one, so 3 selects commands_[2]. Values from 32 to 126 match
    // neither branch and fall back to the bounds.
    const int32_t r = ReferenceOf(code);
    float start = bounds_.left, end = bounds_.right;
    if (r == kReferenceSelf) {
        // Reads this command's corners as they stand at the moment, which is why ResolveCommand
        // chooses the order in which it computes them.
        start = commands_[index].left, end = commands_[index].right;
    } else if (r > 0 && r <= kMaxCommands) {
        start = commands_[r - 1].left, end = commands_[r - 1].right;
    }
    return Anchored(start, end, value, code);
}

float PDirectRenderer::ResolveY(int32_t index, float value, uint16_t code) const {
    const int32_t r = ReferenceOf(code);
    float start = bounds_.top, end = bounds_.bottom;
    if (r == kReferenceSelf) {
        start = commands_[index].top, end = commands_[index].bottom;
    } else if (r > 0 && r <= kMaxCommands) {
        start = commands_[r - 1].top, end = commands_[r - 1].bottom;
    }
    return Anchored(start, end, value, code);
}

// Computes the corners first, then adjusts them by kind: text and bitmaps take their size from the
// object, and gradients place their two colour points. With keepBitmapCorners a bitmap keeps the
// corners just resolved, so its pixel size stays out of the result.
void PDirectRenderer::ResolveCommand(int32_t i, bool keepBitmapCorners) {
    PDirectCommand& c = commands_[i];
    if (FromOwnEnd(c.codeX1)) {
        // The right edge goes first because left depends on it: with x2 = 0 at the end of bounds 0
        // to 200 and x1 = -10 from its own end, right becomes 200 and left 190.
        c.right = ResolveX(i, c.x2, c.codeX2);
        c.left = ResolveX(i, c.x1, c.codeX1);
    } else {
        // Left goes first so that the right edge may be anchored to it: x1 = 10 from the bounds'
        // start and x2 = 50 from the command's own start give left 10 and right 60 in bounds
        // starting at 0.
        c.left = ResolveX(i, c.x1, c.codeX1);
        c.right = ResolveX(i, c.x2, c.codeX2);
    }
    if (FromOwnEnd(c.codeY1)) {
        c.bottom = ResolveY(i, c.y2, c.codeY2);
        c.top = ResolveY(i, c.y1, c.codeY1);
    } else {
        c.top = ResolveY(i, c.y1, c.codeY1);
        c.bottom = ResolveY(i, c.y2, c.codeY2);
    }
    // Centring uses w and h, while the stored extent uses fullW and fullH. Text 31 wide, centred
    // in bounds 0 to 100 with value 0, gets left = 50 - 15 = 35 and right = 66. Other anchors put
    // the left or top edge on the resolved point, even the end anchor.
    auto centreAndSize = [&](float w, float h, float fullW, float fullH) {
        if (AnchorOf(c.codeX1) == 1) c.left -= std::floor(w * 0.5f);
        if (AnchorOf(c.codeY1) == 1) c.top -= std::floor(h * 0.5f);
        c.right = c.left + fullW;
        c.bottom = c.top + fullH;
    };
    switch (c.kind) {
        case kDrawPixel:
            // A pixel's resolved rectangle has no extent; Draw adds the one unit itself.
            c.right = c.left;
            c.bottom = c.top;
            break;
        case kDrawText:
            if (c.object != nullptr) {
                int32_t w = 0, h = 0;
                static_cast<PTextLayout*>(c.object)->GetBounds(&w, &h);
                centreAndSize(static_cast<float>(w), static_cast<float>(h), static_cast<float>(w),
                              static_cast<float>(h));
            }
            break;
        case kDrawBitmap:
            if (c.object != nullptr && !keepBitmapCorners) {
                const auto* b = static_cast<const PBufferWindow*>(c.object);
                const PRect clip = b->ClipRect();
                // A bitmap is centred by its clip rectangle, the part that Draw sizes its
                // destination from, but other commands anchoring to it see its full width and
                // height.
                centreAndSize(clip.right - clip.left, clip.bottom - clip.top,
                              static_cast<float>(b->width), static_cast<float>(b->height));
            }
            break;
        case kDrawGradient:
            // These points may refer to the command's own corners, so they come after those are
            // settled. ResolveX and ResolveY do not read gradient points, so the order within each
            // pair does not change the result.
            if (FromOwnEnd(c.codeGX1)) {
                c.gradientPoint2.x = ResolveX(i, c.gx2, c.codeGX2);
                c.gradientPoint1.x = ResolveX(i, c.gx1, c.codeGX1);
            } else {
                c.gradientPoint1.x = ResolveX(i, c.gx1, c.codeGX1);
                c.gradientPoint2.x = ResolveX(i, c.gx2, c.codeGX2);
            }
            if (FromOwnEnd(c.codeGY1)) {
                c.gradientPoint2.y = ResolveY(i, c.gy2, c.codeGY2);
                c.gradientPoint1.y = ResolveY(i, c.gy1, c.codeGY1);
            } else {
                c.gradientPoint1.y = ResolveY(i, c.gy1, c.codeGY1);
                c.gradientPoint2.y = ResolveY(i, c.gy2, c.codeGY2);
            }
            break;
        default:
            break;
    }
}

// Goes in index order, so a command anchored to an earlier one sees its new corners, while one
// anchored to a later command still sees that command's corners from the previous pass. Add the
// referenced command first.
void PDirectRenderer::Resolve() {
    for (int32_t i = 0; i < count_; ++i) ResolveCommand(i, false);
}

// Lays the picture out in empty bounds at the origin, so that bounds-anchored coordinates reduce
// to their plain values, and reports the extent of all corners. A fill from 4 to 20 measures 16
// wide. Either output pointer may be null.
void PDirectRenderer::Measure(float* width, float* height) {
    const PRect kept = bounds_;
    bounds_ = PRect(0, 0, 0, 0);
    // The maxima start at 0, so a picture lying wholly at negative coordinates is measured up to
    // the origin.
    float maxX = 0, minX = 10000, maxY = 0, minY = 10000;
    for (int32_t i = 0; i < count_; ++i) {
        ResolveCommand(i, true);
        const PDirectCommand& c = commands_[i];
        maxX = std::max({maxX, c.left, c.right});
        minX = std::min({minX, c.left, c.right});
        maxY = std::max({maxY, c.top, c.bottom});
        minY = std::min({minY, c.top, c.bottom});
    }
    if (width != nullptr) *width = maxX - minX;
    if (height != nullptr) *height = maxY - minY;
    bounds_ = kept;
    // The loop overwrote the corners of every command, so they are laid out again for the restored
    // bounds. If those are all zero, the measured corners stay in place.
    if (kept.left != 0 || kept.top != 0 || kept.right != 0 || kept.bottom != 0) Resolve();
}

// --- Text and objects ---

void PDirectRenderer::SetText(const char* text, int32_t index) {
    // A negative index changes every text command; an index naming another kind changes nothing.
    // The layout pass afterwards is needed because a text's corners, and those of commands
    // anchored to it, follow from its size.
    for (int32_t i = 0; i < count_; ++i)
        if ((index < 0 || i == index) && commands_[i].kind == kDrawText &&
            commands_[i].object != nullptr)
            static_cast<PTextLayout*>(commands_[i].object)->SetText(text);
    Resolve();
}

void PDirectRenderer::SetFont(PFont* font, int32_t index) {
    // Selects commands as SetText does but runs no layout pass, so stored corners stay as they are
    // until the next Resolve.
    for (int32_t i = 0; i < count_; ++i)
        if ((index < 0 || i == index) && commands_[i].kind == kDrawText &&
            commands_[i].object != nullptr)
            static_cast<PTextLayout*>(commands_[i].object)->SetFont(font);
}

// Here n counts from zero among commands of the given kind, because the decrement is reached only
// when the kind matches. The result is also null if the matching command has no object. Ownership
// does not pass to the caller.
void* PDirectRenderer::FindObject(int32_t kind, int32_t n) const {
    for (int32_t i = 0; i < count_; ++i)
        if (commands_[i].kind == kind && n-- == 0) return commands_[i].object;
    return nullptr;
}

// --- Drawing ---

PRect PDirectRenderer::Draw(PBufferWindow* target) {
    // Without a target nothing is drawn and a default rectangle comes back; otherwise the result
    // is the target's clip rectangle, not the area painted.
    if (target == nullptr) return PRect();
    for (int32_t i = 0; i < count_; ++i) {
        PDirectCommand& c = commands_[i];
        const float L = c.left, T = c.top, R = c.right, B = c.bottom;
        const int32_t m = c.mode;
        switch (c.kind) {
            case kDrawPixel:
                target->FillRect(PRect(L, T, L + 1, T + 1), m, c.colour1);
                break;
            case kDrawHLine:
                target->FillRect(PRect(L, T, R, T + 1), m, c.colour1);
                break;
            case kDrawVLine:
                target->FillRect(PRect(L, T, L + 1, B), m, c.colour1);
                break;
            case kDrawLine:
                target->DrawLineClipped(target->ClipRect(), PPoint(L, T), PPoint(R, B), m,
                                        c.colour1);
                break;
            case kDrawFrame:
                // Right and bottom are exclusive, so the far sides start at B - 1 and R - 1. The
                // horizontal and vertical strips overlap, which fills each corner pixel twice.
                target->FillRect(PRect(L, T, R, T + 1), m, c.colour1);
                target->FillRect(PRect(L, B - 1, R, B), m, c.colour1);
                target->FillRect(PRect(L, T, L + 1, B), m, c.colour1);
                target->FillRect(PRect(R - 1, T, R, B), m, c.colour1);
                break;
            case kDrawFill:
                target->FillRect(PRect(L, T, R, B), m, c.colour1);
                break;
            case kDrawText:
                if (c.object != nullptr) {
                    auto* layout = static_cast<PTextLayout*>(c.object);
                    // The command's colour is set again at each draw, so it takes precedence over
                    // a colour the layout was given elsewhere.
                    layout->SetColor(c.colour1);
                    layout->Draw(target, PPoint(L, T));
                }
                break;
            case kDrawGradient:
                // The gradient call takes no mode, so the mode stored with this command has no
                // effect.
                FillLinearGradient(target, PRect(L, T, R, B), c.gradientPoint1, c.colour1,
                                   c.gradientPoint2, c.colour2);
                break;
            case kDrawBitmap:
                if (c.object != nullptr) {
                    const auto* b = static_cast<const PBufferWindow*>(c.object);
                    const PRect clip = b->ClipRect();
                    // The destination size comes from the clip rectangle rather than from R and B,
                    // which hold the bitmap's full size.
                    target->DrawBitmap(
                        b, PRect(L, T, L + (clip.right - clip.left), T + (clip.bottom - clip.top)),
                        m);
                }
                break;
            case kDrawFrameColors:
                // Each side stops one unit short of the corners, so the four colours do not
                // overlap and the corner pixels stay untouched. AddCornerPixels with the same
                // rectangle covers exactly those four.
                target->FillRect(PRect(L + 1, T, R - 1, T + 1), m, c.colour1);
                target->FillRect(PRect(R - 1, T + 1, R, B - 1), m, c.colour2);
                target->FillRect(PRect(L + 1, B - 1, R - 1, B), m, c.colour3);
                target->FillRect(PRect(L, T + 1, L + 1, B - 1), m, c.colour4);
                break;
            case kDrawCornerPixels:
                target->FillRect(PRect(L, T, L + 1, T + 1), m, c.colour1);
                target->FillRect(PRect(R - 1, T, R, T + 1), m, c.colour2);
                target->FillRect(PRect(R - 1, B - 1, R, B), m, c.colour3);
                target->FillRect(PRect(L, B - 1, L + 1, B), m, c.colour4);
                break;
            case kDrawRoundTopGradient:
                FillRoundTopGradient(target, L, T, R, B, c.colour1, c.colour2, c.gx1, m);
                break;
            default:
                break;
        }
    }
    return target->ClipRect();
}

void FillRoundTopGradient(PBufferWindow* target, float x1, float y1, float x2, float y2,
                          uint32_t colourTop, uint32_t colourBottom, float, int32_t mode) {
    if (target == nullptr) return;
    // The height is truncated to whole rows; a box less than one unit high draws nothing.
    const auto n = static_cast<int32_t>(y2 - y1);
    if (n <= 0) return;
    static const uint8_t corners[4][4] = {
        {0, 40, 178, 255}, {40, 240, 255, 255}, {176, 255, 255, 255}, {242, 255, 255, 255}};
    // Each channel runs in 16.16 fixed point. Going from 0 to 255 over 10 rows gives a step of
    // 1671168, or 25.5 per row, so the last row, k = 9, holds 229: the bottom colour is approached
    // but not reached. The largest product, 255 * 65536, fits easily in 32 bits.
    int32_t start[3], step[3];
    for (int ch = 0; ch < 3; ++ch) {
        const auto top = static_cast<int32_t>((colourTop >> (16 - 8 * ch)) & 0xFF);
        const auto bottom = static_cast<int32_t>((colourBottom >> (16 - 8 * ch)) & 0xFF);
        start[ch] = top * 65536;
        step[ch] = ((bottom - top) * 65536) / n;
    }
    const PRect clip = target->ClipRect();
    const auto xl = static_cast<int32_t>(std::floor(x1));
    const auto xr = static_cast<int32_t>(std::floor(x2));
    for (int32_t k = 0; k < n; ++k) {
        uint32_t rgb = 0;
        for (int ch = 0; ch < 3; ++ch)
            rgb |= static_cast<uint32_t>(((start[ch] + k * step[ch]) >> 16) & 0xFF)
                   << (16 - 8 * ch);
        const float y = y1 + static_cast<float>(k);
        // Below the four corner rows the box is full width and opaque, so one fill per row is
        // enough.
        if (k >= 4) {
            target->FillRect(PRect(x1, y, x2, y + 1), mode, 0xFF000000u | rgb);
            continue;
        }
        const auto row = static_cast<int32_t>(std::floor(y));
        // Writes the pixel directly, replacing what was there and ignoring mode, so it has to do
        // its own clipping. The table value becomes the pixel's alpha, and the row's colour is
        // stored without being scaled by it.
        auto put = [&](int32_t x, uint8_t alpha) {
            if (x < clip.left || x >= clip.right || row < clip.top || row >= clip.bottom) return;
            if (uint32_t* p = target->PixelPointer(static_cast<float>(x), y))
                *p = static_cast<uint32_t>(alpha) << 24 | rgb;
        };
        // The table is indexed by row and by distance from the outer edge, so one entry serves
        // both sides: j = 0 is column xl on the left and xr - 1 on the right.
        for (int32_t j = 0; j < 4; ++j) {
            put(xl + j, corners[k][j]);
            put(xr - 1 - j, corners[k][j]);
        }
        // Fills the opaque middle between the two four-pixel corner pieces; unlike them, it goes
        // through FillRect and follows mode.
        target->FillRect(PRect(x1 + 4, y, x2 - 4, y + 1), mode, 0xFF000000u | rgb);
    }
}
