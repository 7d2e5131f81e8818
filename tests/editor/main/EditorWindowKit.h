#pragma once
// The main editor in a headless window under an owner context over a settings file of the
// test's own, with the engine and the preview the test gives it: how the tests of the
// editor's pages, panels and presets bring it up and end it.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "editor/main/OrvexEditor.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"
#include "tests/support/ui/WidgetTestKit.h"

// Editor: OrvexEditor or a subclass that records what it is sent.
template <typename Editor = OrvexEditor>
class EditorWindowTest : public WidgetTest {
protected:
    void TearDown() override {
        CloseEditor();
        preview.reset();
        engine.reset();
        WidgetTest::TearDown();
    }

    // The settings as the file holds them for the "Editor" context, as on any start after
    // the first: no welcome panel over the window.
    void StoreEditorSettings(PMessage settings = PMessage()) {
        settings.AddInt32("welcome_msg_shown", 1);
        file.AddMessage("Editor", &settings);
    }
    // An engine at the rate with the default sound.
    SoundManager* StartDefaultEngine(int32_t rate = 44100) {
        engine = std::make_unique<SoundManager>(1);
        engine->SetSampleRate(rate);
        engine->CreateDefaultSound();
        return engine.get();
    }
    // The engine and the preview of this test, for the editor.
    EditorServices Services() const {
        EditorServices services;
        services.engine = engine.get();
        services.preview = preview.get();
        return services;
    }
    // A window of that size and the editor in all of it, under an owner of that name over
    // the file. inWindow runs once the window exists, before the owner reads the file.
    Editor* OpenEditor(const EditorServices& services, const char* ownerName, int32_t width,
                       int32_t height, const std::function<void()>& inWindow = nullptr) {
        Window(width, height);
        if (inWindow) inWindow();
        owner = std::make_unique<Context>(&file, ownerName, false);
        editor = new Editor(owner.get(), services, &window());
        editor->BuildEditorWindow(width, height);
        return editor;
    }
    // The editor and its owner gone, as a quit ends them; the file, the engine and the
    // preview stay.
    void CloseEditor() {
        delete editor;
        editor = nullptr;
        owner.reset();
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }

    PMessage file;
    // Made by the test when it wants them; they go after the editor.
    std::unique_ptr<SoundManager> engine;
    std::unique_ptr<SoundPreviewManager> preview;
    std::unique_ptr<Context> owner;
    Editor* editor = nullptr;
};
