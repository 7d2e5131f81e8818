#pragma once
// The main editor in a headless window over a preset store of its own folder, for the
// tests of the preset browser and of loading, saving and deleting presets.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/PresetBrowser.h"
#include "editor/main/UINodeListItem.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/LayerTexts.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIOptionsListItem.h"

// A preset the store is given before the editor starts.
struct StoredPreset {
    const char* folder;  // below the root
    const char* name;
    uint32_t type;
    uint64_t tags;
    const char* author;
};

class PresetBrowserTest : public EditorWindowTest<> {
protected:
    void TearDown() override {
        EndEditor();
        presets.reset();
        engine.reset();
        PFontEngine::Instance()->SetScale(1, 0);
        EditorWindowTest::TearDown();
    }

    // Ends the editor as a quit does; the store stays.
    void EndEditor() {
        StopRendering();
        CloseEditor();
        file = PMessage();
    }

    std::string RootPath() const { return folder.Path() + "/Presets"; }
    PString Path(const char* below) const { return PString((RootPath() + "/" + below).c_str()); }

    // Writes the presets as bank files (with the sound when one is given), then opens the
    // store over them as a start does.
    void Store(const std::vector<StoredPreset>& stored, Sound* sound = nullptr) {
        {
            PresetDB writer{PString(RootPath().c_str())};
            for (const StoredPreset& s : stored) {
                SynthPreset record;
                record.name = s.name;
                record.instrumentType = s.type;
                record.tags = s.tags;
                record.author = s.author;
                record.flags = kPresetUser;
                record.id = writer.NewPresetId();
                if (sound != nullptr) sound->Flatten(record.soundData);
                uint64_t id = 0;
                ASSERT_EQ(writer.SavePreset(&record, Path(s.folder), &id), 0) << s.name;
            }
        }
        presets = std::make_unique<PresetDB>(PString(RootPath().c_str()));
    }

    // The editor in its window; settings of the "Editor" context before it starts.
    OrvexEditor* Build(PMessage settings = PMessage()) {
        StoreEditorSettings(settings);
        EditorServices services = Services();
        services.machineIdentifier = 0xABC;
        services.presets = presets.get();
        OpenEditor(services, "app", 1200, 700);
        // As an owner with no state to restore starts.
        editor->AfterPresetLoaded();
        editor->SelectPage(OrvexEditor::kPagePresets);
        Layout();
        return editor;
    }
    void Layout() {
        ASSERT_TRUE(window().LockWindow());
        window().PerformPendingLayouts();
        window().UnlockWindow();
    }

    // An engine with one basic sound, rendered on a thread of its own from here on.
    Sound* StartEngine() {
        engine = std::make_unique<SoundManager>(1);
        engine->SetSampleRate(44100);
        return engine->CreateBasicSound();
    }
    void StartRendering() {
        stop_ = false;
        render_ = std::thread([this] {
            std::vector<float> out(2 * 128);
            for (uint64_t position = 0; !stop_.load(); position += 128) {
                engine->RenderBlock(position, 128, out.data());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    void StopRendering() {
        stop_ = true;
        if (render_.joinable()) render_.join();
    }

    PresetBrowserState& Browser() { return editor->Browser().State(); }

    // The row of the list whose text holds the text, or null.
    static UIListItem* RowWith(UIList* list, const char* text) {
        for (int32_t i = 0; i < list->CountItems(); ++i) {
            UIListItem* row = list->ItemAt(i);
            const char* shown = nullptr;
            if (auto* s = dynamic_cast<UIStringItem*>(row)) shown = s->Text();
            if (auto* o = dynamic_cast<UIOptionsListItem*>(row)) shown = o->Text();
            if (shown != nullptr && std::string(shown).find(text) != std::string::npos) return row;
        }
        return nullptr;
    }
    // The names of the preset rows, in list order.
    std::vector<std::string> ListedPresets() {
        std::vector<std::string> names;
        UIList* list = Browser().presetList;
        for (int32_t i = 0; list != nullptr && i < list->CountItems(); ++i) {
            auto* row = dynamic_cast<UIOptionsListItem*>(list->ItemAt(i));
            if (row == nullptr) continue;
            std::string text = row->Text();
            names.push_back(text.substr(3, text.size() - 7));  // inside "[b]" "[/b]"
        }
        return names;
    }
    // A click on a row as the list reports it at once.
    static void Click(UIList* list, UIListItem* row) {
        ASSERT_NE(row, nullptr);
        list->ClickItem(row, false, true, false, false);
    }
    // A press and release on the button, as the pointer makes them.
    static void Press(UIButton* button) {
        ASSERT_NE(button, nullptr);
        const PPoint at = button->Frame().Center();
        button->MouseDown(at, 1, 1, 0);
        button->MouseUp(at);
    }
    // A press on the list below its rows.
    static void ClickEmpty(UIList* list) {
        const PRect f = list->Frame();
        list->MouseDown(PPoint(f.left + 4, f.bottom - 2), 1, 1, 0);
    }
    // Whether a text shown in the window's layers holds the text.
    bool LayersShow(const std::string& text) { return LayersShowText(window(), text); }

    TestFolder folder;
    std::unique_ptr<PresetDB> presets;

private:
    std::thread render_;
    std::atomic<bool> stop_{false};
};

// Instrument types and tags by their bits.
constexpr uint32_t kBass = 0x2, kPad = 0x1000, kLead = 0x400;
constexpr uint64_t kAnalog = 0x2, kSaw = 0x2000, kSoft = 0x400000;
