// The curve editor's context menu: its entries by value and axis kind, what a right-click
// on a segment opens, the entries' actions on the curve (phase ramps over the shared full
// cycle, the segment type), and the random section, whose controls stay disabled and
// rebuild nothing while random values are off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/attributes/DataItem.h"
#include "tests/editor/curves/curve/CurveEditorKit.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

// Adds to the curve editor's fixture two ways of getting the menu: Menu() builds it directly and
// keeps it, OpenMenu() goes through a right-click and leaves it in a window layer.
class CurveContextMenu : public CurveEditorTest {
protected:
    // The menu goes first, because its links and controls act on the editor and the curve that the
    // base class then tears down.
    void TearDown() override {
        menu_.reset();
        CurveEditorTest::TearDown();
    }
    // The menu of segment 1, kept by the test (it is shown in no window).
    UIElement* Menu() {
        // Segment 1 must exist, as its point is dereferenced. The previous menu is destroyed once
        // the new one is built, so element pointers taken from an earlier call must not be used
        // after this one.
        menu_.reset(editor_->GenerateCurveContextMenu(*curve_.GetPoint(1), 1));
        return menu_.get();
    }
    template <typename T>
    static void Find(UIElement* e, std::vector<T*>& out) {
        // Derived classes match too. A match is added before its children, so results come in tree
        // order; tests that use front() or an index depend on this.
        if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        for (UIElement* child : e->Children()) Find(child, out);
    }
    template <typename T>
    static std::vector<T*> All(UIElement* e) {
        std::vector<T*> out;
        Find(e, out);
        return out;
    }
    static std::vector<std::string> LinkTexts(UIElement* menu) {
        std::vector<std::string> texts;
        for (UIURLString* link : All<UIURLString>(menu)) texts.emplace_back(link->Text());
        return texts;
    }
    // The menu a right-click on segment 1 opens in the window, laid out in its layer.
    UIElement* OpenMenu() {
        // Returns null if the click opened no layer, which callers have to check. Otherwise the
        // result is the topmost layer.
        W().ShowWindow();
        Click(AtValue(300, 0.05f), 0, 1, 2);
        if (W().CountLayers() == 0) return nullptr;
        return W().GetLayer(W().TopLayerID(), nullptr, nullptr, nullptr);
    }
    static PPoint Centre(UIElement* e) {
        const PRect f = e->Frame();
        return PPoint((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    }
    // Presses the first link whose text matches exactly. A missing link is recorded as a failure,
    // but the calling test goes on.
    static void ClickLink(UIElement* menu, const char* text) {
        for (UIURLString* link : All<UIURLString>(menu))
            if (std::string(link->Text()) == text) {
                link->MouseDown(link->Frame().LeftTop(), 1, 1, 0);
                return;
            }
        ADD_FAILURE() << "no link " << text;
    }

    std::unique_ptr<UIElement> menu_;
};

TEST_F(CurveContextMenu, EntriesFollowTheValueAndAxisKinds) {
    const std::vector<std::string> plain = {"Remove All Envelope Points",
                                            "Clicked Curve: Change Curve Type",
                                            "Clicked Curve: Set To Linear"};
    const std::vector<std::string> phase = {
        "Remove All Envelope Points", "Make Increasing Phases", "/ Decreasing Phases",
        "Clicked Curve: Change Curve Type", "Clicked Curve: Set To Linear"};
    struct Case {
        const char* what;
        int32_t valueKind;
        int32_t xKind;
        std::vector<std::string> links;
        // Phase over harmonics has all four. Phase over log Hz keeps just the full cycle, as there
        // is no random section, and a percentage over linear Hz has the three random ones without
        // the cycle.
        size_t selectors;  // the full cycle, then amount, density and damping
        bool random;
    };
    const Case cases[] = {
        {"phase over harmonics", kCurvePhase, kAxisHarmonics, phase, 4, true},
        {"phase over log Hz", kCurvePhase, kAxisLog10, phase, 1, false},
        {"percent over linear Hz", kCurvePercentage, kAxisLinearHz, plain, 3, true},
        {"Hz over time", kCurveFrequency, kAxisTime, plain, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        editor_->valueKind = c.valueKind;
        editor_->xKind = c.xKind;
        UIElement* menu = Menu();
        EXPECT_EQ(LinkTexts(menu), c.links);
        // Density is a whole-number selector and the others are float ones, so both types are
        // counted: 3 + 1 for phase over harmonics.
        EXPECT_EQ(
            All<UIValueSelector<float>>(menu).size() + All<UIValueSelector<int32_t>>(menu).size(),
            c.selectors);
        EXPECT_EQ(All<UICheckBox>(menu).size(), c.random ? 1u : 0u);
    }
}

TEST_F(CurveContextMenu, ARightClickOnASegmentOpensTheMenuAndCtrlStraightensIt) {
    Build();
    // Any shape other than 1 will do, so that the reset is visible.
    curve_.GetPoint(1)->shape = 2;
    W().ShowWindow();
    const PPoint between = AtValue(300, 0.05f);
    // The Ctrl click comes first, while no layer is open, so the count of 0 shows that it opened
    // no menu of its own.
    Click(between, kCtrl, 1, 2);
    EXPECT_EQ(curve_.GetPoint(1)->shape, 1.0f) << "Ctrl resets the segment";
    EXPECT_EQ(W().CountLayers(), 0);
    Click(between, 0, 1, 2);
    ASSERT_EQ(W().CountLayers(), 1);
    UIElement* layer = W().GetLayer(W().TopLayerID(), nullptr, nullptr, nullptr);
    EXPECT_FALSE(All<UIURLString>(layer).empty());
}

TEST_F(CurveContextMenu, PhaseRampsUseTheSharedFullCycle) {
    Build();
    editor_->valueKind = kCurvePhase;
    editor_->xKind = kAxisHarmonics;
    // The item is shared by the menus instead of belonging to one, so its starting value is set
    // here and not assumed. Building the menu is what checks it against the axis range.
    UICurveEditor::FullCycleItem()->SetFloat(2500);  // left by a menu on the Hz axis
    UIElement* menu = Menu();
    // Points into the menu kept by the fixture, so it is valid until the next call of Menu().
    auto* cycle = All<UIValueSelector<float>>(menu).front();
    EXPECT_EQ(UICurveEditor::FullCycleItem()->AsFloat(), 8) << "out of range: the default";
    EXPECT_STREQ(cycle->GetLabel(), "8.00 harmonics");
    ClickLink(menu, "Make Increasing Phases");
    // Each full cycle ends in two points at the same x, the first at 1 and the second at 0, which
    // makes the drop vertical. With a cycle of 8 there are 62 ends, as 62 * 8 = 496, and the
    // curve's first point makes 125 in all.
    ASSERT_EQ(curve_.CountPoints(), 1 + 2 * 62) << "two points at each of 8, 16 .. 496";
    EXPECT_FLOAT_EQ(curve_.GetPoint(1)->x, 8);
    EXPECT_FLOAT_EQ(curve_.GetPoint(2)->x, 8);
    EXPECT_FLOAT_EQ(curve_.GetPoint(curve_.CountPoints() - 1)->x, 496);
    EXPECT_EQ(curve_.GetPoint(1)->value, 1);
    EXPECT_EQ(curve_.GetPoint(2)->value, 0);

    cycle->SetValue(50);  // what the selector writes when the user changes it
    ClickLink(menu, "/ Decreasing Phases");
    // The new ramps replace the old ones instead of adding to them: nine ends, 19 points. The
    // values are mirrored, starting at 1 and reaching 0 at the first end.
    ASSERT_EQ(curve_.CountPoints(), 1 + 2 * 9) << "50 .. 450";
    EXPECT_EQ(curve_.GetPoint(0)->value, 1);
    EXPECT_EQ(curve_.GetPoint(1)->value, 0);

    editor_->xKind = kAxisLinearHz;
    // Called for its effect on the shared item; the menu itself is not looked at.
    Menu();
    EXPECT_EQ(UICurveEditor::FullCycleItem()->AsFloat(), 500) << "50 is below the Hz range";
    editor_->xKind = kAxisHarmonics;
    UICurveEditor::FullCycleItem()->SetFloat(12.5f);
    Menu();
    EXPECT_EQ(UICurveEditor::FullCycleItem()->AsFloat(), 12.5f) << "kept between menus";
}

TEST_F(CurveContextMenu, TheClickedSegmentsTypeSwapsOnlyForPowerAndSCurve) {
    struct Case {
        int32_t before, after;
    };
    // Power and S-curve change into each other, while a type outside that pair has to stay as it
    // is.
    for (const Case& c : {Case{kCurvePower, kCurveSCurve}, Case{kCurveSCurve, kCurvePower},
                          Case{kCurveSincRise, kCurveSincRise}}) {
        SCOPED_TRACE(c.before);
        Build();
        curve_.GetPoint(1)->type = c.before;
        curve_.GetPoint(1)->shape = 3;
        UIElement* menu = Menu();
        ClickLink(menu, "Clicked Curve: Change Curve Type");
        EXPECT_EQ(curve_.GetPoint(1)->type, c.after);
        EXPECT_EQ(curve_.GetPoint(0)->type, kCurvePower) << "only the clicked segment";
        ClickLink(menu, "Clicked Curve: Set To Linear");
        EXPECT_EQ(curve_.GetPoint(1)->shape, 1.0f);
    }
    Build();
    UIElement* menu = Menu();
    ClickLink(menu, "Remove All Envelope Points");
    EXPECT_EQ(curve_.CountPoints(), 1);
    // The menu was built while segment 1 existed and still refers to it, so the action has to cope
    // with an index the curve no longer has.
    ClickLink(menu, "Clicked Curve: Change Curve Type");  // its segment is gone: no fault
    EXPECT_EQ(curve_.CountPoints(), 1);
}

TEST_F(CurveContextMenu, RandomControlsAreDisabledAndInertWhileUnchecked) {
    UseTheme();
    Build();
    editor_->valueKind = kCurvePercentage;
    curve_.SetRandomResolution(20000);  // outside the Hz range: the menu starts it at 500
    UIElement* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(curve_.randomDensity, 500);
    UICheckBox* check = All<UICheckBox>(menu).front();
    // In tree order the float selectors are the amount and then the damping; the density is found
    // separately by its whole-number type.
    auto floats = All<UIValueSelector<float>>(menu);
    ASSERT_EQ(floats.size(), 2u);
    UIValueSelector<float>* amount = floats[0];
    UIValueSelector<int32_t>* density = All<UIValueSelector<int32_t>>(menu).front();
    std::vector<UIElement*> controls = {amount, density, floats[1]};
    for (UIButton* b : All<UIButton>(menu))
        if (std::string(b->GetLabel()) == "New Random Seed") controls.push_back(b);
    // Three selectors and the seed button. The count also guards controls[3] below, which is cast
    // to a button.
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(check->GetState(), 0);
    for (UIElement* c : controls) EXPECT_FALSE(c->IsEnabled());
    Redraw();
    SavePicture(*W().Bitmap(), "CurveContextMenuRandomOff");

    // The wheel event is sent straight to the disabled selector. The amount may change, but the
    // table of random values has to stay empty until the box is checked.
    amount->MouseWheel(Centre(amount), 1, 0);
    EXPECT_GT(curve_.randomAmount, 0) << "the amount is stored";
    EXPECT_EQ(curve_.randomTable.Count(), 0) << "but nothing is built while unchecked";

    check->MouseDown(Centre(check), 1, 1, 0);
    EXPECT_TRUE(curve_.randomEnabled);
    // Checking the box builds the values, one every 500 from 0 to 1000 inclusive: 1000 / 500 + 1 =
    // 3.
    EXPECT_EQ(curve_.randomCount, 1000 / 500 + 1);
    for (UIElement* c : controls) EXPECT_TRUE(c->IsEnabled());
    // Taken before the click, since the button replaces the seed in the curve itself.
    const uint64_t seed = curve_.seed0;
    static_cast<UIButton*>(controls[3])->Click(1);
    EXPECT_NE(curve_.seed0, seed) << "a new seed";

    check->MouseDown(Centre(check), 1, 1, 0);
    EXPECT_FALSE(curve_.randomEnabled);
    for (UIElement* c : controls) EXPECT_FALSE(c->IsEnabled());

    // Closes the window's menu before another is made. The elements found in it are not used from
    // here on, and menu is then set to one that the fixture owns.
    W().CloseLayer(W().TopLayerID(), true, false);
    // A menu opened on a curve with random values on shows them checked and enabled, in
    // the unit of the value kind.
    editor_->EnableRandomValues(true);
    // Stored as a fraction and shown in percent: 0.25 becomes "25.00 %".
    curve_.randomAmount = 0.25f;
    menu = Menu();
    EXPECT_EQ(All<UICheckBox>(menu).front()->GetState(), 1);
    EXPECT_STREQ(All<UIValueSelector<float>>(menu).front()->GetLabel(), "25.00 %");
    EXPECT_TRUE(All<UIValueSelector<float>>(menu).front()->IsEnabled());
}

}  // namespace
