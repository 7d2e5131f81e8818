// The curve editor's value pop-up: a point's x and value typed in, the value shown in the
// unit of its kind (percent or dB, Hz, degrees or radians), limited as the kind asks, and
// an x that would overtake a neighbour stopped at it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/text/TextWidth.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "synth/dsp/SynthMath.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kDecibelFloor = -100;
constexpr uint32_t kEntryStyle = 0xC3;
constexpr uint32_t kUnitChoiceLook = 0x404;

// Text that is not a number reads as 0; infinities and NaN are refused.
bool ReadNumber(const char* text, float* out) {
    // strtod stops at the first character that does not fit, so "12abc" reads as 12. The magnitude
    // limit lies just under the largest float, which keeps the cast below finite. On refusal *out
    // is left untouched.
    const double n = std::strtod(text ? text : "", nullptr);
    if (!std::isfinite(n) || std::fabs(n) > 3.0e38) return false;
    *out = static_cast<float>(n);
    return true;
}

PString Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return PString(text);
}

// The range test relies on the Hz axis kinds being consecutive in their enum; a kind inserted
// between them would be labelled as a frequency too. XHelp makes the same assumption.
const char* XLabel(int32_t kind) {
    if (kind >= kAxisLinearHz && kind <= kAxisLog2COctave) return "Frequency (Hz):";
    switch (kind) {
        case kAxisHarmonics:
            return "Harmonic:";
        case kAxisOctaveFractions:
            return "Harmonic (Mapped):";
        case kAxisOctaveSemitones:
            return "Frequency (Mapped):";
        case kAxisTime:
            return "Time";
        default:
            return "Invalid!:";
    }
}

const char* XHelp(int32_t kind) {
    if (kind >= kAxisLinearHz && kind <= kAxisLog2COctave) return "Frequency in Hz";
    switch (kind) {
        case kAxisHarmonics:
            return "Harmonic, multiple of fundamental frequency\nThis can be fractional.";
        case kAxisOctaveSemitones:
            return "Frequency mapped to a value between 1.0 and 2.0,\nwhere 1.0=Note C";
        case kAxisOctaveFractions:
            return "Harmonic mapped to a value between 1.0 and 2.0.\n1.0 represents harmonic "
                   "1,2,4,8, etc.\n1.25 (1+1/4) represents 5,10,20,40,etc\n1.5 (1+1/2) "
                   "represents 3,6,12,24,etc\n1.75 (1+3/4) represents 7,14,28,56,etc";
        case kAxisTime:
            return "Time in milliseconds";
        default:
            return "Invalid!:";
    }
}

}  // namespace

// Converts a stored value to the number shown; CommitValueEntry does the reverse, so a unit added
// to one needs its counterpart in the other. A stored 0.25 shows as 25 percent or 90 degrees,
// while frequencies and plain values pass unchanged.
float UICurveEditor::ShownValue(float v) const {
    switch (valueKind) {
        case kCurvePercentage:
            return CurveDisplayOptions::decibels ? AmplitudeToDB(v, kDecibelFloor) : v * 100;
        case kCurvePhase:
            return CurveDisplayOptions::Degrees() ? v * 360 : v * kTwoPi;
        default:
            return v;
    }
}

// Builds the pop-up's rows for one point and returns them as an unattached group, or null when
// there is no point to edit. The index is clamped to the existing points. The point pointer serves
// only to fill the fields: the handlers keep the index and fetch the point again, as the curve may
// have changed by then.
UIElement* UICurveEditor::GenerateCurveValueEditor(int32_t pointIndex) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || curve->CountPoints() == 0) return nullptr;
    const int32_t k = std::clamp(pointIndex, 0, curve->CountPoints() - 1);
    const CurvePoint* point = curve->GetPoint(k);
    PString valueText;
    if (valueLabel.Length() > 0) {
        valueText = valueLabel;
        valueText.Append(":");
    } else {
        // Indexed by valueKind, so the order must follow CurveValueKind; a kind outside 0 to 3
        // falls back to the amplitude label.
        const char* byKind[] = {"Amplitude:", "Percentage:", "Frequency (Hz):", "Phase:"};
        valueText.SetTo(valueKind >= 0 && valueKind <= 3 ? byKind[valueKind] : "Amplitude:");
    }
    // Both entries share the widest label's width, so their fields line up whichever labels are in
    // use.
    const float labelWidth = std::max({TextWidth("Percentage:"), TextWidth(valueText.String()),
                                       TextWidth(XLabel(xKind))}) +
                             10;
    UIElement* group = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    auto* xEntry = new UITextControl(XLabel(xKind), labelWidth, kEntryStyle);
    auto* valueEntry = new UITextControl(valueText.String(), labelWidth, kEntryStyle);
    for (UITextControl* entry : {xEntry, valueEntry})
        entry->SetRuleWidth(labelWidth + TextWidth("21000.1234567") + 10);
    xEntry->SetTextString(Formatted("%.4f", point->x));
    xEntry->SetHelpText(XHelp(xKind));
    valueEntry->SetTextString(Formatted("%.4f", ShownValue(point->value)));
    valueEntry->SetHelpText("Value assigned");
    // Both handlers capture this, so the editor must outlive the pop-up. Their commit's result is
    // dropped: refused text changes nothing and stays in the field.
    xEntry->SetEnterHandler([this, k](UITextControl* c) { CommitXEntry(k, c->Text()); });
    valueEntry->SetEnterHandler([this, k](UITextControl* c) { CommitValueEntry(k, c->Text()); });
    group->AddChild(xEntry);
    if (valueKind == kCurvePhase)
        AddPhaseRows(group, k, valueEntry, labelWidth);
    else if (valueKind == kCurvePercentage)
        AddPercentRow(group, k, valueEntry);
    else
        group->AddChild(valueEntry);
    return group;
}

