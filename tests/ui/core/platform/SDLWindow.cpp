// SDL windows over a real X server (scripts/test starts Xvfb): creation on and off the
// main thread, what a present shows, the routing of injected SDL events into the window's
// input, main-thread requests and calls, and a full upload after a render reset. Without
// DISPLAY every test here skips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/messaging/LooperThreads.h"
#include "platform/SdlVideo.h"
#include "tests/support/ui/SDLEventPump.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/platform/SDLEventLoop.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLRenderDrivers.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIKeyInput.h"
#include "ui/core/platform/UIMouseCursor.h"
#include "ui/core/platform/UIWindowSDL.h"

// After the project's headers: X11's macros would rename their members.
#include <SDL_syswm.h>

namespace {

constexpr uint32_t kRootColour = 0xFF2060A0;
constexpr uint32_t kRectColour = 0xFFE0C020;
const PRect kRect(20, 30, 60, 70);

// The window's size as the X server has it, asked by another client; 0 x 0 when the
// server does not know the window.
std::pair<int, int> ServerSize(Display* user, ::Window shown) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(user, shown, &attributes) == 0) return {0, 0};
    return {attributes.width, attributes.height};
}

// Fills the window with one colour and draws one rectangle.
class Picture : public UIElement {
public:
    explicit Picture(uint32_t root = kRootColour)
        : UIElement(PRect(0, 0, 10, 10), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0,
                    0),
          root_(root) {}
    void Render(PBufferWindow* b) override {
        b->FillRect(Frame(), 0, root_);
        b->FillRect(kRect, 0, kRectColour);
    }

private:
    uint32_t root_;
};

// What the window's tree was told, in order; presses and releases arrive on the window's
// mouse-event worker.
struct Input {
    std::string kind;
    PPoint where;
    int32_t clicks = 0, buttons = 0;
    float delta = 0, dx = 0, dy = 0;
};

class Recorder : public UIElement {
public:
    Recorder()
        : UIElement(PRect(0, 0, 10, 10), nullptr, UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS, 1,
                    UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0) {}
    void Render(PBufferWindow* b) override { b->FillRect(Frame(), 0, kRootColour); }
    void MouseDown(PPoint where, int buttons, int clicks, int) override {
        Input i{"down", where};
        i.buttons = buttons;
        i.clicks = clicks;
        Add(i);
    }
    void MouseUp(PPoint where) override { Add(Input{"up", where}); }
    void MouseWheel(PPoint, float delta, int) override {
        Input i{"wheel", PPoint()};
        i.delta = delta;
        Add(i);
    }
    void PreciseScroll(PPoint, float dx, float dy, int) override {
        Input i{"precise", PPoint()};
        i.dx = dx;
        i.dy = dy;
        Add(i);
    }
    std::vector<Input> Of(const std::string& kind) {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<Input> out;
        for (const Input& i : inputs_)
            if (i.kind == kind) out.push_back(i);
        return out;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(lock_);
        inputs_.clear();
    }

private:
    void Add(const Input& i) {
        std::lock_guard<std::mutex> hold(lock_);
        inputs_.push_back(i);
    }
    std::mutex lock_;
    std::vector<Input> inputs_;
};

// Keeps the messages its looper receives; a close request is only kept.
class RecordingWindow : public UIWindowSDL {
public:
    explicit RecordingWindow(uint32_t flags = 0, PRect frame = PRect(40, 40, 240, 190))
        : UIWindowSDL(frame, "test", "SDL window test", kLookDocument, static_cast<int>(flags),
                      nullptr, nullptr) {
        SetFocusHandler([this](UIWindowBase*, bool focused) { (focused ? gained : lost)++; });
    }
    bool MessageReceived(PMessage* message) override {
        {
            std::lock_guard<std::mutex> hold(lock_);
            messages_.push_back(*message);
        }
        if (message->what == kWhatQuitRequest) return false;
        return UIWindowSDL::MessageReceived(message);
    }
    std::vector<PMessage> Messages(uint32_t what) {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<PMessage> out;
        for (const PMessage& m : messages_)
            if (m.what == what) out.push_back(m);
        return out;
    }
    Recorder* InstallRecorder() {
        auto* recorder = new Recorder();
        SetRoot(recorder);
        PerformPendingLayouts();
        return recorder;
    }

    std::atomic<int> gained{0}, lost{0};

private:
    std::mutex lock_;
    std::vector<PMessage> messages_;
};

// A window whose looper runs; it ends (and is deleted) by Quit.
struct RunningWindow {
    RunningWindow() : window(new RecordingWindow()) { window->Run(); }
    ~RunningWindow() { window->Quit(); }
    RecordingWindow* operator->() { return window; }
    RecordingWindow* window;
};

std::vector<std::string> gFailures;

void RecordFailure(const char* title, const char* text) {
    gFailures.push_back(std::string(title) + ": " + text);
}

class SDLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == 0)
            GTEST_SKIP() << "DISPLAY is not set: no X server for window tests";
        ASSERT_EQ(platform::InitVideo(), 0) << SDL_GetError();
        // The X server's real pointer would send motion of its own into a window that
        // opens under it: keep it in a corner no test window covers.
        SDL_WarpMouseGlobal(1270, 1010);
        platform::SetSoftwareRenderer(true);
        SetSDLMainThread();
        UIWindowSDL::SetFailureReporter(&RecordFailure);
        gFailures.clear();
    }
    void TearDown() override {
        UIWindowSDL::SetFailureReporter(nullptr);
        platform::QuitVideo();
    }

    static int CountRequests() {
        SDL_PumpEvents();
        const uint32_t type = SDLRequestEventType();
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type);
    }

    // The presented picture, read back from the renderer.
    static std::vector<uint32_t> ReadBack(UIWindowSDL& window, int* width) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(window.SDLRenderer(), &w, &h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        EXPECT_EQ(SDL_RenderReadPixels(window.SDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       pixels.data(), w * 4),
                  0)
            << SDL_GetError();
        *width = w;
        return pixels;
    }

    static void ExpectPicture(UIWindowSDL& window) {
        int w = 0;
        std::vector<uint32_t> pixels = ReadBack(window, &w);
        auto at = [&](int x, int y) {
            return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) +
                          static_cast<size_t>(x)] |
                   0xFF000000u;
        };
        EXPECT_EQ(at(2, 2), kRootColour);
        EXPECT_EQ(at(150, 120), kRootColour);
        EXPECT_EQ(at(20, 30), kRectColour);
        EXPECT_EQ(at(59, 69), kRectColour);
        EXPECT_EQ(at(60, 70), kRootColour);
    }
};

TEST_F(SDLWindowTest, CreatedOnTheMainThreadWithTheSoftwareRenderer) {
    RecordingWindow window;
    ASSERT_TRUE(window.HasSDLWindow());
    EXPECT_TRUE(gFailures.empty());
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(window.SDLRenderer(), &info), 0);
    EXPECT_STREQ(info.name, "software");
    EXPECT_STREQ(window.RendererName(), "software") << "as the About tab names it";
    EXPECT_EQ(window.DisplayScale(), 1);
    EXPECT_EQ(FindSDLWindow(window.SDLWindowID()), &window);
    EXPECT_STREQ(window.Title(), "SDL window test");
    EXPECT_EQ(window.Bounds(), PRect(0, 0, 200, 150));
    EXPECT_FALSE(window.IsHidden());
    // The bitmap covers the window.
    EXPECT_GE(window.Bitmap()->Width(), 200);
    EXPECT_GE(window.Bitmap()->Height(), 150);
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(window.SDLWindow(), &minW, &minH);
    EXPECT_EQ(minW, 128);
    EXPECT_EQ(minH, 128);
}

TEST_F(SDLWindowTest, PresentShowsTheRootColourAndADrawnRectangle) {
    RecordingWindow window;
    window.SetRoot(new Picture());
    ASSERT_TRUE(window.Present(false));
    ExpectPicture(window);
    // Nothing dirty: nothing presented.
    EXPECT_FALSE(window.Present(false));
}

TEST_F(SDLWindowTest, OnlyTheChangedRectangleIsUploaded) {
    RecordingWindow window;
    window.SetRoot(new Picture());
    ASSERT_TRUE(window.Present(false));
    // Pixels outside the dirty area change in the bitmap, behind the tree's back: they do
    // not reach the screen until a full upload.
    window.Bitmap()->FillRect(PRect(100, 100, 110, 110), 0, 0xFF00FF00);
    window.Invalidate(PRect(0, 0, 10, 10), 0, nullptr);
    ASSERT_TRUE(window.Present(false));
    int w = 0;
    std::vector<uint32_t> pixels = ReadBack(window, &w);
    EXPECT_EQ(pixels[105 * static_cast<size_t>(w) + 105] | 0xFF000000u, kRootColour);
    ASSERT_TRUE(window.Present(true));
    pixels = ReadBack(window, &w);
    EXPECT_EQ(pixels[105 * static_cast<size_t>(w) + 105] | 0xFF000000u, 0xFF00FF00u);
}

TEST_F(SDLWindowTest, AfterARenderResetBothWindowsShowTheirWholeContent) {
    RecordingWindow first;
    RecordingWindow second(0, PRect(300, 40, 500, 190));
    first.SetRoot(new Picture());
    second.SetRoot(new Picture());
    EXPECT_TRUE(PresentSDLWindows(false));
    EXPECT_FALSE(PresentSDLWindows(false));
    // The renderer lost its picture.
    for (UIWindowSDL* w : {static_cast<UIWindowSDL*>(&first), static_cast<UIWindowSDL*>(&second)}) {
        SDL_SetRenderDrawColor(w->SDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(w->SDLRenderer());
    }
    EXPECT_TRUE(PresentSDLWindows(true));
    ExpectPicture(first);
    ExpectPicture(second);
}

TEST_F(SDLWindowTest, AWindowGrownPastItsBitmapGetsALargerOneBeforeTheUpload) {
    RecordingWindow window;
    window.SetRoot(new Picture());
    ASSERT_TRUE(window.Present(false));
    SDL_SetWindowSize(window.SDLWindow(), 400, 300);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window.SDLRenderer(), &w, &h);
    ASSERT_EQ(w, 400) << "the renderer did not follow the new size";
    // Presented before the size events arrive.
    window.RedrawAll();
    ASSERT_TRUE(window.Present(false));
    EXPECT_GE(window.Bitmap()->Width(), 400);
    EXPECT_GE(window.Bitmap()->Height(), 300);
    int width = 0;
    std::vector<uint32_t> pixels = ReadBack(window, &width);
    EXPECT_EQ(pixels[290 * static_cast<size_t>(width) + 390] | 0xFF000000u, kRootColour);
    EXPECT_EQ(pixels[40 * static_cast<size_t>(width) + 30] | 0xFF000000u, kRectColour);
}

