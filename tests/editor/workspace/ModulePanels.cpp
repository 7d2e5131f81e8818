// The panels generated from the processors' tables: every registered type gets one whose
// every control moves its parameter or setting while the sound renders on its own
// thread; a controller that moves a parameter moves its row's slider at the next refresh;
// Gain, Compressor and a filter sound as their controls say; a setting's menu lists its
// choices and keeps a stored value that names none; a long name shortens with "..." only in
// a box narrower than the default.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/ParameterBinding.h"
#include "editor/workspace/UINoisePartials.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/midi/TimeModeMenu.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/editor/workspace/panels/PanelTest.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIDurationEntry.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

class ModulePanels : public PanelTest {
protected:
    // The panel placed in a window and laid out, so that its controls are built as a
    // user sees them.
    void Show(PanelRig& rig) {
        Window(640, 900);
        Place(rig.panel, PRect(0, 0, 640, 900));
        rig.panel->Relayout(640, 900);
    }
    // The panel in the box the workspace gives a module at its first width, as tall as
    // the panel asks at that width; that box.
    PRect ShowAtModuleWidth(PanelRig& rig, float width = UIWorkspace::kDefaultModuleWidth) {
        const float height =
            std::max(std::ceil(rig.panel->HeightAt(width)), std::floor(width * 0.5f));
        Window(static_cast<int32_t>(width), static_cast<int32_t>(height));
        Place(rig.panel, PRect(0, 0, width, height));
        rig.panel->Relayout(width, height);
        return PRect(0, 0, width, height);
    }
    // The wheel's and the buttons' pauses on the test's clock.
    void PauseOnTheTestsClock() {
        SetWidgetLoopPause([this](UIWindowBase*, int64_t us) { Advance(us); });
    }
    // A row edited in a pop-up: the button that stands for it opens the pop-up as a user's
    // click does; the row's generated number field there (its labelled row), or null when
    // the pop-up holds none (a chooser of its own).
    UIElement* FieldInPopUp(UIButton& button, const SettingDescription& s) {
        UIWindowBase* window = button.Window();
        if (window == nullptr) return nullptr;
        const int32_t layers = window->CountLayers();
        Press(&button);
        if (window->CountLayers() <= layers || !s.choices.empty()) return nullptr;
        const char* label = SettingLabel(s);
        for (UILabelGroup* row : ElementsOfType<UILabelGroup>(
                 window->GetLayer(window->TopLayerID(), nullptr, nullptr, nullptr)))
            if (std::strncmp(row->Label(), label, std::strlen(label)) == 0) return row;
        return nullptr;
    }
    // What a user sets in a row: a parameter's value typed into its slider, a setting's
    // choice in its menu or a number in its field, in the panel or in the pop-up its
    // button opens.
    void SetRow(PanelRig& rig, const char* name, double value);
};

const SettingDescription* SettingWithChoices(const PartialProcessor& p, const char* name) {
    for (const SettingDescription& s : p.Layout()->settings)
        if (std::strcmp(s.name, name) == 0) return &s;
    return nullptr;
}

// Presses a parameter's slider at the end its parameter is not at; a parameter that an
// assignment replaces keeps its value.
void MoveSlider(UIMIDISlider& slider, MIDIParameter& parameter) {
    const float before = parameter.GetValue();
    const bool toMax = before != parameter.max;
    PressSlider(slider, toMax ? 1.0f : 0.0f);
    if (parameter.FindReplacingController(nullptr)) {
        EXPECT_EQ(parameter.GetValue(), before) << parameter.name.String();
        return;
    }
    // A power scale starts at 0, which may lie inside the range.
    const float low = std::clamp(0.0f, std::min(parameter.min, parameter.max),
                                 std::max(parameter.min, parameter.max));
    const float target =
        toMax ? parameter.max
              : (slider.ScaleExponent() > 1 ? std::max(parameter.min, low) : parameter.min);
    EXPECT_NEAR(parameter.GetValue(), target, std::fabs(parameter.max - parameter.min) * 1e-5f)
        << parameter.name.String();
}

