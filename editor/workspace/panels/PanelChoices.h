#pragma once
// The choice selectors the effect panels build beside their rows: one over a setting of
// the processor's table, in the look the panel wants, and one over a processor option (a
// TData with its labelled choices). Both write under the module's edit step, since the
// render thread reads the value under the sound's lock, and come with the way they re-read
// the value for the panel's refresh, which runs no handler. And the label a panel gives a
// generated number row.
//
// Threads: built, refreshed and chosen on the window's threads with the window lock held.

#include <cstdint>
#include <functional>

#include "editor/context/ModuleHandle.h"
#include "editor/workspace/GeneratedControls.h"
#include "engine/graph/TData.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

class UIPartialProcessor;

// The panel's generated menu of its setting at the index, shown in the look (kChoice flags)
// with the label before it (null: none) at the width (<= 0: the label's own); the panel
// refreshes it with its other generated controls.
UIUniversalController* MakeSettingSelector(UIPartialProcessor& panel, int32_t index,
                                           const char* label, float labelWidth, uint32_t look);
// A generated number field's row shows the label given instead of its setting's (a panel
// whose labels end in a colon); nothing for another element.
void RelabelSettingRow(UIElement* row, const char* label);

// The option's choices in its order, buttons or a menu field as the width allows, and its
// help text; the label before it (null: none) at the width.
template <typename T>
GeneratedControl MakeOptionSelector(const ModuleHandle& module, TData<T>& option, const char* label,
                                    float labelWidth) {
    auto* selector = new UIUniversalControllerT<T>(kChoiceOneOf, kChoiceMenuField | kChoiceButtons);
    for (int32_t i = 0; i < option.CountChoices(); ++i)
        selector->AddItem(option.ChoiceAt(i)->label.String(), option.ChoiceAt(i)->value);
    if (label != nullptr) selector->SetLabel(label)->SetLabelWidth(labelWidth);
    selector->SetHelpTextString(option.helpText);
    selector->SetValue(option.Get());
    TData<T>* home = &option;
    selector->SetActionHandler([module, home](UIUniversalControllerT<T>* chosen, ui_action) {
        // Once the module is gone (a preset replaced it) the option is not touched.
        ModuleHandle::EditStep step = module.Edit();
        if (step) home->Set(chosen->GetValue());
    });
    return {selector, [selector, home] { selector->SetValue(home->Get()); }};
}
