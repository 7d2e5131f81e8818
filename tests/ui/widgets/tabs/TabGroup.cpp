// Tab groups: how the strip is laid out and drawn from its cached images, which tab a
// press reaches through the transparent corners, what selection and removal select and
// whom they tell, rebuilding after a theme change, and the style options.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/PDirectRenderer.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

// The labels differ clearly in length, so natural tab widths differ too. Tests that need fewer
// tabs copy a prefix.
const std::vector<const char*> kSixLabels = {"Audio",         "MIDI",           "Tuning",
                                             "Miscellaneous", "User Interface", "About"};

// What the callbacks heard, in order: tab index and code, or -1 and the selected index.
struct Heard {
    int32_t index;
    uint32_t code;
    bool operator==(const Heard&) const = default;
};
// Global because the callbacks are plain functions that get no pointer to the fixture. It outlives
// each test, so SetUp empties it.
std::vector<Heard> heard;

void TabHeard(UITabGroup*, int32_t index, uint32_t code) {
    heard.push_back({index, code});
}
void SelectionHeard(UITabGroup*, int32_t index) {
    heard.push_back({-1, static_cast<uint32_t>(index)});
}

// An element that takes presses, to see where a press went.
class Catcher : public UIElement {
public:
    // The name doubles as the page's identity, which the removal test reads back through Name().
    // The 1 by 1 frame is a placeholder until Place or the group sets a real one.
    explicit Catcher(const char* name)
        : UIElement(PRect(0, 0, 1, 1), name, UI_REQUIRES_MOUSE_DOWN_EVENTS, 0, UI_UNBOUNDED, 0,
                    UI_UNBOUNDED, 0, 0) {}
};

// Compares two colours channel by channel, allowing a difference of 2 in each to absorb rounding
// in blending. 0xff202020 and 0xff222222 are near, 0xff202020 and 0xff202023 are not. Comparing
// whole numbers would not do: 0x0100 and 0x00ff differ by 1 but are far apart in two channels.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int da =
            static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (std::abs(da) > 2) return false;
    }
    return true;
}

// Fixture whose Group() builds the tree under test. Tab bounds and image pixels are relative to
// the group, while presses and Pixel() use window coordinates, so tests add the group's frame
// origin to get from one to the other.
class TabGroupTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        heard.clear();
    }

    // A group at frame inside a press-taking backdrop covering the window; a page per label.
    UITabGroup* Group(int32_t style, const std::vector<const char*>& labels,
                      PRect frame = PRect(10, 10, 590, 250), bool callbacks = false) {
        // Each call makes a new window, so a test that builds a second group must first copy
        // whatever it still needs from the earlier one.
        Window(600, 260).ShowWindow();
        backdrop_ = Place(new Catcher("backdrop"), PRect(0, 0, 600, 260));
        auto* group = new UITabGroup(style);
        backdrop_->AddChild(group);
        group->SetFrame(frame);
        for (const char* label : labels) {
            auto* page = new Catcher(label);
            // Index -1 appends, which keeps tab i matched to label i.
            group->AddTab(label, page, -1, callbacks ? &TabHeard : nullptr);
        }
        // Set after the tabs are in, so that adding them cannot reach the group's callback.
        if (callbacks) group->SetSelectionCallback(&SelectionHeard);
        // Gives the pages their frames now, so that tests can read them without drawing first.
        group->LayoutPages(group->Frame());
        return group;
    }
    static PRect Bounds(UITabGroup* g, int32_t i) { return g->TabAt(i)->renderer->Bounds(); }
    // Where a press lands as the window searches for it.
    UIElement* PressTarget(PPoint where) {
        // The press goes to whatever the search returns, so a hit on the group also runs its tab
        // selection. The result is null if nothing takes the press.
        UIElement* target = window()->FindElementAt(where, false, true);
        if (target != nullptr) target->DispatchMouseDown(where, 1, 1, 0);
        return target;
    }
    HeadlessWindow* window() { return static_cast<HeadlessWindow*>(Root()->Window()); }

    // Set anew by each Group() call. Presses that miss the tabs and the page are expected to land
    // here.
    UIElement* backdrop_ = nullptr;
};

