// The window's platform: every platform operation of the window reaches the installed
// platform, a window without one gets neutral answers, and a window whose platform class
// is destroyed first tears itself down without calling into it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIPlatformWindow.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// A window that installs whatever platform a test gives it.
class BareWindow : public UIWindowBase {
public:
    BareWindow() : UIWindowBase(PRect(0, 0, 100, 80), "bare") {}
    // Quitting here, while this class is still whole, is what ForgetfulWindow below leaves out.
    // The check avoids a second Quit when a test has already quit the window.
    ~BareWindow() override {
        if (!HasQuit()) Quit();
    }
    using UIWindowBase::SetPlatform;
};

// Records the name of each operation it is asked for; answers are recognisable.
class RecordingPlatform : public UIPlatformWindow {
public:
    std::vector<std::string> calls;
    // Its address serves as the answer of both Bitmap and ParentHandle, so the tests can recognise
    // it by comparing pointers.
    PBufferWindow bitmap{PRect(0, 0, 4, 4), 4};
    // An invented address that differs from null. It is compared and passed back, and must not be
    // dereferenced.
    UIMenuItem* const menuItem = reinterpret_cast<UIMenuItem*>(0x10);

    PPoint ConvertToScreen(PPoint where) override {
        // The two conversions shift x in opposite directions, so a window that mixed them up would
        // be noticed: (1, 2) becomes (1001, 2) here, and the other one turns it back.
        return Log("ConvertToScreen", where + PPoint(1000, 0));
    }
    PPoint ConvertFromScreen(PPoint where) override {
        return Log("ConvertFromScreen", where - PPoint(1000, 0));
    }
    PRect Bounds() override { return Log("Bounds", PRect(0, 0, 640, 480)); }
    PRect Frame() override { return Log("Frame", PRect(10, 20, 330, 260)); }
    void MoveTo(PPoint) override { Log("MoveTo"); }
    bool ResizeTo(float, float) override { return Log("ResizeTo", true); }
    void SetSizeLimits(float, float, float, float) override { Log("SetSizeLimits"); }
    // Writing just the first output is enough to show that the caller's pointer came through; the
    // other three keep what the caller put in them.
    void GetSizeLimits(float* minWidth, float*, float*, float*) override {
        Log("GetSizeLimits");
        *minWidth = 7;
    }
    const char* Title() override { return Log("Title", "recorded"); }
    void SetTitle(const char*) override { Log("SetTitle"); }
    void Raise() override { Log("Raise"); }
    void SetAlwaysOnTop(bool) override { Log("SetAlwaysOnTop"); }
    void ShowWindow() override { Log("ShowWindow"); }
    void HideWindow() override { Log("HideWindow"); }
    // False is the opposite of what a window without a platform answers, so a neutral default
    // cannot pass for this one. ResizeTo, IsActive and HasPlatformWindow also differ from their
    // defaults.
    bool IsHidden() override { return Log("IsHidden", false); }
    bool IsMinimized() override { return Log("IsMinimized", true); }
    void Restore() override { Log("Restore"); }
    bool IsActive() override { return Log("IsActive", true); }
    bool HasKeyboardFocus() override { return Log("HasKeyboardFocus", true); }
    void SetKeyboardFocus(bool, bool) override { Log("SetKeyboardFocus"); }
    void Flush() override { Log("Flush"); }
    void AllocateBitmap(int, int) override { Log("AllocateBitmap"); }
    PBufferWindow* Bitmap() override { return Log("Bitmap", &bitmap); }
    void FlushRect(PRect) override { Log("FlushRect"); }
    void ShowRect(PRect) override { Log("ShowRect"); }
    bool CanUpdateImmediately(PRect) override { return Log("CanUpdateImmediately", false); }
    void WakePlatformLoop() override { Log("WakePlatformLoop"); }
    void DestroyPlatformWindow() override { Log("DestroyPlatformWindow"); }
    void GetMouse(PPoint* where, int*) override {
        Log("GetMouse");
        *where = PPoint(3, 4);
    }
    void DragMessage(PMessage*, PBufferWindow*, PPoint, PBufferWindow*, PBufferWindow*) override {
        Log("DragMessage");
    }
    // The three alerts answer 1, 0 and 2, so a call that reached the wrong one would show in its
    // result as well as in the log.
    int AlertOKCancel(const char*, const char*) override { return Log("AlertOKCancel", 1); }
    int AlertYesNo(const char*, const char*) override { return Log("AlertYesNo", 0); }
    int AlertYesNoCancel(const char*, const char*) override { return Log("AlertYesNoCancel", 2); }
    void ShowAlert(const char*, const char*, bool) override { Log("ShowAlert"); }
    UIMenuItem* PopUpMenu(PPoint, UIPopUp*) override { return Log("PopUpMenu", menuItem); }
    void PostMouseClick(PPoint) override { Log("PostMouseClick"); }
    void ShowShellMenu(PPoint, std::vector<std::string> files) override {
        Log("ShowShellMenu");
        // The list is kept so that the test can compare its contents and order with what the
        // window was given.
        shellFiles = std::move(files);
    }
    void* NativeHandle() override { return Log("NativeHandle", static_cast<void*>(this)); }
    void* ParentHandle() override { return Log("ParentHandle", static_cast<void*>(&bitmap)); }
    void TextEditingEnding(bool) override { Log("TextEditingEnding"); }
    bool HasPlatformWindow() override { return Log("HasPlatformWindow", true); }
    void PlatformSmoothResize() override { Log("PlatformSmoothResize"); }
    // The function runs before this returns, so the caller can check its effect straight away
    // without a loop or a second thread.
    void RunOnMainThread(std::function<void()> function) override {
        Log("RunOnMainThread");
        function();
    }
    void SetTransparency(float) override { Log("SetTransparency"); }

