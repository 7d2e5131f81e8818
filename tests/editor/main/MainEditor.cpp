#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/messaging/PApplication.h"
#include "base/messaging/PMessage.h"
#include "base/threads/SystemTime.h"
#include "base/threads/TimerManager.h"
#include "editor/context/PreferenceCollection.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/main/InfoRefresh.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/StatusLine.h"
#include "editor/main/WelcomePanel.h"
#include "engine/sound/SoundManager.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIStringItem.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

// The editor under an owner context, in a headless window with the test's clock.
class MainEditor : public EditorWindowTest<> {
protected:
    void TearDown() override {
        CloseEditor();
        PFontEngine::Instance()->SetScale(1, 0);
        PFontEngine::Instance()->SetButtonSizeOffset(0);
        EditorWindowTest::TearDown();
    }
    // ownerName: "app" (standalone) or "plugin"; width: the display's.
    OrvexEditor* Build(const char* ownerName = "app", float displayWidth = 1600,
                       SoundManager* engine = nullptr) {
        EditorServices services;
        services.engine = engine;
        services.machineIdentifier = 0xABC;
        services.presets = presets;
        services.displayWidth = [displayWidth] { return displayWidth; };
        return OpenEditor(services, ownerName, 1000, 700, beforeEditor);
    }
    // Saves, then ends the editor and its owner as a quit does; the file stays.
    void Restart() {
        PMessage saved;
        owner->SaveSettings(&saved);
        file = saved;
        CloseEditor();
    }
    // As on any start after the first: no welcome panel over the window.
    OrvexEditor* BuildWelcomed() {
        StoreEditorSettings();
        return Build();
    }
    // Under the window's lock: a job (the workspace's hints after the welcome panel) may
    // open a layer meanwhile.
    int32_t Layers() {
        if (!window().LockWindow()) return -1;
        const int32_t count = window().CountLayers();
        window().UnlockWindow();
        return count;
    }

    // Runs once the window exists, before the editor comes up in it.
    std::function<void()> beforeEditor;
    // The preset store the owner hands over; the editor makes an empty one without.
    PresetDB* presets = nullptr;
};

TEST_F(MainEditor, TheFontSizeFollowsTheDisplayOnce) {
    struct Case {
        float width;
        float delta;
    };
    const Case cases[] = {{1280, -1}, {1600, 0}, {1601, 2}, {2048, 2}, {2560, 3}, {2561, 4}};
    for (const Case& c : cases) {
        file = PMessage();
        Build("app", c.width);
        EXPECT_EQ(editor->Settings().fontSizeDelta, c.delta) << c.width;
        EXPECT_EQ(editor->Settings().autoSetFontSize, 0) << c.width;
        // The next start on another display keeps the size chosen once.
        Restart();
        Build("app", c.width < 2000 ? 2561 : 1280);
        EXPECT_EQ(editor->Settings().fontSizeDelta, c.delta) << c.width;
        Restart();
    }
}

TEST_F(MainEditor, SelectPageShowsOnePageAndIgnoresTheShownOne) {
    Build();
    ASSERT_TRUE(window().LockWindow());
    window().PerformPendingLayouts();
    window().UnlockWindow();
    EXPECT_EQ(editor->CurrentPage(), OrvexEditor::kPageEdit);
    EXPECT_EQ(editor->PageButton(OrvexEditor::kPageEdit)->GetState(), 1);
    EXPECT_FALSE(editor->PageElement(OrvexEditor::kPageEdit)->IsHidden());

    // The shown page again: nothing changes, not even a button pressed meanwhile.
    editor->PageButton(OrvexEditor::kPageEdit)->SetStateQuiet(0);
    editor->SelectPage(OrvexEditor::kPageEdit);
    EXPECT_EQ(editor->PageButton(OrvexEditor::kPageEdit)->GetState(), 0);

    for (int32_t page : {2, 3, 1, 0}) {
        editor->SelectPage(page);
        EXPECT_EQ(editor->CurrentPage(), page);
        for (int32_t other = 0; other < OrvexEditor::kPageCount; ++other) {
            EXPECT_EQ(editor->PageElement(other)->IsHidden(), other != page)
                << "page " << page << ", " << other;
            EXPECT_EQ(editor->PageButton(other)->GetState(), other == page ? 1 : 0);
        }
    }
    // 'Res1' asks for the presets.
    PMessage presets(OrvexEditor::kWhatShowPresets);
    EXPECT_TRUE(editor->SendToEditor(&presets));
    EXPECT_EQ(editor->CurrentPage(), OrvexEditor::kPagePresets);
}

// The rows between top and bottom where the columns from left to right differ from the
// pixel of the same row at column fillX (the text drawn on a fill), as (top, bottom); -1s
// without any.
struct Ink {
    int top = -1, bottom = -1;
};
Ink InkOf(HeadlessWindow& window, int fillX, int left, int right, int top, int bottom) {
    Ink ink;
    for (int y = top; y < bottom; ++y) {
        const uint32_t fill = window.PixelAt(fillX, y);
        for (int x = left; x < right; ++x) {
            if (window.PixelAt(x, y) == fill) continue;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
            break;
        }
    }
    return ink;
}

