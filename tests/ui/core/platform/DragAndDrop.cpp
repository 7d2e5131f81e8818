// Drag and drop: drop messages built from what other programs drop (through SDL's drop
// events), their delivery with hover feedback, and drags between the program's windows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/messaging/PMessage.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/dragdrop/UIDragCursor.h"
#include "ui/core/dragdrop/UIDragSession.h"
#include "ui/core/dragdrop/UIDropReceiver.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/platform/UISDLDrops.h"

namespace {

// Follows drops from raw SDL events or a drag loop to the element or window that receives them. A
// Spot inside a SpotWindow records the hover calls and drops it gets, so tests can check what was
// shown as well as what was delivered. For SDL drops, items are collected first and delivered at
// the complete event. Drags between windows go through registered windows and screen positions,
// with a scripted input in place of a real pointer. This helper reads all strings of one field in
// order, which lets whole lists be compared.
std::vector<std::string> Strings(const PMessage& m, const char* name) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < m.CountFieldsNamed(name); ++i) out.emplace_back(m.GetString(name, i));
    return out;
}

// An element that records the drag messages its motion calls carry and the drops it takes.
class Spot : public UIElement {
public:
    explicit Spot(uint32_t accepts)
        : UIElement(PRect(0, 0, 1, 1), nullptr, UI_REQUIRES_MOUSE_MOVED_EVENTS, 0, UI_UNBOUNDED, 0,
                    UI_UNBOUNDED, 0, 0) {
        // With 0 no code is registered, so the spot would take no drags by code.
        if (accepts) AddAcceptedDragCode(accepts);
    }
    void MouseMoved(PPoint, UITransitMode transit, PMessage* drag) override {
        // Stores values, not the message pointer. A move without a drag is recorded with code 0
        // and no files, which is how tests recognise the end of a hover.
        seen.push_back({transit, drag ? drag->what : 0,
                        drag ? Strings(*drag, "file") : std::vector<std::string>{}});
    }
    void MessageDropped(PPoint where, PMessage* message) override {
        // Keeps a copy, so the tests can read the message after the delivery has returned.
        dropped.push_back(*message);
        droppedAt = where;
    }
    struct Motion {
        UITransitMode transit;
        uint32_t what;
        std::vector<std::string> files;
    };
    std::vector<Motion> seen;
    std::vector<PMessage> dropped;
    PPoint droppedAt;
};

// A shown headless window whose root holds one spot at (10, 10, 60, 60).
struct SpotWindow {
    // The window is 100 by 80, so there is room around the spot: (30, 40) is on it, (80, 70) is
    // beside it. The screen position matters just to drags between windows.
    explicit SpotWindow(uint32_t accepts, PPoint screen = PPoint()) : window(100, 80) {
        window.SetAnimationThreadEnabled(false);
        window.ShowWindow();
        window.MoveTo(screen);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, 100, 80));
        window.SetRoot(root);
        spot = new Spot(accepts);
        // The spot is handed to the root element; the pointer kept here is for looking at it and
        // is not deleted by this struct.
        root->AddChild(spot);
        spot->SetFrame(PRect(10, 10, 60, 60));
    }
    HeadlessWindow window;
    Spot* spot;
};

SDL_DropEvent DropEvent(uint32_t type, const char* text = nullptr) {
    SDL_DropEvent e{};
    e.type = type;
    // SDL2 gives the receiver of a drop event ownership of this string, to be freed with SDL_free,
    // so it has to come from SDL's allocator and not be a literal.
    e.file = text ? SDL_strdup(text) : nullptr;
    return e;
}