    std::vector<std::string> shellFiles;

private:
    // This overload is for operations that return nothing; the template below also hands back an
    // answer, which lets most overrides stay on one line.
    void Log(const char* name) { calls.emplace_back(name); }
    template <typename T>
    T Log(const char* name, T answer) {
        calls.emplace_back(name);
        return answer;
    }
};

struct Forward {
    // The name serves twice, as the trace label and as the expected log entry, so it must match
    // the string the recorder logs letter for letter.
    const char* operation;
    // Calls the window's operation; checks what it answered, where it answers.
    std::function<void(UIWindowBase&, RecordingPlatform&)> call;
};

TEST(PlatformWindow, EveryOperationOfTheWindowReachesItsPlatform) {
    // A new platform operation needs an override in the recorder that logs its name and a row here
    // that calls it through the window.
    const Forward forwards[] = {
        {"ConvertToScreen",
         [](UIWindowBase& w, auto&) {
             EXPECT_EQ(w.ConvertToScreen(PPoint(1, 2)), PPoint(1001, 2));
         }},
        {"ConvertFromScreen",
         [](UIWindowBase& w, auto&) {
             EXPECT_EQ(w.ConvertFromScreen(PPoint(1001, 2)), PPoint(1, 2));
         }},
        {"Bounds", [](UIWindowBase& w, auto&) { EXPECT_EQ(w.Bounds(), PRect(0, 0, 640, 480)); }},
        {"Frame", [](UIWindowBase& w, auto&) { EXPECT_EQ(w.Frame(), PRect(10, 20, 330, 260)); }},
        {"MoveTo", [](UIWindowBase& w, auto&) { w.MoveTo(PPoint(5, 5)); }},
        {"ResizeTo", [](UIWindowBase& w, auto&) { EXPECT_TRUE(w.ResizeTo(10, 10)); }},
        {"SetSizeLimits", [](UIWindowBase& w, auto&) { w.SetSizeLimits(1, 2, 3, 4); }},
        {"GetSizeLimits",
         [](UIWindowBase& w, auto&) {
             // The values start at 0, so the 7 checked below can only have been written by the
             // recorder.
             float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
             w.GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
             EXPECT_EQ(minWidth, 7);
         }},
        {"Title", [](UIWindowBase& w, auto&) { EXPECT_STREQ(w.Title(), "recorded"); }},
        {"SetTitle", [](UIWindowBase& w, auto&) { w.SetTitle("t"); }},
        {"Raise", [](UIWindowBase& w, auto&) { w.Raise(); }},
        {"SetAlwaysOnTop", [](UIWindowBase& w, auto&) { w.SetAlwaysOnTop(true); }},
        {"ShowWindow", [](UIWindowBase& w, auto&) { w.ShowWindow(); }},
        {"HideWindow", [](UIWindowBase& w, auto&) { w.HideWindow(); }},
        {"IsHidden", [](UIWindowBase& w, auto&) { EXPECT_FALSE(w.IsHidden()); }},
        {"IsMinimized", [](UIWindowBase& w, auto&) { EXPECT_TRUE(w.IsMinimized()); }},
        {"Restore", [](UIWindowBase& w, auto&) { w.Restore(); }},
        {"IsActive", [](UIWindowBase& w, auto&) { EXPECT_TRUE(w.IsActive()); }},
        {"HasKeyboardFocus", [](UIWindowBase& w, auto&) { EXPECT_TRUE(w.HasKeyboardFocus()); }},
        {"SetKeyboardFocus", [](UIWindowBase& w, auto&) { w.SetKeyboardFocus(true, false); }},
        {"Flush", [](UIWindowBase& w, auto&) { w.Flush(); }},
        {"AllocateBitmap", [](UIWindowBase& w, auto&) { w.AllocateBitmap(3, 3); }},
        {"Bitmap", [](UIWindowBase& w, RecordingPlatform& p) { EXPECT_EQ(w.Bitmap(), &p.bitmap); }},
        {"FlushRect", [](UIWindowBase& w, auto&) { w.FlushRect(PRect(0, 0, 1, 1)); }},
        {"ShowRect", [](UIWindowBase& w, auto&) { w.ShowRect(PRect(0, 0, 1, 1)); }},
        {"CanUpdateImmediately",
         [](UIWindowBase& w, auto&) { EXPECT_FALSE(w.CanUpdateImmediately(PRect(0, 0, 1, 1))); }},
        {"WakePlatformLoop", [](UIWindowBase& w, auto&) { w.WakePlatformLoop(); }},
        {"DestroyPlatformWindow", [](UIWindowBase& w, auto&) { w.DestroyPlatformWindow(); }},
        {"GetMouse",
         [](UIWindowBase& w, auto&) {
             PPoint where;
             int buttons = 0;
             w.GetMouse(&where, &buttons);
             EXPECT_EQ(where, PPoint(3, 4));
         }},
        {"DragMessage", [](UIWindowBase& w,
                           auto&) { w.DragMessage(nullptr, nullptr, PPoint(), nullptr, nullptr); }},
        {"AlertOKCancel", [](UIWindowBase& w, auto&) { EXPECT_EQ(w.AlertOKCancel("a", "b"), 1); }},
        {"AlertYesNo", [](UIWindowBase& w, auto&) { EXPECT_EQ(w.AlertYesNo("a", "b"), 0); }},
        {"AlertYesNoCancel",
         [](UIWindowBase& w, auto&) { EXPECT_EQ(w.AlertYesNoCancel("a", "b"), 2); }},
        {"ShowAlert", [](UIWindowBase& w, auto&) { w.ShowAlert("a", "b", true); }},
        {"PopUpMenu",
         [](UIWindowBase& w, RecordingPlatform& p) {
             EXPECT_EQ(w.PopUpMenu(PPoint(), nullptr), p.menuItem);
         }},
        {"PostMouseClick", [](UIWindowBase& w, auto&) { w.PostMouseClick(PPoint(1, 1)); }},
        {"ShowShellMenu",
         [](UIWindowBase& w, RecordingPlatform& p) {
             // Two entries are passed, so a list that was cut short or reordered on the way would
             // not compare equal.
             w.ShowShellMenu(PPoint(), {"/a", "/b"});
             EXPECT_EQ(p.shellFiles, (std::vector<std::string>{"/a", "/b"}));
         }},
        {"NativeHandle",
         [](UIWindowBase& w, RecordingPlatform& p) { EXPECT_EQ(w.NativeHandle(), &p); }},
        {"ParentHandle",
         [](UIWindowBase& w, RecordingPlatform& p) { EXPECT_EQ(w.ParentHandle(), &p.bitmap); }},
        {"TextEditingEnding", [](UIWindowBase& w, auto&) { w.TextEditingEnding(true); }},
        {"HasPlatformWindow", [](UIWindowBase& w, auto&) { EXPECT_TRUE(w.HasPlatformWindow()); }},
        {"PlatformSmoothResize", [](UIWindowBase& w, auto&) { w.PlatformSmoothResize(); }},
        {"RunOnMainThread",
         [](UIWindowBase& w, auto&) {
             // The flag turns true only if the window passed on the function itself and not merely
             // the request.
             bool ran = false;
             w.RunOnMainThread([&] { ran = true; });
             EXPECT_TRUE(ran);
         }},
        {"SetTransparency", [](UIWindowBase& w, auto&) { w.SetTransparency(0.5f); }},
    };
    RecordingPlatform platform;
    BareWindow window;
    window.SetPlatform(&platform);
    for (const Forward& f : forwards) {
        SCOPED_TRACE(f.operation);
        // The log is emptied before each row, so entries from SetPlatform or an earlier row do not
        // count against this one.
        platform.calls.clear();
        f.call(window, platform);
        // Comparing the whole log means exactly one call: a missing call, a repeated one or an
        // extra query to the platform on the way all fail.
        EXPECT_EQ(platform.calls, std::vector<std::string>{f.operation});
    }
    // The window is destroyed before the recorder, being declared after it. Detaching first means
    // that the Quit in its destructor runs without a platform.
    window.SetPlatform(nullptr);
}

