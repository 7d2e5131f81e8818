// The delay and harmonizer panels.

#include "editor/workspace/panels/UIEffectPanels.h"

#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorLayout.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UILabelGroup.h"

void DressDelay(UIPartialProcessor& panel) {
    // The delay's generated entry: a time or quarter notes, which its row sets under the
    // sound's lock with the rings.
    UIElement* row = panel.MakeSettingControl(0, 0);
    if (row == nullptr) return;
    AddRowsColumn(panel)->AddChild(row);
}

void DressHarmonizer(UIPartialProcessor& panel) {
    // The grid's generated menu under the amount, its label with the colon a row shows.
    AddRowsColumn(panel)->AddChildren(
        {panel.MakeParameterControl(0, 0),
         MakeSettingSelector(panel, 0, -1, kChoiceMenuField | kChoiceButtons)});
}
