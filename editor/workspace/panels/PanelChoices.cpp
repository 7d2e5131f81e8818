// The effect panels' choice selectors.

#include "editor/workspace/panels/PanelChoices.h"

#include "editor/workspace/UIPartialProcessor.h"
#include "ui/controls/selectors/UIUniversalController.h"

UIUniversalController* MakeSettingSelector(UIPartialProcessor& panel, int32_t index,
                                           float labelWidth, uint32_t look) {
    // A setting with choices gets a menu; the look and width are set before it is measured.
    auto* selector = dynamic_cast<UIUniversalController*>(
        panel.MakeSettingControl(index, labelWidth > 0 ? labelWidth : 0));
    if (selector == nullptr) return nullptr;
    selector->SetRepresentation(look);
    selector->SetLabelWidth(labelWidth);
    return selector;
}