TEST_F(TabGroupTest, SixTabsFormOneOverlappingRowAsHighAsTheTallest) {
    UITabGroup* g = Group(0, kSixLabels);
    ASSERT_EQ(g->CountTabs(), 6);
    EXPECT_EQ(g->RowCount(), 1);
    float tallest = 0;
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(kSixLabels[static_cast<size_t>(i)]);
        const PRect b = Bounds(g, i);
        tallest = std::max(tallest, b.Height());
        EXPECT_FLOAT_EQ(b.top, 0);
        EXPECT_FLOAT_EQ(b.Height(), g->RowHeight());
        // Neighbours share 4 pixels: a tab 60 wide starting at 0 ends at 60, and the next one
        // starts at 56.
        EXPECT_FLOAT_EQ(g->TabAt(i)->advance, b.Width() - 4);
        if (i > 0) {
            EXPECT_FLOAT_EQ(b.left, Bounds(g, i - 1).right - 4);
        }
        // Fatal on failure, because the next line reads through the pointer.
        ASSERT_NE(g->TabAt(i)->image, nullptr);
        // The image carries the tab's own bounds as its frame, so its pixels are addressed in
        // group coordinates, not from its own corner. The pixel tests rely on this.
        EXPECT_EQ(g->TabAt(i)->image->Frame(), b);
    }
    EXPECT_FLOAT_EQ(g->RowHeight(), tallest);
    EXPECT_FLOAT_EQ(g->StripHeight(), tallest);
    // Exactly the selected page shows, right below the strip and filling the rest.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(g->PageAt(i)->IsHidden(), i != 0) << i;
    // The page's frame includes the group's offset of 10, unlike the tab bounds.
    EXPECT_EQ(g->PageAt(0)->Frame(), PRect(10, 10 + tallest, 590, 250));
}

TEST_F(TabGroupTest, SelectedTabIsDrawnOverItsNeighboursAndTheLine) {
    UITabGroup* g = Group(0, kSixLabels);
    // Tab 2 has a neighbour on both sides, so both overlaps can be checked. The selection must
    // precede the redraw that the pixels are read from.
    g->SelectTab(2, false);
    Redraw();
    SavePicture(*window()->Bitmap(), "tabs-six");
    const PRect f = g->Frame();
    // The window pixel at a group-relative point, and what a tab's image holds there.
    auto shown = [&](float x, float y) { return Pixel(f.left + x, f.top + y); };
    auto own = [&](int32_t i, float x, float y) {
        return g->TabAt(i)->image->GetPixel(PPoint(x, y));
    };
    // The last pixel row of the strip, where the line runs. The checks at bottom - 3 sit above the
    // line, where unselected tabs show as well.
    const float bottom = g->StripHeight() - 1;
    const PRect s = Bounds(g, 2);
    // Over the line, and over the left and right neighbours where they overlap.
    for (float x : {s.left + 1, s.left + s.Width() / 2, s.right - 2}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(shown(x, bottom), own(2, x, bottom)));
        EXPECT_TRUE(Near(shown(x, bottom - 3), own(2, x, bottom - 3)));
    }
    // Unselected tabs lie under the line, and a later one over an earlier one.
    const PRect u = Bounds(g, 4);
    // Tab 4 does not touch the selected tab, and 8 pixels in is past its overlap with tab 3, so
    // only the line can hide its image here.
    EXPECT_FALSE(Near(shown(u.left + 8, bottom), own(4, u.left + 8, bottom)));
    EXPECT_TRUE(Near(shown(u.left + 1, bottom - 3), own(4, u.left + 1, bottom - 3)));
    // Guards the check above: if tab 3 had nothing to show at this point, tab 4 would appear there
    // whatever the drawing order.
    EXPECT_FALSE(Near(own(3, u.left + 1, bottom - 3), 0));
}

