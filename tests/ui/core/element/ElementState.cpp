// What an element keeps besides its tree: copies, help, message targets, enabled state
// of a subtree, searches, the clip rectangle, lengths in font units, flushing
// invalidation, and the debug dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

// Checks the state an element carries apart from layout and scrolling. Most tests build a small
// tree from NewLeaf and NewGroup, change one kind of state and read it back from the element, from
// its relatives or from the headless window around it. Some results depend on position in the
// tree: message targets and flags are looked up through ancestors, while enabling and searching go
// down through descendants. Trees without a window are deleted by the test through their root,
// which takes the children along.
UIElement* NewLeaf(const char* name = nullptr, PRect frame = PRect(0, 0, 10, 10)) {
    return new UIElement(frame, name, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0);
}

UIElement* NewGroup(const char* name = nullptr) {
    return UIElement::UIElementGroup(UI_VERTICAL, name, 0, 0);
}

TEST(ElementState, CopyTakesOwnSettingsOnly) {
    HeadlessWindow window(100, 100);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    // Limits of 5 to 50 by 6 to 60, weight 2 and ortho 0.5 all differ from the values expected in
    // the copy, so any of them carried over would show.
    UIElement* original =
        new UIElement(PRect(1, 2, 30, 40), "orig", UI_WILL_DRAW, 5, 50, 6, 60, 2, 0.5f);
    original->SetMargins(1, 2, 3, 4);
    original->SetHelpText("help");
    original->SetFixedWidth(33);
    original->SetSpacing(3);
    original->SetEnabled(false);
    original->AddChild(NewLeaf());
    original->SetMouseUpHook([](UIElement*, PPoint) {});
    original->SetUserData(77);
    root->AddChild(original);
    original->SetPreferredSize(20, 21);
    original->SetHideCount(2);

    // Copied while the original has a parent, a child, a hook and a window, so that each of these
    // can be seen to stay behind.
    UIElement* copy = UIElement::UIElementCopy(*original);
    EXPECT_EQ(copy->Frame(), PRect(1, 2, 30, 40));
    EXPECT_STREQ(copy->Name(), "orig");
    EXPECT_EQ(copy->Flags(), original->Flags());
    EXPECT_STREQ(copy->HelpText(), "help");
    EXPECT_EQ(copy->Spacing(), 3);
    EXPECT_EQ(copy->PrefW(), 20);
    EXPECT_FALSE(copy->IsEnabled());
    EXPECT_EQ(copy->HideCount(), 2);
    float m[4];
    copy->GetMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[3], 4);
    // Not copied: the current limits, weight and ortho, the tree, hooks and owner values.
    EXPECT_EQ(copy->MinW(), 0);
    EXPECT_EQ(copy->MaxW(), UI_UNBOUNDED);
    EXPECT_EQ(copy->Weight(), 0);
    EXPECT_EQ(copy->Ortho(), 0);
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->CountChildren(), 0);
    EXPECT_EQ(copy->Hooks(), nullptr);
    EXPECT_EQ(copy->UserData(), 0u);
    EXPECT_EQ(copy->Value().Type(), DataItem::kAny);
    // The layout rules came along.
    copy->ComputeOwnSize();
    // The fixed width is kept as a rule, not as a limit. MinW was 0 right after copying and
    // becomes 33 only once ComputeOwnSize applies the rule.
    EXPECT_EQ(copy->MinW(), 33);

    // The copy is not in the window, so it does not hold on to it.
    EXPECT_EQ(copy->Window(), nullptr);
    EXPECT_FALSE(copy->IsAttached());
    // The copy has to stay usable after the window quits, and a child added to it then gets no
    // window either.
    window.Quit();
    UIElement* late = NewLeaf();
    EXPECT_EQ(copy->AddChild(late), copy);
    EXPECT_EQ(late->Window(), nullptr);
    delete copy;
}

