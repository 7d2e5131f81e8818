// The panels generated from the processors' tables: every registered type gets one whose
// every control moves its parameter or setting while the sound renders on its own
// thread; a controller that moves a parameter moves its row's slider at the next refresh;
// Gain, Compressor and a filter sound as their controls say; a setting's menu lists its
// choices and keeps a stored value that names none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/ParameterBinding.h"
#include "editor/workspace/UINoisePartials.h"
#include "editor/workspace/UISourcePartials.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

class ModulePanels : public WidgetTest {
protected:
    // The panel placed in a window and laid out, so that its controls are built as a
    // user sees them.
    void Show(PanelRig& rig) {
        Window(640, 900);
        Place(rig.panel, PRect(0, 0, 640, 900));
        rig.panel->Relayout(640, 900);
    }
};

const SettingDescription* SettingWithChoices(const PartialProcessor& p, const char* name) {
    for (const SettingDescription& s : p.Layout()->settings)
        if (std::strcmp(s.name, name) == 0) return &s;
    return nullptr;
}

// Presses a parameter's slider at the end its parameter is not at; a parameter that an
// assignment replaces keeps its value.
void MoveSlider(PanelRig& rig, MIDIParameter& parameter) {
    const float before = parameter.GetValue();
    const bool toMax = before != parameter.max;
    rig.Press(parameter.name.String(), toMax ? 1.0f : 0.0f);
    if (parameter.FindReplacingController(nullptr)) {
        EXPECT_EQ(parameter.GetValue(), before) << parameter.name.String();
        return;
    }
    // A power scale starts at 0, which may lie inside the range.
    const float low = std::clamp(0.0f, std::min(parameter.min, parameter.max),
                                 std::max(parameter.min, parameter.max));
    const float target = toMax ? parameter.max
                               : (rig.Slider(parameter.name.String())->ScaleExponent() > 1
                                      ? std::max(parameter.min, low)
                                      : parameter.min);
    EXPECT_NEAR(parameter.GetValue(), target, std::fabs(parameter.max - parameter.min) * 1e-5f)
        << parameter.name.String();
}

// Chooses every entry of a setting's menu in turn; each is stored.
void ChooseEveryEntry(UIUniversalController& menu, PartialProcessor& module,
                      const SettingDescription& setting) {
    ASSERT_EQ(menu.Choices().CountItems(), static_cast<int32_t>(setting.choices.size()));
    for (const SettingChoice& choice : setting.choices) {
        menu.ChooseValue(choice.value);
        EXPECT_EQ(module.GetSetting(setting), choice.value) << setting.name << " " << choice.label;
    }
}

TEST_F(ModulePanels, EveryControlOfEveryTypeMovesWhatItSaysWhileTheSoundPlays) {
    for (int32_t type : RegisteredTypes()) {
        SCOPED_TRACE(PartialProcessor::GetTypeName(type).String());
        PanelRig rig(type);
        // A panel of its own places its controls in its own way, and its tests try them.
        const std::type_info& kind = typeid(*rig.panel);
        if (kind != typeid(UIPartialProcessor) && kind != typeid(UIAdder) &&
            kind != typeid(UISplitter))
            continue;
        Show(rig);
        const ProcessorLayout* layout = rig.module->Layout();
        ASSERT_NE(layout, nullptr);
        // The editor sources' panels show their timeline parameter in their time-mode
        // menu, not in their body (SourcePartialsPanel.cpp and NoisePartialsPanel.cpp test
        // them).
        if (dynamic_cast<UISourcePartials*>(rig.panel) != nullptr ||
            dynamic_cast<UINoisePartials*>(rig.panel) != nullptr)
            continue;
        std::vector<UIElement*> controls = rig.Controls();
        size_t expected = 0;
        for (const SettingDescription& s : layout->settings) expected += HasSettingControl(s);
        // A class that makes its parameters only when it needs them (an editor source's
        // timeline) has no control for one it has not made.
        for (int32_t i = 0; i < static_cast<int32_t>(layout->parameters.size()); ++i)
            expected += rig.module->Parameter(i) != nullptr;
        ASSERT_EQ(controls.size(), expected);

        rig.StartRendering();
        size_t k = 0;
        for (const SettingDescription& s : layout->settings) {
            if (!HasSettingControl(s)) continue;
            UIElement* control = controls[k++];
            if (s.choices.empty()) {
                auto* field = dynamic_cast<UIValueSelector<int32_t>*>(control);
                ASSERT_NE(field, nullptr) << s.name;
                const int32_t before = rig.module->GetSetting(s);
                field->MouseWheel(field->Frame().LeftTop(), before < s.displayMax ? -1 : 1, 0);
                EXPECT_NE(rig.module->GetSetting(s), before) << s.name;
            } else {
                auto* menu = dynamic_cast<UIUniversalController*>(control);
                ASSERT_NE(menu, nullptr) << s.name;
                ChooseEveryEntry(*menu, *rig.module, s);
            }
        }
        for (int32_t i = 0; i < static_cast<int32_t>(layout->parameters.size()); ++i) {
            if (rig.module->Parameter(i) == nullptr) continue;
            auto* row = dynamic_cast<UIMIDIParameter*>(controls[k++]);
            ASSERT_NE(row, nullptr) << layout->parameters[i].name;
            EXPECT_EQ(&row->Parameter(), rig.module->Parameter(i));
            MoveSlider(rig, *rig.module->Parameter(i));
        }
        rig.StopRendering();
    }
}

