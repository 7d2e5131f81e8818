// The layout groups with rules of their own: the automatic row group, the flow group, the
// tab-stop group and the selector group, each laid out inside a plain vertical parent as
// the layout engine lays out any group.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/groups/UIAutoGroup.h"
#include "ui/widgets/groups/UIHorizontalGroupWithVerticalExpansion.h"
#include "ui/widgets/groups/UISelectorGroup.h"
#include "ui/widgets/groups/UITabulatorGroup.h"

namespace {

// A leaf of fixed size.
UIElement* Item(float w, float h = 20) {
    // Minimum and maximum are equal in both directions, so no layout can stretch or shrink an item
    // and the expected positions below follow from widths and spacings alone.
    return UIElement::UIElementLimits(0, w, w, h, h, 0, 0);
}

// Fixture for layouts without a window: a test builds a group with Hold, fills it, calls LayOut
// with the room it gets and then reads the children's frames.
class Groups : public WidgetTest {
protected:
    // The group under a parent of exactly w x h.
    template <typename G>
    G* Hold(G* group) {
        // The old parent is destroyed here, so a test that calls Hold a second time must be done
        // with its earlier group.
        parent_.reset(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0));
        parent_->AddChild(group);
        return group;
    }
    // Lays the group out in exactly w x h. It may be called repeatedly with other sizes, which is
    // how the tests provoke a new distribution.
    void LayOut(float w, float h) {
        // Equal minimum and maximum pin the parent to the wanted size before the pass, so the
        // content cannot push it wider or taller.
        parent_->SetLimits(w, w, h, h, 0, 0);
        // The parent starts at 0, 0, so the children's frames can be compared with plain offsets.
        parent_->SetFrame(PRect(0, 0, w, h));
        parent_->Relayout(w, h);
    }
    static PRect At(const UIElement* e) { return e->Frame(); }

    // Root of the tree under test and its only owner in the fixture; the pointers the tests keep
    // are borrowed.
    std::unique_ptr<UIElement> parent_;
};

// Appends count items of w x 20 and returns them in the order they were added. The pointers stay
// useful after an automatic group has moved the items into rows of its own, where they are no
// longer direct children.
std::vector<UIElement*> AddItems(UIElement* group, int count, float w = 100) {
    std::vector<UIElement*> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(Item(w));
        group->AddChild(items.back());
    }
    return items;
}

// Six items of 100 with a spacing of 5: three need 310, four need 415, and two need 205. So a
// width of 350 gives rows of three and a width of 300 gives rows of two.
TEST_F(Groups, AutoGroupRebuildsItsRowsOnlyWhenTheDistributionChanges) {
    auto* group = Hold(new UIAutoGroup(350, UIAutoGroup::kKeepOwnWidthLimits));
    group->SetSpacing(5);
    const std::vector<UIElement*> items = AddItems(group, 6);
    // Before the first layout no rows exist, so the height read here is an estimate from the
    // items: 2 * 20 = 40. After the layout the real containers add their spacing, as the minimum
    // height below shows.
    group->ComputeLimits();
    EXPECT_EQ(group->PrefW(), 350) << "the configured width";
    EXPECT_EQ(group->PrefH(), 40) << "two rows of 20, no spacing between rows";

    LayOut(350, 200);
    EXPECT_EQ(group->RowCounts(), (std::vector<int32_t>{3, 3}));
    // The rows stand in a standard vertical group, with its usual spacing between them.
    ASSERT_NE(group->TopContainer(), nullptr);
    // Read from the container instead of written as a number, so the test holds whatever the
    // standard spacing is.
    const float between = group->TopContainer()->Spacing();
    // Each column starts one item and one spacing after the last: 0, 100 + 5, 2 * 105.
    const float lefts[] = {0, 105, 210};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(items[i]).left, lefts[i % 3]);
        EXPECT_EQ(At(items[i]).top, i < 3 ? 0 : 20 + between);
        EXPECT_EQ(At(items[i]).Width(), 100);
    }
    EXPECT_EQ(group->MinH(), 40 + between);

    // Three items need 310 and no longer fit in 300, so the distribution changes and the rows have
    // to be built anew.
    LayOut(300, 200);
    EXPECT_EQ(group->RowCounts(), (std::vector<int32_t>{2, 2, 2}));
    UIElement* built = group->TopContainer();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->CountChildren(), 3);
    // The third row lies below two rows of 20 and two gaps.
    EXPECT_EQ(At(items[4]).top, 40 + 2 * between);
    EXPECT_EQ(At(items[5]).left, 105);

    // The same width keeps the structure: no pass is asked for and nothing is rebuilt.
    EXPECT_FALSE(group->LayoutChildren(300, 60));
    LayOut(300, 200);
    EXPECT_EQ(group->TopContainer(), built);
    // The group's single child is the container; the six items are deeper in the tree.
    EXPECT_EQ(group->CountChildren(), 1);
}

