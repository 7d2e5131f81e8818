// The layout engine: limits bottom-up, proportional and weighted sharing, fixed and tab-stop
// children, removable children, layout rules, matrices and repeated passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ui/core/element/UIElement.h"

namespace {

// A leaf whose own size is given: what a label or button reports after measuring itself.
class SizedLeaf : public UIElement {
public:
    // Height runs from 0 to unbounded. The weight may also be one of the special values, such as
    // UI_NO_RESIZE or UI_TAB_STOP.
    SizedLeaf(float prefW, float prefH, float weight = 0, float minW = 0, float maxW = UI_UNBOUNDED)
        : UIElement(PRect(0, 0, 1, 1), nullptr, 0, minW, maxW, 0, UI_UNBOUNDED, weight, 0),
          w_(prefW),
          h_(prefH) {}
    void ComputeOwnSize() override {
        // The preferred size is set afresh before the rules run. Without this, a rule that adds to
        // the preferred width would build on its own result with each measuring: 85, then 90, and
        // so on.
        SetPreferredSize(w_, h_);
        ApplyLayoutRules();
    }

private:
    float w_, h_;
};

struct Child {
    // Leaving out the last two values gives a child that may take any width.
    float prefW, prefH, weight, minW = 0, maxW = UI_UNBOUNDED;
};

// The group owns the leaves it is given, so deleting the group is enough.
UIElement* Group(int32_t type, const std::vector<Child>& children, float spacing = 0) {
    UIElement* g = UIElement::UIElementGroup(type, "g", 0, 0);
    g->SetSpacing(spacing);
    for (const Child& c : children)
        g->AddChild(new SizedLeaf(c.prefW, c.prefH, c.weight, c.minW, c.maxW));
    return g;
}

std::vector<PRect> Frames(const UIElement* g) {
    std::vector<PRect> out;
    for (int i = 0; i < g->CountChildren(); ++i) out.push_back(g->ChildAt(i)->Frame());
    return out;
}

void ExpectFrames(const UIElement* g, const std::vector<PRect>& expected) {
    std::vector<PRect> got = Frames(g);
    // Stops this helper when the counts differ, so the loop cannot read past the end of the
    // expected list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].left, expected[i].left) << "child " << i;
        EXPECT_EQ(got[i].top, expected[i].top) << "child " << i;
        EXPECT_EQ(got[i].right, expected[i].right) << "child " << i;
        EXPECT_EQ(got[i].bottom, expected[i].bottom) << "child " << i;
    }
}

struct AxisCase {
    const char* what;
    int32_t type;
    std::vector<Child> children;
    float spacing, w, h;
    std::vector<float> axes;  // child sizes along the group axis
};

TEST(ElementLayout, SharesTheGroupAxis) {
    // Proportional children share by preferred size: three of 100 in a length of 200 get 66.67
    // each, which is 66 across and 67 down. A share outside a child's limits is replaced by the
    // limit and the others divide the rest: a minimum of 100 leaves 100 for two children, 50 each,
    // and a maximum of 20 leaves 180 for the other.
    const AxisCase cases[] = {
        {"proportional, horizontal floors",
         UI_HORIZONTAL,
         {{100, 10, 0}, {100, 10, 0}, {100, 10, 0}},
         0,
         200,
         10,
         {66, 66, 66}},
        {"proportional, vertical rounds",
         UI_VERTICAL,
         {{10, 100, 0}, {10, 100, 0}, {10, 100, 0}},
         0,
         10,
         200,
         {67, 67, 67}},
        {"share below minimum takes the minimum",
         UI_HORIZONTAL,
         {{100, 10, 0, 100}, {100, 10, 0}, {100, 10, 0}},
         0,
         200,
         10,
         {100, 50, 50}},
        {"share above maximum takes the maximum",
         UI_HORIZONTAL,
         {{100, 10, 0, 0, 20}, {100, 10, 0}},
         0,
         200,
         10,
         {20, 180}},
        {"weights share what is left",
         UI_HORIZONTAL,
         {{10, 10, 1}, {10, 10, 3}},
         0,
         400,
         10,
         {100, 300}},
        {"weights after a fixed child",
         UI_HORIZONTAL,
         {{40, 10, UI_NO_RESIZE}, {10, 10, 1}, {10, 10, 1}},
         0,
         240,
         10,
         {40, 100, 100}},
        // The weighted child's preferred size counts in the proportional sum on both axes;
        // only the vertical procedure gives weights what the proportional children left.
        {"vertical weights share after proportional children",
         UI_VERTICAL,
         {{10, 100, 0}, {10, 10, 1}},
         0,
         10,
         300,
         {273, 27}},
        {"horizontal weights share the space before proportional children",
         UI_HORIZONTAL,
         {{100, 10, 0}, {10, 10, 1}},
         0,
         300,
         10,
         {272, 300}},
        {"leaf with weight -1 is sized like weight 0",
         UI_HORIZONTAL,
         {{100, 10, -1}, {100, 10, 0}},
         0,
         300,
         10,
         {150, 150}},
        {"tab-stop leaf in a vertical group is sized like weight 0",
         UI_VERTICAL,
         {{10, 100, UI_TAB_STOP}, {10, 100, 0}},
         0,
         10,
         100,
         {50, 50}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.what);
        UIElement* g = Group(c.type, c.children, c.spacing);
        // In the two mixed cases the proportional child gets 300 x 100 / 110 = 272.7. The vertical
        // group rounds this to 273 and leaves 27 for the weighted child. The horizontal group
        // floors it to 272 and still gives the weighted child the full 300, so the two overlap the
        // group's width together.
        g->Relayout(c.w, c.h);
        // Also guards the index into the expected sizes below.
        ASSERT_EQ(g->CountChildren(), static_cast<int>(c.axes.size()));
        for (int i = 0; i < g->CountChildren(); ++i) {
            PRect f = g->ChildAt(i)->Frame();
            EXPECT_EQ(c.type == UI_HORIZONTAL ? f.Width() : f.Height(),
                      c.axes[static_cast<size_t>(i)])
                << i;
        }
        delete g;
    }
}