// Chooses every entry of a setting's menu in turn; each is stored.
void ChooseEveryEntry(UIUniversalControllerT<int32_t>& menu, PartialProcessor& module,
                      const SettingDescription& setting) {
    ASSERT_EQ(menu.Choices().CountItems(), static_cast<int32_t>(setting.choices.size()));
    for (const SettingChoice& choice : setting.choices) {
        menu.ChooseValue(choice.value);
        EXPECT_EQ(module.GetSetting(setting), choice.value) << setting.name << " " << choice.label;
    }
}

// The controls a user reaches lie inside the box the workspace gives the module, laid out:
// neither they nor a group around them dropped for want of room (a dropped group keeps the
// frames its children had).
void ExpectInside(const UIElement& control, const PRect& box, const char* row) {
    const PRect f = control.Frame();
    EXPECT_TRUE(f.left >= box.left - 0.5f && f.right <= box.right + 0.5f && f.Width() > 0)
        << row << " at " << f.left << ".." << f.right << " in " << box.left << ".." << box.right;
    for (const UIElement* e = &control; e != nullptr; e = e->Parent())
        EXPECT_FALSE((e->Flags() & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT) != 0 ||
                     e->Frame().Width() <= 0)
            << row << ": dropped from the layout";
}

// Nor does a control reach below the box.
void ExpectAboveBottom(const UIElement& control, const PRect& box, const char* row) {
    EXPECT_LE(control.Frame().bottom, box.bottom + 0.5f) << row;
}

// A labelled row stands for the control it labels.
UIElement* Labelled(UIElement* control) {
    auto* row = dynamic_cast<UILabelGroup*>(control);
    return row != nullptr && !row->Children().empty() ? row->Children()[0] : control;
}

// Turns a number field one step away from the end it is at, as a user turns the wheel.
template <typename T>
void TurnField(UIValueSelector<T>& field, int32_t delta) {
    UIWindowBase* window = field.Window();
    const bool locked = window != nullptr && window->LockWindow();
    field.MouseWheel(field.Frame().Center(), static_cast<float>(delta), 0);
    if (locked) window->UnlockWindow();
}

// Moves a setting's generated control through its values (every entry of a menu, a step
// of a number), each stored, and back to the value it had, so that a setting that
// disables another control leaves it as the panel started.
// A decimal row's menu (each ratio stored as chosen), or its duration entry: a turn of its
// field moves the stored time and the unit switch stores it as quarter notes, below 0.
void MoveDecimalSetting(UIElement* control, PartialProcessor& module, const SettingDescription& s) {
    const float before = module.GetDecimalSetting(s);
    if (!s.decimalChoices.empty()) {
        auto* menu = dynamic_cast<UIUniversalControllerT<float>*>(control);
        ASSERT_NE(menu, nullptr) << s.name;
        ASSERT_EQ(menu->Choices().CountItems(), static_cast<int32_t>(s.decimalChoices.size()));
        for (const DecimalChoice& choice : s.decimalChoices) {
            menu->ChooseValue(choice.value);
            EXPECT_EQ(module.GetDecimalSetting(s), choice.value) << s.name << " " << choice.label;
        }
        menu->ChooseValue(before);
    } else {
        auto* entry = dynamic_cast<UIDurationEntry*>(Labelled(control));
        ASSERT_NE(entry, nullptr) << s.name;
        ASSERT_GE(before, 0.0f) << s.name << " starts as a time";
        TurnField(*entry->ValueField(), 1);
        EXPECT_GT(module.GetDecimalSetting(s), before) << s.name;
        TurnField(*entry->ValueField(), -1);
        EXPECT_FLOAT_EQ(module.GetDecimalSetting(s), before) << s.name;
        ASSERT_NE(entry->UnitSwitch(), nullptr) << s.name;
        entry->UnitSwitch()->ChooseValue(1);
        EXPECT_FLOAT_EQ(module.GetDecimalSetting(s), -before) << s.name << " in quarter notes";
        entry->UnitSwitch()->ChooseValue(0);
    }
    EXPECT_FLOAT_EQ(module.GetDecimalSetting(s), before) << s.name;
}

