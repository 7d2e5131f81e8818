// The PWM, inharmonicity and pitch-bend panels.

#include "editor/workspace/panels/UIShaperPanels.h"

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
    GeneratedControl type = MakeSettingSelector(Module(), processor->Layout()->settings[0],
                                                "PWM Type:", -1, kChoiceMenuField | kChoiceButtons);
    typeSelector = static_cast<UIUniversalController*>(type.element);
    refresh_.push_back(std::move(type.refresh));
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
    GeneratedControl piano = ::MakeSettingControl(Module(), processor->Layout()->settings[0], -1);
    pianoBox = static_cast<UIUniversalController*>(piano.element);
    refresh_.push_back(std::move(piano.refresh));
    column->AddChildren({amount, pianoBox});
    ShowPianoMode();
}

void UIInharmonicity::ShowPianoMode() {
    auto* inharmonicity = static_cast<Inharmonicity*>(processor);
    if (UIMIDIParameter* amount = Row("Inharmonicity"))
        amount->SetEnabled(inharmonicity->pianoMode.load() == 0);
}

void UIInharmonicity::UpdateFromProcessor() {
    UIControllerRowsPanel::UpdateFromProcessor();
    ShowPianoMode();
}

UIPitchBendCC::UIPitchBendCC(PitchBendCC* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIPitchBendCC::Build() {
    UIBackground* column = AddRowsColumn();
    const float width = RowLabelWidth("Pitch Bend Range");
    column->AddChildren({MakeRow(0, width), MakeRow(1, width)});
}