TEST(ElementLayout, PlacesChildrenAfterMarginsAndSpacing) {
    UIElement* g = Group(UI_HORIZONTAL, {{50, 20, 0}, {100, 20, 0}, {150, 20, 0}}, 5);
    g->SetMargins(10, 4, 10, 6);
    g->Relayout(300, 40);
    // Of 300, the side margins take 20 and two gaps take 10. The remaining 270 is shared 50 : 100
    // : 150 as 45, 90 and 135, with 5 between neighbours. Across, 40 less margins of 4 and 6
    // leaves 4 to 34.
    ExpectFrames(g, {{10, 4, 55, 34}, {60, 4, 150, 34}, {155, 4, 290, 34}});
    delete g;
}

TEST(ElementLayout, FixedChildKeepsItsSizeAndSitsByOrtho) {
    UIElement* g = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    g->SetSpacing(0);
    g->AddChild(new SizedLeaf(100, 10));
    UIElement* fixed = new SizedLeaf(30, 20, UI_NO_RESIZE);
    // A limit of -1 keeps the present value, so this changes only the weight and the position
    // across the group. With 0.5 the child is centred: (60 - 20) / 2 = 20 from the top.
    fixed->SetLimits(-1, -1, -1, -1, UI_NO_RESIZE, 0.5f);
    g->AddChild(fixed);
    g->Relayout(200, 60);
    EXPECT_EQ(fixed->Frame().Width(), 30);
    EXPECT_EQ(fixed->Frame().Height(), 20);
    EXPECT_EQ(fixed->Frame().top, 20);
    // The fixed child's 30 is taken off the 200 before the rest is shared out.
    EXPECT_EQ(g->ChildAt(0)->Frame().Width(), 170);
    delete g;
}

TEST(ElementLayout, TabStopChildReachesItsOwnSpacing) {
    UIElement* g = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    g->SetSpacing(5);
    g->AddChild(new SizedLeaf(40, 10, UI_NO_RESIZE));
    UIElement* tab = new SizedLeaf(10, 10, UI_TAB_STOP);
    // For a tab-stop child this is a position in the group, the place where the next child starts,
    // and not a gap.
    tab->SetSpacing(100);
    g->AddChild(tab);
    g->AddChild(new SizedLeaf(20, 10, UI_NO_RESIZE));
    g->Relayout(300, 10);
    EXPECT_EQ(tab->Frame().left, 45);
    // It starts at 40 + 5 = 45 and ends one gap before the stop, at 95, whatever its preferred
    // width of 10 says.
    EXPECT_EQ(tab->Frame().Width(), 50);
    EXPECT_EQ(g->ChildAt(2)->Frame().left, 100);
    delete g;
}

