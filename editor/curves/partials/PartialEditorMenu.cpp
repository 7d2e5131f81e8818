// The partial editor's context menu: a column of link entries that remove, silence,
// re-phase, snap, multiply or offset the clicked partial and the selection (in place or on
// copies), and select or deselect partials by rule. A right-click on a partial adds the
// per-partial selection commands and the entry that opens its value dialog.

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIBorder.h"

namespace {

// Lower limit handed to AmplitudeToDB by the threshold entries. It has to stay below -70, the
// lowest threshold offered, or a silent partial could fail that test.
constexpr float kDecibelFloor = -100;
// Runs parallel to kMultiplierNames: one index picks the factor and its label, so both need the
// same length and order. The first name is not shown, because the first entry of each row spells
// out "By 1/4" in its own text; a new first factor needs those texts changed too.
constexpr float kMultipliers[] = {0.25f, 0.33333334f, 0.5f, 2, 3, 4};
constexpr const char* kMultiplierNames[] = {"1/4", "1/3", "1/2", "2", "3", "4"};
// Paired with kOffsetNames by index in the same way, with -1 spelled out in the first entries'
// texts.
constexpr float kOffsets[] = {-1, -0.5f, 0.5f, 1};
constexpr const char* kOffsetNames[] = {"-1", "-1/2", "+1/2", "+1"};

// The action is moved into the handler, so the entry owns it together with what it captured; the
// link passed to the handler is ignored.
UIURLString* Entry(const char* text, std::function<void()> action) {
    return UIURLString::UIURLStringWithHandler(
        text, [action = std::move(action)](UIURLString*) { action(); }, true);
}

UIElement* Row(std::initializer_list<UIElement*> items) {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    for (UIElement* item : items) row->AddChild(item);
    return row;
}

UIElement* Separator() {
    return UIBorder::UIBorderSeparator(1, 1, UI_UNBOUNDED);
}

// A whole number greater than 0.
bool IsPositiveWhole(float x) {
    return x > 0 && std::floor(x) == x;
}

// Frequencies count in multiples of the fundamental, and the test is exact: 6 gives 3 and passes,
// 3 gives 1.5 and fails, 0 fails because the half must be above 0.
bool IsEvenHarmonic(float frequency) {
    return IsPositiveWhole(frequency / 2);
}

// 3 gives 1 and passes, 2 gives 0.5 and fails. The fundamental, 1, gives 0 and so does not count
// as an odd harmonic here.
bool IsOddHarmonic(float frequency) {
    return IsPositiveWhole((frequency - 1) / 2);
}

}  // namespace

// Common end of the entries that change partials. The hover goes first, since its index may name
// another partial after a removal or a sort. The gain is updated before the amplitude scale and
// the axis maximum are worked out from the changed set, and the menu closes last.
void UIPartialEditor::MenuEditDone() {
    ForgetHover();
    EditSet([](Partials& set) { set.UpdateGain(); });
    UpdateAmplitudeScale();
    RefreshMaxFrequency();
    EditDone();
    if (UIWindowBase* window = Window()) window->CloseTopLayer(true);
}

// End of the entries that only change selection marks: gain, scales and axis do not depend on
// these, so a repaint is enough.
void UIPartialEditor::MenuSelectionDone() {
    Invalidate(false);
    if (UIWindowBase* window = Window()) window->CloseTopLayer(true);
}

// An index of -1, a click on empty space, leaves just the selection to work on. The index dates
// from when the menu was built, so it is checked against the set's present count.
void UIPartialEditor::EditClickedAndSelected(
    int32_t index, const std::function<void(Partials&, int32_t)>& action) {
    EditSet([&](Partials& set) {
        // A clicked partial that is also selected is left to the loop below; otherwise it would be
        // changed twice, and an offset of +1 would move 3 to 5.
        if (index >= 0 && index < set.GetCount() && !set.records[index].selected)
            action(set, index);
        ForEachSelectedPartial(set, [&](PartialRecord&, int32_t i) { action(set, i); });
    });
    MenuEditDone();
}

