// The transfer-curve editor's exact value entry: a point's controller value and assigned
// value typed in the ranges the owner gives, each stored as the point's share of its range.
#include <algorithm>
#include <cmath>

#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/midi/UITransferFunction.h"
#include "ui/controls/UITextControl.h"

namespace {

constexpr uint32_t kEntryStyle = 195;

// The text's leading number, 0 when it has none; held in [min, max] (either order) and
// given as its share of the range. False for an empty range, which leaves nothing to set.
bool ShareOfRange(const char* text, float min, float max, float* share) {
    if (!(max != min)) return false;
    double t = PString(text != nullptr ? text : "").ToDouble();
    if (std::isnan(t)) t = 0;
    t = std::clamp(t, static_cast<double>(std::min(min, max)),
                   static_cast<double>(std::max(min, max)));
    *share = static_cast<float>((t - min) / (static_cast<double>(max) - min));
    return true;
}

}  // namespace

void UITransferFunction::Ranges(float* ccMin, float* ccMax, float* valueMin,
                                float* valueMax) const {
    *ccMin = 0;
    *ccMax = 1;
    *valueMin = 0;
    *valueMax = 1;
    if (rangeProvider) rangeProvider(*ccMin, *ccMax, *valueMin, *valueMax);
}

UIElement* UITransferFunction::GenerateCurveValueEditor(int32_t index) {
    if (curve_.CountPoints() == 0) return nullptr;
    const int32_t k = std::clamp(index, 0, curve_.CountPoints() - 1);
    const CurvePoint& point = *curve_.GetPoint(k);
    float ccMin, ccMax, valueMin, valueMax;
    Ranges(&ccMin, &ccMax, &valueMin, &valueMax);
    const float labelWidth =
        std::max({TextWidth("Percentage:"), TextWidth("Assigned Value:"), TextWidth("CC Value:")}) +
        10;
    auto* cc = new UITextControl("CC Value:", labelWidth, kEntryStyle);
    auto* assigned = new UITextControl("Assigned Value:", labelWidth, kEntryStyle);
    for (UITextControl* entry : {cc, assigned})
        entry->SetRuleWidth(labelWidth + TextWidth("21000.1234567") + 10);
    cc->SetTextString(PString::Format("%.4f", std::floor((ccMax - ccMin) * point.x + ccMin + 0.5)));
    cc->SetHelpText("MIDI CC or automation value.\nThe first and last value must always exist.");
    // The end points keep x 0 and 1.
    cc->SetEnabled(k > 0 && k < curve_.CountPoints() - 1);
    assigned->SetTextString(
        PString::Format("%.4f", (valueMax - valueMin) * point.value + valueMin));
    assigned->SetHelpText("Value assigned to the MIDI CC or automation.");
    // The entry's layer may outlive the editor (its pop-up closed first).
    const UIElementWatcher self(this);
    cc->SetEnterHandler([self, k](UITextControl* c) {
        if (auto* editor = dynamic_cast<UITransferFunction*>(self.Get()))
            editor->CommitControllerValue(k, c->Text());
    });
    assigned->SetEnterHandler([self, k](UITextControl* c) {
        if (auto* editor = dynamic_cast<UITransferFunction*>(self.Get()))
            editor->CommitAssignedValue(k, c->Text());
    });
    UIElement* group = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    group->AddChild(cc);
    group->AddChild(assigned);
    return group;
}

bool UITransferFunction::CommitControllerValue(int32_t index, const char* text) {
    const int32_t n = curve_.CountPoints();
    if (index <= 0 || index >= n - 1) return false;
    float ccMin, ccMax, valueMin, valueMax;
    Ranges(&ccMin, &ccMax, &valueMin, &valueMax);
    float x = 0;
    if (!ShareOfRange(text, ccMin, ccMax, &x)) return false;
    // Between its neighbours: a point typed past one would break the curve's x order.
    x = std::clamp(x, curve_.GetPoint(index - 1)->x, curve_.GetPoint(index + 1)->x);
    curve_.GetPoint(index)->x = x;
    Changed();
    return true;
}

bool UITransferFunction::CommitAssignedValue(int32_t index, const char* text) {
    const int32_t n = curve_.CountPoints();
    if (n == 0) return false;
    const int32_t k = std::clamp(index, 0, n - 1);
    float ccMin, ccMax, valueMin, valueMax;
    Ranges(&ccMin, &ccMax, &valueMin, &valueMax);
    float value = 0;
    if (!ShareOfRange(text, valueMin, valueMax, &value)) return false;
    curve_.GetPoint(k)->value = value;
    Changed();
    return true;
}
