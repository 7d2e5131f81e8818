// The preset browser on the Presets page: the type, attribute and author lists filter the
// presets, the search field finds names, the folder rows count what passes, the view
// options show and hide the columns, and each preset row carries the switches it may.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/editor/main/PresetBrowserKit.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/UIButton.h"

namespace {

// Ten presets in "Local Presets" (two of them in a sub-folder), three of them pads.
const std::vector<StoredPreset> kTen = {
    {"Local Presets", "Warm PAD 2", kPad, kAnalog | kSaw, "Ann"},
    {"Local Presets", "Glass Pad", kPad, kSoft, "Ann"},
    {"Local Presets", "Deep Bass", kBass, kAnalog | kSaw, "Bob"},
    {"Local Presets", "Sub Bass", kBass, kAnalog, "Bob"},
    {"Local Presets", "Saw Lead", kLead, kSaw, "Bob"},
    {"Local Presets", "Soft Lead", kLead, kSoft, "Ann"},
    {"Local Presets", "Plain", 0, 0, "Ann"},
    {"Local Presets", "Other", 0, kSoft, "Cy"},
    {"Local Presets/More", "Dark Pad", kPad, kAnalog, "Cy"},
    {"Local Presets/More", "Reese Bass", kBass, kSaw, "Cy"},
    {"Online Presets", "Shared One", kLead, 0, "Dee"},
    {"Banks", "Factory One", kLead, 0, PresetDB::kFactoryAuthor},
};

// Each test starts from the same twelve stored presets: SetUp stores them before the test body
// calls Build, so the editor finds them when it first fills its lists. A test that needs
// particular settings hands them to Build. Counts such as 10, 4 or 2 in the tests are derived from
// kTen, so a change to one of its rows shifts several expectations at once.
class PresetBrowser : public PresetBrowserTest {
protected:
    // The base fixture has to be set up first, since Store works on what it prepares.
    void SetUp() override {
        PresetBrowserTest::SetUp();
        Store(kTen);
    }
    // Takes its argument by value so it can sort a copy. Comparing sorted lists leaves the
    // browser's row order out of the tests, yet a preset listed twice still fails because
    // duplicates are kept.
    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PresetBrowser, OpensOnTheLocalPresetsWithTheirFoldersAndBanks) {
    Build();
    EXPECT_EQ(Browser().shownFolder, Path("Local Presets"));
    // Ten of the twelve: "Shared One" and "Factory One" lie in other top-level folders. "Dark Pad"
    // and "Reese Bass" come from the sub-folder "More".
    EXPECT_EQ(Sorted(ListedPresets()),
              Sorted({"Dark Pad", "Deep Bass", "Glass Pad", "Other", "Plain", "Reese Bass",
                      "Saw Lead", "Soft Lead", "Sub Bass", "Warm PAD 2"}));
    // The sub-folder's presets lie under its row.
    UIListItem* more = RowWith(Browser().presetList, "More");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->CountChildItems(), 2);
    // Banks: the top-level folders, "Local Presets" and "Online Presets" first.
    UIList* banks = Browser().banksList;
    // "Local Presets", "Online Presets" and "Banks". "More" has no row here until the folder
    // option is switched on.
    ASSERT_EQ(banks->CountItems(), 3);
    // Searched for with find because a row's text also holds an icon, markup and counts around the
    // folder name.
    EXPECT_NE(
        std::string(static_cast<UIStringItem*>(banks->ItemAt(0))->Text()).find("Local Presets"),
        std::string::npos);
    EXPECT_NE(
        std::string(static_cast<UIStringItem*>(banks->ItemAt(1))->Text()).find("Online Presets"),
        std::string::npos);
}

