// Drawing a shape table's curve (the glide curve preview of the preset panel).
#include "base/chunks/PBufferWindow.h"
#include "base/curves/ShapeTable.h"
#include "ui/core/draw/ColorResolution.h"

void ShapeTable::Draw(PBufferWindow& target, PRect rect, uint32_t background,
                      uint32_t curve) const {
    background = ResolveColor(background);
    curve = ResolveColor(curve);
    target.FillRect(rect, 0, background);
    auto w = static_cast<int>(rect.Width());
    auto h = static_cast<int>(rect.Height());
    // The inner width is rounded down to a multiple of four: a width of 103 gives 100 steps. Below
    // 6 pixels only the background is drawn.
    int steps = 4 * ((w - 2) >> 2);
    if (steps <= 0) return;
    int half = (h - 6) >> 1;
    // Larger values lie higher. At height 46 half is 20, so a bipolar 1, 0 and -1 map to 3, 23 and
    // 43.
    auto mapY = [this, half](float v) {
        return unipolar ? static_cast<float>(2 * half + 3) - static_cast<float>(2 * half) * v
                        : static_cast<float>(half + 3) - static_cast<float>(half) * v;
    };
    TArray<PRect> segments;
    segments.Reserve(steps);
    float step = 1.0f / static_cast<float>(steps);
    float x = 0.0f;
    PPoint previous;
    for (int p = 1; p <= steps + 1; ++p, x += step) {
        PPoint point(rect.left + static_cast<float>(p), rect.top + mapY(ValueAt(x)));
        // The first point only starts the line, so steps + 1 points give steps segments.
        if (p > 1) segments.AddItem(PRect(previous.x, previous.y, point.x, point.y));
        previous = point;
    }
    target.DrawCurveAA(segments, 1.0f, curve, 1);
}
