#pragma once
// What the curve editor tests share: an editor over a four-point curve in a headless
// window with the test's clock, and presses whose held-button loops follow a scripted
// pointer path.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/support/ui/WidgetTestKit.h"

class CurveEditorTest : public WidgetTest {
protected:
    static constexpr int kShift = 0x1;
    static constexpr int kCtrl = 0x2;
    inline static const PRect kFrame{20, 10, 420, 210};

    void SetUp() override {
        WidgetTest::SetUp();
        CurveDisplayOptions::decibels = false;
        CurveDisplayOptions::noteLengths = false;
        CurveDisplayOptions::SetDegrees(false);
    }

    // x from 0 to 1000 Hz over 400 px (2.5 Hz a pixel), values 0 to 1 over 200 px.
    UICurveEditor* Build(uint32_t flags = 0) {
        curve_.ResetToSinglePoint(0, 0.2f, 1, 0);
        curve_.InsertPoint(200, 0.6f, 1, 0, 0);
        curve_.InsertPoint(400, 0.4f, 1, 0, 0);
        curve_.InsertPoint(1000, 0.8f, 1, 0, 0);
        HeadlessWindow& w = Window(440, 230);
        editor_ = Place(new UICurveEditor(&curve_, 0, 1000, 0, 1), kFrame);
        editor_->flags = flags;
        w.SetSleepFunction([this](int64_t us) { Step(us); });
        return editor_;
    }
    HeadlessWindow& W() { return *static_cast<HeadlessWindow*>(editor_->Window()); }

    // The centre of a point's handle, or the handle's last pixel inside the frame.
    PPoint At(int32_t i) const {
        const CurvePoint* p = curve_.GetPoint(i);
        const PRect f = editor_->Frame();
        return PPoint(std::min(f.left + editor_->XToPixel(p->x), f.right - 1),
                      std::min(editor_->ValueToRow(p->value), f.bottom - 1));
    }
    PPoint AtValue(float x, float v) const {
        return PPoint(kFrame.left + editor_->XToPixel(x), editor_->ValueToRow(v));
    }

    // A press at start whose loops then see the path, one position per pause, then the
    // release; modifiers hold for the whole press, and the press itself reports them unless
    // pressModifiers says otherwise (keys pressed once the drag runs).
    void Press(PPoint start, std::deque<PPoint> path, int modifiers = 0, int clicks = 1,
               int buttons = 1, int pressModifiers = -1) {
        PressOn(editor_, start, std::move(path), modifiers, clicks, buttons, pressModifiers);
    }
    // The same press on another element of the window.
    void PressOn(UIElement* element, PPoint start, std::deque<PPoint> path, int modifiers = 0,
                 int clicks = 1, int buttons = 1, int pressModifiers = -1) {
        path_ = std::move(path);
        W().SetPointer(start);
        W().SetButtons(path_.empty() ? 0 : buttons);
        W().SetModifiers(modifiers);
        ASSERT_TRUE(W().LockWindow());
        element->MouseDown(start, buttons, clicks, pressModifiers < 0 ? modifiers : pressModifiers);
        W().UnlockWindow();
        W().SetModifiers(0);
    }
    void Click(PPoint at, int modifiers = 0, int clicks = 1, int buttons = 1) {
        Press(at, {}, modifiers, clicks, buttons);
    }
    void Wheel(PPoint at, float delta) {
        ASSERT_TRUE(W().LockWindow());
        editor_->MouseWheel(at, delta, 0);
        W().UnlockWindow();
    }

    MultiSegmentCurve curve_;
    UICurveEditor* editor_ = nullptr;

private:
    void Step(int64_t us) {
        Advance(us);
        if (path_.empty()) {
            W().SetButtons(0);
            return;
        }
        W().SetPointer(path_.front());
        path_.pop_front();
    }
    std::deque<PPoint> path_;
};