// The longest names of the filter columns ("Arpeggiated", "Physical Instrument", the
// factory author) keep a gap from the columns' scroll bars, at every font size.
TEST_F(PresetBrowser, TheLongestNamesKeepClearOfTheScrollBars) {
    // One pass at the plain font size and one with 4 added. The size is set before Build so that
    // the columns are laid out with it.
    for (int32_t delta : {0, 4}) {
        SCOPED_TRACE(delta);
        PFontEngine::Instance()->SetButtonSizeOffset(0);
        PFontEngine::Instance()->SetScale(1, delta);
        Build();
        const float line = PFontEngine::Instance()->LineHeight();
        PFontEngine* fonts = PFontEngine::Instance();
        PFont* bold = fonts->SystemBoldFont();
        for (UIList* list : {Browser().typeList, Browser().tagList, Browser().authorList}) {
            for (int32_t i = 0; i < list->CountItems(); ++i) {
                auto* row = dynamic_cast<UIStringItem*>(list->ItemAt(i));
                ASSERT_NE(row, nullptr);
                std::string name = row->Text();
                // Drops the 3 characters in front and the 4 behind: "[m]Bass[/m]" has 11, so 4 are
                // kept from index 3, giving "Bass". This relies on each row of these three lists
                // being exactly one marked-up name.
                name = name.substr(3, name.size() - 7);  // inside "[m]" "[/m]"
                uint32_t width = 0;
                fonts->StringWidth(name.c_str(), &width, nullptr, bold);
                // The text's right end plus a quarter of a line height must still fit inside the
                // list's frame.
                EXPECT_LE(row->ContentX() + static_cast<float>(width) + line / 4,
                          list->Frame().right)
                    << name;
            }
        }
        // Pairs with the SystemBoldFont call made in this pass.
        fonts->ReleaseFont(bold);
        // Ends this pass's editor so that the next one can be built at the other font size.
        EndEditor();
    }
}

TEST_F(PresetBrowser, ATypeShowsOnlyItsPresetsAndClickingItAgainShowsAll) {
    Build();
    UIList* types = Browser().typeList;
    Click(types, RowWith(types, "[m]Bass[/m]"));
    Click(types, RowWith(types, "[m]Pad[/m]"));
    // Exactly kPad, not kBass | kPad: choosing a second type replaces the first, unlike the
    // attribute list, where choices add up.
    EXPECT_EQ(Browser().typeFilter, kPad);
    EXPECT_EQ(Sorted(ListedPresets()), Sorted({"Dark Pad", "Glass Pad", "Warm PAD 2"}));
    // The chosen row again: deselected, every type.
    Click(types, RowWith(types, "[m]Pad[/m]"));
    EXPECT_EQ(Browser().typeFilter, 0u);
    EXPECT_EQ(types->CountSelected(), 0);
    // A filter of 0 lets everything through, including "Plain" and "Other", which have no type at
    // all.
    EXPECT_EQ(ListedPresets().size(), 10u);
    // The empty area clears the type too.
    Click(types, RowWith(types, "[m]Lead[/m]"));
    // "Saw Lead" and "Soft Lead". The other two leads are outside the shown folder.
    EXPECT_EQ(ListedPresets().size(), 2u);
    ClickEmpty(types);
    EXPECT_EQ(Browser().typeFilter, 0u);
    EXPECT_EQ(ListedPresets().size(), 10u);
}

TEST_F(PresetBrowser, TagsNeedEveryChosenOneAndTheEmptyAreaClearsThem) {
    Build();
    UIList* tags = Browser().tagList;
    Click(tags, RowWith(tags, "[m]Analog[/m]"));
    Click(tags, RowWith(tags, "[m]Saw[/m]"));
    EXPECT_EQ(Browser().tagFilter, kAnalog | kSaw);
    EXPECT_EQ(tags->CountSelected(), 2);
    // Four presets are analog and four are saw, but just these two carry both bits. Matching any
    // chosen bit would list six.
    EXPECT_EQ(Sorted(ListedPresets()), Sorted({"Deep Bass", "Warm PAD 2"}));
    // A chosen tag clicked again goes alone.
    Click(tags, RowWith(tags, "[m]Analog[/m]"));
    EXPECT_EQ(Browser().tagFilter, kSaw);
    EXPECT_EQ(tags->CountSelected(), 1);
    // With saw alone left: "Warm PAD 2", "Deep Bass", "Saw Lead" and "Reese Bass".
    EXPECT_EQ(ListedPresets().size(), 4u);
    // Chosen again so that two attributes are selected when the empty area is clicked, which shows
    // that one click clears them all.
    Click(tags, RowWith(tags, "[m]Analog[/m]"));
    ClickEmpty(tags);
    EXPECT_EQ(Browser().tagFilter, 0u);
    EXPECT_EQ(tags->CountSelected(), 0);
    EXPECT_EQ(ListedPresets().size(), 10u);
}

