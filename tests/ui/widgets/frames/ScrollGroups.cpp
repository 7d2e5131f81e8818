// Scroll groups: where each placement of the bars puts the bars and the content (with the
// corner room, the bar indent and a border), the default borders the flags make, the
// wheel with and without Shift, placement changes, limits, a collapsing bar, offset mode
// with its clipping, and the corner grip with its loop and its corner element.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/ui/ExpectRect.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/frames/UIBorder.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/frames/UIWindowResizer.h"

namespace {

constexpr uint32_t kBackdrop = 0xff000000;
// Opaque and unlike the backdrop, so one pixel tells whether the content was drawn there or
// clipped away.
constexpr uint32_t kContentColour = 0xff3070b0;
// The group's frame in every test: 150 x 100 at (10, 10).
const PRect kFrame(10, 10, 160, 110);

// Content that fills its frame and scrolls over a data rectangle.
class Sheet : public UIElement {
public:
    // By default a sheet stretches to whatever room the group gives it. Equal minimum and maximum
    // pin its size, which the offset mode tests use to make content larger than the viewport.
    explicit Sheet(float minW = 1, float maxW = UI_UNBOUNDED, float minH = 1,
                   float maxH = UI_UNBOUNDED)
        : UIElement(PRect(0, 0, 1, 1), "sheet", UI_WILL_DRAW, minW, maxW, minH, maxH, 0, 0) {}
    void Render(PBufferWindow* b) override { b->FillRect(Frame(), 0, kContentColour); }
};

class ScrollGroupTest : public WidgetTest {
protected:
    // The two placements use 0 for a hidden bar, 1 for the top or left and 2 for the bottom or
    // right. Each call opens a new window with a new group, so table-driven tests start every case
    // from the same state.
    UIScrollGroup* Build(uint32_t flags, int32_t h, int32_t v, UIElement* content = nullptr,
                         UIBorder* border = nullptr, float hThickness = 10) {
        Window(300, 200);
        content_ = content != nullptr ? content : new Sheet();
        group_ = new UIScrollGroup(flags, "scroller", h, v, content_, border);
        // The bars get different thicknesses, 10 and 14 by default, so that a mix-up of the two
        // axes shows in the frames.
        group_->Scrollbar(0)->SetThickness(hThickness);
        group_->Scrollbar(1)->SetThickness(14);
        Place(group_, kFrame);
        return group_;
    }
    // Kept apart from Build, so that a test can still change indents, styles or the grip before
    // anything is placed.
    void Lay() { group_->Relayout(kFrame.Width(), kFrame.Height()); }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves on by one period before each run, so every pass is due and no real
            // time is spent.
            Advance(UIWindowBase::kAnimationPeriod);
            Win().RunAnimations();
        }
    }
    HeadlessWindow& Win() { return *static_cast<HeadlessWindow*>(group_->Window()); }
    UIScrollbar* Bar(int vertical) { return group_->Scrollbar(vertical); }

    UIScrollGroup* group_ = nullptr;
    UIElement* content_ = nullptr;
};

TEST_F(ScrollGroupTest, ConstructionNamesTheBarsAndAddsEverything) {
    // Only the vertical bar is placed, yet both bars exist and can be asked for; the link checks
    // at the end depend on that difference.
    UIScrollGroup* g = Build(0, 0, 2);
    EXPECT_EQ(g->GroupType(), UIScrollGroup::kGroupType);
    EXPECT_EQ(g->Flags() & (UI_WILL_DRAW | UI_RESTRICT_CHILDREN_CLIPPING_RECT),
              static_cast<uint32_t>(UI_WILL_DRAW | UI_RESTRICT_CHILDREN_CLIPPING_RECT));
    EXPECT_STREQ(Bar(0)->Name(), "hscrollbar");
    EXPECT_STREQ(Bar(1)->Name(), "vscrollbar");
    EXPECT_FALSE(Bar(0)->IsVertical());
    EXPECT_TRUE(Bar(1)->IsVertical());
    EXPECT_EQ(Bar(0)->Target(), content_);
    EXPECT_EQ(content_->Parent(), g);
    EXPECT_EQ(g->Border(), nullptr) << "flags 0 make no border";
    EXPECT_EQ(content_->LinkedScrollbar(true), Bar(1));
    EXPECT_EQ(content_->LinkedScrollbar(false), nullptr) << "only placed bars are linked";
}

