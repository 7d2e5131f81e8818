// The effect panels' choice selectors.

#include "editor/workspace/panels/PanelChoices.h"

#include "engine/model/SettingDescription.h"
#include "ui/controls/selectors/UIUniversalController.h"

GeneratedControl MakeSettingSelector(const ModuleHandle& module, const SettingDescription& setting,
                                     const char* label, float labelWidth, uint32_t look) {
    GeneratedControl control = MakeSettingControl(module, setting, labelWidth);
    // A setting with choices gets a menu; the look and label are set before it is measured.
    auto* selector = dynamic_cast<UIUniversalController*>(control.element);
    if (selector == nullptr) return control;
    selector->SetRepresentation(look);
    selector->SetLabel(label != nullptr ? label : "");
    selector->SetLabelWidth(labelWidth);
    return control;
}
