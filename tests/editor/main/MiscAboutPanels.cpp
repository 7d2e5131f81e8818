// The Miscellaneous and About tabs in a headless window: the author-name rule, the expert
// row, the update check against the tests' HTTPS server, the CPU measurement with the
// engine's rendering off, the bug report's mail link and the notices.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/main/AboutTab.h"
#include "editor/main/AuthorName.h"
#include "editor/main/BugReport.h"
#include "editor/main/MiscellaneousTab.h"
#include "editor/main/OrvexEditor.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"
#include "platform/Https.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/Utf8Check.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/LayerTexts.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIStringItem.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

// Build stores both values in the editor's settings, so a test that finds one of them in an opened
// link knows it came from there and not from a built-in default.
constexpr const char* kDownloadPage = "https://download.vorl.test/latest";
constexpr const char* kSupportAddress = "support@vorl.test";

// The bytes a percent-encoded text stands for.
std::string Decoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound asks for two characters after the percent sign, so a cut escape such as "%C"
        // at the end is copied as it stands. For "%C3" the digits give 195, one byte, and i += 2
        // with the loop's own step passes all three characters. Digits that are not hexadecimal
        // would make std::stoi throw.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Tests call Build themselves instead of relying on a set-up step, because several of them open
// the editor more than once with other arguments. A test that needs the HTTPS server has to call
// StartServer before Build, since Build writes the server's address into the settings it stores.
class MiscAboutPanels : public EditorWindowTest<> {
protected:
    // The URL opener and the HTTPS settings outlive the editor, so they are put back for the next
    // test. The openers set here hold a reference to a vector in the test's body, which is gone by
    // now; the editor is closed first and the opener removed after it.
    void TearDown() override {
        Close();
        SetURLOpener(nullptr);
        platform::SetHttpsSettings(platform::HttpsSettings());
        EditorWindowTest::TearDown();
    }
    void Close() {
        // The order matters: the preview manager was built on a plain pointer to the engine, so it
        // goes before the engine does, and the editor goes before both.
        CloseEditor();
        preview.reset();
        engine.reset();
    }
    // The editor's window with the settings page on the tab; the update server is the
    // test server when one runs.
    void Build(const char* tab, const char* ownerName = "app", int32_t expert = 0) {
        // Build runs in loops, so each round first takes down the previous round's editor and
        // engine. In the first round there is nothing open yet.
        Close();
        InstallIconsInTextLayouts();
        StartDefaultEngine();
        preview = std::make_unique<SoundPreviewManager>(engine.get());
        PMessage stored;
        stored.AddInt32("load_online_presets", 0);
        stored.AddInt32("allow_showing_expert_settings", expert);
        stored.AddString("update_download_url", kDownloadPage);
        stored.AddString("support_mail_address", kSupportAddress);
        // Without a running server these keys stay unset, and tests that do not check for updates
        // need neither python3 nor openssl.
        if (serverRunning) {
            stored.AddString("update_server", server.Host().c_str());
            stored.AddString("https_certificate_file", server.CertificateFile().c_str());
            stored.AddFloat("https_request_timeout", 60.0f);
        }
        file = PMessage();
        StoreEditorSettings(stored);
        OpenEditor(Services(), ownerName, 1000, 700);
        editor->BeginNewRecord();
        editor->SelectPage(OrvexEditor::kPageSettings);
        UITabGroup* tabs = editor->SettingsTabs();
        // A failed ASSERT leaves just this function; the calling test goes on with its next line.
        ASSERT_TRUE(window().LockWindow());
        tabs->SelectTab(tabs->IndexOfLabel(tab), true);
        window().UnlockWindow();
        ASSERT_TRUE(window().Draw());
        // Looked up by the same label as the selected tab, so searches through panel see the page
        // under test and not the other settings pages.
        panel = tabs->PageAt(tabs->IndexOfLabel(tab));
    }
    bool StartServer() {
        serverRunning = server.Start();
        return serverRunning;
    }
    // The reference points into the open editor. Build and Close replace or remove that editor, so
    // tests call about() and misc() anew each time and do not keep the result.
    const AboutPanelControls& about() { return editor->About().Controls(); }
    const MiscPanelControls& misc() { return editor->Miscellaneous().Controls(); }
    void Click(UIButton* button) {
        ASSERT_TRUE(window().LockWindow());
        // Press and release hit the same point within one lock, so a job that needs the window's
        // lock cannot change the button between them.
        const PPoint at = button->Frame().Center();
        button->MouseDown(at, 1, 1, 0);
        button->MouseUp(at);
        window().UnlockWindow();
    }
    std::string Shown(UIString* text) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a string. The text is copied before the unlock, as a job may
        // replace it right after.
        EXPECT_TRUE(window().LockWindow());
        std::string shown = text->Text();
        window().UnlockWindow();
        return shown;
    }
    // The update check runs as a job and shows its outcome under the window's lock.
    void WaitForUpdateCheck() {
        // Relies on the click having set updateChecking by the time it returns; otherwise the
        // first poll would take the check for ended. A click that starts no check leaves the flag
        // false and the wait ends at once.
        const bool ended = WaitUntil(
            [&] {
                // Failing to get the lock counts as "not ended yet" and leads to another poll.
                if (!window().LockWindow()) return false;
                const bool checking = about().updateChecking;
                window().UnlockWindow();
                return !checking;
            },
            std::chrono::seconds(90));
        ASSERT_TRUE(ended) << "the update check ended";
    }
    // Whether a text shown in the window's layers holds the text.
    bool LayersShow(const std::string& text) { return LayersShowText(window(), text); }
    void CloseLayers() {
        ASSERT_TRUE(window().LockWindow());
        window().CloseAllLayers();
        window().UnlockWindow();
    }
    std::vector<std::string> Headings() {
        std::vector<std::string> headings;
        for (UIList* list : ElementsOfType<UIList>(panel))
            for (int32_t i = 0; i < list->CountItems(); ++i)
                if (auto* heading = dynamic_cast<UIStringItem*>(list->ItemAt(i)))
                    headings.emplace_back(heading->Text());
        return headings;
    }
    void Picture(const char* name) {
        // Drawn anew so that the saved bitmap shows what the test has just changed.
        ASSERT_TRUE(window().Draw());
        EXPECT_TRUE(SavePicture(*window().Bitmap(), name));
    }

    HttpsTestServer server;
    bool serverRunning = false;
    // Not owned: it belongs to the editor of the latest Build and must not be used after Close.
    UIElement* panel = nullptr;
};

