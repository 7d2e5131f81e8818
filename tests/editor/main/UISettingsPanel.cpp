// The User Interface settings panel: the theme menu (default theme, import, export), the
// colour rows, the shape-property menus, the font sizes and the render driver.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/ThemeProperties.h"
#include "editor/main/UserInterfaceTab.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/ScriptedFileDialog.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/colors/UIColorControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/colors/UIThemes.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/dialogs/UIFileDialogBackend.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIMenuPanel.h"
#include "ui/widgets/UIMenuTracker.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/fields/UIMenuField.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"
#include "ui/widgets/lists/UIStringItem.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

// The low 16 bits tell the two kinds of theme entry apart in these tests: 0x0000 marks a colour,
// 0xFFFF a numeric property such as these two, whose value is a position in its menu.
constexpr uint32_t kScrollbarWidth = 0x84FFFF;
constexpr uint32_t kButtonShading = 0xB6FFFF;

// The records of a built-in theme: token to value.
std::map<uint32_t, uint32_t> ThemeRecords(const char* name) {
    // The map stays empty when no built-in theme has the name, so a caller has to check for that
    // before it trusts a lookup. A token that occurs twice in the image keeps its last value.
    std::map<uint32_t, uint32_t> records;
    for (const UIBuiltInTheme& theme : BuiltInThemes()) {
        if (std::strcmp(theme.name, name) != 0) continue;
        // The first four bytes are the image's magic and are skipped; after them come 8-byte
        // records. The bound drops a trailing piece shorter than a record: an image of 20 bytes
        // gives records at 4 and 12, one of 19 bytes only the record at 4.
        for (size_t at = 4; at + 8 <= theme.image.size(); at += 8) {
            uint32_t token = 0, value = 0;
            // Copied rather than read through a cast pointer, so the byte buffer needs no
            // alignment. The values are in the machine's own byte order, as ThemeImageOf writes
            // them.
            std::memcpy(&token, theme.image.data() + at, 4);
            std::memcpy(&value, theme.image.data() + at + 4, 4);
            records[token] = value;
        }
    }
    return records;
}

// A file that is missing or cannot be opened gives an empty vector, so comparing the result with a
// theme image fails without a separate check that the file exists.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held, and with no bytes still creates an empty file. The stream closes on
// return, so an import that follows reads the complete contents. The parent folder must exist
// already.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A colour table image of (token, value) records.
std::vector<uint8_t> ThemeImageOf(const std::vector<std::pair<uint32_t, uint32_t>>& records) {
    // The vector starts at the size of the magic, and each record then adds 8 bytes: one record
    // gives 12 bytes, two give 20.
    std::vector<uint8_t> bytes(4);
    const uint32_t magic = UIColorManager::kImageMagic;
    std::memcpy(bytes.data(), &magic, 4);
    for (const auto& [token, value] : records) {
        // An offset and not a pointer, because the resize may move the buffer; data() is asked for
        // again after it.
        const size_t at = bytes.size();
        bytes.resize(at + 8);
        std::memcpy(bytes.data() + at, &token, 4);
        std::memcpy(bytes.data() + at + 4, &value, 4);
    }
    return bytes;
}

// Looks for the code itself in the table. An entry that merely links to the token, holding it as
// its value, does not count.
bool HasToken(UIColorManager* colours, uint32_t token) {
    for (int i = 0; i < colours->CountTokens(); ++i) {
        uint32_t code = 0;
        colours->GetTokenAt(i, nullptr, &code);
        if (code == token) return true;
    }
    return false;
}

