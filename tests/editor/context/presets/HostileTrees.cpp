// Preset folders as anyone may leave them: links back into the tree, folders nested past
// the limit, huge and bomb-like banks, a relative root, names too long for a file. A new
// store scans each: it ends, lists every preset once and names what it left out. How long
// the worst of them take and how much memory they need is measured in bench/PresetStore.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "editor/context/presets/PresetDB.h"
#include "tests/editor/context/presets/PresetBankFiles.h"

using namespace presettest;
namespace fs = std::filesystem;

// Comparisons of texts are counted while a scan runs: collecting authors must not compare
// each new name with every name before it. This definition stands in for the C library's
// in this test program (calls from every layer linked into it reach it).
namespace {
std::atomic<bool> gCountComparisons{false};
std::atomic<int64_t> gComparisons{0};
}  // namespace

extern "C" int strcmp(const char* a, const char* b) noexcept {
    if (gCountComparisons.load(std::memory_order_relaxed)) ++gComparisons;
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

void PrintTo(PresetDB::Refused why, std::ostream* out) {
    static const char* const kNames[] = {"read already",      "too deep",   "bank too large",
                                         "unpacks too large", "store full", "lists too much"};
    *out << kNames[static_cast<int>(why)];
}

namespace {

using Refused = PresetDB::Refused;

// A bank of one container around a record of that name and sound.
PBuffer Bank(const std::string& name, const std::string& sound = "") {
    PBuffer payload;
    AppendRecord(payload, {Text("name", name.c_str())}, sound);
    PBuffer bank;
    AppendContainer(bank, payload);
    return bank;
}

// Written plainly: the store's own saving waits for the disk on every file.
void Put(const std::string& path, const PBuffer& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data), bytes.position);
}

void Link(const std::string& target, const std::string& link) {
    fs::create_directories(fs::path(link).parent_path());
    fs::create_directory_symlink(target, link);
}

// A bank whose first bytes are a good bank and the rest a hole of zeros up to the length.
void PutSparse(const std::string& path, const std::string& name, int64_t length) {
    Put(path, Bank(name));
    fs::resize_file(path, static_cast<uintmax_t>(length));
}

// A container around a record whose sound is that many zero bytes: a few kilobytes that
// unpack to the whole sound.
PBuffer Bomb(int32_t soundBytes) {
    PBuffer payload;
    AppendRecord(payload, {Text("name", "Bomb")});
    // The record's sound length is patched in, and its zeros follow.
    const int32_t soundLengthAt = 8;
    std::memcpy(payload.data + soundLengthAt, &soundBytes, sizeof(soundBytes));
    payload.WriteBytes(nullptr, soundBytes);
    PBuffer bank;
    EXPECT_EQ(payload.Compress(bank, PresetDB::kBankContainerTag), 0);
    return bank;
}

// Names of the listed presets, sorted, duplicates kept.
std::vector<std::string> Listed(const PresetDB& db) {
    std::vector<std::string> names = Names(db);
    std::sort(names.begin(), names.end());
    return names;
}

// The refusals as (path below the case's folder, why).
std::vector<std::pair<std::string, Refused>> RefusedBelow(const PresetDB& db,
                                                          const std::string& base) {
    std::vector<std::pair<std::string, Refused>> refused;
    for (const PresetDB::Refusal& refusal : db.Refusals()) {
        std::string path = refusal.path.String();
        if (path.rfind(base + "/", 0) == 0) path = path.substr(base.size() + 1);
        refused.emplace_back(path, refusal.why);
    }
    return refused;
}

struct TreeCase {
    const char* what;
    // Builds the tree in root ("<base>/Presets"); outside ("<base>/Outside") lies beside it.
    std::function<void(const std::string& root, const std::string& outside)> build;
    std::vector<std::string> listed;
    std::vector<std::pair<std::string, Refused>> refused;
};

std::string Deep(int levels) {
    std::string path;
    for (int level = 1; level <= levels; ++level) path += "/L" + std::to_string(level);
    return path;
}

const int64_t kBankAllowance = PresetDB::Allowances().bankBytes;

}  // namespace