TEST(DropMessages, PathsAndTextsArriveWhole) {
    // Length and awkward characters are both tested: a path of over 100000 characters, and one
    // with a newline, quotes, a dollar sign and a backslash.
    const std::string longPath = "/tmp/" + std::string(100000, 'n') + ".wav";
    const std::string odd = "/home/u/new\nline \"quoted\" 'single' $HOME \\back.wav";
    struct Case {
        std::vector<std::string> files, texts;
        uint32_t what;
    };
    // One file is enough to make the code kDroppedFiles, even with text beside it. Text alone, or
    // nothing at all, gives kDroppedUnknown.
    const Case cases[] = {
        {{"/a.wav", odd, longPath}, {}, kDroppedFiles},
        {{}, {"some text\nwith lines"}, kDroppedUnknown},
        {{"/a.wav"}, {"text"}, kDroppedFiles},
        {{}, {}, kDroppedUnknown},
    };
    for (const Case& c : cases) {
        PMessage m = BuildDropMessage(c.files, c.texts);
        EXPECT_EQ(m.what, c.what);
        EXPECT_EQ(Strings(m, "file"), c.files);
        EXPECT_EQ(Strings(m, "text"), c.texts);
        // Drags between windows carry the flattened record: it keeps them too.
        std::vector<uint8_t> record(m.FlattenedSize());
        // The buffer has exactly the size that FlattenedSize reported, and 0 means success for
        // both directions.
        ASSERT_EQ(m.Flatten(record.data(), static_cast<uint32_t>(record.size())), 0);
        PMessage back;
        ASSERT_EQ(back.Unflatten(record.data(), static_cast<uint32_t>(record.size())), 0);
        EXPECT_EQ(Strings(back, "file"), c.files);
    }
}

TEST(DropMessages, EffectFollowsTheModifiersOnlyWhenAllAreOffered) {
    struct Case {
        bool all;
        uint32_t modifiers;
        int32_t effect;
    };
    // With all effects offered, Ctrl copies, Ctrl with Shift links, and Shift alone still moves.
    // Otherwise the result is a copy whatever keys are held.
    const Case cases[] = {
        {true, 0, kDropEffectMove},
        {true, UI_MOD_CTRL, kDropEffectCopy},
        {true, UI_MOD_CTRL | UI_MOD_SHIFT, kDropEffectLink},
        {true, UI_MOD_SHIFT, kDropEffectMove},
        {false, 0, kDropEffectCopy},
        {false, UI_MOD_CTRL | UI_MOD_SHIFT, kDropEffectCopy},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropEffectFor(c.all, c.modifiers), c.effect) << c.all << " " << c.modifiers;
}

TEST(SDLDrops, TwoFilesShowWhileDroppedAndGoToTheAcceptingElement) {
    SpotWindow w(kDroppedFiles);
    // The drop events built here carry no position, so the point comes from the window's pointer,
    // set here to lie on the spot.
    w.window.SetPointer(PPoint(30, 40));
    UIDropReceiver receiver;
    const std::string odd = "/home/u/it's a \"file\"\nname.wav";
    // Beginning a drop delivers nothing yet, hence Nobody; the outcome that counts is that of the
    // complete event.
    EXPECT_EQ(HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPBEGIN)),
              UIDropOutcome::Nobody);
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPFILE, "/a/one.wav"));
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPFILE, odd.c_str()));
    EXPECT_TRUE(receiver.Collecting());
    EXPECT_EQ(HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPCOMPLETE)),
              UIDropOutcome::Element);

    ASSERT_EQ(w.spot->dropped.size(), 1u);
    const PMessage& m = w.spot->dropped[0];
    EXPECT_EQ(m.what, kDroppedFiles);
    EXPECT_EQ(Strings(m, "file"), (std::vector<std::string>{"/a/one.wav", odd}));
    // The point is in window coordinates. Measured from the spot's own corner at (10, 10) it would
    // be (20, 30).
    EXPECT_EQ(m.GetPoint("drop_point"), PPoint(30, 40));
    // A drop from another program arrives as a copy.
    EXPECT_EQ(m.GetInt32("drop_effect"), kDropEffectCopy);
    EXPECT_EQ(w.spot->droppedAt, PPoint(30, 40));
    // The element saw the files while they were over it, and the hover ended after.
    ASSERT_GE(w.spot->seen.size(), 2u);
    EXPECT_EQ(w.spot->seen.front().transit, UI_TRANSIT_ENTERED);
    // The very first hover call already lists both files, so the hover starts after collecting,
    // not with the first file.
    EXPECT_EQ(w.spot->seen.front().files, (std::vector<std::string>{"/a/one.wav", odd}));
    EXPECT_EQ(w.spot->seen.back().transit, UI_TRANSIT_EXITED);
    // The closing call carries no drag message, which Spot records as code 0.
    EXPECT_EQ(w.spot->seen.back().what, 0u);
    // A drop taken by an element is not posted to the window as well.
    EXPECT_FALSE(w.window.HasMessageWaiting(kDroppedFiles));
}

