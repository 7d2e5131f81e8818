#pragma once
// What the "Controller Setup" tests share: the Gain module playing in a sound, the
// parameter's pop-up content built into a container of a headless window (laid out at its
// preferred size), the preview button whose picture the page redraws, what the engine
// plays of the parameter (the published assignments, as a voice reads them), and the
// page's controls found by their labels.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UITransferFunction.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/VoiceContext.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

class ControllerSetupTest : public WidgetTest {
protected:
    static constexpr int32_t kPreviewSize = 24;

    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        RegisterWorkspaceColors();
    }

    // Gain (-60 to 36 dB) of a Gain module in a sound; outlives the window.
    MIDIParameter& Gain() {
        rig_ = std::make_unique<PanelRig>(20);
        return *rig_->module->Parameter(0);
    }
    PanelRig& Rig() { return *rig_; }

    // The pop-up content for the assignment, in a window, laid out.
    UIElement* Open(MIDIParameter& parameter, uint32_t key, UIMenuField* sourceMenu = nullptr) {
        Window(700, 600);
        preview_ = Place(new UIButton("", nullptr, nullptr), PRect(650, 10, 674, 34));
        preview_->SetImagesOwned(new PBufferWindow(PRect(0, 0, kPreviewSize, kPreviewSize), 4),
                                 true, nullptr, false, nullptr, false);
        container_ =
            Place(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0), PRect(0, 0, 640, 600));
        UIMIDIParameter::CreateTransferFunctionEditor(parameter, container_, key, preview_,
                                                      sourceMenu);
        Layout();
        return container_;
    }
    void Layout() {
        ASSERT_TRUE(container_->Window()->LockWindow());
        container_->Relayout(0, 0);
        container_->Window()->UnlockWindow();
    }

    // What a voice playing note 60 reads: the assignments as last published.
    float Heard(MIDIParameter& parameter) {
        const VoiceContext context = Rig().sound.Context();
        return parameter.GetCurrentValue(&context, 60);
    }
    void SendController(uint8_t controller, uint8_t value) {
        Rig().sound.Input().ProcessMessage(0xB0u | (controller << 8) | (value << 16), nullptr,
                                           nullptr);
    }

    UITransferFunction* Editor() { return FindIn<UITransferFunction>(container_); }
    // The control a label group of that label holds.
    template <typename T>
    T* Labelled(const char* label) {
        for (UILabelGroup* group : ElementsOfType<UILabelGroup>(container_))
            if (std::strcmp(group->Label(), label) == 0 && !group->Children().empty())
                return dynamic_cast<T*>(group->Children()[0]);
        return nullptr;
    }
    UIValueSelector<float>* Selector(const char* label) {
        return Labelled<UIValueSelector<float>>(label);
    }
    UIUniversalController* Switch(const char* label) {
        for (auto* control : ElementsOfType<UIUniversalController>(container_))
            if (control->LabelElement() != nullptr &&
                std::strcmp(control->LabelElement()->Text(), label) == 0)
                return control;
        return nullptr;
    }
    UIString* Text(const char* text) {
        for (UIString* s : ElementsOfType<UIString>(container_))
            if (std::strcmp(s->Text(), text) == 0) return s;
        return nullptr;
    }
    uint32_t PreviewPixel(int32_t x, int32_t y) { return preview_->OffImage()->GetPixelAt(x, y); }

    std::unique_ptr<PanelRig> rig_;
    UIElement* container_ = nullptr;
    UIButton* preview_ = nullptr;
};