TEST(HostileTrees, EveryTreeIsReadOnceAndWhatIsLeftOutIsNamed) {
    const TreeCase cases[] = {
        {"a link to its own folder",
         [](const std::string& root, const std::string&) {
             Put(root + "/A/a.vorl", Bank("A"));
             Link(root + "/A", root + "/A/Self");
         },
         {"A"},
         {{"Presets/A/Self", Refused::kFolderReadAlready}}},
        {"a link to the root from below",
         [](const std::string& root, const std::string&) {
             Put(root + "/r.vorl", Bank("Root"));
             Put(root + "/A/B/b.vorl", Bank("B"));
             Link(root, root + "/A/B/Up");
         },
         {"B", "Root"},
         {{"Presets/A/B/Up", Refused::kFolderReadAlready}}},
        // Without the check these three lead round 3^12 times.
        {"three links to the parent",
         [](const std::string& root, const std::string&) {
             Put(root + "/A/a.vorl", Bank("A"));
             for (const char* link : {"/A/L1", "/A/L2", "/A/L3"}) Link(root, root + link);
         },
         {"A"},
         {{"Presets/A/L1", Refused::kFolderReadAlready},
          {"Presets/A/L2", Refused::kFolderReadAlready},
          {"Presets/A/L3", Refused::kFolderReadAlready}}},
        {"two links to one folder outside",
         [](const std::string& root, const std::string& outside) {
             Put(outside + "/Shared/s.vorl", Bank("Shared"));
             Link(outside + "/Shared", root + "/Mine");
             Link(outside + "/Shared", root + "/Yours");
         },
         {"Shared"},
         {{"Presets/Yours", Refused::kFolderReadAlready}}},
        {"nesting at the limit and past it",
         [](const std::string& root, const std::string&) {
             Put(root + Deep(12) + "/deep.vorl", Bank("Twelve"));
             Put(root + Deep(13) + "/deeper.vorl", Bank("Thirteen"));
         },
         {"Twelve"},
         {{"Presets" + Deep(13), Refused::kFolderTooDeep}}},
        {"a sparse bank of 2^31-1 bytes",
         [](const std::string& root, const std::string&) {
             PutSparse(root + "/Huge.vorl", "Huge", INT32_MAX);
             Put(root + "/Small.vorl", Bank("Small"));
         },
         {"Small"},
         {{"Presets/Huge.vorl", Refused::kBankTooLarge}}},
        {"a bank one byte over its allowance, and one within it",
         [](const std::string& root, const std::string&) {
             PutSparse(root + "/Over.vorl", "Over", kBankAllowance + 1);
             // The container it starts with must fit too.
             PutSparse(root + "/Within.vorl", "Within", kBankAllowance - 4096);
         },
         {"Within"},
         {{"Presets/Over.vorl", Refused::kBankTooLarge}}},
        {"a container that unpacks past the allowance, and twenty in one bank",
         [](const std::string& root, const std::string&) {
             const PBuffer bomb = Bomb(static_cast<int32_t>(kBankAllowance));
             Put(root + "/Bomb.vorl", bomb);
             PBuffer twenty;
             for (int i = 0; i < 20; ++i) twenty.Append(bomb);
             Put(root + "/Twenty.vorl", twenty);
             // What follows a refused container is not read: the parse ends there.
             PBuffer then = bomb;
             then.Append(Bank("After"));
             Put(root + "/Then.vorl", then);
             Put(root + "/Fine.vorl", Bank("Fine"));
         },
         {"Fine"},
         {{"Presets/Bomb.vorl", Refused::kBankUnpacksTooLarge},
          {"Presets/Then.vorl", Refused::kBankUnpacksTooLarge},
          {"Presets/Twenty.vorl", Refused::kBankUnpacksTooLarge}}},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base =
            TestFolder::OfCurrentTest().Path() + "/" + std::to_string(&c - cases);
        const std::string root = base + "/Presets";
        fs::create_directories(root);
        c.build(root, base + "/Outside");
        PresetDB db(root.c_str());
        EXPECT_EQ(Listed(db), c.listed);
        EXPECT_EQ(RefusedBelow(db, base), c.refused);
        EXPECT_EQ(db.RefusedCount(), static_cast<int32_t>(c.refused.size()));
        // One message names them all.
        const std::string message = Unwrapped(db.RefusalMessage());
        for (const auto& [path, why] : c.refused) {
            EXPECT_NE(message.find(base + "/" + path), std::string::npos) << message;
        }
        EXPECT_EQ(message.empty(), c.refused.empty());
    }
}