TEST_F(MiscAboutPanels, TheAuthorNameRefusesReservedAndSpecialNamesAndKeepsTheRestAsTyped) {
    Build("Miscellaneous");
    UITextControl* field = misc().authorName;
    ASSERT_NE(field, nullptr);
    const std::string first = editor->Settings().userName.String();
    EXPECT_EQ(std::string(field->Text()), first);
    struct Case {
        const char* typed;
        const char* message;  // null: accepted
    };
    // Reserved names are compared as a whole, without regard to case or spaces: " factoryPRESET "
    // is refused, while "Factory Presets" passes for its extra letter. An underscore or a letter
    // outside ASCII is invalid; digits, single spaces and an empty name are accepted.
    const Case cases[] = {
        {"Factory  Preset", kReservedAuthorNameMessage},
        {" factoryPRESET ", kReservedAuthorNameMessage},
        {"Marek", kReservedAuthorNameMessage},
        {"marek HALVORSEN", kReservedAuthorNameMessage},
        {"a_b", kInvalidAuthorNameMessage},
        {"Zoë", kInvalidAuthorNameMessage},
        {"Joe 2", nullptr},
        {"Factory Presets", nullptr},
        {"", nullptr},
    };
    // Carries the expected name from case to case. The refused names come first and must leave the
    // initial name in place; after that each accepted name becomes the new expectation.
    std::string stored = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetText(c.typed);
        field->RunEnterHandler();
        if (c.message == nullptr) stored = c.typed;
        EXPECT_EQ(std::string(editor->Settings().userName.String()), stored);
        EXPECT_EQ(std::string(field->Text()), c.message == nullptr ? c.typed : stored)
            << "a refused name gives way to the stored one";
        // The replacement text is there because a std::string must not be made from a null
        // pointer. With no layer open the search is skipped.
        EXPECT_EQ(window().CountLayers() > 0 && LayersShow(c.message ? c.message : "\x01"),
                  c.message != nullptr);
        CloseLayers();
    }
}

