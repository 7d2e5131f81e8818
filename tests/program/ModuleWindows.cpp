// The program's module windows on a display: the workspace opens a module in a real SDL
// window that the main thread makes while it runs the SDL loop, as the program's does, and
// the window is looked at as the X server has it (scripts/test starts Xvfb; without
// DISPLAY those tests skip). Opening puts the box in a window with its type's name and the
// program's icon at (100, 100), twice the box's size, raised and kept on top; a window
// moved on the server (as a user moves it) as soon as it shows keeps the move, and closed
// by its close button brings the box back and reopens where it was left; removing the
// module, or clearing the workspace, while its window is open closes the window, and
// nothing hangs. Under a window manager the window reopens where it was left at each of
// three reopenings. Without a main-thread loop no window is made and the display counts as
// 1920 x 1200.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/messaging/EventLoop.h"
#include "base/messaging/PApplication.h"
#include "editor/workspace/UIProcessorPlaceHolder.h"
#include "platform/SdlVideo.h"
#include "program/ProgramModuleWindows.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "tests/program/WindowManagerDisplay.h"
#include "tests/support/WaitUntil.h"
#include "ui/core/platform/SDLEventLoop.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/UIWindowSDL.h"
#include "ui/widgets/UIButton.h"

// After the project's headers: X11's macros would rename their members.
#include "tests/program/XGrabWatch.h"
#include "tests/program/XServerView.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

TEST(ModuleWindowMaker, WithoutAMainThreadLoopMakesNoWindowAndTakesTheDisplayAs1920x1200) {
    ASSERT_EQ(PApplication::Current(), nullptr);
    EXPECT_EQ(MakeModuleWindow(PRect(100, 100, 500, 400), "ADSR Envelope"), nullptr);
    EXPECT_EQ(ModuleDisplayBounds(), PRect(0, 0, 1920, 1200));
}

#if defined(VORL_X11)

// The workspace (in a window without a display) over a source and an envelope, with the
// program's window maker; this thread runs the SDL loop as the program's main thread does.
class ProgramModuleWindows : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == 0)
            GTEST_SKIP() << "DISPLAY is not set: no X server for window tests";
        ASSERT_EQ(platform::InitVideo(), 0) << platform::VideoError();
        videoStarted_ = true;
        // A failure would otherwise wait for a message box to be answered.
        UIWindowSDL::SetFailureReporter(
            [](const char* title, const char* text) { ADD_FAILURE() << title << ": " << text; });
        platform::SetSoftwareRenderer(true);
        x_ = std::make_unique<XServer>(display);
        ASSERT_TRUE(x_->Connected());
        app_ = std::make_unique<PApplication>("application/x-vnd-test", true);
        InstallSDLEventLoop();
        source = Link(kWaveforms, nullptr, nullptr);
        envelope = Link(kEnvelope, source, nullptr);
        Show();
        workspace->SetModuleWindowMaker(&MakeModuleWindow);
        workspace->SetDisplayBoundsSource(&ModuleDisplayBounds);
    }
    void TearDown() override {
        app_.reset();
        x_.reset();
        InstallToolkitHooks(ToolkitHooks{});
        UIWindowSDL::SetFailureReporter(nullptr);
        if (videoStarted_) platform::QuitVideo();
        WorkspaceTest::TearDown();
    }

    // The steps run on a thread of their own, as the workspace's window threads do, while
    // this thread runs the SDL loop; the loop ends after them, once a window that steps
    // which failed left open has closed with the workspace cleared.
    void WhileTheLoopRuns(const std::function<void()>& steps) {
        std::thread scenario([this, &steps] {
            steps();
            if (CountSDLWindows() > 0) {
                workspace->Clear();
                EXPECT_TRUE(WaitUntil([] { return CountSDLWindows() == 0; }, kPatience));
            }
            app_->Quit();
        });
        app_->Run();
        scenario.join();
    }

    // Opens the box's window with its header button; its X window, 0 when none came.
    XWindow Open(UIPartialProcessor* box) {
        box->ownWindowButton->Click(1);
        if (!box->ownWindow) return 0;
        return XWindowOf(box->Window());
    }
    // Until the X server shows the window at the frame.
    bool ShownAt(XWindow window, PRect frame) {
        return WaitUntil([&] { return x_->Frame(window) == frame; }, kPatience);
    }
    bool Gone(XWindow window) {
        return WaitUntil([&] { return !x_->Exists(window); }, kPatience);
    }
    bool Back(UIPartialProcessor* box) {
        return WaitUntil([box] { return !box->ownWindow; }, kPatience);
    }

    std::unique_ptr<XServer> x_;
    std::unique_ptr<PApplication> app_;
    bool videoStarted_ = false;
    PartialProcessor* source = nullptr;
    PartialProcessor* envelope = nullptr;
};

