// Borders: the frames and rings they draw (each outline pixel blended exactly once), how
// they place and measure their one child, the line patterns with their overlay, and the
// separator inside a vertical group.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/support/ui/Canvas.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/frames/UIBorder.h"

namespace {

// An opaque ground, so a half-transparent line leaves a mixed value: blended once, 0x80ff0000
// gives about half red, and a second blend would bring it to about three quarters.
constexpr uint32_t kBackdrop = 0xff000000;

// What one blend of the colour over the backdrop gives.
uint32_t BlendedOnce(uint32_t colour, uint32_t backdrop = kBackdrop) {
    // The expected value comes from the buffer's own FillRect on a single pixel, so no test
    // repeats a blend formula with its rounding. Passing an earlier result as the backdrop gives
    // the value after two blends.
    Canvas c(1, 1, backdrop);
    c.buffer.FillRect(PRect(0, 0, 1, 1), 1, colour);
    return c.At(0, 0);
}

// A leaf that fills its frame, so that a test can see where it was put.
class Block : public UIElement {
public:
    // Equal minimum and maximum make a leaf of fixed size, while a maximum of UI_UNBOUNDED lets it
    // stretch. The 1 x 1 starting frame only lasts until a layout or Place gives it another.
    Block(float minW, float maxW, float minH, float maxH, uint32_t colour = 0xff00ff00)
        : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, minW, maxW, minH, maxH, 0, 0),
          colour_(colour) {}
    // Tests compare these pixels with the bare colour rather than with a BlendedOnce value, so the
    // colours handed in are opaque.
    void Render(PBufferWindow* b) override { b->FillRect(Frame(), 0, colour_); }

private:
    uint32_t colour_;
};

class BorderTest : public WidgetTest {
protected:
    // A vertical group over the whole window holding the element, laid out at that size.
    UIElement* InColumn(UIElement* element, float w = 200, float h = 120) {
        UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        Place(column, PRect(0, 0, w, h));
        column->AddChild(element);
        // The element joins after the column has its frame, so this explicit layout is what the
        // callers' frame checks rest on.
        column->Relayout(w, h);
        return column;
    }
};

