// The main editor's Controllers page on an engine's default sound, in a headless window:
// the module view and its assignment rows, the controller view and its replace pop-up
// (the menu and MIDI learning, with words handed to the engine as a MIDI thread would),
// the grouping setting, and a removal that waits for the parameter's lock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "base/threads/ScopedPLock.h"
#include "editor/main/ControllersPage.h"
#include "editor/main/OrvexEditor.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIUniversalMenu.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

using namespace std::chrono_literals;
using ControllerMenu = UIUniversalMenu<unsigned short>;

// Checks the Controllers page from both ends: the parameters' own assignment lists and the widgets
// shown for them. A test assigns controllers first and then calls Build, which stores the two list
// settings, opens the editor and lays out the page. Helpers then find widgets by type, help text
// or label and send them clicks or values under the window's lock. Removals and MIDI learning
// finish on job threads, so their results on the page are polled, with the window's lock taken and
// released on each try to let the job in.
constexpr uint32_t kNoController = static_cast<uint32_t>(-1);

// The threads named "async" the process has now: the rebuild and learning jobs.
int CountAsyncThreads() {
    // The count covers the whole process, so a test compares it with a count taken beforehand;
    // TearDown waits for zero.
    return CountThreadsNamed("async");
}

// Copies the sources out under the parameter's lock, so that callers can compare them after it is
// released. The copy keeps the list's order, so the comparisons check order as well as content.
std::vector<uint8_t> Sources(MIDIParameter& parameter) {
    std::vector<uint8_t> out;
    ScopedPLock hold(parameter.Lock());
    for (const MIDIControllerInfo& info : parameter.controllers) out.push_back(info.source);
    return out;
}