TEST_F(ModulePanels, AControllerMovingAParameterMovesItsSliderAtTheNextRefresh) {
    PanelRig rig(20);  // Gain
    Show(rig);
    MIDIParameter& gain = *rig.module->Parameter(0);
    UIMIDIParameter* row = rig.Row("Gain");
    ASSERT_NE(row, nullptr);
    gain.AddController(1, 0);  // the modulation wheel
    rig.sound.Input().ProcessMessage(0xB0u | (1u << 8) | (0u << 16), nullptr, nullptr);
    rig.panel->UpdateFromProcessor();
    EXPECT_EQ(row->AssignButton()->GetState(), 1) << "the button shows the assignment";
    Redraw();
    const PString low = row->Slider()->LabelText();
    rig.sound.Input().ProcessMessage(0xB0u | (1u << 8) | (127u << 16), nullptr, nullptr);
    Redraw();
    EXPECT_STREQ(row->Slider()->LabelText().String(), low.String()) << "moves only at the refresh";
    rig.panel->UpdateFromProcessor();
    Redraw();
    EXPECT_STRNE(row->Slider()->LabelText().String(), low.String());
    EXPECT_TRUE(
        row->Slider()->LabelText().Contains(gain.format.FormatValue(gain.GetCurrentValue(60), 0)));
}

// A slider alone is four lines wide, too short for a value with its unit: in a panel the
// sliders take what the name column leaves and end together at the body's right edge.
TEST_F(ModulePanels, TheSlidersOfAPanelFillTheBodyAndLineUp) {
    PanelRig rig(22, true);  // Filter CC: Frequency, Bandwidth, Curve
    Show(rig);
    const PRect body = rig.panel->body->Frame();
    float left = -1;
    for (int32_t i = 0; rig.module->Parameter(i) != nullptr; ++i) {
        UIMIDISlider* slider = rig.Slider(rig.module->Parameter(i)->name.String());
        ASSERT_NE(slider, nullptr);
        const PRect f = slider->Frame();
        EXPECT_NEAR(f.right, body.right, 1) << rig.module->Parameter(i)->name.String();
        EXPECT_GT(f.Width(), 4 * f.Height());
        if (left < 0) left = f.left;
        EXPECT_FLOAT_EQ(f.left, left);
    }
    EXPECT_GE(left, 0) << "the filter has parameters";
}