TEST_F(ProgramModuleWindows, OpenMovedClosedAndReopenedWhereItWasLeft) {
    WhileTheLoopRuns([this] {
        EXPECT_EQ(ModuleDisplayBounds(), x_->Screen()) << "the display as the server has it";
        UIPartialProcessor* box = Box(envelope);
        const PRect inWorkspace = box->Frame();
        const XWindow window = Open(box);
        ASSERT_NE(window, 0u) << "no SDL window was made";
        const PRect opened(100, 100, 100 + 2 * inWorkspace.Width(), 100 + 2 * inWorkspace.Height());
        ASSERT_TRUE(ShownAt(window, opened))
            << "shown at " << x_->Frame(window).left << ", " << x_->Frame(window).top;
        EXPECT_EQ(x_->Title(window), "ADSR Envelope");
        EXPECT_EQ(x_->IconSize(window), PPoint(256, 256)) << "the program's logo";
        EXPECT_EQ(box->Window()->Root(), box);
        EXPECT_NE(SDL_GetWindowFlags(static_cast<SDL_Window*>(box->Window()->NativeHandle())) &
                      SDL_WINDOW_ALWAYS_ON_TOP,
                  0u);
        EXPECT_EQ(x_->TopLevels().back(), window) << "raised above every other window";

        // Moved by the user as soon as it shows: what the window does after (its first
        // layouts change its size limits) keeps the move, the window's frame follows, and
        // the close stores it.
        x_->Move(window, 300, 200);
        const PRect moved(300, 200, 300 + opened.Width(), 200 + opened.Height());
        ASSERT_TRUE(WaitUntil([&] { return box->Window()->Frame() == moved; }, kPatience))
            << "X: " << x_->Frame(window).left << "," << x_->Frame(window).top << " "
            << x_->Frame(window).Width() << "x" << x_->Frame(window).Height()
            << " window: " << box->Window()->Frame().left << "," << box->Window()->Frame().top
            << " " << box->Window()->Frame().Width() << "x" << box->Window()->Frame().Height();
        x_->PressCloseButton(window);
        ASSERT_TRUE(Back(box)) << "the close never brought the box back";
        EXPECT_EQ(envelope->box, moved);
        EXPECT_EQ(box->Parent(), workspace);
        EXPECT_EQ(box->placeholder, nullptr);
        EXPECT_EQ(box->ownWindowButton->GetState(), 0);
        EXPECT_TRUE(Gone(window));

        const XWindow again = Open(box);
        ASSERT_NE(again, 0u);
        EXPECT_TRUE(ShownAt(again, moved))
            << "reopened at " << x_->Frame(again).left << ", " << x_->Frame(again).top;
        x_->PressCloseButton(again);
        EXPECT_TRUE(Back(box));
        EXPECT_TRUE(Gone(again));
    });
}

TEST_F(ProgramModuleWindows, RemovedOrClearedWhileItsWindowIsOpenTheWindowCloses) {
    WhileTheLoopRuns([this] {
        UIPartialProcessor* box = Box(envelope);
        const XWindow window = Open(box);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(WaitUntil([&] { return x_->Frame(window).IsValid(); }, kPatience));
        RemoveAsTheLooperDoes(box, source);
        EXPECT_TRUE(Gone(window));

        // Cleared away: the window's close frees the box the workspace no longer holds
        // (LeakSanitizer would tell).
        const XWindow other = Open(Box(source));
        ASSERT_NE(other, 0u);
        ASSERT_TRUE(WaitUntil([&] { return x_->Frame(other).IsValid(); }, kPatience));
        workspace->Clear();
        EXPECT_TRUE(workspace->Modules().empty());
        EXPECT_TRUE(Gone(other));
    });
}

// Whether the window manager takes windows in: one mapped while openbox is still starting
// may be left unmapped for good (the request is dropped), so a new probe is mapped every
// 20 polls until one is framed.
bool TakesWindowsIn(XServer& x) {
    XWindow probe = 0;
    int polls = 0;
    const bool framed = WaitUntil(
        [&] {
            if (probe != 0 && x.Framed(probe)) return true;
            if (probe == 0 || ++polls % 20 == 0) {
                if (probe != 0) x.Destroy(probe);
                probe = x.MapProbe();
            }
            return false;
        },
        kPatience);
    if (probe != 0) x.Destroy(probe);
    return framed;
}

// The same under a window manager (openbox on an X server of the test's own, as
// RestartUnderWindowManager starts it): the manager puts a window made at a point with its
// decoration's corner there. A window kept by its content's place would reopen one title
// bar lower and one border further right at every reopening.
class ModuleWindowsUnderWindowManager : public ProgramModuleWindows {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<WindowManagerDisplay>();
        const bool up = desktop_->Missing().empty() && desktop_->Failure().empty();
        if (const char* shared = std::getenv("DISPLAY")) before_ = shared;
        // The manager takes windows in before the program's first connection: the program
        // runs on a desktop that is there.
        if (up) {
            setenv("DISPLAY", desktop_->Name().c_str(), 1);
            XServer x(desktop_->Name().c_str());
            managing_ = x.Connected() &&
                        WaitUntil([&] { return x.WindowManagerRuns() || !desktop_->ManagerRuns(); },
                                  kPatience) &&
                        desktop_->ManagerRuns() && TakesWindowsIn(x);
        }
        ProgramModuleWindows::SetUp();
        if (!desktop_->Missing().empty())
            GTEST_SKIP() << desktop_->Missing() << " is not installed (scripts/deps installs it)";
        ASSERT_TRUE(desktop_->Failure().empty()) << desktop_->Failure();
        ASSERT_TRUE(managing_) << "openbox did not take the display's windows in";
    }
    void TearDown() override {
        ProgramModuleWindows::TearDown();
        if (before_)
            setenv("DISPLAY", before_->c_str(), 1);
        else
            unsetenv("DISPLAY");
        desktop_.reset();
    }

    std::unique_ptr<WindowManagerDisplay> desktop_;
    std::optional<std::string> before_;
    bool managing_ = false;
};