// The editor of a plug-in (no device tabs) with the dark theme, its data folder in a test
// folder, its file dialogs scripted, showing the User Interface tab.
class UISettingsPanelTest : public EditorWindowTest<> {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        UseTheme();
        // The text is copied at once, because the pointer from getenv need not survive the setenv
        // below. Whether the variable existed is kept separately, so that TearDown can tell an
        // unset variable from one set to an empty text.
        const char* old = std::getenv("VORL_DOCUMENTS_DIR");
        if (old != nullptr) oldDocuments_ = old;
        hadDocuments_ = old != nullptr;
        // Set before any test calls Build, so each editor opened here finds its theme folder below
        // the test folder and not in the user's own documents.
        setenv("VORL_DOCUMENTS_DIR", documents.Path().c_str(), 1);
        SetFileDialogBackend(script);
    }
    void TearDown() override {
        // The editor goes first, while the scripted dialogs and the test's documents folder are
        // still in place; only then are the backend and the environment put back.
        CloseEditor();
        SetFileDialogBackend(nullptr);
        if (hadDocuments_)
            setenv("VORL_DOCUMENTS_DIR", oldDocuments_.c_str(), 1);
        else
            unsetenv("VORL_DOCUMENTS_DIR");
        // The font engine is one instance for the whole process, and tests here open editors with
        // stored font and button sizes. Without the reset those sizes would carry over into the
        // next test's layout.
        PFontEngine::Instance()->SetScale(1, 0);
        PFontEngine::Instance()->SetButtonSizeOffset(0);
        EditorWindowTest::TearDown();
    }
    // stored: the editor's settings as the file holds them.
    void Build(PMessage stored = PMessage()) {
        // A test may call Build several times, once per case. The previous editor is closed and
        // its settings dropped first, so each editor starts from exactly the message passed in.
        // Pointers to rows or fields of the earlier editor are invalid afterwards.
        CloseEditor();
        file = PMessage();
        StoreEditorSettings(stored);
        EditorServices services;
        services.machineIdentifier = 0xABC;
        OpenEditor(services, "plugin", 1000, 700);
        editor->SelectPage(OrvexEditor::kPageSettings);
        UITabGroup* tabs = editor->SettingsTabs();
        // The tab is switched with the window locked, and the lock is released before the drawing
        // that follows. The tests keep this order throughout: change under the lock, unlock, then
        // draw.
        ASSERT_TRUE(window().LockWindow());
        tabs->SelectTab(tabs->IndexOfLabel("User Interface"), true);
        window().UnlockWindow();
        ASSERT_TRUE(window().Draw());
    }
    // The manager is shared and not owned by an editor. Entries set or added before Build
    // therefore show up in the rows, and they outlast a second Build.
    UIColorManager* colours() { return UIColorManager::Instance(); }
    // Fetched from the current editor on each call, so it stays right after Build has replaced the
    // editor.
    UIList* list() { return editor->UserInterface().Controls().list; }

    // The row whose user value is the tag, and its element; null when there is none.
    UIElement* RowElement(uint64_t tag) {
        // ItemAt returns null past the last row, which ends the loop. The first row with the tag
        // wins.
        for (int32_t i = 0; UIListItem* row = list()->ItemAt(i); ++i)
            if (row->UserValue() == tag) return row->Element();
        return nullptr;
    }
    // The rows carry the read code of their property as user value, not the plain token, hence the
    // conversion. The result is null both when the row is missing and when its element is no menu
    // field.
    UIMenuField* PropertyField(uint32_t code) {
        return dynamic_cast<UIMenuField*>(RowElement(ThemePropertyReadCode(code)));
    }
    UIColorControl* ColorRow(uint32_t token) {
        // The value of a colour row's control is the token it edits, not the colour it shows, so
        // two rows of the same colour are still told apart.
        for (UIColorControl* control : ElementsOfType<UIColorControl>(list()))
            if (control->GetValue() == token) return control;
        return nullptr;
    }
    // The positions of the ticked items.
    static std::vector<int> Ticks(UIMenuField* field) {
        // Gives a list and not a single position, so that a menu with no tick or with two fails
        // the comparison instead of passing by its first one.
        std::vector<int> ticked;
        UIPopUp* menu = field->GetMenu();
        for (int i = 0; i < menu->CountItems(); ++i)
            if (menu->ItemAt(i)->IsMarked()) ticked.push_back(i);
        return ticked;
    }
    // A press in the field's box with the item scripted as the user's choice.
    void Choose(UIMenuField* field, UIMenuItem* item) {
        // The choice is scripted before the press, since the press is what opens the menu, and it
        // is cleared afterwards so that a later press cannot pick the same item again.
        window().ScriptMenuChoice(item);
        float x = 0, y = 0, w = 0, h = 0;
        field->GetTextArea(&x, &y, &w, &h);
        const PRect f = field->Frame();
        ASSERT_TRUE(window().LockWindow());
        // The text area is relative to the field's frame, so both are added to get a window
        // position. With a frame at 100 and an area at 40 that is 60 wide, the press lands at 100
        // + 40 + 30 = 170.
        field->MouseDown(PPoint(f.left + x + w / 2, f.top + y + h / 2), 1, 1, 0);
        window().UnlockWindow();
        window().ScriptMenuChoice(nullptr);
    }
    void ChooseTheme(const char* label) {
        UIMenuField* menu = editor->UserInterface().Controls().themeMenu;
        ASSERT_NE(menu, nullptr);
        UIMenuItem* item = menu->GetMenu()->FindItemByLabel(label);
        ASSERT_NE(item, nullptr) << label;
        Choose(menu, item);
    }
    // Exports or imports with the path chosen in the dialog, and waits for it to be done.
    void Export(const std::string& path) {
        // The answer is queued before the menu item is chosen, because choosing it opens the
        // dialog. Without a queued answer the dialog counts as cancelled.
        script->Choose({path});
        ChooseTheme("Export...");
        ASSERT_NE(editor->UserInterface().Controls().exportPanel, nullptr);
        // The panel finishes on its own time, so the file and any error message can be checked
        // only after this wait.
        editor->UserInterface().Controls().exportPanel->WaitUntilDone();
    }
    void Import(const std::string& path) {
        script->Choose({path});
        ChooseTheme("Import...");
        ASSERT_NE(editor->UserInterface().Controls().importPanel, nullptr);
        editor->UserInterface().Controls().importPanel->WaitUntilDone();
    }
    // A text some layer shows.
    bool Shows(const char* text) {
        // Searches the window's layers, where messages appear, and not the panel itself. The whole
        // text must match, so a message has to be given with its path and punctuation.
        for (int32_t i = 0; i < window().CountLayers(); ++i)
            for (UIString* s : ElementsOfType<UIString>(window().LayerAt(i)->element))
                if (std::strcmp(s->Text(), text) == 0) return true;
        return false;
    }
    std::string ThemeFolder() const { return documents.Path() + "/Vorl/Themes"; }

    TestFolder documents;
    // Shared with the dialog system through SetFileDialogBackend and kept here too, so that a test
    // can queue answers and afterwards read which requests the editor made.
    std::shared_ptr<ScriptedFileDialog> script = std::make_shared<ScriptedFileDialog>();