// The same six items with and without the option. Without it the built rows decide the minimum
// width, 3 * 100 + 2 * 5 = 310; with it the items have no say and the minimum stays at 1.
TEST_F(Groups, AutoGroupWithoutItsOwnLimitsIsAsWideAsItsWidestRow) {
    auto* group = Hold(new UIAutoGroup(350, 0));
    group->SetSpacing(5);
    AddItems(group, 6);
    LayOut(350, 200);
    EXPECT_EQ(group->MinW(), 310) << "three items and two spacings";
    auto* own = Hold(new UIAutoGroup(350, UIAutoGroup::kKeepOwnWidthLimits));
    AddItems(own, 6);
    LayOut(350, 200);
    EXPECT_EQ(own->MinW(), 1);
}

TEST_F(Groups, AutoGroupStructures) {
    // One row sits directly under the group.
    auto* single = Hold(new UIAutoGroup(350, 0));
    AddItems(single, 3);
    LayOut(350, 100);
    ASSERT_NE(single->TopContainer(), nullptr);
    // The top container is the row itself here, with no vertical group around it, so code that
    // walks the structure must expect both shapes.
    EXPECT_EQ(single->TopContainer()->GroupType(), UI_HORIZONTAL);
    EXPECT_EQ(single->TopContainer()->CountChildren(), 3);

    // Padding the last row: seven items, three a row, give 3 + 3 + 1 and two spacers, so the
    // last item stays in the first column.
    auto* padded = Hold(new UIAutoGroup(320, UIAutoGroup::kPadLastRow));
    padded->SetSpacing(5);
    const std::vector<UIElement*> items = AddItems(padded, 7);
    LayOut(320, 200);
    EXPECT_EQ(padded->RowCounts(), (std::vector<int32_t>{3, 3, 1}));
    // The item's parent is the generated row, which gives access to the spacers beside it: one
    // item and two spacers make three children.
    const UIElement* last = items[6]->Parent();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->CountChildren(), 3);
    EXPECT_EQ(At(items[6]).left, 0);
    // The second spacer stands in the third column, at 2 * (100 + 5) = 210.
    EXPECT_EQ(At(last->ChildAt(2)).left, 210) << "the spacers take the items' places";
    // Packing again finds the same seven items: the spacers are not counted.
    LayOut(320, 200);
    EXPECT_EQ(padded->RowCounts(), (std::vector<int32_t>{3, 3, 1}));

    // An element named like the generated containers is taken for one: its children are
    // packed in its place and it goes with the old structure.
    auto* named = Hold(new UIAutoGroup(350, 0));
    UIElement* impostor = UIElement::UIElementGroup(UI_HORIZONTAL, "UIAutoGroup", 0, 0);
    AddItems(impostor, 2);
    named->AddChild(impostor);
    AddItems(named, 1);
    // The watcher has to be set up before the layout, because the layout destroys the impostor.
    // Afterwards only the watcher may be asked, as the pointer itself is dead.
    const UIElementWatcher watch(impostor);
    LayOut(350, 100);
    // Two items from the impostor and one added directly share a single row: 3 * 100 fits in 350.
    EXPECT_EQ(named->RowCounts(), (std::vector<int32_t>{3}));
    EXPECT_FALSE(watch.Alive());
}

