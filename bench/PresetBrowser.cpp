// The main editor's preset browser over 5,000 presets in 50 folders below "Local Presets"
// (100 each), in a headless window: refiltering and rebuilding the preset list as a key
// typed into the search field does (a text that most names hold, one that few hold), with
// the filter cleared (every row), and a type chosen in the instrument-type list.
#include "editor/main/PresetBrowser.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/OrvexEditor.h"
#include "platform/Folders.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/lists/UIList.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 50;
constexpr int kPresetsPerFolder = 100;
const char* const kWords[] = {"Warm", "Glass", "Dark", "Bright", "Soft", "Saw", "Bell", "Deep"};
const char* const kKinds[] = {"Pad", "Lead", "Bass", "Keys", "Pluck", "Drone", "Arp"};
constexpr uint32_t kTypes[] = {0x1000, 0x400, 0x2, 0x200, 0x8000, 0x40, 0x1};

// The banks, written once and kept for later runs.
const std::string& Root() {
    static const std::string root = [] {
        std::string path = platform::TempFolder() + "/vorl-bench-browser/Presets";
        // A run before left them complete: the last folder has all its banks.
        const fs::path last = path + "/Local Presets/Folder 49";
        if (fs::is_directory(last) && std::distance(fs::directory_iterator(last),
                                                    fs::directory_iterator()) == kPresetsPerFolder)
            return path;
        fs::remove_all(path);
        fs::create_directories(path);
        PresetDB writer{PString(path.c_str())};
        for (int f = 0; f < kFolders; ++f) {
            char folder[64];
            std::snprintf(folder, sizeof folder, "/Local Presets/Folder %02d", f);
            for (int i = 0; i < kPresetsPerFolder; ++i) {
                const int n = f * kPresetsPerFolder + i;
                SynthPreset record;
                char name[64];
                std::snprintf(name, sizeof name, "%s %s %04d", kWords[n % 8], kKinds[n % 7], n);
                record.name = name;
                record.instrumentType = kTypes[n % 7];
                record.tags = uint64_t{1} << (n % 29);
                record.author = n % 3 == 0 ? "Ann" : "Bob";
                record.flags = kPresetUser;
                record.id = writer.NewPresetId();
                writer.SavePreset(&record, PString((path + folder).c_str()), nullptr);
            }
        }
        return path;
    }();
    return root;
}

struct Browser {
    HeadlessWindow window{1400, 900};
    PMessage file;
    std::unique_ptr<Context> owner;
    std::unique_ptr<PresetDB> presets;
    std::unique_ptr<OrvexEditor> editor;

    Browser() {
        static const bool environment = [] {
            PFontEngine::AcquireInstance();
            PFontEngine::Instance()->LoadBuiltInFaces();
            PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
            UIColorManager::AcquireInstance(nullptr, "Dark");
            return true;
        }();
        (void)environment;
        presets = std::make_unique<PresetDB>(PString(Root().c_str()));
        PMessage settings;
        settings.AddInt32("welcome_msg_shown", 1);
        file.AddMessage("Editor", &settings);
        owner = std::make_unique<Context>(&file, "app", false);
        EditorServices services;
        services.presets = presets.get();
        editor = std::make_unique<OrvexEditor>(owner.get(), services, &window);
        editor->BuildEditorWindow(1400, 900);
        editor->SelectPage(OrvexEditor::kPagePresets);
        Layout();
    }
    ~Browser() {
        editor.reset();
        owner.reset();
    }
    void Layout() {
        if (!window.LockWindow()) return;
        window.PerformPendingLayouts();
        window.UnlockWindow();
    }
    int32_t Rows() const { return editor->Browser().State().presetList->CountItems(); }
};

// Each step refilters, rebuilds the rows and lays the page out again.
void Search(benchmark::State& state, const char* a, const char* b) {
    Browser browser;
    bool flip = false;
    for (auto _ : state) {
        browser.editor->Browser().State().searchText = flip ? a : b;
        flip = !flip;
        browser.editor->RefilterPresets();
        browser.Layout();
    }
    state.counters["rows"] = browser.Rows();
}

void BM_SearchMostMatch(benchmark::State& state) {
    // Every name holds an "a" but the "Deep ..." and "Soft ..." ones hold an "e" or "o".
    Search(state, "a", "e");
}
BENCHMARK(BM_SearchMostMatch)->Unit(benchmark::kMillisecond);

void BM_SearchFewMatch(benchmark::State& state) {
    Search(state, "0042", "0043");
}
BENCHMARK(BM_SearchFewMatch)->Unit(benchmark::kMillisecond);

void BM_RebuildAllRows(benchmark::State& state) {
    Browser browser;
    for (auto _ : state) {
        browser.editor->RefilterPresets();
        browser.Layout();
    }
    state.counters["rows"] = browser.Rows();
}
BENCHMARK(BM_RebuildAllRows)->Unit(benchmark::kMillisecond);

void BM_ChooseType(benchmark::State& state) {
    Browser browser;
    UIList* types = browser.editor->Browser().State().typeList;
    for (auto _ : state) {
        // Pad, then the same row again (all types).
        types->ClickItem(types->ItemAt(12), false, true, false, false);
        browser.Layout();
        types->ClickItem(types->ItemAt(12), false, true, false, false);
        browser.Layout();
    }
    state.counters["rows"] = browser.Rows();
}
BENCHMARK(BM_ChooseType)->Unit(benchmark::kMillisecond);

}  // namespace