TEST(ElementLayout, DropsRemovableChildrenWhenTooSmallAndBringsThemBack) {
    UIElement* g = Group(UI_HORIZONTAL, {{50, 10, 0, 50}, {50, 10, 0, 50}, {50, 10, 0, 50}}, 0);
    // The group's flag goes with the flag on each child that may be dropped. Child 0 does not have
    // it and so has to stay.
    g->SetFlags(UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    for (int i = 1; i < 3; ++i)
        g->ChildAt(i)->SetFlags(UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    g->ComputeLimits();
    // The minimums add up to 150, so 140 is too small. Dropping the last removable child is
    // enough: the other two need 100 and get 70 each.
    g->LayoutChildren(140, 10);
    EXPECT_TRUE(g->ChildAt(2)->Flags() & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT);
    EXPECT_FALSE(g->ChildAt(1)->Flags() & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT);
    EXPECT_EQ(g->ChildAt(2)->Frame().Width(), 0);
    EXPECT_EQ(g->ChildAt(1)->Frame().left, 70);
    EXPECT_EQ(g->ChildAt(1)->Frame().Width(), 70);

    // Exactly 150 fits all three again. The limits are not computed anew, so the layout itself
    // must notice that the dropped child has room.
    g->LayoutChildren(150, 10);
    EXPECT_FALSE(g->ChildAt(2)->Flags() & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT);
    EXPECT_EQ(g->ChildAt(2)->Frame().left, 100);
    EXPECT_EQ(g->ChildAt(2)->Frame().Width(), 50);
    delete g;
}

TEST(ElementLayout, GroupLimitsAddAlongTheAxisAndTakeTheLargestAcross) {
    UIElement* h = Group(UI_HORIZONTAL, {{50, 20, 0, 10, 60}, {30, 40, 0, 5, 100}}, 4);
    h->SetMargins(1, 2, 3, 4);
    h->ComputeLimits();
    // The two minimums, one gap of 4 and the side margins 1 + 3. The maximum and the preferred
    // width are built the same way.
    EXPECT_EQ(h->MinW(), 10 + 5 + 4 + 4);
    EXPECT_EQ(h->MaxW(), 60 + 100 + 4 + 4);
    EXPECT_EQ(h->PrefW(), 50 + 30 + 4 + 4);
    EXPECT_EQ(h->PrefH(), 40 + 6);

    UIElement* v = Group(UI_VERTICAL, {{50, 20, 0, 10, 60}, {30, 40, 0, 5, 100}}, 4);
    // With this flag the narrowest child maximum limits the group: the smaller of 60 and 100.
    v->SetFlags(UI_MAXIMUM_WIDTH_IS_MINIMUM_OF_MAXWS);
    v->ComputeLimits();
    EXPECT_EQ(v->PrefH(), 20 + 40 + 4);
    EXPECT_EQ(v->PrefW(), 50);
    EXPECT_EQ(v->MaxW(), 60);
    delete h;
    delete v;
}

TEST(ElementLayout, MatrixColumnsTakeTheLargestCell) {
    UIElement* m = UIElement::UIElementGroup(UI_VERTICAL_MATRIX, nullptr, 0, 0);
    m->AddChild(Group(UI_HORIZONTAL, {{10, 10, 0, 10}, {40, 10, 0, 5}, {20, 10, 0, 20}}, 3));
    m->AddChild(Group(UI_HORIZONTAL, {{30, 10, 0, 25}, {15, 10, 0, 15}, {5, 10, 0, 5}}, 3));
    m->ComputeLimits();
    // Each column takes the larger of its two cells, for example 25 from 10 and 25. The result is
    // written back into the cells of both rows, which is what makes the columns line up.
    const float minW[] = {25, 15, 20}, prefW[] = {30, 40, 20};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(m->ChildAt(row)->ChildAt(col)->MinW(), minW[col]);
            EXPECT_EQ(m->ChildAt(row)->ChildAt(col)->PrefW(), prefW[col]);
        }
    EXPECT_EQ(m->MinW(), 25 + 15 + 20 + 2 * 3);
    delete m;
}

struct RuleCase {
    const char* what;
    // The rule's code goes to AddLayoutRule together with the value; the remaining fields are the
    // limits and preferred width expected after measuring.
    uint16_t code;
    float value;
    float minW, maxW, prefW, minH, maxH;
};

TEST(ElementLayout, LayoutRules) {
    const RuleCase cases[] = {
        {"fix width to preferred", 0x0C10, 0, 80, 80, 80, 0, 200},
        {"width at most the preferred", 0x0810, 0, 0, 80, 80, 0, 200},
        {"fixed width", 0x0D00, 33, 33, 33, 33, 0, 200},
        {"minimum height above maximum stays", 0x1000, 300, 0, 150, 80, 300, 200},
        {"minimum width raises maximum", 0x0400, 170, 170, 170, 170, 0, 200},
        {"preferred width plus value", 0x0112, 5, 0, 150, 85, 0, 200},
        {"preferred width times value floors", 0x0113, 1.25f, 0, 150, 100, 0, 200},
        {"skipped operator", 0x0C11, 0, 0, 150, 80, 0, 200},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        SizedLeaf e(80, 10, 0, 0, 150);
        // Keeps the width limits of 0 to 150 and bounds the height at 200, so each case starts
        // from known limits.
        e.SetLimits(-1, -1, 0, 200, 0, 0);
        e.AddLayoutRule(c.code, c.value);
        // The rule acts while the leaf measures itself, starting from a preferred width of 80. A
        // fixed 33 replaces all three widths, whereas a minimum of 170 pushes up the maximum of
        // 150 and the preferred width with it.
        e.ComputeOwnSize();
        EXPECT_EQ(e.MinW(), c.minW);
        EXPECT_EQ(e.MaxW(), c.maxW);
        EXPECT_EQ(e.PrefW(), c.prefW);
        EXPECT_EQ(e.MinH(), c.minH);
        EXPECT_EQ(e.MaxH(), c.maxH);
    }
}

TEST(ElementLayout, RuleSlotsAreLimited) {
    SizedLeaf e(80, 10);
    for (int i = 0; i < 8; ++i) e.AddLayoutRule(0x0112, 1);
    // The ninth rule is ignored. Had it been taken, the width would be 5 and not 80 + 8 = 88.
    e.AddLayoutRule(0x0D00, 5);
    e.ComputeOwnSize();
    EXPECT_EQ(e.PrefW(), 88);
}

// A rule that builds on its own value must act once however the leaf is measured.
TEST(ElementLayout, RuleOnItsOwnValueActsOnceWhereverTheLeafIsMeasured) {
    enum Way { kOwnSize, kLimits, kRelayout };
    // Stands for a leaf without a parent group, next to the two group types.
    const int32_t alone = -1;
    for (int32_t parent : {alone, int32_t(UI_HORIZONTAL), int32_t(UI_VERTICAL)}) {
        for (Way way : {kOwnSize, kLimits, kRelayout}) {
            if (way == kOwnSize && parent != alone)
                continue;  // a group's own size does not measure its children
            SCOPED_TRACE(testing::Message() << "parent " << parent << ", way " << way);
            auto* leaf = new SizedLeaf(80, 10, 0, 0, 150);
            leaf->AddLayoutRule(0x0112, 5);
            // Either the leaf or the group that owns it, so deleting the root frees the leaf in
            // both cases.
            UIElement* root = leaf;
            if (parent != alone) {
                root = UIElement::UIElementGroup(parent, nullptr, 0, 0);
                root->AddChild(leaf);
            }
            if (way == kOwnSize)
                root->ComputeOwnSize();
            else if (way == kLimits)
                root->ComputeLimits();
            else
                root->Relayout(0, 0);
            // 80 + 5. A leaf measured twice with the rule building on its own result would show
            // 90.
            EXPECT_EQ(leaf->PrefW(), 85);
            if (way == kRelayout) {
                EXPECT_EQ(leaf->Frame().Width(), 85);
            }
            delete root;
        }
    }
}

TEST(ElementLayout, RelayoutWithoutSizeUsesThePreferredSize) {
    UIElement* g = Group(UI_VERTICAL, {{60, 20, 0}, {40, 30, 0}}, 5);
    g->Relayout(0, 0);
    // The widest child gives 60 across, and 20 + 30 plus the gap of 5 gives the height of 55.
    EXPECT_EQ(g->Frame().Width(), 60);
    EXPECT_EQ(g->Frame().Height(), 55);
    // Leaves stretch across a vertical group up to their maximum.
    ExpectFrames(g, {{0, 0, 60, 20}, {0, 25, 60, 55}});
    delete g;
}

TEST(ElementLayout, NestedGroupsAreLaidOutInsideTheirFrames) {
    UIElement* outer = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    outer->SetSpacing(0);
    UIElement* row = Group(UI_HORIZONTAL, {{30, 10, 0}, {30, 10, 0}}, 0);
    outer->AddChild(new SizedLeaf(100, 20));
    outer->AddChild(row);
    // Only the corner (7, 9) matters here, since the relayout replaces the size. Child frames
    // share the outer group's coordinates, so the corner shows up in all of them.
    outer->SetFrame(PRect(7, 9, 8, 10));
    outer->Relayout(120, 30);
    EXPECT_EQ(row->Frame().left, 7);
    EXPECT_EQ(row->Frame().top, 9 + 20);
    EXPECT_EQ(row->Frame().Width(), 120);
    // The height of 30 is shared 20 : 10, which puts the row at 29 to 39, and the two equal leaves
    // halve the width of 120.
    ExpectFrames(row, {{7, 29, 67, 39}, {67, 29, 127, 39}});
    delete outer;
}

}  // namespace

