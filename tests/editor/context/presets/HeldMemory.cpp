// What the preset store counts its listed presets to hold, against what the allocator has
// handed out for them: the count (without the browser's rows, which the store does not
// make) never falls below it, nor exceeds it by more than the allocator's own bytes per
// block that the count adds. The sanitizers' allocators report the bytes asked for, without
// those; glibc's reports its blocks whole, so the count comes within 10 % of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/context/presets/PresetDB.h"
#include "tests/editor/context/presets/PresetBankFiles.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/PeakMemory.h"

using namespace presettest;

namespace {

// The bytes asked for under the sanitizers: a small block's header of 16 bytes is counted
// but not seen.
constexpr double kMostOver = kAllocatorCountsHeaders ? 1.10 : 1.30;
constexpr double kLeastOver = 0.90;

std::string Pattern(int32_t bytes) {
    std::string text(static_cast<size_t>(bytes), '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
    return text;
}

// A record as the program writes it: every key.
void AppendPreset(PBuffer& dest, int32_t n, const std::string& note, const std::string& sound) {
    const std::string name = "Preset " + std::to_string(n);
    AppendRecord(dest,
                 {Text("name", name.c_str()), ULongLong("id", 0x900000000ull + n), Long("flgs", 8),
                  ULong("inst", 0x400), ULongLong("tags", 0x2000), Text("auth", "Ann"),
                  Text("note", note.c_str()), Long("vers", 0x154)},
                 sound);
}

struct Folder {
    const char* what;
    int32_t banks;
    int32_t presetsPerBank;
    int32_t noteBytes;
    int32_t soundBytes;
    bool zeros;
};

const Folder kFolders[] = {
    {"a bank of small records", 1, 20000, 0, 4, false},
    {"presets with notes and sounds", 1, 2000, 1000, 2000, false},
    {"banks of one sound of zeros each", 3, 1, 0, 8 << 20, true},
};

}  // namespace

TEST(HeldMemory, TheStoresCountIsWhatItsPresetsHold) {
    for (const Folder& folder : kFolders) {
        SCOPED_TRACE(folder.what);
        const std::string root = PresetsRoot() + "/" + folder.what;
        const std::string note = Pattern(folder.noteBytes);
        const std::string sound = folder.zeros
                                      ? std::string(static_cast<size_t>(folder.soundBytes), '\0')
                                      : Pattern(folder.soundBytes);
        for (int32_t b = 0; b < folder.banks; ++b) {
            PBuffer payload;
            for (int32_t n = 0; n < folder.presetsPerBank; ++n)
                AppendPreset(payload, b * folder.presetsPerBank + n, note, sound);
            PBuffer bank;
            AppendContainer(bank, payload);
            WriteFile(root + "/Bank " + std::to_string(b) + ".vorl", bank);
        }
        // Every preset listed: the count is weighed, not the allowances.
        PresetDB::Allowances allowances;
        allowances.bankMemoryBytes = int64_t{1} << 30;
        allowances.storeBytes = int64_t{1} << 30;
        const int64_t before = AllocatedBytes();
        PresetDB db(root.c_str(), allowances);
        const int64_t held = AllocatedBytes() - before;
        const int32_t listed = db.Presets().CountItems();
        ASSERT_EQ(listed, folder.banks * folder.presetsPerBank) << db.RefusalMessage().String();
        const int64_t counted = db.HeldBytes() - listed * PresetDB::kBrowserRowBytes;
        RecordProperty(std::string(folder.what) + " counted/held",
                       std::to_string(static_cast<double>(counted) / static_cast<double>(held)));
        EXPECT_GE(static_cast<double>(counted), kLeastOver * static_cast<double>(held))
            << counted << " counted, " << held << " held";
        EXPECT_LE(static_cast<double>(counted), kMostOver * static_cast<double>(held))
            << counted << " counted, " << held << " held";
    }
}

namespace {

// ThreadSanitizer keeps four bytes of shadow beside each byte the program touches, and
// AddressSanitizer one beside eight (with blocks it has freed kept a while): what the
// store holds shows in the peak that many times over.
#if defined(__SANITIZE_THREAD__)
constexpr double kPeakPerByte = 5.0;
#elif defined(__SANITIZE_ADDRESS__)
constexpr double kPeakPerByte = 1.25;
#else
constexpr double kPeakPerByte = 1.0;
#endif

}  // namespace

// Banks each of one large sound of zeros, packed: reading them peaks at about what the
// store then holds. A sound copied out of the buffer it was unpacked into was held twice
// for a moment, and the last bank's pair raised the peak by twice its sound.
TEST(HeldMemory, ReadingPackedSoundsPeaksAtWhatTheStoreHolds) {
    constexpr int32_t kBanks = 3;
    constexpr int32_t kSoundBytes = 8 << 20;
    const std::string root = PresetsRoot() + "/packed sounds";
    const std::string sound(static_cast<size_t>(kSoundBytes), '\0');
    for (int32_t b = 0; b < kBanks; ++b) {
        PBuffer payload;
        AppendPreset(payload, b, "", sound);
        PBuffer bank;
        AppendContainer(bank, payload);
        WriteFile(root + "/Bank " + std::to_string(b) + ".vorl", bank);
    }
    const double peak = ChildPeakMiB([&] {
        PresetDB db(root.c_str());
        if (db.Presets().CountItems() != kBanks) _exit(1);
    });
    ASSERT_GE(peak, 0) << "the child did not list every preset";
    const double heldMiB = double{kBanks} * kSoundBytes / (1 << 20);
    RecordProperty("peak_MiB", std::to_string(peak));
    EXPECT_LT(peak, (1.15 * heldMiB + 2.0) * kPeakPerByte)
        << "the store holds " << heldMiB << " MiB";
}
