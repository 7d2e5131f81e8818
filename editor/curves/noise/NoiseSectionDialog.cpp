/*
 * Builds a small form on top of the noise section operations: three text entries and a partial
 * count selector, stacked in one vertical group. Each control's handler keeps its own copy of the
 * target and the address of the section, takes the window lock and passes the input to an Apply
 * function, which looks the section up again before changing it. A text entry then shows the value
 * that resulted. When the section can no longer be found, the handler closes the layer the form
 * stands in.
 */
#include "editor/curves/noise/NoiseSectionDialog.h"

#include <cstdio>

#include "editor/curves/text/TextWidth.h"
#include "synth/partials/Partials.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

constexpr uint32_t kEntryStyle = 0xC3;
constexpr uint16_t kPreferredWidthRule = 0x0100;
constexpr uint32_t kLabelColourToken = 0xff0000;

// The largest float prints as 39 digits, a point and six decimals, so 64 characters hold every
// value; 440 comes out as 440.000000.
PString Formatted(float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return PString(text);
}

// The section is gone: the dialog's layer closes, deleting the element that asked.
void CloseDialogOf(UIElement* element) {
    UIWindowBase* window = element->Window();
    if (window == nullptr) return;
    const layer_id layer = window->LayerIdContaining(element);
    if (layer != 0) window->CloseLayer(layer, true, true);
}

struct EntrySpec {
    const char* label;
    const char* help;
    NoiseSectionField field;
};

const EntrySpec kEntries[] = {
    {"Start Frequency:", "Noise Lowest Frequency", NoiseSectionField::kStart},
    {"End Frequency:", "Noise Highest Frequency", NoiseSectionField::kEnd},
    {"Max. Amplitude:",
     "Amplitude, typically between 0.0 and 1.0,\nbut it can be bigger. Amplitudes are "
     "relative to each other.",
     NoiseSectionField::kPeak},
};

UITextControl* MakeEntry(const NoiseSectionTarget& target, const NoiseSegment* section,
                         const EntrySpec& spec, float labelWidth, float entryWidth) {
    auto* entry = new UITextControl(spec.label, labelWidth, kEntryStyle);
    entry->AddLayoutRule(kPreferredWidthRule, entryWidth);
    entry->SetHelpText(spec.help);
    entry->SetTextString(Formatted(NoiseSectionValue(target, section, spec.field)));
    const NoiseSectionField field = spec.field;
    entry->SetEnterHandler([target, section, field](UITextControl* c) {
        UIWindowBase* window = c->Window();
        // The editor draws the sections: the change holds the window lock.
        const UIWindowLockGuard hold(window, false);
        if (window != nullptr && !hold.Locked()) return;
        float shown = 0;
        if (ApplyNoiseSectionField(target, section, field, c->Text(), &shown)) {
            // The value in force can differ from the typed one: a peak typed as 0 comes back as
            // 0.001, the least allowed.
            c->SetTextString(Formatted(shown));
            if (window != nullptr) window->RedrawAll();
        } else if (FindNoiseSection(target, section) < 0) {
            // A false result alone does not say why, so the lookup tells a missing section from
            // refused text. Closing deletes the entry, so c must not be used after this call.
            CloseDialogOf(c);
        } else {
            // Refused text: the entry shows the value kept.
            c->SetTextString(Formatted(NoiseSectionValue(target, section, field)));
        }
    });
    return entry;
}

}  // namespace

UIElement* GenerateNoiseSectionDialog(const NoiseSectionTarget& target, int32_t index) {
    const Partials* set = target.EditedSet();
    const NoiseSegment* section = set != nullptr ? set->noiseSegments.ItemAt(index) : nullptr;
    if (section == nullptr) return nullptr;
    const float labelWidth = TextWidth("Start Frequency:") + 10;
    const float entryWidth = TextWidth("Start Frequency:21000.1234567") + 10;

    // One entry for each row of kEntries, in the same order: the array size, the loop bound and
    // the number of rows have to agree.
    UITextControl* entries[3];
    for (int i = 0; i < 3; ++i)
        entries[i] = MakeEntry(target, section, kEntries[i], labelWidth, entryWidth);

    auto* count = new UIValueSelector<int32_t>(0);
    count->SetRange(kLeastNoisePartials, kMostNoisePartials, 1, 10, "%d", "Partials");
    count->SetValue(section->partialCount);
    count->SetLimits(10, 2000, 10, 50, 0, 0);
    // The handler is set after the initial value, so filling in the section's count cannot run it
    // as an edit.
    count->SetChangeHandler([target, section](UIValueSelector<int32_t>* s) {
        const UIWindowLockGuard hold(s->Window(), false);
        if (s->Window() != nullptr && !hold.Locked()) return;
        if (!ApplyNoiseSectionPartialCount(target, section, s->GetValue())) CloseDialogOf(s);
    });
    auto* countGroup =
        new UILabelGroup("Partial Count:", labelWidth, count, 0, nullptr, kLabelColourToken);

    UIElement* group = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    group->AddChildren4(entries[0], entries[1], entries[2], countGroup);
    return group;
}