TEST(PlatformWindow, AWindowWithoutPlatformGetsNeutralAnswersAndDrawsNothing) {
    BareWindow window;
    EXPECT_FALSE(window.Bounds().HasArea());
    EXPECT_FALSE(window.Frame().HasArea());
    EXPECT_EQ(window.Bitmap(), nullptr);
    // Hidden is the neutral answer here, while activity, platform window and immediate updates are
    // all denied.
    EXPECT_TRUE(window.IsHidden());
    EXPECT_FALSE(window.IsActive());
    EXPECT_FALSE(window.HasPlatformWindow());
    EXPECT_FALSE(window.CanUpdateImmediately(PRect(0, 0, 5, 5)));
    EXPECT_FALSE(window.ResizeTo(10, 10));
    // -1 lies outside the 0, 1 and 2 that the recorder gives, so "nobody was asked" stays distinct
    // from those answers.
    EXPECT_EQ(window.AlertYesNo("a", "b"), -1);
    EXPECT_EQ(window.PopUpMenu(PPoint(), nullptr), nullptr);
    EXPECT_EQ(window.NativeHandle(), nullptr);
    // Starting from 0 shows that the window itself writes -1 through all four pointers and does
    // not leave them untouched.
    float limits[4] = {0, 0, 0, 0};
    window.GetSizeLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    for (float limit : limits) EXPECT_EQ(limit, -1);
    bool ran = false;
    window.RunOnMainThread([&] { ran = true; });
    // The function is dropped and not run on the calling thread, so code that waits for its effect
    // would wait in vain on a window without a platform.
    EXPECT_FALSE(ran) << "there is no UI thread to run it on";

    // Nothing is shown, so an invalidation leaves nothing to draw.
    window.Invalidate(PRect(0, 0, 50, 50), 1, nullptr);
    EXPECT_TRUE(window.DirtyRects().empty());

    // Installing a platform and detaching it again.
    RecordingPlatform platform;
    // This recorder is declared after the window and so is destroyed before it. It has to be
    // detached again before the test ends, or the window would be left with a dangling pointer.
    window.SetPlatform(&platform);
    EXPECT_EQ(window.Bounds(), PRect(0, 0, 640, 480));
    window.Invalidate(PRect(0, 0, 50, 50), 0, nullptr);
    // The rectangle that left nothing behind above is now kept as one dirty rectangle, with a
    // platform that reports the window as not hidden.
    EXPECT_EQ(window.DirtyRects().size(), 1u);
    window.SetPlatform(nullptr);
    // The log still holds the calls made while the recorder was attached. Clearing it after the
    // detach means that any entry found below would come from a window still using its old
    // platform.
    platform.calls.clear();
    EXPECT_FALSE(window.Bounds().HasArea());
    EXPECT_TRUE(platform.calls.empty());
}