void MoveSetting(UIElement* control, PartialProcessor& module, const SettingDescription& s) {
    if (s.decimal != nullptr) {
        MoveDecimalSetting(control, module, s);
        return;
    }
    const int32_t before = module.GetSetting(s);
    if (s.choices.empty()) {
        auto* field = dynamic_cast<UIValueSelector<int32_t>*>(Labelled(control));
        ASSERT_NE(field, nullptr) << s.name;
        const int32_t delta = before < s.displayMax ? 1 : -1;
        TurnField(*field, delta);
        EXPECT_EQ(module.GetSetting(s), before + delta) << s.name;
        TurnField(*field, -delta);
    } else {
        auto* menu = dynamic_cast<UIUniversalControllerT<int32_t>*>(control);
        ASSERT_NE(menu, nullptr) << s.name;
        ChooseEveryEntry(*menu, module, s);
        menu->ChooseValue(before);
    }
    EXPECT_EQ(module.GetSetting(s), before) << s.name;
}

// A timeline is edited in its time-mode block, a pop-up opened from the panel's button
// (the panels' own tests open it); the block's row binds the parameter.
bool IsTimeline(const char* row) {
    const size_t length = std::strlen(row);
    return length > 9 && std::strcmp(row + length - 9, " Timeline") == 0;
}
void ExpectTimeModeRow(PartialProcessor& module, MIDIParameter& parameter) {
    std::unique_ptr<UIElement> block(CreateTimeModeMenuGeneric(&module, 1, &parameter));
    UIMIDIParameter* row = PanelRig::FindRow(block.get(), parameter.name.String());
    ASSERT_NE(row, nullptr) << parameter.name.String();
    EXPECT_EQ(&row->Parameter(), &parameter);
}

// The settings a panel edits in a pop-up its button opens: the LFOs' shape, of the tremolo
// and the vibrato (6, 7) and of their controller kinds (17, 18), in a chooser of its own
// (EffectPanels.cpp and LFOPanels.cpp test the chooser), and the Partial Editor's octave
// offset, the generated field in its set-up pop-up.
bool IsEditedInAPopUp(int32_t type, const char* row) {
    return ((type == 6 || type == 7 || type == 17 || type == 18) &&
            std::strcmp(row, "LFO Shape") == 0) ||
           (type == 1 && std::strcmp(row, "Octave Offset") == 0);
}

// Every type's panel, at the module width the workspace starts with: each row of its
// table that gets a control has its generated control in the panel, inside the box, and
// moving it moves the row's field while the sound renders on its own thread.
TEST_F(ModulePanels, EveryControlOfEveryTypeMovesWhatItSaysWhileTheSoundPlays) {
    const std::vector<int32_t> types = RegisteredTypes();
    ASSERT_EQ(types.size(), 35u);
    PauseOnTheTestsClock();
    int32_t moved = 0, timelines = 0;
    for (int32_t type : types) {
        SCOPED_TRACE(PartialProcessor::GetTypeName(type).String());
        PanelRig rig(type);
        ShowAtModuleWidth(rig);
        const ProcessorLayout* layout = rig.module->Layout();
        ASSERT_NE(layout, nullptr);
        const PRect box = rig.panel->Frame();
        rig.StartRendering();
        for (const SettingDescription& s : layout->settings) {
            if (s.storedOnly) {
                EXPECT_EQ(rig.panel->ControlOf(s.name), nullptr) << s.name;
                continue;
            }
            if (!HasSettingControl(s)) continue;
            UIElement* control = rig.panel->ControlOf(s.name);
            if (IsEditedInAPopUp(type, s.name)) {
                // Its control is the button that opens the pop-up, inside the box; a generated
                // field there moves as it would in the panel.
                auto* button = dynamic_cast<UIButton*>(control);
                ASSERT_NE(button, nullptr) << s.name;
                ExpectInside(*control, box, s.name);
                if (UIElement* field = FieldInPopUp(*button, s)) {
                    MoveSetting(field, *rig.module, s);
                    ++moved;
                }
                rig.panel->ClosePopups();
                continue;
            }
            ASSERT_NE(control, nullptr) << "no control for the setting " << s.name;
            ExpectInside(*control, box, s.name);
            MoveSetting(control, *rig.module, s);
            ++moved;
        }
        for (int32_t i = 0; i < static_cast<int32_t>(layout->parameters.size()); ++i) {
            // A class that makes its parameters only when it needs them (an editor source's
            // timeline) has no control for one it has not made.
            MIDIParameter* parameter = rig.module->Parameter(i);
            if (parameter == nullptr) continue;
            const char* name = layout->parameters[i].name;
            if (layout->parameters[i].storedOnly) {
                EXPECT_EQ(rig.panel->ControlOf(name), nullptr) << name;
                continue;
            }
            if (IsTimeline(name)) {
                EXPECT_EQ(rig.panel->ControlOf(name), nullptr) << name;
                ExpectTimeModeRow(*rig.module, *parameter);
                ++timelines;
                continue;
            }
            auto* row = dynamic_cast<UIMIDIParameter*>(rig.panel->ControlOf(name));
            ASSERT_NE(row, nullptr) << "no row for the parameter " << name;
            EXPECT_EQ(&row->Parameter(), parameter);
            ExpectInside(*row->Slider(), box, name);
            MoveSlider(*row->Slider(), *parameter);
            ++moved;
        }
        rig.StopRendering();
    }
    EXPECT_GT(moved, 90) << "the tables' controls";
    EXPECT_GT(timelines, 8);
}

