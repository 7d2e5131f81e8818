// The pop-ups of the editors inside a module's panel (the curve editor's and the partial
// and noise editors' context menus, the LFO shape chooser) close before the editor goes:
// when the module is deleted with its panel, and when the panel is rebuilt without the
// editor. A press where the pop-up was then reaches nothing freed (the sanitizer would say
// so: the menus' entries act on their editor through plain pointers).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/lfo/LFOShapeEditor.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int kRight = 2;

// An editor as a panel of its module would hold it, and where a press opens its pop-up
// (from the editor's top left corner, with the button).
struct EditorUnderTest {
    UIElement* editor;
    PPoint press;
    int buttons;
};

class PanelPopUps : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        curve_.ResetToSinglePoint(0, 0.2f, 1, 0);
        curve_.InsertPoint(500, 0.6f, 1, 0, 0);
        curve_.InsertPoint(1000, 0.4f, 1, 0, 0);
        partials_ = new SourcePartials();
        partials_->ownPartials.Clear();
        for (int h = 1; h <= 4; ++h)
            partials_->ownPartials.AddPartial(static_cast<float>(h), 0.5f, 0, 0, false, 0);
        partials_->ownPartials.UpdateGain();
        noise_ = new NoisePartials();
    }
    void TearDown() override {
        rig_.reset();
        WidgetTest::TearDown();
        partials_->Release();
        noise_->Release();
    }

    // Gain's panel in a window, the editor at the panel's bottom.
    void Show(UIElement* editor) {
        rig_ = std::make_unique<PanelRig>(20);
        HeadlessWindow& w = Window(640, 700);
        w.ShowWindow();
        Place(rig_->panel, PRect(0, 0, 640, 700));
        ASSERT_TRUE(w.LockWindow());
        rig_->panel->Relayout(640, 700);
        rig_->panel->AddChild(editor);
        editor->MoveTo(PPoint(20, 420), false);
        editor->ResizeTo(400, 200, false);
        editor->LayoutChildren(400, 200);
        w.UnlockWindow();
    }
    HeadlessWindow& W() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    void Click(PPoint p, int buttons) {
        W().SetPointer(p);
        W().SetButtons(0);  // the menus open on the press; no drag follows
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        W().HandleMouseButton({x, y, 1, buttons, 0});
        W().HandleMouseButton({x, y, -1, buttons, 0});
    }

    // Where the top pop-up's first entry is.
    PPoint FirstEntry() {
        UIElement* popUp = W().GetLayer(W().TopLayerID(), nullptr, nullptr, nullptr);
        const std::vector<UIURLString*> entries = ElementsOfType<UIURLString>(popUp);
        EXPECT_FALSE(entries.empty());
        return entries.empty() ? PPoint() : entries.front()->Frame().Center();
    }

    // The editors that exist today, each with the press that opens its pop-up.
    EditorUnderTest Make(int which) {
        switch (which) {
            case 0:
                return {new UICurveEditor(&curve_, 0, 1000, 0, 1), PPoint(100, 150), kRight};
            case 1: {
                auto* editor = new UIPartialEditor();
                editor->SetModule(ModuleHandle(partials_, nullptr), true);
                editor->SetValueRange(0, 20);
                return {editor, PPoint(300, 40), kRight};
            }
            case 2: {
                auto* editor = new UINoiseEditor();
                editor->SetModule(ModuleHandle(noise_, nullptr), false);
                return {editor, PPoint(300, 40), kRight};
            }
            default: {
                // The LFO's shape button opens the chooser, as a panel's does.
                auto* button = UIButton::UIButtonWithHandler("Shape", nullptr);
                std::atomic<int32_t>* shape = &shape_;
                button->SetClickHandler([shape](UIButton* b) {
                    b->Window()->OpenStandardModalLayer(
                        b->Frame(), 0, CreateLFOShapeEditor(b, shape, true), nullptr,
                        UIWindowBase::kModalNoButtons, 0, nullptr, true, false, false, false, -1,
                        -1, nullptr, nullptr);
                });
                return {button, PPoint(10, 10), 1};
            }
        }
    }

    // For each editor: its panel shown, its pop-up opened by a press, then the panel's
    // change; the pop-up is gone once the change returns, and a press on what was its first
    // entry reaches nothing.
    void ForEach(const std::function<void(UIElement* editor)>& change) {
        const char* const names[] = {"curve editor", "partial editor", "noise editor",
                                     "LFO shape chooser"};
        for (int which = 0; which < 4; ++which) {
            SCOPED_TRACE(names[which]);
            const EditorUnderTest e = Make(which);
            Show(e.editor);
            const int32_t before = W().CountLayers();
            Click(e.editor->Frame().LeftTop() + e.press, e.buttons);
            ASSERT_EQ(W().CountLayers(), before + 1) << "the pop-up opened";
            const PPoint entry = FirstEntry();
            change(e.editor);
            EXPECT_EQ(W().CountLayers(), before);
            Click(entry, 1);
            W().Draw();
            rig_.reset();
        }
    }

    std::unique_ptr<PanelRig> rig_;
    MultiSegmentCurve curve_;
    SourcePartials* partials_ = nullptr;
    NoisePartials* noise_ = nullptr;
    std::atomic<int32_t> shape_{0};
};

TEST_F(PanelPopUps, AnEditorsPopUpClosesBeforeItsPanelIsDeleted) {
    // The module goes, and its panel with it.
    ForEach([this](UIElement*) { rig_.reset(); });
}

TEST_F(PanelPopUps, AnEditorsPopUpClosesWhenARebuiltPanelLeavesTheEditorOut) {
    ForEach([this](UIElement* editor) {
        ASSERT_TRUE(W().LockWindow());
        rig_->panel->RemoveChild(editor, true);  // and deletes it
        W().UnlockWindow();
    });
}

}  // namespace
