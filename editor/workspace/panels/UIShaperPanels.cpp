// The PWM and inharmonicity panels.

#include "editor/workspace/panels/UIShaperPanels.h"

#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/UIBackground.h"

namespace {
// Arranges the generated controls of two panels in a column each. DressPWM only places its setting
// above its parameter, while DressInharmonicity also ties the amount row to the piano flag,
// through one lambda run at building and again at each refresh.
constexpr const char* kAmountHelp =
    "Set inharmonicity between smallest (0.0) and biggest (4.0) value.\n";
}  // namespace

void DressPWM(UIPartialProcessor& panel) {
    UIBackground* column = AddRowsColumn(panel);
    column->AddChildren({MakeSettingSelector(panel, 0, -1, kChoiceMenuField | kChoiceButtons),
                         panel.MakeParameterControl(0, 0)});
}

void DressInharmonicity(UIPartialProcessor& panel) {
    UIBackground* column = AddRowsColumn(panel);
    auto* amount = static_cast<UIMIDIParameter*>(panel.MakeParameterControl(0, 0));
    if (amount != nullptr) amount->SetHelpText(kAmountHelp);
    // The generated check box: a choice writes the flag and tells the panel, whose refresh
    // then enables the row or not.
    column->AddChildren({amount, panel.MakeSettingControl(0, 0)});
    UIPartialProcessor* owner = &panel;
    // The module is read through the panel at each call, not captured, so the row follows
    // whichever module the panel holds then. The row is enabled only while pianoMode is 0.
    auto showPianoMode = [owner, amount] {
        if (amount != nullptr)
            amount->SetEnabled(static_cast<Inharmonicity*>(owner->processor)->pianoMode.load() ==
                               0);
    };
    // Sets the first state, as the flag may already be on when the panel is built.
    showPianoMode();
    panel.AddRefresher(showPianoMode);
}