TEST_F(PresetBrowser, AnAuthorAndTheSearchTextFilterToo) {
    Build();
    UIList* authors = Browser().authorList;
    Click(authors, RowWith(authors, "[m]Cy[/m]"));
    // The author filter reaches into the sub-folder too: two of these three lie in "More".
    EXPECT_EQ(Sorted(ListedPresets()), Sorted({"Dark Pad", "Other", "Reese Bass"}));
    Click(authors, RowWith(authors, "[m]Cy[/m]"));
    EXPECT_EQ(Browser().authorFilter, PString(""));

    // Any case finds any case.
    UITextControl* search = Browser().searchField;
    search->SetText("pad");
    // The test runs the change handler itself after setting the text, so the filter is applied
    // before the next check.
    search->RunChangeHandler();
    EXPECT_EQ(Sorted(ListedPresets()), Sorted({"Dark Pad", "Glass Pad", "Warm PAD 2"}));
    search->SetText("");
    search->RunChangeHandler();
    EXPECT_EQ(ListedPresets().size(), 10u);
}

TEST_F(PresetBrowser, FolderRowsCountWhatPassesAndTheOnlineFolderShowsACloud) {
    Build();
    UIList* banks = Browser().banksList;
    // Finds the row afresh on each call, as filtering may have replaced it. A missing row gives an
    // empty string, so the comparison fails instead of a null pointer being read.
    auto text = [&](const char* folder) {
        UIListItem* row = RowWith(banks, folder);
        return row != nullptr ? std::string(static_cast<UIStringItem*>(row)->Text()) : "";
    };
    // The counts are passing presets over all presets, with sub-folders included: eight directly
    // in the folder plus two in "More".
    EXPECT_EQ(text("Local Presets"), "['fold'] [m]Local Presets[/m] (10/10)");
    EXPECT_EQ(text("Online Presets"), "['clou'] [m]Online Presets[/m] (1/1)");
    Click(Browser().typeList, RowWith(Browser().typeList, "[m]Pad[/m]"));
    EXPECT_EQ(text("Local Presets"), "['fold'] [m]Local Presets[/m] (3/10)");
    // A folder with nothing left to show keeps its row and reads 0 of 1, as "Shared One" is a
    // lead.
    EXPECT_EQ(text("Online Presets"), "['clou'] [m]Online Presets[/m] (0/1)");
    // The sub-folder's row in the preset list counts as well.
    auto* more = dynamic_cast<UINodeListItem*>(RowWith(Browser().presetList, "More"));
    ASSERT_NE(more, nullptr);
    // "Dark Pad" passes the type filter and "Reese Bass" does not.
    EXPECT_EQ(std::string(more->Text()), "['fold'] [m]More[/m] (1/2)");
}