class ControllersList : public EditorWindowTest<> {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        StartDefaultEngine();
        // A default sound with nothing assigned: each test assigns what it needs.
        MIDIParameterRoster* roster = engine->GetParameterRoster();
        // The roster's lock is held for the whole walk, so the list of parameters cannot change
        // while it is read and emptied.
        ScopedPLock hold(roster->ListLock());
        for (MIDIParameter* parameter : roster->parameters) {
            parameter->RemoveAllControllers();
            parameters.push_back(parameter);
        }
    }
    void TearDown() override {
        // The editor is still null when a test ends before Build, and then there are no layers to
        // close.
        if (editor != nullptr && Root()->Window()->LockWindow()) {
            // The learn layers and jobs end before the editor goes.
            while (Root()->Window()->CountLayers() > 0) Root()->Window()->CloseTopLayer(true);
            Root()->Window()->UnlockWindow();
        }
        // The wait comes after the unlock, because a job that needs the window's lock could not
        // finish while this thread held it. It also comes before the base class deletes the editor
        // that the jobs work on.
        WaitUntil([] { return CountAsyncThreads() == 0; }, 5s);
        EditorWindowTest::TearDown();
    }

    // The editor on the Controllers page, grouped as the settings say.
    void Build(int32_t sortBy = 0, int32_t showAll = 0) {
        PMessage stored;
        stored.AddInt32("controller_list_sort_by", sortBy);
        stored.AddInt32("controller_list_show_all", showAll);
        // The settings must be in the file before OpenEditor, since the owner context is made over
        // that file there. A sortBy of 0 gives the module view and 1 the controller view.
        StoreEditorSettings(stored);
        OpenEditor(Services(), "app", 1000, 700);
        editor->SelectPage(OrvexEditor::kPageControllers);
        Layout();
    }
    // Gives the widgets their frames; Click and OpenReplace aim at the centre of a frame.
    void Layout() {
        UIWindowBase* window = Root()->Window();
        ASSERT_TRUE(window->LockWindow());
        window->PerformPendingLayouts();
        window->UnlockWindow();
    }
    UIElement* Page() { return editor->PageElement(OrvexEditor::kPageControllers); }
    UIList* List() { return editor->Controllers().List(); }

    // Waits until a rebuild job has left the list with that many rows.
    bool WaitForRows(int32_t rows) {
        return WaitUntil(
            [&] {
                UIWindowBase* window = Root()->Window();
                if (!window->LockWindow()) return false;
                const bool done = List()->CountItems() == rows;
                window->UnlockWindow();
                return done;
            },
            5s);
    }

    // Compares the whole help text and skips buttons without one, since a std::string must not be
    // made from null. The buttons keep the order of the element walk, which the tests use as row
    // order: removes[1] belongs to the second assignment.
    static std::vector<UIButton*> WithHelp(UIElement* root, const char* help) {
        std::vector<UIButton*> found;
        for (UIButton* button : ElementsOfType<UIButton>(root))
            if (button->HelpText() != nullptr && std::string(button->HelpText()) == help)
                found.push_back(button);
        return found;
    }
    static void Click(UIButton* button) {
        ASSERT_NE(button, nullptr);
        // The window is fetched before the click because the button may no longer exist when the
        // window has to be unlocked.
        UIWindowBase* window = button->Window();
        ASSERT_TRUE(window->LockWindow());
        const PPoint at = button->Frame().Center();
        // The press alone may delete the button, so the watcher decides whether there is still
        // something to send the release to.
        const UIElementWatcher alive(button);
        button->MouseDown(at, 1, 1, 0);
        if (alive.Alive()) button->MouseUp(at);
        window->UnlockWindow();
    }
    // Acts as a user's choice does: the value is set and then the change handlers are called,
    // which carry it on to the parameters. A handler may close the pop-up that holds the menu, so
    // the window is kept in a local for the unlock.
    static void Choose(ControllerMenu* menu, unsigned short value) {
        ASSERT_NE(menu, nullptr);
        UIWindowBase* window = menu->Window();
        ASSERT_TRUE(window->LockWindow());
        menu->SetValue(value);
        menu->CallChangeHandlers();
        window->UnlockWindow();
    }
    // The controller view has a header for each controller in use and the module view has none, so
    // an empty result also tells which view is shown.
    std::vector<std::string> Headers() {
        std::vector<std::string> out;
        for (UIURLString* header : ElementsOfType<UIURLString>(Page()))
            out.emplace_back(header->Text());
        return out;
    }
    UIURLString* Header(const char* text) {
        for (UIURLString* header : ElementsOfType<UIURLString>(Page()))
            if (std::string(header->Text()) == text) return header;
        return nullptr;
    }
    static UIButton* LearnButton(UIElement* popUp) {
        for (UIButton* button : ElementsOfType<UIButton>(popUp))
            if (std::string(button->GetLabel()) == "MIDI Learn") return button;
        return nullptr;
    }
    UIElement* TopLayer() {
        UIWindowBase* window = Root()->Window();
        return window->GetLayer(window->TopLayerID(), nullptr, nullptr, nullptr);
    }
    // The replace pop-up of the header, opened by a click on it.
    UIElement* OpenReplace(const char* header) {
        // The checks here are EXPECT and not ASSERT, because a fatal assertion can only stand in a
        // function that returns void. A missing header therefore gives null, which the caller has
        // to handle.
        UIURLString* shown = Header(header);
        EXPECT_NE(shown, nullptr) << header;
        if (shown == nullptr) return nullptr;
        UIWindowBase* window = Root()->Window();
        const int32_t before = window->CountLayers();
        EXPECT_TRUE(window->LockWindow());
        // The press is enough to open the pop-up; no release is sent.
        shown->MouseDown(shown->Frame().Center(), 1, 1, 0);
        window->UnlockWindow();
        EXPECT_EQ(window->CountLayers(), before + 1);
        return TopLayer();
    }

    // "controller_list_sort_by" as the settings are saved.
    int32_t StoredSortBy() {
        // Goes through the owner's save and not the editor's settings in memory, so it shows what
        // would reach the file. It returns -2 when there is no "Editor" message and -1 when the
        // message lacks the key, so neither can pass for the real values 0 and 1.
        PMessage saved;
        owner->SaveSettings(&saved);
        PMessage stored;
        int32_t value = -1;
        if (saved.FindMessage("Editor", &stored) != 0) return -2;
        stored.FindInt32("controller_list_sort_by", &value);
        return value;
    }

    // Pointers in the roster's order, collected in SetUp; the fixture does not own them.
    std::vector<MIDIParameter*> parameters;
};

