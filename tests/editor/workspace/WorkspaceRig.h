#pragma once
// A workspace in a headless window over a sound of a sound manager, with an editor that
// answers 'DelP' as the main editor does, runs its jobs at once and keeps module presets in
// a folder of the test's; and helpers that build graphs through the sound's own editing
// operations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/attributes/Object.h"
#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ui/WidgetTestKit.h"

class TestEditor : public EditorContext {
public:
    EditorSettings& Settings() override { return settings; }
    UIWindowBase* Window() const override { return window; }
    SoundManager* Engine() const override { return nullptr; }
    Object* PreferenceOwner() override { return &owner; }
    bool SendToEditor(PMessage* message) override {
        sent.push_back(message->what);
        void* box = nullptr;
        if (message->what == FourCC("DelP") && workspace != nullptr &&
            message->FindPointer("uiprocessor", &box) == 0)
            workspace->RemoveModule(static_cast<UIPartialProcessor*>(box));
        return true;
    }
    bool FilterWindowMessage(PMessage*) override { return true; }
    bool StartEditorJob(std::function<void(EditorContext&)> job, int32_t) override {
        job(*this);
        return true;
    }
    // The test's editor outlives what it hands out.
    EditorReach Reach() override {
        return [](const std::function<void()>& call) {
            call();
            return true;
        };
    }
    ProcessorPresetDB* ProcessorPresets() const override { return store; }

    Object owner;
    EditorSettings settings{&owner};
    UIWindowBase* window = nullptr;
    UIWorkspace* workspace = nullptr;
    // Module presets in a folder of the test's; a store without a folder fails to save.
    TestFolder folder;
    ProcessorPresetDB presets{PString(folder.Path().c_str())};
    ProcessorPresetDB failing{PString()};
    ProcessorPresetDB* store = &presets;
    std::vector<uint32_t> sent;
};

class WorkspaceTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        headless = &Window(1200, 800);
        editor.window = headless;
        // Placed where the rebuild puts it, so that tests can tell positions.
        editor.settings.autoCenter = 0;
    }
    void TearDown() override {
        workspace = nullptr;
        WidgetTest::TearDown();
    }
    // Runs the window's animations (the zoom) until none is left, a step per period.
    int RunAnimations(int most = 500) {
        int steps = 0;
        while (headless->CountAnimations() > 0 && steps < most) {
            Advance(UIWindowBase::kAnimationPeriod);
            headless->LockWindow();
            headless->RunAnimations();
            headless->UnlockWindow();
            ++steps;
        }
        return steps;
    }

    // The workspace over the rig's sound, filling the window.
    UIWorkspace& Show() {
        workspace = new UIWorkspace(nullptr, &editor);
        editor.workspace = workspace;
        Place(workspace, PRect(0, 0, 1200, 800));
        workspace->SetSound(rig.sound);
        return *workspace;
    }

public:
    PartialProcessor* Make(int32_t type) { return PartialProcessor::CreateByType(type); }
    // A new processor linked between before and after through the sound's own operation.
    PartialProcessor* Link(int32_t type, PartialProcessor* before, PartialProcessor* after) {
        PartialProcessor* p = Make(type);
        EXPECT_TRUE(rig.sound->InsertProcessorBetween(p, before, after));
        return p;
    }
    UIPartialProcessor* Box(PartialProcessor* p) { return workspace->BoxOf(p); }
    // Removes the box's module as the workspace window's looper handles 'DelP' (with its
    // lock held); it is then gone from the workspace and from after upstream in the graph.
    void RemoveAsTheLooperDoes(UIPartialProcessor* box, PartialProcessor* upstream) {
        const size_t before = workspace->Modules().size();
        const PartialProcessor* removed = box->processor;
        ASSERT_TRUE(headless->LockWindow());
        workspace->RemoveModule(box);
        headless->UnlockWindow();
        EXPECT_EQ(workspace->Modules().size(), before - 1);
        EXPECT_EQ(workspace->BoxOf(removed), nullptr);
        EXPECT_EQ(rig.sound->FindNextProcessor(upstream), nullptr);
    }

public:
    HeadlessWindow* headless = nullptr;
    SoundRig rig;
    TestEditor editor;
    UIWorkspace* workspace = nullptr;
};

// Type ids of the processors the tests build with.
enum TestTypes : int32_t {
    kWaveforms = 21,
    kAdderId = 2,
    kSplitterId = 3,
    kEnvelope = 4,
    kFilterId = 5,
    kTremoloId = 6,
    kDetuneId = 19,
    kGainId = 20,
    kNoiseId = 23,
};
