#pragma once
// What the transfer-curve editor's tests share: an editor 160 px square in a headless
// window with the test's clock, points placed by their curve position, and presses whose
// held-button loops follow a scripted pointer path.

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <utility>

#include "editor/workspace/midi/TransferCurveDrawing.h"
#include "editor/workspace/midi/UITransferFunction.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/support/ui/WidgetTestKit.h"

class TransferFunctionTest : public WidgetTest {
protected:
    static constexpr int kCtrl = 0x2;
    inline static const PRect kFrame{20, 10, 180, 170};

    // A curve through the points, each (x, value), of power segments with shape 1.
    static MultiSegmentCurve Curve(std::initializer_list<std::pair<float, float>> points) {
        MultiSegmentCurve curve;
        for (const auto& [x, value] : points) curve.InsertPoint(x, value, 1, kCurvePower, 0);
        return curve;
    }
    UITransferFunction* Build(MultiSegmentCurve curve, PRect frame = kFrame) {
        HeadlessWindow& w = Window(240, 220);
        editor_ = Place(new UITransferFunction(std::move(curve)), frame);
        changes_ = 0;
        editor_->changeHandler = [this](UITransferFunction*) { ++changes_; };
        w.SetSleepFunction([this](int64_t us) { Step(us); });
        return editor_;
    }
    HeadlessWindow& W() { return *static_cast<HeadlessWindow*>(editor_->Window()); }
    MultiSegmentCurve& C() { return *editor_->Curve(); }

    // The pixel of a curve position.
    static PPoint PixelOf(float x, float value) {
        return PPoint(kFrame.left + kFrame.Width() * x, kFrame.bottom - kFrame.Height() * value);
    }
    // The centre of a point's handle, where it is drawn and hit.
    PPoint At(int32_t i) {
        return TransferHandleSquare(editor_->Frame(), *C().GetPoint(i), editor_->HandleRadius())
            .Center();
    }

    // A press at start whose loops then see the path, one position per pause, then the
    // release. The first step that moves more than the drag slop starts a drag.
    void Press(PPoint start, std::deque<PPoint> path, int modifiers = 0, int clicks = 1,
               int buttons = 1) {
        path_ = std::move(path);
        W().SetPointer(start);
        W().SetButtons(path_.empty() ? 0 : buttons);
        W().SetModifiers(modifiers);
        ASSERT_TRUE(W().LockWindow());
        editor_->MouseDown(start, buttons, clicks, modifiers);
        W().UnlockWindow();
        W().SetModifiers(0);
    }
    // A drag from start to each position of the path in turn: the first step starts it.
    void Drag(PPoint start, std::deque<PPoint> to, int clicks = 1) {
        to.push_front(PPoint(start.x, start.y + 8));
        Press(start, std::move(to), 0, clicks);
    }
    void Click(PPoint at, int modifiers = 0, int clicks = 1, int buttons = 1) {
        Press(at, {}, modifiers, clicks, buttons);
    }
    void Wheel(PPoint at, float delta) {
        ASSERT_TRUE(W().LockWindow());
        editor_->MouseWheel(at, delta, 0);
        W().UnlockWindow();
    }
    void Hover(PPoint at, UITransitMode transit = UI_TRANSIT_INSIDE) {
        ASSERT_TRUE(W().LockWindow());
        editor_->MouseMoved(at, transit, nullptr);
        W().UnlockWindow();
    }

    UITransferFunction* editor_ = nullptr;
    int changes_ = 0;
    // The most layers the window held while a press waited for the pointer.
    int layersDuringPress_ = 0;

private:
    void Step(int64_t us) {
        Advance(us);
        layersDuringPress_ = std::max(layersDuringPress_, W().CountLayers());
        if (path_.empty()) {
            W().SetButtons(0);
            return;
        }
        W().SetPointer(path_.front());
        path_.pop_front();
    }
    std::deque<PPoint> path_;
};
