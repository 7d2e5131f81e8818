// The LFO waveform chooser: one link per shape in the table's order; a click writes the
// shape, shows it on the button that opened the pop-up (its name in text mode, its icon in
// icon mode) and closes the pop-up; a button gone meanwhile is left alone.
#include "editor/curves/lfo/LFOShapeEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "synth/dsp/LFOShapeNames.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/WidgetColors.h"

namespace {

// Each test goes through the same steps: PlaceButton builds the row, Open puts the chooser over it
// and returns its links, and Click presses one of them. The chooser gets the button and the
// address of shape_, so a choice can be checked in both places.
class LFOShapeEditor : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        InstallIconsInTextLayouts();
        Window(360, 420);
    }
    // The cast relies on SetUp having made the window through Window(), which yields a
    // HeadlessWindow.
    HeadlessWindow& W() { return static_cast<HeadlessWindow&>(*Root()->Window()); }

    // The panel's row: a caption, the waveform button and a text after it, laid out.
    UIButton* PlaceButton(bool textMode) {
        UIButton* button = textMode
                               ? new UIButton(GetLFOShapeLabel(kLFOSine).String(), nullptr, nullptr)
                               : CreateIconButton(IconCode("!sin"), IconCode("!sin"), true,
                                                  "Select LFO waveform", -5, 0, 0);
        // Gives the icon button the sine picture through the shape's own display function, so its
        // starting state matches shape_.
        if (!textMode) ShowLFOShapeIcon(button, kLFOSine);
        row_ = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
        after_ = UIString::UIStringPlain("after", false);
        row_->AddChildren3(UIString::UIStringPlain("Shape:", false), button, after_);
        EXPECT_TRUE(W().LockWindow());
        Place(row_, PRect(10, 10, 350, 40));
        // The limits are computed first because the next line sizes the row by its preferred width
        // and height. The row thus starts out fitted to its first label, and a longer name needs a
        // new layout.
        row_->ComputeLimits();
        row_->LayoutChildren(row_->PrefW(), row_->PrefH());
        W().UnlockWindow();
        return button;
    }
    // Opens the chooser as a modal layer and returns its links in child order, so a link's index
    // is its shape's position in the table. The pointers belong to the pop-up: fetch new ones for
    // each opening.
    std::vector<UIURLString*> Open(UIButton* button, bool textMode) {
        UIElement* editor = CreateLFOShapeEditor(button, &shape_, textMode);
        EXPECT_TRUE(W().LockWindow());
        W().OpenStandardModalLayer(button->Frame(), 0, editor, "LFO Waveform",
                                   UIWindowBase::kModalNoButtons, 0, std::function<void()>(), true,
                                   false, false, false, -1, -1, nullptr, nullptr);
        W().UnlockWindow();
        std::vector<UIURLString*> links;
        for (UIElement* child : editor->Children())
            if (auto* link = dynamic_cast<UIURLString*>(child)) links.push_back(link);
        return links;
    }
    // A press as the window's press worker gives it: under the window lock.
    void Click(UIURLString* link) {
        // A failed lock leaves only this helper; the calling test runs on to its own checks.
        ASSERT_TRUE(W().LockWindow());
        link->MouseDown(link->Frame().Center(), 1, 1, 0);
        W().UnlockWindow();
    }
    // Turns a shape into its index in the menu table by linear search. Callers index the links
    // with the result unchecked, so the shape must be in the table; -1 means it is not.
    static int32_t PositionOf(int32_t shape) {
        for (int32_t i = 0; i < kLFOShapeMenuCount; ++i)
            if (GetLFOShapeAt(i) == shape) return i;
        return -1;
    }

    std::atomic<int32_t> shape_{kLFOSine};
    // Plain pointers into the window's element tree, replaced by each PlaceButton call.
    UIElement* row_ = nullptr;
    UIElement* after_ = nullptr;
};

TEST_F(LFOShapeEditor, OffersEveryShapeInTheTablesOrder) {
    UIButton* button = PlaceButton(true);
    const std::vector<UIURLString*> links = Open(button, true);
    // Stops the test on a mismatch, since the loop below indexes links by table position.
    ASSERT_EQ(links.size(), static_cast<size_t>(kLFOShapeMenuCount));
    for (int32_t i = 0; i < kLFOShapeMenuCount; ++i)
        EXPECT_STREQ(links[i]->Text(), GetLFOShapeLabel(GetLFOShapeAt(i)).String()) << i;
    Redraw();
    SavePicture(*W().Bitmap(), "lfo-shape-editor-open");
}