private:
    // Holds a meaningful value only while hadDocuments_ is true.
    std::string oldDocuments_;
    bool hadDocuments_ = false;
};

TEST_F(UISettingsPanelTest, TheListHoldsItsFiveSectionsUnderHeadingsThatCannotBeSelected) {
    Build();
    std::vector<std::string> headings;
    // Walks the rows in list order, so the comparison below checks the order of the sections as
    // well as their names. Rows that are not plain text items are passed over.
    for (int32_t i = 0; UIListItem* row = list()->ItemAt(i); ++i) {
        auto* heading = dynamic_cast<UIStringItem*>(row);
        if (heading == nullptr) continue;
        headings.emplace_back(heading->Text());
        EXPECT_FALSE(heading->IsSelectable()) << heading->Text();
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Theme", "Colors", "Shapes And Other Properties",
                                                  "Font", "Rendering"}));
    // One colour row per colour entry, none for a numeric one.
    int colourEntries = 0;
    for (int i = 0; i < colours()->CountTokens(); ++i) {
        uint32_t token = 0;
        colours()->GetTokenAt(i, nullptr, &token);
        if ((token & 0xFFFF) == 0) {
            ++colourEntries;
            EXPECT_NE(ColorRow(token), nullptr) << std::hex << token;
        }
    }
    // The loop has found a row for each colour entry; the equal count now rules out doubled rows
    // and rows without an entry.
    EXPECT_EQ(static_cast<int>(ElementsOfType<UIColorControl>(list()).size()), colourEntries);
    // Numeric entries without a menu of their own get no row.
    for (uint32_t unlisted : {0x87FFFFu, 0xEEFFFFu, 0xEFFFFFu}) {
        // Checks first that the entry exists, since otherwise a missing row would prove nothing
        // about the panel leaving it out.
        ASSERT_TRUE(HasToken(colours(), unlisted)) << std::hex << unlisted;
        EXPECT_EQ(RowElement(ThemePropertyReadCode(unlisted)), nullptr) << std::hex << unlisted;
    }
}

// The colour rows' "+" menus and swatches stand in one column, whatever each row's colour
// menu shows ("Custom" or "Same As '...'").
TEST_F(UISettingsPanelTest, TheColourRowsMenusAndSwatchesStandInOneColumn) {
    Build();
    ASSERT_TRUE(window().Draw());
    std::vector<float> plus;
    for (UIColorControl* control : ElementsOfType<UIColorControl>(list())) {
        ASSERT_NE(control->TransformField(), nullptr);
        // Measured from the control's own left edge, so only the layout inside the row counts and
        // not where the row stands.
        plus.push_back(control->TransformField()->Frame().left - control->Frame().left);
    }
    // Guards the comparison below, which would pass without checking anything if there were fewer
    // than two rows.
    ASSERT_GT(plus.size(), 10u);
    for (size_t i = 1; i < plus.size(); ++i) EXPECT_EQ(plus[i], plus[0]) << i;
}

TEST_F(UISettingsPanelTest, DefaultAppliesTheBuiltInThemeToExistingEntriesOnly) {
    Build();
    const std::map<uint32_t, uint32_t> vorl = ThemeRecords("Vorl.Default");
    ASSERT_FALSE(vorl.empty());
    // An entry the theme names, one it does not, one it names that is gone, and a
    // property whose menu must follow.
    const uint32_t named = 0xF00000;
    ASSERT_TRUE(vorl.count(named));
    uint32_t unnamed = 0;
    // Takes the first colour entry that the theme does not name. Zero stands for not found yet, so
    // the loop stops at the first hit and the assertion after it catches a theme that names every
    // colour.
    for (int i = 0; i < colours()->CountTokens() && unnamed == 0; ++i) {
        uint32_t token = 0;
        colours()->GetTokenAt(i, nullptr, &token);
        if ((token & 0xFFFF) == 0 && vorl.count(token) == 0) unnamed = token;
    }
    ASSERT_NE(unnamed, 0u);
    const uint32_t removed = 0xB10000;
    ASSERT_TRUE(vorl.count(removed));
    ASSERT_TRUE(vorl.count(kButtonShading));
    colours()->SetColor(named, 0xFF010203);
    colours()->SetColor(unnamed, 0xFF040506);
    // Picks a value that differs from the theme's, so the tick has to move: a theme value of 0
    // starts the menu at 6, the last of its seven items, and another value starts it at 0.
    colours()->SetColor(kButtonShading, vorl.at(kButtonShading) == 0 ? 6 : 0);
    colours()->RemoveToken(removed);
    // Counted after the removal, so an equal count later shows that applying the theme did not
    // bring the removed entry back.
    const int count = colours()->CountTokens();

    ChooseTheme("Default");
    EXPECT_EQ(colours()->CountTokens(), count);
    EXPECT_FALSE(HasToken(colours(), removed));
    // The theme's value is passed through GetColor as well, because a record may hold a link to
    // another token instead of a colour. Both sides are then compared as resolved colours.
    EXPECT_EQ(colours()->GetColor(named), colours()->GetColor(vorl.at(named)));
    EXPECT_EQ(colours()->GetColor(unnamed), 0xFF040506u);
    EXPECT_EQ(Ticks(PropertyField(kButtonShading)),
              std::vector<int>{static_cast<int>(vorl.at(kButtonShading))});
    EXPECT_FALSE(window().DirtyRects().empty());
}