// Writes a value already in stored units, without conversion or limits. An index that no longer
// exists is ignored, not clamped, so a button pressed after points were removed cannot alter
// another point.
void UICurveEditor::SetPointValue(int32_t k, float v) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || k < 0 || k >= curve->CountPoints()) return;
    {
        // The inner block ends the edit step, and with it the renderer's lock, before the redraw
        // is requested.
        auto step = module_.Edit();
        if (!step) return;
        curve->GetPoint(k)->value = v;
    }
    Invalidate(false);
}

// Lays out two rows: the entry with its unit choice, and below it the presets for zero and half a
// cycle.
void UICurveEditor::AddPhaseRows(UIElement* group, int32_t k, UITextControl* valueEntry,
                                 float labelWidth) {
    auto* unit = new UIUniversalController(kChoiceOneOf, kUnitChoiceLook);
    unit->AddItem("Rad", 0)->AddItem("Deg", 1);
    unit->SetValue(CurveDisplayOptions::Degrees() ? 1 : 0);
    auto* zero = new UIButton("0", nullptr, nullptr);
    auto* half = new UIButton(CurveDisplayOptions::Degrees() ? "180°" : "π", nullptr, nullptr);
    zero->FixSizeToPreferred();
    half->FixSizeToPreferred();
    zero->SetClickHandler([this, k, valueEntry](UIButton*) {
        SetPointValue(k, 0);
        valueEntry->SetTextString(Formatted("%f", 0));
    });
    half->SetClickHandler([this, k, valueEntry](UIButton*) {
        // Points store a fraction of a cycle, so 0.5 is written whatever the unit; only the text
        // beside it differs, 180 or about 3.14.
        SetPointValue(k, 0.5f);
        valueEntry->SetTextString(
            Formatted("%f", CurveDisplayOptions::Degrees() ? 180.0 : kTwoPi / 2.0));
    });
    // Switching the unit leaves the point alone. The stored fraction is read again and shown in
    // the new unit, so 0.25 goes from about 1.57 to 90, and the half-cycle button is relabelled to
    // match. The index is checked again because points may have gone since the pop-up was built.
    unit->SetActionHandler(
        [this, k, valueEntry, half](UIUniversalControllerT<int32_t>* c, ui_action) {
            const bool degrees = c->GetValue() == 1;
            CurveDisplayOptions::SetDegrees(degrees);
            const MultiSegmentCurve* curve = Curve();
            const float v = curve && curve->CountPoints() > k ? curve->GetPoint(k)->value : 0;
            valueEntry->SetTextString(Formatted("%f", degrees ? v * 360.0 : v * kTwoPi));
            half->SetLabel(degrees ? "180°" : "π", true);
            Invalidate(false);
        });
    UIElement* valueRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    valueRow->AddChild(valueEntry);
    valueRow->AddChild(unit);
    UIElement* buttons = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    // An empty spacer as wide as the label column, which puts the buttons under the entry's field.
    buttons->AddChild(UIElement::UIElementLimits(0, labelWidth, labelWidth, 1, 1, 0, 0));
    buttons->AddChild(zero);
    buttons->AddChild(half);
    group->AddChild(valueRow);
    group->AddChild(buttons);
}

