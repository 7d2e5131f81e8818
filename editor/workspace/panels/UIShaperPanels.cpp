// The PWM and inharmonicity panels.

#include "editor/workspace/panels/UIShaperPanels.h"

#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/UIBackground.h"

namespace {
constexpr const char* kAmountHelp =
    "Set inharmonicity between smallest (0.0) and biggest (4.0) value.\n";
}  // namespace

UIPWM::UIPWM(PWM* processor, UIWorkspace* workspace) : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIPWM::Build() {
    UIBackground* column = AddRowsColumn();
    typeSelector = MakeSettingSelector(*this, 0, SettingLabel(processor->Layout()->settings[0]), -1,
                                       kChoiceMenuField | kChoiceButtons);
    column->AddChildren({typeSelector, MakeRow(0, -1)});
}

UIInharmonicity::UIInharmonicity(Inharmonicity* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIInharmonicity::Build() {
    UIBackground* column = AddRowsColumn();
    UIMIDIParameter* amount = MakeRow(0, -1);
    amount->SetHelpText(kAmountHelp);
    // The generated check box: a choice writes the flag and tells the panel, whose refresh
    // then enables the row or not.
    pianoBox = static_cast<UIUniversalController*>(MakeSettingControl(0, 0));
    column->AddChildren({amount, pianoBox});
    ShowPianoMode();
}

void UIInharmonicity::ShowPianoMode() {
    auto* inharmonicity = static_cast<Inharmonicity*>(processor);
    if (UIMIDIParameter* amount = rows_.empty() ? nullptr : rows_.front())
        amount->SetEnabled(inharmonicity->pianoMode.load() == 0);
}

void UIInharmonicity::UpdateFromProcessor() {
    UIControllerRowsPanel::UpdateFromProcessor();
    ShowPianoMode();
}