TEST_F(ModulePanels, GainCompressorAndFilterSoundAsTheirControlsSay) {
    struct Case {
        const char* name;
        int32_t type;
        int32_t filterType;  // chosen in the first menu; -1 none
        int32_t parameter;
        float from;
        float to;
        bool quieter;  // else only different
    };
    const Case cases[] = {
        {"Gain down 40 dB", 20, -1, 0, 0, -40, true},
        {"Compression from -100 to 100 %", 31, -1, 0, -100, 100, false},
        {"High-pass cutoff from 1 to 100 harmonics", 22, 1, 0, 1, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig rig(c.type, true);
        Show(rig);
        if (c.filterType >= 0) {
            auto* menu = dynamic_cast<UIUniversalController*>(rig.Controls().at(0));
            ASSERT_NE(menu, nullptr);
            menu->ChooseValue(c.filterType);
        }
        const char* name = rig.module->Parameter(c.parameter)->name.String();
        rig.Type(name, PString::Format("%g", static_cast<double>(c.from)).String());
        const float before = rig.HeldLevel();
        rig.Type(name, PString::Format("%g", static_cast<double>(c.to)).String());
        const float after = rig.HeldLevel();
        ASSERT_GT(before, 1e-4f);
        if (c.quieter) {
            EXPECT_LT(after, before * 0.5f);
        } else {
            EXPECT_GT(std::fabs(after - before), before * 0.05f);
        }
    }
}

TEST_F(ModulePanels, ASettingMenuListsItsChoicesAndKeepsAStoredValueThatNamesNone) {
    PanelRig rig(22, true);  // Filter CC
    Show(rig);
    const SettingDescription* type = SettingWithChoices(*rig.module, "Filter Type");
    ASSERT_NE(type, nullptr);
    auto* menu = dynamic_cast<UIUniversalController*>(rig.Controls().at(0));
    ASSERT_NE(menu, nullptr);
    for (size_t i = 0; i < type->choices.size(); ++i) {
        EXPECT_STREQ(menu->Choices().ItemAt(static_cast<int32_t>(i))->label.String(),
                     type->choices[i].label);
    }
    menu->ChooseValue(type->choices.back().value);
    EXPECT_EQ(rig.module->GetSetting(*type), type->choices.back().value);

    // A word no entry names, as a newer file could hold.
    (rig.module->*(type->value)).store(77);
    rig.panel->UpdateFromProcessor();
    ASSERT_NE(menu->MenuField(), nullptr);
    EXPECT_STREQ(menu->MenuField()->GetCaption(), "77");
    EXPECT_EQ(rig.module->GetSetting(*type), 77);
}

TEST_F(ModulePanels, AParameterBindingTakesTheTableAndShowsTheBaseValueDuringTheUsersGesture) {
    PanelRig rig(20);  // Gain
    MIDIParameter& gain = *rig.module->Parameter(0);
    const ParameterDescription& row = rig.module->Layout()->parameters[0];
    UIValueBinding binding = BindParameter(gain, row);
    EXPECT_EQ(binding.Range().min, gain.min);
    EXPECT_EQ(binding.Range().max, gain.max);
    EXPECT_EQ(binding.Range().step, row.step);
    EXPECT_STREQ(binding.Range().unit.String(), "dB");
    EXPECT_FLOAT_EQ(static_cast<float>(binding.Default()), row.defaultValue);
    EXPECT_TRUE(binding.Set(500));  // clamped into the range
    EXPECT_FLOAT_EQ(gain.GetValue(), gain.max);

    // A controller at its lowest moves the value the sound plays away from the base.
    binding.Set(0);
    gain.AddController(1, 0);
    rig.sound.Input().ProcessMessage(0xB0u | (1u << 8), nullptr, nullptr);
    const float played = gain.GetCurrentValue(60);
    ASSERT_NE(played, 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(binding.Get()), played);
    binding.BeginGesture();
    EXPECT_EQ(binding.Get(), 0.0) << "the user sees the base value being set";
    binding.EndGesture();
    EXPECT_FLOAT_EQ(static_cast<float>(binding.Get()), played);
}

TEST_F(ModulePanels, ANewModeGivesTheSlidersTheirNewRangesAtOnce) {
    PanelRig rig(22, true);  // Filter CC: the mode decides the frequencies' range
    Show(rig);
    std::vector<UIElement*> controls = rig.Controls();
    auto* mode = dynamic_cast<UIUniversalController*>(controls.at(1));
    ASSERT_NE(mode, nullptr);
    MIDIParameter& frequency = *rig.module->Parameter(0);
    const char* name = frequency.name.String();
    rig.Type(name, "100000");
    EXPECT_EQ(frequency.GetValue(), 200.0f);
    mode->ChooseValue(kFilterModeHertz);
    EXPECT_GT(frequency.max, 200.0f);
    rig.Type(name, "100000");
    EXPECT_EQ(frequency.GetValue(), frequency.max);
    rig.Press(name, 1.0f);
    EXPECT_EQ(frequency.GetValue(), frequency.max);
}

}  // namespace