namespace {

// A horizontal size switch that swaps two children around the group's preferred width.
TEST(ElementLayout, SizeSwitchSwapsChildrenAroundThePreferredWidth) {
    UIElement* g = Group(UI_HORIZONTAL, {{100, 10, 0}, {40, 10, 0}}, 0);
    UIElement* wide = g->ChildAt(0);
    UIElement* narrow = g->ChildAt(1);
    // The threshold -2 stands for the group's own preferred width. Action 2 shows the first
    // element when there is enough room and the second when there is not.
    g->SetSizeSwitch(true, -2, 2, wide, narrow);
    struct Step {
        float width;
        bool wideShown, narrowShown;
        int32_t state;
    };
    // The preferred width is the sum of both children until one is excluded.
    const Step steps[] = {
        {200, true, false, 2}, {50, false, true, 1}, {30, false, true, 1}, {300, true, false, 2}};
    // The steps work on one group, so each starts from the state the last one left. This is how
    // the narrow child is seen to stay at 30 and the wide one to return at 300.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.width);
        g->Relayout(s.width, 10);
        // A hide count above zero means hidden.
        EXPECT_EQ(wide->HideCount() <= 0, s.wideShown);
        EXPECT_EQ(narrow->HideCount() <= 0, s.narrowShown);
        EXPECT_EQ(g->SizeSwitch()->state, s.state);
        UIElement* shown = s.wideShown ? wide : narrow;
        EXPECT_EQ(g->CountLayoutChildren(), 1);
        EXPECT_EQ(shown->Frame().left, 0);
    }
    delete g;
}