TEST_F(UISettingsPanelTest, ExportAppendsTheThemeExtensionUnlessTheNameEndsWithIt) {
    Build();
    struct Case {
        const char* chosen;
        const char* written;
    };
    // The ending is matched with its exact capitals: \"Dark.Theme\" is kept as it is, while
    // \"Dark.theme\" does not count as having the extension and becomes \"Dark.theme.Theme\".
    const Case cases[] = {
        {"Dark", "Dark.Theme"},
        {"Dark.Theme", "Dark.Theme"},
        {"Dark.theme", "Dark.theme.Theme"},
    };
    // Taken once for all cases, as an export only reads the colour table and each written file
    // must equal it byte for byte.
    const std::vector<uint8_t> image = colours()->FlattenedImage();
    for (const Case& c : cases) {
        // Removing the folder in each round makes the export create it anew, and keeps a file from
        // an earlier case from satisfying the checks.
        std::filesystem::remove_all(ThemeFolder());
        Export(ThemeFolder() + "/" + c.chosen);
        // The folder was made, with its missing parents, before the dialog opened.
        EXPECT_EQ(FileBytes(ThemeFolder() + "/" + c.written), image) << c.chosen;
        // Exactly one entry may be in the folder, so a second file written under the name without
        // the extension would be noticed.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ThemeFolder()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.chosen;
    }
    const UIFileDialogRequest request = script->Requests().back();
    EXPECT_EQ(request.kind, UIFileDialogKind::Save);
    EXPECT_EQ(request.title, "Save User Interface Theme");
    EXPECT_EQ(request.fileName, "New Theme");
    EXPECT_EQ(request.startFolder, ThemeFolder());
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].masks, std::vector<std::string>{"*.Theme"});
}

TEST_F(UISettingsPanelTest, AFailedExportIsShownAndACancelledOneDoesNothing) {
    Build();
    // The path lies in a folder that does not exist, and only the theme folder is created on
    // demand, so the write has to fail. The message must name the final path, with the extension
    // added.
    const std::string unwritable = documents.File("missing/Dark");
    Export(unwritable);
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(Shows(("The theme could not be saved as \"" + unwritable + ".Theme\".").c_str()));

    ASSERT_TRUE(window().LockWindow());
    // Clears away the error message, so that a layer count of zero afterwards shows that
    // cancelling put up no message of its own.
    window().CloseAllLayers();
    window().UnlockWindow();
    // No answer scripted: the user cancels.
    ChooseTheme("Export...");
    editor->UserInterface().Controls().exportPanel->WaitUntilDone();
    EXPECT_EQ(window().CountLayers(), 0);
    // The folder must exist for this check, as is_empty throws on a missing path. Opening the
    // dialog made it, and the cancelled export left nothing in it.
    EXPECT_TRUE(std::filesystem::is_empty(ThemeFolder()));
}

TEST_F(UISettingsPanelTest, AnImportedThemeShowsInTheRowsAndAddsWhatItNames) {
    Build();
    const uint32_t added = 0x7A0000;
    // The token has to be new to the table, as the test is about an import adding it. The Default
    // item behaves differently and changes only entries that are already there.
    ASSERT_FALSE(HasToken(colours(), added));
    const std::string path = documents.File("Mine.Theme");
    WriteFile(path,
              ThemeImageOf({{kScrollbarWidth, 7}, {0xF00000, 0xFF123456}, {added, 0xFF00FF00}}));
    Import(path);
    EXPECT_EQ(colours()->GetColor(0xF00000), 0xFF123456u);
    EXPECT_EQ(colours()->GetColor(added), 0xFF00FF00u);
    // Looked up after the import, so the check reads the row that the list holds now. Position 0
    // is \"None\", so value 7 falls on the item \"7-Pixel Width\".
    UIMenuField* width = PropertyField(kScrollbarWidth);
    EXPECT_EQ(Ticks(width), std::vector<int>{7});
    EXPECT_STREQ(width->GetCaption(), "7-Pixel Width");
    const UIFileDialogRequest request = script->Requests().back();
    EXPECT_EQ(request.kind, UIFileDialogKind::OpenOne);
    EXPECT_EQ(request.title, "Load User Interface Theme");
    EXPECT_EQ(request.startFolder, ThemeFolder());
}