TEST(SDLDrops, FilesShowAlsoWhereThePointerAlreadyRests) {
    SpotWindow w(kDroppedFiles);
    // The window saw the pointer arrive at the drop point before the drop.
    w.window.SetPointer(PPoint(30, 40));
    // Unlike SetPointer alone, this sends a real move, so the spot has already been entered when
    // the drop begins. The calls it caused are then cleared to leave just those of the drop.
    w.window.MouseMovedAt(30, 40, 0, nullptr);
    w.spot->seen.clear();
    UIDropReceiver receiver;
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPBEGIN));
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPFILE, "/a/one.wav"));
    EXPECT_EQ(HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPCOMPLETE)),
              UIDropOutcome::Element);
    ASSERT_FALSE(w.spot->seen.empty());
    // The files have to be shown although the pointer does not move between its arrival and the
    // drop.
    EXPECT_EQ(w.spot->seen.front().what, kDroppedFiles);
    EXPECT_EQ(w.spot->seen.front().files, std::vector<std::string>{"/a/one.wav"});
    EXPECT_EQ(w.spot->dropped.size(), 1u);
}

TEST(SDLDrops, WhereNoElementTakesItTheWindowGetsIt) {
    struct Case {
        PPoint where;
        const char* what;
        uint32_t code;
    };
    // Two ways to find no taker: files dropped beside the spot, and text dropped on a spot that
    // accepts just files.
    const Case cases[] = {
        {PPoint(80, 70), "file", kDroppedFiles},
        {PPoint(30, 40), "text", kDroppedUnknown},
    };
    for (const Case& c : cases) {
        // A new window for each case, so a message left waiting by one cannot satisfy the other.
        SpotWindow w(kDroppedFiles);
        w.window.SetPointer(c.where);
        UIDropReceiver receiver;
        HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPBEGIN));
        HandleSDLDropEvent(
            &w.window, receiver,
            DropEvent(c.code == kDroppedFiles ? SDL_DROPFILE : SDL_DROPTEXT, "/x y"));
        EXPECT_EQ(HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPCOMPLETE)),
                  UIDropOutcome::Window);
        EXPECT_TRUE(w.window.HasMessageWaiting(c.code)) << c.what;
        EXPECT_TRUE(w.spot->dropped.empty());
    }
}

TEST(SDLDrops, EmptyDropsAndItemsWithoutBeginStillBehave) {
    SpotWindow w(kDroppedFiles);
    w.window.SetPointer(PPoint(30, 40));
    UIDropReceiver receiver;
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPBEGIN));
    // A begin followed directly by a complete has nothing to deliver: no hover, no message and no
    // taker, even over an accepting spot.
    EXPECT_EQ(HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPCOMPLETE)),
              UIDropOutcome::Nobody);
    EXPECT_TRUE(w.spot->seen.empty());
    // Older SDL versions send files without a begin.
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPFILE, "/lone"));
    EXPECT_EQ(HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPCOMPLETE)),
              UIDropOutcome::Element);
    ASSERT_EQ(w.spot->dropped.size(), 1u);
    EXPECT_EQ(Strings(w.spot->dropped[0], "file"), (std::vector<std::string>{"/lone"}));
}

TEST(SDLDrops, DropOverALayerWithoutTakerDropsNothing) {
    SpotWindow w(kDroppedFiles);
    auto* panel = UIElement::UIElementGroup(0, nullptr, 0, 0);
    panel->SetFrame(PRect(0, 0, 50, 50));
    // The layer covers (20, 20) to (70, 70), so the pointer at (30, 30) is over both the panel and
    // the spot beneath it.
    ASSERT_NE(w.window.AddLayer(panel, PPoint(20, 20), 1, 0, 0, false, 0, 0), 0);
    w.window.SetPointer(PPoint(30, 30));
    UIDropReceiver receiver;
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPFILE, "/f"));
    // The layer on top decides. Its refusal passes the drop neither to the spot below nor to the
    // window, unlike a drop on the bare root.
    EXPECT_EQ(HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPCOMPLETE)),
              UIDropOutcome::Nobody);
    EXPECT_TRUE(w.spot->dropped.empty());
    EXPECT_FALSE(w.window.HasMessageWaiting(kDroppedFiles));
}