// Whether the text is the whole one, or its start followed by "..." (shortened).
void ExpectWholeOrShortened(const std::string& whole, const std::string& shown, bool shortened) {
    if (!shortened) {
        EXPECT_EQ(shown, whole);
        return;
    }
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(whole.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0)
        << shown << " begins " << whole;
}

// Whether a user sees the control: no group on its way up to the panel is left out of the
// layout (a box too small for a column drops it).
bool Shown(const UIElement& control, const UIElement& panel) {
    for (const UIElement* e = &control; e != nullptr && e != &panel; e = e->Parent())
        if ((e->Flags() & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT) != 0) return false;
    return true;
}

// The parts of the panel a box too small for them has left out of the layout.
int32_t Dropped(const UIElement& e) {
    int32_t dropped = (e.Flags() & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT) != 0 ? 1 : 0;
    for (const UIElement* child : e.Children()) dropped += Dropped(*child);
    return dropped;
}

// The fonts' size offset for the test's scope (the program's for a wider display), and the
// offset 0 again after it.
struct FontOffset {
    explicit FontOffset(int32_t pixels) { PFontEngine::Instance()->SetScale(1, pixels); }
    ~FontOffset() { PFontEngine::Instance()->SetScale(1, 0); }
};

// Every type's panel from the narrowest module width the workspace allows to a module zoom
// of 1.5, and at the default width the workspace gives with the larger fonts the program
// takes for a display up to 2048 pixels wide (+2) and beyond 2560 (+4): the box is as wide
// as the module width, every generated control is shown whole inside it and none is
// squeezed to nothing or lies over another row; at the default width and wider every row
// and title shows its whole name, in a narrower box a name too long for its column
// shortens with "...". With VORL_PICTURE_DIR set, a picture of each ("panel-<type>-<width>", with
// "-font<offset>" for the larger fonts).
TEST_F(ModulePanels, EveryPanelFitsItsBoxFromTheNarrowestWidthToModuleZoom) {
    UseTheme();
    const struct {
        float width;
        bool mayShorten;
        int32_t fontOffset = 0;
    } widths[] = {
        {UIWorkspace::kMinimumModuleWidth, true},
        {260, true},
        {UIWorkspace::kDefaultModuleWidth, false},
        {UIWorkspace::kDefaultModuleWidth * 1.5f, false},
        // The default width the workspace gives with the larger fonts: 14 and 16 pixels
        // against 12.
        {std::floor(UIWorkspace::kDefaultModuleWidth * 14 / 12), false, 2},
        {std::floor(UIWorkspace::kDefaultModuleWidth * 16 / 12), false, 4},
    };
    for (const auto& w : widths) {
        SCOPED_TRACE(testing::Message() << w.width << " font +" << w.fontOffset);
        FontOffset fonts(w.fontOffset);
        for (int32_t type : RegisteredTypes()) {
            SCOPED_TRACE(PartialProcessor::GetTypeName(type).String());
            PanelRig rig(type);
            const PRect given = ShowAtModuleWidth(rig, w.width);
            const PRect box = rig.panel->Frame();
            // The Adder and the Splitter are an icon.
            if (rig.panel->iconImage == nullptr) {
                EXPECT_FLOAT_EQ(box.Width(), w.width);
            }
            const ProcessorLayout* layout = rig.module->Layout();
            std::vector<std::pair<const char*, const UIElement*>> rows;
            for (const SettingDescription& s : layout->settings)
                if (UIElement* control = rig.panel->ControlOf(s.name)) {
                    ExpectInside(*control, box, s.name);
                    ExpectAboveBottom(*control, given, s.name);
                    EXPECT_TRUE(Shown(*control, *rig.panel)) << s.name;
                    rows.emplace_back(s.name, control);
                }
            for (const ParameterDescription& p : layout->parameters) {
                if (auto* row = dynamic_cast<UIMIDIParameter*>(rig.panel->ControlOf(p.name))) {
                    ExpectInside(*row->Slider(), box, p.name);
                    ExpectAboveBottom(*row, given, p.name);
                    EXPECT_TRUE(Shown(*row, *rig.panel)) << p.name;
                    EXPECT_GE(row->Slider()->Frame().Width(), row->Slider()->MinW()) << p.name;
                    const std::string whole = row->Label()->Label(),
                                      shown = row->Label()->ShownLabel();
                    ExpectWholeOrShortened(whole, shown, w.mayShorten && shown != whole);
                    rows.emplace_back(p.name, row);
                }
            }
            for (size_t i = 0; i < rows.size(); ++i)
                for (size_t j = i + 1; j < rows.size(); ++j) {
                    const PRect a = rows[i].second->Frame(), b = rows[j].second->Frame();
                    const bool apart = a.right <= b.left + 0.5f || b.right <= a.left + 0.5f ||
                                       a.bottom <= b.top + 0.5f || b.bottom <= a.top + 0.5f;
                    EXPECT_TRUE(apart) << rows[i].first << " over " << rows[j].first;
                }
            EXPECT_EQ(Dropped(*rig.panel), 0) << "parts left out of the layout";
            // The box the workspace gives is as tall as the panel is once laid out at its
            // width (the lines a narrow box stacks make it taller).
            EXPECT_LE(box.bottom, given.bottom + 0.5f);
            // The title keeps clear of the header's buttons, whole or shortened.
            if (rig.panel->titleLabel != nullptr && rig.panel->InfoButton() != nullptr) {
                UIString& title = *rig.panel->titleLabel;
                EXPECT_LT(title.Frame().right, rig.panel->InfoButton()->Frame().left);
                const std::string whole = title.Text(), shown = title.ShownText();
                ExpectWholeOrShortened(whole, shown, w.mayShorten && shown != whole);
            }
            Redraw();
            const PString font =
                w.fontOffset != 0 ? PString::Format("-font%d", w.fontOffset) : PString();
            SavePicture(
                *static_cast<HeadlessWindow*>(rig.panel->Window())->Bitmap(),
                (PString::Format("panel-%02d-%d", type, static_cast<int32_t>(w.width)) + font)
                    .String());
        }
    }
}

