// The curve editor's context menu, opened by a right-click on a segment: links that remove
// all points, build phase ramps over a full cycle (whose length the menus share for the
// whole session), change the clicked segment's type or straighten it, and the random
// values section with its amount, density, damping and seed.
#include <algorithm>
#include <functional>

#include "base/attributes/DataItem.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/text/TextWidth.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

// Builds the pop-up content for a right-clicked curve segment as one column of links and controls,
// and hands it to the caller, which shows it or deletes it. GenerateCurveContextMenu picks the
// entries from the editor's value and axis kinds and leaves the phase and random sections to two
// helpers. The handlers don't change the curve themselves but call the editor's methods. They hold
// a bare pointer to the editor, so the editor must outlive the menu.
constexpr float kIndent = 25;
constexpr uint32_t kLabelColour = 0xff0000;
constexpr float kWidestSelector = 64000;
constexpr float kTwoPi = 6.2831855f;

// The wrapper drops the link argument that the click handler receives, so callers can pass a plain
// closure, which is moved into the handler and lives as long as it does.
UIElement* Link(const char* text, std::function<void()> action) {
    UIURLString* link = UIURLString::UIURLStringDefaultFont(text, true);
    link->SetClickHandler([action = std::move(action)](UIURLString*) { action(); });
    return link;
}

// A row that starts with the menu's indent.
UIElement* IndentedRow(UIElement* content) {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChild(UIElement::UIElementLimits(0, kIndent, kIndent, 1, 1, 0, 0));
    row->AddChild(content);
    return row;
}

// The random section passes one shared width so that its controls start in line; the lone Full
// Cycle row has nothing to line up with and passes -1.
UIElement* LabelledRow(const char* label, float labelWidth, UIElement* control) {
    return IndentedRow(new UILabelGroup(label, labelWidth, control, 0, nullptr, kLabelColour));
}

// Sized for the widest value it can show, however wide that is.
template <typename T>
void SizeForWidestText(UIValueSelector<T>* selector) {
    // Callers set the range first, because the widest text depends on it; an amount for plain
    // values gets no range and skips this call. The label now shows that widest text, so the real
    // value has to be set or refreshed afterwards.
    selector->SetLimits(1, kWidestSelector, -1, -1, selector->Weight(), selector->Ortho());
    selector->SetLabelString(selector->GetWidestValueText(), false);
}

}  // namespace

// The item is created on the first call with a cycle of 8 and is shared by every editor, not kept
// per curve.
DataItem* UICurveEditor::FullCycleItem() {
    // Kept for the whole session, so that every phase menu offers the last cycle chosen.
    static DataItem* item = new DataItem(8.0f);
    return item;
}

// Returns null if there is no curve or it has no points, so the caller must check. The address of
// segmentStart outranks the index: the loop looks for it among the present points, and the clamped
// index stands only if it isn't found. An index of 7 on a curve of four points would then fall
// back to 3.
UIElement* UICurveEditor::GenerateCurveContextMenu(CurvePoint& segmentStart, int32_t segmentIndex) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || curve->CountPoints() == 0) return nullptr;
    // The handlers keep the index: an entry that inserts or removes points moves them.
    int32_t segment = std::clamp(segmentIndex, 0, curve->CountPoints() - 1);
    for (int32_t k = 0; k < curve->CountPoints(); ++k)
        if (curve->GetPoint(k) == &segmentStart) segment = k;

    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    menu->AddChild(Link("Remove All Envelope Points", [this] { RemoveAllPoints(); }));
    if (valueKind == kCurvePhase) AddPhaseEntries(menu);
    menu->AddChild(
        Link("Clicked Curve: Change Curve Type", [this, segment] { ChangeSegmentType(segment); }));
    menu->AddChild(
        Link("Clicked Curve: Set To Linear", [this, segment] { SetSegmentLinear(segment); }));
    // Just these two axes get the section, which lets AddRandomSection treat anything but
    // harmonics as Hertz.
    if (xKind == kAxisLinearHz || xKind == kAxisHarmonics) AddRandomSection(menu);
    return menu;
}

void UICurveEditor::AddPhaseEntries(UIElement* menu) {
    UIElement* ramps = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    // The cycle is read on the click, not while the menu is built, so a length chosen in the
    // selector below takes effect.
    ramps->AddChild(Link("Make Increasing Phases",
                         [this] { MakePhaseRamps(true, FullCycleItem()->AsFloat()); }));
    ramps->AddChild(
        Link("/ Decreasing Phases", [this] { MakePhaseRamps(false, FullCycleItem()->AsFloat()); }));
    menu->AddChild(ramps);

    DataItem* cycle = FullCycleItem();
    const bool harmonics = xKind == kAxisHarmonics;
    const UIValueDescription<float> description =
        harmonics
            ? UIValueDescription<float>{1,
                                        100,
                                        0.1f,
                                        1,
                                        "%.2f",
                                        "harmonics",
                                        "Full cycle (in harmonics)"}
            : UIValueDescription<float>{100, 10000, 0.1f, 1, "%.2f", "Hz", "Full cycle (in Hertz)"};
    // A cycle kept from the other axis would be far out of range: start from the default.
    const float value = cycle->AsFloat();
    // Written as a negated in-range test so that a NaN also falls to the default. A cycle of 8
    // left by the harmonics axis is below 100 and becomes 500 in Hertz; 500 is above 100 and
    // becomes 8 the other way round.
    if (!(value >= description.minimum && value <= description.maximum))
        cycle->SetFloat(harmonics ? 8.0f : 500.0f);
    auto* selector = UIValueSelector<float>::UIValueSelectorForDataItem(cycle, description, 0);
    SizeForWidestText(selector);
    selector->RefreshFromDataItem();
    menu->AddChild(LabelledRow("Full Cycle:", -1, selector));
}