TEST_F(Groups, FlowGroupWrapsIntoLines) {
    struct Case {
        const char* what;
        int32_t options;
        std::vector<float> widths;
        std::vector<PPoint> places;
        // Lines of 20 with a spacing of 5 between them: three lines give 3 * 20 + 2 * 5 = 70, two
        // give 45.
        float height;
    };
    // All cases wrap at 300. In the first, two items end at 205 and a third would end at 310, so
    // it starts a line. In the loose case three items end at 230 and the fourth would end at 335.
    // In pairs, the second label would fit but its control would not, so both move down together.
    // An item of 400 fits nowhere and gets a line to itself.
    const Case cases[] = {
        {"five of 100",
         0,
         {100, 100, 100, 100, 100},
         {{0, 0}, {105, 0}, {0, 25}, {105, 25}, {0, 50}},
         70},
        {"labels and controls, loose",
         0,
         {60, 100, 60, 100},
         {{0, 0}, {65, 0}, {170, 0}, {0, 25}},
         45},
        {"labels and controls in pairs",
         UIHorizontalGroupWithVerticalExpansion::kKeepPairs,
         {60, 100, 60, 100},
         {{0, 0}, {65, 0}, {0, 25}, {65, 25}},
         45},
        {"one too wide stays on its line", 0, {400, 100}, {{0, 0}, {0, 25}}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* flow = Hold(new UIHorizontalGroupWithVerticalExpansion(300, c.options));
        flow->SetSpacing(5);
        std::vector<UIElement*> kids;
        for (float w : c.widths) {
            kids.push_back(Item(w));
            flow->AddChild(kids.back());
        }
        LayOut(300, 200);
        for (size_t i = 0; i < kids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(At(kids[i]).left, c.places[i].x);
            EXPECT_EQ(At(kids[i]).top, c.places[i].y);
        }
        // Minimum, maximum and preferred height agree, because the height follows from the
        // wrapping at the given width. The parent's 200 therefore leave the group's own frame at
        // that height.
        EXPECT_EQ(flow->MinH(), c.height);
        EXPECT_EQ(flow->MaxH(), c.height);
        EXPECT_EQ(flow->PrefH(), c.height);
        EXPECT_EQ(At(flow).Height(), c.height);
    }
}

TEST_F(Groups, FlowGroupCountsItsTopMarginAndSkipsHiddenChildren) {
    auto* flow = Hold(new UIHorizontalGroupWithVerticalExpansion(300, 0));
    flow->SetSpacing(5);
    flow->SetMargins(0, 3, 0, 0);
    std::vector<UIElement*> kids = AddItems(flow, 5);
    LayOut(300, 200);
    // 3 * 20 + 2 * 5 + 3 = 73. The margin also shifts each line down, so the third starts at 3 + 2
    // * 25 = 53.
    EXPECT_EQ(flow->PrefH(), 73) << "three lines, two spacings and the top margin";
    EXPECT_EQ(At(kids[4]).top, 53);

    // The flag is or-ed in so the child's other flags survive. With this child out, four items
    // make two lines of two: 2 * 20 + 5 + 3 = 48.
    kids[1]->SetFlags(kids[1]->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    kids[1]->Hide();
    // The first pass left a preferred height of 73. It is reset before the next pass so that the
    // new lines decide the value.
    flow->SetPreferredSize(-1, -1);
    LayOut(300, 200);
    EXPECT_EQ(At(kids[2]).left, 105) << "the hidden child leaves no gap";
    EXPECT_EQ(flow->PrefH(), 48);
}

// A child's cell runs from its own stop to the next stop less the spacing, and the last cell runs
// to the right edge. Stops at 0, 100 and 250 in a width of 400 give 0 to 95, 100 to 245 and 250 to
// 400.
TEST_F(Groups, TabStopsMakeTheCells) {
    auto* tabs = Hold(new UITabulatorGroup());
    tabs->SetSpacing(5);
    for (int32_t stop : {0, 100, 250}) tabs->AddTabStop(stop);
    // The three children differ in height only: a is fixed at 30, b is fixed at 10 and aligned to
    // the bottom, c may be 10 to 40.
    UIElement* a = UIElement::UIElementLimits(0, 10, UI_UNBOUNDED, 30, 30, 0, 0);
    UIElement* b = UIElement::UIElementLimits(0, 10, UI_UNBOUNDED, 10, 10, UI_NO_RESIZE, 1);
    UIElement* c = UIElement::UIElementLimits(0, 10, UI_UNBOUNDED, 10, 40, 0, 0.5f);
    tabs->AddChild(a);
    tabs->AddChild(b);
    // Limits are computed while the third stop still has no child, a state the group has to cope
    // with. The results are 250 + 5 = 255 for the minimum and 250 + 200 + 5 = 455 for the
    // preferred width.
    EXPECT_NO_FATAL_FAILURE(tabs->ComputeLimits());
    EXPECT_EQ(tabs->MinW(), 255) << "the last stop and one spacing";
    EXPECT_EQ(tabs->MaxW(), UI_UNBOUNDED) << "fewer children than stops: unbounded";
    EXPECT_EQ(tabs->PrefW(), 455) << "the last stop and 200";
    tabs->AddChild(c);
    LayOut(400, 30);
    EXPECT_EQ(At(a), PRect(0, 0, 95, 30));
    EXPECT_EQ(At(b).left, 100);
    EXPECT_EQ(At(b).right, 245);
    // 30 - 10 = 20 is the top that puts the lower edge of b on the lower edge of the cell.
    EXPECT_EQ(At(b).top, 20) << "fixed height 10, aligned to the bottom of 30";
    EXPECT_EQ(At(c), PRect(250, 0, 400, 30)) << "to the right edge; the room caps its height";
    tabs->SetPreferredSize(-1, -1);
    tabs->ComputeLimits();
    EXPECT_EQ(tabs->MaxW(), UI_UNBOUNDED) << "250 + the third child's maximum + spacings, capped";
    // The tallest minimum among the children counts, here the 30 of a.
    EXPECT_EQ(tabs->MinH(), 30);

    // Without stops nothing is placed.
    auto* bare = Hold(new UITabulatorGroup());
    UIElement* lone = Item(50);
    bare->AddChild(lone);
    LayOut(200, 20);
    // The child keeps the frame it had before the pass, although it asks for a width of 50.
    EXPECT_EQ(At(lone), PRect(0, 0, 1, 1));
}

TEST_F(Groups, SelectorGroupShowsOneChild) {
    auto* selector = Hold(new UISelectorGroup());
    std::vector<UIElement*> pages;
    for (float minimum : {50.0f, 80.0f, 20.0f}) {
        pages.push_back(UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0));
        pages.back()->SetLimits(minimum, UI_UNBOUNDED, minimum, UI_UNBOUNDED, 0, 0);
        selector->AddChild(pages.back());
    }
    // Adding children selects none of them; a selection has to be made explicitly.
    EXPECT_EQ(selector->SelectedIndex(), -1);
    selector->SelectIndex(1);
    EXPECT_EQ(selector->SelectedIndex(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i]->HideCount() > 0, i != 1) << i;
    selector->SelectElement(pages[2]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i]->HideCount() > 0, i != 2) << i;
    // Hiding is counted, so a second hide would need a second show. Each switch must hide the old
    // page once for one show to bring it back.
    EXPECT_EQ(pages[1]->HideCount(), 1) << "hidden once, not twice";
    selector->SelectIndex(7);
    EXPECT_EQ(selector->SelectedIndex(), 2) << "no such child: nothing changes";

    selector->SelectIndex(1);
    LayOut(200, 100);
    EXPECT_EQ(selector->MinW(), 80) << "the shown child's limits";
    EXPECT_EQ(At(pages[1]), PRect(0, 0, 200, 100));

    // Removing the shown child clears the selection instead of passing it to a neighbour, and with
    // nothing selected the layout has nothing to do.
    selector->RemoveAt(1);
    EXPECT_EQ(selector->SelectedIndex(), -1);
    EXPECT_EQ(selector->CountChildren(), 2);
    EXPECT_FALSE(selector->LayoutChildren(200, 100));
}

TEST_F(Groups, AnEmptySelectorGroupPaintsTheWindowBackground) {
    UseTheme();
    PBufferWindow buffer(PRect(0, 0, 40, 20), 4);
    // A colour of the test's own fills the buffer first, so a pixel that still has it was not
    // painted.
    buffer.FillRect(PRect(0, 0, 40, 20), 0, 0xff123456);
    UISelectorGroup selector;
    // The selector covers only the left half of the buffer: the point 5, 5 lies inside it and 25,
    // 5 outside.
    selector.SetFrame(PRect(0, 0, 20, 20));
    selector.AddChild(Item(10));
    selector.Render(&buffer);
    EXPECT_EQ(buffer.GetPixel(PPoint(5, 5)), 0xff123456u) << "a group with children paints nothing";
    selector.RemoveAt(0);
    selector.Render(&buffer);
    EXPECT_EQ(buffer.GetPixel(PPoint(5, 5)), ResolveWidgetColor(0xf00000, 0));
    EXPECT_EQ(buffer.GetPixel(PPoint(25, 5)), 0xff123456u);
}

}  // namespace