TEST(ElementState, HelpTextAndHelpElement) {
    UIElement* e = NewLeaf();
    EXPECT_EQ(e->HelpText(), nullptr);
    // Raising the flag takes a real text, but the flag does not follow the text down again:
    // clearing the text further on leaves it set.
    e->SetHelpText(nullptr);
    EXPECT_EQ(e->Flags() & UI_SHOW_HELP_TEXT, 0u) << "an empty text does not ask for help";
    e->SetHelpTextString(PString("Gain"));
    EXPECT_STREQ(e->HelpText(), "Gain");
    EXPECT_NE(e->Flags() & UI_SHOW_HELP_TEXT, 0u);
    e->SetHelpText("");
    EXPECT_EQ(e->HelpText(), nullptr);
    EXPECT_NE(e->Flags() & UI_SHOW_HELP_TEXT, 0u) << "clearing the text keeps the flag";

    UIElement* other = NewLeaf();
    UIElement* content = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    // The default gap would otherwise be added to the width. Without it the row is 30 + 20 = 50
    // wide and as high as its taller part, 12.
    content->SetSpacing(0);
    content->AddChild(UIElement::UIElementLimits(0, 30, 30, 12, 12, 0, 0));
    content->AddChild(UIElement::UIElementLimits(0, 20, 20, 8, 8, 0, 0));
    other->SetHelpElement(content);
    EXPECT_EQ(other->HelpElement(), content);
    EXPECT_NE(other->Flags() & UI_SHOW_HELP_TEXT, 0u);
    EXPECT_EQ(content->Frame().Width(), 50) << "laid out at its preferred size";
    EXPECT_EQ(content->Frame().Height(), 12);
    // This only unlinks the content. It is not deleted with the link, so the test still has to
    // delete it.
    other->ClearHelpElement();
    EXPECT_EQ(other->HelpElement(), nullptr);
    delete content;
    delete other;
    delete e;
}

TEST(ElementState, MessageTargetIsFoundUpTheTree) {
    // The contexts are declared before the window, so they are destroyed after it and the pointers
    // held by the window and its elements stay valid until then.
    Context own(nullptr, "own", false);
    Context inherited(nullptr, "inherited", false);
    Context fallback(nullptr, "fallback", false);
    HeadlessWindow window(100, 100);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    UIElement* middle = NewGroup();
    UIElement* leaf = NewLeaf();
    middle->AddChild(leaf);
    root->AddChild(middle);

    // Each step below sets a target nearer to the leaf than the last: first the window's default,
    // then the root's, then the leaf's own. The nearest one wins.
    EXPECT_EQ(leaf->FindContext(), nullptr);
    window.SetDefaultContext(&fallback);
    EXPECT_EQ(leaf->FindContext(), &fallback);
    root->SetContext(&inherited);
    EXPECT_EQ(leaf->FindContext(), &inherited);
    leaf->SetContext(&own);
    EXPECT_EQ(leaf->FindContext(), &own);
    // A target set on the leaf does not reach upward, so its parent still finds the root's.
    EXPECT_EQ(middle->FindContext(), &inherited);
    EXPECT_EQ(leaf->OwnContext(), &own);
}