void UICurveEditor::AddRandomSection(UIElement* menu) {
    MultiSegmentCurve* const curve = Curve();
    const bool on = curve->randomEnabled;
    auto* amount = new UIValueSelector<float>(0);
    switch (valueKind) {
        case kCurvePercentage:
            amount->SetRange(0, 100, 0.01f, 1, "%.2f", "%");
            break;
        case kCurveFrequency:
            amount->SetRange(0, 100, 0.1f, 1, "%.1f", "Hz");
            break;
        case kCurvePhase:
            // One full turn is the ceiling in either unit: 360 in degrees, about 6.283 in radians.
            if (CurveDisplayOptions::Degrees())
                amount->SetRange(0, 360, 0.01f, 1, "%.2f", "deg");
            else
                amount->SetRange(0, kTwoPi, 0.001f, 1, "%.3f", "rad");
            break;
        default:
            break;
    }
    if (valueKind != kCurvePlainValue) SizeForWidestText(amount);
    amount->SetValue(ShownRandomAmount());
    amount->SetHelpText("Random values are assigned between zero and the maximum amount");
    amount->SetChangeHandler([this](UIValueSelector<float>* s) { SetRandomAmount(s->GetValue()); });

    const bool harmonics = xKind == kAxisHarmonics;
    auto* density = new UIValueSelector<int32_t>(0);
    {
        const int32_t low = harmonics ? 1 : 100, high = harmonics ? 100 : 10000;
        // A density kept from the other axis can lie outside this range: 500 on the harmonics axis
        // exceeds 100 and is reset to 1, while 1 on the Hertz axis is below 100 and is reset to
        // 500. Merely opening the menu can therefore write to the curve, which is why an edit step
        // is taken; without one the old density stays.
        if (curve->randomDensity < low || curve->randomDensity > high) {
            auto step = module_.Edit();
            if (step) curve->SetRandomResolution(harmonics ? 1 : 500);
        }
        density->SetRange(low, high, 1, 1, "%d", harmonics ? "harmonics" : "Hz");
    }
    SizeForWidestText(density);
    density->SetValue(curve->randomDensity);
    density->SetHelpText(
        harmonics ? "Random values will be generated at every Nth harmonics.\nFor inharmonic "
                    "partials the value is interpolated.\n(N=1 to 100, default: every harmonic)"
                  : "Random values will be generated at every N Hertz and interpolated "
                    "between.\n(N=100 Hz to 10000Hz, default: 500 Hz)");
    density->SetChangeHandler(
        [this](UIValueSelector<int32_t>* s) { SetRandomDensity(s->GetValue()); });

    auto* damping = new UIValueSelector<float>(0);
    damping->SetRange(0, 2, 0.001f, 0.1f, "%.6f", nullptr);
    damping->SetValue(curve->randomDamping);
    damping->SetHelpText(
        "Set the damping factor.\nTypically higher frequencies/harmonics require smaller "
        "degree\nof randomness, you can fine tune that with the damping factor.");
    damping->SetChangeHandler(
        [this](UIValueSelector<float>* s) { SetRandomDamping(s->GetValue()); });

    auto* seed = new UIButton("New Random Seed", nullptr, nullptr);
    seed->FixSizeToPreferred();
    seed->SetHelpText(
        "Randomize values\nYou can use the same seed for every envelope\nin the timeline "
        "unless you change the random seed.");
    seed->SetClickHandler([this](UIButton*) { NewRandomSeed(); });

    // The checkbox handler copies this array, since the local one ends with the function. The
    // pointers in it stay usable because the controls sit in the same menu as the checkbox.
    UIElement* controls[] = {amount, density, damping, seed};
    auto* check = new UICheckBox(
        "Add Random Values To Envelope",
        [this, controls](UIButton* box) {
            const bool checked = box->GetState() != 0;
            EnableRandomValues(checked);
            for (UIElement* c : controls) c->SetEnabled(checked);
        },
        false);
    check->SetStateQuiet(on ? 1 : 0);
    check->SetHelpText(
        "You can add random values to the envelope.\nMake sure you set the density and amount.");
    // Matches the controls to the curve's present state, as the checkbox handler does later on
    // each click.
    for (UIElement* c : controls) c->SetEnabled(on);

    const float labelWidth = TextWidth("Maximum:") + 10;
    menu->AddChild(check);
    menu->AddChild(LabelledRow("Amount:", labelWidth, amount));
    menu->AddChild(LabelledRow("Density:", labelWidth, density));
    menu->AddChild(LabelledRow("Damping:", labelWidth, damping));
    menu->AddChild(IndentedRow(seed));
}