TEST_F(ControllersList, ASoundWithoutAssignmentsGivesAnEmptyModuleViewUnlessAllAreShown) {
    ASSERT_GE(parameters.size(), 2u);
    Build(0, 0);
    EXPECT_EQ(List()->CountItems(), 0);
    EXPECT_TRUE(ElementsOfType<UIMIDISlider>(Page()).empty());
    EXPECT_NE(editor->Controllers().Grouping(), nullptr);

    // "controller_list_show_all": a slider per parameter, none with an assignment row.
    editor->Settings().controllerListShowAll = 1;
    // Writing the setting directly does not touch the list, so Update is called to rebuild it. The
    // new rows are there when it returns, and no wait is needed.
    editor->Controllers().Update();
    EXPECT_EQ(ElementsOfType<UIMIDISlider>(Page()).size(), parameters.size());
    EXPECT_TRUE(WithHelp(Page(), "Remove MIDI CC").empty());
}

TEST_F(ControllersList, TheModuleViewGroupsByOwnerAndGivesEachAssignmentARow) {
    MIDIParameter& first = *parameters[0];
    first.AddController(1, kNoController);
    first.AddController(kSourcePitchBend, kNoController);
    Build(0, 0);
    // The owner's group row, the parameter's row and its assignments' container.
    ASSERT_EQ(List()->CountItems(), 3);
    auto* group = List()->ItemAt(0)->Element();
    // The three items form a chain and not siblings: the parameter hangs under the group, and the
    // container of its assignments under the parameter.
    EXPECT_EQ(List()->ItemAt(1)->ParentItem(), List()->ItemAt(0));
    EXPECT_EQ(List()->ItemAt(2)->ParentItem(), List()->ItemAt(1));
    EXPECT_NE(group, nullptr);
    UILabelGroup* row = FindIn<UILabelGroup>(List()->ItemAt(1)->Element());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->Label()), std::string(first.name.String()) + ":");

    std::vector<ControllerMenu*> menus = ElementsOfType<ControllerMenu>(Page());
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0]->GetValue(), 1);
    EXPECT_EQ(menus[1]->GetValue(), kSourcePitchBend);
    // The menu: the six note and channel sources, a separator, the named controllers.
    EXPECT_STREQ(menus[0]->ItemAt(0)->label, "Pitch Bend");
    EXPECT_EQ(menus[0]->ItemAt(1)->value, kSourceNoteNumber);
    // Without virtual controllers the six sources take items 0 to 5, so the separator is item 6
    // and the first named controller item 7. Virtual controllers would come ahead of them and
    // shift these positions.
    EXPECT_STREQ(menus[0]->ItemAt(6)->label, "--");
    EXPECT_STREQ(menus[0]->ItemAt(7)->label, "CC 1: Modulation");

    // Enable flips the disabled flag; the menu re-assigns the source.
    std::vector<UIButton*> enables = WithHelp(Page(), "Enable/disable MIDI CC");
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0]->GetState(), 1);
    Click(enables[0]);
    {
        // The block ends the lock before the menu below changes the same parameter's list.
        ScopedPLock hold(first.Lock());
        EXPECT_EQ(first.controllers[0].disabled, 1);
    }
    EXPECT_EQ(enables[0]->GetState(), 0);
    // Replaces the source in its place: the list goes from 1, pitch bend to 7, pitch bend, and the
    // second assignment keeps its position.
    Choose(menus[0], 7);
    EXPECT_EQ(Sources(first), (std::vector<uint8_t>{7, kSourcePitchBend}));
}

TEST_F(ControllersList, RemovingTheMiddleOfThreeKeepsTheFirstAndTheThirdInOrder) {
    MIDIParameter& parameter = *parameters[0];
    for (uint8_t source : {1, 2, 7}) parameter.AddController(source, kNoController);
    Build(0, 0);
    std::vector<UIButton*> removes = WithHelp(Page(), "Remove MIDI CC");
    ASSERT_EQ(removes.size(), 3u);
    Click(removes[1]);
    // The parameter's list has already changed when the click returns; only the page lags behind.
    EXPECT_EQ(Sources(parameter), (std::vector<uint8_t>{1, 7}));
    // The row goes with the rebuild that the job runs after the click.
    ASSERT_TRUE(WaitUntil(
        [&] {
            // A failed lock counts as "not yet", so the next try asks again.
            if (!Root()->Window()->LockWindow()) return false;
            const size_t left = WithHelp(Page(), "Remove MIDI CC").size();
            Root()->Window()->UnlockWindow();
            return left == 2;
        },
        5s));
    ASSERT_TRUE(Root()->Window()->LockWindow());
    // The rebuild may have deleted the earlier rows, so the menus are looked up anew and no widget
    // pointer is carried across it.
    std::vector<ControllerMenu*> menus = ElementsOfType<ControllerMenu>(Page());
    Root()->Window()->UnlockWindow();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0]->GetValue(), 1);
    EXPECT_EQ(menus[1]->GetValue(), 7);
}

