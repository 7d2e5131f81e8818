// A partial source that leaves its sound while its editor is open: the panel detaches the
// editor's handle, then the module goes. From then on every press, drag, stroke, wheel turn,
// menu entry and dialog entry finds no module: nothing is edited, the panel hears no
// change, and nothing of the deleted module is touched (the sanitizer would say so), even
// by a gesture that was under way when the module went.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "tests/editor/curves/partials/PartialPopUpKit.h"
#include "tests/engine/SoundRig.h"
#include "ui/controls/UITextControl.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

class PartialEditorModuleGone : public PartialPopUpTest {
protected:
    void SetUp() override {
        PartialPopUpTest::SetUp();
        Open();
    }
    // A module of harmonics 1 .. 8 at 0.5 (the second selected) playing in the sound, and its
    // editor in a new window whose loops follow the scripted pointer; 20 px per harmonic.
    void Open() {
        module_ = new SourcePartials();
        module_->ownPartials.Clear();
        for (int h = 1; h <= 8; ++h)
            module_->ownPartials.AddPartial(static_cast<float>(h), 0.5f, 0, 0, false, h == 2);
        module_->ownPartials.UpdateGain();
        module_->ReanalyzeBreakpoints(true);
        rig_.Chain({module_});
        Window(420, 300).SetSleepFunction([this](bigtime_t us) { Step(us); });
        editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 130));
        handle_ = ModuleHandle(module_, &rig_.sound->Mutex());
        handle_.SetChangeNotice([this] { ++notices_; });
        editor_->SetModule(handle_, true);
        editor_->SetValueRange(0, 20);
    }
    // The panel's part: the editor is let go first, then the module leaves the sound and
    // goes.
    void RemoveModule() {
        handle_.Detach();
        rig_.sound->RemoveProcessor(module_);
        module_->Release();
        module_ = nullptr;
    }
    static float X(float harmonic) { return 20 * harmonic; }
    float Bottom() const { return editor_->Frame().bottom; }
    void Press(PPoint where, int buttons = 1, int clicks = 1, int modifiers = 0,
               std::deque<PPoint> moves = {}) {
        PressOn(editor_, where, buttons, clicks, modifiers, std::move(moves));
    }
    // What the module holds: frequency, amplitude, phase and selection of each partial.
    std::vector<float> Held() const {
        std::vector<float> out;
        const Partials& set = module_->ownPartials;
        for (int32_t i = 0; i < set.GetCount(); ++i) {
            out.push_back(GetFrequency(set, i));
            out.push_back(GetAmplitude(set, i));
            out.push_back(GetPhase(set, i));
            out.push_back(set.records[i].selected);
        }
        return out;
    }

    // Everything the editor answers, and the pop-ups opened while the module was there.
    void DriveEverything(UIElement* menu, UIElement* dialog) {
        Press(PPoint(X(3), Bottom() - 30));                // selects
        Press(PPoint(X(3), Bottom() - 30), 1, 1, kShift);  // deselects
        Press(PPoint(X(2.5f), Bottom() - 30), 1, 2);       // creates
        Press(PPoint(X(4), Bottom() - 30), 1, 1, kCtrl);   // deletes
        Press(PPoint(X(5), Bottom() - 59), 1, 1, 0,        // drags a top
              {PPoint(X(5) + 6, Bottom() - 59), PPoint(X(6.5f), Bottom() - 90)});
        Press(PPoint(X(1.5f), Bottom() - 100), 1, 1, 0,  // a rubber band
              {PPoint(X(1.5f) + 6, Bottom() - 100), PPoint(X(7.5f), Bottom() - 100)});
        Press(PPoint(X(6), Bottom() - 30), 2);           // a right-click's menu
        Press(PPoint(X(6), Bottom() - 30), 1, 1, kAlt);  // an Alt-click's dialog
        editor_->MouseWheel(PPoint(X(7), Bottom() - 30), 1, 0);
        editor_->MouseWheel(PPoint(X(7.5f), Bottom() - 30), -1, kShift);
        editor_->SetToolMode(1);
        Press(PPoint(X(1), Bottom() - 10), 1, 1, 0,
              {PPoint(X(3), Bottom() - 80), PPoint(X(7), Bottom() - 100)});
        editor_->SetToolMode(0);
        // Every entry but the one that would open the dialog in the menu's place.
        for (UIURLString* entry : All<UIURLString>(menu))
            if (std::string(entry->Text()).rfind("Edit Partial", 0) != 0) Choose(entry);
        for (UITextControl* entry : All<UITextControl>(dialog)) {
            entry->SetText("3");
            entry->RunEnterHandler();
        }
        for (UIButton* button : All<UIButton>(dialog)) button->Click(1);
        EXPECT_EQ(Win().CountLayers(), 0) << "nothing opened";
        Redraw();
        EXPECT_EQ(editor_->EditedPartials(), nullptr);
    }

    SoundRig rig_;
    SourcePartials* module_ = nullptr;
    ModuleHandle handle_;
    int notices_ = 0;
};

TEST_F(PartialEditorModuleGone, TheEditorAndItsPopUpsEditNothingOnceTheModuleIsGone) {
    // A menu and a dialog left open from before.
    std::unique_ptr<UIElement> menu(editor_->GeneratePartialMenu(1, PPoint(X(2), 60)));
    std::unique_ptr<UIElement> dialog(editor_->GeneratePartialEditor(1));
    ASSERT_NE(dialog, nullptr);
    const std::vector<float> held = Held();

    // Let go but not yet deleted: the module stays as it was.
    handle_.Detach();
    DriveEverything(menu.get(), dialog.get());
    EXPECT_EQ(Held(), held) << "nothing was edited";
    EXPECT_EQ(notices_, 0) << "the panel heard of no change";

    // Deleted: nothing reaches for it.
    rig_.sound->RemoveProcessor(module_);
    module_->Release();
    module_ = nullptr;
    DriveEverything(menu.get(), dialog.get());
    rig_.Render(0, 256);
}

// The module goes while the pointer is held: the drag, the rubber band and the stroke go on
// to their release without reaching for it.
TEST_F(PartialEditorModuleGone, AGestureUnderWayWhenTheModuleGoesTouchesItNoMore) {
    const struct {
        const char* what;
        int32_t tool;
        PPoint press;
    } gestures[] = {
        {"a drag", 0, PPoint(X(5), Bottom() - 59)},
        {"a rubber band", 0, PPoint(X(1.5f), Bottom() - 100)},
        {"a pencil stroke", 1, PPoint(X(1), Bottom() - 10)},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.what);
        if (module_ == nullptr) Open();
        editor_->SetToolMode(g.tool);
        int pauses = 0, noticesThen = -1;
        during_ = [&] {
            if (++pauses != 3) return;
            RemoveModule();
            noticesThen = notices_;
        };
        Press(g.press, 1, 1, 0,
              {PPoint(g.press.x + 6, g.press.y), PPoint(X(6), Bottom() - 80),
               PPoint(X(7), Bottom() - 90), PPoint(X(7.5f), Bottom() - 100)});
        during_ = nullptr;
        ASSERT_EQ(module_, nullptr) << "the module went during the gesture";
        EXPECT_EQ(notices_, noticesThen) << "no change after it went";
        Redraw();
    }
}

}  // namespace
