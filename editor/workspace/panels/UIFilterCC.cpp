// The filter by controller's panel.

#include "editor/workspace/panels/UIFilterCC.h"

#include <algorithm>

#include "base/curves/ShapeCurves.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/FrequencyModeParts.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

namespace {

constexpr uint8_t kNoVoice = 255;
// The rows of the filter's settings table.
constexpr int32_t kTypeSetting = 0;
// Fields hands this row number and the next to the base panel, so both must follow the order of
// the settings table.
constexpr int32_t kModeSetting = 1;
constexpr int32_t kShapeSetting = 2;

}  // namespace

void BuildFilterPreviewCurve(MultiSegmentCurve& curve, int32_t type, int32_t shape, float amount) {
    // The type indexes the table below, so a value outside 0 to 3 must leave here; an odd shape is
    // clamped instead and still draws.
    if (type < 0 || type > 3) return;
    const float e = ShapeToExponent(amount);
    const int32_t s = std::clamp(shape, 0, 3);
    const int32_t f = PeakSegmentType(s);
    struct Point {
        // The exponent and the segment belong to the stretch that starts at the point: in a
        // band-pass, s shapes 0.2 to 1 and f shapes 1 to 1.8.
        float x, value, exponent;
        int32_t segment;
    };
    // A band's tail to 2 holds its last level with a plain segment.
    const Point points[4][4] = {
        {{0, 1, e, s}, {0.5f, 1, e, f}, {2, 0, 0.5f, 0}, {-1, 0, 0, 0}},
        {{0, 0, e, s}, {1.5f, 1, 0.5f, 0}, {2, 1, 0.5f, 0}, {-1, 0, 0, 0}},
        {{0.2f, 0, e, s}, {1, 1, e, f}, {1.8f, 0, 0.5f, 0}, {2, 0, 0.5f, 0}},
        {{0.2f, 1, e, s}, {1, 0, e, f}, {1.8f, 1, 0.5f, 0}, {2, 1, 0.5f, 0}},
    };
    const Point* p = points[type];
    curve.ResetToSinglePoint(p[0].x, p[0].value, p[0].exponent, p[0].segment);
    // A negative x ends a row early: a low-pass inserts 0.5 and 2 and stops at -1, while a band
    // fills all four places and ends by the count.
    for (int32_t i = 1; i < 4 && p[i].x >= 0; ++i)
        curve.InsertPoint(p[i].x, p[i].value, p[i].exponent, p[i].segment, 0);
}

UIFilterCC::UIFilterCC(FilterCC* processor, UIWorkspace* workspace)
    : UIPeakFilterPanel(processor, workspace) {
    // Build is virtual, and a base constructor cannot reach this override, so the call stands
    // here.
    Build();
}

FilterCC* UIFilterCC::Filter() const {
    return static_cast<FilterCC*>(processor);
}

// The pointers and the captured filter belong to the processor of this moment; after a replacement
// they must be asked for again.
PeakFilterFields UIFilterCC::Fields() {
    FilterCC* filter = Filter();
    return {&filter->frequencyMode, &filter->shape,
            kModeSetting,           kShapeSetting,
            FilterCC::kFrequency,   FilterCC::kBandwidth,
            FilterCC::kCurve,       [filter] { filter->UpdateParameterRanges(); }};
}

void UIFilterCC::BuildPreview(MultiSegmentCurve& curve) {
    FilterCC* filter = Filter();
    BuildFilterPreviewCurve(curve, filter->filterType.load(), filter->shape.load(),
                            filter->Parameter(FilterCC::kCurve)->GetCurrentValue(kNoVoice));
}

void UIFilterCC::Build() {
    FilterCC* filter = Filter();
    // One label width, taken from the bandwidth's name, lines up the type control and the rows.
    const float width = RowLabelWidth(filter->Parameter(FilterCC::kBandwidth)->name);
    // The type is written through its binding in an edit step, as the render thread reads
    // it under the sound's lock; the refresh its change notice brings redraws the preview.
    typeControl =
        MakeSettingSelector(*this, kTypeSetting, width, kChoiceMenuField | kChoiceButtons);

    UIElement* rows = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    rows->AddChild(typeControl);
    // Walks the parameter numbers, so frequency to curve must stay consecutive with the curve
    // last.
    for (int32_t i = FilterCC::kFrequency; i <= FilterCC::kCurve; ++i) {
        UIMIDIParameter* row = MakeRow(i, width);
        rows->AddChild(row);
        // Of these rows only the curve's value enters the preview, so only its changes redraw it.
        if (i == FilterCC::kCurve)
            row->SetChangeHandler([this](UIMIDIParameter*) { UpdatePreview(); });
    }
    Assemble(rows, width, "Approximate filter preview");
}