// In a box narrower than the default a name too long for its row shortens with "..." to
// fit its column, the whole name kept; the row's slider stays whole inside the box. A title
// too long for the header shortens likewise, clear of the header's buttons, so that the box
// keeps the width given. (At the default width and wider every name and title is whole:
// the test above.)
TEST_F(ModulePanels, InABoxNarrowerThanTheDefaultALongNameShortensWithAnEllipsis) {
    UseTheme();
    const struct {
        int32_t type;
        const char* row;
        float width;
        bool shortened, titleShortened;
    } cases[] = {
        {26, "Max. Difference From Average", UIWorkspace::kMinimumModuleWidth, true, true},
        {26, "Average Decay Rate", 240, true, false},      // Random Decay
        {29, "Shimmer Rate Deviation", 260, true, false},  // Jitter&Shimmer CC
        {29, "Jitter", 260, false, false},
        {29, "Jitter", UIWorkspace::kMinimumModuleWidth, false, true},
        {15, "Resonator Bandwidth", 240, true, false},                 // Resonance CC
        {20, "Gain", UIWorkspace::kMinimumModuleWidth, false, false},  // Gain
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        PanelRig rig(c.type);
        ShowAtModuleWidth(rig, c.width);
        const PRect box = rig.panel->Frame();
        ASSERT_FLOAT_EQ(box.Width(), c.width);
        auto* row = dynamic_cast<UIMIDIParameter*>(rig.panel->ControlOf(c.row));
        ASSERT_NE(row, nullptr);
        const UILabelGroup& label = *row->Label();
        const std::string whole = std::string(c.row) + ":", shown = label.ShownLabel();
        EXPECT_EQ(label.Label(), whole) << "the whole name is kept";
        ExpectWholeOrShortened(whole, shown, c.shortened);
        EXPECT_LE(TextWidth(shown.c_str()), label.Frame().Width()) << shown << " fits its column";
        EXPECT_LE(label.Frame().right, row->AssignButton()->Frame().left);
        const UIMIDISlider& slider = *row->Slider();
        EXPECT_GE(slider.Frame().Width(), slider.MinW()) << "the slider is whole";
        ExpectInside(slider, box, c.row);
        UIString& title = *rig.panel->titleLabel;
        EXPECT_EQ(title.Text(), PartialProcessor::GetTypeName(c.type)) << "the whole title is kept";
        ExpectWholeOrShortened(title.Text(), title.ShownText(), c.titleShortened);
        EXPECT_LT(title.Frame().right, rig.panel->InfoButton()->Frame().left);
        Redraw();
        SavePicture(*static_cast<HeadlessWindow*>(rig.panel->Window())->Bitmap(),
                    PString::Format("panel-narrow-%02d-%d", c.type, static_cast<int32_t>(c.width))
                        .String());
    }
}

