// The standard modal panels: their content, title and button row, where they open beside
// their anchor and when they flip or shrink, the centred form over its shade, and the
// movable panel with its title row.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"

namespace {

using ModalTest = WidgetTest;

// A content element of a fixed size.
UIElement* Content(float w, float h) {
    // Minimum and maximum are equal in both directions, so the natural size of a panel comes from
    // known numbers: 120 px of content between two 10 px margins makes a body 140 px wide. A test
    // that needs the content to grow has to widen the limits afterwards.
    return UIElement::UIElementLimits(0, w, w, h, h, 0, 0);
}

// The cast gives null when the layer's element is of another class, so a test that asserts on the
// result also checks that the window really built a bubble. A panel made from the content itself,
// or a movable one, has to be fetched with GetLayer directly.
UIBubbleLayer* PanelOf(UIWindowBase& w, layer_id id) {
    return dynamic_cast<UIBubbleLayer*>(w.GetLayer(id, nullptr, nullptr, nullptr));
}

// Searches the tree below the element for a button whose label matches exactly, and gives null
// when there is none, which tests use to prove a button is absent. The static cast is sound
// because the predicate accepts nothing but a UIButton. Each button met on the way must have a
// label, since a std::string is built from it.
UIButton* FindButton(UIElement* tree, const char* label) {
    return static_cast<UIButton*>(tree->FindElement([label](UIElement* e) {
        auto* b = dynamic_cast<UIButton*>(e);
        return b != nullptr && std::string(b->GetLabel()) == label;
    }));
}

// GetArrowPoint is relative to the panel's own top left corner, so the frame's corner is added
// before the tip can be compared with an anchor, which is given in window coordinates.
PPoint TipInWindow(UIBubbleLayer* panel) {
    return panel->Frame().LeftTop() + panel->GetArrowPoint();
}

// Opens a panel with both buttons and checks the row from the outside in: which buttons exist,
// their order, their shared width, then what a click on OK sets off. Both callbacks write to one
// list, so their order can be compared as well as their number.
TEST_F(ModalTest, ButtonRowHasCancelLeftOfOKBothAsWideAsThePlaceholder) {
    HeadlessWindow& w = Window(400, 300);
    std::vector<std::string> calls;
    const layer_id id = w.OpenStandardModalLayer(
        PRect(20, 20, 60, 40), UI_SIDE_BELOW, Content(200, 40), "Title",
        UIWindowBase::kModalOK | UIWindowBase::kModalCancel, 0, [&] { calls.push_back("ok"); },
        false, false, false, false, -1, -1, nullptr, nullptr);
    ASSERT_NE(id, 0);
    // The close handler is attached after opening because it needs the id. It records into the
    // same list as the OK function, and it also checks that the window passes the id of the layer
    // being closed.
    w.SetLayerCloseHandler(id, [&](layer_id closed) {
        EXPECT_EQ(closed, id);
        calls.push_back("closed");
    });
    UIBubbleLayer* panel = PanelOf(w, id);
    ASSERT_NE(panel, nullptr);
    UIButton* ok = FindButton(panel, "OK");
    UIButton* cancel = FindButton(panel, "Cancel");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(panel->UserData(), reinterpret_cast<uintptr_t>(ok))
        << "the panel's user value is the OK button";
    // The added 1 turns the strict comparison into one that lets the two buttons touch: with whole
    // pixel edges, Cancel may end exactly where OK begins, but may not overlap it.
    EXPECT_LT(cancel->Frame().right, ok->Frame().left + 1) << "Cancel lies left of OK";
    EXPECT_NEAR(ok->Frame().right, panel->Frame().right - 10, 1)
        << "OK sits at the right end, inside the margin";
    // The buttons share a minimum width measured from this padded string, not from their own
    // labels, so the short "OK" gets as wide a button as "Cancel". The width is measured here too,
    // so the check holds whichever font is in use.
    const float placeholder = static_cast<float>(
        PFontEngine::Instance()->StringWidth("____Cancel____", nullptr, nullptr, nullptr));
    EXPECT_EQ(ok->Frame().Width(), cancel->Frame().Width());
    EXPECT_GE(ok->Frame().Width(), placeholder);
    auto* title = dynamic_cast<UIString*>(panel->ChildAt(0));
    ASSERT_NE(title, nullptr) << "the title comes first";
    EXPECT_STREQ(title->Text(), "Title");
    EXPECT_EQ(w.GetLayerFlags(id), 0x1504u);

    // Click runs the button's action directly, without pointer positions or window events. It
    // closes the panel, so from here on the test asks the window by id and no longer touches the
    // panel or button pointers.
    ok->Click(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"ok", "closed"}))
        << "OK runs its function before the close handler";
    EXPECT_FALSE(w.HasLayer(id));
}

