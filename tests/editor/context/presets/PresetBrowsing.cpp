// What the preset browser is given: presets sorted by name, folders in their order, the
// filter's hidden presets and per-folder counts, the visible presets of a folder and the
// info text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/context/presets/PresetDB.h"
#include "tests/editor/context/presets/PresetBankFiles.h"

using namespace presettest;

namespace {

// One bank file to write, holding a single record that has no identifier, stored flags or sound.
struct Bank {
    const char* folder;  // below the root; "" for the root itself
    const char* name;
    uint32_t instrument;
    uint64_t tags;
    const char* author;
};

void WriteBanks(const std::string& root, std::initializer_list<Bank> banks) {
    // The number runs on through all folders, so no two banks of one call share a file name, even
    // when they go to the same folder.
    int n = 0;
    for (const Bank& b : banks) {
        PBuffer payload;
        AppendRecord(payload, {Text("name", b.name), ULong("inst", b.instrument),
                               ULongLong("tags", b.tags), Text("auth", b.author)});
        PBuffer bank;
        AppendContainer(bank, payload);
        // An empty folder string puts the bank straight into the root; WriteFile() creates any
        // other folder, nested ones such as "Pads/Dark" included.
        std::string folder = *b.folder ? root + "/" + b.folder : root;
        WriteFile(folder + "/" + std::to_string(n++) + ".vorl", bank);
    }
}

// Gives the direct children only, in the order the node holds them; deeper folders are not
// visited.
std::vector<std::string> Leaves(const PresetNode* node) {
    std::vector<std::string> leaves;
    for (const PresetNode* child : node->children) leaves.emplace_back(child->Leaf().String());
    return leaves;
}

}  // namespace

TEST(PresetBrowsing, PresetsSortByNameAndFoldersByTheirOrder) {
    const std::string root = PresetsRoot();
    // Folders are read in byte order of their names ("Alpha", "Local Presets", "Online
    // Presets", "Zeta"), and names equal but for case keep that order.
    WriteBanks(root, {{"Zeta", "Banana", 0, 0, "first"},
                      {"Online Presets", "apple", 0, 0, ""},
                      {"Local Presets", "banana", 0, 0, "second"},
                      {"Alpha", "BANANA", 0, 0, "third"},
                      {"alpha", "[bracket", 0, 0, ""},
                      {"", "~tilde", 0, 0, ""},
                      {"", "Zulu", 0, 0, ""}});
    PresetDB db(root.c_str());
    // Letters fold to upper case: "[" and "~" sort among the other bytes after 'Z'.
    EXPECT_EQ(Names(db), (std::vector<std::string>{"apple", "BANANA", "banana", "Banana", "Zulu",
                                                   "[bracket", "~tilde"}));
    std::vector<std::string> authors;
    for (const SynthPreset* preset : db.Presets()) {
        if (preset->name.EqualsNoCase("banana")) authors.emplace_back(preset->author.String());
    }
    // The three names compare equal, so the order of reading shows through: "Alpha" holds the
    // third, "Local Presets" the second and "Zeta" the first.
    EXPECT_EQ(authors, (std::vector<std::string>{"third", "second", "first"}));
    // The local and online folders lead whatever their names; the rest follow in byte order, which
    // puts "alpha" after "Zeta".
    EXPECT_EQ(Leaves(db.RootNode()), (std::vector<std::string>{"Local Presets", "Online Presets",
                                                               "Alpha", "Zeta", "alpha"}));
    // A new name is listed in its place at once.
    SynthPreset record;
    record.name = "Mango";
    ASSERT_EQ(db.SavePreset(&record, (root + "/Zeta").c_str(), nullptr), 0);
    // Index 4 lies after "apple" and the three bananas and before "Zulu", with no reload in
    // between.
    EXPECT_EQ(Names(db)[4], "Mango");
}