TEST_F(UISettingsPanelTest, AThemeFileThatCannotBeTakenChangesNothing) {
    Build();
    // Whole records that would change the background, past the 4 MiB a theme may have.
    std::vector<std::pair<uint32_t, uint32_t>> records(4 * 1024 * 1024 / 8, {0xF00000, 0xFF123456});
    const std::vector<uint8_t> tooLarge = ThemeImageOf(records);
    ASSERT_GT(tooLarge.size(), 4194304u);
    // One whole record and a stray byte, 13 bytes in all. The whole record would change the
    // background, so an import that took it before noticing the odd length would fail the
    // comparison.
    std::vector<uint8_t> partial = ThemeImageOf({{0xF00000, 0xFF123456}});
    partial.push_back(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool write;
    };
    const Case cases[] = {
        {"TooLarge.Theme", tooLarge, true},
        {"Partial.Theme", partial, true},
        {"Empty.Theme", {}, true},
        {"Missing.Theme", {}, false},
    };
    // One snapshot serves all cases, because none of them may change the table. It covers each
    // entry, not only the background that the files name.
    const std::vector<uint8_t> before = colours()->FlattenedImage();
    const std::vector<int> ticks = Ticks(PropertyField(kScrollbarWidth));
    for (const Case& c : cases) {
        if (c.write) WriteFile(documents.File(c.name), c.bytes);
        Import(documents.File(c.name));
        EXPECT_EQ(colours()->FlattenedImage(), before) << c.name;
        EXPECT_EQ(Ticks(PropertyField(kScrollbarWidth)), ticks) << c.name;
        // Said as a failed export is.
        ASSERT_TRUE(window().Draw());
        const std::string said =
            "The theme could not be loaded from \"" + documents.File(c.name) + "\".";
        EXPECT_TRUE(Shows(said.c_str())) << c.name;
        // True only for the first case, so the message is drawn out in full and saved as a picture
        // once.
        if (&c == cases) {
            // Faded in on the test's clock.
            for (int32_t step = 0; step < 30; ++step) {
                Advance(UIWindowBase::kAnimationPeriod);
                ASSERT_TRUE(window().LockWindow());
                window().RunAnimations();
                window().UnlockWindow();
            }
            ASSERT_TRUE(window().Draw());
            EXPECT_TRUE(SavePicture(*window().Bitmap(), "UISettingsThemeImportError"));
        }
        // Takes the message away so that the next case starts without open layers.
        ASSERT_TRUE(window().LockWindow());
        window().CloseAllLayers();
        window().UnlockWindow();
    }
}

TEST_F(UISettingsPanelTest, APropertyMenuTicksItsStoredValueClampedIntoItsItems) {
    struct Case {
        int32_t stored;
        int tick;
        const char* caption;
    };
    // The menu has 21 items at positions 0 to 20. 30 is clamped to 20, and the stored bits are
    // taken as signed: -1 gives 0, where an unsigned reading would have ended at 20. The lowest
    // 32-bit value gives 0 as well, and 5 is kept.
    const Case cases[] = {
        {30, 20, "20-Pixel Width"},
        {-1, 0, "None"},
        {static_cast<int32_t>(0x80000000u), 0, "None"},
        {5, 5, "5-Pixel Width"},
    };
    // As the panel is built, and as it follows a theme changed under it.
    for (const Case& c : cases) {
        // Stored before Build, so this loop checks the tick that the panel sets while it makes the
        // row.
        colours()->SetColor(kScrollbarWidth, static_cast<uint32_t>(c.stored));
        Build();
        UIMenuField* field = PropertyField(kScrollbarWidth);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetMenu()->CountItems(), 21);
        EXPECT_EQ(Ticks(field), std::vector<int>{c.tick}) << c.stored;
        EXPECT_STREQ(field->GetCaption(), c.caption) << c.stored;
    }
    // Here the editor stays open and only the refresh is asked for. The first loop ended with 5
    // ticked, so the first case already has to move the tick, to 20.
    for (const Case& c : cases) {
        colours()->SetColor(kScrollbarWidth, static_cast<uint32_t>(c.stored));
        editor->RefreshThemeColorList();
        UIMenuField* field = PropertyField(kScrollbarWidth);
        EXPECT_EQ(Ticks(field), std::vector<int>{c.tick}) << c.stored;
        EXPECT_STREQ(field->GetCaption(), c.caption) << c.stored;
    }
}

