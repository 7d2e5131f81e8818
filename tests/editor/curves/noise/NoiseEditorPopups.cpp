// The noise editor's pop-ups: a right-click on a section opens its menu and on empty space
// the other menu, an Alt-click (also with the pencil) opens the section dialog; their
// entries edit the editor's module and refresh the editor, and a dialog left open after the
// editor went edits nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/curves/noise/NoiseEditorKit.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// Opens pop-ups through real presses on the editor and then works them from within: the top layer
// is searched for links or text entries, and these are clicked or filled in directly. Whether a
// pop-up opened or closed is read from the window's layer count, while the sections show what an
// entry did.
class NoiseEditorPopups : public NoiseEditorTest {
protected:
    // A press as the window's press worker gives it, under the window lock.
    void LockedPress(PPoint where, int buttons, int modifiers) {
        ASSERT_TRUE(Win().LockWindow());
        Press(where, buttons, 1, modifiers);
        Win().UnlockWindow();
    }
    UIElement* Top() { return Win().GetLayer(Win().TopLayerID(), nullptr, nullptr, nullptr); }
    template <typename T>
    static std::vector<T*> Find(UIElement* e) {
        // Walks the tree depth first, parents before children, so the results come in the order
        // the elements were added. The tests rely on this when they pick an entry by its index.
        // Subclasses of T are found as well.
        std::vector<T*> out;
        Collect(e, out);
        return out;
    }
    template <typename T>
    static void Collect(UIElement* e, std::vector<T*>& out) {
        if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        for (UIElement* child : e->Children()) Collect(child, out);
    }
    // Calls the link's handler directly with its own centre instead of sending the press through
    // the window, so the lock has to be taken here.
    void Click(UIURLString* link) {
        ASSERT_TRUE(Win().LockWindow());
        link->MouseDown(link->Frame().Center(), 1, 1, 0);
        Win().UnlockWindow();
    }
    static void Type(UITextControl* entry, const char* text) {
        entry->SetText(text);
        // Setting the text alone does not apply it; the enter handler is what hands the value to
        // the dialog.
        entry->RunEnterHandler();
    }
};

TEST_F(NoiseEditorPopups, RightClicksOpenTheMenus) {
    Show({{100, 200, 0.5f}, {250, 300, 0.5f, true}});
    const int layers = Win().CountLayers();
    // The press hits section 0 while section 1 is selected, so the selection has to switch before
    // the menu's entries act on it.
    LockedPress(PPoint(150, Bottom() - 20), 2, 0);
    ASSERT_EQ(Win().CountLayers(), layers + 1);
    EXPECT_EQ(Selection(), std::vector<int>({0})) << "the section is selected first";
    std::vector<UIURLString*> entries = Find<UIURLString>(Top());
    ASSERT_EQ(entries.size(), 6u);
    Redraw();
    ASSERT_TRUE(editor_->WaveformValid());
    Click(entries[2]);  // Convert To Sinc
    EXPECT_EQ(Win().CountLayers(), layers);
    EXPECT_EQ(Section(0).points.Count(), 160);
    EXPECT_EQ(Section(1).points.Count(), 2) << "no longer selected";
    EXPECT_FALSE(editor_->WaveformValid()) << "the editor refreshed";

    LockedPress(PPoint(350, Bottom() - 20), 2, 0);
    ASSERT_EQ(Win().CountLayers(), layers + 1);
    // Searched again because the earlier pointers belong to the menu that has closed.
    entries = Find<UIURLString>(Top());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0]->Text(), "Remove Selected Noise");
    Click(entries[0]);
    EXPECT_EQ(Sections(), 1);
    // Section 0 was still selected from the first menu. With it gone the former section 1 moves to
    // index 0, which its start at 250 Hz shows.
    EXPECT_EQ(Section(0).GetFirstFrequency(), 250) << "the selected section went";

    LockedPress(PPoint(275, Bottom() - 20), 2, 0);
    Click(Find<UIURLString>(Top())[0]);  // Edit Noise Section
    ASSERT_EQ(Win().CountLayers(), layers + 1) << "the dialog took the menu's place";
    EXPECT_EQ(Find<UITextControl>(Top()).size(), 3u);
}

TEST_F(NoiseEditorPopups, AltClicksOpenTheDialog) {
    for (int32_t tool : {UINoiseEditor::kSelectTool, UINoiseEditor::kPencilTool}) {
        SCOPED_TRACE(tool);
        Show({{100, 200, 0.5f}, {250, 300, 0.5f}});
        editor_->SetTool(tool);
        // Counted anew in each round, so that the check does not depend on what the round before
        // left open.
        const int layers = Win().CountLayers();
        LockedPress(PPoint(280, Bottom() - 20), 1, kAlt);
        ASSERT_EQ(Win().CountLayers(), layers + 1);
        std::vector<UITextControl*> entries = Find<UITextControl>(Top());
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(std::string(entries[0]->Text()), "250.000000");
        Redraw();
        ASSERT_TRUE(editor_->WaveformValid());
        // The three entries are first frequency, last frequency and amplitude, in that order. Each
        // takes effect as soon as it is entered.
        Type(entries[1], "350");
        EXPECT_EQ(Section(1).GetLastFrequency(), 350);
        EXPECT_FALSE(editor_->WaveformValid());
        Type(entries[2], "2");
        EXPECT_FLOAT_EQ(editor_->AmplitudeScale().reference, 2)
            << "the amplitude axis follows the peak";
    }
}

TEST_F(NoiseEditorPopups, ADialogLeftOpenEditsNothingOnceTheEditorIsGone) {
    Show({{100, 200, 0.5f}, {250, 300, 0.5f}});
    const int layers = Win().CountLayers();
    LockedPress(PPoint(150, Bottom() - 20), 1, kAlt);
    std::vector<UITextControl*> entries = Find<UITextControl>(Top());
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_TRUE(Win().LockWindow());
    // The editor goes while its dialog is still open, so the entries found above stay usable.
    // Clearing editor_ afterwards keeps the fixture from holding a pointer to the removed editor.
    Root()->RemoveChild(editor_, true);
    Win().UnlockWindow();
    editor_ = nullptr;
    Type(entries[1], "180");
    // The module outlives the editor, so the section can still be read: its end stays at 200 and
    // not at the 180 typed in. The attempt itself closes the dialog.
    EXPECT_EQ(Section(0).GetLastFrequency(), 200);
    EXPECT_EQ(Win().CountLayers(), layers) << "the dialog closed";
}

}  // namespace