TEST(ElementLayout, SizeSwitchTurnsAGroup) {
    UIElement* outer = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    UIElement* inner = Group(UI_HORIZONTAL, {{50, 10, 0}, {50, 10, 0}}, 0);
    outer->AddChild(inner);
    // The threshold is a width of 80 this time, and action 3 turns the given group instead of
    // swapping two, so the second element is null.
    outer->SetSizeSwitch(true, 80, 3, inner, nullptr);
    outer->Relayout(60, 40);
    EXPECT_EQ(inner->GroupType(), UI_VERTICAL) << "narrow: stacked";
    EXPECT_EQ(inner->ChildAt(1)->Frame().top, inner->ChildAt(0)->Frame().bottom);
    outer->Relayout(120, 40);
    EXPECT_EQ(inner->GroupType(), UI_HORIZONTAL);
    // Side by side again, the equal children halve the width of 120.
    EXPECT_EQ(inner->ChildAt(1)->Frame().left, 60);
    delete outer;
}

// A line that stacks when narrow asks for its side-by-side width whichever way it stands,
// and needs only its widest child's: side by side from exactly that width, stacked below,
// back side by side when the room comes back.
TEST(ElementLayout, LineStacksItsChildrenWhenNarrowerThanTheyStandSideBySide) {
    UIElement* line = Group(UI_HORIZONTAL, {{50, 10, 0, 30, 50}, {60, 12, 0, 40, 60}}, 4);
    line->StackWhenNarrow();
    // The switch point is 50 + 60 + 4 = 114. Stacking must not change the preferred width
    // reported, or the line would lose the width at which it has to turn back.
    const struct {
        float width;
        bool sideBySide;
    } steps[] = {{114, true}, {113, false}, {40, false}, {200, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.width);
        // The height of 26 is what the stacked children need: 10 + 12 and the gap of 4.
        line->Relayout(s.width, 26);
        EXPECT_EQ(line->GroupType(), s.sideBySide ? UI_HORIZONTAL : UI_VERTICAL);
        EXPECT_EQ(line->MinW(), 40) << "the widest child's minimum";
        EXPECT_EQ(line->PrefW(), 114) << "the side-by-side width";
        const PRect first = line->ChildAt(0)->Frame(), second = line->ChildAt(1)->Frame();
        EXPECT_EQ(first.left, 0);
        EXPECT_EQ(second.left, s.sideBySide ? 54 : 0);
        EXPECT_EQ(second.top, s.sideBySide ? 0 : first.bottom + 4);
        // Matters most at width 40, where children that prefer 50 and 60 have to shrink to fit.
        EXPECT_LE(std::max(first.right, second.right), s.width) << "inside the line";
    }
    delete line;
}

}  // namespace
