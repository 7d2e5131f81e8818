// What the preset browser's rows hold, against what the preset store counts for each preset
// it lists (PresetDB::kBrowserRowBytes): counted at less, the rows would take the program
// past the store's allowance; counted at more, the store would list fewer presets than its
// allowance has room for. The count comes within 10 % of what the allocator has handed out
// for the rows (the sanitizers' allocators leave out the blocks' headers the count adds).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/editor/main/PresetBrowserKit.h"
#include "tests/support/AllocatedBytes.h"

namespace {

constexpr int32_t kPresets = 2000;
constexpr double kMostOver = kAllocatorCountsHeaders ? 1.10 : 1.30;
constexpr double kLeastOver = 0.90;

class PresetRowMemory : public PresetBrowserTest {
protected:
    // A bank of the user's own presets in a top-level folder, each a name and a few bytes
    // of sound, as a large bank of small presets is.
    void WriteBank(const char* folderName, int32_t count) {
        PresetDB writer("");
        PBuffer records;
        for (int32_t i = 0; i < count; ++i) {
            SynthPreset preset;
            preset.name = PString::Format("Small %d", static_cast<int>(i + 1));
            preset.author = "Ann";
            preset.id = writer.NewPresetId();
            preset.flags = kPresetUser;
            preset.soundData.WriteInt32(i);
            writer.WriteRecord(&preset, records, false);
        }
        const std::string folder = RootPath() + "/" + folderName;
        std::filesystem::create_directories(folder);
        PBuffer bank;
        records.Compress(bank, PresetDB::kBankContainerTag);
        ASSERT_EQ(bank.SaveToFile((folder + "/Small.vorl").c_str()), 0);
    }
};

TEST_F(PresetRowMemory, TheStoreCountsWhatARowHolds) {
    WriteBank("Local Presets", kPresets);
    WriteBank("Few", 1);
    presets = std::make_unique<PresetDB>(PString(RootPath().c_str()));
    // The user's own presets have a cloud beside the star while sharing is on.
    for (const int32_t online : {0, 1}) {
        SCOPED_TRACE(online != 0 ? "a star and a cloud" : "a star");
        PMessage settings;
        settings.AddInt32("load_online_presets", online);
        Build(settings);
        // From the one row of a small folder to the rows of the bank, laid out in the window.
        editor->Browser().SetupPresetsBrowser(Path("Few"));
        Layout();
        ASSERT_EQ(ListedPresets().size(), 1u);
        const int64_t before = AllocatedBytes();
        editor->Browser().SetupPresetsBrowser(Path("Local Presets"));
        Layout();
        const int64_t held = AllocatedBytes() - before;
        ASSERT_EQ(ListedPresets().size(), static_cast<size_t>(kPresets));
        auto* row = dynamic_cast<UIOptionsListItem*>(RowWith(Browser().presetList, "Small 1"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ((row->Options() & UI_OPTIONS_CLOUD) != 0, online != 0);
        EXPECT_EQ(row->CountChildren(), 0) << "no button made before the pointer comes";
        const double each = static_cast<double>(held) / (kPresets - 1);
        RecordProperty(online != 0 ? "bytes per row with a cloud" : "bytes per row",
                       std::to_string(each));
        const auto counted = static_cast<double>(PresetDB::kBrowserRowBytes);
        EXPECT_GE(counted, kLeastOver * each) << each << " bytes held per row";
        EXPECT_LE(counted, kMostOver * each) << each << " bytes held per row";
        EndEditor();
    }
}

}  // namespace
