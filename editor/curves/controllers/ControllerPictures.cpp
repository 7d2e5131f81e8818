// The pictures of a virtual controller: its value curve over time for its settings panel,
// and the small symbol of its kind for lists and menus.
#include <cmath>
#include <numbers>

#include "base/chunks/PBufferWindow.h"
#include "base/containers/TArray.h"
#include "base/geometry/PRect.h"
#include "base/system/Random.h"
#include "editor/curves/controllers/ControllerPanels.h"
#include "engine/control/VirtualControllerRoster.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/WidgetColors.h"

namespace {

// The symbol's random levels are the same on every call: each picture has its own state.
constexpr RandomState kStepsState{0x20011217FDACBE11ull, 0xBABEFACE12345678ull};
constexpr RandomState kEnvelopeState{0x2357093545947549ull, 0xBABEFACE12345678ull};
// Sizes the row arrays and also divides the symbol's width, so both symbols with random levels
// change with it.
constexpr int32_t kRandomSteps = 8;

// Each PRect is a line from (left, top) to (right, bottom), not a box, so top may be greater than
// bottom.
void DrawSegments(PBufferWindow* bitmap, const TArray<PRect>& segments, uint32_t colour) {
    if (segments.Count() > 0) bitmap->DrawCurveAA(segments, 1, colour, 1);
}

// The rich text fitted into the rect and centred.
void DrawCentredText(PBufferWindow* bitmap, const PRect& rect, const char* text, uint32_t colour) {
    PFontEngine* fonts = PFontEngine::Instance();
    if (fonts == nullptr) return;
    PFont* font = fonts->SystemFont();
    PTextLayout layout(text, font, colour);
    if (font != nullptr) font->Release();
    // Fitting comes before the offsets below, because they are computed from the size of the
    // fitted layout.
    PFont* fitted = fonts->FitTextToBox(&layout, rect.IntegerWidth(), rect.IntegerHeight());
    if (fitted != nullptr) fitted->Release();
    const int32_t x = (rect.IntegerWidth() - layout.Width()) / 2;
    const int32_t y = (rect.IntegerHeight() - layout.Height()) / 2;
    layout.Draw(bitmap,
                PPoint(rect.left + static_cast<float>(x), rect.top + static_cast<float>(y)));
}

// Eight levels 0 to 5 from the state, at their rows.
void RandomLevels(RandomState state, const PRect& rect, float rows[kRandomSteps]) {
    // The state is a copy, so each call starts from the same constant. With h = 26 a level is
    // worth 4 pixels, and levels 0 to 5 stand 3 to 23 pixels below the top, which leaves 3 pixels
    // free at either end.
    const int32_t h = rect.IntegerHeight();
    for (int32_t i = 0; i < kRandomSteps; ++i) {
        const auto level = static_cast<float>(std::floor(RandomUnitFloat(&state) * 6));
        rows[i] = rect.top + 3 + level * static_cast<float>(h / 2 - 3) * 0.4f;
    }
}

}  // namespace

void DrawControllerCurve(VirtualControllerRoster& roster, uint32_t id, PBufferWindow* bitmap,
                         const PRect& rect, uint32_t background, uint32_t curve) {
    if (background != 0) bitmap->FillRect(rect, 0, background);
    VirtualControllerInstance* instance = roster.FindInstance(id);
    if (instance == nullptr) return;
    const int32_t w = rect.IntegerWidth();
    const int32_t h = rect.IntegerHeight();
    // The plotted width is rounded down to a multiple of four inside a margin: w = 103 gives 100,
    // and a width below 6 gives no curve.
    const int32_t g = ((w - 2) / 4) * 4;
    // Stays 0 for kinds that have no curve over time; they get only the background.
    double span = 0;
    switch (instance->type) {
        case kVirtualControllerLFO:
            // Four thirds of the duration are shown, so 1500 ms give a span of 2 s; without a
            // duration the span is 5 s.
            span = instance->p[5] != 0 ? roster.DurationMilliseconds(instance->p[5]) * 0.001 * 4 / 3
                                       : 5;
            break;
        case kVirtualControllerSampleAndHold:
            span = 2;
            break;
        case kVirtualControllerCustomEnvelope:
            span = 5;
            break;
        default:
            break;
    }
    if (g > 0 && span > 0) {
        const double dt = span / g;
        // Column 1 is time 0 and column g + 1 the full span: 5 s over 100 pixels puts column 3 at
        // 100000 microseconds. x must not go below 1, since the time is unsigned. The value is
        // turned upside down, so with h = 50 a value of 0 lies at 51 and 1 at 1.
        auto row = [&](int32_t x) {
            const auto micros = static_cast<uint64_t>(std::llround((x - 1) * dt * 1e6));
            return static_cast<float>(h + 1) -
                   roster.Evaluate(instance, micros) * static_cast<float>(h);
        };
        TArray<PRect> segments;
        float previous = 0;
        for (int32_t x = 1; x <= g + 1; ++x) {
            const float y = row(x);
            const float px = rect.left + static_cast<float>(x);
            if (instance->type == kVirtualControllerLFO) {
                // The first column has no predecessor to join, it only sets previous.
                if (x > 1) segments.AddItem(PRect(px - 1, rect.top + previous, px, rect.top + y));
            } else {
                // A flat dash one pixel wide per column, so a jump between two levels leaves a gap
                // instead of a vertical line.
                segments.AddItem(PRect(px, rect.top + y, px + 1, rect.top + y));
            }
            previous = y;
        }
        DrawSegments(bitmap, segments, curve);
    }
    // Gives back the reference from FindInstance. A return added between the null test and this
    // line would leak it.
    instance->Release();
}