TEST(SDLDrops, FirstPressAfterADropIsASingleClick) {
    SpotWindow w(kDroppedFiles);
    UIDropReceiver receiver;
    EXPECT_EQ(receiver.ClicksForPress(2), 2);
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPFILE, "/f"));
    HandleSDLDropEvent(&w.window, receiver, DropEvent(SDL_DROPCOMPLETE));
    // The drop resets the click count for one press: 2 becomes 1, and the press after it passes
    // through unchanged.
    EXPECT_EQ(receiver.ClicksForPress(2), 1);
    EXPECT_EQ(receiver.ClicksForPress(2), 2);
}

// Two windows side by side on the screen, both taking drags.
class WindowDrags : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDragWindow(&left.window);
        RegisterDragWindow(&right.window);
    }
    void TearDown() override {
        // The windows are members of the fixture and are destroyed after TearDown, so they leave
        // the registry while they still exist.
        UnregisterDragWindow(&left.window);
        UnregisterDragWindow(&right.window);
    }
    SpotWindow left{FourCC("PRST"), PPoint(0, 0)};
    // On the screen this window spans x from 200 to 300 and the left one 0 to 100, which leaves a
    // gap between them where x = 150 hits neither.
    SpotWindow right{FourCC("PRST"), PPoint(200, 0)};
};

TEST_F(WindowDrags, WindowsAreFoundByTheirScreenArea) {
    EXPECT_EQ(DragWindowAt(PPoint(50, 40), nullptr), &left.window);
    EXPECT_EQ(DragWindowAt(PPoint(230, 40), nullptr), &right.window);
    EXPECT_EQ(DragWindowAt(PPoint(150, 40), nullptr), nullptr);
    // A hidden window stays registered but is no longer found.
    right.window.HideWindow();
    EXPECT_EQ(DragWindowAt(PPoint(230, 40), nullptr), nullptr);
    right.window.ShowWindow();
    // Lies exactly over the right window, but its flag takes it out of the search, so the window
    // beneath is found.
    HeadlessWindow tip(100, 80, UI_WINDOW_NO_DROP_TARGET);
    tip.ShowWindow();
    tip.MoveTo(PPoint(200, 0));
    RegisterDragWindow(&tip);
    EXPECT_EQ(DragWindowAt(PPoint(230, 40), nullptr), &right.window);
    // It is a local object, so it has to leave the registry before the test returns.
    UnregisterDragWindow(&tip);
}

TEST_F(WindowDrags, DragFollowsThePointerAcrossWindowsAndDropsAtRelease) {
    PMessage preset(FourCC("PRST"));
    preset.AddString("name", "Bell");
    // Screen positions with the button state: over the left spot, in the gap, over the right spot,
    // then released there.
    std::deque<std::pair<PPoint, int>> steps = {
        {PPoint(30, 30), 1}, {PPoint(130, 30), 1}, {PPoint(235, 35), 1}, {PPoint(240, 40), 0}};
    UIDragLoopInput input;
    // Reports the front step without removing it; the pause callback moves on to the next one.
    input.pointer = [&](PPoint* where, int* buttons) {
        *where = steps.front().first;
        *buttons = steps.front().second;
    };
    // Ctrl is held throughout, which makes the effect a copy. With all effects offered and no key
    // it would be a move.
    input.modifiers = [] { return static_cast<uint32_t>(UI_MOD_CTRL); };
    std::vector<int32_t> effects;
    input.feedback = [&](int32_t effect) { effects.push_back(effect); };
    int pauses = 0;
    input.pause = [&] {
        ++pauses;
        steps.pop_front();
    };
    EXPECT_EQ(RunDragLoop(preset, &left.window, true, input), UIDropOutcome::Element);
    // The loop pauses after each of the three held steps and ends at the release without pausing,
    // so the list of steps never runs empty.
    EXPECT_EQ(pauses, 3);
    // Copy over the source, nothing between the windows, copy again over the target.
    EXPECT_EQ(effects, (std::vector<int32_t>{kDropEffectCopy, kDropEffectNone, kDropEffectCopy}));
    ASSERT_EQ(right.spot->dropped.size(), 1u);
    const PMessage& m = right.spot->dropped[0];
    EXPECT_STREQ(m.GetString("name"), "Bell");
    // Screen x 240 less the window's left edge at 200 gives 40 in the target window's coordinates.
    EXPECT_EQ(m.GetPoint("drop_point"), PPoint(40, 40));
    EXPECT_EQ(m.GetInt32("drop_effect"), kDropEffectCopy);
    EXPECT_TRUE(left.spot->dropped.empty());
    // The source window saw the drag enter its spot and leave it.
    ASSERT_FALSE(left.spot->seen.empty());
    EXPECT_EQ(left.spot->seen.front().what, FourCC("PRST"));
    EXPECT_EQ(left.spot->seen.back().transit, UI_TRANSIT_EXITED);
    EXPECT_EQ(right.spot->seen.front().transit, UI_TRANSIT_ENTERED);
    EXPECT_EQ(right.spot->seen.back().transit, UI_TRANSIT_EXITED);
}

