// The filter by controller's panel.

#include "editor/workspace/panels/UIFilterCC.h"

#include <algorithm>

#include "base/curves/ShapeCurves.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/FrequencyModeParts.h"
#include "engine/control/MIDIParameter.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

namespace {

constexpr uint8_t kNoVoice = 255;
constexpr const char* kTypeHelp =
    "Select the filter type:\n[b]LP[/b]: low-pass filter\n[b]HP[/b]: high-pass filter\n"
    "[b]BP[/b]: band-pass filter\n[b]BR[/b]: band-reject filter";
constexpr const char* kModeHelp =
    "Select if the filter should work on harmonics or absolute frequencies.";

}  // namespace

void BuildFilterPreviewCurve(MultiSegmentCurve& curve, int32_t type, int32_t shape, float amount) {
    if (type < 0 || type > 3) return;
    const float e = ShapeToExponent(amount);
    const int32_t s = std::clamp(shape, 0, 3);
    const int32_t f = PeakSegmentType(s);
    struct Point {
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
    for (int32_t i = 1; i < 4 && p[i].x >= 0; ++i)
        curve.InsertPoint(p[i].x, p[i].value, p[i].exponent, p[i].segment, 0);
}

UIFilterCC::UIFilterCC(FilterCC* processor, UIWorkspace* workspace)
    : UIPeakFilterPanel(processor, workspace) {
    Build();
}

FilterCC* UIFilterCC::Filter() const {
    return static_cast<FilterCC*>(processor);
}

PeakFilterFields UIFilterCC::Fields() {
    FilterCC* filter = Filter();
    return {&filter->frequencyMode,
            &filter->shape,
            FilterCC::kFrequency,
            FilterCC::kBandwidth,
            {4000, 500},
            {6, 3},
            [filter] { filter->UpdateParameterRanges(); }};
}

void UIFilterCC::BuildPreview(MultiSegmentCurve& curve) {
    FilterCC* filter = Filter();
    BuildFilterPreviewCurve(curve, filter->filterType.load(), filter->shape.load(),
                            filter->Parameter(FilterCC::kCurve)->GetCurrentValue(kNoVoice));
}

void UIFilterCC::Build() {
    FilterCC* filter = Filter();
    const float width = TextWidth(filter->Parameter(FilterCC::kBandwidth)->name.String()) + 10;
    typeControl = new UIUniversalControllerT<int32_t>(kChoiceOneOf, 6);
    const char* types[4] = {"LP", "HP", "BP", "BR"};
    for (int32_t t = 0; t < 4; ++t) typeControl->AddItem(types[t], t);
    typeControl->SetValue(filter->filterType.load());
    typeControl->SetHelpText(kTypeHelp);
    typeControl->SetActionHandler([this](UIUniversalControllerT<int32_t>* chosen, ui_action) {
        Filter()->filterType.store(chosen->GetValue());
        UpdatePreview();
    });

    UIElement* rows = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    rows->AddChild(MakeLabelledControl("Filter:", width, typeControl));
    for (int32_t i = FilterCC::kFrequency; i <= FilterCC::kCurve; ++i) {
        UIMIDIParameter* row = MakeRow(i, width);
        rows->AddChild(row);
        if (i == FilterCC::kCurve)
            row->SetChangeHandler([this](UIMIDIParameter*) { UpdatePreview(); });
    }
    Assemble(rows, width, kModeHelp, "Approximate filter preview");
}

void UIFilterCC::UpdateFromProcessor() {
    UIPeakFilterPanel::UpdateFromProcessor();
    typeControl->SetValue(Filter()->filterType.load());
}