TEST(PresetBrowsing, TheFilterHidesAndCountsPerFolder) {
    const std::string root = PresetsRoot();
    // The tag words overlap on purpose: of 0x1 | 0x20, "Cold Pad" and "Dark Pad" carry one bit
    // each, while "Warm Pad" and "Loose Pad" carry both.
    WriteBanks(root, {{"Pads", "Warm Pad", 0x1000, 0x1 | 0x20, "Ann"},
                      {"Pads", "Cold Pad", 0x1000, 0x1, "Bo"},
                      {"Pads/Dark", "Dark Pad", 0x1000, 0x20, "Ann"},
                      {"Leads", "Saw Lead", 0x400, 0x2000, "Ann"},
                      {"", "Loose Pad", 0x1000, 0x1 | 0x20 | 0x2000, "Cy"}});
    PresetDB db(root.c_str());
    // The nodes are looked up once and read again after each filter, so filtering must update
    // their counts in place.
    PresetNode* pads = db.FindNode((root + "/Pads").c_str());
    PresetNode* dark = db.FindNode((root + "/Pads/Dark").c_str());
    PresetNode* leads = db.FindNode((root + "/Leads").c_str());
    ASSERT_NE(pads, nullptr);
    ASSERT_NE(dark, nullptr);
    ASSERT_NE(leads, nullptr);

    // A zero or an empty string leaves that criterion out, and those given must all hold. In "all
    // together", tag 0x20 and "Ann" leave "Warm Pad" and "Dark Pad", and the text then drops the
    // first. A folder's count takes in its subfolders: with "ar", "Pads" has 2, one of them from
    // "Dark".
    struct Case {
        const char* what;
        uint32_t instrument;
        uint64_t tags;
        const char* author;
        const char* text;
        std::vector<std::string> visible;
        int32_t root, pads, dark, leads;
    } cases[] = {
        {"nothing",
         0,
         0,
         "",
         "",
         {"Cold Pad", "Dark Pad", "Loose Pad", "Saw Lead", "Warm Pad"},
         5,
         3,
         1,
         1},
        {"instrument", 0x400, 0, "", "", {"Saw Lead"}, 1, 0, 0, 1},
        {"every tag bit", 0, 0x1 | 0x20, "", "", {"Loose Pad", "Warm Pad"}, 2, 1, 0, 0},
        {"author exactly", 0, 0, "Ann", "", {"Dark Pad", "Saw Lead", "Warm Pad"}, 3, 2, 1, 1},
        {"author case counts", 0, 0, "ann", "", {}, 0, 0, 0, 0},
        {"text in any case",
         0,
         0,
         "",
         "pAD",
         {"Cold Pad", "Dark Pad", "Loose Pad", "Warm Pad"},
         4,
         3,
         1,
         0},
        {"text inside", 0, 0, "", "ar", {"Dark Pad", "Warm Pad"}, 2, 2, 1, 0},
        {"all together", 0x1000, 0x20, "Ann", "dark", {"Dark Pad"}, 1, 1, 1, 0},
        {"text longer than names", 0, 0, "", "Warm Pad and more", {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // One store serves all cases, so each call has to start afresh: "text in any case" follows
        // a filter that hid everything and must bring four presets back.
        db.ApplyFilter(c.instrument, c.tags, c.author, c.text);
        std::vector<std::string> visible;
        for (const SynthPreset* preset : db.Presets()) {
            // A filtered preset stays in Presets() with its hidden bit set, so a reader of the
            // list has to test the bit.
            if ((preset->flags & kPresetHidden) == 0) visible.emplace_back(preset->name.String());
        }
        EXPECT_EQ(visible, c.visible) << c.what;
        EXPECT_EQ(db.RootNode()->visibleCount, c.root) << c.what;
        EXPECT_EQ(pads->visibleCount, c.pads) << c.what;
        EXPECT_EQ(dark->visibleCount, c.dark) << c.what;
        EXPECT_EQ(leads->visibleCount, c.leads) << c.what;
        // Totals count every preset, whatever the filter.
        EXPECT_EQ(db.RootNode()->totalCount, 5) << c.what;
        EXPECT_EQ(pads->totalCount, 3) << c.what;
        EXPECT_EQ(dark->totalCount, 1) << c.what;
    }
}

TEST(PresetBrowsing, VisiblePresetsAreCollectedPerTopFolder) {
    const std::string root = PresetsRoot();
    WriteBanks(root, {{"Pads", "B Pad", 0, 0, ""},
                      {"Pads/Dark", "A Dark", 0, 0, ""},
                      {"Leads", "C Lead", 0, 0, ""},
                      {"", "D Loose", 0, 0, ""}});
    PresetDB db(root.c_str());
    PresetNode* pads = db.FindNode((root + "/Pads").c_str());
    auto collect = [&db](const PresetNode* top) {
        TList<SynthPreset*> out;
        db.CollectVisiblePresets(top, out);
        std::vector<std::string> names;
        for (const SynthPreset* preset : out) names.emplace_back(preset->name.String());
        return names;
    };
    // A folder gives the presets of its subfolders too, in the order of the whole list, so "A
    // Dark" comes before "B Pad" though it lies deeper.
    EXPECT_EQ(collect(pads), (std::vector<std::string>{"A Dark", "B Pad"}));
    // The root is the exception: it gives only the presets lying directly in it, not those of the
    // folders below.
    EXPECT_EQ(collect(db.RootNode()), std::vector<std::string>{"D Loose"});
    db.ApplyFilter(0, 0, "", "Pad");
    EXPECT_EQ(collect(pads), std::vector<std::string>{"B Pad"});
}

TEST(PresetBrowsing, TheInfoTextShowsTheRecordsFields) {
    PresetDB db("");
    // The new preset belongs to the caller, which is why the test deletes it at the end.
    SynthPreset* preset = db.NewPreset();
    preset->name = "Glass";
    preset->author = "Ann";
    preset->note = "Bright.";
    // Each hex digit is one part of the version: 0x154 is shown as v1.5.4.
    preset->version = 0x154;
    PString text = db.PresetInfoText(preset);
    // The creation time differs from run to run, so the expected text takes it from the preset,
    // and it is copied before the item is removed below.
    const std::string created = preset->metadata.FindDataItem("datetime")->AsPString().String();
    EXPECT_EQ(std::string(text.String()),
              "[b][*1.2]Glass[/*][/b]\n\n[b]Author:[/b]               [d1]Ann\n[b]Date:[/b] [t1]" +
                  created + "\n[b]Created with:[/b] [t1]v1.5.4\n[b]Notes:[/b] [t1]\nBright.");
    preset->metadata.RemoveDataItem("datetime");
    EXPECT_TRUE(db.PresetInfoText(preset).Contains("[b]Date:[/b] [t1]Not Available\n"));
    // Building the text twice has left the preset as it was.
    EXPECT_EQ(preset->flags, kPresetUser);
    EXPECT_TRUE(preset->name == "Glass");
    delete preset;
}