TEST(ElementState, EnablingASubtreeAndAncestorFlags) {
    HeadlessWindow window(100, 100);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    UIElement* group = NewGroup();
    // Kept apart from the first leaf's frame, so a dirty rectangle shows which of the two was
    // redrawn.
    UIElement* leaf = NewLeaf(nullptr, PRect(40, 40, 50, 50));
    group->AddChild(NewLeaf());
    group->AddChild(leaf);
    root->AddChild(group);
    // Already disabled before the whole group is, so disabling the group does not change it and
    // must not redraw it. Its right edge is at 50, and the one dirty rectangle has to end at 10.
    leaf->SetEnabled(false);
    window.ClearDirtyRects();
    group->SetEnabledAll(false);
    EXPECT_FALSE(group->IsEnabled());
    EXPECT_FALSE(group->ChildAt(0)->IsEnabled());
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    EXPECT_EQ(window.DirtyRects()[0].right, 10) << "only elements that changed redraw";
    // The leaf had been disabled on its own before, but that is not remembered: it comes back with
    // the rest of the group.
    group->SetEnabledAll(true);
    EXPECT_TRUE(leaf->IsEnabled());

    root->SetFlags(UI_STOP_MOUSE_DOWN_SEARCH);
    leaf->SetFlags(UI_WILL_DRAW);
    struct Case {
        UIElement* element;
        uint32_t mask;
        bool has;
    };
    // The search starts at the parent, so the root, having none, finds nothing. One matching bit
    // is enough: the last mask has two bits and the root carries just one of them.
    const Case cases[] = {
        {leaf, UI_STOP_MOUSE_DOWN_SEARCH, true},
        {leaf, UI_WILL_DRAW, false},  // the element's own flags do not count
        {root, UI_STOP_MOUSE_DOWN_SEARCH, false},
        {group, UI_WILL_DRAW | UI_STOP_MOUSE_DOWN_SEARCH, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.element->HasFlagInAncestors(c.mask), c.has) << c.mask;
}

TEST(ElementState, FindElementSearchesParentsFirst) {
    UIElement* root = NewGroup("root");
    UIElement* a = NewGroup("a");
    UIElement* a1 = NewLeaf("a1");
    UIElement* b = NewLeaf("b");
    a->AddChild(a1);
    root->AddChild(a);
    root->AddChild(b);
    a1->SetUserData(1);
    b->SetUserData(1);
    std::vector<std::string> order;
    // Always answering false keeps the search going, so the recorded names show the full order: an
    // element, then everything below it, then its next sibling.
    root->FindElement([&](UIElement* e) {
        order.push_back(e->Name());
        return false;
    });
    EXPECT_EQ(order, (std::vector<std::string>{"root", "a", "a1", "b"}));
    auto marked = [](UIElement* e) { return e->UserData() == 1; };
    // Two elements are marked. The deeper one is found first because the whole branch of its
    // parent is searched before the root's second child.
    EXPECT_EQ(root->FindElement(marked), a1);
    // The starting element is tested too.
    EXPECT_EQ(root->FindElement(marked, b), b) << "from another start";
    EXPECT_EQ(root->FindElement([](UIElement*) { return false; }), nullptr);
    delete root;
}

TEST(ElementState, ClipRectangleCutsTheFrame) {
    struct Case {
        PRect clip;
        PRect expected;
    };
    // An invalid clip means no clipping, while a valid empty one hides everything. In the second
    // case the overlap runs from the larger left and top, 20 and 10, to the smaller right and
    // bottom, 50 and 30. The last clip misses the frame, which gives the same invalid rectangle as
    // an empty clip.
    const Case cases[] = {
        {PRect(0, 0, -1, -1), PRect(10, 10, 50, 50)},  // none
        {PRect(20, 0, 100, 30), PRect(20, 10, 50, 30)},
        {PRect(30, 30, 30, 30), PRect(0, 0, -1, -1)},  // valid but empty: nothing at all
        {PRect(60, 60, 70, 70), PRect(0, 0, -1, -1)},
    };
    for (const Case& c : cases) {
        UIElement* e = NewLeaf(nullptr, PRect(10, 10, 50, 50));
        EXPECT_FALSE(e->ClipRect().IsValid()) << "no clip by default";
        e->SetClipRect(c.clip);
        EXPECT_EQ(e->ClippedFrame(), c.expected);
        delete e;
    }
}

// Without a font engine the UI font is 12 px.
TEST(ElementState, LengthsInFontUnits) {
    // Results are whole pixels: 0.6 times 12 is 7.2 and comes out as 7, and a twelfth of the unit
    // gives 1.
    struct Case {
        float em;
        float pixels;
    };
    for (const Case& c :
         {Case{1, 12}, Case{1.5f, 18}, Case{0.6f, 7}, Case{0.083333336f, 1}, Case{2, 24}})
        EXPECT_EQ(EmSize(c.em), c.pixels) << c.em;
    // Integer, double and 64-bit arguments have to give the same kind of result as the floats
    // above.
    EXPECT_EQ(EmSize(2), 24);
    EXPECT_EQ(EmSize(0.5), 6);
    EXPECT_EQ(EmSize(uint64_t{3}), 36);
    // The margin equals one and a half units, 1.5 times 12.
    EXPECT_EQ(StandardMargin(), 18);
    UIElement* e = NewLeaf();
    // A new element's spacing is the same 7 pixels that 0.6 units give.
    EXPECT_EQ(e->Spacing(), 7);
    e->SetStandardMargins();
    float m[4];
    e->GetMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], 18);
    EXPECT_EQ(m[3], 18);
    delete e;
}