// The store's allowance over every bank: the banks read first fill it with what their
// presets hold, the rest are refused and named in one message, the first few by path.
TEST(HostileTrees, BanksBeyondTheStoresAllowanceAreCountedInOneMessage) {
    const std::string root = PresetsRoot();
    // Sounds that do not compress, so each bank takes about 10 KiB.
    std::string sound(10000, '\0');
    uint32_t state = 1;
    for (char& byte : sound) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    const int kBanks = 30;
    for (int i = 0; i < kBanks; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d", i);
        Put(root + "/" + name + ".vorl", Bank(name, sound));
    }
    PresetDB::Allowances allowances;
    allowances.bankBytes = 64 << 10;
    allowances.storeBytes = 5 * (32 << 10);
    PresetDB db(root.c_str(), allowances);
    const int32_t listed = db.Presets().CountItems();
    ASSERT_GT(listed, 0);
    // Every preset holds as much as the next: as many fit as the allowance takes.
    const int64_t each = PresetDB::MemoryOf(*db.Presets().ItemAt(0));
    EXPECT_GT(each, 10000);
    EXPECT_EQ(listed, allowances.storeBytes / each);
    EXPECT_EQ(db.RefusedCount(), kBanks - listed);
    for (const PresetDB::Refusal& refusal : db.Refusals())
        EXPECT_EQ(refusal.why, Refused::kStoreFull);
    const std::string message = Unwrapped(db.RefusalMessage());
    EXPECT_EQ(message.rfind("Some presets were not read:", 0), 0u) << message;
    ASSERT_FALSE(db.Refusals().empty());
    EXPECT_NE(message.find(db.Refusals().front().path.String()), std::string::npos);
    EXPECT_EQ(message.find(db.Refusals().back().path.String()), std::string::npos);
    EXPECT_NE(message.find("and " + std::to_string(kBanks - listed - PresetDB::kMaxNamedRefusals) +
                           " more"),
              std::string::npos)
        << message;
    // Every preset was read whole or not at all.
    for (const SynthPreset* preset : db.Presets()) EXPECT_EQ(SoundText(preset), sound);
}

// A bank of tiny records compresses to a few bytes each: what each listed preset holds
// counts against the bank's allowance, the presets before the limit stay listed, and the
// message names the bank, why the rest was left out and how many were listed.
TEST(HostileTrees, ABankOfTinyRecordsIsBoundedByWhatItsPresetsHold) {
    const std::string root = PresetsRoot();
    PresetDB::Allowances allowances;
    allowances.bankMemoryBytes = 1 << 20;
    PBuffer tiny;
    for (int i = 0; i < 4000; ++i)
        AppendRecord(tiny, {Text("name", ("T" + std::to_string(i)).c_str())});
    PBuffer bank;
    AppendContainer(bank, tiny);
    ASSERT_LT(bank.position, 32 << 10) << "the whole bank is a few kilobytes";
    Put(root + "/Tiny.vorl", bank);
    Put(root + "/Other.vorl", Bank("Other"));
    PresetDB db(root.c_str(), allowances);
    const std::vector<std::string> names = Names(db);
    EXPECT_NE(std::find(names.begin(), names.end(), "Other"), names.end());
    int64_t held = 0;
    int64_t most = 0;
    for (const SynthPreset* preset : db.Presets()) {
        if (preset->name == "Other") continue;
        held += PresetDB::MemoryOf(*preset);
        most = std::max(most, PresetDB::MemoryOf(*preset));
    }
    const int32_t fromTiny = db.Presets().CountItems() - 1;
    EXPECT_GT(fromTiny, 100);
    EXPECT_LT(fromTiny, 4000);
    EXPECT_LE(held, allowances.bankMemoryBytes);
    EXPECT_GT(held + most, allowances.bankMemoryBytes) << "the next one did not fit";
    ASSERT_EQ(db.RefusedCount(), 1);
    EXPECT_EQ(db.Refusals().front().why, Refused::kBankListsTooMuch);
    EXPECT_EQ(db.Refusals().front().listed, fromTiny);
    const std::string message = Unwrapped(db.RefusalMessage());
    EXPECT_EQ(message,
              "Some presets were not read:\n" + root +
                  "/Tiny.vorl\n(a bank whose presets take over 1 MiB in memory, the first " +
                  std::to_string(fromTiny) + " listed, the rest not read)")
        << message;
    // Set on lines the window shows whole.
    const std::string shown = db.RefusalMessage().String();
    size_t start = 0;
    while (start <= shown.size()) {
        size_t end = shown.find('\n', start);
        if (end == std::string::npos) end = shown.size();
        EXPECT_LE(end - start, 64u) << shown.substr(start, end - start);
        start = end + 1;
    }
}