TEST_F(MainEditor, TheShownPagesButtonStaysMarkedWhereverThePointerGoes) {
    BuildWelcomed();
    window().ShowWindow();  // a hidden window takes no presses
    ASSERT_TRUE(window().Draw());
    auto button = [&](int32_t page) { return editor->PageButton(page)->Frame(); };
    // A point of a button's fill, left of its label.
    auto fillOf = [&](int32_t page) {
        const PRect f = button(page);
        return window().PixelAt(static_cast<int>(f.left) + 4,
                                static_cast<int>(f.top + f.bottom) / 2);
    };
    const uint32_t on = fillOf(OrvexEditor::kPageEdit);
    const uint32_t off = fillOf(OrvexEditor::kPageSettings);
    ASSERT_NE(on, off);
    auto centre = [&](int32_t page) {
        const PRect f = button(page);
        return std::make_pair(static_cast<int>(f.left + f.right) / 2,
                              static_cast<int>(f.top + f.bottom) / 2);
    };
    auto settle = [&] {
        while (!window().MouseEventsIdle()) SleepMicroseconds(500);
    };
    // The pointer passes over a button, or clicks it, and leaves for the empty page.
    auto overAndAway = [&](int32_t page, bool click) {
        const auto [x, y] = centre(page);
        window().MouseMovedAt(x, y, 0, nullptr);
        if (click) {
            window().PostMouseDown(x, y, 0, 1, 1);
            settle();
            window().PostMouseUp(x, y);
            settle();
        }
        window().MouseMovedAt(500, 400, 0, nullptr);
        ASSERT_TRUE(window().Draw());
    };
    auto expectShown = [&](int32_t shown) {
        EXPECT_EQ(editor->CurrentPage(), shown);
        for (int32_t page = 0; page < OrvexEditor::kPageCount; ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(editor->PageButton(page)->GetState(), page == shown ? 1 : 0);
            EXPECT_EQ(fillOf(page), page == shown ? on : off);
        }
    };
    struct Step {
        const char* what;
        int32_t page;
        bool click;
        int32_t shown;
    };
    const Step steps[] = {
        {"over the shown page's button and away", OrvexEditor::kPageEdit, false, 0},
        {"over another button and away", OrvexEditor::kPagePresets, false, 0},
        {"a click on the shown page's button", OrvexEditor::kPageEdit, true, 0},
        {"a click on another page's button", OrvexEditor::kPageSettings, true, 2},
        {"that button clicked again", OrvexEditor::kPageSettings, true, 2},
        {"back to the first page", OrvexEditor::kPageEdit, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        overAndAway(step.page, step.click);
        expectShown(step.shown);
    }
}

TEST_F(MainEditor, TheCountsStandLevelWithTheButtonsTextAndApart) {
    BuildWelcomed();
    ASSERT_TRUE(window().Draw());
    // "Controllers" and "Partials:" both stand on the baseline, their "l"s as high.
    // Inside the button, clear of its rounded edge.
    const PRect button = editor->PageButton(OrvexEditor::kPageControllers)->Frame();
    const Ink label = InkOf(window(), static_cast<int>(button.left) + 6,
                            static_cast<int>(button.left) + 8, static_cast<int>(button.right) - 8,
                            static_cast<int>(button.top) + 2, static_cast<int>(button.bottom) - 2);
    UIElement* line = editor->Status().PartialsLabel()->Parent();
    UIElement* partialsName = nullptr;
    UIElement* voicesName = nullptr;
    for (int i = 1; i < line->CountChildren(); ++i) {
        if (line->ChildAt(i) == editor->Status().PartialsLabel())
            partialsName = line->ChildAt(i - 1);
        if (line->ChildAt(i) == editor->Status().VoicesLabel()) voicesName = line->ChildAt(i - 1);
    }
    ASSERT_NE(partialsName, nullptr);
    ASSERT_NE(voicesName, nullptr);
    // On the status line's own background, just left of the name.
    const PRect name = partialsName->Frame();
    const Ink counts = InkOf(window(), static_cast<int>(name.left) - 2, static_cast<int>(name.left),
                             static_cast<int>(name.right), 0, static_cast<int>(button.bottom) + 4);
    ASSERT_GE(label.top, 0);
    ASSERT_GE(counts.top, 0);
    EXPECT_NEAR(counts.top, label.top, 1);
    EXPECT_NEAR(counts.bottom, label.bottom, 1);
    // Half a line between one count and the next name.
    const float half = std::round(PFontEngine::Instance()->LineHeight() / 2);
    EXPECT_GE(voicesName->Frame().left - editor->Status().PartialsLabel()->Frame().right, half);
}

TEST_F(MainEditor, CountsAreShortenedAsTheyGrow) {
    struct Case {
        int32_t count;
        const char* shown;
    };
    const Case cases[] = {
        {0, "0"},           {9999, "9999"},      {10000, "10.00K"},   {54321, "54.32K"},
        {123456, "123.5K"}, {999999, "1000.0K"}, {1000000, "1.000M"}, {1234567, "1.235M"}};
    for (const Case& c : cases)
        EXPECT_STREQ(StatusLine::FormatCount(c.count).String(), c.shown) << c.count;
}

TEST_F(MainEditor, ThePlugInHasNoAudioAndMIDITabs) {
    struct Case {
        const char* owner;
        std::vector<std::string> tabs;
    };
    const Case cases[] = {
        {"plugin", {"Tuning", "Miscellaneous", "User Interface", "About"}},
        {"app", {"Audio", "MIDI", "Tuning", "Miscellaneous", "User Interface", "About"}},
    };
    for (const Case& c : cases) {
        file = PMessage();
        Build(c.owner);
        UITabGroup* tabs = editor->SettingsTabs();
        ASSERT_NE(tabs, nullptr);
        std::vector<std::string> labels;
        for (int32_t i = 0; i < tabs->CountTabs(); ++i)
            labels.push_back(tabs->TabAt(i)->label->String());
        EXPECT_EQ(labels, c.tabs) << c.owner;
        Restart();
    }
}

TEST_F(MainEditor, ThePreferenceItemsAreListedByCategory) {
    Build();
    PreferenceCollection* items = PreferenceCollection::Of(editor->PreferenceOwner());
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(items->ItemAt(0, "Presets")->label.String(), "Load online presets:");
    EXPECT_EQ(items->ItemAt(1, "Presets"), nullptr);
    EXPECT_STREQ(items->ItemAt(0, "Help")->label.String(), "Enable pop-up help");
    EXPECT_STREQ(items->ItemAt(1, "Help")->label.String(), "Pop-up help delay");
    EXPECT_EQ(items->ItemAt(2, "Help"), nullptr);
    EXPECT_STREQ(items->ItemAt(0, "Editing")->label.String(), "Center layout when:");
    EXPECT_EQ(items->ItemAt(0, "help"), nullptr);
    EXPECT_STREQ(items->ItemAt(0, "Experimental Features")->label.String(),
                 "Enable 'Noise Editor' module:");
}

TEST_F(MainEditor, SettingsHeadingsAreBoldAndNoGripStandsInsideThePage) {
    BuildWelcomed();
    editor->SelectPage(OrvexEditor::kPageSettings);
    UITabGroup* tabs = editor->SettingsTabs();
    PFontEngine* fonts = PFontEngine::Instance();
    auto bold = [&](const UIString* text) {
        return (fonts->FaceInfoForFace(text->Font()->Face())->style & 0x1) != 0;
    };
    for (int32_t tab = 0; tab < tabs->CountTabs(); ++tab) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(window().LockWindow());
        tabs->SelectTab(tab, true);
        window().UnlockWindow();
        ASSERT_TRUE(window().Draw());
        auto* panel = static_cast<UIBackground*>(tabs->PageAt(tab));
        const PRect f = panel->Frame();
        if (tab != tabs->IndexOfLabel("Miscellaneous")) {
            // Where a grip would draw its corner dot: the panel's own fill, unless the
            // panel's corner is the window's.
            const bool corner = f.right >= 999 && f.bottom >= 699;
            const uint32_t fill =
                window().PixelAt(static_cast<int>(f.right) - 20, static_cast<int>(f.bottom) - 3);
            EXPECT_EQ(window().PixelAt(static_cast<int>(f.right) - 3,
                                       static_cast<int>(f.bottom) - 3) != fill,
                      corner && panel->ResizeGrip());
            continue;
        }
        // Its list's scroll bars fill the corner; neither the panel nor they have the grip.
        EXPECT_FALSE(panel->ResizeGrip()) << "its own root, without the grip";
        for (UIScrollGroup* scroller : ElementsOfType<UIScrollGroup>(panel))
            EXPECT_FALSE(scroller->ResizeGripEnabled());
        int labels = 0;
        std::vector<std::string> headings;
        std::vector<UIList*> lists = ElementsOfType<UIList>(panel);
        ASSERT_EQ(lists.size(), 1u);
        for (int32_t i = 0; i < lists[0]->CountItems(); ++i) {
            auto* heading = dynamic_cast<UIStringItem*>(lists[0]->ItemAt(i));
            if (heading == nullptr) continue;
            headings.emplace_back(heading->Text());
            EXPECT_TRUE((fonts->FaceInfoForFace(heading->Font()->Face())->style & 0x1) != 0)
                << heading->Text();
            EXPECT_FALSE(heading->IsSelectable()) << heading->Text();
        }
        EXPECT_EQ(headings, (std::vector<std::string>{"Presets", "Editing", "Help",
                                                      "Experimental Features"}));
        // The items' labels stay in the regular face.
        for (UIString* text : ElementsOfType<UIString>(panel)) {
            if (std::string(text->Text()) != "Load online presets:") continue;
            EXPECT_FALSE(bold(text));
            ++labels;
        }
        EXPECT_EQ(labels, 1);
    }
}