TEST(ElementState, InvalidateRectCanFlush) {
    HeadlessWindow window(100, 100);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    window.ClearDirtyRects();
    // The right and bottom edges lie before the left and top, which makes the rectangle invalid.
    // It is dropped before the flush as well, so asking for one has no effect.
    root->InvalidateRect(PRect(5, 5, 2, 2), true, 0);
    EXPECT_TRUE(window.DirtyRects().empty()) << "an invalid rectangle is ignored";
    EXPECT_EQ(window.Told().flushes, 0);
    // Marks the area without flushing, so the count stays at 0 until the next call.
    root->InvalidateRect(PRect(5, 5, 9, 9), false, 0);
    EXPECT_EQ(window.Told().flushes, 0);
    root->InvalidateRect(PRect(5, 5, 20, 20), true, 0);
    // The new rectangle covers the earlier one from 5 to 9, and a single entry remains.
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    EXPECT_EQ(window.DirtyRects()[0], PRect(5, 5, 20, 20));
    EXPECT_EQ(window.Told().flushes, 1);
    UIElement loose(PRect(), nullptr, 0, 0, 1, 0, 1, 0, 0);
    loose.InvalidateRect(PRect(0, 0, 5, 5), true, 0);  // detached: nothing to tell
    EXPECT_EQ(window.Told().flushes, 1);
}

TEST(ElementState, DumpDescribesTheSubtree) {
    // The resize constant passed as the weight is printed as -2.00 together with its name further
    // down.
    UIElement* root = UIElement::UIElementGroup(UI_HORIZONTAL, "top", UI_NO_RESIZE, 0.5f);
    root->SetFlags(UI_USE_PARENTS_DATAPOSITION | UI_WILL_DRAW | UI_RENDER_OVERLAY);
    root->SetFrame(PRect(0, 0, 40, 20));
    // The two size calls leave one layout rule each, printed in the order they were made: a width
    // tied to the preferred width with value 0, and a height fixed at 16.
    root->FixWidthToPreferred();
    root->SetFixedHeight(16);
    UIElement* first = NewLeaf("first");
    UIElement* second = NewLeaf("second");
    root->AddChild(first);
    root->AddChild(second);
    // Only this child gets a data rectangle. The root has none and prints an invalid one, whose
    // width and height come out as -1.
    second->SetDataRect(PRect(0, 0, 200, 100), 1, 1, false);

    // The second argument turns the markup tags on, and the third is the index of the first child
    // to describe.
    std::string tagged = root->Dump(0, true, 0).String();
    EXPECT_NE(tagged.find("[b]name[/b]=\"top\" \n"), std::string::npos);
    EXPECT_NE(tagged.find(" [b]Flags:[/b] [n]UI_WILL_DRAW|UI_USE_PARENTS_DATAPOSITION|"
                          "UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT[/n]\n"),
              std::string::npos)
        << "one bit under both names; the overlay bit is not listed\n"
        << tagged;

    std::string plain = root->Dump(0, false, 0).String();
    EXPECT_EQ(plain.find("[b]"), std::string::npos);
    // Looked up as separate fragments because the dump also prints element addresses, which differ
    // between runs; the piece for the child list stops just before one. The pieces that start with
    // five spaces come from a child, indented four deeper than the root. The root has no parent
    // and so shows index -1, while the second child shows 1.
    const char* const pieces[] = {
        " Frame: 0.00 0.00 40.00 20.00  (w=40.00, h=20.00)  Margin: 0.00 0.00 0.00 0.00  "
        "Ortho=0.500\n",
        " Group:1 (HORIZONTAL)  Weight=-2.00 (NO_RESIZE)   #-1 in PARENT (nil) (name=)\n",
        " Layout rules: \n  UI_SET_MINW|UI_SET_MAXW|UI_TO_PREFW  0.000\n  "
        "UI_SET_MINH|UI_SET_MAXH|UI_SET_PREFH  16.000\n",
        " Data Rect: x=0.00 y=0.00 w=-1.00 h=-1.00\n",
        " 2 children:\n    UIElement*=",
        "  name=\"second\" \n",
        "     Group:0 (Not Group)      Weight=0.00 (PROPORTIONAL_RESIZE)   #1 in PARENT",
        "     Layout rules: none\n",
        "     Data Rect: x=0.00 y=0.00 w=200.00 h=100.00\n",
        " Flags: UI_FLAGS_NONE\n",
    };
    for (const char* piece : pieces) {
        std::string want(piece);
        EXPECT_NE(plain.find(want), std::string::npos) << "missing: " << want << "\nin:\n" << plain;
    }
    // Starting at index 1 skips the first child but still describes the root itself.
    std::string fromSecond = root->Dump(0, false, 1).String();
    EXPECT_EQ(fromSecond.find("name=\"first\""), std::string::npos)
        << "children before the first asked are left out";
    EXPECT_NE(fromSecond.find("name=\"second\""), std::string::npos);
    delete root;
}

}  // namespace