TEST_F(SDLWindowTest, SmoothResizeFollowsThePointerWithinTheLimits) {
    RecordingWindow window;
    DispatchPendingSDLEvents();
    window.PlatformSmoothResize();
    ASSERT_TRUE(window.IsFollowingMouse());
    struct Step {
        int32_t x, y;
        int expectedWidth, expectedHeight;
    };
    // From (100, 100): 200 x 150 grows by the pointer's travel; never below 128 x 128.
    const Step steps[] = {{150, 130, 250, 180}, {100, 100, 200, 150}, {-100, 0, 128, 128}};
    SDL_Event motion = {};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window.SDLWindowID();
    motion.motion.x = 100;
    motion.motion.y = 100;
    PushSDLEvent(motion);
    DispatchPendingSDLEvents();
    EXPECT_EQ(window.CursorKind(), 3) << "four arrows while the size follows";
    for (const Step& step : steps) {
        motion.motion.x = step.x;
        motion.motion.y = step.y;
        PushSDLEvent(motion);
        DispatchPendingSDLEvents();
        int w = 0, h = 0;
        SDL_GetWindowSize(window.SDLWindow(), &w, &h);
        EXPECT_EQ(w, step.expectedWidth) << step.x << "," << step.y;
        EXPECT_EQ(h, step.expectedHeight) << step.x << "," << step.y;
    }
    SDL_Event up = {};
    up.button.type = SDL_MOUSEBUTTONUP;
    up.button.windowID = window.SDLWindowID();
    up.button.button = SDL_BUTTON_LEFT;
    PushSDLEvent(up);
    DispatchPendingSDLEvents();
    EXPECT_FALSE(window.IsFollowingMouse());
    EXPECT_EQ(window.CursorKind(), 0);
}

TEST_F(SDLWindowTest, CreatedFromAnotherThreadThroughARequest) {
    // A plain window: the main thread routes events to it as soon as its constructor is
    // done, while a subclass built here would still be running its own.
    std::unique_ptr<UIWindowSDL> made;
    std::atomic<bool> done{false};
    std::thread maker([&] {
        made = std::make_unique<UIWindowSDL>(PRect(40, 40, 240, 190), "test", "SDL window test",
                                             kLookDocument, 0, nullptr, nullptr);
        done = true;
    });
    // The maker waits until this (main) thread has handled its request.
    while (!done) {
        DispatchPendingSDLEvents();
        SDL_Delay(1);
    }
    maker.join();
    ASSERT_TRUE(made->HasSDLWindow());
    EXPECT_EQ(FindSDLWindow(made->SDLWindowID()), made.get());
    // Destroying from another thread waits for the main thread too.
    done = false;
    std::thread destroyer([&] {
        made->DestroyPlatformWindow();
        done = true;
    });
    while (!done) {
        DispatchPendingSDLEvents();
        SDL_Delay(1);
    }
    destroyer.join();
    EXPECT_FALSE(made->HasSDLWindow());
    EXPECT_EQ(CountSDLWindows(), 0);
}

TEST_F(SDLWindowTest, AWindowEndingOnItsOwnThreadIsServedAfterTheLoopStopped) {
    // As a module's window closed with the main window: it quits on its own thread and
    // hands its SDL window's destruction to the main thread, whose loop has stopped.
    const int32_t loopers = CountLooperThreads();
    auto* window = new UIWindowSDL(PRect(40, 40, 240, 190), "test", "SDL window test",
                                   kLookDocument, 0, nullptr, nullptr);
    ASSERT_TRUE(window->HasSDLWindow());
    window->SetRoot(new Picture());
    window->Run();
    window->PostMessage(kWhatQuitRequest);
    ASSERT_TRUE(ServeEndingWindows(std::chrono::seconds(5)));
    EXPECT_EQ(CountSDLWindows(), 0);
    EXPECT_EQ(CountLooperThreads(), loopers);
}

TEST_F(SDLWindowTest, PressesAndReleasesReachTheTree) {
    RecordingWindow window;
    Recorder* tree = window.InstallRecorder();
    // The real pointer rests where the last injected press happens: a press makes the
    // window follow the pointer, and the X server then reports where it really is.
    SDL_WarpMouseInWindow(window.SDLWindow(), 120, 60);
    SettleSDLWindows();
    tree->Clear();
    const uint32_t id = window.SDLWindowID();

    window.PostMouseClick(PPoint(30.7f, 40.2f));
    SDL_Event up = {};
    up.button.type = SDL_MOUSEBUTTONUP;
    up.button.windowID = id;
    up.button.button = SDL_BUTTON_LEFT;
    up.button.x = 31;
    up.button.y = 41;
    PushSDLEvent(up);
    SDL_Event right = {};
    right.button.type = SDL_MOUSEBUTTONDOWN;
    right.button.windowID = id;
    right.button.button = SDL_BUTTON_RIGHT;
    right.button.clicks = 1;
    right.button.x = 120;
    right.button.y = 60;
    PushSDLEvent(right);
    ASSERT_TRUE(DispatchSDLEventsUntil(
        [&] { return tree->Of("down").size() == 2 && window.MouseEventsIdle(); }));

    std::vector<Input> downs = tree->Of("down");
    EXPECT_EQ(downs[0].where, PPoint(30, 40));
    EXPECT_EQ(downs[0].buttons, 1);
    EXPECT_EQ(downs[0].clicks, 1);
    EXPECT_EQ(downs[1].where, PPoint(120, 60));
    EXPECT_EQ(downs[1].buttons, 2);
    std::vector<Input> ups = tree->Of("up");
    std::string upsAt;
    for (const Input& i : ups)
        upsAt += " (" + std::to_string(i.where.x) + ", " + std::to_string(i.where.y) + ")";
    ASSERT_EQ(ups.size(), 1u) << "releases at" << upsAt;
    EXPECT_EQ(ups[0].where, PPoint(31, 41));
    // Worker threads read the pointer from what the events told.
    PPoint where;
    int buttons = -1;
    window.GetMouse(&where, &buttons);
    EXPECT_EQ(where, PPoint(120, 60));
    EXPECT_EQ(buttons, 2);
}

