// Scrolling over a data rectangle: clamping, rounding with remainders, scales, insets,
// shared records and the scroll bars told to redraw.
#include <gtest/gtest.h>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

// Exercises how an element scrolls a data rectangle through its frame. The clamping cases set
// insets, data rectangle and scale first, then ask for a position and read back the part of the
// data that shows. Other tests follow the rounded and precise positions, a child that scrolls its
// parent's record, and a resize that moves the position. For linked scroll bars the elements sit
// in a headless window, and its dirty rectangles tell which of them were asked to redraw.
UIElement* View(float w, float h) {
    UIElement* e =
        new UIElement(PRect(0, 0, w, h), nullptr, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0);
    return e;
}

// The asked position may lie outside the content. The visible rectangle is in data units, so at a
// scale of 2 it covers half as many units as the frame has pixels.
struct ClampCase {
    const char* what;
    PRect data;
    float scale;
    PRect insets;
    PPoint asked;
    PRect visible;
};

TEST(ElementScrolling, PositionIsClampedIntoTheContent) {
    // The largest position is the content's far edge minus the viewport divided by the scale.
    // Plain case: 1000 - 200 = 800 and 500 - 100 = 400. With insets the viewport is 180 by 90,
    // giving 820 and 410. For the small content 150 - 200 is negative, so the left-top edge wins,
    // and the visible part ends at the content's own 150 and 50.
    const ClampCase cases[] = {
        {"clamped at the far corner",
         {0, 0, 1000, 500},
         1,
         {0, 0, 0, 0},
         {900, 450},
         {800, 400, 1000, 500}},
        {"content smaller than the view shows from its left-top",
         {0, 0, 150, 50},
         1,
         {0, 0, 0, 0},
         {30, 20},
         {0, 0, 150, 50}},
        {"two pixels per unit halve the visible area",
         {0, 0, 1000, 500},
         2,
         {0, 0, 0, 0},
         {10, 10},
         {10, 10, 110, 60}},
        {"insets shrink the viewport",
         {0, 0, 1000, 500},
         1,
         {10, 5, 10, 5},
         {900, 450},
         {820, 410, 1000, 500}},
        {"content not starting at zero",
         {100, 100, 400, 400},
         1,
         {0, 0, 0, 0},
         {0, 0},
         {100, 100, 300, 200}},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.what);
        UIElement* e = View(200, 100);
        e->SetDataInsets(c.insets);
        e->SetDataRect(c.data, c.scale, c.scale, false);
        // The position goes last because insets, content and scale decide its limits.
        e->SetDataPosition(c.asked, true);
        PRect v;
        e->VisibleDataRect(&v);
        EXPECT_EQ(v.left, c.visible.left);
        EXPECT_EQ(v.top, c.visible.top);
        EXPECT_EQ(v.right, c.visible.right);
        EXPECT_EQ(v.bottom, c.visible.bottom);
        EXPECT_EQ(e->DataPosition(), v.LeftTop());
        delete e;
    }
}

TEST(ElementScrolling, RoundsAndKeepsTheRemainder) {
    UIElement* e = View(200, 100);
    EXPECT_EQ(e->DataPosition(), PPoint(0, 0)) << "no record";
    PRect r;
    // DataRect hands back the rectangle it was given to fill, which lets the check be chained.
    // With no record yet the result is an invalid rectangle.
    EXPECT_FALSE(e->DataRect(&r)->IsValid());
    e->SetDataPosition(PPoint(10.6f, 3.2f), false);
    EXPECT_EQ(e->DataPosition(), PPoint(11, 3));
    // DataPosition gives 11 for 10.6, but the -0.4 lost in rounding is still known, so the precise
    // position can be rebuilt. The tolerance leaves room for float error.
    EXPECT_NEAR(e->PreciseDataPosition().x, 10.6f, 1e-5);
    EXPECT_NEAR(e->PreciseDataPosition().y, 3.2f, 1e-5);
    e->SetDataRect(PRect(0, 0, 100, 100), 0, -1, false);
    // Both start at 0, so the 1 checked below has to come from the call.
    float sx = 0, sy = 0;
    e->DataRect(&r, &sx, &sy);
    EXPECT_EQ(sx, 1) << "a scale that is not positive is not taken";
    EXPECT_EQ(sy, 1);
    delete e;
}