TEST_F(ModuleWindowsUnderWindowManager, ReopensWhereItWasLeftAtEachOfThreeReopenings) {
    WhileTheLoopRuns([this] {
        UIPartialProcessor* box = Box(envelope);
        XWindow window = Open(box);
        ASSERT_NE(window, 0u) << "no SDL window was made";
        ASSERT_TRUE(
            WaitUntil([&] { return x_->Framed(window) && x_->Frame(window).IsValid(); }, kPatience))
            << "the window manager never framed the window";
        // Dragged by its title bar: the decoration's corner goes there. A drag the manager
        // has not carried out yet when the window's first layouts change its size limits is
        // undone by SDL's request after it, so it is made again while the window is not
        // there.
        const PPoint dragged(200, 120);
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (box->Window()->PlacementFrame().LeftTop() == dragged) return true;
                x_->Move(window, static_cast<int>(dragged.x), static_cast<int>(dragged.y));
                return false;
            },
            kPatience))
            << "the window is at " << Describe(box->Window()->PlacementFrame());
        const PRect left = x_->Frame(window);
        EXPECT_GT(left.top, dragged.y) << "the content under a title bar";
        for (int reopening = 1; reopening <= 3; ++reopening) {
            x_->PressCloseButton(window);
            ASSERT_TRUE(Back(box)) << "the close never brought the box back";
            ASSERT_TRUE(Gone(window));
            window = Open(box);
            ASSERT_NE(window, 0u);
            EXPECT_TRUE(WaitUntil([&] { return x_->Framed(window) && x_->Frame(window) == left; },
                                  kPatience))
                << "reopening " << reopening << ": the window opened at "
                << Describe(x_->Frame(window)) << ", left at " << Describe(left);
        }
        x_->PressCloseButton(window);
        EXPECT_TRUE(Back(box));
        EXPECT_TRUE(Gone(window));
    });
}

// The window fits its content ten times (grows, shrinks back): the window manager carries
// each size out while the program waits for it, and nothing holds the server meanwhile. A
// program that held the server while it waited for the manager kept every client waiting
// about a tenth of a second per size: while it holds the server, it asks for no size the
// window does not have (the server's record of the program's requests tells).
#if defined(VORL_XRECORD)
TEST_F(ModuleWindowsUnderWindowManager, ResizedTenTimesNoOtherClientWaitsForIt) {
    WhileTheLoopRuns([this] {
        UIPartialProcessor* box = Box(envelope);
        const XWindow window = Open(box);
        ASSERT_NE(window, 0u) << "no SDL window was made";
        ASSERT_TRUE(
            WaitUntil([&] { return x_->Framed(window) && x_->Frame(window).IsValid(); }, kPatience))
            << "the window manager never framed the window";
        const PRect opened = x_->Frame(window);
        XGrabWatch watch(desktop_->Name().c_str(), window, static_cast<int>(opened.Width()),
                         static_cast<int>(opened.Height()));
        ASSERT_TRUE(WaitUntil([&] { return watch.Recording(); }, kPatience))
            << "the server does not record the program's requests";

        // Each size is asked as soon as the server shows the one before: the window takes it
        // while SDL and the tree still have the size before.
        for (int resize = 0; resize < 10; ++resize) {
            const float grow = resize % 2 == 0 ? 40.0f : 0.0f;
            const float width = opened.Width() + grow, height = opened.Height() + grow;
            UIWindowBase* shown = box->Window();
            ASSERT_TRUE(shown->LockWindow());
            shown->ResizeTo(width, height);
            shown->UnlockWindow();
            ASSERT_TRUE(WaitUntil(
                [&] {
                    const PRect frame = x_->Frame(window);
                    return frame.Width() == width && frame.Height() == height;
                },
                kPatience))
                << "resize " << resize << ": the window is " << Describe(x_->Frame(window));
        }
        // The record has reached the last size.
        ASSERT_TRUE(WaitUntil([&] { return watch.SizesGiven() >= 10; }, kPatience))
            << watch.SizesGiven() << " sizes recorded";
        EXPECT_EQ(watch.SizesAskedWhileHeld(), 0)
            << "the program held the server while the window manager had a size to carry out ("
            << watch.Grabs() << " grabs)";
        EXPECT_EQ(x_->Frame(window).LeftTop(), opened.LeftTop())
            << "the window stayed where it was";

        x_->PressCloseButton(window);
        EXPECT_TRUE(Back(box));
        EXPECT_TRUE(Gone(window));
    });
}
#endif

#endif

}  // namespace