// Another thread holding the parameter's lock (a learning row, the chunk reader) keeps the
// removal waiting: the list is never moved under that thread's feet.
TEST_F(ControllersList, RemovingWaitsForTheParametersLockThatAnotherThreadHolds) {
    MIDIParameter& parameter = *parameters[0];
    for (uint8_t source : {1, 2, 7}) parameter.AddController(source, kNoController);
    Build(0, 0);
    std::vector<UIButton*> removes = WithHelp(Page(), "Remove MIDI CC");
    ASSERT_EQ(removes.size(), 3u);

    // The two flags order the threads: held tells this thread that the lock is taken, and clicking
    // tells the holder that the removal is about to start.
    std::atomic<bool> held{false};
    std::atomic<bool> clicking{false};
    // A plain integer is enough, since the holder writes it before the join and this thread reads
    // it after. The -1 would show that it was never written.
    int32_t countWhileHeld = -1;
    std::thread holder([&] {
        parameter.Lock().Lock();
        held = true;
        while (!clicking.load()) std::this_thread::yield();
        // Long enough for a removal that did not wait to have happened.
        std::this_thread::sleep_for(100ms);
        // Read while the lock is still held, so a count of 3 means that the click has not yet
        // taken anything out.
        countWhileHeld = parameter.controllers.Count();
        parameter.Lock().Unlock();
    });
    while (!held.load()) std::this_thread::yield();
    // Must be set before the click. Click blocks until the holder unlocks, and the holder spins
    // until it sees this flag, so the other order would leave both waiting for ever.
    clicking = true;
    Click(removes[1]);
    holder.join();
    EXPECT_EQ(countWhileHeld, 3);
    EXPECT_EQ(Sources(parameter), (std::vector<uint8_t>{1, 7}));
}

TEST_F(ControllersList, ReplacingCC1ByPitchBendChangesEveryParameterAndRenamesTheHeader) {
    ASSERT_GE(parameters.size(), 3u);
    parameters[0]->AddController(1, kNoController);
    parameters[1]->AddController(1, kNoController);
    parameters[2]->AddController(2, kNoController);
    Build(1, 0);
    EXPECT_EQ(Headers(), (std::vector<std::string>{"CC 1: Modulation", "CC 2: Breath controller"}));
    // Each parameter row has its slider and its transfer button.
    EXPECT_EQ(ElementsOfType<UIMIDISlider>(Page()).size(), 3u);

    UIElement* popUp = OpenReplace("CC 1: Modulation");
    ASSERT_NE(popUp, nullptr);
    auto* menu = FindIn<ControllerMenu>(popUp);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetValue(), 1);
    // Counted with the pop-up open, so one layer fewer at the end means that it has closed.
    const int32_t layers = Root()->Window()->CountLayers();
    Choose(menu, kSourcePitchBend);

    EXPECT_EQ(Sources(*parameters[0]), std::vector<uint8_t>{kSourcePitchBend});
    EXPECT_EQ(Sources(*parameters[1]), std::vector<uint8_t>{kSourcePitchBend});
    // This parameter had CC 2, and a replacement reaches only the parameters assigned to the
    // header's controller.
    EXPECT_EQ(Sources(*parameters[2]), std::vector<uint8_t>{2});
    EXPECT_EQ(Headers(), (std::vector<std::string>{"Pitch Bend", "CC 2: Breath controller"}));
    EXPECT_EQ(Root()->Window()->CountLayers(), layers - 1) << "the pop-up closed";
}