TEST_F(BorderTest, FrameOfWidthTwoDrawsTwoWholeRingsAndHoldsItsChildTwoPixelsIn) {
    // Half-transparent on purpose: a pixel left out keeps the backdrop and a pixel blended twice
    // comes out too strong, so both mistakes show in the comparison. With opaque colours a double
    // blend would go unnoticed.
    const uint32_t left = 0x80ff0000, top = 0x8000ff00, right = 0x800000ff, bottom = 0x80ffff00;
    const uint32_t lefts[2] = {left, left}, tops[2] = {top, top}, rights[2] = {right, right},
                   bottoms[2] = {bottom, bottom};
    struct Case {
        const char* what;
        // A std::function is needed because the lambdas capture the colours and arrays above by
        // reference; the tables of captureless lambdas in the limits test get by with plain
        // function pointers.
        std::function<UIBorder*()> make;
        bool oneColour;
    };
    const Case cases[] = {
        {"four colours", [&] { return new UIBorder(2, left, top, right, bottom); }, false},
        {"rings", [&] { return UIBorder::UIBorderRings(2, lefts, tops, rights, bottoms); }, false},
        {"plain", [&] { return UIBorder::UIBorderPlain(top, 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(60, 50);
        UIBorder* border = c.make();
        auto* child = new Block(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0xff808080);
        border->AddChild(child);
        Place(border, PRect(10, 10, 50, 40));
        // The arguments are the width and height of the frame just placed, 50 - 10 and 40 - 10.
        // The child then gets 36 x 26.
        EXPECT_FALSE(border->LayoutChildren(40, 30));
        EXPECT_EQ(child->Frame(), PRect(12, 12, 48, 38)) << "2 in, 4 smaller on each axis";
        Redraw(kBackdrop);
        SavePicture(*Root()->Window()->Bitmap(), (std::string("border-") + c.what).c_str());
        // The coloured frames blend every pixel of both rings once, in its side's colour,
        // the top and bottom lines owning the corners. The plain frame is four overlapping
        // bands: its corner squares are blended twice.
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 50; ++x) {
                // The ring is the distance to the nearest edge, with 49 and 39 as the last column
                // and row because right and bottom are exclusive. For (11, 20) the distances are
                // 1, 38, 10 and 19, which makes ring 1.
                const int ring = std::min(std::min(x - 10, 49 - x), std::min(y - 10, 39 - y));
                // From distance 2 inward the pixels belong to the child, which is checked
                // separately below.
                if (ring >= 2) continue;
                uint32_t expected = 0;
                if (c.oneColour) {
                    // A pixel in both a row band and a column band, such as (11, 10), lies in one
                    // of the four 2 x 2 corner squares. Its first result becomes the backdrop of
                    // the second blend.
                    const bool inRows = y < 12 || y >= 38, inColumns = x < 12 || x >= 48;
                    expected = BlendedOnce(top);
                    if (inRows && inColumns) expected = BlendedOnce(top, expected);
                } else if (y - 10 == ring) {
                    // Rows are tested before columns, which gives the corners to the top and
                    // bottom: (10, 10) is in ring 0 of the left side too, but is expected in the
                    // top colour.
                    expected = BlendedOnce(top);
                } else if (39 - y == ring) {
                    expected = BlendedOnce(bottom);
                } else {
                    // Only pixels strictly between the ring's top and bottom rows get here. For
                    // (10, 11) the ring is 0 and neither row matches, so the left colour is
                    // expected.
                    expected = BlendedOnce(x - 10 == ring ? left : right);
                }
                // An ASSERT ends the test at the first wrong pixel, where an EXPECT could report
                // hundreds for one misplaced ring.
                ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
            }
        EXPECT_EQ(Pixel(12, 12), 0xff808080u) << "the child fills the inside";
        EXPECT_EQ(Pixel(9, 9), kBackdrop) << "nothing outside the frame";
    }
}

TEST_F(BorderTest, RingsTakeTheirOwnColoursOutermostFirst) {
    Window(40, 40);
    const uint32_t outer = 0xffff0000, inner = 0xff0000ff;
    // The same array serves all four sides, so the colour found at a pixel depends on its ring
    // alone and not on its side.
    const uint32_t ring[2] = {outer, inner};
    Place(UIBorder::UIBorderRings(2, ring, ring, ring, ring), PRect(0, 0, 20, 20));
    Redraw(kBackdrop);
    EXPECT_EQ(Pixel(0, 10), BlendedOnce(outer));
    EXPECT_EQ(Pixel(1, 10), BlendedOnce(inner));
    // The frame ends before 20, so (19, 19) lies in ring 0 and (18, 18) in ring 1. This shows that
    // the far sides count inward as well.
    EXPECT_EQ(Pixel(19, 19), BlendedOnce(outer));
    EXPECT_EQ(Pixel(18, 18), BlendedOnce(inner));
    EXPECT_EQ(Pixel(2, 10), kBackdrop);
}

TEST_F(BorderTest, TokensResolveInTheColouredFramesButNotInThePlainOne) {
    UseTheme();
    // The top byte is zero: read as plain ARGB this is wholly transparent, and only a lookup in
    // the theme turns it into something visible. The two frames differ in just that.
    const uint32_t token = 0xf30000;  // normal text: never transparent
    const uint32_t themed = UIColorManager::Current()->GetColor(token);
    // If the theme gave a transparent colour, the resolved frame would look like the backdrop and
    // the test could not tell the two cases apart.
    ASSERT_NE(themed >> 24, 0u);
    Window(40, 20);
    Place(new UIBorder(1, token, token, token, token), PRect(0, 0, 10, 10));
    Place(UIBorder::UIBorderPlain(token, 1), PRect(20, 0, 30, 10));
    Redraw(kBackdrop);
    EXPECT_EQ(Pixel(0, 5), BlendedOnce(themed));
    EXPECT_EQ(Pixel(20, 5), kBackdrop) << "the plain frame takes ARGB as given";
}

TEST_F(BorderTest, LimitsExceedTheChildsByTheInsets) {
    struct Child {
        const char* what;
        UIElement* (*make)();
    };
    const Child children[] = {
        {"fixed-size leaf", [] { return static_cast<UIElement*>(new Block(40, 40, 20, 20)); }},
        {"leaf that does not resize",
         [] {
             UIElement* e = new Block(10, 300, 5, 100);
             // The preferred 40 x 20 set next lies strictly between the constructor's limits of 10
             // to 300 and 5 to 100, so the three values do not coincide here as they do for the
             // fixed-size leaf.
             e->SetLimits(-1, -1, -1, -1, UI_NO_RESIZE, 0);
             e->SetPreferredSize(40, 20);
             return e;
         }},
        {"stretchable leaf", [] { return static_cast<UIElement*>(new Block(30, 300, 10, 90)); }},
        {"group",
         [] {
             UIElement* g = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
             g->AddChild(new Block(40, 40, 20, 20));
             g->AddChild(new Block(25, 80, 10, 10));
             return g;
         }},
    };
    struct Form {
        const char* what;
        UIBorder* (*make)();
        // The sum of both insets on an axis: 2 + 2 for the frame, 3 + 3 across and 5 + 5 down for
        // the shaded box.
        float across, down;
    };
    const Form forms[] = {
        {"frame of width 2", [] { return new UIBorder(2, 0, 0, 0, 0); }, 4, 4},
        {"shaded box",
         [] { return UIBorder::UIBorderShaded(3, 5, 1, 0xff000000, 4, 0xff404040, 0); }, 6, 10},
    };
    for (const Form& form : forms)
        for (const Child& c : children) {
            SCOPED_TRACE(std::string(form.what) + " around a " + c.what);
            UIBorder* border = form.make();
            UIElement* child = c.make();
            border->AddChild(child);
            border->ComputeLimits();
            // The child's values are read back rather than written into the table, so only the
            // difference is pinned. The fixed 40 x 20 leaf makes 44 x 24 in the frame and 46 x 30
            // in the shaded box.
            EXPECT_EQ(border->MinW(), child->MinW() + form.across);
            EXPECT_EQ(border->MaxW(), child->MaxW() + form.across);
            EXPECT_EQ(border->PrefW(), child->PrefW() + form.across);
            EXPECT_EQ(border->MinH(), child->MinH() + form.down);
            EXPECT_EQ(border->MaxH(), child->MaxH() + form.down);
            EXPECT_EQ(border->PrefH(), child->PrefH() + form.down);
            EXPECT_GE(child->PrefW(), child->MinW());
            EXPECT_LE(child->PrefW(), child->MaxW());
            // This border never joined a window, so the loop has to delete it itself.
            delete border;
        }
}

TEST_F(BorderTest, FixedSizeChildInAColumnKeepsItsSizeInsideTheFrame) {
    Window(200, 120);
    UIBorder* border = new UIBorder(2, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff);
    UIElement* child = new Block(40, 40, 20, 20);
    border->AddChild(child);
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChild(border);
    InColumn(row);
    // 40 + 2 + 2 across and 20 + 2 + 2 down, although the column offers 200 x 120: the child's
    // fixed limits have to reach the row through the border.
    EXPECT_EQ(border->Frame().Width(), 44);
    EXPECT_EQ(border->Frame().Height(), 24);
    EXPECT_EQ(child->Frame(), border->Frame().InsetCopy(2, 2));
}

TEST_F(BorderTest, ShadedBoxPlacesItsChildWithinTheMarginsAndDrawsBehindIt) {
    Window(80, 60);
    // The first two arguments are the margins across and down. In the frame below they put the
    // child at 10 + 6 and 10 + 4, and end it at 70 - 6 and 50 - 4.
    UIBorder* box = UIBorder::UIBorderShaded(6, 4, 1, 0xffffffff, 0, 0xff204060, 0);
    UIElement* child = new Block(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0xff00ff00);
    box->AddChild(child);
    Place(box, PRect(10, 10, 70, 50));
    box->LayoutChildren(60, 40);
    EXPECT_EQ(child->Frame(), PRect(16, 14, 64, 46));
    Redraw(kBackdrop);
    // Column 12 lies between the box's left edge at 10 and the child's at 16, so only the box can
    // have coloured it.
    EXPECT_EQ(Pixel(12, 30), BlendedOnce(0xff204060)) << "the box's fill beside the child";
    EXPECT_EQ(Pixel(30, 30), 0xff00ff00u);
}

TEST_F(BorderTest, WithoutAChildNothingIsPlacedAndTheLimitsStay) {
    UIBorder* border = new UIBorder(3, 0, 0, 0, 0);
    // Values that the insets would visibly change: adding 3 on each side would turn the minimum
    // width 5 into 11 and the maximum height 60 into 66.
    border->SetLimits(5, 50, 6, 60, 0, 0);
    border->ComputeLimits();
    EXPECT_FALSE(border->LayoutChildren(30, 30));
    EXPECT_EQ(border->MinW(), 5);
    EXPECT_EQ(border->MaxH(), 60);
    // The rectangle serves here as four distances, one for each side, and not as an area.
    EXPECT_EQ(border->Insets(), PRect(3, 3, 3, 3));
    delete border;
}

TEST_F(BorderTest, SeparatorIsTwelveHighAndSpansItsVerticalGroup) {
    Window(200, 120);
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    Place(column, PRect(0, 0, 150, 100));
    column->AddChild(new Block(10, UI_UNBOUNDED, 30, 30, 0xff303030));
    // Orientation 1 is the horizontal line, and the other two arguments are its shortest and
    // longest length. Without an upper bound it can take the column's full 150.
    UIBorder* line = UIBorder::UIBorderSeparator(1, 1, UI_UNBOUNDED);
    column->AddChild(line);
    column->AddChild(new Block(10, UI_UNBOUNDED, 30, 30, 0xff303030));
    column->Relayout(150, 100);
    EXPECT_EQ(line->Frame().Height(), 12);
    EXPECT_EQ(line->Frame().left, 0);
    EXPECT_EQ(line->Frame().Width(), 150);
    EXPECT_EQ(line->GroupType(), UI_NOT_GROUP);
    EXPECT_EQ(line->Count(), 12);
    // Grey instead of kBackdrop, because a half-transparent black line over black would leave no
    // trace.
    Redraw(0xff808080);
    SavePicture(*Root()->Window()->Bitmap(), "border-separator");
    const float top = line->Frame().top;
    EXPECT_EQ(Pixel(70, top + 5), BlendedOnce(0x80000000, 0xff808080)) << "the dark line";
    EXPECT_EQ(Pixel(70, top + 6), BlendedOnce(0x80ffffff, 0xff808080)) << "the light line";
    // The first and last rows and those next to the two lines must keep the grey, which pins the
    // lines to rows 5 and 6.
    for (int row : {0, 4, 7, 11}) EXPECT_EQ(Pixel(70, top + row), 0xff808080u) << row;
}

TEST_F(BorderTest, SeparatorOrientations) {
    struct Case {
        int32_t orientation;
        bool vertical;
        // The length range 20 to 300 goes along the line and the fixed 12 across it, so a vertical
        // separator has the two pairs swapped.
        float minW, maxW, minH, maxH;
    };
    const Case cases[] = {
        {1, false, 20, 300, 12, 12},
        {0, true, 12, 12, 20, 300},
        {2, true, 12, 12, 20, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        UIBorder* line = UIBorder::UIBorderSeparator(c.orientation, 20, 300);
        EXPECT_EQ(line->IsVerticalPattern(), c.vertical);
        // There is no group to ask for the size, so the test calls the step itself before it reads
        // the limits.
        line->ComputeOwnSize();
        EXPECT_EQ(line->MinW(), c.minW);
        EXPECT_EQ(line->MaxW(), c.maxW);
        EXPECT_EQ(line->MinH(), c.minH);
        EXPECT_EQ(line->MaxH(), c.maxH);
        EXPECT_EQ(c.vertical ? line->PrefW() : line->PrefH(), 12);
        delete line;
    }
}

TEST_F(BorderTest, PatternLinesLeaveTheirInsetsAndTheOverlayIsClippedToTheBorder) {
    Window(100, 60);
    const uint32_t colours[3] = {0xffff0000, 0xff00ff00, 0xff0000ff};
    auto* overlay = new Block(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0xffffffff);
    // Three one-pixel columns, x 10 to 12, each running from 10 + 4 = 14 up to but not including
    // 40 - 6 = 34.
    UIBorder* pattern = UIBorder::UIBorderPattern(3, 1, colours, 4, 6, overlay);
    Place(pattern, PRect(10, 10, 30, 40));
    // The overlay reaches past the border; it belongs to the same window.
    Place(overlay, PRect(20, 0, 60, 20));
    // Hidden, so that the overlay does not draw itself over its whole frame. What shows of it is
    // drawn by the border, within the overlap (20, 10, 30, 20).
    overlay->Hide();
    Redraw(kBackdrop);
    EXPECT_EQ(Pixel(10, 13), kBackdrop) << "the start inset";
    EXPECT_EQ(Pixel(10, 14), BlendedOnce(0xffff0000));
    EXPECT_EQ(Pixel(12, 33), BlendedOnce(0xff0000ff));
    EXPECT_EQ(Pixel(12, 34), kBackdrop) << "the end inset";
    EXPECT_EQ(Pixel(25, 15), 0xffffffffu) << "the overlay inside the border";
    EXPECT_EQ(Pixel(25, 5), kBackdrop) << "but not above it";
    EXPECT_EQ(Pixel(35, 15), kBackdrop) << "nor beside it";
}

TEST_F(BorderTest, OverlayOutsideTheBordersWindowIsNotDrawn) {
    Window(60, 60);
    // A transparent line, so that only the overlay could change the pixel checked below.
    const uint32_t colours[1] = {0};
    Block overlay(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0xffffffff);
    // The frame covers the whole window, so the missing pixel cannot be a matter of position: the
    // overlay was never placed and belongs to no window.
    overlay.SetFrame(PRect(0, 0, 60, 60));
    Place(UIBorder::UIBorderPattern(1, 0, colours, 0, 0, &overlay), PRect(10, 10, 30, 30));
    Redraw(kBackdrop);
    EXPECT_EQ(Pixel(20, 20), kBackdrop);
}

}  // namespace