TEST_F(MainEditor, HelpModeAndDelayFollowTheirPreferences) {
    Build();
    EXPECT_EQ(window().HelpMode(), 2);
    PreferenceCollection* items = PreferenceCollection::Of(editor->PreferenceOwner());
    std::unique_ptr<UIElement> help(items->ItemAt(0, "Help")->GenerateUI(100));
    auto* helpSwitch = static_cast<UIUniversalController*>(help.get());
    helpSwitch->ChooseValue(0);
    EXPECT_EQ(window().HelpMode(), 0);
    EXPECT_EQ(editor->Settings().prefEnablePopupHelp, 0);
    helpSwitch->ChooseValue(1);
    EXPECT_EQ(window().HelpMode(), 2);

    std::unique_ptr<UIElement> delay(items->ItemAt(1, "Help")->GenerateUI(100));
    auto* delayChoice = static_cast<UIUniversalController*>(delay.get());
    delayChoice->ChooseValue(2);
    EXPECT_EQ(UIWindowBase::HelpDelay(), 1024);
    delayChoice->ChooseValue(1);
    EXPECT_EQ(UIWindowBase::HelpDelay(), 512);
    EXPECT_EQ(editor->Settings().prefPopupHelpDelay, 1);
}

TEST_F(MainEditor, F10WithShiftAndControlTogglesTheExpertSettings) {
    Build();
    struct Case {
        int32_t key;
        int32_t modifiers;
        int32_t expert;
    };
    const Case cases[] = {{0x100A, 1, 0}, {0x100A, 2, 0}, {0x100A, 3, 1},
                          {0x100B, 3, 1}, {0x100A, 7, 0}, {0x100A, 3, 1}};
    for (const Case& c : cases) {
        PMessage key(OrvexEditor::kWhatKeyDown);
        key.AddInt32("key", c.key);
        key.AddInt32("modifiers", c.modifiers);
        EXPECT_TRUE(editor->FilterWindowMessage(&key));
        EXPECT_EQ(editor->Settings().allowShowingExpertSettings, c.expert)
            << c.key << " " << c.modifiers;
    }
}

