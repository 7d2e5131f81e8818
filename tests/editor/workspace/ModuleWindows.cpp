// Modules in windows of their own (headless windows with running loopers): opening puts a
// placeholder in the layout and the box in a window at (100, 100) twice its size, kept on
// the display; closing stores the frame and brings the box back clean; reopening uses the
// stored frame; removing a module while its window is open closes the window first, also
// from a thread that holds the workspace's lock (it used to hang there); a window that
// cannot be made leaves the box in the workspace.

#include <chrono>
#include <thread>

#include "base/messaging/LooperThreads.h"
#include "editor/workspace/UIProcessorPlaceHolder.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "ui/widgets/UIButton.h"

namespace {

using namespace std::chrono_literals;

class ModuleWindowsTest : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        source = Link(kWaveforms, nullptr, nullptr);
        envelope = Link(kEnvelope, source, nullptr);
        Show();
        loopersBefore = CountLooperThreads();
        workspace->SetModuleWindowMaker([this](PRect frame, const char* title) -> UIWindowBase* {
            if (refuse) return nullptr;
            ++made;
            lastTitle = title;
            auto* window = new HeadlessWindow(static_cast<int32_t>(frame.Width()),
                                              static_cast<int32_t>(frame.Height()), 0, "module");
            window->SetAnimationThreadEnabled(false);
            opened = window;
            return window;
        });
    }
    // A window that quit deletes itself on its own thread after the box came back, and
    // lets go of its fonts there: the font engine is released only after that thread ended
    // (a wait that orders the thread's work before the release, as counting threads does not).
    void TearDown() override {
        EXPECT_TRUE(WaitForLooperThreads(loopersBefore, std::chrono::seconds(5)));
        WorkspaceTest::TearDown();
    }
    // Waits (a bounded while) until the box is back in the workspace.
    bool WaitBack(UIPartialProcessor* box) {
        for (int i = 0; i < 500 && box->ownWindow; ++i) std::this_thread::sleep_for(2ms);
        return !box->ownWindow;
    }

    PartialProcessor* source = nullptr;
    PartialProcessor* envelope = nullptr;
    HeadlessWindow* opened = nullptr;
    std::string lastTitle;
    int made = 0;
    bool refuse = false;
    int loopersBefore = 0;
};

TEST_F(ModuleWindowsTest, OpenMoveCloseAndReopenAtTheStoredFrame) {
    UIPartialProcessor* box = Box(envelope);
    const PRect inWorkspace = box->Frame();
    box->ownWindowButton->SetStateQuiet(1);
    box->ownWindowButton->Click(1);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(lastTitle, "ADSR Envelope");
    EXPECT_TRUE(box->ownWindow);
    ASSERT_NE(box->placeholder, nullptr);
    EXPECT_EQ(box->placeholder->Parent(), workspace);
    EXPECT_EQ(box->Window(), opened);
    EXPECT_EQ(opened->Root(), box);
    EXPECT_EQ(opened->Told().screenPosition, PPoint(100, 100));
    EXPECT_FLOAT_EQ(opened->Frame().Width(), 2 * inWorkspace.Width());
    EXPECT_TRUE(opened->Told().alwaysOnTop);
    EXPECT_TRUE(opened->Told().raised);
    // The layout keeps the module's place; its lines run to the placeholder.
    EXPECT_EQ(workspace->Modules().size(), 2u);
    EXPECT_EQ(box->Shown(), box->placeholder);

    opened->MoveTo(PPoint(300, 200));
    const PRect moved = opened->Frame();
    opened->PostMessage(FourCC("_QRQ"));
    ASSERT_TRUE(WaitBack(box));
    EXPECT_EQ(envelope->box, moved);
    EXPECT_EQ(box->Parent(), workspace);
    EXPECT_EQ(box->placeholder, nullptr);
    EXPECT_EQ(box->ownWindowButton->GetState(), 0);
    // No size strip, no stretch, no grip left in the body.
    for (UIElement* child : box->body->Children()) {
        EXPECT_EQ(child->Name() == nullptr ? std::string() : std::string(child->Name()),
                  std::string());
    }

    box->ownWindowButton->Click(1);
    ASSERT_EQ(made, 2);
    EXPECT_EQ(opened->Told().screenPosition, moved.LeftTop());
    opened->PostMessage(FourCC("_QRQ"));
    ASSERT_TRUE(WaitBack(box));
}

TEST_F(ModuleWindowsTest, AFrameOffTheDisplayIsMovedOntoIt) {
    envelope->box = PRect(-50, 0, 450, 2000);
    workspace->SetDisplayBoundsSource([] { return PRect(0, 0, 1600, 900); });
    Box(envelope)->ownWindowButton->Click(1);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Told().screenPosition, PPoint(8, 30));
    EXPECT_FLOAT_EQ(opened->Frame().Height(), 900 - 88 - 30);
    opened->PostMessage(FourCC("_QRQ"));
    ASSERT_TRUE(WaitBack(Box(envelope)));
}

TEST_F(ModuleWindowsTest, RemovingAModuleInItsWindowClosesItFirstEvenUnderTheWorkspaceLock) {
    UIPartialProcessor* box = Box(envelope);
    box->ownWindowButton->Click(1);
    ASSERT_TRUE(box->ownWindow);
    UIWindowWatcher window(opened);
    RemoveAsTheLooperDoes(box, source);
    for (int i = 0; i < 500 && window.Alive(); ++i) std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(window.Alive());
}

TEST_F(ModuleWindowsTest, AWindowThatCannotBeMadeLeavesTheBoxInTheWorkspace) {
    refuse = true;
    UIPartialProcessor* box = Box(envelope);
    box->ownWindowButton->Click(1);
    EXPECT_FALSE(box->ownWindow);
    EXPECT_EQ(box->placeholder, nullptr);
    EXPECT_EQ(box->Parent(), workspace);
    EXPECT_EQ(box->ownWindowButton->GetState(), 0);
    EXPECT_GE(headless->CountLayers(), 1);
}

TEST_F(ModuleWindowsTest, ClearingTheWorkspaceClosesTheWindowAndFreesTheBox) {
    UIPartialProcessor* box = Box(envelope);
    box->ownWindowButton->Click(1);
    UIWindowWatcher window(opened);
    workspace->Clear();
    for (int i = 0; i < 500 && window.Alive(); ++i) std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(window.Alive());
}

}  // namespace
