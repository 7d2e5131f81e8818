// A noise module deleted while its editor is open: the panel detaches the editor's handle,
// then the module goes. From then on every press, drag, stroke, wheel turn, menu entry and
// dialog entry finds no module: nothing is edited, the panel hears no change, and nothing
// of the deleted module is touched (the sanitizer would say so), even by a gesture that was
// under way when the module went.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "editor/curves/noise/NoiseSectionMenus.h"
#include "tests/editor/curves/noise/NoiseEditorKit.h"
#include "tests/support/ui/ElementsOfType.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIValueSelector.h"

namespace {

class NoiseEditorModuleGone : public NoiseEditorTest {
protected:
    // Sections at 100..200 Hz (0.5, selected) and 250..300 Hz (0.8); a pixel is a hertz.
    void Open() {
        if (module_ == nullptr) module_ = new NoisePartials();
        Show({{100, 200, 0.5f, true}, {250, 300, 0.8f}});
        handle_.SetChangeNotice([this] { ++notices_; });
    }
    void DeleteModule() {
        handle_.Detach();
        module_->Release();
        module_ = nullptr;
    }
    // Every section's points and selection, and the partials made of them.
    std::vector<float> Held() {
        std::vector<float> out = SectionValues();
        out.push_back(static_cast<float>(Set().GetCount()));
        return out;
    }

    // Everything the editor answers, and the pop-ups opened while the module was there.
    void DriveEverything(const std::vector<UIElement*>& popUps) {
        const float b = Bottom();
        Press(PPoint(150, b - 20));                                    // selects
        Press(PPoint(150, b - 20), 1, 1, kShift);                      // deselects
        DragTo(PPoint(350, b - 20), PPoint(20, b - 20));               // a range band
        DragTo(PPoint(275, b - 20), PPoint(320, b - 20));              // drags a section
        DragTo(PPoint(275, b - 0.8f * 118 + 3), PPoint(275, b - 20));  // and by its top
        Press(PPoint(20, b - 30), 1, 1, kCtrl,                         // draws one
              {PPoint(40, b - 60), PPoint(80, b - 40), PPoint(90, b - 40)});
        editor_->SetTool(UINoiseEditor::kPencilTool);
        Press(PPoint(320, b - 30), 1, 1, 0, {PPoint(340, b - 60), PPoint(380, b - 40)});
        Press(PPoint(150, b - 20), 1, 1, kAlt);  // the dialog
        editor_->SetTool(UINoiseEditor::kSelectTool);
        Press(PPoint(150, b - 20), 2);  // the menus
        Press(PPoint(350, b - 20), 2);
        Press(PPoint(200, b + 4), 2);  // the strip's axis kind
        for (int modifiers : {0, kShift, kCtrl, kAlt}) {
            editor_->MouseWheel(PPoint(150, b - 20), 1, modifiers);
            editor_->MouseWheel(PPoint(350, b - 20), -1, modifiers);
        }
        for (UIElement* popUp : popUps) {
            for (UIURLString* entry : ElementsOfType<UIURLString>(popUp))
                entry->MouseDown(entry->Frame().Center(), 1, 1, 0);
            for (UITextControl* entry : ElementsOfType<UITextControl>(popUp)) {
                entry->SetText("260");
                entry->RunEnterHandler();
            }
            for (UIValueSelector<int32_t>* count : ElementsOfType<UIValueSelector<int32_t>>(popUp))
                count->MouseWheel(count->Frame().Center(), 1, 0);
        }
        EXPECT_EQ(Win().CountLayers(), 0) << "nothing opened";
        Redraw();
        EXPECT_EQ(editor_->EditedPartials(), nullptr);
        EXPECT_EQ(editor_->SectionCount(), 0);
    }

    int notices_ = 0;
};

TEST_F(NoiseEditorModuleGone, TheEditorAndItsPopUpsEditNothingOnceTheModuleIsGone) {
    Open();
    // Menus and a dialog left open from before.
    std::unique_ptr<UIElement> sectionMenu(BuildNoiseSectionMenu(
        editor_->SectionTarget(), 1, [this] { editor_->OpenSectionDialog(1, PPoint(50, 50)); }));
    std::unique_ptr<UIElement> emptyMenu(BuildEmptySpaceNoiseMenu(editor_->SectionTarget()));
    std::unique_ptr<UIElement> dialog(editor_->GenerateNoiseEditor(1));
    ASSERT_NE(dialog, nullptr);
    const std::vector<UIElement*> popUps = {sectionMenu.get(), emptyMenu.get(), dialog.get()};
    const std::vector<float> held = Held();

    // Let go but not yet deleted: the module stays as it was.
    handle_.Detach();
    DriveEverything(popUps);
    EXPECT_EQ(Held(), held) << "nothing was edited";
    EXPECT_EQ(notices_, 0) << "the panel heard of no change";

    // Deleted: nothing reaches for it.
    module_->Release();
    module_ = nullptr;
    DriveEverything(popUps);
}

// The module goes while the pointer is held: the drag, the range band and the stroke go on
// to their release without reaching for it, and the drawn section is dropped.
TEST_F(NoiseEditorModuleGone, AGestureUnderWayWhenTheModuleGoesTouchesItNoMore) {
    const struct {
        const char* what;
        float x, height;
        int modifiers;
    } gestures[] = {
        {"a section drag", 275, 20, 0},
        {"a section drag by its top", 275, 0.8f * 118 - 3, 0},
        {"a range band", 350, 20, 0},
        {"a freehand stroke", 20, 30, kCtrl},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.what);
        Open();
        const float b = Bottom();
        int pauses = 0, noticesThen = -1;
        during_ = [&] {
            if (++pauses != 3) return;
            DeleteModule();
            noticesThen = notices_;
        };
        Press(PPoint(g.x, b - g.height), 1, 1, g.modifiers,
              {PPoint(g.x + 6, b - g.height), PPoint(g.x + 30, b - 50), PPoint(g.x + 60, b - 70),
               PPoint(g.x + 80, b - 70)});
        ASSERT_EQ(module_, nullptr) << "the module went during the gesture";
        EXPECT_EQ(notices_, noticesThen) << "no change after it went";
        Redraw();
    }
}

}  // namespace