TEST_F(SDLWindowTest, WheelEventsInNotchAndPreciseMode) {
    RecordingWindow window;
    Recorder* tree = window.InstallRecorder();
    SettleSDLWindows();
    // The pointer over the window, as a motion event tells it.
    SDL_Event motion = {};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window.SDLWindowID();
    motion.motion.x = 100;
    motion.motion.y = 80;
    PushSDLEvent(motion);
    DispatchPendingSDLEvents();
    struct Case {
        int32_t x, y;
        uint32_t direction;
        float preciseX, preciseY;
        const char* kind;
        float value;
    };
    // In order: notch events, then one precise event decides for good.
    const Case cases[] = {
        {0, 1, SDL_MOUSEWHEEL_NORMAL, 0, 1, "wheel", 1},
        {1, 0, SDL_MOUSEWHEEL_NORMAL, 1, 0, "wheel", -1},
        {0, 2, SDL_MOUSEWHEEL_FLIPPED, 0, 2, "wheel", -2},
        {0, 0, SDL_MOUSEWHEEL_NORMAL, 0.5f, 0.5f, "precise", 0.5f},
        {0, 3, SDL_MOUSEWHEEL_NORMAL, 0, 3, "precise", 3},
    };
    for (const Case& c : cases) {
        tree->Clear();
        SDL_Event e = {};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window.SDLWindowID();
        e.wheel.x = c.x;
        e.wheel.y = c.y;
        e.wheel.direction = c.direction;
        e.wheel.preciseX = c.preciseX;
        e.wheel.preciseY = c.preciseY;
        PushSDLEvent(e);
        DispatchPendingSDLEvents();
        std::vector<Input> got = tree->Of(c.kind);
        ASSERT_EQ(got.size(), 1u) << c.kind << " for " << c.x << "," << c.y;
        EXPECT_EQ(std::string(c.kind) == "wheel" ? got[0].delta : got[0].dy, c.value)
            << c.x << "," << c.y;
    }
    EXPECT_EQ(window.PreciseScrollMode(), 1);
}

TEST_F(SDLWindowTest, DroppedFilesArriveAsOneMessageInOrder) {
    RunningWindow window;
    DispatchPendingSDLEvents();
    const char* items[] = {"/tmp/one.wav", "/tmp/two file.wav"};
    SDL_Event begin = {};
    begin.drop.type = SDL_DROPBEGIN;
    begin.drop.windowID = window->SDLWindowID();
    PushSDLEvent(begin);
    for (const char* item : items) {
        SDL_Event e = {};
        e.drop.type = SDL_DROPFILE;
        e.drop.windowID = window->SDLWindowID();
        e.drop.file = SDL_strdup(item);
        PushSDLEvent(e);
    }
    SDL_Event complete = begin;
    complete.drop.type = SDL_DROPCOMPLETE;
    PushSDLEvent(complete);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return !window->Messages(kWhatDropped).empty(); }));
    std::vector<PMessage> drops = window->Messages(kWhatDropped);
    ASSERT_EQ(drops.size(), 1u);
    const PMessage& m = drops[0];
    const char* text = nullptr;
    ASSERT_EQ(m.FindString("file", &text, 0), 0);
    EXPECT_STREQ(text, items[0]);
    ASSERT_EQ(m.FindString("file", &text, 1), 0);
    EXPECT_STREQ(text, items[1]);
    EXPECT_NE(m.FindString("file", &text, 2), 0);
    PPoint where;
    EXPECT_EQ(m.FindPoint("drop_point", &where), 0);
}

// Takes dropped files and presets; presses are recorded as by Recorder.
class DropTaker : public Recorder {
public:
    DropTaker() {
        AddAcceptedDragCode(FourCC("_DRP"));
        AddAcceptedDragCode(FourCC("PRST"));
    }
    void MessageDropped(PPoint, PMessage* message) override {
        std::lock_guard<std::mutex> hold(dropLock_);
        dropped_.push_back(*message);
    }
    std::vector<PMessage> Dropped() {
        std::lock_guard<std::mutex> hold(dropLock_);
        return dropped_;
    }

private:
    std::mutex dropLock_;
    std::vector<PMessage> dropped_;
};