TEST_F(LFOShapeEditor, TextModeWritesTheShapeNamesItOnTheButtonAndCloses) {
    // Sine comes last because the button starts with that name: this way each case has to change
    // the label.
    const struct {
        int32_t shape;
        const char* label;
    } cases[] = {
        {kLFORandomSine2, "['!rnd':1.5] Random Sine 2"},
        {kLFOSquareRootSine, "['!siR':1.5] Square Root Sine"},
        {kLFOSine, "['!sin':1.5] Sine"},
    };
    UIButton* button = PlaceButton(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The last case picks kLFOSine, which is also the starting value; resetting to -1 makes a
        // missing write show up.
        shape_ = -1;
        const std::vector<UIURLString*> links = Open(button, true);
        ASSERT_EQ(W().CountLayers(), 1);
        Click(links[static_cast<size_t>(PositionOf(c.shape))]);
        EXPECT_EQ(shape_.load(), c.shape);
        EXPECT_STREQ(button->GetLabel(), c.label);
        // Comparing with the whole mask requires all three bits (0x100000, 0x40000 and 0x1000),
        // not just one of them.
        EXPECT_EQ(button->Flags() & 0x141000u, 0x141000u) << "the button follows its label";
        EXPECT_EQ(W().CountLayers(), 0) << "the pop-up closed";
        // The row was laid out again at once: the button fits its new name and the text
        // after it moved along.
        EXPECT_GE(button->Frame().Width(), button->PrefW());
        EXPECT_GE(after_->Frame().left, button->Frame().right);
    }
    Redraw();
    SavePicture(*W().Bitmap(), "lfo-shape-editor-text-chosen");
}

TEST_F(LFOShapeEditor, IconModeShowsTheShapesIconAndKeepsTheLabel) {
    const uint32_t text = ResolveWidgetColor(0xB00C00, 0xffffffff);
    UIButton* button = PlaceButton(false);
    const std::vector<UIURLString*> first = Open(button, false);
    Click(first[static_cast<size_t>(PositionOf(kLFOSawDown))]);
    EXPECT_EQ(shape_.load(), kLFOSawDown);
    // These compare picture pointers, not pixels, so they need GetIcon to return the same object
    // for equal arguments.
    EXPECT_EQ(button->OffImage(), GetIcon(IconCode("!sad"), text, -5, 0));
    EXPECT_EQ(button->OnImage(), GetIcon(IconCode("!sad"), 0xF10000, -5, 0));
    EXPECT_EQ(button->DisabledImage(), nullptr);
    EXPECT_STREQ(button->GetLabel(), "X");
    EXPECT_EQ(W().CountLayers(), 0);
    // The two random sines share one picture; the value tells them apart.
    const std::vector<UIURLString*> second = Open(button, false);
    Click(second[static_cast<size_t>(PositionOf(kLFORandomSine1))]);
    // Kept across the next choice, so that the pointer shown for the second random sine can be
    // compared with it.
    const PBufferWindow* random1 = button->OffImage();
    const std::vector<UIURLString*> third = Open(button, false);
    Click(third[static_cast<size_t>(PositionOf(kLFORandomSine2))]);
    EXPECT_EQ(shape_.load(), kLFORandomSine2);
    EXPECT_EQ(button->OffImage(), random1);
    EXPECT_EQ(button->OffImage(), GetIcon(IconCode("!rnd"), text, -5, 0));
    Redraw();
    SavePicture(*W().Bitmap(), "lfo-shape-editor-icon-chosen");
}

TEST_F(LFOShapeEditor, AButtonGoneMeanwhileIsLeftAloneAndThePopUpStillCloses) {
    for (bool textMode : {true, false}) {
        SCOPED_TRACE(textMode ? "text mode" : "icon mode");
        UIButton* button = PlaceButton(textMode);
        const std::vector<UIURLString*> links = Open(button, textMode);
        ASSERT_TRUE(W().LockWindow());
        // Takes the button away along with its row. The links stay usable because they sit in the
        // pop-up's layer, not in the row.
        Root()->RemoveChild(row_, true);  // the panel rebuilt under the open pop-up
        W().UnlockWindow();
        // A known value other than the one clicked: still finding sine afterwards shows that the
        // choice was not written either, not merely that the button was skipped.
        shape_ = kLFOSine;
        Click(links[static_cast<size_t>(PositionOf(kLFOSquare))]);
        EXPECT_EQ(shape_.load(), kLFOSine);
        EXPECT_EQ(W().CountLayers(), 0);
    }
}

}  // namespace