TEST(ElementScrolling, ChildrenCanShareTheParentsRecord) {
    UIElement* parent = View(200, 100);
    UIElement* child = View(200, 100);
    child->SetFlags(UI_USE_PARENTS_DATAPOSITION);
    EXPECT_EQ(child->DataPosition(), PPoint()) << "no parent record yet";
    parent->AddChild(child);
    parent->SetDataRect(PRect(0, 0, 1000, 1000), 1, 1, false);
    // The scroll is asked of the child but lands in the parent's record, and the child does not
    // get one of its own.
    child->SetDataPosition(PPoint(40, 50), true);
    EXPECT_EQ(parent->DataPosition(), PPoint(40, 50));
    EXPECT_EQ(child->OwnDataPositionRecord(), nullptr);

    // The flag redirects to a parent only when there is one, so scrolling a loose element still
    // has somewhere to store its position.
    UIElement* orphan = View(10, 10);
    orphan->SetFlags(UI_USE_PARENTS_DATAPOSITION);
    orphan->SetDataPosition(PPoint(3, 4), false);
    EXPECT_NE(orphan->OwnDataPositionRecord(), nullptr)
        << "without a parent the own record is used";
    delete orphan;
    delete parent;
}

TEST(ElementScrolling, LinkedBarsRedrawWhenTheirAxisChanges) {
    HeadlessWindow window(300, 300);
    UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
    window.SetRoot(root);
    UIElement* view = View(200, 100);
    UIElement* hbar = View(200, 10);
    UIElement* vbar = View(10, 100);
    root->AddChild(view);
    root->AddChild(hbar);
    root->AddChild(vbar);
    // The three frames do not overlap, so a point just inside one of them identifies that element
    // in the dirty rectangles.
    hbar->SetFrame(PRect(0, 200, 200, 210));
    vbar->SetFrame(PRect(250, 0, 260, 100));
    view->LinkScrollbars(hbar, vbar);
    EXPECT_EQ(view->LinkedScrollbar(true), vbar);
    view->SetDataRect(PRect(0, 0, 1000, 1000), 1, 1, true);

    auto dirtyAt = [&](PPoint p) {
        for (const PRect& r : window.DirtyRects())
            if (r.Contains(p)) return true;
        return false;
    };
    struct Step {
        const char* what;
        PRect data;
        bool view, horizontal, vertical;
    };
    // The steps build on each other: each rectangle is compared with the one set before it, and
    // the first repeats the one set above. Moving the top from 0 to 10 concerns the vertical bar
    // alone, and moving the right edge from 1000 to 900 the horizontal one alone.
    const Step steps[] = {
        {"unchanged rect invalidates nothing", {0, 0, 1000, 1000}, false, false, false},
        {"only the top changed", {0, 10, 1000, 1000}, true, false, true},
        {"only the right changed", {0, 10, 900, 1000}, true, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Without clearing, a redraw from an earlier step would be taken for one of this step.
        window.ClearDirtyRects();
        view->SetDataRect(s.data, 1, 1, true);
        EXPECT_EQ(dirtyAt(PPoint(5, 5)), s.view);
        EXPECT_EQ(dirtyAt(PPoint(5, 205)), s.horizontal);
        EXPECT_EQ(dirtyAt(PPoint(255, 5)), s.vertical);
    }
    window.ClearDirtyRects();
    // Both coordinates move here, so both bars have to redraw.
    view->SetDataPosition(PPoint(100, 100), true);
    EXPECT_TRUE(dirtyAt(PPoint(5, 205)));
    EXPECT_TRUE(dirtyAt(PPoint(255, 5)));
}

TEST(ElementScrolling, ResizingKeepsThePositionInside) {
    UIElement* e = View(200, 100);
    e->SetDataRect(PRect(0, 0, 1000, 500), 1, 1, false);
    e->SetDataPosition(PPoint(800, 400), true);
    // At 400 wide the largest x is 1000 - 400 = 600, so 800 is pulled back. The height is
    // unchanged, so y may stay at 400.
    e->ResizeTo(400, 100, false);
    EXPECT_EQ(e->DataPosition(), PPoint(600, 400)) << "a wider view moves back to stay inside";

    UIElement* own = View(200, 100);
    own->SetFlags(UI_KEEP_DATA_POSITION_ON_RESIZE);
    own->SetOwnDataRect(PRect(0, 0, 150, 50), 1, 1);
    own->StoreDataPosition(PPoint(30, 20), false);
    own->ResizeTo(100, 40, false);
    EXPECT_EQ(own->DataPosition(), PPoint(0, 0)) << "limited from above by frame minus content";
    delete e;
    delete own;
}

}  // namespace