SDL_Event MotionTo(uint32_t id, int x, int y, uint32_t state) {
    SDL_Event e = {};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

// A window whose whole tree is one drop taker.
struct TakerWindow {
    TakerWindow() : taker(new DropTaker()) {
        window.SetRoot(taker);
        window.PerformPendingLayouts();
    }
    RecordingWindow window;
    DropTaker* taker;
};

SDL_Event LeftButton(uint32_t type, uint32_t id, int clicks, int x, int y) {
    SDL_Event e = {};
    e.button.type = type;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = static_cast<uint8_t>(clicks);
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST_F(SDLWindowTest, DropOnATakingElementReachesItAndTheNextPressIsASingleClick) {
    TakerWindow w;
    DispatchPendingSDLEvents();
    const uint32_t id = w.window.SDLWindowID();
    const float s = w.window.DisplayScale();
    PushSDLEvent(MotionTo(id, 50, 60, 0));
    const std::string odd = "/tmp/it's a \"new\"\nline.wav";
    SDL_Event e = {};
    e.drop.windowID = id;
    e.drop.type = SDL_DROPBEGIN;
    PushSDLEvent(e);
    e.drop.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(odd.c_str());
    PushSDLEvent(e);
    e.drop.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    PushSDLEvent(e);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return !w.taker->Dropped().empty(); }));
    const PMessage m = w.taker->Dropped()[0];
    EXPECT_EQ(m.what, FourCC("_DRP"));
    EXPECT_STREQ(m.GetString("file"), odd.c_str());
    EXPECT_EQ(m.GetPoint("drop_point"), PPoint(50 * s, 60 * s));
    EXPECT_EQ(m.GetInt32("drop_effect"), 1);

    PushSDLEvent(LeftButton(SDL_MOUSEBUTTONDOWN, id, 2, 50, 60));
    ASSERT_TRUE(DispatchSDLEventsUntil(
        [&] { return w.taker->Of("down").size() == 1 && w.window.MouseEventsIdle(); }));
    EXPECT_EQ(w.taker->Of("down")[0].clicks, 1);
}

TEST_F(SDLWindowTest, DraggedMessageDropsWhereTheButtonIsReleased) {
    TakerWindow w;
    DispatchPendingSDLEvents();
    const uint32_t id = w.window.SDLWindowID();
    const float s = w.window.DisplayScale();
    PushSDLEvent(MotionTo(id, 30, 30, SDL_BUTTON_LMASK));
    DispatchPendingSDLEvents();
    PMessage preset(FourCC("PRST"));
    preset.AddString("name", "Bell");
    std::atomic<bool> done{false};
    // With a copy image the drag offers all effects: no modifier key moves.
    PBufferWindow image(PRect(0, 0, 24, 16), 4);
    std::fill_n(image.Pixels(), 24 * 16, 0xFF3080C0u);
    std::thread dragger([&] {
        w.window.DragMessage(&preset, &image, PPoint(4, 4), &image, nullptr);
        done = true;
    });
    PushSDLEvent(MotionTo(id, 70, 80, SDL_BUTTON_LMASK));
    PushSDLEvent(LeftButton(SDL_MOUSEBUTTONUP, id, 0, 90, 100));
    const bool ended = DispatchSDLEventsUntil([&] { return done.load(); });
    dragger.join();
    ASSERT_TRUE(ended);
    DispatchPendingSDLEvents();
    std::vector<PMessage> dropped = w.taker->Dropped();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_STREQ(dropped[0].GetString("name"), "Bell");
    EXPECT_EQ(dropped[0].GetPoint("drop_point"), PPoint(90 * s, 100 * s));
    EXPECT_EQ(dropped[0].GetInt32("drop_effect"), 2);
}

TEST_F(SDLWindowTest, KeysAndTextBecomeKeyMessages) {
    RunningWindow window;
    DispatchPendingSDLEvents();
    SDL_Event key = {};
    key.key.type = SDL_KEYDOWN;
    key.key.windowID = window->SDLWindowID();
    key.key.keysym.sym = SDLK_a;
    PushSDLEvent(key);
    SDL_Event text = {};
    text.text.type = SDL_TEXTINPUT;
    text.text.windowID = window->SDLWindowID();
    SDL_strlcpy(text.text.text, "a", sizeof text.text.text);
    PushSDLEvent(text);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return !window->Messages(kKeyDownWhat).empty(); }));
    PMessage m = window->Messages(kKeyDownWhat).front();
    EXPECT_STREQ(m.GetString("mappedchar"), "a");
    EXPECT_EQ(m.GetInt32("char"), static_cast<int32_t>('a'));
}

// A single-line edit over (10, 10)-(200, 30) whose end is recorded: 1 accepted, -1 not.
struct RecordedEdit {
    explicit RecordedEdit(UIWindowBase* window) {
        window->BeginTextEditing(
            PRect(10, 10, 200, 30), "",
            [this](const PString& t, bool accepted) {
                text = t.String();
                done.store(accepted ? 1 : -1);
            },
            nullptr, false, nullptr, false, 0x1);
    }
    std::atomic<int> done{0};
    std::string text;
};