TEST_F(MainEditor, TheWelcomePanelGreetsTheFirstStartOnly) {
    Build();
    EXPECT_EQ(Layers(), 1);
    EXPECT_EQ(editor->Settings().welcomeMsgShown, 1);
    // Escape closes the topmost layer.
    PMessage escape(OrvexEditor::kWhatKeyDown);
    escape.AddInt32("key", OrvexEditor::kKeyEscape);
    editor->FilterWindowMessage(&escape);
    EXPECT_EQ(Layers(), 0);
    Restart();
    Build();
    EXPECT_EQ(Layers(), 0);
}

// "Click anywhere to close this window": a press inside the panel or anywhere outside it
// closes it, and a press outside goes no further (the page button under it stays up).
TEST_F(MainEditor, APressAnywhereClosesTheWelcomePanelAndGoesNoFurther) {
    auto centreOf = [](PRect f) {
        return std::make_pair(static_cast<int>(f.left + f.right) / 2,
                              static_cast<int>(f.top + f.bottom) / 2);
    };
    const struct {
        const char* where;
        bool onSettingsButton;
    } cases[] = {{"inside the panel", false}, {"on the Settings page's button", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Build();
        ASSERT_EQ(Layers(), 1);
        const layer_id welcome = window().TopLayerID();
        const auto [x, y] = c.onSettingsButton
                                ? centreOf(editor->PageButton(OrvexEditor::kPageSettings)->Frame())
                                : centreOf(window().Root()->Frame());
        auto settle = [this] {
            while (!window().MouseEventsIdle()) SleepMicroseconds(500);
        };
        window().PostMouseDown(x, y, 0, 1, 1);
        settle();
        window().PostMouseUp(x, y);
        settle();
        // Closing it opens the workspace's hints in a layer of their own.
        ASSERT_TRUE(window().LockWindow());
        EXPECT_EQ(window().GetLayerFlags(welcome), 0u) << "the welcome panel's layer is gone";
        window().UnlockWindow();
        EXPECT_EQ(editor->CurrentPage(), OrvexEditor::kPageEdit);
        // The next case is a first start again.
        delete editor;
        editor = nullptr;
        owner.reset();
        file = PMessage();
    }
}

// What the preset scan left out is named in one error panel as the window comes up.
TEST_F(MainEditor, FoldersThePresetScanLeftOutAreNamedAtTheStart) {
    PMessage stored;
    stored.AddInt32("welcome_msg_shown", 1);
    file.AddMessage("Editor", &stored);
    const std::string root = TestFolder::OfCurrentTest().Path() + "/Presets";
    std::filesystem::create_directories(root + "/Bank");
    std::filesystem::create_directory_symlink(root, root + "/Bank/Back");
    PresetDB store(root.c_str());
    ASSERT_EQ(store.RefusedCount(), 1);
    presets = &store;
    Build();
    EXPECT_EQ(Layers(), 1);
    Restart();
    // Nothing left out, nothing said.
    PresetDB plain("");
    presets = &plain;
    Build();
    EXPECT_EQ(Layers(), 0);
    // The stores go before the editor that points at them would.
    Restart();
}

// A first start that could not open the audio output says so in an error panel in the
// middle of the window; the welcome panel goes there too, and waits until the error has
// faded out instead of covering it (each would show through the other).
TEST_F(MainEditor, TheWelcomePanelWaitsUntilTheStartUpMessagesHaveGone) {
    layer_id error = 0;
    beforeEditor = [this, &error] {
        ASSERT_TRUE(window().LockWindow());
        error = window().ShowMessagePanel(0xffed4b4b, 8, 10, "ALSA device initialization failed.",
                                          0, 0xff000000, nullptr, 0, 0, true);
        window().UnlockWindow();
    };
    Build();
    ASSERT_NE(error, 0u);
    EXPECT_EQ(editor->Settings().welcomeMsgShown, 1) << "the next start is no first one";
    auto shown = [this] {
        EXPECT_TRUE(window().LockWindow());
        const int32_t layers = Layers();
        window().UnlockWindow();
        return layers;
    };
    bool errorSeenAlone = false;
    int64_t waited = 0;
    for (; waited < 10000000 && editor->Welcome().Waiting(); waited += 100000) {
        EXPECT_EQ(shown(), 1) << "the error panel alone, at " << waited;
        errorSeenAlone = true;
        Advance(100000);
        window().RunAnimations();
        editor->UpdateInfo();
    }
    EXPECT_TRUE(errorSeenAlone);
    EXPECT_FALSE(editor->Welcome().Waiting());
    // The error shows 3 s after a fade-in of 0.3 s, then fades out for 0.5 s.
    EXPECT_GE(waited, 3800000);
    EXPECT_LE(waited, 4000000);
    ASSERT_TRUE(window().LockWindow());
    EXPECT_EQ(Layers(), 1);
    EXPECT_EQ(window().GetLayer(error, nullptr, nullptr, nullptr), nullptr);
    window().UnlockWindow();
    // It closes with a click as at any first start.
    PMessage escape(OrvexEditor::kWhatKeyDown);
    escape.AddInt32("key", OrvexEditor::kKeyEscape);
    editor->FilterWindowMessage(&escape);
    EXPECT_EQ(shown(), 0);
}

// A start-up message shows before the editor gives the fonts the size the display asks
// for (a larger one on a display 1920 px wide): its panel then takes the size the text needs
// in those fonts, so the text stands whole in it, at the editor's narrowest window and at
// one as wide as the display.
TEST_F(MainEditor, AStartUpMessageStandsWholeInItsPanelAtTheNarrowestAndWidestWindow) {
    const char* text = "VORL_START_SAFE set, skipped loading last edited preset";
    auto inside = [](PRect inner, PRect outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    EditorServices services;
    services.displayWidth = [] { return 1920.0f; };
    // The narrowest window the editor allows in these fonts.
    StoreEditorSettings();
    OpenEditor(services, "app", 1200, 800);
    ASSERT_TRUE(window().LockWindow());
    const auto narrowest = static_cast<int32_t>(window().RootElement()->MinW());
    window().UnlockWindow();
    CloseEditor();
    PFontEngine::Instance()->SetScale(1, 0);
    ASSERT_GT(narrowest, 0);
    ASSERT_LT(narrowest, 1920);

    for (const int32_t width : {narrowest, 1920}) {
        file = PMessage();
        StoreEditorSettings();
        layer_id shown = 0;
        OpenEditor(services, "app", width, 800, [this, &shown, text] {
            ASSERT_TRUE(window().LockWindow());
            UIWindowBase::ShowErrorMessage(&window(), text);
            shown = window().TopLayerID();
            window().UnlockWindow();
        });
        ASSERT_NE(shown, 0u) << width;
        EXPECT_EQ(editor->Settings().fontSizeDelta, 2) << "the fonts grew after the message";
        Advance(1000000);
        window().RunAnimations();
        ASSERT_TRUE(window().Draw());
        SavePicture(*window().Bitmap(),
                    ("StartUpMessageInAWindow" + std::to_string(width) + "Wide").c_str());
        ASSERT_TRUE(window().LockWindow());
        UIElement* panel = window().GetLayer(shown, nullptr, nullptr, nullptr);
        ASSERT_NE(panel, nullptr) << width;
        auto* label = dynamic_cast<UIString*>(panel->ChildAt(0));
        ASSERT_NE(label, nullptr) << width;
        EXPECT_STREQ(label->Text(), text);
        const PRect placed = label->Frame();
        // Measured again in the fonts as they are now.
        label->ComputeLimits();
        EXPECT_GE(placed.Width(), label->PrefW()) << width << " px wide: the text is cut";
        EXPECT_TRUE(inside(placed, panel->Frame())) << width;
        EXPECT_TRUE(inside(panel->Frame(), window().Bounds())) << width;
        // In the middle of the window.
        EXPECT_NEAR(panel->Frame().left + panel->Frame().right, static_cast<float>(width), 1.0f)
            << width;
        window().UnlockWindow();
        CloseEditor();
        PFontEngine::Instance()->SetScale(1, 0);
    }
}

// The window is drawn where it changed, as the platform draws it: where a message panel
// faded out, the window's background must come back, or the panel stays visible (and
// shows through the next half see-through panel as a lighter band).
TEST_F(MainEditor, AMessageThatFadedOutLeavesNothingBehind) {
    PMessage stored;
    stored.AddInt32("welcome_msg_shown", 1);
    file.AddMessage("Editor", &stored);
    Build();
    // Whatever the window held before it was first drawn.
    Fill(0xffff00ff);
    ASSERT_TRUE(window().LockWindow());
    window().Invalidate(window().Bounds(), 0, nullptr);
    const layer_id error =
        window().ShowMessagePanel(0xffed4b4b, 8, 10, "ALSA device initialization failed.", 0,
                                  0xff000000, nullptr, 0, 0, true);
    ASSERT_NE(error, 0u);
    const PRect panel = window().GetLayer(error, nullptr, nullptr, nullptr)->Frame();
    window().UnlockWindow();
    const PPoint centre = panel.Center();
    ASSERT_TRUE(window().Draw());
    const uint32_t background = Pixel(centre.x, panel.bottom + 100);
    EXPECT_NE(background, 0xffff00ffu) << "the root paints the window";
    for (int64_t t = 0; t < 5000000; t += 100000) {
        Advance(100000);
        window().RunAnimations();
        ASSERT_TRUE(window().Draw());
        if (t == 1000000) {
            EXPECT_NE(Pixel(centre.x, panel.top + 2), background) << "shown";
        }
    }
    ASSERT_TRUE(window().LockWindow());
    EXPECT_EQ(window().GetLayer(error, nullptr, nullptr, nullptr), nullptr) << "faded out";
    window().UnlockWindow();
    for (float y = panel.top + 1; y < panel.bottom; y += 4)
        EXPECT_EQ(Pixel(centre.x, y), background) << y;
}

TEST_F(MainEditor, EachCloseRequestAsksTheApplicationToQuitOnce) {
    PApplication app("application/x-vnd-test", false);
    std::atomic<int> quits{0};
    app.AddMessageHandler(
        kWhatQuitProgram,
        [](void* count, PMessage*) {
            static_cast<std::atomic<int>*>(count)->fetch_add(1);
            return true;
        },
        &quits);
    std::promise<void> drained;
    app.AddMessageHandler(
        FourCC("done"),
        [](void* done, PMessage*) {
            static_cast<std::promise<void>*>(done)->set_value();
            return true;
        },
        &drained);
    app.Run();
    Build();
    EXPECT_FALSE(window().QuitRequested());
    EXPECT_FALSE(window().QuitRequested());
    app.PostMessage(FourCC("done"));
    drained.get_future().wait();
    EXPECT_EQ(quits.load(), 2);
    EXPECT_FALSE(window().HasQuit());
    // Gone with the editor: a later request is the window's own again.
    Restart();
    EXPECT_TRUE(window().QuitRequested());
    app.Quit();
}

TEST_F(MainEditor, TheGenerationOptionsAreInEverySave) {
    Build();
    editor->Settings().generationOptions.AddItem(7);
    editor->Settings().generationOptions.AddItem(9);
    PMessage saved;
    owner->SaveSettings(&saved);
    PMessage editorSettings;
    ASSERT_EQ(saved.FindMessage("Editor", &editorSettings), 0);
    PBuffer words;
    ASSERT_EQ(editorSettings.FindBuffer("GenID", &words), 0);
    EXPECT_EQ(words.position, 8);
}

// "standard_button_size_delta": the status line's buttons are as many pixels lower, and
// only the offered heights are taken.
TEST_F(MainEditor, TheButtonHeightSettingNarrowsTheStandardButtons) {
    struct Case {
        int32_t stored;
        int32_t taken;
    };
    const Case cases[] = {{0, 0}, {-2, -2}, {-4, -4}, {-9, -4}, {3, 0}};
    float normal = 0;
    for (const Case& c : cases) {
        file = PMessage();
        PMessage stored;
        stored.AddInt32("standard_button_size_delta", c.stored);
        file.AddMessage("Editor", &stored);
        Build();
        EXPECT_EQ(PFontEngine::Instance()->ButtonSizeOffset(), c.taken) << c.stored;
        ASSERT_TRUE(window().LockWindow());
        window().PerformPendingLayouts();
        const float height = editor->PageButton(OrvexEditor::kPageEdit)->Frame().Height();
        window().UnlockWindow();
        if (c.stored == 0) normal = height;
        EXPECT_GT(normal, 0);
        EXPECT_EQ(height, normal + static_cast<float>(c.taken)) << c.stored;
        Restart();
    }
    // A first start has narrow buttons.
    file = PMessage();
    Build();
    EXPECT_EQ(PFontEngine::Instance()->ButtonSizeOffset(), -2);
}

// The spectrum editors' display options come from the settings at start; a flip on an
// editor's label strip is what the next start shows.
TEST_F(MainEditor, TheSpectrumEditorsShowWhatTheSettingsSay) {
    struct Case {
        const char* stored;  // "use_dB_for_amplitude", null when absent
        int32_t value;
        bool decibels;
        int32_t maximum, range, degrees;
    };
    // Absent gives -1, the value of a first start, which reads as on.
    const Case cases[] = {{nullptr, 0, true, 0, 60, 0},
                          {"-1", -1, true, 60, 80, 1},
                          {"0", 0, false, 100, 100, 0},
                          {"1", 1, true, 80, 60, 1},
                          {"3", 3, true, 0, 100, 0}};
    for (const Case& c : cases) {
        file = PMessage();
        PMessage stored;
        if (c.stored != nullptr) stored.AddInt32("use_dB_for_amplitude", c.value);
        stored.AddInt32("dB_for_maximum_amplitude", c.maximum);
        stored.AddInt32("number_of_decibels_to_display", c.range);
        stored.AddInt32("use_degrees_for_labels", c.degrees);
        file.AddMessage("Editor", &stored);
        SetSpectrumDisplayOptions({!c.decibels, 80, 80, c.degrees == 0});
        Build();
        const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
        EXPECT_EQ(options.useDecibels, c.decibels) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(options.maximumDecibels, c.maximum) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(options.decibelRange, c.range) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(options.useDegrees, c.degrees != 0) << (c.stored ? c.stored : "absent");
        // The settings page offers No 0 and Yes 1: an "on" shows as Yes.
        EXPECT_EQ(EditorSettings::useDbForAmplitude, c.decibels ? 1 : 0);
        Restart();
    }

    file = PMessage();
    Build();
    // What a click on a label strip does.
    SetSpectrumDisplayOptions({false, 60, 100, true});
    Restart();
    SetSpectrumDisplayOptions(SpectrumDisplayOptions());
    Build();
    EXPECT_FALSE(GetSpectrumDisplayOptions().useDecibels);
    EXPECT_EQ(GetSpectrumDisplayOptions().maximumDecibels, 60);
    EXPECT_EQ(GetSpectrumDisplayOptions().decibelRange, 100);
    EXPECT_TRUE(GetSpectrumDisplayOptions().useDegrees);

    // The settings page changes them at once.
    PreferenceCollection* items = PreferenceCollection::Of(editor->PreferenceOwner());
    auto item = [items](const char* label) -> PreferenceCollectionItem* {
        for (int32_t i = 0; PreferenceCollectionItem* found = items->ItemAt(i, "Editing"); ++i)
            if (found->label == label) return found;
        return nullptr;
    };
    struct Choice {
        const char* label;
        int32_t value;
    };
    for (const Choice& c :
         {Choice{"Show partial amplitude as dB:", 1}, Choice{"Maximum amplitude dB:", 80},
          Choice{"dB's to display for partial amplitude:", 60}}) {
        PreferenceCollectionItem* found = item(c.label);
        ASSERT_NE(found, nullptr) << c.label;
        std::unique_ptr<UIElement> control(found->GenerateUI(100));
        static_cast<UIUniversalController*>(control.get())->ChooseValue(c.value);
    }
    EXPECT_TRUE(GetSpectrumDisplayOptions().useDecibels);
    EXPECT_EQ(GetSpectrumDisplayOptions().maximumDecibels, 80);
    EXPECT_EQ(GetSpectrumDisplayOptions().decibelRange, 60);
    SetSpectrumDisplayOptions(SpectrumDisplayOptions());
}

TEST_F(MainEditor, LiveMessagesSwitchThePanelsUnlessANoteTookTheLeaveBack) {
    Build();
    PMessage live(LiveModeRule::kWhatLive);
    PMessage off(LiveModeRule::kWhatLiveOff);
    editor->FilterWindowMessage(&live);
    EXPECT_TRUE(editor->PanelsLive());
    // No leave pending: a stray 'liv0' leaves the panels live.
    editor->FilterWindowMessage(&off);
    EXPECT_TRUE(editor->PanelsLive());
}

TEST_F(MainEditor, NoteHooksAndJobsNeverReachAGoneEditor) {
    SoundManager engine(1);
    engine.SetSampleRate(44100);
    engine.CreateDefaultSound();
    Build("app", 1600, &engine);
    editor->Settings().autoEnableLiveMode = 1;
    std::shared_ptr<EditorHandle<OrvexEditor>> handle = editor->Handle();

    engine.HandleMIDIMessage(0x90 | (60 << 8) | (100 << 16));
    OrvexEditor::NoteHook(handle.get(), 0x90 | (60 << 8) | (100 << 16));
    EXPECT_TRUE(window().HasMessageWaiting(LiveModeRule::kWhatLive));

    // A job holding the editor keeps its destructor waiting until the job is done.
    std::promise<void> inside;
    std::promise<void> proceed;
    std::shared_future<void> proceeding = proceed.get_future().share();
    std::atomic<bool> jobDone{false};
    ASSERT_TRUE(editor->StartEditorJob(
        [&inside, &jobDone, proceeding](EditorContext& held) {
            inside.set_value();
            proceeding.wait();
            held.Settings().numHarmonics = 5;
            jobDone = true;
        },
        10));
    inside.get_future().wait();
    std::atomic<bool> gone{false};
    bool jobDoneWhenGone = false;
    std::thread closer([&] {
        Restart();
        jobDoneWhenGone = jobDone.load();
        gone = true;
    });
    // Withdrawn from new holders while the job still holds it.
    while (EditorHandle<OrvexEditor>::Hold(handle.get())) std::this_thread::yield();
    EXPECT_FALSE(gone.load());
    proceed.set_value();
    closer.join();
    EXPECT_TRUE(jobDoneWhenGone);

    EXPECT_EQ(handle->Acquire(), nullptr);
    // The MIDI thread's next note finds no editor (and touches nothing of it).
    OrvexEditor::NoteHook(handle.get(), 0x80 | (60 << 8));
    engine.HandleMIDIMessage(0x80 | (60 << 8));
}

TEST_F(MainEditor, TheInfoUpdaterShowsCountsAndTheEnginesMessage) {
    // The engine outlives the editor, as in the program: the module rows leave its roster.
    engine = std::make_unique<SoundManager>(1);
    engine->SetSampleRate(44100);
    engine->CreateDefaultSound();
    // Not a first start: the welcome panel opens on its own once the window is clear,
    // which would make the count of layers below depend on when it came.
    StoreEditorSettings();
    Build("app", 1600, engine.get());
    engine->HandleMIDIMessage(0x90 | (60 << 8) | (100 << 16));
    std::vector<float> block(512);
    engine->RenderBlock(0, 256, block.data());
    const int32_t layers = Layers();
    engine->SetMessageText("Graph error");
    // The window's own refresh runs the updater too, and one that counted while the block
    // was rendering (the voice started, its partials not yet counted) may write its labels
    // after these: the counts are asked for again until the labels hold them.
    const auto shown = [&](std::string* voices, std::string* partials) {
        editor->UpdateInfo();
        if (!window().LockWindow()) return false;
        *voices = editor->Status().VoicesLabel()->Text();
        *partials = editor->Status().PartialsLabel()->Text();
        const int32_t count = window().CountLayers();
        window().UnlockWindow();
        return *voices == "1" && *partials != "0" && count > layers;
    };
    std::string voices, partials;
    EXPECT_TRUE(WaitUntil([&] { return shown(&voices, &partials); }, std::chrono::seconds(30)))
        << "voices " << voices << ", partials " << partials
        << ", the message shown: " << (Layers() > layers);
    PString left;
    EXPECT_FALSE(engine->TakeMessageText(&left));
}

// The info line follows the engine within 100 ms of a change on the window's clock, and
// costs nothing while nothing can change it: its refreshes stop once the counts are back
// at 0, and the next note the engine is handed starts them again.
TEST_F(MainEditor, TheInfoLineFollowsNotesWithinATenthOfASecondAndRestsBetween) {
    SoundManager engine(1);
    engine.SetSampleRate(44100);
    engine.CreateDefaultSound();
    PMessage stored;
    stored.AddInt32("welcome_msg_shown", 1);
    file.AddMessage("Editor", &stored);
    Build("app", 1600, &engine);
    TimerManager* timers = window().GetTimerManager();
    InfoRefresh* refresh = editor->InfoRefresher();
    ASSERT_NE(refresh, nullptr);
    auto step = [&](int64_t us) {
        Advance(us);
        timers->Sync();
    };
    std::vector<float> block(2 * 256);
    uint64_t position = 0;
    auto render = [&] {
        engine.RenderBlock(position, 256, block.data());
        position += 256;
    };

    for (int32_t round = 0; round < 2; ++round) {
        // Nothing sounds: the refreshes after a start find nothing and stop.
        for (int32_t i = 0; i <= InfoRefresh::kRefreshesAfterStart; ++i) step(100000);
        EXPECT_FALSE(refresh->Running()) << round;
        const int64_t rested = refresh->CountRefreshes();
        step(10000000);
        EXPECT_EQ(refresh->CountRefreshes(), rested) << "no refresh while idle";
        EXPECT_STREQ(editor->Status().VoicesLabel()->Text(), "0");

        // A note plays from the engine's next block and shows 100 ms after it was handed over.
        engine.HandleMIDIMessage(0x90 | (60 << 8) | (100 << 16));
        EXPECT_TRUE(refresh->Running());
        render();
        step(99999);
        EXPECT_STREQ(editor->Status().VoicesLabel()->Text(), "0");
        step(1);
        EXPECT_STREQ(editor->Status().VoicesLabel()->Text(), "1");
        EXPECT_STRNE(editor->Status().PartialsLabel()->Text(), "0");

        // Released: once it has faded out, the counts go back to 0 within 100 ms.
        engine.HandleMIDIMessage(0x80 | (60 << 8));
        for (int32_t i = 0; i < 2000 && engine.CountActiveVoices() > 0; ++i) render();
        ASSERT_EQ(engine.CountActiveVoices(), 0);
        step(100000);
        EXPECT_STREQ(editor->Status().VoicesLabel()->Text(), "0");
        EXPECT_STREQ(editor->Status().PartialsLabel()->Text(), "0");
    }
    Restart();
}

TEST_F(MainEditor, AFirstStartDrawsTheWelcomePanel) {
    Build();
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "MainEditorFirstStart"));
    // The settings page with the preference items.
    ASSERT_TRUE(window().LockWindow());
    window().CloseAllLayers();
    window().UnlockWindow();
    editor->SelectPage(OrvexEditor::kPageSettings);
    ASSERT_TRUE(window().LockWindow());
    editor->SettingsTabs()->SelectTab(3, true);
    window().UnlockWindow();
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "MainEditorSettings"));
}

}  // namespace
