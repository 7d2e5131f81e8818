// The drop target element: its accepted codes, hover stripes while messages are dragged
// over it through the window, drops, the toggle's handlers, sizes and the label's place.
#include <gtest/gtest.h>

#include <cmath>

#include "base/messaging/PMessage.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIDropTarget.h"

namespace {

// Drives drop targets in a headless window and reads back their state, handler calls, sizes and
// drawn pixels. Dragged messages go in through the window's MouseMovedAt, so it is the window's
// tracking that sets the hover state. A hover change shows in the bitmap once it is drawn, so a
// Redraw comes between each change and a look through FrameHolds, which compares colours with
// Near.
constexpr uint32_t kFiles = FourCC("_DRP");
constexpr uint32_t kPreset = FourCC("PRST");

// Stripes are blended at 255/256, which may move a channel by one.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        // Both bytes become int before the subtraction, so a negative difference stays negative:
        // 0x10 against 0x12 gives -2 and passes, against 0x13 gives -3 and fails.
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

class DropTargetTest : public WidgetTest {
protected:
    // Stops at the first match, so true means the colour occurs somewhere inside and false that
    // the whole inside was searched. The outermost pixels are left out: a frame of (20, 20, 120,
    // 60) is read for x 21 to 118 and y 21 to 58.
    bool FrameHolds(UIElement* e, uint32_t colour) {
        PRect f = e->Frame();
        for (float y = f.top + 1; y < f.bottom - 1; ++y)
            for (float x = f.left + 1; x < f.right - 1; ++x)
                if (Near(Pixel(x, y), colour)) return true;
        return false;
    }
};

TEST_F(DropTargetTest, CodesFillFreeSlotsInOrder) {
    struct Case {
        uint32_t codes[4];
        uint32_t slots[4];
    };
    // A zero code takes no slot, so kPreset, given third after a zero, moves up to slot 1 and the
    // unused slots at the end stay 0.
    const Case cases[] = {
        {{kFiles, 0, kPreset, 0}, {kFiles, kPreset, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        UIDropTarget target("x", c.codes[0], c.codes[1], c.codes[2], c.codes[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(target.AcceptedDragCode(i), c.slots[i]) << i;
    }
    UIDropTarget full("x", 1, 2, 3, 4);
    EXPECT_FALSE(full.AddAcceptedDragCode(5));
    EXPECT_FALSE(full.AcceptsDragCode(5));
    EXPECT_STREQ(full.HelpText(), "Drop Target");
    EXPECT_TRUE(full.Flags() & UI_SHOW_HELP_TEXT);
    EXPECT_EQ(full.Frame(), PRect(0, 0, 32, 32));
}

TEST_F(DropTargetTest, StripesShowWhetherTheDraggedMessageIsTaken) {
    HeadlessWindow& w = Window();
    w.ShowWindow();
    auto* target = Place(new UIDropTarget("Drop", kFiles), PRect(20, 20, 120, 60));
    struct Case {
        uint32_t what;
        // The expected hover state and also the index into kStripeColours: 0 with no drag over the
        // target, 1 for a code it takes, 2 for one it refuses.
        int32_t over;
    };
    const Case cases[] = {{kFiles, 1}, {kPreset, 2}};
    for (const Case& c : cases) {
        PMessage drag(c.what);
        // Each case starts and ends outside the frame at (5, 5), so the move to (50, 40) is a real
        // entry and no hover state carries over to the next message.
        w.MouseMovedAt(5, 5, 1, &drag);
        w.MouseMovedAt(50, 40, 1, &drag);
        EXPECT_EQ(target->HoverState(), c.over);
        Redraw();
        EXPECT_TRUE(FrameHolds(target, UIDropTarget::kStripeColours[c.over]));
        w.MouseMovedAt(52, 40, 1, &drag);
        EXPECT_EQ(target->HoverState(), c.over) << "moving inside changes nothing";
        w.MouseMovedAt(5, 5, 1, &drag);
        EXPECT_EQ(target->HoverState(), 0);
        Redraw();
        EXPECT_TRUE(FrameHolds(target, UIDropTarget::kStripeColours[0]));
        EXPECT_FALSE(FrameHolds(target, UIDropTarget::kStripeColours[c.over]));
    }
    // Plain motion without a dragged message leaves the stripes alone.
    w.MouseMovedAt(50, 40, 0, nullptr);
    EXPECT_EQ(target->HoverState(), 0);
}

TEST_F(DropTargetTest, WindowHandsTheDropToItOnlyForAcceptedCodes) {
    HeadlessWindow& w = Window();
    w.ShowWindow();
    auto* target = Place(new UIDropTarget("Drop", kFiles, kPreset), PRect(20, 20, 120, 60));
    int dropped = 0;
    target->SetMessageDroppedHook([&](UIElement*, PMessage* m) { dropped += m->what == kFiles; });
    // The lookup needs both an accepted code and a point in the frame: an unknown code inside
    // finds nothing, nor does kFiles at x = 150, beyond the right edge at 120.
    EXPECT_EQ(w.DropTargetAt(PPoint(50, 40), FourCC("UNKN"), nullptr), nullptr);
    EXPECT_EQ(w.DropTargetAt(PPoint(150, 40), kFiles, nullptr), nullptr);
    ASSERT_EQ(w.DropTargetAt(PPoint(50, 40), kFiles, nullptr), target);
    PMessage files(kFiles);
    w.MouseMovedAt(50, 40, 1, &files);
    ASSERT_EQ(target->HoverState(), 1);
    // No move out of the frame follows the drop, so MessageDropped itself has to clear the hover
    // state, or the stripes would stay lit.
    target->MessageDropped(PPoint(50, 40), &files);
    EXPECT_EQ(target->HoverState(), 0);
    EXPECT_EQ(dropped, 1);
}

TEST_F(DropTargetTest, ToggleRunsItsHandlers) {
    Window();
    auto* toggle = Place(UIDropTarget::UIDropTargetToggle(kFiles), PRect(0, 0, 20, 20));
    std::vector<std::string> calls;
    toggle->onHandler = [&](UIDropTarget*) { calls.push_back("on"); };
    toggle->offHandler = [&](UIDropTarget*, bool user) {
        calls.push_back(user ? "off user" : "off gone");
    };
    EXPECT_TRUE(toggle->IsToggle());
    toggle->MouseDown(PPoint(5, 5), 1, 1, 0);
    EXPECT_TRUE(toggle->State());
    // The toggle is already on, so this adds no call; the same line after the second press finds
    // it off and adds "on".
    toggle->SetState(true);
    toggle->MouseDown(PPoint(5, 5), 1, 1, 0);
    toggle->SetState(true);
    // Removing a toggle that is on runs offHandler with user false. The removal deletes the
    // element, so toggle is not used after it.
    Root()->RemoveChild(toggle, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"on", "off user", "on", "off gone"}));

    // A labelled target does not switch.
    auto* label = Place(new UIDropTarget("L", kFiles), PRect(0, 0, 20, 20));
    label->MouseDown(PPoint(5, 5), 1, 1, 0);
    EXPECT_FALSE(label->State());
}

TEST_F(DropTargetTest, PressShowsTheHelpAtOnce) {
    HeadlessWindow& w = Window();
    w.ShowWindow();
    w.SetHelpMode(2, 0, nullptr);
    auto* target = Place(new UIDropTarget("Drop", kFiles), PRect(20, 20, 120, 60));
    ASSERT_EQ(w.OpenHelpBubble(), nullptr);
    target->MouseDown(PPoint(30, 30), 1, 1, 0);
    EXPECT_TRUE(w.IsHelpShowing());
    EXPECT_NE(w.OpenHelpBubble(), nullptr);
}

TEST_F(DropTargetTest, SizesFollowTheLabelOrTheLineHeight) {
    Window();
    const float line = PFontEngine::Instance()->LineHeight(nullptr, nullptr);
    auto* label = Place(new UIDropTarget("Drop files here", kFiles), PRect(0, 0, 10, 10));
    label->ComputeOwnSize();
    EXPECT_GT(label->TextWidth(), 0);
    EXPECT_FLOAT_EQ(label->PrefW(), EmSize(2.5f) + static_cast<float>(label->TextWidth()));
    EXPECT_FLOAT_EQ(label->PrefH(), line);
    EXPECT_FLOAT_EQ(label->MinW(), label->PrefW());
    EXPECT_FLOAT_EQ(label->MinH(), label->PrefH());

    auto* toggle = Place(UIDropTarget::UIDropTargetToggle(kFiles), PRect(0, 0, 10, 10));
    toggle->ComputeOwnSize();
    for (float v : {toggle->PrefW(), toggle->PrefH(), toggle->MinW(), toggle->MinH(),
                    toggle->MaxW(), toggle->MaxH()})
        EXPECT_FLOAT_EQ(v, line);
}

TEST_F(DropTargetTest, WideLabelStartsAtTheFrameEdge) {
    Window();
    struct Case {
        const char* text;
        bool boxCoversEdge;
    };
    const Case cases[] = {{"A label far wider than its little frame", true}, {"a", false}};
    for (const Case& c : cases) {
        auto* target = Place(new UIDropTarget(c.text, kFiles), PRect(10, 10, 50, 40));
        target->ComputeOwnSize();
        target->SetFrame(PRect(10, 10, 50, 40));
        Redraw(0xFFFFFFFF);
        // The label's box is filled from x = 0 on, over the one-pixel edge.
        const uint32_t edge = Pixel(10, 10);
        bool covered = false;
        // The corner pixel gives the edge colour to compare with; a pixel further down column x =
        // 10 that differs shows the label's box lying over the edge.
        for (float y = 11; y < 39; ++y) covered = covered || Pixel(10, y) != edge;
        EXPECT_EQ(covered, c.boxCoversEdge) << c.text;
        Root()->RemoveChild(target, false);
    }
}

}  // namespace