TEST_F(SDLWindowTest, KeysTypedAndComposedTextGoToARunningTextField) {
    RunningWindow window;
    DispatchPendingSDLEvents();
    RecordedEdit edit(window.window);
    const uint32_t id = window->SDLWindowID();
    auto key = [id](int32_t sym) {
        SDL_Event e = {};
        e.key.type = SDL_KEYDOWN;
        e.key.windowID = id;
        e.key.keysym.sym = sym;
        return e;
    };
    SDL_Event typed = {};
    typed.text.type = SDL_TEXTINPUT;
    typed.text.windowID = id;
    SDL_strlcpy(typed.text.text, "b", sizeof typed.text.text);
    SDL_Event composing = {};
    composing.edit.type = SDL_TEXTEDITING;
    composing.edit.windowID = id;
    SDL_strlcpy(composing.edit.text, "x", sizeof composing.edit.text);
    composing.edit.start = 1;
    PushSDLEvent(key(SDLK_b));
    PushSDLEvent(typed);
    PushSDLEvent(composing);
    PushSDLEvent(key(SDLK_RETURN));  // the input method owns Enter while it composes
    composing.edit.text[0] = 0;
    PushSDLEvent(composing);
    PushSDLEvent(key(SDLK_RETURN));
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return edit.done.load() != 0; }));
    EXPECT_EQ(edit.done.load(), 1);
    EXPECT_EQ(edit.text, "b");
    EXPECT_TRUE(window->Messages(kKeyDownWhat).empty());
}

TEST_F(SDLWindowTest, APressOutsideARunningTextFieldEndsItsEditAccepted) {
    RunningWindow window;
    DispatchPendingSDLEvents();
    RecordedEdit edit(window.window);
    SDL_Event typed = {};
    typed.text.type = SDL_TEXTINPUT;
    typed.text.windowID = window->SDLWindowID();
    SDL_strlcpy(typed.text.text, "q", sizeof typed.text.text);
    PushSDLEvent(typed);
    SDL_Event press = {};
    press.button.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = window->SDLWindowID();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.clicks = 1;
    press.button.x = 100;
    press.button.y = 100;
    PushSDLEvent(press);
    ASSERT_TRUE(DispatchSDLEventsUntil([&] { return edit.done.load() != 0; }));
    EXPECT_EQ(edit.done.load(), 1);
    EXPECT_EQ(edit.text, "q");
    EXPECT_FALSE(window->IsTextEditing());
}

TEST_F(SDLWindowTest, CloseButtonAsksTheWindowAndClosesNothing) {
    RunningWindow window;
    DispatchPendingSDLEvents();
    SDL_Event close = {};
    close.window.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = window->SDLWindowID();
    PushSDLEvent(close);
    ASSERT_TRUE(
        DispatchSDLEventsUntil([&] { return !window->Messages(kWhatQuitRequest).empty(); }));
    EXPECT_EQ(window->Messages(kWhatQuitRequest).size(), 1u);
    EXPECT_TRUE(window->HasSDLWindow());
    EXPECT_FALSE(window->IsHidden());
}

void CountForeign(SDL_Event*);
int gForeignEvents = 0;
void CountForeign(SDL_Event*) {
    ++gForeignEvents;
}

TEST_F(SDLWindowTest, EventsForOtherWindowsGoToTheirHandlerOrNowhere) {
    RecordingWindow window;
    Recorder* tree = window.InstallRecorder();
    DispatchPendingSDLEvents();
    tree->Clear();
    SDL_Window* foreign = SDL_CreateWindow("foreign", 0, 0, 50, 50, SDL_WINDOW_HIDDEN);
    ASSERT_NE(foreign, nullptr);
    gForeignEvents = 0;
    SDL_Event e = {};
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // No window has this id: dropped without a trace.
    e.button.windowID = 0x7FFFFF;
    PushSDLEvent(e);
    // A window of SDL's that is not ours and has no handler: dropped too.
    e.button.windowID = SDL_GetWindowID(foreign);
    PushSDLEvent(e);
    DispatchPendingSDLEvents();
    EXPECT_EQ(gForeignEvents, 0);
    SDL_SetWindowData(foreign, "EventHandler", reinterpret_cast<void*>(&CountForeign));
    PushSDLEvent(e);
    DispatchPendingSDLEvents();
    EXPECT_EQ(gForeignEvents, 1);
    EXPECT_TRUE(window.MouseEventsIdle());
    EXPECT_TRUE(tree->Of("down").empty());
    SDL_DestroyWindow(foreign);
}

TEST_F(SDLWindowTest, RequestsAreOnlyPostedForChanges) {
    RecordingWindow window;
    DispatchPendingSDLEvents();
    EXPECT_FALSE(window.ResizeTo(200, 150));
    window.SetSizeLimits(-1, -1, -1, -1);
    EXPECT_EQ(CountRequests(), 0);
    window.SetSizeLimits(150, 600, 140, 500);
    EXPECT_EQ(CountRequests(), 1);
    DispatchPendingSDLEvents();
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    SDL_GetWindowMinimumSize(window.SDLWindow(), &minW, &minH);
    SDL_GetWindowMaximumSize(window.SDLWindow(), &maxW, &maxH);
    EXPECT_EQ(minW, 150);
    EXPECT_EQ(minH, 140);
    EXPECT_EQ(maxW, 600);
    EXPECT_EQ(maxH, 500);
    float limits[4] = {};
    window.GetSizeLimits(&limits[0], &limits[1], &limits[2], nullptr);
    EXPECT_EQ(limits[0], 150);
    EXPECT_EQ(limits[1], 600);
    EXPECT_EQ(limits[2], 140);
    window.SetSizeLimits(150, 600, 140, 500);
    EXPECT_EQ(CountRequests(), 0);
}

