// Many threads on one window at once, as a running program has them: one thread plays the
// main thread and the user (presses and drags of a scroll bar's thumb and of a slider,
// pointer motion, the wheel, keys into a running text field), another renders the window
// over and over, the mouse-event worker runs the presses with their modal loops, and the
// animation thread steps a running animation and the bar's smooth scrolling. A bounded
// number of rounds and no timing assertions: what it checks is that nothing races (run
// under ThreadSanitizer), nothing is used after it went (AddressSanitizer), nothing
// deadlocks and the values stay in their ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/threads/SystemTime.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/window/UIFlyingTextControl.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

constexpr int kRounds = 30;

// Follows the pointer while the button is held (a modal loop on the press, motion while
// dragged over it) and draws its value as a filled part of its frame; an animation makes
// it pulse.
class Slider : public UIElement {
public:
    explicit Slider(PRect frame)
        : UIElement(frame, "slider",
                    UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_WILL_DRAW,
                    0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0) {}
    void MouseDown(PPoint p, int, int, int) override {
        Follow(p);
        Window()->TrackMouse([this](PPoint q) { Follow(q); }, true);
    }
    void MouseMoved(PPoint p, UITransitMode, PMessage*) override {
        int buttons = 0;
        Window()->GetMouse(nullptr, &buttons);
        if (buttons != 0) Follow(p);
    }
    void Render(PBufferWindow* buffer) override {
        const PRect f = Frame();
        buffer->FillRect(f, 0, 0xff202020u);
        buffer->FillRect(PRect(f.left, f.top, f.left + value, f.bottom), 0,
                         0xff000000u | (pulse & 0xff));
    }
    void Follow(PPoint p) {
        ++follows;
        value = std::clamp(p.x - Frame().left, 0.0f, Frame().Width());
        Invalidate(false);
    }
    float value = 0;
    uint32_t pulse = 0;
    int follows = 0;
};

class WindowStress : public FontEngineTest {};

TEST_F(WindowStress, InputRenderingAndAnimationsAtOnce) {
    // Outlives the window: the animation reads it until the window's thread has stopped.
    std::atomic<bool> stop{false};
    HeadlessWindow window(240, 160);
    // The loops poll often, so that the rounds go quickly.
    window.SetSleepFunction([](bigtime_t) { SleepMicroseconds(500); });
    SetWidgetLoopPause([](UIWindowBase*, int64_t) { SleepMicroseconds(500); });
    window.ShowWindow();
    UIElement* root = UIElement::UIElementGroup(UI_NOT_GROUP, nullptr, 0, 0);
    window.SetRoot(root);
    root->SetFrame(PRect(0, 0, 240, 160));
    auto* target = new UIElement(PRect(0, 0, 100, 100), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1,
                                 UI_UNBOUNDED, 0, 0);
    auto* bar = new UIScrollbar(PRect(100, 0, 114, 100), "bar", 1, target, 16);
    auto* slider = new Slider(PRect(120, 110, 220, 130));
    {
        UIWindowLockGuard hold(&window, true);
        for (UIElement* e : {static_cast<UIElement*>(target), static_cast<UIElement*>(bar),
                             static_cast<UIElement*>(slider)})
            root->AddChild(e);
        target->SetFrame(PRect(0, 0, 100, 100));
        target->SetDataRect(PRect(0, 0, 100, 1000), 1, 1, false);
        bar->SetFrame(PRect(100, 0, 114, 100));
        bar->SetThickness(14);
        slider->SetFrame(PRect(120, 110, 220, 130));
    }
    ASSERT_TRUE(window.Draw());

    // Steps on the animation thread with the window locked; the slider draws the pulse.
    window.AddAnimation(0, [&](bigtime_t) {
        if (stop.load()) return false;
        ++slider->pulse;
        slider->Invalidate(false);
        return true;
    });
    std::atomic<int64_t> frames{0};
    std::thread renderer([&] {
        while (!stop.load()) {
            window.Invalidate(window.Bounds(), 0, nullptr);
            if (window.Draw()) ++frames;
            std::this_thread::yield();
        }
    });

    auto settle = [&] {
        while (!window.MouseEventsIdle()) SleepMicroseconds(200);
    };
    auto thumbCentre = [&] {
        UIWindowLockGuard hold(&window, false);
        const PRect t = bar->ThumbRect();
        return PPoint((t.left + t.right) / 2, (t.top + t.bottom) / 2);
    };
    // Drags from the point along the path with the button held; the worker's loop follows
    // (for the slider's once its loop runs: within a bounded wait).
    auto drag = [&](PPoint from, float dx, float dy, bool tracked) {
        window.SetPointer(from);
        window.SetButtons(1);
        window.PostMouseDown(static_cast<int>(from.x), static_cast<int>(from.y), 0, 1, 1);
        for (int wait = 0; tracked && window.TrackingDepth() == 0 && wait < 5000; ++wait)
            SleepMicroseconds(200);
        for (int step = 1; step <= 5; ++step) {
            const PPoint p(from.x + dx * static_cast<float>(step),
                           from.y + dy * static_cast<float>(step));
            window.SetPointer(p);
            window.MouseMovedAt(static_cast<int>(p.x), static_cast<int>(p.y), 1, nullptr);
            SleepMicroseconds(1000);
        }
        window.SetButtons(0);
        window.PostMouseUp(static_cast<int>(from.x + dx * 5), static_cast<int>(from.y + dy * 5));
        // The press's loop ends once it has seen the button up: a next press that came first
        // (the button down again) kept it dragging the thumb, and on a busy machine every
        // later press waited behind it.
        settle();
    };

    window.BeginTextEditing(PRect(10, 120, 110, 150), "typed", nullptr, nullptr, false, nullptr,
                            false, UI_TEXT_SINGLE_LINE);
    for (int round = 0; round < kRounds; ++round) {
        const float sign = round % 2 == 0 ? 1.0f : -1.0f;
        drag(thumbCentre(), 0, 6 * sign, false);                        // the bar's thumb
        drag(PPoint(130 + 40 * (round % 2), 120), 10 * sign, 0, true);  // the slider
        window.MouseWheelAt(105, 50, 0, sign);                          // the bar glides
        window.MouseMovedAt(20 + round, 20 + round % 7, 0, nullptr);    // hover
        window.PressKey(round % 3 == 0 ? static_cast<int32_t>(UI_KEY_LEFT)
                                       : 'a');  // into the field
        window.TypeText("x");
        if (round % 10 == 9) {
            window.EndTextEditing(true);
            window.BeginTextEditing(PRect(10, 120, 110, 150), "again", nullptr, nullptr, false,
                                    nullptr, false, UI_TEXT_SINGLE_LINE);
        }
    }
    settle();
    window.EndTextEditing(false);
    stop.store(true);
    renderer.join();
    SetWidgetLoopPause(nullptr);

    UIWindowLockGuard hold(&window, false);
    EXPECT_GT(frames.load(), 0);
    EXPECT_GT(slider->follows, kRounds) << "every press moves it, and its loop follows the drag";
    EXPECT_GE(slider->value, 0);
    EXPECT_LE(slider->value, 100);
    const float position = target->DataPosition().y;
    EXPECT_GE(position, 0);
    EXPECT_LE(position, 900);
    EXPECT_EQ(window.TrackingDepth(), 0);
}

}  // namespace
