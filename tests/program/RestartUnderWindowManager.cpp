// The program started four times under a window manager, as on a user's desktop: openbox
// on an X server of the test's own, started as the tests' X server is (the test skips only
// when Xvfb or openbox is not installed). The window the user left at a place opens there
// again at each of three restarts, with its size. A window stored by its content's place
// but made at its decoration's would creep down by one title bar at each start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "program/ProgramWindow.h"
#include "tests/program/ProgramRuns.h"
#include "tests/program/WindowManagerDisplay.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitUntil.h"
#include "ui/core/window/UIWindowBase.h"

// After the project's headers: X11's macros would rename their members.
#include "tests/program/XServerView.h"

namespace {

#if defined(VORL_X11)

constexpr auto kPatience = kProgramPatience;

TEST(RestartUnderWindowManager, TheWindowOpensWhereItWasLeftAtEachOfThreeRestarts) {
    WindowManagerDisplay desktop;
    if (!desktop.Missing().empty())
        GTEST_SKIP() << desktop.Missing() << " is not installed (scripts/deps installs it)";
    ASSERT_TRUE(desktop.Failure().empty()) << desktop.Failure();
    XServer x(desktop.Name().c_str());
    ASSERT_TRUE(x.Connected()) << desktop.Name();
    ASSERT_TRUE(
        WaitUntil([&] { return x.WindowManagerRuns() || !desktop.ManagerRuns(); }, kPatience) &&
        desktop.ManagerRuns())
        << "openbox did not take the display";

    // The program's windows open on this server.
    const char* shared = std::getenv("DISPLAY");
    const std::optional<std::string> before =
        shared != nullptr ? std::optional<std::string>(shared) : std::nullopt;
    setenv("DISPLAY", desktop.Name().c_str(), 1);
    setenv("VORL_DOCUMENTS_DIR", TestFolder::OfCurrentTest().Path().c_str(), 1);
    setenv("VORL_AUDIO_API", "Audio Disabled", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);

    // Dragged by its title bar so that the decoration's corner is here: the first start's
    // 1200 x 800 stays within the server's 1280 x 1024, so the display holds nothing back.
    const PPoint dragged(60, 90);
    PRect left;
    RunProgramWhile([&] {
        UIWindowBase* window = EditorWindow();
        ASSERT_NE(window, nullptr);
        const XWindow shown = XWindowOf(window);
        ASSERT_NE(shown, 0u);
        // Dragged once it is up: the manager has framed it and the program knows the frame.
        PRect placed;
        ASSERT_TRUE(WaitUntil(
            [&] {
                return x.Framed(shown) && x.Frame(shown).IsValid() && ProgramWindowFrame(&placed) &&
                       placed.LeftTop() != x.Frame(shown).LeftTop();
            },
            kPatience))
            << "the window manager never framed the window";
        // The drag is a configure request that the manager carries out in its own time. One
        // still waiting when the program's first layouts change the window's size limits is
        // undone by SDL's own request, which the manager takes after it (a drag the manager
        // has carried out is kept: the platform tests show it); so the drag is made again
        // while the window is not where it was dragged.
        // The program's frame, as it stores it, starts at the decoration's corner.
        PRect frame;
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (ProgramWindowFrame(&frame) && frame.LeftTop() == dragged) return true;
                x.Move(shown, static_cast<int>(dragged.x), static_cast<int>(dragged.y));
                return false;
            },
            kPatience))
            << "the program has the window at " << Describe(frame);
        left = x.Frame(shown);
        EXPECT_GT(left.top, dragged.y) << "the content under a title bar";
    });
    for (int restart = 1; restart <= 3 && left.IsValid(); ++restart) {
        RunProgramWhile([&] {
            UIWindowBase* window = EditorWindow();
            ASSERT_NE(window, nullptr);
            const XWindow shown = XWindowOf(window);
            ASSERT_NE(shown, 0u);
            EXPECT_TRUE(
                WaitUntil([&] { return x.Framed(shown) && x.Frame(shown) == left; }, kPatience))
                << "restart " << restart << ": the window opened at " << Describe(x.Frame(shown))
                << ", left at " << Describe(left);
        });
    }

    if (before)
        setenv("DISPLAY", before->c_str(), 1);
    else
        unsetenv("DISPLAY");
    unsetenv("VORL_DOCUMENTS_DIR");
    unsetenv("VORL_AUDIO_API");
}

#endif

}  // namespace
