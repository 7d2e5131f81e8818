// The layer stack on its own: stacking classes and raising, ids, lookups by id, index and
// element, visible groups and fading, placement hints, and the layer animation's
// arithmetic and how a second request takes over a running one.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UILayerStack.h"

namespace {

// Gives a bare heap element whose size limits run from 0 to UI_UNBOUNDED. Neither the fixture nor
// the records free it here: each test deletes the roots of its trees itself, once it has finished
// looking them up.
UIElement* Box(float w = 10, float h = 10) {
    return new UIElement(PRect(0, 0, w, h), nullptr, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0);
}

// A stack with the records it lists; the records are freed with the fixture.
class Stack : public ::testing::Test {
protected:
    // The flags go in before Insert because the place in the stack follows from them. Each record
    // is its own heap object, so the returned pointer stays good when the vector grows and moves
    // its unique_ptrs.
    layer_info* Add(uint32_t flags = 0, UIElement* element = nullptr) {
        records.push_back(std::make_unique<layer_info>());
        layer_info* l = records.back().get();
        l->flags = flags;
        l->element = element;
        stack.Insert(l);
        return l;
    }
    // Copies the list bottom to top, so a test can compare a whole order at once and later changes
    // to the stack do not alter what it holds.
    std::vector<layer_info*> Order() const {
        return std::vector<layer_info*>(stack.begin(), stack.end());
    }