TEST_F(TabGroupTest, PressesFallThroughTransparentCorners) {
    UITabGroup* g = Group(0, kSixLabels);
    g->SelectTab(3, false);
    const PRect f = g->Frame();
    const PRect b3 = Bounds(g, 3);
    // The selected tab's top-left corner pixel is clear and tab 2 is opaque beneath it.
    ASSERT_EQ(g->TabAt(3)->image->GetPixel(PPoint(b3.left, 0)) >> 24, 0u);
    ASSERT_NE(g->TabAt(2)->image->GetPixel(PPoint(b3.left, 0)) >> 24, 0u);
    const PRect last = Bounds(g, 5);
    struct Case {
        const char* what;
        PPoint where;
        UIElement* target;  // null: the group
        int32_t selected;
    };
    // The cases run in order on one group and each starts from the selection the last one left: 3,
    // then 2 once the press falls through the corner, and 0 at the end. Reordering them changes
    // the expected values, including which page takes the press.
    const Case cases[] = {
        {"the selected tab itself", PPoint(b3.left + 10, 5), nullptr, 3},
        {"its clear corner, onto the tab below", PPoint(b3.left, 0), nullptr, 2},
        {"empty strip space, onto the backdrop", PPoint(last.right + 20, 5), backdrop_, 2},
        {"the last tab's clear corner, onto the backdrop", PPoint(last.right - 1, 0), backdrop_, 2},
        {"the page", PPoint(100, g->StripHeight() + 50), g->PageAt(2), 2},
        {"another tab", PPoint(Bounds(g, 0).left + 10, 5), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PPoint where(f.left + c.where.x, f.top + c.where.y);
        // Asked before the press, because the press can change the selection and with it which tab
        // lies on top. HitsTab must agree with the window's search: true exactly where the group
        // is the target.
        EXPECT_EQ(g->HitsTab(where), c.target == nullptr);
        EXPECT_EQ(PressTarget(where), c.target != nullptr ? c.target : g);
        EXPECT_EQ(g->SelectedTab(), c.selected);
    }
}

TEST_F(TabGroupTest, SelectionTellsOnlyTabsWhosePageChanges) {
    UITabGroup* g = Group(0, {"A", "B", "C"}, PRect(10, 10, 590, 250), true);
    g->SelectTab(1, false);
    // The order matters: the tab losing its page hears first, then the one gaining it, then the
    // group's callback. As the list is not cleared after Group(), this also requires that adding
    // the tabs reported nothing.
    const std::vector<Heard> first = {{0, kTabDeselectedCode}, {1, kTabSelectedCode}, {-1, 1}};
    EXPECT_EQ(heard, first);
    heard.clear();
    g->SelectTab(1, false);
    EXPECT_TRUE(heard.empty()) << "selecting the selected tab calls nothing";
    g->SelectTab(1, true);
    const std::vector<Heard> forced = {{-1, 1}};
    EXPECT_EQ(heard, forced) << "no page changed, so only the group's callback runs";
    // Remembered sizes come from pages as they are hidden.
    float w = 0, h = 0;
    EXPECT_TRUE(g->GetSavedPageSize(0, &w, &h, nullptr));
    // Page 0 was hidden by the first selection at the group's full width, 590 - 10 = 580. Index 3
    // lies past the three tabs, so the next lookup must fail.
    EXPECT_FLOAT_EQ(w, 580);
    EXPECT_FALSE(g->GetSavedPageSize(3, &w, &h, nullptr));
}

TEST_F(TabGroupTest, IndexIsLimitedToTheTabs) {
    struct Case {
        int32_t tabs, index, expected;
    };
    // An index past the end picks the last tab, while a negative one keeps the current selection.
    const Case cases[] = {
        {3, 7, 2}, {3, 3, 2}, {3, -1, 1}, {3, -50, 1}, {1, 4, 0}, {1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs, index " << c.index);
        const std::vector<const char*> labels(kSixLabels.begin(), kSixLabels.begin() + c.tabs);
        UITabGroup* g = Group(0, labels);
        // Starting from tab 1 tells a kept selection apart from a negative index limited to 0.
        if (c.tabs > 1) g->SelectTab(1, false);
        g->SelectTab(c.index, false);
        EXPECT_EQ(g->SelectedTab(), c.expected);
        EXPECT_FALSE(g->PageAt(g->SelectedTab())->IsHidden());
    }
}

TEST_F(TabGroupTest, RemovingATabKeepsASensibleSelection) {
    struct Case {
        const char* what;
        int32_t selected, removed;
        const char* page;  // the page shown afterwards
    };
    // Removing the selected tab shows the one that moves into its place, or the new last tab if
    // there is none. Removing another tab keeps the same page: with C selected at index 2,
    // removing A leaves C shown at index 1.
    const Case cases[] = {
        {"the selected last tab", 3, 3, "C"},   {"the first while the third shows", 2, 0, "C"},
        {"the selected middle tab", 1, 1, "C"}, {"a later tab", 1, 3, "B"},
        {"the selected first tab", 0, 0, "B"},  {"an index outside", 2, 9, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UITabGroup* g = Group(0, {"A", "B", "C", "D"});
        g->SelectTab(c.selected, false);
        g->RemoveTab(c.removed);
        ASSERT_NE(g->PageAt(g->SelectedTab()), nullptr);
        EXPECT_STREQ(g->PageAt(g->SelectedTab())->Name(), c.page);
        int shown = 0;
        // Counts the visible pages, so that a removal leaving two pages shown, or none, is caught.
        for (int32_t i = 0; i < g->CountTabs(); ++i) shown += g->PageAt(i)->IsHidden() ? 0 : 1;
        EXPECT_EQ(shown, 1);
        // The pages are the group's only children, so a removed tab must take its page out of the
        // tree.
        EXPECT_EQ(g->CountChildren(), g->CountTabs());
    }
}

TEST_F(TabGroupTest, ThemeChangeRebuildsTheImagesAtTheNextDraw) {
    UITabGroup* g = Group(0, {"One", "Two"});
    Redraw();
    const PBufferWindow* before = g->TabAt(1)->image;
    // Tab 1 is unselected, and 6 pixels in is past its 4-pixel overlap with tab 0, so its own
    // image shows here.
    const PPoint inTab(g->Frame().left + Bounds(g, 1).left + 6, g->Frame().top + 6);
    const uint32_t was = Pixel(inTab.x, inTab.y);
    UIColorManager::Instance()->SetColor(0xe00000, 0xff20a040);
    EXPECT_EQ(g->TabAt(1)->image, before) << "a colour change alone rebuilds nothing";
    Redraw();
    // Compares pixels rather than image pointers, since a rebuilt image may be allocated at the
    // old address.
    EXPECT_NE(Pixel(inTab.x, inTab.y), was);
    const uint32_t now = g->TabAt(1)->image->GetPixel(PPoint(Bounds(g, 1).left + 6, 6));
    EXPECT_TRUE(Near(Pixel(inTab.x, inTab.y), now));
    // Shifting by 8 gives green and by 16 red. The colour set above has green 0xa0 against red
    // 0x20, so the order survives shading.
    EXPECT_GT((now >> 8) & 0xff, (now >> 16) & 0xff) << "green now rules the unselected tab";
}

TEST_F(TabGroupTest, WrappingStartsRowsAtTheLeftEdge) {
    // The frame is 210 - 10 = 200 wide, the limit used in the checks below.
    UITabGroup* g = Group(UI_TABS_WRAP, kSixLabels, PRect(10, 10, 210, 250));
    ASSERT_GT(g->RowCount(), 1);
    EXPECT_FLOAT_EQ(g->StripHeight(), g->RowHeight() * static_cast<float>(g->RowCount()));
    int32_t rowStarts = 1;
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const PRect b = Bounds(g, i);
        if (i > 0 && b.top > Bounds(g, i - 1).top) {
            ++rowStarts;
            EXPECT_FLOAT_EQ(b.left, 0);
            EXPECT_FLOAT_EQ(b.top, Bounds(g, i - 1).top + g->RowHeight());
            // A row may break only where the tab would not have fitted: if the previous tab ends
            // at 150 and this one is 60 wide, it would end at 150 - 4 + 60 = 206.
            EXPECT_GT(Bounds(g, i - 1).left + Bounds(g, i - 1).Width() + b.Width() - 4, 200);
        }
        // A tab may pass the right edge only if it stands first in its row, where wrapping again
        // could not help.
        EXPECT_TRUE(b.right <= 200 || b.left == 0);
    }
    EXPECT_EQ(rowStarts, g->RowCount());
    EXPECT_EQ(g->PageAt(0)->Frame().top, 10 + g->StripHeight());
    Redraw();
    SavePicture(*window()->Bitmap(), "tabs-wrapped");
}

TEST_F(TabGroupTest, EqualWidthAndCompactStylesSizeTheTabs) {
    UITabGroup* plain = Group(0, kSixLabels);
    std::vector<PRect> natural;
    // Copies the rectangles, as the tabs belong to a group whose window is replaced below.
    for (int32_t i = 0; i < 6; ++i) natural.push_back(Bounds(plain, i));
    float widest = 0;
    for (const PRect& b : natural) widest = std::max(widest, b.Width());
    const float plainHeight = plain->RowHeight();  // each Group makes a new window

    UITabGroup* equal = Group(UI_TABS_EQUAL_WIDTH, kSixLabels);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(Bounds(equal, i).Width(), widest) << i;
        EXPECT_FLOAT_EQ(Bounds(equal, i).left, i * (widest - 4)) << i;
    }
    UITabGroup* compact = Group(UI_TABS_COMPACT, kSixLabels);
    // Compact tabs are 4 lower and 8 narrower than plain ones, so a tab 80 wide becomes 72.
    EXPECT_FLOAT_EQ(compact->RowHeight(), plainHeight - 4);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(Bounds(compact, i).Width(), natural[static_cast<size_t>(i)].Width() - 8)
            << i;
}

TEST_F(TabGroupTest, SharedPageSizeBecomesThePreferredSize) {
    UITabGroup* g = Group(UI_TABS_SHARED_PAGE_SIZE, {"A", "B", "C"});
    g->SetPageSize(7, 300, 120);  // matches no tab, still stored in all
    for (int32_t i = 0; i < 3; ++i) {
        float w = 0, h = 0;
        PString label;
        EXPECT_TRUE(g->GetSavedPageSize(i, &w, &h, &label));
        EXPECT_FLOAT_EQ(w, 300);
        EXPECT_FLOAT_EQ(h, 120);
    }
    g->ComputeLimits();
    EXPECT_FLOAT_EQ(g->PrefW(), 300);
    EXPECT_FLOAT_EQ(g->PrefH(), 120 + g->StripHeight());
    // Hiding a page stores its size in every tab.
    g->SelectTab(2, false);
    float w = 0, h = 0;
    // Tab 1 was never shown, so it can only have this size through sharing. The height is the
    // frame's 250 - 10 = 240 less the strip.
    EXPECT_TRUE(g->GetSavedPageSize(1, &w, &h, nullptr));
    EXPECT_FLOAT_EQ(w, 580);
    EXPECT_FLOAT_EQ(h, 240 - g->StripHeight());
}

TEST_F(TabGroupTest, ResizeToPageStyleGivesThePageItsPreferredSize) {
    UITabGroup* g = Group(UI_TABS_RESIZE_TO_PAGE, {});
    // Minimum and maximum are equal, which fixes the pages at 120 by 60 and 260 by 150. The larger
    // page must keep its 260 although the group is 580 wide.
    UIElement* small = UIElement::UIElementLimits(0, 120, 120, 60, 60, 0, 0);
    UIElement* large = UIElement::UIElementLimits(0, 260, 260, 150, 150, 0, 0);
    g->AddTab("Small", small, -1, nullptr);
    g->AddTab("Large", large, -1, nullptr);
    g->SelectTab(1, false);
    g->ComputeLimits();
    EXPECT_FLOAT_EQ(g->PrefH(), 150 + g->StripHeight());
    EXPECT_FLOAT_EQ(large->Frame().Width(), 260);
    EXPECT_FLOAT_EQ(large->Frame().Height(), 150);
    EXPECT_TRUE(small->IsHidden());
}

TEST_F(TabGroupTest, HiddenStripDrawsNothingButKeepsItsHeight) {
    for (int32_t style : {UI_TABS_NO_STRIP, UI_TABS_NO_STRIP_TOO}) {
        SCOPED_TRACE(style);
        UITabGroup* g = Group(style, {"A", "B"});
        Redraw(0xff000000);
        // This is point (10, 5) within the group, where the first tab would otherwise be drawn, so
        // the clearing colour must still be there.
        EXPECT_EQ(Pixel(20, 15), 0xff000000u);
        EXPECT_GT(g->StripHeight(), 0);
        EXPECT_EQ(g->PageAt(0)->Frame().top, 10 + g->StripHeight());
    }
}

}  // namespace