TEST_F(ControllersList, AVirtualControllerStoresType254AndItsId) {
    VirtualControllerRoster* roster = engine->GetVirtualControllerRoster();
    VirtualControllerInstance* instance = nullptr;
    const int32_t first = roster->CreateVirtualController(kVirtualControllerLFO, &instance);
    // A second controller is made so that the id chosen below differs from the one already
    // assigned; otherwise a choice that changed nothing could pass.
    const int32_t id = roster->CreateVirtualController(kVirtualControllerLFO, &instance);
    ASSERT_GT(id, 0);
    ASSERT_NE(first, id);
    parameters[0]->AddController(1, kNoController);
    parameters[1]->AddController(kSourceAutomation, static_cast<uint32_t>(first));
    Build(1, 0);

    // Menu values for virtual controllers start above the range of the one-byte sources, so the
    // two cannot clash. An id of 2, for instance, is chosen as 258 and stored as source
    // kSourceAutomation with controllerId 2.
    Choose(FindIn<ControllerMenu>(OpenReplace("CC 1: Modulation")),
           static_cast<unsigned short>(id + 256));
    {
        ScopedPLock hold(parameters[0]->Lock());
        EXPECT_EQ(parameters[0]->controllers[0].source, kSourceAutomation);
        EXPECT_EQ(parameters[0]->controllers[0].controllerId, static_cast<uint32_t>(id));
    }
    // The header is now found under the name the roster gives the new controller.
    EXPECT_NE(Header(roster->GetControllerName(static_cast<uint32_t>(id)).String()), nullptr);

    // The module view's menu shows a virtual controller as id + 256, and choosing one
    // there stores the same.
    editor->Settings().controllerListSortBy = 0;
    editor->Controllers().Update();
    std::vector<ControllerMenu*> menus = ElementsOfType<ControllerMenu>(Page());
    ASSERT_EQ(menus.size(), 2u);
    // The second menu belongs to the second parameter, which still has its first virtual
    // controller: the replacement above was for CC 1 only.
    EXPECT_EQ(menus[1]->GetValue(), first + 256);
    EXPECT_STREQ(menus[1]->ItemAt(0)->label,
                 roster->GetControllerName(static_cast<uint32_t>(first)).String());
    Choose(menus[1], static_cast<unsigned short>(id + 256));
    // This lock lasts to the end of the test body and is released before TearDown runs.
    ScopedPLock hold(parameters[1]->Lock());
    EXPECT_EQ(parameters[1]->controllers[0].source, kSourceAutomation);
    EXPECT_EQ(parameters[1]->controllers[0].controllerId, static_cast<uint32_t>(id));
}

TEST_F(ControllersList, ClosingTheLearnLayerAtOnceChangesNothingAndEndsTheJob) {
    parameters[0]->AddController(1, kNoController);
    Build(1, 0);
    UIElement* popUp = OpenReplace("CC 1: Modulation");
    ASSERT_NE(popUp, nullptr);
    UIButton* learn = LearnButton(popUp);
    const int32_t layers = Root()->Window()->CountLayers();
    // Taken with the pop-up open but before learning starts, so the one extra thread afterwards is
    // the learning job.
    const int before = CountAsyncThreads();
    Click(learn);
    ASSERT_EQ(Root()->Window()->CountLayers(), layers + 1);
    EXPECT_EQ(CountAsyncThreads(), before + 1) << "the job waits";

    ASSERT_TRUE(Root()->Window()->LockWindow());
    Root()->Window()->CloseTopLayer(true);
    Root()->Window()->UnlockWindow();
    // Polled with the window unlocked, so that the job can take the lock if it needs it to end.
    EXPECT_TRUE(WaitUntil([&] { return CountAsyncThreads() == before; }, 5s));
    EXPECT_EQ(Sources(*parameters[0]), std::vector<uint8_t>{1});
    EXPECT_EQ(Headers(), std::vector<std::string>{"CC 1: Modulation"});
    EXPECT_EQ(Root()->Window()->CountLayers(), layers) << "the pop-up stays";
    // The hook is gone: what the engine hears now plays.
    for (int i = 0; i < 12; ++i) engine->HandleMIDIMessage(0xB0 | 7 << 8 | 64 << 16);
    EXPECT_EQ(Sources(*parameters[0]), std::vector<uint8_t>{1});
}

