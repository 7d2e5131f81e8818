// The search field of a list: typing narrows the list as the user types, the reset button
// clears the field and the filter, and a list in no window is left alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/TypingTest.h"
#include "ui/controls/UIListFilterer.h"
#include "ui/controls/UITextControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIStringItem.h"

namespace {

// Types into a list's search field in a headless window and reads back which rows remain. SetUp
// stacks the filterer above its list, adds four collapsed parents with one child each, and draws
// once, since Type needs the field's place to click on it. Type then sends the keys and Visible
// turns the list's state into one string to compare. The second test uses neither helper: it
// builds its own list outside the window.
class ListFilterer : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        // Paired with the ReleaseInstance in TearDown, which runs after the window has quit.
        UIColorManager::AcquireInstance(nullptr, "Dark");
        root_ = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        window_.SetRoot(root_);
        window_.ShowWindow();
        list_ = new UIList(0);
        filterer_ = new UIListFilterer(list_);
        root_->AddChild(filterer_);
        root_->AddChild(list_);
        list_->SetLimits(100, 64000, 200, 64000, 1, 0);
        for (const char* name : {"Alpha", "beta", "ALPHABET", "Gamma"}) {
            UIListItem* row = list_->AddStringItem(name, -1, nullptr, nullptr);
            list_->AddStringItem("child", -1, row, nullptr);
            // The parents start collapsed, so a "child" row that shows later proves the filter
            // opened its parent.
            list_->SetExpanded(row, false);
        }
        window_.Invalidate(window_.Bounds(), 0, nullptr);
        window_.Draw();
    }
    void TearDown() override {
        window_.Quit();
        UIColorManager::ReleaseInstance(nullptr);
        TypingTest::TearDown();
    }
    std::string Visible() const {
        std::string out;
        for (int32_t i = 0; i < list_->CountItems(); ++i) {
            auto* row = static_cast<UIStringItem*>(list_->ItemAt(i));
            if (row->IsVisibleRow()) out += (out.empty() ? "" : "|") + std::string(row->Text());
        }
        return out;
    }
    // Clicks into the field first when no edit runs.
    void Type(const char* text) {
        // A second call carries on in the running edit, so Type("a") and then Type("lph") leave
        // "alph" in the field.
        if (window_.IsTextEditing()) {
            window_.TypeText(text);
            return;
        }
        const PRect box = filterer_->Field()->EntryRect();
        const auto x = static_cast<int32_t>(box.left + 6), y = static_cast<int32_t>(box.top + 4);
        window_.HandleMouseButton({x, y, 1, 1, 0});
        window_.HandleMouseButton({x, y, -1, 1, 0});
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(window_.IsTextEditing());
        window_.TypeText(text);
    }

    HeadlessWindow window_{300, 300};
    UIElement* root_ = nullptr;
    UIList* list_ = nullptr;
    UIListFilterer* filterer_ = nullptr;
};

TEST_F(ListFilterer, TypingNarrowsTheListAndResetShowsAll) {
    Type("a");
    EXPECT_EQ(Visible(), "Alpha|beta|ALPHABET|Gamma") << "each row holds an a";
    Type("lph");
    // The match ignores case: "alph" is found in "Alpha" and "ALPHABET" but not in "beta" or
    // "Gamma".
    EXPECT_EQ(Visible(), "Alpha|ALPHABET") << "narrowed with every key";
    EXPECT_STREQ(list_->FilterText().String(), "alph");
    window_.Invalidate(window_.Bounds(), 0, nullptr);
    window_.Draw();
    SavePicture(*window_.Bitmap(), "list-filterer");

    filterer_->ResetButton()->Click(1);
    EXPECT_STREQ(filterer_->Field()->Text(), "");
    EXPECT_EQ(Visible(), "Alpha|child|beta|child|ALPHABET|child|Gamma|child")
        << "every row again, all expanded by the filter";
}

TEST_F(ListFilterer, AListInNoWindowIsLeftAlone) {
    UIList detached(0);
    detached.AddStringItem("x", -1, nullptr, nullptr);
    UIListFilterer filterer(&detached);
    filterer.Field()->SetText("zzz");
    // Without a window nothing can be typed, so the change handler is run by hand after the text
    // is set.
    filterer.Field()->RunChangeHandler();
    EXPECT_TRUE(detached.FilterText().IsEmpty());
    EXPECT_TRUE(detached.ItemAt(0)->IsVisibleRow());
}

}  // namespace