namespace {

TEST_F(TabGroupTest, WrappingGroupMeasuredAtItsWidthReservesEveryRow) {
    Window(600, 260);
    auto* g = new UITabGroup(UI_TABS_WRAP);
    // The width is set before measuring because the number of rows depends on it. The height of 1
    // is too small on purpose, so the preferred height has to come from the rows and the page.
    g->ResizeTo(210, 1, false);
    for (const char* label : kSixLabels)
        g->AddTab(label, UIElement::UIElementLimits(0, 50, UI_UNBOUNDED, 40, 40, 0, 0), -1,
                  nullptr);
    g->SelectTab(4, false);
    Root()->AddChild(g);
    g->ComputeLimits();
    ASSERT_GT(g->RowCount(), 1);
    EXPECT_FLOAT_EQ(g->PrefH(), 40 + g->StripHeight());
    // Laid out at exactly the preferred height, the page gets what the strip leaves over. Had only
    // one of two rows been reserved, it would fall short of 40 by a row.
    g->Relayout(210, g->PrefH());
    const PRect page = g->PageAt(4)->Frame();
    EXPECT_FALSE(g->PageAt(4)->IsHidden());
    EXPECT_FLOAT_EQ(page.top, g->Frame().top + g->StripHeight());
    EXPECT_FLOAT_EQ(page.Height(), 40);
}

}  // namespace