TEST_F(MiscAboutPanels, TheRenderingRowIsThereOnlyInExpertModeAndSetsTheEngineAtOnce) {
    struct Case {
        int32_t expert;
        std::vector<std::string> headings;
        const char* picture;
    };
    const Case cases[] = {
        {0, {"Presets", "Editing", "Help", "Experimental Features"}, "MiscPanel"},
        {1,
         {"Presets", "Editing", "Rendering", "Help", "Experimental Features"},
         "MiscPanelExpert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expert);
        Build("Miscellaneous", "app", c.expert);
        EXPECT_EQ(Headings(), c.headings);
        Picture(c.picture);
        // The list takes the page down to the window's bottom and scrolls within.
        std::vector<UIList*> lists = ElementsOfType<UIList>(panel);
        ASSERT_EQ(lists.size(), 1u);
        // The window is 700 high, which leaves a margin of at most about ten pixels below the
        // list.
        EXPECT_GE(lists[0]->Frame().bottom, 690);
        std::vector<UIValueSelector<int32_t>*> resolution;
        for (UILabelGroup* group : ElementsOfType<UILabelGroup>(panel))
            if (std::string(group->Label()) == "Resolution:")
                resolution = ElementsOfType<UIValueSelector<int32_t>>(group);
        // Without expert mode no group carries the label, so the vector stays empty; with it, the
        // group must hold exactly one selector.
        ASSERT_EQ(resolution.size(), c.expert ? 1u : 0u);
        if (c.expert == 0) continue;
        EXPECT_EQ(resolution[0]->GetValue(), 100);
        ASSERT_TRUE(window().LockWindow());
        resolution[0]->MouseWheel(resolution[0]->Frame().Center(), -1, 0);
        window().UnlockWindow();
        // One wheel step down takes 100 to 99. Both the setting and the engine's value are read
        // without any wait, so a change applied later by a job would fail here.
        EXPECT_EQ(editor->Settings().renderingGranularity, 99);
        EXPECT_EQ(engine->subBlockSize.load(), 99);
    }
}

TEST_F(MiscAboutPanels, TheAttackLevelRowSitsBesideItsCurveButton) {
    Build("Miscellaneous");
    UIButton* curve = misc().attackCurveButton;
    ASSERT_NE(curve, nullptr);
    // The same bitmap object, not a copy: what is painted into the picture is what the button
    // shows.
    EXPECT_EQ(curve->OffImage(), misc().attackCurvePicture);
    // The default assignment is velocity through a straight curve: the picture is not
    // empty.
    const PBufferWindow* picture = misc().attackCurvePicture;
    int painted = 0;
    for (int32_t y = 0; y < picture->height; ++y)
        for (int32_t x = 0; x < picture->width; ++x)
            if ((picture->Pixels()[y * picture->width + x] >> 24) != 0) ++painted;
    EXPECT_GT(painted, 0);
    Click(curve);
    EXPECT_TRUE(LayersShow("Controller Setup"));
    Picture("MiscPanelAttackCurve");
}

TEST_F(MiscAboutPanels, TheVersionLineNamesTheDeliverableAndTheArchitecture) {
    // Compared as whole lines, so a new version number or build date has to be changed here too.
    // The two spaces before the day follow the form of __DATE__, which pads a one-digit day.
    const struct {
        const char* owner;
        const char* line;
    } cases[] = {
        {"app", "Version 1.5.4 (Standalone x64) (Built on Sep  6 2025)"},
        {"plugin", "Version 1.5.4 (LV2 x64) (Built on Sep  6 2025)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        Build("About", c.owner);
        bool found = false;
        for (UIString* text : ElementsOfType<UIString>(panel))
            if (std::string(text->Text()) == c.line) found = true;
        EXPECT_TRUE(found);
    }
}

TEST_F(MiscAboutPanels, TheUpdateCheckReadsTheLatestVersionAndComparesItPartByPart) {
    if (!StartServer()) GTEST_SKIP() << "python3 or openssl missing: no HTTPS test server";
    struct Case {
        const char* answer;
        int32_t status;
        int32_t state;
        const char* shown;
        const char* picture;
    };
    // The label is found in either case, and the number may end at a space, a tag, a line break or
    // the end of the answer. In 1.5.10 the third part, 10, is greater than 4, though as text "10"
    // sorts before "4". An answer without "Latest", or with status 500, is an error even if it
    // holds a newer number.
    const Case cases[] = {
        {"<p>Latest version: 1.6.0 </p>", 200, 1, "New update is available: 1.6.0",
         "AboutUpdateFound"},
        // Counted older than 1.5.4 byte by byte.
        {"latest version: 1.5.10<br>", 200, 1, "New update is available: 1.5.10", nullptr},
        {"Latest version: 1.5.4\r\n", 200, 0, "Vorl is up to date.", "AboutUpToDate"},
        {"Latest version: 1.5.3", 200, 0, "Vorl is up to date.", nullptr},
        {"Version: 1.6.0", 200, -1, "Error connecting to server.", "AboutUpdateError"},
        {"Latest version: 1.6.0 ", 500, -1, "Error connecting to server.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Build("About");
        EXPECT_EQ(about().updateState, AboutPanelControls::kNotChecked);
        EXPECT_EQ(Shown(about().updateStatus), "");
        server.AnswerWith(c.answer, c.status);
        // The server lives through all rounds and its count keeps growing, so requests are counted
        // from this point.
        const int32_t before = server.CountRequests();
        Click(about().updateButton);
        WaitForUpdateCheck();
        EXPECT_EQ(about().updateState, c.state);
        EXPECT_TRUE(about().updateButton->IsEnabled());
        EXPECT_EQ(Shown(about().updateStatus), c.shown);
        EXPECT_STREQ(about().updateButton->GetLabel(),
                     c.state == 1 ? "['DL!!'] Download Update" : "['upda'] Check For Updates");
        ASSERT_EQ(server.CountRequests(), before + 1);
        HttpsTestServer::Request request;
        ASSERT_TRUE(server.RequestAt(before + 1, request));
        EXPECT_EQ(request.path, "/vorlupdatewin.php");
        // Compared whole, so an additional field in the query would fail the test. The identifier
        // is sent in decimal here, while the bug report's subject has it in hexadecimal.
        EXPECT_EQ(request.query, "a=0&b=" + std::to_string(GetMachineIdentifier()));
        if (c.picture != nullptr) Picture(c.picture);

        // Found: the next click opens the download page and asks nothing; otherwise it
        // checks again.
        std::vector<std::string> opened;
        SetURLOpener([&opened](const char* url) {
            opened.emplace_back(url);
            return 0;
        });
        Click(about().updateButton);
        WaitForUpdateCheck();
        EXPECT_EQ(opened, c.state == 1 ? std::vector<std::string>{kDownloadPage}
                                       : std::vector<std::string>{});
        // With before at 0, a found update leaves the count at 1, as the second click sends
        // nothing; in the other cases the second check makes it 2.
        EXPECT_EQ(server.CountRequests(), before + (c.state == 1 ? 1 : 2));
        // The opener refers to this round's vector, which ends with the loop's body.
        SetURLOpener(nullptr);
    }
}

TEST_F(MiscAboutPanels, AnUnreachableUpdateServerIsAnError) {
    if (!StartServer()) GTEST_SKIP() << "python3 or openssl missing: no HTTPS test server";
    Build("About");
    // Stopped after Build, so the editor keeps a well-formed address at which nothing answers any
    // more.
    server.Stop();
    Click(about().updateButton);
    WaitForUpdateCheck();
    EXPECT_EQ(about().updateState, AboutPanelControls::kUpdateFailed);
    EXPECT_EQ(Shown(about().updateStatus), "Error connecting to server.");
}

// The editor's close waits for its jobs: a check under way ends when the editor goes, not
// when its request times out (set far beyond the test's own time limit here).
TEST_F(MiscAboutPanels, ClosingTheEditorEndsAnUpdateCheckUnderWay) {
    if (!StartServer()) GTEST_SKIP() << "python3 or openssl missing: no HTTPS test server";
    Build("About");
    // Changed after Build, because the stored settings bring a request timeout of their own.
    // TearDown restores the defaults.
    platform::HttpsSettings settings = platform::GetHttpsSettings();
    settings.requestTimeoutMs = 3600 * 1000;
    platform::SetHttpsSettings(settings);
    server.AnswerWith("Latest version: 1.6.0", 200, 3600);
    const int32_t before = server.CountRequests();
    Click(about().updateButton);
    // Waits until the request has reached the server; closing earlier could meet a job that has
    // not sent anything, which would prove less.
    ASSERT_TRUE(
        WaitUntil([&] { return server.CountRequests() == before + 1; }, std::chrono::seconds(20)));
    // The real check is that this call returns at all: if it waited for the request, the test
    // would hang here.
    Close();
    EXPECT_EQ(editor, nullptr);
}

TEST_F(MiscAboutPanels, TheMeasurementReportsADisabledEngineAndLeavesItsButtonDisabled) {
    Build("About");
    // Has to follow Build, which starts a new engine.
    engine->renderingEnabled.store(false);
    Click(about().measureButton);
    EXPECT_FALSE(about().measureButton->IsEnabled());
    EXPECT_TRUE(WaitUntil([&] { return Shown(about().measureStatus) == "Engine is disabled"; },
                          std::chrono::seconds(20)));
    EXPECT_FALSE(about().measureButton->IsEnabled());
    EXPECT_FALSE(engine->renderingEnabled.load()) << "left as it was";
    Picture("AboutEngineDisabled");
}

TEST_F(MiscAboutPanels, TheBugReportEscapesOtherPeoplesTextInTheMailLink) {
    Build("About");
    std::vector<std::string> opened;
    SetURLOpener([&opened](const char* url) {
        opened.emplace_back(url);
        return 0;
    });
    SynthPreset& preset = editor->EditedPreset();
    // These characters separate the parts of a link: left unescaped, "&" would begin a new field
    // and "#" a fragment. The percent sign in the author's name must itself be escaped, or the
    // text after it could be read as an escape.
    preset.name = "Bass & Lead #1?subject=x";
    preset.author = "Zoë 100%";
    preset.fileName = "My Bank.vorl";
    Click(about().bugReportButton);
    ASSERT_EQ(opened.size(), 1u);
    const std::string& url = opened[0];
    EXPECT_LE(url.size(), kMailComposerLimit);
    const std::string head = std::string("mailto:") + kSupportAddress + "?subject=";
    ASSERT_EQ(url.compare(0, head.size(), head), 0);
    const size_t body = url.find("&body=");
    ASSERT_NE(body, std::string::npos);
    // The search starts one past the "&" that introduces the body, which would otherwise be found
    // itself.
    EXPECT_EQ(url.find_first_of("&#? \r\n", body + 1), std::string::npos)
        << "no further field, fragment or break";
    EXPECT_EQ(
        Decoded(url.substr(head.size(), body - head.size())),
        "Vorl v1.5.4 (x64) Bug Report (#" +
            [] {
                char id[16];
                // An unsigned int of 32 bits gives at most eight hexadecimal digits, so the buffer
                // has room to spare.
                std::snprintf(id, sizeof(id), "%X", GetMachineIdentifier());
                return std::string(id);
            }() +
            ")");
    // Six is the length of "&body=".
    const std::string text = Decoded(url.substr(body + 6));
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // text begins.
    EXPECT_EQ(text.rfind("Vorl Standalone Version 1.5.4 built Sep  6 2025\r\nLinux " +
                             std::string(KernelRelease().String()) + "\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("Preset name: 'Bass & Lead #1?subject=x', author: 'Zoë 100%'"),
              std::string::npos);
    EXPECT_NE(text.find("Preset file name: 'My Bank.vorl'\r\n"), std::string::npos);
    EXPECT_NE(text.find("Explain issue here..."), std::string::npos) << "short enough to end whole";
}

TEST_F(MiscAboutPanels, ALongReportIsCutWhereAWholeCharacterEnds) {
    Build("About");
    std::vector<std::string> opened;
    SetURLOpener([&opened](const char* url) {
        opened.emplace_back(url);
        return 0;
    });
    // Two-byte letters, six bytes each in the link, past the limit at every offset.
    for (const char* lead : {"", "a", "ab"}) {
        SCOPED_TRACE(lead);
        std::string name = lead;
        for (int i = 0; i < 500; ++i) name += "\xC3\xA9";
        editor->EditedPreset().name = name.c_str();
        opened.clear();
        Click(about().bugReportButton);
        ASSERT_EQ(opened.size(), 1u);
        const std::string& url = opened[0];
        EXPECT_LE(url.size(), kMailComposerLimit);
        // A whole letter takes six bytes, so a cut back to the last complete one gives up at most
        // five.
        EXPECT_GE(url.size(), kMailComposerLimit - 5);
        const size_t percent = url.rfind('%');
        // The last percent sign needs two digits after it: in a link of 100 bytes it may stand at
        // 97, but not at 98.
        EXPECT_LE(percent + 3, url.size()) << "an escape split at the end";
        // Finds a cut between "%C3" and "%A9", which the check above lets through because "%C3" is
        // a complete escape but only half a letter.
        EXPECT_TRUE(IsWholeUtf8(Decoded(url.substr(url.find("&body=") + 6))));
    }
}

TEST_F(MiscAboutPanels, WithoutASupportAddressTheBugReportSaysSo) {
    Build("About");
    // Emptied in the open editor's settings after Build, so the click has to read the address at
    // that moment and not one kept from opening.
    editor->Settings().supportMailAddress = "";
    std::vector<std::string> opened;
    SetURLOpener([&opened](const char* url) {
        opened.emplace_back(url);
        return 0;
    });
    Click(about().bugReportButton);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(LayersShow("No address is set"));
}

TEST_F(MiscAboutPanels, TheNoticesLinkNamesTheLibrariesAndFonts) {
    Build("About");
    std::vector<UIURLString*> links = ElementsOfType<UIURLString>(panel);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_STREQ(links[0]->Text(), "(more ©...)");
    ASSERT_TRUE(window().LockWindow());
    // The press alone must open the notices; no release follows.
    links[0]->MouseDown(links[0]->Frame().Center(), 1, 1, 0);
    window().UnlockWindow();
    ASSERT_GT(window().CountLayers(), 0);
    // Each name may stand in any text of the open layers, so the order and layout of the notices
    // can change without touching this list.
    for (const char* party : {"SDL2", "FreeType Project", "zlib", "librsvg", "libcurl", "Boost",
                              "JACK", "ALSA", "Roboto", "Comfortaa", "DejaVu"})
        EXPECT_TRUE(LayersShow(party)) << party;
    Picture("AboutNotices");
}

}  // namespace