TEST_F(SDLWindowTest, HideAndShowRequests) {
    RecordingWindow window(kWindowCreateHidden);
    EXPECT_TRUE(window.IsHidden());
    window.ShowWindow();
    EXPECT_TRUE(window.IsHidden());
    DispatchPendingSDLEvents();
    EXPECT_FALSE(window.IsHidden());
    window.HideWindow();
    DispatchPendingSDLEvents();
    EXPECT_TRUE(window.IsHidden());
}

TEST_F(SDLWindowTest, KeyboardFocusRequest) {
    // Never shown, so the X server's own focus events stay out of the way.
    RecordingWindow window(kWindowCreateHidden);
    DispatchPendingSDLEvents();
    window.gained = 0;
    window.SetKeyboardFocus(true, true);
    EXPECT_EQ(window.gained, 0);
    DispatchPendingSDLEvents();
    EXPECT_EQ(window.gained, 1);
    EXPECT_TRUE(window.HasKeyboardFocus());
    // Unchanged: nothing happens.
    window.SetKeyboardFocus(true, false);
    EXPECT_EQ(window.gained, 1);
    window.SetKeyboardFocus(false, false);
    EXPECT_EQ(window.lost, 1);
    EXPECT_FALSE(window.HasKeyboardFocus());
}

TEST_F(SDLWindowTest, CallsQueuedFromAnyThreadRunOnTheMainThreadInOrder) {
    RecordingWindow window;
    DispatchPendingSDLEvents();
    std::vector<int> order;
    const SDL_threadID main = SDL_ThreadID();
    bool allOnMain = true;
    std::thread other([&] {
        window.RunOnMainThread([&] {
            allOnMain = allOnMain && SDL_ThreadID() == main;
            order.push_back(1);
            // Queued from inside a call: runs in the same pass.
            window.RunOnMainThread([&] { order.push_back(3); });
        });
        window.RunOnMainThread([&] { order.push_back(2); });
    });
    other.join();
    EXPECT_TRUE(order.empty());
    DispatchPendingSDLEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(allOnMain);
}

TEST_F(SDLWindowTest, TheConfiguredSoftwareDriverIsUsedWithoutTheSwitch) {
    platform::SetSoftwareRenderer(false);
    platform::SetRenderDriverName("software");
    RecordingWindow window;
    platform::SetRenderDriverName("");
    ASSERT_TRUE(window.HasSDLWindow());
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(window.SDLRenderer(), &info), 0);
    EXPECT_STREQ(info.name, "software");
    EXPECT_STREQ(window.RendererName(), "software") << "as the About tab names it";
    EXPECT_EQ(window.DisplayScale(), 1);
    EXPECT_TRUE(gFailures.empty());
}

TEST_F(SDLWindowTest, FailedBitmapAllocationIsReportedAndLeavesNoPixels) {
    RecordingWindow window;
    window.AllocateBitmap(600000000, 2);
    ASSERT_EQ(gFailures.size(), 1u);
    EXPECT_NE(gFailures[0].find("Window surface allocation failed."), std::string::npos);
    EXPECT_EQ(window.Bitmap()->Pixels(), nullptr);
    // A window without pixels presents nothing and draws nothing.
    window.RedrawAll();
    EXPECT_FALSE(window.Present(false));
}

// A window whose activity the test decides; SDL gives no input focus without a window
// manager.
class HelpWindow : public RecordingWindow {
public:
    bool IsActive() override { return active.load(); }
    std::atomic<bool> active{true};
};

TEST_F(SDLWindowTest, HelpTimerAsksTheMainThreadForTheHelpCheck) {
    UIWindowBase::SetHelpDelay(0);
    struct Case {
        const char* what;
        bool active;
        PPoint rest;
        bool helpShown;
    };
    const Case cases[] = {
        {"resting over an element with help", true, PPoint(50, 50), true},
        {"an inactive window asks for nothing", false, PPoint(50, 50), false},
        {"resting over an element without help", true, PPoint(150, 120), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpWindow window;
        bigtime_t now = 1000000;
        window.SetClock([&now] { return now; });
        auto* helped = new Picture();
        helped->SetFlags(helped->Flags() | UI_SHOW_HELP_TEXT);
        helped->SetHelpText("Cut-off frequency");
        window.Root()->AddChild(helped);
        helped->SetFrame(PRect(20, 20, 100, 100));
        window.active = c.active;
        DispatchPendingSDLEvents();
        SDL_Event motion = {};
        motion.motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = window.SDLWindowID();
        motion.motion.x = static_cast<int32_t>(c.rest.x);
        motion.motion.y = static_cast<int32_t>(c.rest.y);
        PushSDLEvent(motion);
        DispatchPendingSDLEvents();
        ASSERT_TRUE(window.HelpTimerRunning()) << "motion starts the help timer";
        now += UIWindowBase::HelpDelay() * 1000 - 1;
        TickSDLWindowTimers();
        EXPECT_EQ(CountRequests(), 0) << "not before the delay";
        now += 1;
        TickSDLWindowTimers();
        EXPECT_EQ(CountRequests(), c.active ? 1 : 0);
        EXPECT_FALSE(window.HelpTimerRunning()) << "the timer runs once per restart";
        DispatchPendingSDLEvents();
        EXPECT_EQ(window.IsHelpShowing(), c.helpShown);
        EXPECT_EQ(window.HelpSourceElement(), c.helpShown ? helped : nullptr);
    }
    UIWindowBase::SetHelpDelay(2);
}

TEST_F(SDLWindowTest, TheWindowsRendererIsNamedAsTheDriversAre) {
    RecordingWindow window;
    ASSERT_TRUE(window.HasSDLWindow());
    EXPECT_EQ(SDLRendererName(&window), "software");
    const std::vector<std::string> drivers = SDLRenderDriverNames();
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), "software"), drivers.end());
    EXPECT_EQ(SDLRendererName(nullptr), "");
}