void UICurveEditor::AddPercentRow(UIElement* group, int32_t k, UITextControl* valueEntry) {
    auto* unit = new UIUniversalController(kChoiceOneOf, kUnitChoiceLook);
    unit->AddItem("%", 0)->AddItem("dB", 1);
    unit->SetValue(CurveDisplayOptions::decibels ? 1 : 0);
    // The switch is set before ShownValue is called, since that function reads it to pick percent
    // or dB.
    unit->SetActionHandler([this, k, valueEntry](UIUniversalControllerT<int32_t>* c, ui_action) {
        CurveDisplayOptions::decibels = c->GetValue() == 1;
        const MultiSegmentCurve* curve = Curve();
        const float v = curve && curve->CountPoints() > k ? curve->GetPoint(k)->value : 0;
        valueEntry->SetTextString(Formatted("%.4f", ShownValue(v)));
        Invalidate(false);
    });
    UIElement* valueRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    valueRow->AddChild(valueEntry);
    valueRow->AddChild(unit);
    group->AddChild(valueRow);
}

// Moves a point to the typed x without ever changing the order of points, which the curve's
// segments depend on. An entry past a neighbour is stored at the neighbour's x and still counts as
// success: between points at 2 and 5, typing 7 stores 5. False means that nothing was written.
bool UICurveEditor::CommitXEntry(int32_t k, const char* text) {
    MultiSegmentCurve* const curve = Curve();
    float n = 0;
    if (!curve || curve->CountPoints() == 0 || !ReadNumber(text, &n)) return false;
    k = std::clamp(k, 0, curve->CountPoints() - 1);
    bool stopped = false;
    // The comparison is strict, so two points may share an x, which makes a vertical step.
    if (k > 0 && n < curve->GetPoint(k - 1)->x) {
        n = curve->GetPoint(k - 1)->x;
        stopped = true;
    }
    if (k < curve->CountPoints() - 1 && n > curve->GetPoint(k + 1)->x) {
        n = curve->GetPoint(k + 1)->x;
        stopped = true;
    }
    // Without a window the message is skipped, but the limit still applies.
    if (stopped && Window())
        UIWindowBase::ShowInfoMessage(Window(), "Rearranging points not possible here", nullptr,
                                      true);
    {
        auto step = module_.Edit();
        if (!step) return false;
        curve->GetPoint(k)->x = n;
    }
    Invalidate(false);
    return true;
}

// Converts the typed number back to stored units, limits it by kind and writes it. Plain values
// are stored as typed.
bool UICurveEditor::CommitValueEntry(int32_t k, const char* text) {
    MultiSegmentCurve* const curve = Curve();
    float n = 0;
    if (!curve || curve->CountPoints() == 0 || !ReadNumber(text, &n)) return false;
    k = std::clamp(k, 0, curve->CountPoints() - 1);
    float v = n;
    switch (valueKind) {
        case kCurvePercentage:
            // Percentages are limited before the division, so 250 becomes 2.5 and 20000 becomes
            // 100. The inner min keeps the lower bound from exceeding the upper one, which
            // std::clamp requires. Decibel entries get no limit here beyond what the conversion
            // applies.
            v = CurveDisplayOptions::decibels
                    ? DBToAmplitude(n, kDecibelFloor)
                    : std::clamp(n, std::min(yMin * 100, 10000.0f), 10000.0f) / 100;
            break;
        case kCurveFrequency:
            // The value range may run downwards, with yMin above yMax, so the bounds are sorted
            // first.
            v = std::clamp(n, std::min(yMin, yMax), std::max(yMin, yMax));
            break;
        case kCurvePhase:
            // Phases stop at the ends of the cycle and do not wrap: 450 degrees is 1.25 cycles and
            // becomes 1, and -90 becomes 0.
            v = std::clamp(n / (CurveDisplayOptions::Degrees() ? 360 : kTwoPi), 0.0f, 1.0f);
            break;
        default:
            break;
    }
    {
        auto step = module_.Edit();
        if (!step) return false;
        curve->GetPoint(k)->value = v;
        const int32_t last = curve->CountPoints() - 1;
        // Linked ends keep the first and last values equal, so editing either writes the other
        // within the same edit step. With a single point both indices are 0 and the same value is
        // simply written again.
        if (flags & kCurveEndsLinked) {
            if (k == 0) curve->GetPoint(last)->value = v;
            if (k == last) curve->GetPoint(0)->value = v;
        }
    }
    // The range is fitted before the redraw so that it already uses the new top; hence the false,
    // which avoids a second request.
    if (flags & kCurveFitTop) FitValueRangeTop(false);
    Invalidate(false);
    return true;
}
