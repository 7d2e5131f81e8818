// The program quit and started again, as a user does, in one process: its window on the
// display in DISPLAY (scripts/test starts Xvfb; without it the test skips), its settings,
// presets and last state in a folder of the test's own, no audio output. What the user
// changed in the window (the colour theme, the window's size and place) comes back at
// the next start.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "program/ProgramWindow.h"
#include "tests/program/ProgramRuns.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"

// After the project's headers: X11's macros would rename their members.
#include "tests/program/XServerView.h"

namespace {

#if defined(VORL_X11)

constexpr auto kPatience = kProgramPatience;
constexpr uint32_t kWorkspaceBackground = 0x010000;
constexpr uint32_t kFirstBackground = 0xFF1F1F1F;
constexpr uint32_t kGreen = 0xFF00A000;

TEST(ProgramRestart, TheThemeAndTheWindowsFrameComeBackAtTheNextStart) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        GTEST_SKIP() << "DISPLAY is not set: no X server for window tests";
    XServer x(display);
    ASSERT_TRUE(x.Connected());
    const TestFolder& documents = TestFolder::OfCurrentTest();
    setenv("VORL_DOCUMENTS_DIR", documents.Path().c_str(), 1);
    setenv("VORL_AUDIO_API", "Audio Disabled", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // Within the test server's 1280 x 1024 (or a larger one), other than the first start's
    // 1200 x 800 at 50, 50, and no narrower than the window's least width at the font size
    // the first start chose for the display.
    const PRect moved(70, 40, 1270, 1000);

    RunProgramWhile([&] {
        UIWindowBase* window = EditorWindow();
        ASSERT_NE(window, nullptr);
        const XWindow shown = XWindowOf(window);
        ASSERT_NE(shown, 0u);
        UIColorManager::Instance()->SetColor(kWorkspaceBackground, kGreen);
        // Moved and resized as a user drags the window, as soon as it shows: what the window
        // does after (its first layouts change its size limits) keeps the move.
        x.MoveResize(shown, moved);
        PRect frame;
        EXPECT_TRUE(
            WaitUntil([&] { return ProgramWindowFrame(&frame) && frame == moved; }, kPatience))
            << frame.left << ", " << frame.top << " " << frame.Width() << " x " << frame.Height();
    });
    // A new process starts with the built-in colours.
    UIColorManager::Instance()->SetColor(kWorkspaceBackground, kFirstBackground);
    ASSERT_NE(UIColorManager::Instance()->GetColor(kWorkspaceBackground), kGreen);

    RunProgramWhile([&] {
        UIWindowBase* window = EditorWindow();
        ASSERT_NE(window, nullptr);
        const XWindow shown = XWindowOf(window);
        EXPECT_EQ(UIColorManager::Instance()->GetColor(kWorkspaceBackground), kGreen);
        EXPECT_TRUE(WaitUntil([&] { return x.Frame(shown) == moved; }, kPatience))
            << "the window opened at " << x.Frame(shown).left << ", " << x.Frame(shown).top << " "
            << x.Frame(shown).Width() << " x " << x.Frame(shown).Height();
        // Drawn in the stored theme: the workspace's empty lower left corner.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return x.PixelAt(shown, 12, static_cast<int>(moved.Height()) - 12) ==
                       (kGreen & 0xffffff);
            },
            kPatience))
            << std::hex << x.PixelAt(shown, 12, static_cast<int>(moved.Height()) - 12);
        if (window->LockWindow()) {
            SavePicture(*window->Bitmap(), "ProgramRestarted");
            window->UnlockWindow();
        }
    });
    // Back to the built-in colour for the tests that follow in this process.
    UIColorManager::Instance()->SetColor(kWorkspaceBackground, kFirstBackground);
    unsetenv("VORL_DOCUMENTS_DIR");
    unsetenv("VORL_AUDIO_API");
}

// The workspace in the element tree, and its first module that opens in a window of its own;
// null when there is none.
UIWorkspace* WorkspaceIn(UIElement* element) {
    if (element == nullptr) return nullptr;
    if (auto* workspace = dynamic_cast<UIWorkspace*>(element)) return workspace;
    for (int32_t i = 0; i < element->CountChildren(); ++i)
        if (UIWorkspace* found = WorkspaceIn(element->ChildAt(i))) return found;
    return nullptr;
}
UIPartialProcessor* FirstDetachable(UIWindowBase* window) {
    UIPartialProcessor* found = nullptr;
    if (!window->LockWindow()) return nullptr;
    if (UIWorkspace* workspace = WorkspaceIn(window->RootElement()))
        for (UIPartialProcessor* box : workspace->Modules())
            if (box->ownWindowButton != nullptr) {
                found = box;
                break;
            }
    window->UnlockWindow();
    return found;
}

// A module window moved by the user and left open when the program quits: the next start
// opens the module's window where it was, as it would after a close.
TEST(ProgramRestart, AModuleWindowLeftOpenAtQuitReopensWhereItWas) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        GTEST_SKIP() << "DISPLAY is not set: no X server for window tests";
    XServer x(display);
    ASSERT_TRUE(x.Connected());
    setenv("VORL_DOCUMENTS_DIR", TestFolder::OfCurrentTest().Path().c_str(), 1);
    setenv("VORL_AUDIO_API", "Audio Disabled", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    PRect left;
    RunProgramWhile([&] {
        UIWindowBase* window = EditorWindow();
        ASSERT_NE(window, nullptr);
        UIPartialProcessor* box = FirstDetachable(window);
        ASSERT_NE(box, nullptr) << "no module of the first sound opens in a window";
        box->ownWindowButton->Click(1);
        ASSERT_TRUE(
            WaitUntil([&] { return box->ownWindow && XWindowOf(box->Window()) != 0; }, kPatience));
        const XWindow own = XWindowOf(box->Window());
        ASSERT_TRUE(WaitUntil([&] { return x.Frame(own).IsValid(); }, kPatience));
        const PRect opened = x.Frame(own);
        // Elsewhere than it opened, within the test server's 1280 x 1024 (a window as tall
        // as this one reopens no lower than it opened: it keeps clear of the display's foot).
        const PPoint moved(opened.left + 250, opened.top);
        x.Move(own, static_cast<int>(moved.x), static_cast<int>(moved.y));
        ASSERT_TRUE(WaitUntil([&] { return box->Window()->Frame().LeftTop() == moved; }, kPatience))
            << "the module window is at " << Describe(box->Window()->Frame());
        left = x.Frame(own);
    });
    ASSERT_TRUE(left.IsValid());
    RunProgramWhile([&] {
        UIWindowBase* window = EditorWindow();
        ASSERT_NE(window, nullptr);
        UIPartialProcessor* box = FirstDetachable(window);
        ASSERT_NE(box, nullptr);
        box->ownWindowButton->Click(1);
        ASSERT_TRUE(
            WaitUntil([&] { return box->ownWindow && XWindowOf(box->Window()) != 0; }, kPatience));
        const XWindow own = XWindowOf(box->Window());
        EXPECT_TRUE(WaitUntil([&] { return x.Frame(own) == left; }, kPatience))
            << "reopened at " << Describe(x.Frame(own)) << ", left at " << Describe(left);
    });
    unsetenv("VORL_DOCUMENTS_DIR");
    unsetenv("VORL_AUDIO_API");
}

#endif

}  // namespace