void DrawControllerPreview(VirtualControllerRoster& roster, uint32_t id, PBufferWindow* bitmap,
                           const PRect& rect, uint32_t background, uint32_t curve) {
    // The second argument is the given value made opaque, 0xFF123456 for 0x123456, for a colour
    // that is not a token.
    const uint32_t back = ResolveWidgetColor(background, background | 0xFF000000u);
    const uint32_t ink = ResolveWidgetColor(curve, curve | 0xFF000000u);
    bitmap->FillRect(rect, 0, back);
    VirtualControllerInstance* instance = roster.FindInstance(id);
    if (instance == nullptr) return;
    // Only the kind is needed, so the instance is released before the switch, whose cases can then
    // return early.
    const int32_t type = instance->type;
    instance->Release();
    const int32_t w = rect.IntegerWidth();
    const int32_t h = rect.IntegerHeight();
    const int32_t g = ((w - 2) / 4) * 4;
    TArray<PRect> segments;
    switch (type) {
        case kVirtualControllerUnspecified:
            DrawCentredText(bitmap, rect, "[b]?[/b]", ink);
            return;
        case kVirtualControllerLFO: {
            // Also keeps the phase below from dividing by zero.
            if (g <= 0) return;
            const int32_t m = h / 2 - 3;
            // One full sine turn over columns 1 to g + 1. As g is a multiple of four, the peaks
            // fall on whole columns; with h = 26, m is 10 and the curve runs between 3 and 23
            // pixels below the top.
            auto at = [&](int32_t j) {
                const double phase = (j - 1) * 2 * std::numbers::pi / g;
                return PPoint(rect.left + static_cast<float>(j),
                              rect.top + static_cast<float>(m + 3 - std::sin(phase) * m));
            };
            // Starts at 2 because each segment joins a column to the one before it, which makes g
            // segments.
            for (int32_t j = 2; j <= g + 1; ++j) {
                const PPoint a = at(j - 1);
                const PPoint b = at(j);
                segments.AddItem(PRect(a.x, a.y, b.x, b.y));
            }
            break;
        }
        case kVirtualControllerSampleAndHold:
        case kVirtualControllerCustomEnvelope: {
            // The width of one step: w = 103 gives 101 / 8 = 12.625, so the eight steps together
            // fill the plotted width.
            const float o = static_cast<float>(2 * ((w - 2) / 4) * 2 + 1) / kRandomSteps;
            float rows[kRandomSteps];
            const bool steps = type == kVirtualControllerSampleAndHold;
            RandomLevels(steps ? kStepsState : kEnvelopeState, rect, rows);
            for (int32_t i = 0; i < kRandomSteps; ++i) {
                const float x = rect.left + 1 + o * static_cast<float>(i);
                // Sample and hold draws eight flat pieces without risers; the envelope joins the
                // same kind of levels with seven slanted lines, so its first level only starts a
                // line.
                if (steps) {
                    segments.AddItem(PRect(x, rows[i], x + o, rows[i]));
                } else if (i > 0) {
                    segments.AddItem(PRect(x - o, rows[i - 1], x, rows[i]));
                }
            }
            break;
        }
        case kVirtualControllerPassingTime: {
            // The icon is requested by the frame's height and drawn at its own size from the top
            // left corner; without an icon only the background remains.
            const PBufferWindow* icon = GetIcon(FourCC("timl"), ink, h, 0);
            if (icon != nullptr) {
                bitmap->DrawBitmap(icon,
                                   PRect(rect.left, rect.top, rect.left + icon->Width(),
                                         rect.top + icon->Height()),
                                   1);
            }
            return;
        }
        default:
            DrawCentredText(bitmap, rect, "[b]AUTO[/b]", ink);
            return;
    }
    // Reached only by the cases that collected segments; the text and icon cases have returned.
    DrawSegments(bitmap, segments, ink);
}