TEST_F(UISettingsPanelTest, EachShapePropertyHasItsMenuItemsAndHelp) {
    struct Case {
        // Each row pins a property's menu by its length and its two ends. The count is one more
        // than the highest position, so radii from 0 to 16 make 17 items. The track separator has
        // no zero width: its position 0 reads \"1-Pixel Separator\".
        uint32_t code;
        int count;
        const char* first;
        const char* last;
        const char* help;
        const char* name;  // the menu's element name; null for none
    };
    const char* selectedRounding = "Specify 'selected' button corner rounding";
    const char* selectedEdge = "Specify 'selected' button edge style.";
    const char* selectedShading = "Specify 'selected' button shading.";
    const Case cases[] = {
        {0x39FFFF, 17, "None", "16-Pixel Radius",
         "Specify corner rounding for inspectors and browsers", nullptr},
        {0x3CFFFF, 5, "No Border", "4-Pixel Border", "Specify modal pop-up edge width.",
         "UIPREFEdgestyle"},
        {0x3DFFFF, 17, "None", "16-Pixel Radius", "Specify corner rounding for modal pop-ups",
         nullptr},
        {0x53FFFF, 9, "None", "8-Pixel Radius", selectedRounding, nullptr},
        {0x55FFFF, 5, "No Border", "4-Pixel Border", selectedEdge, "UIPREFEdgestyle"},
        {0x56FFFF, 7, "No Shading", "Glassy Dark", selectedShading, "UIPREFShadestyle"},
        {0x5BFFFF, 9, "None", "8-Pixel Radius", selectedRounding, nullptr},
        {0x5DFFFF, 5, "No Border", "4-Pixel Border", selectedEdge, "UIPREFEdgestyle"},
        {0x5EFFFF, 7, "No Shading", "Glassy Dark", selectedShading, "UIPREFShadestyle"},
        {0x5FFFFF, 3, "1-Pixel Separator", "3-Pixel Separator",
         "Specify line width for separating tracks.", nullptr},
        {kScrollbarWidth, 21, "None", "20-Pixel Width",
         "Specify scrollbar width. Touch this only when you know what you are doing.", nullptr},
        {0x85FFFF, 11, "None", "100 %", "Specify scrollbar bevel strength", nullptr},
        {0xB3FFFF, 9, "None", "8-Pixel Radius", "Specify button corner rounding", nullptr},
        {0xB5FFFF, 5, "No Border", "4-Pixel Border", "Specify button edge style.",
         "UIPREFEdgestyle"},
        {kButtonShading, 7, "No Shading", "Glassy Dark", "Specify button shading.",
         "UIPREFShadestyle"},
        {0xC3FFFF, 9, "None", "8-Pixel Radius", selectedRounding, nullptr},
        {0xC5FFFF, 5, "No Border", "4-Pixel Border", selectedEdge, "UIPREFEdgestyle"},
        {0xC6FFFF, 7, "No Shading", "Glassy Dark", selectedShading, "UIPREFShadestyle"},
    };
    // Every property present, so that each gets its row.
    for (const Case& c : cases)
        colours()->AddToken(c.code, 0, PString::Format("Property %X", c.code).String());
    // The tokens are added first, since the panel makes its property rows from the entries present
    // when it is built.
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(PString::Format("%X", c.code).String());
        UIMenuField* field = PropertyField(c.code);
        ASSERT_NE(field, nullptr);
        UIPopUp* menu = field->GetMenu();
        // Stops here on a wrong count, because the last item is fetched by that count below and a
        // shorter menu would have none there.
        ASSERT_EQ(menu->CountItems(), c.count);
        EXPECT_STREQ(menu->ItemAt(0)->Label(), c.first);
        EXPECT_STREQ(menu->ItemAt(c.count - 1)->Label(), c.last);
        EXPECT_STREQ(field->HelpText(), c.help);
        // The string comparison accepts null on both sides, so a null in the table demands a menu
        // without a name and not one with an empty name.
        EXPECT_STREQ(field->Name(), c.name);
    }
    // The bevel strengths go up in tenths: 11 items from \"None\" to \"100 %\", so position 1 is
    // 10 %.
    EXPECT_STREQ(PropertyField(0x85FFFF)->GetMenu()->ItemAt(1)->Label(), "10 %");
    // The label ends in a blank, and the comparison needs it.
    EXPECT_STREQ(PropertyField(kButtonShading)->GetMenu()->ItemAt(1)->Label(), "Light Shading ");
}

TEST_F(UISettingsPanelTest, ChoosingAPropertyItemStoresItsPositionAndRedrawsTheWholeWindow) {
    Build();
    std::vector<UIMenuField*> fields;
    // User values above kColorRow belong to the property rows, whose elements are menu fields; the
    // static cast relies on that. The fields are collected once and used through the whole loop,
    // so choosing an item must not replace the rows.
    for (int32_t i = 0; UIListItem* row = list()->ItemAt(i); ++i)
        if (row->UserValue() > UISettingsPanelControls::kColorRow)
            fields.push_back(static_cast<UIMenuField*>(row->Element()));
    ASSERT_FALSE(fields.empty());
    for (UIMenuField* field : fields) {
        int32_t token = 0;
        UIPopUp* menu = field->GetMenu();
        // Each item's message carries the property's token. It is turned into the read code below
        // before the colour table is asked for the stored value.
        ASSERT_EQ(menu->ItemAt(0)->GetMessage()->what, kWhatThemeProperty);
        menu->ItemAt(0)->GetMessage()->FindInt32("token", &token);
        const int last = menu->CountItems() - 1;
        // Draws what is pending and then empties the list of dirty areas, so whatever is found
        // there afterwards comes from this choice.
        ASSERT_TRUE(window().Draw());
        window().ClearDirtyRects();
        Choose(field, menu->ItemAt(last));
        EXPECT_EQ(colours()->GetColor(ThemePropertyReadCode(static_cast<uint32_t>(token))),
                  static_cast<uint32_t>(last))
            << field->GetSecondText();
        EXPECT_EQ(Ticks(field), std::vector<int>{last});
        const std::vector<PRect> dirty = window().DirtyRects();
        ASSERT_FALSE(dirty.empty());
        // The first area must span the whole window, since a shape property can affect the look of
        // elements far outside the settings list.
        EXPECT_EQ(dirty.front(), window().Bounds()) << field->GetSecondText();
    }
}

TEST_F(UISettingsPanelTest, AlphaIsEditableForSeeThroughColoursAndNamesEndingInABlank) {
    struct Case {
        uint32_t token;
        uint32_t value;
        const char* name;
        bool alpha;
    };
    // A link follows another token, whose alpha it takes.
    const Case cases[] = {
        {0x7B0000, 0xFF112233, "Opaque, named with a blank ", true},
        {0x7C0000, 0xFF112233, "Opaque", false},
        {0x7D0000, 0x80112233, "See-through", true},
        {0x7E0000, 0x7D0000, "Link to a see-through one ", false},
    };
    for (const Case& c : cases) {
        // The tokens must be unused, or the test would be looking at an existing entry's value and
        // name instead of its own.
        ASSERT_FALSE(HasToken(colours(), c.token)) << c.name;
        colours()->AddToken(c.token, c.value, c.name);
    }
    Build();
    for (const Case& c : cases) {
        UIColorControl* control = ColorRow(c.token);
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->AllowsAlpha(), c.alpha) << c.name;
        EXPECT_STREQ(control->TokenField()->GetSecondText(), c.name);
    }
    // An entry the test did not add itself, to check the rule on the regular table; the text is
    // its name, blank included.
    EXPECT_TRUE(ColorRow(0xFD0000)->AllowsAlpha()) << "Pop-up help background ";
}