TEST_F(WindowDrags, EscapeOrAReleaseOutsideDropsNothing) {
    struct Case {
        bool escape;
        PPoint release;
    };
    // The first case is released over a willing window, so nothing but the cancel can stop the
    // drop. The second is released in the gap.
    const Case cases[] = {{true, PPoint(240, 40)}, {false, PPoint(150, 40)}};
    for (const Case& c : cases) {
        // The windows are shared by both cases, so the records of the right spot build up over
        // them.
        UIDragSession session(PMessage(FourCC("PRST")), &left.window, false);
        session.MoveTo(PPoint(235, 35), 1, 0);
        EXPECT_EQ(session.Over(), &right.window);
        EXPECT_EQ(session.Effect(), kDropEffectCopy);
        if (c.escape) session.Cancel();
        EXPECT_EQ(session.Release(c.release, 0), UIDropOutcome::Nobody);
        EXPECT_TRUE(session.Ended());
        EXPECT_TRUE(right.spot->dropped.empty());
        EXPECT_FALSE(right.window.HasMessageWaiting(FourCC("PRST")));
        // Ending without a drop still has to close the hover that the move to (235, 35) opened.
        EXPECT_EQ(right.spot->seen.back().transit, UI_TRANSIT_EXITED);
    }
    // The loop stops at Escape even with the button still held over a taker.
    UIDragLoopInput input;
    // The button never comes up, so the escape callback is what ends this loop.
    input.pointer = [](PPoint* where, int* buttons) {
        *where = PPoint(40, 40);
        *buttons = 1;
    };
    input.escape = [] { return true; };
    EXPECT_EQ(RunDragLoop(PMessage(FourCC("PRST")), &right.window, false, input),
              UIDropOutcome::Nobody);
    EXPECT_TRUE(right.spot->dropped.empty());
}

TEST(DragCursor, ImageFadesToThreeQuartersWithRoundCornersAndThePointerAtTheHotSpot) {
    PBufferWindow image(PRect(0, 0, 40, 30), 4);
    std::fill_n(image.Pixels(), 40 * 30, 0xFFFF0000u);
    std::vector<uint32_t> cursor = MakeDragCursorPixels(&image, 10, 5);
    ASSERT_EQ(cursor.size(), 40u * 30u);
    // Pixels are stored row by row, 40 to a row.
    auto at = [&](int x, int y) { return cursor[static_cast<size_t>(y * 40 + x)]; };
    // Three quarters of 255 is 191, or 0xBF. The red channel stays at full value: the colour is
    // not multiplied by the alpha.
    EXPECT_EQ(at(30, 25), 0xBFFF0000u);
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 29}, {39, 29}})
        EXPECT_EQ(at(x, y) >> 24, 0u) << x << "," << y;
    EXPECT_EQ(at(3, 0), 0xBFFF0000u) << "edges between the corners stay";
    // The arrow is drawn opaque over the faded image, with its black tip exactly on the hot spot
    // (10, 5).
    EXPECT_EQ(at(10, 5), 0xFF000000u) << "the arrow's tip";
    EXPECT_EQ(at(11, 7), 0xFFFFFFFFu) << "inside the arrow";
    EXPECT_EQ(at(20, 5), 0xBFFF0000u) << "beside the arrow";
    // The arrow is cut at the image's edge; no image gives no cursor.
    EXPECT_EQ(MakeDragCursorPixels(&image, 35, 25).size(), 40u * 30u);
    EXPECT_TRUE(MakeDragCursorPixels(nullptr, 0, 0).empty());
    EXPECT_EQ(DragPointerPixels().size(),
              static_cast<size_t>(kDragPointerWidth * kDragPointerHeight));
}

}  // namespace
