// Drawing a new noise section freehand: the stroke follows the pointer in one horizontal
// direction (or is a straight line from the press with Shift), is shown while the button is
// held, and becomes a section at the release; with Alt held then, the section absorbs the
// sections it overlaps.

#include <algorithm>

#include "editor/curves/noise/UINoiseEditor.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/input/InputState.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"

namespace {

constexpr int kShift = 1, kAlt = 4;
constexpr uint32_t kFreehandToken = 0x190000;
constexpr int32_t kPencilCursor = 4;

}  // namespace

NoiseSegment* UINoiseEditor::SectionFromStroke(const TArray<PPoint>& stroke) {
    const int32_t n = stroke.Count();
    if (n < 2) return nullptr;
    const float bottom = Frame().bottom;
    auto* section = new NoiseSegment();
    section->partialCount = NoiseSegment::kDefaultPartialCount;
    section->selected = false;
    const bool backwards = stroke[0].x > stroke[n - 1].x;
    for (int32_t k = 0; k < n; ++k) {
        const PPoint p = stroke[backwards ? n - 1 - k : k];
        const FreqAmpl point{FractionToFrequency(XToFraction(p.x, true)),
                             PixelHeightToAmplitude(bottom - p.y)};
        const int32_t count = section->points.Count();
        if (count > 0 && section->points[count - 1].frequency == point.frequency) {
            FreqAmpl& previous = section->points[count - 1];
            previous.amplitude = std::max(previous.amplitude, point.amplitude);
        } else {
            section->points.AddItem(point);
        }
    }
    section->Sort();
    return section;
}

void UINoiseEditor::ShowStroke(const TArray<PPoint>& points) {
    drawing = true;
    drawMode = 1;
    drawColor = ResolveColor(kFreehandToken);
    drawnPoints.SetCount(0);
    for (const PPoint& p : points) drawnPoints.AddItem(p);
    Invalidate(false);
}

void UINoiseEditor::MouseDownDrawNoise(PPoint where, int, int, int modifiers) {
    UIWindowBase* window = Window();
    if (window == nullptr || EditedPartials() == nullptr) return;
    SetMouseCursor(kPencilCursor, window);
    drawing = true;
    drawMode = 1;
    drawnPoints.SetCount(0);
    drawColor = ResolveColor(kFreehandToken);
    const bool lineMode = (modifiers & kShift) != 0;
    int32_t direction = 0;
    const PRect frame = Frame();
    // The stroke starts where the pen went down, not at the first movement.
    const PPoint press(std::clamp(where.x, frame.left, frame.right),
                       std::clamp(where.y, frame.top, frame.bottom));
    drawnPoints.AddItem(press);
    PPoint last = press;
    window->TrackMouse(
        [&](PPoint p) {
            p.x = std::clamp(p.x, frame.left, frame.right);
            p.y = std::clamp(p.y, frame.top, frame.bottom);
            if (lineMode) {
                drawnPoints.SetCount(0);
                drawnPoints.AddItem(press);
                drawnPoints.AddItem(p);
            } else {
                if ((direction == 1 && p.x < last.x) || (direction == -1 && p.x > last.x)) return;
                drawnPoints.AddItem(p);
                if (p.x > last.x)
                    direction = 1;
                else if (p.x < last.x)
                    direction = -1;
                last = p;
            }
            preview_.Invalidate();
            Invalidate(false);
        },
        true);
    if (NoiseSegment* section = SectionFromStroke(drawnPoints)) {
        const bool merge = (GetModifierKeys() & kAlt) != 0;
        // The module may have gone while the stroke was drawn: the section is then dropped.
        auto step = module_.Edit();
        Partials* set = step ? EditedPartials() : nullptr;
        if (set != nullptr)
            set->AddNoiseSegment(section, merge);
        else
            delete section;
    }
    drawing = false;
    drawnPoints.SetCount(0);
    SectionsChanged();
    ShowCursor(0);
}
