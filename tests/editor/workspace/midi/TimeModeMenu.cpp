// The timeline parameter's control block: the decay rate timeline (its row in the table, not
// its name) never offers "here"; elsewhere "here" assigns a new Passing Time controller as
// automation and lights the row's button; an assigned timeline shows only its row and the
// first hint.

#include "editor/workspace/midi/TimeModeMenu.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/model/ParameterDescription.h"
#include "engine/processors/envelopes/Decay.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"
#include "ui/widgets/UIButton.h"

namespace {

class TimeModeMenu : public WidgetTest {
protected:
    // Outlives the window: the rows leave the sound's roster before the sound goes.
    PanelRig& Rig(int32_t type) {
        rig_ = std::make_unique<PanelRig>(type);
        return *rig_;
    }
    std::unique_ptr<PanelRig> rig_;
};

// The block's hint lines (its second child).
UIElement* Hints(UIElement* block) {
    return block->ChildAt(1);
}

UIURLString* HereLink(UIElement* block) {
    for (UIElement* line : Hints(block)->Children())
        for (UIElement* part : line->Children())
            if (auto* link = dynamic_cast<UIURLString*>(part)) return link;
    return nullptr;
}

TEST_F(TimeModeMenu, TheDecayRateTimelineNeverOffersHere) {
    PanelRig& rig = Rig(25);  // Decay
    MIDIParameter& timeline = static_cast<Decay*>(rig.module)->timeline;
    Window(500, 200);
    UIElement* block =
        Place(CreateTimeModeMenuGeneric(rig.module, 1, &timeline), PRect(0, 0, 500, 200));
    EXPECT_EQ(HereLink(block), nullptr);
    EXPECT_EQ(Hints(block)->CountChildren(), 2);
    timeline.AddController(1, 0);
    UIElement* assigned =
        Place(CreateTimeModeMenuGeneric(rig.module, 1, &timeline), PRect(0, 0, 500, 200));
    EXPECT_EQ(Hints(assigned)->CountChildren(), 1);
}

// The table's row decides, not the name: a parameter of that name that the processor does
// not list is driven as any other timeline.
TEST_F(TimeModeMenu, OnlyTheRowOfTheTableKeepsHereAway) {
    PanelRig& rig = Rig(25);  // Decay
    MIDIParameter loose(ParameterDescription{.name = "Decay Rate Timeline", .max = 100});
    Window(500, 200);
    UIElement* block =
        Place(CreateTimeModeMenuGeneric(rig.module, 1, &loose), PRect(0, 0, 500, 200));
    EXPECT_NE(HereLink(block), nullptr);
    EXPECT_EQ(Hints(block)->CountChildren(), 4);
}

TEST_F(TimeModeMenu, HereAssignsPassingTimeAsAutomationAndLightsTheButton) {
    PanelRig& rig = Rig(35);  // Wave Morpher
    MIDIParameter* timeline = nullptr;
    for (int32_t i = 0; rig.module->Parameter(i) != nullptr; ++i)
        if (rig.module->Parameter(i)->name == "Wave Morpher Timeline")
            timeline = rig.module->Parameter(i);
    ASSERT_NE(timeline, nullptr);
    Window(500, 200);
    UIElement* block =
        Place(CreateTimeModeMenuGeneric(rig.module, 1, timeline), PRect(0, 0, 500, 200));
    auto* row = dynamic_cast<UIMIDIParameter*>(block->ChildAt(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->AssignButton()->GetState(), 0);
    ASSERT_EQ(Hints(block)->CountChildren(), 4);
    UIURLString* here = HereLink(block);
    ASSERT_NE(here, nullptr);
    ASSERT_TRUE(here->Window()->LockWindow());
    // The press runs the link; the link is among the lines it removes.
    here->MouseDown(here->Frame().Center(), 1, 1, 0);
    Root()->Window()->UnlockWindow();
    ASSERT_EQ(timeline->CountControllers(), 1);
    const MIDIControllerInfo& info = *timeline->ControllerAt(0);
    EXPECT_EQ(info.source, 254);
    VirtualControllerRoster* roster = rig.module->GetVirtualControllerRoster();
    ASSERT_NE(roster, nullptr);
    VirtualControllerInstance* controller = roster->FindInstance(info.controllerId);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->type, 4) << "Passing Time";
    controller->Release();
    EXPECT_EQ(row->AssignButton()->GetState(), 1);
    int shown = 0;
    for (UIElement* line : Hints(block)->Children()) shown += !line->IsHidden();
    EXPECT_EQ(shown, 1) << "the first hint alone";
    UIElement* line = CreateTimeModeMenuGeneric(rig.module, kTargetNotEditable, timeline);
    EXPECT_EQ(line->CountChildren(), 0) << "a target that cannot be edited is one line";
    delete line;
}

}  // namespace