TEST_F(ControllersList, ALearnedControllerReplacesTheHeadersOneAndClosesBothLayers) {
    parameters[0]->AddController(1, kNoController);
    parameters[1]->AddController(1, kNoController);
    Build(1, 0);
    UIElement* popUp = OpenReplace("CC 1: Modulation");
    ASSERT_NE(popUp, nullptr);
    UIButton* learn = LearnButton(popUp);
    // The pop-up is already among these layers. Learning adds one and success closes both, so the
    // count goes to layers + 1 and then to layers - 1.
    const int32_t layers = Root()->Window()->CountLayers();
    Click(learn);
    // Ten moves of the volume controller, as the MIDI thread delivers them.
    std::thread midi([&] {
        // The values run from 1 to 10, so each message is a real move of the controller and not a
        // repeat.
        for (int i = 0; i < 10; ++i) engine->HandleMIDIMessage(0xB0 | 7 << 8 | (i + 1) << 16);
    });
    // The join only shows that the messages were delivered. The job takes them up on its own
    // thread, so the end of learning still has to be waited for.
    midi.join();
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (!Root()->Window()->LockWindow()) return false;
            const int32_t shown = Root()->Window()->CountLayers();
            Root()->Window()->UnlockWindow();
            return shown == layers - 1;
        },
        5s));
    EXPECT_EQ(Sources(*parameters[0]), std::vector<uint8_t>{7});
    EXPECT_EQ(Sources(*parameters[1]), std::vector<uint8_t>{7});
    EXPECT_EQ(Headers(), std::vector<std::string>{"CC 7: Volume"});
}

TEST_F(ControllersList, ChoosingTheGroupingRebuildsTheListAndStoresIt) {
    parameters[0]->AddController(1, kNoController);
    Build(0, 0);
    UIUniversalController* grouping = editor->Controllers().Grouping();
    ASSERT_NE(grouping, nullptr);
    EXPECT_TRUE(Headers().empty());
    // One menu and no header mark the module view, and the reverse marks the controller view; the
    // checks after each choice rely on this pair.
    ASSERT_EQ(ElementsOfType<ControllerMenu>(Page()).size(), 1u);

    ASSERT_TRUE(Root()->Window()->LockWindow());
    // The choice stores the setting and rebuilds the list before it returns, so the checks below
    // need no wait.
    grouping->ChooseValue(1);
    Root()->Window()->UnlockWindow();
    EXPECT_EQ(editor->Settings().controllerListSortBy, 1);
    EXPECT_EQ(StoredSortBy(), 1);
    EXPECT_EQ(Headers(), std::vector<std::string>{"CC 1: Modulation"});
    EXPECT_TRUE(ElementsOfType<ControllerMenu>(Page()).empty());

    ASSERT_TRUE(Root()->Window()->LockWindow());
    grouping->ChooseValue(0);
    Root()->Window()->UnlockWindow();
    EXPECT_EQ(editor->Settings().controllerListSortBy, 0);
    EXPECT_TRUE(Headers().empty());
    EXPECT_EQ(ElementsOfType<ControllerMenu>(Page()).size(), 1u);

    // A result of 0 also shows that the key is written when its value is zero, since a missing key
    // would give -1.
    EXPECT_EQ(StoredSortBy(), 0);
}

// Both views drawn, with VORL_PICTURE_DIR set, for a person to look at.
TEST_F(ControllersList, BothViewsDraw) {
    VirtualControllerRoster* roster = engine->GetVirtualControllerRoster();
    VirtualControllerInstance* instance = nullptr;
    const int32_t id = roster->CreateVirtualController(kVirtualControllerLFO, &instance);
    ASSERT_GT(id, 0);
    ASSERT_GE(parameters.size(), 3u);
    parameters[0]->AddController(1, kNoController);
    // AddController returns the new entry, and the flag is written straight into it.
    // PublishControllers is called after that direct write.
    parameters[0]->AddController(kSourcePitchBend, kNoController)->disabled = 1;
    parameters[0]->PublishControllers();
    parameters[1]->AddController(1, kNoController);
    parameters[2]->AddController(kSourceAutomation, static_cast<uint32_t>(id));
    Build(0, 0);
    // The headless type is needed for Draw and Bitmap, which the pictures are made with.
    auto& window = static_cast<HeadlessWindow&>(*Root()->Window());
    ASSERT_TRUE(window.Draw());
    EXPECT_TRUE(SavePicture(*window.Bitmap(), "ControllersByModule"));
    ASSERT_TRUE(window.LockWindow());
    editor->Controllers().Grouping()->ChooseValue(1);
    // The lock is released before Draw, and OpenReplace further down takes it for itself.
    window.UnlockWindow();
    ASSERT_TRUE(window.Draw());
    EXPECT_TRUE(SavePicture(*window.Bitmap(), "ControllersByController"));
    ASSERT_NE(OpenReplace("CC 1: Modulation"), nullptr);
    ASSERT_TRUE(window.Draw());
    EXPECT_TRUE(SavePicture(*window.Bitmap(), "ControllersReplace"));
}

}  // namespace
