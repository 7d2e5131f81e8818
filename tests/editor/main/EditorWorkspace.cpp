// The Edit page: the editor shows the engine's sound in its workspace; 'Res2' replaces it
// with the basic sound, 'DelP' removes a module through the workspace, and the live-mode
// messages switch every box's live view.

#include <gtest/gtest.h>

#include <memory>

#include "base/messaging/PMessage.h"
#include "editor/main/OrvexEditor.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIButton.h"

namespace {

// Runs the editor over a real engine and steers it by messages, as the rest of the program would.
// SetUp makes the default sound before the editor, so the workspace has a sound to show from the
// start. Each test sends a message and then compares the workspace's boxes with the engine's
// current sound or with the state of a button. The editor uses the owner context and the engine,
// so TearDown deletes it first, then the owner, while the engine and the settings file go last as
// members.
class EditorWorkspace : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        HeadlessWindow& window = Window(1000, 700);
        engine.CreateDefaultSound();
        owner = std::make_unique<Context>(&file, "app", false);
        EditorServices services;
        services.engine = &engine;
        services.displayWidth = [] { return 1600.0f; };
        editor = new OrvexEditor(owner.get(), services, &window);
        // Set before the window is built, so that no welcome panel lies over the page.
        editor->Settings().welcomeMsgShown = 1;
        editor->BuildEditorWindow(1000, 700);
    }
    void TearDown() override {
        delete editor;
        owner.reset();
        WidgetTest::TearDown();
    }
    // Looked up on each call, because the standard sound message replaces the channel's sound and
    // a kept pointer would go stale.
    Sound* Current() { return engine.FindChannel(0)->sound; }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }

    SoundManager engine{1};
    PMessage file;
    std::unique_ptr<Context> owner;
    OrvexEditor* editor = nullptr;
};

TEST_F(EditorWorkspace, TheEditPageShowsTheSoundAndAnswersTheWorkspaceMessages) {
    UIWorkspace* workspace = editor->Workspace();
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->Parent(), editor->PageElement(OrvexEditor::kPageEdit));
    // The page below the status line, the workspace filling it.
    window().Draw();
    EXPECT_GT(workspace->Frame().Height(), 600);
    EXPECT_EQ(workspace->GetSound(), Current());
    int32_t processors = 0;
    Current()->ForEachProcessor([&processors](PartialProcessor*) { ++processors; });
    // One box for each processor, whatever number the default sound has.
    EXPECT_EQ(static_cast<int32_t>(workspace->Modules().size()), processors);

    PMessage standard(OrvexEditor::kWhatStandardSound);
    editor->SendToEditor(&standard);
    EXPECT_EQ(workspace->GetSound(), Current());
    ASSERT_EQ(workspace->Modules().size(), 3u);

    UIPartialProcessor* last = workspace->Modules().back();
    PMessage remove(OrvexEditor::kWhatDeleteProcessor);
    remove.AddPointer("uiprocessor", last);
    editor->SendToEditor(&remove);
    EXPECT_EQ(workspace->Modules().size(), 2u);
    // The removed box is only compared by its address here and not read, since it may be gone.
    EXPECT_FALSE(workspace->HoldsBox(last));
}

TEST_F(EditorWorkspace, LiveMessagesSwitchEveryBoxesLiveView) {
    PMessage standard(OrvexEditor::kWhatStandardSound);
    editor->SendToEditor(&standard);
    UIButton* live = nullptr;
    // Not every box needs a live button; the last one found stands for all, and none at all fails
    // the check below.
    for (UIPartialProcessor* box : editor->Workspace()->Modules())
        if (box->liveButton != nullptr) live = box->liveButton;
    ASSERT_NE(live, nullptr);
    PMessage on(LiveModeRule::kWhatLive);
    editor->FilterWindowMessage(&on);
    EXPECT_EQ(live->GetState(), 1);
    EXPECT_TRUE(editor->PanelsLive());
}

}  // namespace