TEST_F(UISettingsPanelTest, TheButtonHeightFollowsTheButtonShadingAndIsRaisedToItsNarrowest) {
    PMessage stored;
    // Lies below the lowest choice the control offers, so both the stored setting and the control
    // must come back as -4.
    stored.AddInt32("standard_button_size_delta", -7);
    Build(stored);
    UIElement* shading = PropertyField(kButtonShading);
    UIUniversalController* height = nullptr;
    // The height row is found by its place, directly after the button shading row, so this also
    // checks the order of the two. With no such row the pointer stays null and the assertion below
    // fails.
    for (int32_t i = 0; UIListItem* row = list()->ItemAt(i); ++i)
        if (row->Element() == shading && list()->ItemAt(i + 1) != nullptr)
            height = FindIn<UIUniversalController>(list()->ItemAt(i + 1)->Element());
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(editor->Settings().standardButtonSizeDelta, -4);
    EXPECT_EQ(height->GetValue(), -4);
    EXPECT_EQ(height->Choices().CountItems(), 3);
}

// The row of the font sizes; null without one.
UILabelGroup* FontSizeRowIn(UIElement* list) {
    for (UILabelGroup* row : ElementsOfType<UILabelGroup>(list))
        if (std::string(row->Label()) == "UI Font Size") return row;
    return nullptr;
}

TEST_F(UISettingsPanelTest, AFontSizeIsChosenExactlyAndAsksForARestart) {
    struct Case {
        float stored;
        const char* on;  // null: no box on
    };
    // The stored number is added to a base of 12 pt: 2 gives 14, -1 gives 11 and 0 gives 12.
    // Neither 17 pt nor 14.5 pt has a box, and the nearest one is not ticked in its place.
    const Case cases[] = {{2, "14 pt"}, {-1, "11 pt"}, {0, "12 pt"}, {5, nullptr}, {2.5f, nullptr}};
    for (const Case& c : cases) {
        PMessage stored;
        stored.AddFloat("font_size_delta", c.stored);
        stored.AddInt32("auto_set_font_size", 0);
        Build(stored);
        UILabelGroup* group = FontSizeRowIn(list());
        ASSERT_NE(group, nullptr);
        EXPECT_STREQ(group->Label(), "UI Font Size");
        const std::vector<UICheckBox*> boxes = ElementsOfType<UICheckBox>(group);
        ASSERT_EQ(boxes.size(), 13u);
        // Collects the labels of all boxes that are on, so a second ticked box shows up by name in
        // the failure.
        std::vector<std::string> on;
        for (UICheckBox* box : boxes)
            if (box->GetState() != 0) on.emplace_back(box->GetLabel());
        EXPECT_EQ(on, c.on != nullptr ? std::vector<std::string>{c.on} : std::vector<std::string>{})
            << c.stored;
    }
    // Each label in the size it selects: the larger the size, the taller the box.
    const std::vector<UICheckBox*> boxes = ElementsOfType<UICheckBox>(FontSizeRowIn(list()));
    // The first and last boxes are the smallest and the largest size, so their heights must differ
    // if each label is drawn in its own size.
    EXPECT_LT(boxes.front()->Frame().Height(), boxes.back()->Frame().Height());

    // The label is checked because the index depends on which sizes are offered. 22 pt over the
    // base of 12 pt is the 10 expected in the settings below.
    UICheckBox* large = boxes[8];
    EXPECT_STREQ(large->GetLabel(), "22 pt");
    ASSERT_TRUE(window().LockWindow());
    // A complete click, press and release at the same point, under the window lock.
    large->MouseDown(large->Frame().Center(), 1, 1, 0);
    large->MouseUp(large->Frame().Center());
    window().UnlockWindow();
    EXPECT_EQ(editor->Settings().fontSizeDelta, 10.0f);
    std::vector<std::string> on;
    for (UICheckBox* box : boxes)
        if (box->GetState() != 0) on.emplace_back(box->GetLabel());
    EXPECT_EQ(on, std::vector<std::string>{"22 pt"}) << "the box that was on went off";
    EXPECT_TRUE(Shows("Please restart the program for the changes to take effect"));
}