// Covers the paths without OK: Cancel must run the close handler once and leave the OK function
// alone, although one was given. The second half opens a panel through the shorter overload, which
// takes neither a title nor buttons.
TEST_F(ModalTest, CancelClosesWithoutTheOKFunctionAndButtonsAreOptional) {
    HeadlessWindow& w = Window(400, 300);
    int okCalls = 0, closes = 0;
    const layer_id id = w.OpenStandardModalLayer(
        PRect(20, 20, 60, 40), UI_SIDE_BELOW, Content(100, 40), nullptr, UIWindowBase::kModalCancel,
        0, [&] { ++okCalls; }, true, false, false, false, -1, -1, nullptr, nullptr);
    w.SetLayerCloseHandler(id, [&](layer_id) { ++closes; });
    UIBubbleLayer* panel = PanelOf(w, id);
    EXPECT_EQ(FindButton(panel, "OK"), nullptr);
    // Without an OK button the user value stays 0, so code that reads it as a pointer to the
    // button has to allow for null.
    EXPECT_EQ(panel->UserData(), 0u);
    EXPECT_EQ(w.GetLayerFlags(id), 0x1504u | 0x80u) << "close-on-outside-click adds its flag";
    FindButton(panel, "Cancel")->Click(1);
    EXPECT_EQ(okCalls, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(w.HasLayer(id));

    UIElement* content = Content(100, 40);
    // The plain false in fourth place selects the other overload. With nothing to stack above or
    // below it, the content is the panel's single child, the very element that was passed in and
    // not a wrapper around it.
    const layer_id plain =
        w.OpenStandardModalLayer(PRect(20, 20, 60, 40), UI_SIDE_BELOW, content, false, -1, -1,
                                 nullptr, nullptr, nullptr, false, false, false);
    panel = PanelOf(w, plain);
    ASSERT_EQ(panel->CountChildren(), 1) << "no title and no buttons: only the content";
    EXPECT_EQ(panel->ChildAt(0), content);
}

TEST_F(ModalTest, OKFunctionThatClosesThePanelItselfIsSafe) {
    HeadlessWindow& w = Window(400, 300);
    int closes = 0;
    layer_id id = 0;
    // The OK function captures id by reference and reads it at the click, when the assignment has
    // long been done; captured by value it would still be 0. Closing from inside the button's own
    // click means the window's usual close after OK finds the layer already gone, and the handler
    // must still run just once.
    id = w.OpenStandardModalLayer(
        PRect(20, 20, 60, 40), UI_SIDE_BELOW, Content(100, 40), nullptr, UIWindowBase::kModalOK, 0,
        [&] { w.CloseLayer(id, true, true); }, false, false, false, false, -1, -1, nullptr,
        nullptr);
    w.SetLayerCloseHandler(id, [&](layer_id) { ++closes; });
    FindButton(PanelOf(w, id), "OK")->Click(1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(w.HasLayer(id));
}

// Sides are 0 right, 1 below, 2 left and 3 above. The tip belongs on the middle of the anchor edge
// that faces the panel: for the anchor 20..60 by 40..60, right gives (60, 50) and below gives (40,
// 60). After a flip the tip moves to the opposite edge.
TEST_F(ModalTest, PlacementBesideTheAnchorWithSidesMarginsAndFlips) {
    struct Case {
        const char* what;
        PRect anchor;
        int32_t side;
        bool fitBelow;
        int32_t finalSide;
        PPoint tip;  // where the arrow tip must end up
        float margins[4];
    };
    // Margins are listed left, top, right, bottom. Each is 10, and the side that carries the arrow
    // gets room for it: 16 more at the left or right (26), 6 more at the top or bottom (16). A
    // flip therefore has to move the extra margin too. In the first flip case the anchor ends at
    // 380 in a 400 px window, and 120 px of content cannot fit in the 20 px left.
    const Case cases[] = {
        {"right of the anchor",
         PRect(20, 40, 60, 60),
         0,
         false,
         0,
         PPoint(60, 50),
         {26, 10, 10, 10}},
        {"below", PRect(20, 40, 60, 60), 1, false, 1, PPoint(40, 60), {10, 16, 10, 10}},
        {"left", PRect(300, 40, 340, 60), 2, false, 2, PPoint(300, 50), {10, 10, 26, 10}},
        {"above", PRect(20, 200, 60, 220), 3, false, 3, PPoint(40, 200), {10, 10, 10, 16}},
        {"right near the right edge flips left",
         PRect(300, 40, 380, 60),
         0,
         false,
         2,
         PPoint(300, 50),
         {10, 10, 26, 10}},
        {"below near the bottom flips above",
         PRect(20, 260, 60, 280),
         1,
         false,
         3,
         PPoint(40, 260),
         {10, 10, 10, 16}},
        {"left near the left edge flips right",
         PRect(10, 40, 50, 60),
         2,
         false,
         0,
         PPoint(50, 50),
         {26, 10, 10, 10}},
        {"above near the top flips below",
         PRect(20, 10, 60, 30),
         3,
         false,
         1,
         PPoint(40, 30),
         {10, 16, 10, 10}},
        {"below near the bottom stays below when asked to fit",
         PRect(20, 260, 60, 280),
         1,
         true,
         1,
         PPoint(40, 280),
         {10, 16, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow& w = Window(400, 300);
        const layer_id id = w.OpenStandardModalLayer(PRect(c.anchor), c.side, Content(120, 60),
                                                     nullptr, 0, 0, nullptr, false, false,
                                                     c.fitBelow, false, -1, -1, nullptr, nullptr);
        UIBubbleLayer* panel = PanelOf(w, id);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->ArrowSideValue(), c.finalSide);
        EXPECT_EQ(TipInWindow(panel), c.tip);
        float m[4];
        panel->GetMargins(&m[0], &m[1], &m[2], &m[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i], c.margins[i]) << "margin " << i;
        const PRect f = panel->Frame();
        EXPECT_GE(f.left, 0);
        EXPECT_GE(f.top, 0);
        EXPECT_LE(f.right, 400);
        EXPECT_LE(f.bottom, 300);
        // With the fit switch the panel keeps its side even where it would otherwise flip. The
        // anchor ends at 280 and the window at 300, so just 20 px remain between the tip and the
        // bottom edge, and the panel gives up height instead of covering the anchor.
        if (c.fitBelow) {
            EXPECT_EQ(f.bottom, 300) << "shortened by the overflow instead of moving";
            EXPECT_LT(f.Height(), panel->PrefH() + 1);
            EXPECT_NE(w.GetLayerFlags(id) & 0x2000u, 0u);
        }
    }
}

TEST_F(ModalTest, CentredArrowCentredPanelAndMinimumSizes) {
    HeadlessWindow& w = Window(400, 300);
    // The centred arrow is a flag joined to the side, and ArrowSideValue must return the side
    // without it. Position 0.5 is the middle of the edge, so over the anchor 100..200 the tip
    // comes out at x = 150.
    layer_id id = w.OpenStandardModalLayer(
        PRect(100, 40, 200, 60), UI_SIDE_BELOW | UI_SIDE_CENTRED_ARROW, Content(120, 60), nullptr,
        0, 0, nullptr, false, false, false, false, -1, -1, nullptr, nullptr);
    UIBubbleLayer* panel = PanelOf(w, id);
    EXPECT_EQ(panel->ArrowSideValue(), 1);
    EXPECT_EQ(panel->ArrowPosition(), 0.5f);
    EXPECT_NEAR(panel->GetArrowPoint().x, panel->Frame().Width() / 2, 1)
        << "arrow at the middle of the top edge";
    EXPECT_EQ(TipInWindow(panel), PPoint(150, 60));

    // UI_SIDE_CENTRE puts the middle of the panel on the middle of the anchor, (150, 150). No edge
    // points at anything, so the margins stay at 10 with no extra room for an arrow.
    id = w.OpenStandardModalLayer(PRect(100, 100, 200, 200), UI_SIDE_CENTRE, Content(120, 60),
                                  nullptr, 0, 0, nullptr, false, false, false, false, -1, -1,
                                  nullptr, nullptr);
    panel = PanelOf(w, id);
    const PRect f = panel->Frame();
    EXPECT_NEAR((f.left + f.right) / 2, 150, 1) << "centred on the anchor";
    EXPECT_NEAR((f.top + f.bottom) / 2, 150, 1);
    float m[4];
    panel->GetMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], 10);
    EXPECT_EQ(m[1], 10);

    const float natural = f.Width();
    // The two sizes near the end of the call are lower bounds, and -1 sets none. A bound 30 below
    // the natural width must leave it unchanged, while the next call, 40 above it and 150 high,
    // must be met exactly although the content itself has a fixed size.
    id = w.OpenStandardModalLayer(PRect(100, 100, 200, 200), UI_SIDE_CENTRE, Content(120, 60),
                                  nullptr, 0, 0, nullptr, false, false, false, false, natural - 30,
                                  -1, nullptr, nullptr);
    EXPECT_EQ(PanelOf(w, id)->Frame().Width(), natural)
        << "a smaller minimum width changes nothing";
    id = w.OpenStandardModalLayer(PRect(100, 100, 200, 200), UI_SIDE_CENTRE, Content(120, 60),
                                  nullptr, 0, 0, nullptr, false, false, false, true, natural + 40,
                                  150, nullptr, nullptr);
    EXPECT_EQ(PanelOf(w, id)->Frame().Width(), natural + 40);
    EXPECT_EQ(PanelOf(w, id)->Frame().Height(), 150);
    EXPECT_NE(w.GetLayerFlags(id) & 0x40u, 0u) << "resizable adds its flag";
}

TEST_F(ModalTest, AnchorNearTheLeftEdgeKeepsTheTipOnItsPoint) {
    HeadlessWindow& w = Window(400, 300);
    // The anchor's middle is x = 30, and a body 140 px wide centred there would begin at -40. The
    // body is pushed to 0 and the arrow moves along the edge to 30, so the centred arrow is a
    // starting position that gives way when the window edge interferes.
    const layer_id id = w.OpenStandardModalLayer(
        PRect(10, 40, 50, 60), UI_SIDE_BELOW | UI_SIDE_CENTRED_ARROW, Content(120, 60), nullptr, 0,
        0, nullptr, false, false, false, false, -1, -1, nullptr, nullptr);
    UIBubbleLayer* panel = PanelOf(w, id);
    EXPECT_EQ(panel->Frame().left, 0) << "the body stays inside the window";
    EXPECT_EQ(TipInWindow(panel), PPoint(30, 60)) << "the arrow slid along its edge to the anchor";
}

TEST_F(ModalTest, ResizingAResizablePanelReportsItsSize) {
    HeadlessWindow& w = Window(400, 300);
    w.ShowWindow();
    // The window keeps the addresses of these two and writes to them when a resize ends, so they
    // must live as long as the panel. No panel can have a size of -1, which makes any write
    // visible.
    float width = -1, height = -1;
    UIElement* content = Content(100, 40);
    const layer_id id =
        w.OpenStandardModalLayer(PRect(20, 20, 60, 40), UI_SIDE_BELOW, content, nullptr, 0, 0,
                                 nullptr, false, false, false, true, -1, -1, &width, &height);
    UIElement* panel = w.GetLayer(id, nullptr, nullptr, nullptr);
    // Content made the element rigid, and a panel around it could not grow. Its limits are widened
    // after opening, and the panel must then recompute its own from them, otherwise the drag below
    // would still run into the old maximum.
    content->SetLimits(100, 500, 40, 400, 1, 0);
    panel->ComputeLimits();
    const PRect f = panel->Frame();
    // A second panel gets the same two addresses and is closed straight away without a drag. The
    // stored size must stay at -1, which separates closing from resizing as the cause of a write.
    w.CloseLayer(
        w.OpenStandardModalLayer(PRect(20, 20, 60, 40), UI_SIDE_BELOW, Content(100, 40), false, -1,
                                 -1, &width, &height, nullptr, false, false, false),
        true, true);
    EXPECT_EQ(width, -1) << "nothing is stored on a plain close";

    // Press in the bottom-right corner, drag 30 x 20 px, release.
    int steps = 0;
    // The drag runs inside HandleMouseButton, which polls pointer and buttons and sleeps between
    // polls, so this hook plays the user's hand. The first sleep moves the pointer with the button
    // held, the second lets the button go and so ends the drag.
    w.SetSleepFunction([&](bigtime_t) {
        ++steps;
        w.SetPointer(PPoint(f.right + 27, f.bottom + 17));
        w.SetButtons(steps < 2 ? 1 : 0);
    });
    // Pointer and button state are set before the press is delivered because the drag polls them.
    // The press is 3 px inside the corner and the hook moves to 27 and 17 px beyond it, a travel
    // of 30 by 20 px, by which the stored size must exceed the old one.
    w.SetPointer(PPoint(f.right - 3, f.bottom - 3));
    w.SetButtons(1);
    w.HandleMouseButton(mouse_down_info{static_cast<int32_t>(f.right - 3),
                                        static_cast<int32_t>(f.bottom - 3), 1, 1, 0});
    EXPECT_EQ(width, f.Width() + 30);
    EXPECT_EQ(height, f.Height() + 20);
    EXPECT_EQ(panel->Frame().Width(), width);
}

TEST_F(ModalTest, PressesOutsideAModalPanel) {
    struct Case {
        const char* what;
        bool closeOnOutsideClick;
        bool closed;
    };
    const Case cases[] = {
        {"closes when asked to, without reaching below", true, true},
        {"stays otherwise, and nothing below gets the press", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow& w = Window(400, 300);
        w.ShowWindow();
        int presses = 0;
        // This element covers the whole window and counts the presses that get through. The press
        // at (350, 250) lies over it but well away from the panel, so a count of 0 in both cases
        // shows that a modal panel swallows outside presses even when one closes it.
        UIElement* below =
            Place(UIElement::UIElementLimits(0, 0, 500, 0, 500, 0, 0), PRect(0, 0, 400, 300));
        below->SetMouseDownHook([&](UIElement*, PPoint, int, int, int) { ++presses; });
        const layer_id id = w.OpenStandardModalLayer(
            PRect(20, 20, 60, 40), UI_SIDE_BELOW, Content(100, 40), nullptr, 0, 0, nullptr,
            c.closeOnOutsideClick, false, false, false, -1, -1, nullptr, nullptr);
        w.HandleMouseButton(mouse_down_info{350, 250, 1, 1, 0});
        w.HandleMouseButton(mouse_down_info{350, 250, -1, 0, 0});
        EXPECT_EQ(w.HasLayer(id), !c.closed);
        EXPECT_EQ(presses, 0);
    }
}

TEST_F(ModalTest, CentredPanelOverAFadingShade) {
    HeadlessWindow& w = Window(400, 300);
    int closes = 0;
    // One call opens two layers, the shade at index 0 and the panel above it, and returns the id
    // of the panel. The shade has no element, so code that walks the layers must expect null
    // there.
    const layer_id id =
        w.OpenStandardModalLayer2(Content(120, 60), "Centred", UIWindowBase::kModalOK, 0, nullptr,
                                  false, false, false, false, -1, -1, nullptr, nullptr);
    ASSERT_NE(id, 0);
    w.SetLayerCloseHandler(id, [&](layer_id) { ++closes; });
    ASSERT_EQ(w.CountLayers(), 2);
    layer_info* shade = w.LayerAt(0);
    EXPECT_EQ(shade->element, nullptr);
    EXPECT_EQ(shade->flags, 0x4000u);
    EXPECT_EQ(w.GetLayerFlags(id), 0x9504u);
    UIElement* panel = w.GetLayer(id, nullptr, nullptr, nullptr);
    const PRect f = panel->Frame();
    EXPECT_NEAR((f.left + f.right) / 2, 200, 1);
    EXPECT_NEAR((f.top + f.bottom) / 2, 150, 1);

    // The shade rises in a straight line to 0.4 over 500 ms: 0.2 after 250 ms. The next step goes
    // to 550 ms, past the end, and the opacity must stop at 0.4 instead of running on.
    Advance(250000);
    w.RunAnimations();
    EXPECT_NEAR(shade->opacity, 0.2f, 0.01f) << "half way through its 500 ms fade to 0.4";
    Advance(300000);
    w.RunAnimations();
    EXPECT_NEAR(shade->opacity, 0.4f, 0.001f);

    // The close handler runs at once, while the shade still needs 250 ms to fade from 0.4. It is
    // down to 0.2 after 125 ms and its layer is removed after the second 125 ms, so a layer count
    // taken right after closing still includes it.
    FindButton(panel, "OK")->Click(1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(w.CountLayers(), 1) << "the shade outlives the panel by its fade";
    Advance(125000);
    w.RunAnimations();
    EXPECT_NEAR(w.LayerAt(0)->opacity, 0.2f, 0.01f);
    Advance(125000);
    w.RunAnimations();
    EXPECT_EQ(w.CountLayers(), 0);
}

TEST_F(ModalTest, CentredFormWithTheContentAsItsOwnPanel) {
    HeadlessWindow& w = Window(400, 300);
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    content->AddChild(Content(100, 30));
    // The 1 in fourth place makes the content the layer's element instead of wrapping it in a
    // bubble. The button row is then added to the content, so it has to be a group that can take
    // further children, as the vertical one here is.
    const layer_id id =
        w.OpenStandardModalLayer2(content, "ignored", UIWindowBase::kModalCancel, 1, nullptr, false,
                                  false, false, false, -1, -1, nullptr, nullptr);
    EXPECT_EQ(w.GetLayer(id, nullptr, nullptr, nullptr), content);
    EXPECT_NE(FindButton(content, "Cancel"), nullptr);
    EXPECT_EQ(
        content->FindElement([](UIElement* e) { return dynamic_cast<UIString*>(e) != nullptr; }),
        nullptr)
        << "the title goes with the discarded bubble";
}

TEST_F(ModalTest, MovablePanelWithTitleRowAndCloseButton) {
    HeadlessWindow& w = Window(400, 300);
    UIElement* content = Content(150, 80);
    int closes = 0;
    // The title row is child 0 and the content child 1. The close button sits in that row and goes
    // through the same layer close as the modal buttons, so the handler must run here as well.
    const layer_id id = w.OpenStandardMovableLayer(PPoint(30, 40), content, "Movable", true, false,
                                                   0xff305070, 0, 6, 0xffffffff, 1);
    ASSERT_NE(id, 0);
    w.SetLayerCloseHandler(id, [&](layer_id) { ++closes; });
    EXPECT_EQ(w.GetLayerFlags(id), 0x160u | 0x80u);
    auto* panel = dynamic_cast<UIRoundedBackground*>(w.GetLayer(id, nullptr, nullptr, nullptr));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Frame().LeftTop(), PPoint(30, 40));
    EXPECT_EQ(panel->secondColour, 0xff305070u) << "second colour 0 is the fill colour";
    ASSERT_EQ(panel->CountChildren(), 2);
    EXPECT_EQ(panel->ChildAt(1), content);
    UIButton* close = FindButton(panel, "X");
    ASSERT_NE(close, nullptr);
    EXPECT_STREQ(close->HelpText(), "Close");
    close->Click(1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(w.HasLayer(id));

    const layer_id plain = w.OpenStandardMovableLayer(PPoint(30, 40), Content(50, 50), nullptr,
                                                      false, true, 0xff305070, 0, 6, 0, 1);
    EXPECT_EQ(w.GetLayerFlags(plain), 0x160u);
    EXPECT_EQ(w.GetLayer(plain, nullptr, nullptr, nullptr)->CountChildren(), 1)
        << "no title row without either";
}

TEST_F(ModalTest, PreparedBackgroundCloseButtonAsksTheWindowToQuit) {
    HeadlessWindow& w = Window(400, 300);
    // This builds a panel without opening it, so the test adds it as a layer itself. The panel
    // already has a usable size before that, although it was given no content.
    UIRoundedBackground* panel = UIWindowBase::PrepareBackgroundWithTitle(
        true, nullptr, "Window", true, false, true, 0xff203040, 0, 8, 0xff808080, 1);
    EXPECT_EQ(panel->gradientKind, 0) << "a plain fill without a second colour";
    EXPECT_NE(panel->Flags() & UI_REQUIRES_MOUSE_DOWN_EVENTS, 0u);
    EXPECT_EQ(panel->CountChildren(), 1) << "no content given: only the title row";
    EXPECT_GT(panel->Frame().Width(), 1);
    const layer_id id = w.AddLayer(panel, PPoint(0, 0), 1, 0, 0, false, 0, 0);
    // Checked before the click so that the message found afterwards can have come from nothing
    // else. Here the X does two things: it closes its own layer and posts a quit request to the
    // window.
    EXPECT_FALSE(w.HasMessageWaiting(kWhatQuitRequest));
    FindButton(panel, "X")->Click(1);
    EXPECT_TRUE(w.HasMessageWaiting(kWhatQuitRequest)) << "the quit request was posted";
    EXPECT_FALSE(w.HasLayer(id));

    // The window-resize corner starts a window resize on a press in the corner only.
    panel = UIWindowBase::PrepareBackgroundWithTitle(false, Content(100, 100), nullptr, false,
                                                     false, true, 0xff203040, 0xff102030, 8, 0, 1);
    EXPECT_EQ(panel->gradientKind, 1);
    w.AddLayer(panel, PPoint(0, 0), 1, 0, 0, false, 0, 0);
    const PRect f = panel->Frame();
    // A press near the top left must not start a resize, and the count of 0 is checked before the
    // corner is tried; the final 1 then belongs to the second press alone.
    panel->MouseDown(PPoint(f.left + 5, f.top + 5), 1, 1, 0);
    EXPECT_EQ(w.Told().smoothResizes, 0);
    panel->MouseDown(PPoint(f.right - 3, f.bottom - 3), 1, 1, 0);
    EXPECT_EQ(w.Told().smoothResizes, 1);
}

TEST_F(ModalTest, PictureOfAMessageBox) {
    UseTheme();
    HeadlessWindow& w = Window(320, 200);
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    content->AddString("Replace the preset \"Warm Pad\"?");
    w.OpenStandardModalLayer(PRect(20, 20, 100, 40), UI_SIDE_BELOW, content, "Save preset",
                             UIWindowBase::kModalOK | UIWindowBase::kModalCancel, 0, nullptr, false,
                             false, false, false, -1, -1, nullptr, nullptr);
    // The picture is drawn in the theme over a plain grey, and the test passes once it has been
    // saved. It compares no pixels, so a change in the look has to be judged by eye.
    Redraw(0xff404040);
    EXPECT_TRUE(SavePicture(*w.Bitmap(), "modal_message_box"));
}

}  // namespace

// A window that refuses the layer (its lock reserved for another thread here, a closing
// window in use) answers 0 and leaves the content to the caller, who deletes it: the
// panel that held it must not have freed it already (ASan).
TEST_F(ModalTest, ARefusedPanelLeavesItsContentToTheCaller) {
    HeadlessWindow& w = Window(400, 300);
    std::thread other([] {});
    // The id is taken before join, because a joined std::thread reports the id of no thread. The
    // result is a real id that differs from the test's own thread, which is what makes the window
    // refuse the layer.
    const std::thread::id elsewhere = other.get_id();
    other.join();
    w.SetOwnerThread(elsewhere);
    // Run with and without a title, since the panel is put together differently in the two cases.
    // The cast gives both list entries the same type, which the braced list needs.
    for (const char* title : {"Anchored", static_cast<const char*>(nullptr)}) {
        UIElement* content = Content(120, 40);
        const layer_id id = w.OpenStandardModalLayer(
            PRect(20, 20, 60, 40), UI_SIDE_BELOW, content, title, UIWindowBase::kModalOK, 0,
            nullptr, false, false, false, false, -1, -1, nullptr, nullptr);
        EXPECT_EQ(id, 0);
        // The content must be detached as well as alive: an element still linked to the discarded
        // panel would hold a dangling parent when it is deleted on the next line.
        EXPECT_EQ(content->Parent(), nullptr);
        delete content;
    }
    // A default id names no thread, so this lifts the reservation before the fixture tears the
    // window down.
    w.SetOwnerThread(std::thread::id());
}