void ModulePanels::SetRow(PanelRig& rig, const char* name, double value) {
    UIElement* control = rig.panel->ControlOf(name);
    ASSERT_NE(control, nullptr) << name;
    if (auto* button = dynamic_cast<UIButton*>(control)) {
        const SettingDescription* s = SettingWithChoices(*rig.module, name);
        ASSERT_NE(s, nullptr) << name;
        control = FieldInPopUp(*button, *s);
        ASSERT_NE(control, nullptr) << name << " has no field in its pop-up";
    }
    if (auto* row = dynamic_cast<UIMIDIParameter*>(control)) {
        TypeInSlider(*row->Slider(), PString::Format("%g", value).String());
    } else if (auto* menu = dynamic_cast<UIUniversalControllerT<int32_t>*>(control)) {
        menu->ChooseValue(static_cast<int32_t>(value));
    } else if (auto* ratios = dynamic_cast<UIUniversalControllerT<float>*>(control)) {
        ratios->ChooseValue(static_cast<float>(value));
    } else if (auto* field = dynamic_cast<UIValueSelector<int32_t>*>(Labelled(control))) {
        const int32_t target = static_cast<int32_t>(value);
        for (int32_t i = 0; i < 1000 && field->GetValue() != target; ++i)
            TurnField(*field, field->GetValue() < target ? 1 : -1);
        EXPECT_EQ(field->GetValue(), target) << name;
    } else {
        FAIL() << name << " has a control of another kind";
    }
    rig.panel->ClosePopups();
}