TEST_F(ScrollGroupTest, VerticalBarOnlyOnTheRightAndShiftWheelToTheHiddenBar) {
    struct Case {
        const char* what;
        float dataWidth;
        int modifiers;
        bool sideways, down;
    };
    // The content is 136 wide (150 less the 14 of the bar) over data 1000 high.
    const Case cases[] = {
        {"Shift, data narrower than the content", 100, 0x1, false, false},
        {"Shift, data wider than the content", 1000, 0x1, true, false},
        {"no Shift scrolls down", 1000, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIScrollGroup* g = Build(0, 0, 2);
        Lay();
        EXPECT_TRUE(Bar(0)->IsHidden());
        EXPECT_FALSE(Bar(1)->IsHidden());
        EXPECT_EQ(Bar(1)->Frame(), PRect(146, 10, 160, 110));
        EXPECT_EQ(content_->Frame(), PRect(10, 10, 146, 110)) << "vT narrower than the group";
        EXPECT_EQ(g->ContentRect(), content_->Frame());
        // Set after the layout, when the content has its width of 136: data 100 wide leaves
        // nothing to scroll sideways, data 1000 wide does.
        content_->SetDataRect(PRect(0, 0, c.dataWidth, 1000), 1, 1, false);
        // Over the content: the wheel goes up to the group, which picks the bar.
        Win().ShowWindow();
        // The return value is the element under the pointer. That it is the content shows that the
        // event starts there, although the group does the scrolling.
        ASSERT_EQ(Win().MouseWheelAt(50, 50, c.modifiers, -1), content_);
        // The wheel scrolls by animation, so the position is read only after some frames have run.
        RunFrames(10);
        // Only the direction is checked and not the distance, which leaves the wheel step free to
        // change.
        EXPECT_EQ(content_->DataPosition().x > 0, c.sideways);
        EXPECT_EQ(content_->DataPosition().y > 0, c.down);
    }
}

TEST_F(ScrollGroupTest, PlacementsPutBarsAndContent) {
    // A default rectangle is not valid, and the loop below takes that as the mark of a bar that
    // must be hidden.
    const PRect hidden;
    struct Case {
        int32_t h, v;
        uint32_t flags;
        // With both placements 2, flags 0x40 and hT 16, the larger thickness is 16: the horizontal
        // bar ends at 160 - 16 = 144 and the vertical one at 110 - 16 = 94, while the content
        // still reaches 160 - 14 = 146.
        float hT, indent;
        PRect content, hBar, vBar;
    };
    // R = (10, 10, 160, 110); vT = 14, hT as listed.
    const Case cases[] = {
        {0, 0, 0, 10, 0, PRect(10, 10, 160, 110), hidden, hidden},
        {0, 1, 0, 10, 0, PRect(24, 10, 160, 110), hidden, PRect(10, 10, 24, 110)},
        {0, 2, 0, 10, 0, PRect(10, 10, 146, 110), hidden, PRect(146, 10, 160, 110)},
        {1, 0, 0, 10, 0, PRect(10, 20, 160, 110), PRect(10, 10, 160, 20), hidden},
        {2, 0, 0, 10, 0, PRect(10, 10, 160, 100), PRect(10, 100, 160, 110), hidden},
        {1, 1, 0, 10, 0, PRect(24, 20, 160, 110), PRect(24, 10, 160, 20), PRect(10, 20, 24, 110)},
        {1, 2, 0, 10, 0, PRect(10, 20, 146, 110), PRect(10, 10, 146, 20), PRect(146, 20, 160, 110)},
        {2, 1, 0, 10, 0, PRect(24, 10, 160, 100), PRect(24, 100, 160, 110), PRect(10, 10, 24, 100)},
        {2, 2, 0, 10, 0, PRect(10, 10, 146, 100), PRect(10, 100, 146, 110),
         PRect(146, 10, 160, 100)},
        // Corner room: a single bar stops short of its far end by its own thickness.
        {0, 2, 0x40, 10, 0, PRect(10, 10, 146, 110), hidden, PRect(146, 10, 160, 96)},
        {2, 0, 0x40, 10, 0, PRect(10, 10, 160, 100), PRect(10, 100, 150, 110), hidden},
        // Both bars: the larger thickness, or the other bar's.
        {2, 2, 0x40, 10, 0, PRect(10, 10, 146, 100), PRect(10, 100, 146, 110),
         PRect(146, 10, 160, 96)},
        {2, 2, 0x40, 16, 0, PRect(10, 10, 146, 94), PRect(10, 94, 144, 110),
         PRect(146, 10, 160, 94)},
        {2, 2, 0, 16, 0, PRect(10, 10, 146, 94), PRect(10, 94, 146, 110), PRect(146, 10, 160, 94)},
        // The indent shortens a bottom bar at its start; a top bar keeps its place.
        {2, 2, 0, 10, 20, PRect(10, 10, 146, 100), PRect(30, 100, 146, 110),
         PRect(146, 10, 160, 100)},
        {2, 0, 0, 10, 20, PRect(10, 10, 160, 100), PRect(30, 100, 160, 110), hidden},
        {1, 2, 0, 10, 20, PRect(10, 20, 146, 110), PRect(10, 10, 146, 20),
         PRect(146, 20, 160, 110)},
        // A one-pixel border all round: everything one pixel in.
        {2, 2, 0x10, 10, 0, PRect(11, 11, 145, 99), PRect(11, 99, 145, 109),
         PRect(145, 11, 159, 99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "placements " << c.h << ", " << c.v << " flags 0x" << std::hex << c.flags
                     << std::dec << " hT " << c.hT << " indent " << c.indent);
        UIScrollGroup* g = Build(c.flags, c.h, c.v, nullptr, nullptr, c.hT);
        // The indent must be set before Lay, which is where the bars get their frames.
        g->SetHorizontalBarIndent(c.indent);
        Lay();
        EXPECT_EQ(content_->Frame(), c.content);
        // Only the corner is compared, not the size.
        EXPECT_EQ(g->ContentRect().LeftTop(), c.content.LeftTop());
        EXPECT_EQ(Bar(0)->IsHidden(), !c.hBar.IsValid());
        EXPECT_EQ(Bar(1)->IsHidden(), !c.vBar.IsValid());
        // A hidden bar's frame is not checked; for it the test above on IsHidden is enough.
        if (c.hBar.IsValid()) {
            EXPECT_EQ(Bar(0)->Frame(), c.hBar) << "horizontal bar";
        }
        if (c.vBar.IsValid()) {
            EXPECT_EQ(Bar(1)->Frame(), c.vBar) << "vertical bar";
        }
    }
}

TEST_F(ScrollGroupTest, DefaultBordersFromTheFlags) {
    UseTheme();
    const uint32_t line = UIColorManager::Current()->GetColor(0xF00D28);
    // A transparent line would leave every side equal to the backdrop, and the table below would
    // prove nothing.
    ASSERT_NE(line >> 24, 0u) << "the border's colour must show";
    struct Case {
        uint32_t flags;
        bool left, top, right, bottom;
    };
    // Some flags outrank others: 0x30 draws what 0x20 draws alone, so the full frame of 0x10 gives
    // way, and 0xC looks like 0x4 and not like 0x8.
    const Case cases[] = {
        {0x10, true, true, true, true},    {0x3, true, true, false, true},
        {0x2, true, true, false, true},    {0x4, true, true, true, false},
        {0xC, true, true, true, false},    {0x8, true, true, false, false},
        {0x20, false, false, false, true}, {0x30, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        UIScrollGroup* g = Build(c.flags, 0, 0);
        ASSERT_NE(g->Border(), nullptr);
        EXPECT_NE(g->Border()->Flags() & UI_SCROLLGROUP_BORDER_SPECIAL_HANDLING, 0u);
        EXPECT_EQ(g->Border()->Parent(), g);
        Lay();
        Redraw(kBackdrop);
        // Middles of the sides, where no other side's line reaches.
        EXPECT_EQ(Pixel(10, 60) != kBackdrop, c.left);
        EXPECT_EQ(Pixel(80, 10) != kBackdrop, c.top);
        EXPECT_EQ(Pixel(159, 60) != kBackdrop, c.right);
        EXPECT_EQ(Pixel(80, 109) != kBackdrop, c.bottom);
        // All four sides keep their pixel free, even those without a line: with 0x20 only the
        // bottom is drawn, but the content still starts at 11.
        EXPECT_EQ(content_->Frame(), PRect(11, 11, 159, 109)) << "inside the one-pixel frame";
    }
    // A border passed in wins over the flags and is marked like a made one.
    UIBorder* own = UIBorder::UIBorderPlain(0xffff0000, 3);
    UIScrollGroup* g = Build(0x10, 0, 0, nullptr, own);
    EXPECT_EQ(g->Border(), own);
    EXPECT_NE(own->Flags() & UI_SCROLLGROUP_BORDER_SPECIAL_HANDLING, 0u);
    Lay();
    EXPECT_EQ(content_->Frame(), PRect(13, 13, 157, 107));
    // These values hold no border bit. 0x1 and 0x40 change the mode and the corner room, and
    // neither may bring a frame along.
    for (uint32_t flags : {0u, 0x1u, 0x40u}) {
        Build(flags, 0, 2);
        EXPECT_EQ(group_->Border(), nullptr) << flags;
    }
}

TEST_F(ScrollGroupTest, ChangingABarsPlacement) {
    UIScrollGroup* g = Build(0, 0, 2);
    Lay();
    // No Lay follows: the change of placement has to lay the group out by itself, as the frames
    // checked next show.
    g->SetBarPlacement(1, 1);
    EXPECT_FALSE(Bar(1)->IsHidden()) << "from the right to the left it stays shown";
    EXPECT_EQ(Bar(1)->Frame(), PRect(10, 10, 24, 110));
    EXPECT_EQ(content_->Frame(), PRect(24, 10, 160, 110));
    g->SetBarPlacement(1, 0);
    EXPECT_TRUE(Bar(1)->IsHidden());
    EXPECT_EQ(g->BarPlacement(1), 0);
    EXPECT_EQ(content_->Frame(), PRect(10, 10, 160, 110));
    // Taking the bar away also undoes its link to the content, the reverse of what placing one
    // does below.
    EXPECT_EQ(content_->LinkedScrollbar(true), nullptr);
    g->SetBarPlacement(0, 2);
    EXPECT_FALSE(Bar(0)->IsHidden()) << "a bar placed again shows";
    EXPECT_EQ(content_->LinkedScrollbar(false), Bar(0));
    EXPECT_EQ(content_->Frame(), PRect(10, 10, 160, 100));
    // The same placement again changes nothing, not even what was moved by hand.
    Bar(0)->SetFrame(PRect(0, 0, 5, 5));
    // The odd frame just set acts as a marker: any new layout would overwrite it.
    g->SetBarPlacement(0, 2);
    EXPECT_EQ(Bar(0)->Frame(), PRect(0, 0, 5, 5));
    EXPECT_FALSE(Bar(0)->IsHidden());
}

TEST_F(ScrollGroupTest, LimitsAreTheContentsWithTheStripsAndTheBorder) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t h, v;
        // Each bar adds its thickness across its own direction and the border adds 2 on each axis.
        // With everything on, the minimum is 80 + 14 + 2 = 96 wide and 40 + 10 + 2 = 52 high.
        float minW, maxW, prefW, minH, maxH, prefH;
    };
    // Content: width 80 to 300, height 40 to 500 (preferred: its minimum).
    const Case cases[] = {
        {"no bars", 0, 0, 0, 80, 300, 80, 40, 500, 40},
        {"vertical bar", 0, 0, 2, 94, 314, 94, 40, 500, 40},
        {"both bars and a border", 0x10, 2, 2, 96, 316, 96, 52, 512, 52},
        {"offset mode: only the preferred size", 0x1, 2, 2, 1, UI_UNBOUNDED, 94, 1, UI_UNBOUNDED,
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIScrollGroup* g = Build(c.flags, c.h, c.v, new Sheet(80, 300, 40, 500));
        g->ComputeLimits();
        EXPECT_EQ(g->MinW(), c.minW);
        EXPECT_EQ(g->MaxW(), c.maxW);
        EXPECT_EQ(g->PrefW(), c.prefW);
        EXPECT_EQ(g->MinH(), c.minH);
        EXPECT_EQ(g->MaxH(), c.maxH);
        EXPECT_EQ(g->PrefH(), c.prefH);
    }
    // Inside a column the group takes the content's preferred size grown by the bar.
    Window(300, 200);
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    Place(column, PRect(0, 0, 300, 200));
    // This content cannot grow, so the group's frame shows exactly what the bar adds: 60 + 14 = 74
    // wide, with the height left at 30.
    auto* fixed = new Sheet(60, 60, 30, 30);
    auto* g = new UIScrollGroup(0, "scroller", 0, 2, fixed, nullptr);
    g->Scrollbar(1)->SetThickness(14);
    // The row stands between group and column, so the group's width is settled along the row and
    // its height along the column.
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChild(g);
    column->AddChild(row);
    column->Relayout(300, 200);
    EXPECT_EQ(g->Frame().Width(), 74);
    EXPECT_EQ(g->Frame().Height(), 30);
    EXPECT_EQ(fixed->Frame().Width(), 60);
}

TEST_F(ScrollGroupTest, CollapsedBarGivesItsWidthBackAtTheNextLayout) {
    UIScrollGroup* g = Build(0, 0, 2);
    Bar(1)->SetStyleFlags(UIScrollbar::kStyleCollapse);
    // Data of 100 x 50 fits the content area of 136 x 100, so there is nothing to scroll and the
    // bar may collapse.
    content_->SetDataRect(PRect(0, 0, 100, 50), 1, 1, false);
    Lay();
    // The collapse happens while drawing and not in the layout above, so the content grows from
    // 136 by the 13 pixels that the bar gives up.
    Redraw(kBackdrop);
    ASSERT_TRUE(Bar(1)->IsCollapsed()) << "the data fits";
    EXPECT_EQ(content_->Frame().Width(), 149) << "the bar handed its width to the content";
    // The second layout works with the bar's new thickness of 1 and must arrive at the same width:
    // 160 - 1 = 159 on the right.
    Lay();
    EXPECT_EQ(content_->Frame(), PRect(10, 10, 159, 110)) << "placed by the thickness 1";
    EXPECT_EQ(Bar(1)->Frame().Width(), 1);
    EXPECT_EQ(g->ContentRect().right, 159);
}

TEST_F(ScrollGroupTest, OffsetModeKeepsTheContentsHeightClipsItAndMovesItUp) {
    // The content prefers 120 x 300 inside a viewport of 136 x 100.
    UIScrollGroup* g = Build(UIScrollGroup::kOffsetMode, 0, 2, new Sheet(120, 120, 300, 300));
    EXPECT_TRUE(Bar(1)->OffsetMode());
    EXPECT_NE(content_->Flags() & UI_KEEP_DATA_POSITION_ON_RESIZE, 0u);
    Lay();
    EXPECT_EQ(content_->Frame(), PRect(10, 10, 130, 310)) << "its own size, not the viewport's";
    Redraw(kBackdrop);
    SavePicture(*Win().Bitmap(), "scroll-group-offset");
    EXPECT_EQ(Pixel(50, 105), kContentColour);
    EXPECT_EQ(Pixel(50, 115), kBackdrop) << "clipped below the viewport";
    // Column 150 lies in the strip of the vertical bar, right of the content's edge at 130.
    EXPECT_NE(Pixel(150, 50), kContentColour);
    // Values no bar would report, so an output that was not filled in cannot pass for a result.
    float fraction = -1, proportion = -1;
    Bar(1)->ScrollFraction(&fraction, &proportion);
    EXPECT_FLOAT_EQ(proportion, 100.0f / 300.0f);
    // The bar scrolls down by 50: at the next drawing the content has moved up by as much.
    Bar(1)->PreciseScroll(PPoint(), 0, 50, 0);
    // The data position changes at once, but the frame follows only with the next drawing: 10 - 50
    // = -40 at the top and 310 - 50 = 260 at the bottom.
    EXPECT_EQ(content_->DataPosition().y, 50);
    Redraw(kBackdrop);
    EXPECT_EQ(content_->Frame(), PRect(10, -40, 130, 260));
    EXPECT_EQ(Pixel(50, 15), kContentColour);
    EXPECT_EQ(Pixel(50, 5), kBackdrop) << "clipped above the viewport";
    // Only the content moves; the group stays where it was placed.
    EXPECT_EQ(g->Frame(), kFrame);
}

TEST_F(ScrollGroupTest, CornerColourAndGripAreDrawnWhereTheBarsMeet) {
    UIScrollGroup* g = Build(0, 2, 2);
    g->SetCornerColor(0xffff00ff);
    g->EnableResizeGrip();
    Lay();
    Redraw(kBackdrop);
    SavePicture(*Win().Bitmap(), "scroll-group-corner");
    // The corner left by the two bars is (146, 100, 160, 110). This pixel is close to its upper
    // left, away from the grip, and the one at 161 is just past the group.
    EXPECT_EQ(Pixel(147, 101), 0xffff00ffu);
    EXPECT_NE(Pixel(157, 107), 0xffff00ffu) << "the grip's squares on the corner";
    EXPECT_EQ(Pixel(161, 108), kBackdrop);
}

TEST_F(ScrollGroupTest, GripPressInTheCornerResizesTheWindow) {
    struct Case {
        const char* what;
        PPoint press;
        bool smooth;
        int smoothResizes;
        bool loops;
    };
    // (2, 2): the corner square reaches 2 pixels under the bars: (144, 98, 160, 110).
    const Case cases[] = {
        {"inside, smooth", PPoint(150, 105), true, 1, false},
        {"the extra 2 pixels", PPoint(144, 98), true, 1, false},
        {"just outside", PPoint(143, 105), true, 0, false},
        {"the right edge", PPoint(160, 105), true, 0, false},
        {"inside, own loop", PPoint(150, 105), false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIScrollGroup* g = Build(0, 2, 2);
        g->EnableResizeGrip();
        EXPECT_NE(g->Flags() & UI_REQUIRES_MOUSE_DOWN_EVENTS, 0u);
        EXPECT_EQ(g->Resizer(), nullptr) << "data mode has no corner element";
        Lay();
        Win().SetSmoothResize(c.smooth);
        // Width from 100 to 400 and height from 80 to 250. The second scripted move asks for far
        // more than that.
        Win().SetSizeLimits(100, 400, 80, 250);
        // The group's loop reads pointer and button from the window, so both have to show the
        // press before MouseDown is called.
        Win().SetPointer(c.press);
        Win().SetButtons(1);
        std::vector<PRect> sizes;
        std::vector<int64_t> waits;
        // The pointer positions are the press plus the growth asked for: 40 and 30 more make 340 x
        // 230, while 400 more on each axis has to be cut to 400 x 250.
        std::vector<PPoint> script = {c.press + PPoint(40, 30), c.press + PPoint(400, 400)};
        SetWidgetLoopPause([&](UIWindowBase* window, int64_t us) {
            waits.push_back(us);
            // The size is recorded before the pointer moves again, so each entry shows the result
            // of the step before and the first one the untouched 300 x 200. The third pause finds
            // the script used up and lets go.
            sizes.push_back(window->ScreenFrame());
            if (sizes.size() > script.size()) {
                Win().SetButtons(0);
                return;
            }
            Win().SetPointer(script[sizes.size() - 1]);
        });
        g->MouseDown(c.press, 1, 1, 0);
        // The hook refers to locals of this loop body, so it must be taken out before they go
        // away.
        SetWidgetLoopPause(nullptr);
        EXPECT_EQ(Win().Told().smoothResizes, c.smoothResizes);
        if (!c.loops) {
            // No pause was recorded: the press was either handed to the window's own smooth
            // resizing or ignored, and the group did not enter its loop.
            EXPECT_TRUE(sizes.empty());
            continue;
        }
        ASSERT_EQ(sizes.size(), 3u);
        EXPECT_EQ(waits[0], UIScrollGroup::kResizePollMicroseconds);
        EXPECT_EQ(sizes[0].Size(), PPoint(300, 200));
        EXPECT_EQ(sizes[1].Size(), PPoint(340, 230));
        EXPECT_EQ(sizes[2].Size(), PPoint(400, 250)) << "held within the window's limits";
        // Cursor and tracking must be back at rest after the loop, or the window would go on as if
        // the drag had not ended.
        EXPECT_EQ(Win().CursorKind(), 0);
        EXPECT_EQ(Win().TrackingDepth(), 0);
    }
}

TEST_F(ScrollGroupTest, OffsetModeGripMakesACornerElementThatPassesPressesOn) {
    UIScrollGroup* g = Build(UIScrollGroup::kOffsetMode, 2, 2, new Sheet(200, 200, 200, 200));
    g->SetCornerColor(0xff00ff00);
    g->EnableResizeGrip();
    UIWindowResizer* corner = g->Resizer();
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->Parent(), g);
    EXPECT_EQ(corner->Group(), g);
    // A second call has to keep the element already made, or two of them would lie in the same
    // corner.
    g->EnableResizeGrip();
    EXPECT_EQ(g->Resizer(), corner) << "one corner element";
    corner->ComputeOwnSize();
    // The element's own size is the vertical bar's thickness by the horizontal one's, 14 x 10.
    EXPECT_EQ(corner->MinW(), 14);
    EXPECT_EQ(corner->MaxW(), 14);
    EXPECT_EQ(corner->MinH(), 10);
    EXPECT_EQ(corner->MaxH(), 10);
    Lay();
    // The layout gives it a square of the larger thickness, 14, measured from the group's lower
    // right: 160 - 14 = 146 and 110 - 14 = 96.
    EXPECT_EQ(corner->Frame(), PRect(146, 96, 160, 110));
    Redraw(kBackdrop);
    EXPECT_EQ(Pixel(147, 97), 0xff00ff00u);
    Win().SetSmoothResize(true);
    // The press goes to the corner element, but the window hears of it once, just as when the
    // group itself is pressed.
    corner->MouseDown(PPoint(155, 105), 1, 1, 0);
    EXPECT_EQ(Win().Told().smoothResizes, 1);
}

TEST_F(ScrollGroupTest, StripWidgetsSitLeftOfTheBottomBar) {
    UIScrollGroup* g = Build(0, 2, 2);
    auto* a = new Sheet();
    auto* b = new Sheet();
    auto* c = new Sheet();
    // The widgets bring their widths 12, 8 and 6 with their frames; the layout decides only where
    // they go.
    a->SetFrame(PRect(0, 0, 12, 10));
    b->SetFrame(PRect(0, 0, 8, 10));
    c->SetFrame(PRect(0, 0, 6, 10));
    g->SetStripWidgets(a, b, c);
    g->SetHorizontalBarIndent(40);
    Lay();
    // They are set from the group's left edge with 2 pixels between them: 10 to 22, 24 to 32, 34
    // to 40. The bar starts at 10 + 40 = 50, from its indent and not from the last widget's end.
    EXPECT_EQ(a->Frame(), PRect(10, 100, 22, 110));
    EXPECT_EQ(b->Frame(), PRect(24, 100, 32, 110));
    EXPECT_EQ(c->Frame(), PRect(34, 100, 40, 110));
    EXPECT_EQ(Bar(0)->Frame().left, 50);
}

TEST_F(ScrollGroupTest, WithoutContentTheBarsAndBorderAreStillPlaced) {
    Window(300, 200);
    auto* g = new UIScrollGroup(0x10, "empty", 2, 2, nullptr, nullptr);
    Place(g, kFrame);
    g->SetLimits(-1, -1, -1, -1, 0, 0);
    g->ComputeLimits();
    EXPECT_EQ(g->MinW(), 1) << "limits untouched";
    g->LayoutChildren(150, 100);
    EXPECT_EQ(g->Border()->Frame(), kFrame);
    // One pixel for the border and 14 for the bar give 160 - 1 - 14 = 145. The lower end stops
    // above the horizontal bar, at 110 - 1 - 14 = 95.
    EXPECT_EQ(g->Scrollbar(1)->Frame(), PRect(145, 11, 159, 95)) << "default thickness 14";
    // Nothing is compared afterwards; the drawing only has to get through without any content.
    Redraw(kBackdrop);
}

}  // namespace