// A user moves the window, and before SDL has read of the move the window changes its size
// (its first layouts do, right after it shows): SDL's X11 driver would put the window back
// where it last saw it, whether the user may resize it or not.
TEST_F(SDLWindowTest, AMoveNotYetSeenIsKeptWhenTheWindowChangesItsSize) {
    Display* user = XOpenDisplay(nullptr);
    ASSERT_NE(user, nullptr);
    struct Case {
        const char* name;
        uint32_t flags;
    };
    const Case cases[] = {{"resizable", kWindowResizableWidth | kWindowResizableHeight},
                          {"of a fixed size", 0}};
    for (const Case& c : cases) {
        RecordingWindow window(c.flags, PRect(40, 40, 240, 190));
        DispatchPendingSDLEvents();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window.SDLWindow(), &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        const ::Window shown = info.info.x11.window;
        // The server has moved it; SDL has not read of it.
        XMoveWindow(user, shown, 300, 200);
        XSync(user, False);
        EXPECT_TRUE(window.ResizeTo(260, 210));
        // Once the server has done all the window asked, the window is where the user left it.
        XSync(info.info.x11.display, False);
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, shown, DefaultRootWindow(user), 0, 0, &x, &y, &child);
        EXPECT_TRUE(x == 300 && y == 200) << "a window " << c.name << " at " << x << ", " << y;
        EXPECT_EQ(ServerSize(user, shown), std::make_pair(260, 210)) << "a window " << c.name;
        DispatchPendingSDLEvents();
        const PRect frame = window.Frame();
        EXPECT_EQ(frame, PRect(300, 200, 560, 410))
            << "a window " << c.name << " at " << frame.left << ", " << frame.top;
    }
    XCloseDisplay(user);
}

// A user resizes the window; SDL has read of it, the window's tree not yet, and the tree's
// layout asks for the size it has: that asks for no change, and the user's size stays.
TEST_F(SDLWindowTest, TheTreesOwnSizeAskedAgainKeepsAResizeItHasNotHeardOf) {
    Display* user = XOpenDisplay(nullptr);
    ASSERT_NE(user, nullptr);
    RecordingWindow window(kWindowResizableWidth | kWindowResizableHeight, PRect(40, 40, 240, 190));
    DispatchPendingSDLEvents();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.SDLWindow(), &info));
    const ::Window shown = info.info.x11.window;
    XResizeWindow(user, shown, 320, 260);
    XSync(user, False);
    // SDL reads the event; it waits in SDL's queue for the window.
    XSync(info.info.x11.display, False);
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(window.SDLWindow(), &w, &h);
    ASSERT_TRUE(w == 320 && h == 260) << w << " x " << h;
    EXPECT_FALSE(window.ResizeTo(200, 150));
    XSync(info.info.x11.display, False);
    EXPECT_EQ(ServerSize(user, shown), std::make_pair(320, 260));
    // Once the tree has the user's size, its own old size is a change again.
    DispatchPendingSDLEvents();
    EXPECT_TRUE(window.ResizeTo(200, 150));
    XCloseDisplay(user);
}

// The window is given a new size; before SDL's event about it reaches the tree, a layout of
// the tree in place runs (any element asking to be laid out again). The root still has the
// old size, and the layout must not ask the window for it: that undid the new size.
TEST_F(SDLWindowTest, ALayoutInPlaceBeforeTheNewSizeArrivesKeepsIt) {
    Display* user = XOpenDisplay(nullptr);
    ASSERT_NE(user, nullptr);
    RecordingWindow window(kWindowResizableWidth | kWindowResizableHeight, PRect(40, 40, 240, 190));
    window.InstallRecorder();
    DispatchPendingSDLEvents();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.SDLWindow(), &info));
    const ::Window shown = info.info.x11.window;
    ASSERT_TRUE(window.ResizeTo(320, 260));
    ASSERT_EQ(window.Root()->Frame().Width(), 200.0f) << "the tree took the size early";
    window.ScheduleLayout(window.Root(), 0, PPoint());
    window.PerformPendingLayouts();
    XSync(info.info.x11.display, False);
    EXPECT_EQ(ServerSize(user, shown), std::make_pair(320, 260));
    // Once the event arrives, the tree has the new size.
    DispatchPendingSDLEvents();
    window.PerformPendingLayouts();
    EXPECT_EQ(window.Root()->Frame().Width(), 320.0f);
    EXPECT_EQ(window.Root()->Frame().Height(), 260.0f);
    XCloseDisplay(user);
}

}  // namespace