// A data folder given relative to the current folder: its sub-folders are read too.
TEST(HostileTrees, ARelativeRootReadsItsSubFolders) {
    const std::string base = TestFolder::OfCurrentTest().Path();
    Put(base + "/Presets/Top.vorl", Bank("Top"));
    Put(base + "/Presets/Sub/Below.vorl", Bank("Below"));
    const fs::path was = fs::current_path();
    fs::current_path(base + "/Presets/Sub");
    {
        PresetDB db("../../Presets/");
        EXPECT_EQ(Listed(db), (std::vector<std::string>{"Below", "Top"}));
        EXPECT_TRUE(db.RootPath() == (base + "/Presets").c_str());
        const SynthPreset* below = Named(db, "Below");
        ASSERT_NE(below, nullptr);
        EXPECT_EQ(below->folder->parent, db.RootNode());
        // Saved presets land in the folder the root names, and are found there again.
        SynthPreset record;
        record.name = "Saved";
        EXPECT_EQ(db.SavePreset(&record, "", nullptr), 0);
    }
    fs::current_path(was);
    EXPECT_TRUE(fs::exists(base + "/Presets/Local Presets/Saved.vorl"));
}

// Names of any length save, into a file name cut between characters; a copy whose file
// cannot be written is not listed.
TEST(HostileTrees, OverlongNamesSaveAndUnwrittenCopiesAreNotListed) {
    const std::string root = PresetsRoot();
    std::string umlauts;
    for (int i = 0; i < 150; ++i) umlauts += "\xC3\xBC";  // 300 bytes of two-byte letters
    const std::string names[] = {std::string(300, 'x'), std::string(1000, 'y'), umlauts};
    {
        PresetDB db(root.c_str());
        for (const std::string& name : names) {
            SynthPreset record;
            record.name = name.c_str();
            EXPECT_EQ(db.SavePreset(&record, "", nullptr), 0) << name.size();
            const std::string file = record.fileName.String();
            EXPECT_LE(file.size(),
                      PresetDB::kMaxBankNameBytes + std::strlen(PresetDB::kBankExtension));
            // Cut between characters: the leaf is still whole UTF-8.
            EXPECT_EQ(file.find("\xC3."), std::string::npos);
        }
        // A folder whose name is too long for the file system: nothing is written there,
        // so nothing is listed there.
        SynthPreset record;
        record.name = "Lost";
        EXPECT_EQ(db.SavePreset(&record, (root + "/" + std::string(300, 'f')).c_str(), nullptr),
                  -1);
        EXPECT_EQ(Named(db, "Lost"), nullptr);
        EXPECT_EQ(db.Presets().CountItems(), 3);
    }
    PresetDB db(root.c_str());
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listed(db), expected);
}

// Collecting the authors of many presets, each with a name of its own, compares about as
// many texts as collecting one name many times: no search through every name before.
TEST(HostileTrees, CollectingDistinctAuthorsComparesNoMoreThanOneAuthor) {
    const int kPresets = 3000;
    auto comparisons = [&](bool distinct) {
        const std::string root =
            TestFolder::OfCurrentTest().Path() + (distinct ? "/Distinct" : "/Same");
        PBuffer records;
        for (int i = 0; i < kPresets; ++i) {
            const std::string author = distinct ? "Author " + std::to_string(i) : "Author";
            AppendRecord(records, {Text("name", "Preset"), Text("auth", author.c_str())});
        }
        Put(root + "/Many.vorl", records);
        gComparisons = 0;
        gCountComparisons = true;
        PresetDB db(root.c_str());
        gCountComparisons = false;
        EXPECT_EQ(db.Presets().CountItems(), kPresets);
        EXPECT_EQ(db.Authors().CountItems(), distinct ? kPresets : 1);
        return gComparisons.load();
    };
    const int64_t same = comparisons(false);
    const int64_t distinct = comparisons(true);
    if (same == 0) GTEST_SKIP() << "this build compares texts without calling strcmp";
    // A search through the list makes about kPresets * kPresets / 2 more.
    EXPECT_LT(distinct, same + 2 * kPresets) << same;
}
