#pragma once
// The main editor in a headless window over an engine of its own and a module-preset store
// kept in memory, for the tests of preset generation and mutation. The process-wide random
// generator starts from a fixed state in every test.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PMessage.h"
#include "base/system/Random.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/main/GenerationPanel.h"
#include "editor/main/OrvexEditor.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/LayerTexts.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"
#include "ui/widgets/UIString.h"

class GenerationTest : public EditorWindowTest<> {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        Reseed();
    }
    // The generator back at the start of the test's sequence.
    static void Reseed() {
        const RandomState seed{0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull};
        SetRandomState(&seed);
    }

    // The editor at a low rate (the generator renders eight seconds each time); settings
    // of the "Editor" context before it starts.
    OrvexEditor* Build(PMessage settings = PMessage(), int32_t rate = 8000) {
        InstallIconsInTextLayouts();
        UseTheme();
        engine = std::make_unique<SoundManager>(1);
        engine->SetSampleRate(rate);
        engine->CreateBasicSound();
        settings.AddInt32("load_online_presets", 0);
        StoreEditorSettings(settings);
        EditorServices services = Services();
        services.processorPresets = &modules;
        OpenEditor(services, "app", 1200, 800);
        editor->BeginNewRecord();
        EXPECT_TRUE(window().Draw());
        return editor;
    }
    Sound* sound() {
        SoundChannel* channel = engine->FindChannel(0);
        return channel != nullptr ? channel->sound : nullptr;
    }
    std::vector<PartialProcessor*> Processors() {
        std::vector<PartialProcessor*> all;
        if (Sound* s = sound())
            s->ForEachProcessor([&all](PartialProcessor* p) { all.push_back(p); });
        return all;
    }

    // Every word of that type given the bits; every other word keeps its own.
    void SetWord(int32_t type, uint32_t bits) {
        editor->Generation().UpdateGenerationOptions();
        for (int32_t& word : editor->Settings().generationOptions)
            if ((word & 0xFFFF) == type) word = static_cast<int32_t>(bits | type);
    }
    // Only the listed types allowed, each with the given bits besides "allowed".
    void AllowOnly(const std::vector<int32_t>& types, uint32_t bits) {
        editor->Generation().UpdateGenerationOptions();
        for (int32_t& word : editor->Settings().generationOptions) {
            const int32_t type = word & 0xFFFF;
            const bool listed = std::find(types.begin(), types.end(), type) != types.end();
            auto w = static_cast<uint32_t>(word) & ~(0x7u << 29);
            if (listed) w |= (1u << 31) | bits;
            word = static_cast<int32_t>(w);
        }
    }

    // A module preset of the processor's state, for its type.
    void StorePreset(PartialProcessor& processor, const char* name) {
        PBuffer state;
        processor.FlattenSpecific(state);
        modules.SaveProcessorPreset(PartialProcessor::GetTypeName(processor.typeId), name, "Test",
                                    state);
    }

    // Every text shown in the window's layers.
    // Whether a text shown in the window's layers holds the text.
    bool LayersShow(const std::string& text) { return LayersShowText(window(), text); }
    void CloseLayers() {
        ASSERT_TRUE(window().LockWindow());
        window().CloseAllLayers();
        window().UnlockWindow();
    }
    UIElement* TopLayer() {
        const int n = window().CountLayers();
        return n > 0 ? window().LayerAt(n - 1)->element : nullptr;
    }
    // A click on the button as the pointer gives it, under the window lock: a push button
    // acts at the release, the others at the press.
    void Press(UIButton* button, int modifiers = 0) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(window().LockWindow());
        const PPoint at = button->Frame().Center();
        button->MouseDown(at, 1, 1, modifiers);
        if ((button->GetButtonFlags() & kButtonPush) != 0) button->MouseUp(at);
        window().UnlockWindow();
    }
    template <typename T>
    static T* Labelled(UIElement* tree, const std::string& label) {
        for (T* element : ElementsOfType<T>(tree))
            if (label == element->GetLabel()) return element;
        return nullptr;
    }

    ProcessorPresetDB modules{PString()};
};