    // Members are destroyed in reverse order, so records goes before the stack. The stack's
    // destructor must therefore not follow the pointers it still lists.
    UILayerStack stack;
    std::vector<std::unique_ptr<layer_info>> records;
};

// Each case builds a stack from flags alone and compares the whole order, so both the ranking of
// the classes and the order of addition within one class are checked.
TEST_F(Stack, ClassesStackPlainThenClassOneThenClassTwoEachInOrderOfAddition) {
    struct Case {
        std::vector<uint32_t> added;  // flags, in the order of addition
        std::vector<int> order;       // indexes into added, bottom to top
    };
    const uint32_t plain = 0, one = LAYER_CLASS_1, two = LAYER_CLASS_2;
    // In the fourth case the plain layer, added last as index 4, ends at the bottom. The class 1
    // layers 0 and 2 follow in their order of addition, then the class 2 layers 1 and 3.
    const Case cases[] = {
        {{plain, plain, plain}, {0, 1, 2}},
        {{two, one, plain}, {2, 1, 0}},
        {{plain, two, one, plain}, {0, 3, 2, 1}},
        {{one, two, one, two, plain}, {4, 0, 2, 1, 3}},
        {{two | one, plain}, {1, 0}},  // class 2 wins
    };
    for (const Case& c : cases) {
        // Dropping the records is possible because the previous pass's stack is already gone and
        // this test lists nothing in the fixture's own stack.
        records.clear();
        UILayerStack fresh;
        std::vector<layer_info*> added;
        for (uint32_t flags : c.added) {
            records.push_back(std::make_unique<layer_info>());
            records.back()->flags = flags;
            fresh.Insert(records.back().get());
            added.push_back(records.back().get());
        }
        std::vector<layer_info*> expected;
        // Turns the expected indexes into the pointers that were inserted, so that the comparison
        // is by identity and two records with equal flags still count as different.
        for (int i : c.order) expected.push_back(added[static_cast<size_t>(i)]);
        EXPECT_EQ(std::vector<layer_info*>(fresh.begin(), fresh.end()), expected);
    }
}

// Before the first raise the order is a, c, b by class. Raising moves a record without changing
// its flags, so the class decides where a layer enters but does not hold it there.
TEST_F(Stack, RaisingGoesToTheVeryTopWhateverTheClass) {
    layer_info* a = Add();
    layer_info* b = Add(LAYER_CLASS_2);
    layer_info* c = Add(LAYER_CLASS_1);
    stack.Raise(a);
    EXPECT_EQ(Order(), (std::vector<layer_info*>{c, b, a}));
    stack.Raise(a);
    EXPECT_EQ(Order(), (std::vector<layer_info*>{c, b, a})) << "the top stays";
    // This record never went through Insert, so Raise has to look for it in the list and leave the
    // list alone when it is missing.
    layer_info stranger;
    stack.Raise(&stranger);
    EXPECT_EQ(stack.Count(), 3) << "an unlisted record is not listed by raising";
    // A later plain layer still goes below the classed ones, not at the top.
    layer_info* d = Add();
    // The raised a is plain too and sits at the top, yet d does not join it there: it goes in
    // below c, the lowest classed layer.
    EXPECT_EQ(stack.At(0), d);
}

// Two stacks take turns, so a counter kept by each stack would hand out the same id twice and
// fail. Starting last at 0 also demands that the first id be above 0, which leaves 0 free to mean
// no layer.
TEST_F(Stack, IdsAreFreshForEveryStackAndNeverReused) {
    UILayerStack other;
    std::set<layer_id> seen;
    layer_id last = 0;
    for (int i = 0; i < 6; ++i) {
        records.push_back(std::make_unique<layer_info>());
        layer_id id = (i % 2 ? other : stack).Insert(records.back().get());
        EXPECT_EQ(records.back()->id, id);
        EXPECT_GT(id, last);
        last = id;
        seen.insert(id);
        // The even passes remove their record at once. An id taken from the stack's size or from a
        // free slot would then come round again, and the check for growing ids would catch it.
        if (i % 2 == 0) stack.Remove(records.back().get());
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(Stack, LookupsAnswerNullOrZeroForWhatIsNotListed) {
    UIElement* inner = Box();
    UIElement* outer = Box();
    outer->AddChild(inner);
    layer_info* a = Add(0, outer);
    layer_info* b = Add(0, nullptr);
    layer_info unlisted;
    // The id is written by hand without Insert, which shows that carrying a nonzero id does not
    // make a record listed.
    unlisted.id = 999999;

    EXPECT_EQ(stack.Find(a->id), a);
    EXPECT_EQ(stack.Find(0), nullptr);
    EXPECT_EQ(stack.Find(unlisted.id), nullptr);
    EXPECT_EQ(stack.At(1), b);
    EXPECT_EQ(stack.At(-1), nullptr);
    EXPECT_EQ(stack.At(2), nullptr);
    EXPECT_EQ(stack.Top(), b);
    EXPECT_TRUE(stack.Contains(a));
    EXPECT_FALSE(stack.Contains(&unlisted));
    EXPECT_FALSE(stack.Contains(nullptr));
    // IdOf compares with the layer's element itself while Holding searches its whole tree. For
    // inner the first therefore gives 0 and the second gives a.
    EXPECT_EQ(stack.IdOf(outer), a->id);
    EXPECT_EQ(stack.IdOf(inner), 0) << "the layer's own element only";
    EXPECT_EQ(stack.Holding(inner), a) << "anywhere in the layer's tree";
    EXPECT_EQ(stack.Holding(nullptr), nullptr);

    EXPECT_FALSE(stack.Remove(&unlisted));
    EXPECT_TRUE(stack.Remove(a));
    EXPECT_FALSE(stack.Remove(a));
    // The tree of outer still exists and still contains inner. Holding answers null because it
    // starts from the listed layers and a is no longer one of them.
    EXPECT_EQ(stack.Holding(inner), nullptr);
    EXPECT_EQ(stack.Top(), b);
    EXPECT_TRUE(stack.Remove(b));
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(stack.Top(), nullptr);
    // Removing the layer left its element alone, so the test frees it here, after the last lookup
    // that could walk the tree.
    delete outer;
}

TEST_F(Stack, HoldingFindsTheTopmostTreeWithSecondaryChildren) {
    UIElement* shared = Box();
    UIElement* low = Box();
    UIElement* high = Box();
    UIElement* secondary = Box();
    low->AddChild(shared);
    // The null second argument means that no window is given; the tree search has to work on
    // elements that stand on their own.
    high->AddSecondaryChild(secondary, nullptr);
    layer_info* lowLayer = Add(0, low);
    layer_info* highLayer = Add(0, high);
    EXPECT_EQ(stack.Holding(shared), lowLayer);
    EXPECT_EQ(stack.Holding(secondary), highLayer);
    // An element in both trees (a root that is also a layer's element) belongs to the top one.
    highLayer->element = low;
    // Both records now name low, so both trees contain shared. The answer changes from lowLayer to
    // highLayer because the upper layer takes precedence.
    EXPECT_EQ(stack.Holding(shared), highLayer);
    EXPECT_TRUE(UILayerStack::TreeContains(secondary, high));
    // The first argument is the element sought and the second the root of the tree. A parent does
    // not count as part of its child's tree, and a null element is in no tree.
    EXPECT_FALSE(UILayerStack::TreeContains(high, secondary));
    EXPECT_FALSE(UILayerStack::TreeContains(nullptr, high));
    high->RemoveSecondaryChild(secondary, true);
    delete low;
    delete high;
}

// A layer is shown when its opacity is above 0 and its mask is either 0 or shares a bit with the
// visible groups. Mask 0x2 with groups 0x6 shares 0x2 and shows; with groups 0x4 it shares nothing
// and stays hidden.
TEST_F(Stack, ShownDependsOnOpacityAndTheVisibleGroups) {
    struct Case {
        float opacity;
        uint32_t mask;
        uint32_t groups;
        bool shown;
    };
    const Case cases[] = {
        {1, 0, 0, true},     {0, 0, 0, false},     {0.01f, 0, 0x3, true}, {1, 0x2, 0x0, false},
        {1, 0x2, 0x6, true}, {1, 0x2, 0x4, false}, {0, 0x2, 0x2, false},
    };
    for (const Case& c : cases) {
        // The record is not inserted, since Shown needs just the record and the stack's current
        // groups.
        layer_info l;
        l.opacity = c.opacity;
        l.groupMask = c.mask;
        stack.SetGroups(c.groups);
        EXPECT_EQ(stack.Shown(l), c.shown) << c.opacity << " " << c.mask << " " << c.groups;
    }
    // SetGroups reports whether the value changed. Adding 1 gives a different value whatever the
    // last case left behind.
    EXPECT_FALSE(stack.SetGroups(stack.Groups())) << "unchanged groups";
    EXPECT_TRUE(stack.SetGroups(stack.Groups() + 1));
}

// Either condition is enough: an opacity below 0.2, with 0.2 itself still outside, or a negative
// opacity change. A layer at 0.1 counts as fading even while its opacity is rising.
TEST_F(Stack, FadingMeansNearlyInvisibleOrFadingOut) {
    struct Case {
        float opacity;
        float change;
        bool fading;
    };
    const Case cases[] = {
        {1, 0, false}, {0.2f, 0, false}, {0.19f, 0, true}, {0.9f, -0.5f, true}, {0.1f, 1, true}};
    for (const Case& c : cases) {
        // The layers of earlier cases stay listed, so each query has to pick out its own layer by
        // id. An id that is not listed, such as 0 below, answers false.
        layer_info* l = Add();
        l->opacity = c.opacity;
        l->opacityChange = c.change;
        EXPECT_EQ(stack.Fading(l->id), c.fading) << c.opacity << " " << c.change;
    }
    EXPECT_FALSE(stack.Fading(0));
}

// Place first turns the point into the top left corner and then keeps the box inside the root,
// unless a hint lifts that limit. The point (190, 95) would reach (240, 115), so it moves back to
// (150, 80). With the right and bottom hints, (20, 10) becomes (-30, -10), which the limits pull
// to (0, 0) and the two negative hints leave alone.
TEST(LayerPlacement, HintsDecideWhichEdgesAndLimitsApply) {
    struct Case {
        PPoint where;
        uint32_t hint;
        PPoint placed;
    };
    const PRect root(0, 0, 200, 100);  // elements are 50 x 20
    const Case cases[] = {
        {{10, 10}, 0, {10, 10}},
        {{190, 95}, 0, {150, 80}},
        {{-5, -5}, 0, {0, 0}},
        {{60, 40}, HINT_POINT_IS_RIGHT, {10, 40}},
        {{60, 40}, HINT_POINT_IS_BOTTOM, {60, 20}},
        {{20, 10}, HINT_POINT_IS_RIGHT | HINT_POINT_IS_BOTTOM, {0, 0}},
        {{20, 10},
         HINT_POINT_IS_RIGHT | HINT_POINT_IS_BOTTOM | HINT_ALLOW_NEGATIVE_X | HINT_ALLOW_NEGATIVE_Y,
         {-30, -10}},
        {{190, 95}, HINT_ALLOW_BELOW_ROOT, {150, 95}},
        {{190, 95}, HINT_ALLOW_RIGHT_OF_ROOT, {190, 80}},
    };
    for (const Case& c : cases) {
        PPoint placed = UILayerStack::Place(c.where, 50, 20, c.hint, root);
        EXPECT_EQ(placed, c.placed) << c.where.x << "," << c.where.y << " hint " << c.hint;
    }
}

// The linear half of the move takes left from 0 to 50 and right from 40 to 90, while bottom comes
// to 20.5 and rounds to 21. With easing, half time stands at 0.75: left is 75, right 40 + 75 =
// 115, and bottom 20.75 rounds to 21.
TEST(LayerAnimationRecord, ProgressOpacityAndEasedWholePixelFrames) {
    UILayerAnimation a;
    a.duration = 200;
    a.fromOpacity = 1;
    a.toOpacity = 0;
    a.fromFrame = PRect(0, 0, 40, 20);
    a.toFrame = PRect(100, 0, 140, 21);
    EXPECT_DOUBLE_EQ(a.Progress(50), 0.25);
    EXPECT_DOUBLE_EQ(a.Progress(200), 1);
    EXPECT_FLOAT_EQ(a.OpacityAt(0.25), 0.75f);
    EXPECT_EQ(a.FrameAt(0.5), PRect(50, 0, 90, 21)) << "linear; halves round up";
    a.easeOut = true;
    EXPECT_EQ(a.FrameAt(0.5), PRect(75, 0, 115, 21)) << "three quarters of the way at half time";
    EXPECT_EQ(a.FrameAt(1), a.toFrame);
    // With no duration set there is nothing to divide by, so Progress has to answer 1 by itself
    // for the animation to finish on its first step.
    UILayerAnimation instant;
    EXPECT_DOUBLE_EQ(instant.Progress(0), 1) << "no duration: at the end at once";
}

TEST(LayerAnimationRecord, ASecondRequestTakesOverFromWhereTheLayerIs) {
    layer_info layer;
    layer.element = Box(40, 20);
    // Puts the layer at (30, 5, 70, 25) with opacity 0.6, values that no record below contains. A
    // result holding them can only have been read from the layer itself.
    layer.element->MoveTo(PPoint(30, 5), false);
    layer.opacity = 0.6f;

    struct Case {
        const char* what;
        UILayerAnimation running;
        UILayerAnimation request;
        // Expected afterwards.
        float fromOpacity, toOpacity;
        bool move, relayout;
        PRect fromFrame;
        bool closeAtEnd, deleteElement;
    };
    auto record = [&](bool fade, float from, float to, bool move, bool relayout, PRect fromFrame,
                      bool close, bool del) {
        UILayerAnimation r;
        // TakeOver needs the layer, since that is where it reads the present opacity and frame
        // from which a running animation goes on.
        r.layer = &layer;
        r.duration = 100;
        r.fade = fade;
        r.fromOpacity = from;
        r.toOpacity = to;
        r.move = move;
        r.relayout = relayout;
        r.fromFrame = fromFrame;
        r.toFrame = PRect(0, 0, 80, 40);
        r.closeAtEnd = close;
        r.deleteElement = del;
        return r;
    };
    const PRect there(1, 2, 3, 4);
    const PRect here = layer.element->Frame();
    // The pattern is the same for fades and moves: if one was running, the start comes from the
    // layer (0.6, or here), otherwise from the request (0.9, or there). The end comes from the
    // request. The relayout, close and delete marks add up, so a later request cannot take them
    // back.
    const Case cases[] = {
        {"a fade goes on from the present opacity",
         record(true, 1, 0, false, false, there, false, false),
         record(true, 0, 0.2f, false, false, there, false, false), 0.6f, 0.2f, false, false, there,
         false, false},
        {"a fade where none ran starts at the request's opacity",
         record(false, 0, 0, false, false, there, false, false),
         record(true, 0.9f, 0.1f, false, false, there, false, false), 0.9f, 0.1f, false, false,
         there, false, false},
        {"a move goes on from the present frame, relayout once asked stays",
         record(false, 0, 0, true, true, there, false, false),
         record(false, 0, 0, true, false, there, false, false), 0, 0, true, true, here, false,
         false},
        {"a move where none ran takes the request's frames and relayout",
         record(false, 0, 0, false, false, there, false, false),
         record(false, 0, 0, true, true, there, false, false), 0, 0, true, true, there, false,
         false},
        {"closing and deleting once asked stay asked",
         record(true, 1, 0, false, false, there, true, true),
         record(true, 0, 1, false, false, there, false, false), 0.6f, 1, false, false, there, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on copies because TakeOver changes the running record in place. The request's
        // duration differs from the running one's 100, so the check at the end shows whose was
        // taken.
        UILayerAnimation running = c.running;
        UILayerAnimation request = c.request;
        request.duration = 300;
        running.TakeOver(request);
        EXPECT_FLOAT_EQ(running.fromOpacity, c.fromOpacity);
        EXPECT_FLOAT_EQ(running.toOpacity, c.toOpacity);
        EXPECT_EQ(running.move, c.move);
        EXPECT_EQ(running.relayout, c.relayout);
        EXPECT_EQ(running.fromFrame, c.fromFrame);
        // The target frame matters just for a move, so the cases that only fade leave it
        // unchecked.
        if (c.move) {
            EXPECT_EQ(running.toFrame, request.toFrame);
        }
        EXPECT_EQ(running.closeAtEnd, c.closeAtEnd);
        EXPECT_EQ(running.deleteElement, c.deleteElement);
        EXPECT_EQ(running.duration, 300);
    }
    delete layer.element;
}

}  // namespace