// The rows whose change a listener hears within a second of a held note, set in their
// panels as a user sets them: the sound rendered after it differs from the sound before. A
// row that applies when a note starts is heard on the note struck again.
TEST_F(ModulePanels, EveryAudibleRowChangesTheRenderedSound) {
    struct Case {
        int32_t type;
        const char* row;
        double value;
        // Applied when a note is pressed: the note is struck anew before each measure.
        bool atNoteOn = false;
        // A row set first, so that the case's row has something to act on.
        const char* firstRow = nullptr;
        double firstValue = 0;
    };
    const Case cases[] = {
        {1, "Octave Offset", 2, true},  // Partial Editor
        {9, "PWM Type", 2},             // PWM
        {9, "PWM Duty Cycle", 1},
        {10, "Piano Mode", 1},  // Inharmonicity
        {10, "Inharmonicity", 4},
        {12, "Level 1x (Octave)", 4},  // Octave Filter CC
        {12, "Level 3/2x", 4},
        {13, "Level 1x", 4},  // Harmonic Modifier
        {13, "Level 5x", 4},
        {13, "All Other Levels", 4},
        {14, "Even Harmonics", 4},  // Even/Odd Harmonics Filter
        {14, "Odd Harmonics", 4},
        {15, "Resonator Bandwidth", 200},  // Resonance CC
        {15, "Gain", 30},
        {16, "Pitch Bend", 100},     // Pitch Bend CC
        {17, "Tremolo Depth", 100},  // Tremolo CC
        {18, "Vibrato Depth", 100},  // Vibrato CC
        {19, "Detune", 100},         // Detune
        {19, "Mix", 0},
        {20, "Gain", 36},   // Gain
        {21, "Sine", 100},  // Waveforms
        {21, "Square", 100},
        {21, "Even Harm.", 100},
        {21, "Octaves", 100},
        {21, "Fifths", 100},
        {21, "Harmonics", 2},
        {21, "Wipe Negative Amplitudes", 1, false, "Square", -100},
        {21, "Even Flip Sign", 1, false, "Even Harm.", 100},
        {21, "Odd Flip Sign", 1, false, "Odd Harm.", 100},
        {21, "Randomize Phases", 1, true},
        {21, "Octave Offset", 1, true},
        {22, "Frequency", 200},  // Filter CC
        {22, "Bandwidth", 200},
        {23, "Center Frequency", 200},  // Noise
        {23, "Amplitude", 1},
        {23, "Frequency Mode", 0},
        {23, "Spectrum", 1},
        {23, "Partials", 20},  // a tenth of the default: the level falls by half whatever the draws
        {23, "Randomize Frequencies", 0},
        {26, "Average Decay Rate", 1},  // Random Decay
        {26, "Max. Difference From Average", 1},
        {29, "Jitter", 20},  // Jitter&Shimmer CC
        {29, "Shimmer", 100},
        // Duplicate. The Delay's row is not here: a new delay times the next note, not the
        // one held.
        {30, "Mix", 0},
        {30, "Multiplier", 3},
        {30, "Detune", 2},
        {31, "Compression", 100},   // Compressor
        {33, "Modulator", 20},      // Ring Modulator
        {36, "Ratio (Fc/Fm)", 20},  // FM
        {36, "Index", 50},
        {35, "Octave Offset", -1, true},  // Wave Morpher (its first keyframe, a sine)
    };
    PauseOnTheTestsClock();
    for (const Case& c : cases) {
        SCOPED_TRACE((PartialProcessor::GetTypeName(c.type) + " " + c.row).String());
        PanelRig rig(c.type);
        ShowAtModuleWidth(rig);
        if (c.firstRow != nullptr) SetRow(rig, c.firstRow, c.firstValue);
        HeldSoundMeasure before = rig.HeldSound();
        // The note struck anew without the change: only the row makes the difference.
        if (c.atNoteOn) before = rig.RestruckSound();
        ASSERT_GT(before.level, 1e-4f);
        SetRow(rig, c.row, c.value);
        const HeldSoundMeasure after = c.atNoteOn ? rig.RestruckSound() : rig.HeldSound();
        EXPECT_TRUE(after.DiffersFrom(before)) << before.level << " " << before.crossings << " to "
                                               << after.level << " " << after.crossings;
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
// sliders take what the name column leaves and end together short of the body's right
// edge by the margin the names keep from its left one.
TEST_F(ModulePanels, TheSlidersOfAPanelFillTheBodyAndLineUp) {
    PanelRig rig(22, true);  // Filter CC: Frequency, Bandwidth, Curve
    Show(rig);
    const PRect body = rig.panel->body->Frame();
    float left = -1;
    for (int32_t i = 0; rig.module->Parameter(i) != nullptr; ++i) {
        UIMIDISlider* slider = rig.Slider(rig.module->Parameter(i)->name.String());
        ASSERT_NE(slider, nullptr);
        const PRect f = slider->Frame();
        EXPECT_NEAR(f.right, body.right - 10, 1) << rig.module->Parameter(i)->name.String();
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