TEST_F(PresetBrowser, AFolderClickShowsThatFolder) {
    Build();
    UIList* banks = Browser().banksList;
    Click(banks, RowWith(banks, "Banks"));
    // The folder is shown from a job of its own; the test waits for it.
    for (int i = 0; i < 2000 && Browser().shownFolder != Path("Banks"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above gives up after 2000 sleeps of at least 1 ms, so a folder that never appears
    // fails here instead of hanging the test.
    EXPECT_EQ(Browser().shownFolder, Path("Banks"));
    EXPECT_EQ(ListedPresets(), std::vector<std::string>{"Factory One"});
}

TEST_F(PresetBrowser, TheViewOptionsHideColumnsAndListSubFolders) {
    Build();
    // The options are opened by a direct call rather than a click, so the test holds the window
    // lock around it.
    ASSERT_TRUE(window().LockWindow());
    editor->ShowBrowserOptions(Browser().optionsButton);
    window().UnlockWindow();
    // Searches each of the window's layers for a control by name and gives null if there is none,
    // which the callers assert on before use.
    auto control = [&](const char* name) -> UIUniversalController* {
        for (int i = 0; i < window().CountLayers(); ++i) {
            for (auto* c : ElementsOfType<UIUniversalController>(window().LayerAt(i)->element))
                if (c->Name() == PString(name)) return c;
        }
        return nullptr;
    };
    UIUniversalController* authors = control("Show Authors");
    ASSERT_NE(authors, nullptr);
    EXPECT_EQ(authors->GetValue(), 1);
    EXPECT_FALSE(Browser().columns[2]->IsHidden());
    authors->ChooseValue(0);
    EXPECT_TRUE(Browser().columns[2]->IsHidden());
    // With authors hidden and sub-folders not listed, 3 remains; the setting changes together with
    // the column.
    EXPECT_EQ(editor->Settings().presetBrowserShowLists, 3);
    EXPECT_FALSE(Browser().columns[0]->IsHidden());

    UIUniversalController* folders = control("Show Folders In 'Banks'");
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->GetValue(), 0);
    EXPECT_EQ(Browser().banksList->CountItems(), 3);
    folders->ChooseValue(1);
    // The three top-level folders plus "More".
    EXPECT_EQ(Browser().banksList->CountItems(), 4);
    EXPECT_NE(RowWith(Browser().banksList, "[m]More[/m]"), nullptr);
    authors->ChooseValue(1);
    EXPECT_FALSE(Browser().columns[2]->IsHidden());
    // Two options came on since this read 3, sub-folders and authors, and together they add 12: 3
    // + 12 = 15.
    EXPECT_EQ(editor->Settings().presetBrowserShowLists, 15);
}

TEST_F(PresetBrowser, AColumnSwitchedOffStaysHiddenAtTheNextStart) {
    PMessage settings;
    // Passed in before the editor starts, so the columns must take their state from the stored
    // setting. The value 1 leaves just the first column visible.
    settings.AddInt32("preset_browser_show_lists", 1);
    Build(settings);
    EXPECT_FALSE(Browser().columns[0]->IsHidden());
    EXPECT_TRUE(Browser().columns[1]->IsHidden());
    EXPECT_TRUE(Browser().columns[2]->IsHidden());
}

TEST_F(PresetBrowser, OnlyTheUsersOwnPresetsCanBeSharedAndOnlyWhileOnlineIsOn) {
    struct Case {
        int32_t online;
        const char* folder;
        const char* preset;
        bool share;
    };
    // The first case meets both conditions. Each of the others breaks one: a preset by the factory
    // author, then online presets switched off.
    const Case cases[] = {{1, "Local Presets", "Plain", true},
                          {1, "Banks", "Factory One", false},
                          {0, "Local Presets", "Plain", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        PMessage settings;
        settings.AddInt32("load_online_presets", c.online);
        Build(settings);
        // Called directly, so the row can be looked up at once, without the wait that a click on a
        // folder needs.
        editor->Browser().SetupPresetsBrowser(Path(c.folder));
        auto* row = dynamic_cast<UIOptionsListItem*>(RowWith(Browser().presetList, c.preset));
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row->StarButton(), nullptr);
        // A preset that may not be shared has no such button at all, so its pointer is null. The
        // star is there in all three cases.
        EXPECT_EQ(row->ClupButton() != nullptr, c.share);
        EndEditor();
    }
}

TEST_F(PresetBrowser, TheSwitchesMarkThePresetInMemory) {
    Build();
    auto* row = dynamic_cast<UIOptionsListItem*>(RowWith(Browser().presetList, "Plain"));
    ASSERT_NE(row, nullptr);
    // The entry in the preset database itself, so the flag checks below see what the buttons
    // change.
    SynthPreset* plain = presets->FindPresetInFolder(Path("Local Presets").String(), "Plain");
    ASSERT_NE(plain, nullptr);
    Press(row->StarButton());
    EXPECT_EQ(plain->flags & kPresetFavourite, kPresetFavourite);
    Press(row->ClupButton());
    EXPECT_EQ(plain->flags & kPresetShared, kPresetShared);
    // A second press takes the mark off again. The shared flag is a separate bit and stays set, as
    // the states after the rebuild show.
    Press(row->StarButton());
    EXPECT_EQ(plain->flags & kPresetFavourite, 0u);
    // A rebuild shows them as they are.
    editor->RefilterPresets();
    // The row is looked up again because refiltering rebuilds the list; the earlier pointer must
    // not be used after it.
    row = dynamic_cast<UIOptionsListItem*>(RowWith(Browser().presetList, "Plain"));
    EXPECT_EQ(row->StarButton()->GetState(), 0);
    EXPECT_EQ(row->ClupButton()->GetState(), 1);
}

TEST_F(PresetBrowser, ASelectedPresetSelectsItsTypeTagsAndAuthor) {
    Build();
    UIList* list = Browser().presetList;
    Click(list, RowWith(list, "Deep Bass"));
    EXPECT_EQ(presets->CurrentPreset()->name, PString("Deep Bass"));
    // "Deep Bass" is stored with one type, two attributes and Bob as author, hence 1, 2 and the
    // Bob row.
    ASSERT_EQ(Browser().typeList->CountSelected(), 1);
    EXPECT_NE(RowWith(Browser().typeList, "[m]Bass[/m]"), nullptr);
    EXPECT_TRUE(RowWith(Browser().typeList, "[m]Bass[/m]")->IsSelected());
    EXPECT_EQ(Browser().tagList->CountSelected(), 2);
    EXPECT_TRUE(RowWith(Browser().authorList, "[m]Bob[/m]")->IsSelected());
    // Selecting changes no filter.
    EXPECT_EQ(Browser().typeFilter, 0u);
    // Highlighting "Bass" here is not the same as clicking it, which would cut the list to three.
    EXPECT_EQ(ListedPresets().size(), 10u);
    // Folder rows are no presets.
    Click(list, RowWith(list, "More"));
    EXPECT_EQ(presets->CurrentPreset()->name, PString("Deep Bass"));
}

TEST_F(PresetBrowser, DrawsTheBrowserAndItsPopUps) {
    UseTheme();
    // The folder icons are icons in the rows' texts, drawn as the program draws them.
    InstallIconsInTextLayouts();
    PMessage settings;
    settings.AddInt32("preset_browser_show_lists", 15);
    Build(settings);
    window().ShowWindow();
    // Leaves four presets: "Warm PAD 2", "Deep Bass", "Sub Bass" and "Dark Pad". Both presets
    // marked below are among them.
    Click(Browser().tagList, RowWith(Browser().tagList, "[m]Analog[/m]"));
    UIList* list = Browser().presetList;
    SynthPreset* sub = presets->FindPresetInFolder(Path("Local Presets").String(), "Sub Bass");
    sub->flags |= kPresetFavourite | kPresetShared;
    presets->FindPresetInFolder(Path("Local Presets").String(), "Deep Bass")->flags |=
        kPresetFavourite;
    // The flags were set straight on the presets, past the buttons, so the rows have to be made
    // anew to show them.
    editor->RefilterPresets();
    Click(list, RowWith(list, "Deep Bass"));
    // Layout runs before drawing, so the picture and the size checks below use up-to-date frames.
    Layout();
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "PresetBrowser"));
    // Every column shows its rows: none is squeezed to nothing.
    for (UIList* l : {Browser().typeList, Browser().tagList, Browser().authorList,
                      Browser().banksList, Browser().presetList}) {
        EXPECT_GT(l->Frame().Width(), 60) << l->Name();
        EXPECT_GT(l->Frame().Height(), 100) << l->Name();
    }
    // Opens the preset's pop-up as a secondary click on its row would, with the row given by its
    // index in the list.
    editor->ShowPresetDialog(list, UI_LIST_BIT_SECONDARY_CLICKED, nullptr,
                             list->IndexOf(RowWith(list, "Deep Bass")));
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "PresetBrowserInfo"));
    // Closes the preset's pop-up so that the next picture shows the options without it.
    window().CloseAllLayers();
    ASSERT_TRUE(window().LockWindow());
    editor->ShowBrowserOptions(Browser().optionsButton);
    window().UnlockWindow();
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "PresetBrowserOptions"));
    // Takes the icon source out of the text layouts again so that it does not carry over into
    // later tests.
    SetTextLayoutIconSource(nullptr);
}

}  // namespace