// An element that counts its deletions.
class Counted : public UIElement {
public:
    // The counter belongs to the test and must outlive the element, because the destructor writes
    // through this pointer. Several elements may share one counter.
    explicit Counted(int* deleted)
        : UIElement(PRect(0, 0, 20, 10), nullptr, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0),
          deleted_(deleted) {}
    ~Counted() override { ++*deleted_; }

private:
    int* deleted_;
};

// A platform class that forgets to quit its window in its destructor: the base's teardown
// runs after this class's part is gone. Any call into the platform from that teardown
// would run a destroyed object's code (or a pure virtual).
class ForgetfulWindow : public UIWindowBase, public UIPlatformWindow {
public:
    explicit ForgetfulWindow(int* calls)
        : UIWindowBase(PRect(0, 0, 200, 100), "forgetful"), calls_(calls) {
        // Both bases are complete and calls_ is set by the time this body runs, so calls that come
        // back through the platform already reach the overrides below and can be counted.
        SetPlatform(this);
        SetSize(200, 100);
    }
    // The count is saved at the last moment this class is whole. Bases are then destroyed in
    // reverse order of declaration: UIPlatformWindow goes first, and UIWindowBase tears down after
    // it, when the platform part no longer exists.
    ~ForgetfulWindow() override { callsAtDestruction = *calls_; }

