// Handlers that delete what they run for: the code around them asks its watchers whether
// the handler deleted its element, its button or its window, on the press, the release
// and a button's click, and touches nothing that went.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/threads/PSemaphore.h"
#include "base/threads/SystemTime.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"

namespace {

TEST(WindowWatcher, SeesTheWindowGo) {
    auto* window = new HeadlessWindow(20, 20);
    const UIWindowWatcher watch(window);
    EXPECT_EQ(watch.Get(), window);
    delete window;
    EXPECT_FALSE(watch.Alive());
}

// An element whose handlers may delete it, or its whole window.
class Doomed : public UIElement {
public:
    explicit Doomed(PRect frame)
        : UIElement(frame, "doomed", UI_REQUIRES_MOUSE_DOWN_EVENTS, 0, UI_UNBOUNDED, 0,
                    UI_UNBOUNDED, 0, 0) {}
    std::function<void(Doomed*)> onDown, onUp;
    void MouseDown(PPoint, int, int, int) override {
        if (onDown) onDown(this);
    }
    void MouseUp(PPoint) override {
        if (onUp) onUp(this);
    }
};

class HandlerDeletes : public FontEngineTest {
protected:
    void SetUp() override {
        FontEngineTest::SetUp();
        MakeWindow();
    }
    void MakeWindow() {
        window = new HeadlessWindow(100, 100);
        watch.Reset(window);
        root = UIElement::UIElementGroup(UI_NOT_GROUP, nullptr, 0, 0);
        window->SetRoot(root);
        root->SetFrame(PRect(0, 0, 100, 100));
        window->ShowWindow();
    }
    void TearDown() override {
        if (watch.Alive()) delete window;
        FontEngineTest::TearDown();
    }
    // Presses or releases at (10, 10) and waits until the worker is done (or the window gone).
    void Post(bool press) {
        if (press)
            window->PostMouseDown(10, 10, 0, 1, 1);
        else
            window->PostMouseUp(10, 10);
        while (watch.Alive() && !window->MouseEventsIdle()) SleepMicroseconds(500);
    }
    template <typename T>
    T* Place(T* e) {
        root->AddChild(e);
        e->SetFrame(PRect(0, 0, 50, 50));
        return e;
    }
    // A handler that deletes the window first waits until both events are posted: the
    // window is not to be touched once it is gone. It waits as element code must, without
    // the window lock.
    void PostPressAndReleaseThenWaitForWindowGone() {
        window->PostMouseDown(10, 10, 0, 1, 1);
        window->PostMouseUp(10, 10);
        posted.Release(1);
        while (watch.Alive()) SleepMicroseconds(500);
    }
    void DeleteWindowOncePosted(HeadlessWindow* w) {
        {
            UIWindowUnlockedWait unlocked;
            posted.Acquire();
        }
        delete w;
    }
    PSemaphore posted;

    HeadlessWindow* window = nullptr;
    UIWindowWatcher watch;
    UIElement* root = nullptr;
};

TEST_F(HandlerDeletes, ItsElementOnPressOrRelease) {
    for (bool onPress : {true, false}) {
        SCOPED_TRACE(onPress);
        Doomed* e = Place(new Doomed(PRect()));
        const UIElementWatcher watchElement(e);
        auto remove = [this](Doomed* self) { root->RemoveChild(self, false); };
        (onPress ? e->onDown : e->onUp) = remove;
        Post(true);
        EXPECT_EQ(window->PressedElement() == nullptr, onPress)
            << "a deleted element is not pressed";
        Post(false);
        EXPECT_FALSE(watchElement.Alive());
        EXPECT_TRUE(watch.Alive());
        EXPECT_EQ(window->PressedElement(), nullptr);
    }
}

TEST_F(HandlerDeletes, ItsWindowOnPressOrRelease) {
    for (bool onPress : {true, false}) {
        SCOPED_TRACE(onPress);
        if (!watch.Alive()) MakeWindow();
        Doomed* e = Place(new Doomed(PRect()));
        HeadlessWindow* w = window;
        auto end = [this, w](Doomed*) { DeleteWindowOncePosted(w); };
        (onPress ? e->onDown : e->onUp) = end;
        PostPressAndReleaseThenWaitForWindowGone();
        EXPECT_FALSE(watch.Alive());
    }
}

TEST_F(HandlerDeletes, ButtonOnItsClick) {
    // A push button reports on release, a toggle on press; the handler deletes the button,
    // or its window.
    struct Case {
        const char* name;
        uint64_t flags;
        bool deleteWindow;
    };
    const Case cases[] = {
        {"push, button", kButtonPush, false},
        {"toggle, button", kButtonToggle, false},
        {"push, window", kButtonPush, true},
        {"toggle, window", kButtonToggle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!watch.Alive()) MakeWindow();
        int clicks = 0;
        HeadlessWindow* w = window;
        UIElement* r = root;
        UIButton* button =
            UIButton::UIButtonWithHandler("Go", [this, &clicks, c, w, r](UIButton* b) {
                ++clicks;
                if (c.deleteWindow)
                    DeleteWindowOncePosted(w);
                else
                    r->RemoveChild(b, false);
            });
        button->SetButtonFlags(c.flags);
        Place(button);
        const UIElementWatcher watchButton(button);
        if (c.deleteWindow) {
            PostPressAndReleaseThenWaitForWindowGone();
        } else {
            window->PostMouseDown(10, 10, 0, 1, 1);
            Post(false);  // waits for both
        }
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(watchButton.Alive());
        EXPECT_EQ(watch.Alive(), !c.deleteWindow);
    }
}

}  // namespace