void UIPartialEditor::DuplicatePartials(int32_t index, const std::function<float(float)>& frequency,
                                        bool positiveOnly) {
    // The sources are gathered before anything is added, so the new partials are not copied in
    // turn and the originals stay as they are.
    EditSet([&](Partials& set) {
        TArray<freq_ampl_phase> copies;
        if (index >= 0 && index < set.GetCount() && !set.records[index].selected)
            copies.AddItem({set.FieldOf(index, Partials::kFrequency),
                            set.FieldOf(index, Partials::kAmplitude),
                            set.FieldOf(index, Partials::kPhase)});
        set.GetSelectedPartials(copies, true);
        for (const freq_ampl_phase& c : copies) {
            const float f = frequency(c.frequency);
            // Drops copies that land on or below 0: offsetting the fundamental by -1 gives 0.
            // Written as a negation, the test also drops a NaN.
            if (positiveOnly && !(f > 0)) continue;
            set.AddPartial(f, c.amplitude, c.phase, 0, false, 1);
        }
        // Copies may belong anywhere in the order, and RenderPartials stops at the first frequency
        // beyond the visible range, so an unsorted set would lose bars.
        set.SortByFrequency();
    });
    MenuEditDone();
}

// The entries capture this editor and the index, not a partial, so they act on whatever set is
// being edited when they are clicked.
UIElement* UIPartialEditor::GeneratePartialMenu(int32_t index, PPoint where) {
    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    menu->SetSpacing(0);
    const bool onPartial = index >= 0;
    auto edit = [this, index](std::function<void(Partials&, int32_t)> action) {
        return [this, index, action = std::move(action)] { EditClickedAndSelected(index, action); };
    };
    // Runs the command directly on the edited set, without EditSet. With no set the command is
    // skipped, but the menu still closes.
    auto select = [this](std::function<void(Partials&)> command) {
        return [this, command = std::move(command)] {
            if (Partials* set = EditedPartials()) command(*set);
            MenuSelectionDone();
        };
    };

    if (onPartial) {
        menu->AddChild(Entry("Edit Partial   [i](Alt+click)[/i]", [this, index, where] {
            UIWindowBase* window = Window();
            if (window == nullptr) return;
            // The menu's id is taken while it is still the top layer. Once the dialog is open,
            // closing the top layer would close the dialog instead, so the menu is hidden first
            // and closed by id afterwards.
            const layer_id menuLayer = window->TopLayerID();
            window->HideLayer(menuLayer);
            OpenPartialEditor(index, where);
            window->CloseLayer(menuLayer, true, true);
        }));
        menu->AddChild(Separator());
    }
    menu->AddChild(Entry("Remove Selected Partials", [this, index] {
        EditSet([index](Partials& set) {
            // The clicked partial goes first, while its index still holds; removing the selection
            // beforehand could shift it onto a neighbour.
            if (index >= 0 && index < set.GetCount() && !set.records[index].selected)
                RemovePartial(set, index);
            RemoveSelectedPartials(set);
            set.RemoveSelectedNoiseSegments();
        });
        MenuEditDone();
    }));
    // Unlike removal, this keeps the partials in the set with their frequencies and phases.
    menu->AddChild(Entry("Set Amplitudes To Zero For Selection",
                         edit([](Partials& set, int32_t i) { SetAmplitude(set, i, 0); })));
    auto phase = [&](const char* text, float degrees) {
        return Entry(
            text, edit([degrees](Partials& set, int32_t i) { SetPhaseDegrees(set, i, degrees); }));
    };
    menu->AddChild(Row({phase("Set Phases To Zero", 0), phase("90°", 90), phase("180°", 180),
                        phase("270°", 270), UIString::UIStringPlain(" For Selection", true)}));
    menu->AddChild(Entry("Randomize Phases For Selection", edit(RandomizePhase)));
    auto snap = [&](const char* text, float grid) {
        return Entry(text, edit([grid](Partials& set, int32_t i) { SnapFrequency(set, i, grid); }));
    };
    menu->AddChild(Row({snap("Snap Partials To Harmonics: Whole", 1), snap("Half", 0.5f),
                        snap("Quarter", 0.25f)}));

    // The four rows are filled by two loops, one per table, and added to the menu afterwards to
    // fix their order.
    UIElement* multiply = Row({});
    UIElement* offset = Row({});
    UIElement* duplicateMultiply = Row({});
    UIElement* duplicateOffset = Row({});
    for (size_t k = 0; k < std::size(kMultipliers); ++k) {
        const float x = kMultipliers[k];
        const bool first = k == 0;
        multiply->AddChild(Entry(first ? "Multiply Frequencies By 1/4" : kMultiplierNames[k],
                                 edit([x](Partials& set, int32_t i) {
                                     SetFrequency(set, i, GetFrequency(set, i) * x);
                                 })));
        duplicateMultiply->AddChild(
            Entry(first ? "Duplicate And Multiply Frequencies By 1/4" : kMultiplierNames[k],
                  [this, index, x] {
                      // No positive check is needed: the factors are all above 0, so a positive
                      // frequency stays positive.
                      DuplicatePartials(
                          index, [x](float f) { return f * x; }, false);
                  }));
    }
    for (size_t k = 0; k < std::size(kOffsets); ++k) {
        const float d = kOffsets[k];
        const bool first = k == 0;
        offset->AddChild(Entry(first ? "Offset Harmonics By -1" : kOffsetNames[k],
                               edit([d](Partials& set, int32_t i) { ShiftFrequency(set, i, d); })));
        duplicateOffset->AddChild(Entry(
            first ? "Duplicate And Offset Harmonics By -1" : kOffsetNames[k], [this, index, d] {
                DuplicatePartials(
                    index, [d](float f) { return f + d; }, true);
            }));
    }
    menu->AddChild(multiply);
    menu->AddChild(offset);
    menu->AddChild(duplicateMultiply);
    menu->AddChild(duplicateOffset);
    menu->AddChild(Separator());

    // Marks every record, including the generated ones that are not drawn as bars.
    auto markAll = [](uint8_t selected) {
        return [selected](Partials& set) {
            for (int32_t i = 0; i < set.GetCount(); ++i) set.records[i].selected = selected;
        };
    };
    menu->AddChild(Entry("Select All Partials", select(markAll(1))));
    menu->AddChild(Entry("Deselect All Partials", select(markAll(0))));
    // These four commands take the clicked partial as their reference. On empty space there is
    // none, so rules on frequency and amplitude are offered instead.
    if (onPartial) {
        menu->AddChild(Entry("Select Every Second Partial",
                             select([index](Partials& set) { SelectEveryOther(set, index); })));
        menu->AddChild(Entry("Deselect Every Second Partial",
                             select([index](Partials& set) { DeselectEveryOther(set, index); })));
        menu->AddChild(Entry("Select Partials In Octave Distance",
                             select([index](Partials& set) { SelectOctavesOf(set, index); })));
        menu->AddChild(Entry("Deselect Partials In Octave Distance",
                             select([index](Partials& set) { DeselectOctavesOf(set, index); })));
    } else {
        // Selects the partials whose frequency passes the test; the others keep theirs.
        auto selectWhere = [](std::function<bool(float frequency, float amplitude)> test) {
            // Marks are only added, so commands combine: even harmonics followed by odd ones
            // leaves both selected.
            return [test = std::move(test)](Partials& set) {
                for (int32_t i = 0; i < set.GetCount(); ++i)
                    if (test(GetFrequency(set, i), GetAmplitude(set, i)))
                        set.records[i].selected = 1;
            };
        };
        menu->AddChild(
            Entry("Select Even Harmonics (2x, 4x, 6x...)",
                  select(selectWhere([](float f, float) { return IsEvenHarmonic(f); }))));
        menu->AddChild(Entry("Select Odd Harmonics (3x, 5x, 7x...)",
                             select(selectWhere([](float f, float) { return IsOddHarmonic(f); }))));
        menu->AddChild(Entry("Select Inharmonic Partials", select(selectWhere([](float f, float) {
                                 // 2.5 is selected, as neither 1.25 nor 0.75 is whole. The
                                 // fundamental and anything below it are left out by the first
                                 // condition.
                                 return f > 1 && !IsEvenHarmonic(f) && !IsOddHarmonic(f);
                             }))));
        UIElement* thresholds = Row({});
        for (int32_t db : {-30, -40, -50, -60, -70}) {
            char text[48];
            // The first entry carries the whole phrase, 37 characters, which fits the buffer; the
            // others show just their level.
            std::snprintf(text, sizeof(text),
                          db == -30 ? "Select Partials Below Threshold %ddB" : "%ddB", db);
            thresholds->AddChild(Entry(text, select(selectWhere([db](float, float a) {
                                           // A partial at -45 dB is selected by the -30 and -40
                                           // entries but not by -50. One exactly at the threshold
                                           // is not selected.
                                           return AmplitudeToDB(a, kDecibelFloor) <
                                                  static_cast<float>(db);
                                       }))));
        }
        menu->AddChild(thresholds);
    }
    return menu;
}

void UIPartialEditor::OpenPartialMenu(int32_t index, PPoint where) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // The layer is anchored to an empty rectangle at the pointer and has no buttons; the entries
    // close it themselves.
    window->OpenStandardModalLayer(PRect(where.x, where.y, where.x, where.y), 0,
                                   GeneratePartialMenu(index, where), nullptr,
                                   UIWindowBase::kModalNoButtons, 0, nullptr, true, false, false,
                                   false, -1, -1, nullptr, nullptr);
}

// Open menus hold actions that point to this editor, so they must not outlive it.
void UIPartialEditor::ClosePopups() {
    if (UIWindowBase* window = Window()) window->CloseLayersOpenedWithin(this);
}