TEST_F(UISettingsPanelTest, TheRenderDriverMenuOffersSDLsDriversAfterTheDefault) {
    // The driver setting is static and outlives the editor, so it is cleared before Build to keep
    // an earlier choice from preselecting a driver.
    EditorSettings::sdlRenderDriver = "";
    Build();
    auto* drivers = FindIn<UIUniversalControllerT<PString>>(list());
    ASSERT_NE(drivers, nullptr);
    auto& choices = drivers->Choices();
    ASSERT_GE(choices.CountItems(), 2) << "SDL offers at least its software renderer";
    EXPECT_STREQ(choices.ItemAt(0)->label.String(), "Default");
    EXPECT_TRUE(choices.ItemAt(0)->value.IsEmpty());
    bool software = false;
    // Starts at 1 because the first entry differs from the rest: its label is \"Default\" while
    // its value is empty. The others show the driver's name itself.
    for (int32_t i = 1; i < choices.CountItems(); ++i) {
        EXPECT_EQ(choices.ItemAt(i)->label, choices.ItemAt(i)->value);
        software = software || choices.ItemAt(i)->value == "software";
    }
    EXPECT_TRUE(software);
    // A headless window draws with no SDL renderer.
    bool current = false;
    for (UIString* text : ElementsOfType<UIString>(list()))
        current = current || std::strcmp(text->Text(), "Current driver used: ''") == 0;
    EXPECT_TRUE(current);

    drivers->ChooseValue("software");
    EXPECT_EQ(EditorSettings::sdlRenderDriver, "software");
    EXPECT_TRUE(Shows("The selected driver will be used next time."));
    // Cleared again, so that the chosen driver does not reach a later test through the static
    // setting.
    EditorSettings::sdlRenderDriver = "";
}

// Pictures of the panel in each built-in theme and each section, and of its menus open.
TEST_F(UISettingsPanelTest, PicturesOfThePanel) {
    Build();
    // Marks the entire window for redrawing first, so the saved picture does not depend on which
    // parts earlier steps happened to change.
    auto picture = [&](const std::string& name) {
        ASSERT_TRUE(window().LockWindow());
        window().RedrawAll();
        window().UnlockWindow();
        ASSERT_TRUE(window().Draw());
        EXPECT_TRUE(SavePicture(*window().Bitmap(), ("UISettings" + name).c_str()));
    };
    // Finds the section by its heading's text and brings that row to the top. A text that matches
    // no heading leaves the list where it was.
    auto scrollTo = [&](const char* heading) {
        for (int32_t i = 0; UIListItem* row = list()->ItemAt(i); ++i) {
            auto* item = dynamic_cast<UIStringItem*>(row);
            if (item == nullptr || std::strcmp(item->Text(), heading) != 0) continue;
            ASSERT_TRUE(window().LockWindow());
            list()->ScrollItemToTop(row);
            window().UnlockWindow();
        }
    };
    for (const UIBuiltInTheme& theme : BuiltInThemes()) {
        // Changes the shared colour table behind the panel's back, so the editor has to be told to
        // refresh before its rows show the new theme.
        colours()->ApplyBuiltInTheme(theme.name, true);
        editor->RefreshThemeColorList();
        std::string name = theme.name;
        // Blanks and dots are replaced to make a plain file name: \"Vorl.Default\" is saved under
        // \"Vorl_Default\".
        for (char& ch : name)
            if (ch == ' ' || ch == '.') ch = '_';
        scrollTo("Theme");
        picture("Theme_" + name);
    }
    // The loop leaves the last built-in theme active, so one theme is fixed here for the section
    // and menu pictures, whatever the order of the themes.
    colours()->ApplyBuiltInTheme("Dark", true);
    editor->RefreshThemeColorList();
    for (const char* section : {"Colors", "Shapes And Other Properties", "Font", "Rendering"}) {
        scrollTo(section);
        std::string name = section;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        picture("Section_" + name);
    }
    // A menu drawn over the panel where the field opens it.
    auto menuPicture = [&](UIMenuField* field, const std::string& name) {
        ASSERT_NE(field, nullptr) << name;
        UIPopUp* menu = field->GetMenu();
        menu->Build();
        // The menu is anchored at the middle of the field's top edge and given the window's
        // bounds. No press is simulated; the tracker is used only to place the menu and to draw
        // its open levels.
        UIMenuTracker tracker(
            menu, PPoint(field->Frame().left + field->Frame().Width() / 2, field->Frame().top),
            window().Bounds());
        // Finishes the window's own drawing first. The levels are then painted straight onto its
        // bitmap, where a pending redraw would otherwise cover them.
        ASSERT_TRUE(window().Draw());
        PBufferWindow* bitmap = window().Bitmap();
        for (int i = 0; i < tracker.CountLevels(); ++i) tracker.Level(i)->Draw(bitmap);
        EXPECT_TRUE(SavePicture(*bitmap, ("UISettingsMenu_" + name).c_str()));
        // Redraws the whole window, which wipes the menu off the bitmap before the next picture is
        // made.
        picture("AfterMenu");
    };
    scrollTo("Theme");
    // The scrolled list is drawn before menuPicture reads the field's frame, as the menu is placed
    // by that frame.
    ASSERT_TRUE(window().Draw());
    menuPicture(editor->UserInterface().Controls().themeMenu, "Theme");
    scrollTo("Shapes And Other Properties");
    ASSERT_TRUE(window().Draw());
    menuPicture(PropertyField(kScrollbarWidth), "ScrollbarWidth");
    menuPicture(PropertyField(kButtonShading), "ButtonShading");
    scrollTo("Rendering");
    ASSERT_TRUE(window().Draw());
    // The driver control is the one in the list whose values are strings, so its type is enough to
    // find it.
    auto* drivers = FindIn<UIUniversalControllerT<PString>>(list());
    ASSERT_NE(drivers, nullptr);
    menuPicture(drivers->MenuField(), "RenderDriver");
}

}  // namespace