    PPoint ConvertToScreen(PPoint p) override { return Count(p); }
    PPoint ConvertFromScreen(PPoint p) override { return Count(p); }
    // Asking the window base for Bounds here would lead straight back, since it forwards to its
    // platform and that is this object. ContentBounds gives a rectangle without that loop.
    PRect Bounds() override { return Count(ContentBounds()); }
    PRect Frame() override { return Count(ContentBounds()); }
    // In the operations without a result the 0 means nothing; it is there because Count needs an
    // argument, and the increment is what matters.
    void MoveTo(PPoint) override { Count(0); }
    bool ResizeTo(float, float) override { return Count(false); }
    void SetSizeLimits(float, float, float, float) override { Count(0); }
    void GetSizeLimits(float*, float*, float*, float*) override { Count(0); }
    const char* Title() override { return Count(""); }
    void SetTitle(const char*) override { Count(0); }
    void Raise() override { Count(0); }
    void SetAlwaysOnTop(bool) override { Count(0); }
    void ShowWindow() override { Count(0); }
    void HideWindow() override { Count(0); }
    bool IsHidden() override { return Count(false); }
    bool IsMinimized() override { return Count(false); }
    void Restore() override { Count(0); }
    bool IsActive() override { return Count(true); }
    bool HasKeyboardFocus() override { return Count(true); }
    void SetKeyboardFocus(bool, bool) override { Count(0); }
    void Flush() override { Count(0); }
    void AllocateBitmap(int, int) override { Count(0); }
    PBufferWindow* Bitmap() override { return Count(static_cast<PBufferWindow*>(nullptr)); }
    void FlushRect(PRect) override { Count(0); }
    void ShowRect(PRect) override { Count(0); }
    void DestroyPlatformWindow() override { Count(0); }
    void GetMouse(PPoint*, int*) override { Count(0); }
    void DragMessage(PMessage*, PBufferWindow*, PPoint, PBufferWindow*, PBufferWindow*) override {
        Count(0);
    }
    int AlertOKCancel(const char*, const char*) override { return Count(-1); }
    int AlertYesNo(const char*, const char*) override { return Count(-1); }
    int AlertYesNoCancel(const char*, const char*) override { return Count(-1); }
    void ShowAlert(const char*, const char*, bool) override { Count(0); }
    UIMenuItem* PopUpMenu(PPoint, UIPopUp*) override {
        return Count(static_cast<UIMenuItem*>(nullptr));
    }
    void PostMouseClick(PPoint) override { Count(0); }
    void ShowShellMenu(PPoint, std::vector<std::string>) override { Count(0); }
    void* NativeHandle() override { return Count(static_cast<void*>(nullptr)); }
    void* ParentHandle() override { return Count(static_cast<void*>(nullptr)); }
    void PlatformSmoothResize() override { Count(0); }
    // The request is counted and the function dropped, so work handed over this way does not run
    // in this test.
    void RunOnMainThread(std::function<void()>) override { Count(0); }
    void SetTransparency(float) override { Count(0); }

    // Static, because the test reads it after the object has been deleted.
    static int callsAtDestruction;

private:
    // The increment goes through a pointer to the test's own variable, so the total can still be
    // read once the window is gone.
    template <typename T>
    T Count(T answer) {
        ++*calls_;
        return answer;
    }
    int* calls_;
};
// A real count cannot be -1, so the comparison in the test fails if the destructor did not store
// its value.
int ForgetfulWindow::callsAtDestruction = -1;

TEST(PlatformWindow, TheBaseTearsDownWithoutThePlatformClassThatForgotToQuit) {
    int calls = 0, deleted = 0;
    std::vector<layer_id> closed;
    auto* window = new ForgetfulWindow(&calls);
    // The counters and the closed list are plain variables without locking, so the test keeps
    // animation off a second thread.
    window->SetAnimationThreadEnabled(false);
    // The root and the layer's element are handed over as raw pointers; the test does not delete
    // them and expects the window to.
    window->SetRoot(new Counted(&deleted));
    layer_id id = window->AddLayer(new Counted(&deleted), PPoint(10, 10), 1, 0, 0, false, 0, 0);
    // The handler writes to closed by reference during the window's destruction, so closed has to
    // be declared outside the window's lifetime, as it is here.
    window->SetLayerCloseHandler(id, [&](layer_id l) { closed.push_back(l); });
    // The animation is started and not waited for, so the teardown meets a layer that still has
    // one pending.
    window->AnimateLayer(id, 1'000'000, true, 1, 0, false, false, PRect(), PRect(), true, true,
                         false);
    // Without this check the comparison after the delete could hold trivially, as 0 equal to 0, in
    // a window that had no working platform at all.
    ASSERT_GT(calls, 0) << "the platform answered while the window was whole";

    delete window;
    // If the count stood at 12 when the destructor saved it and the base made one more call, this
    // would compare 13 with 12 and fail.
    EXPECT_EQ(calls, ForgetfulWindow::callsAtDestruction)
        << "no call after the platform class's destructor";
    // A list with exactly one id also rules out a handler that is called twice for the same layer.
    EXPECT_EQ(closed, std::vector<layer_id>{id}) << "the base still closed the layer";
    EXPECT_EQ(deleted, 2) << "and deleted the layer's element and the root";
}

}  // namespace
