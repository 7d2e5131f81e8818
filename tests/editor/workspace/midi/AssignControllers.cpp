// The "Assign MIDI Controllers" pop-up of a parameter's row, on the panel rig in a headless
// window: its initial value, its assignment lines and what their buttons and menus change
// in the parameter (heard in the rendered sound), the automation menus, rebuilds that
// find their container gone, and MIDI learning with words handed in where the sequencer's
// input thread delivers them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MIDIDeviceManager.h"
#include "base/threads/ScopedPLock.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/model/ParameterDescription.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIUniversalMenu.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

using namespace std::chrono_literals;

// Tests build the rig first, then the row in a window, open the row's pop-up by a click on its
// button and compare its controls with the parameter's controller records. A click changes the
// parameter at once, on the test's thread, but rebuilding the lines and finishing a learning run
// happen in "async" jobs that need the window lock. Tests therefore hold that lock to keep a job
// waiting and poll without holding it to let one through. Thread, hook and layer counts are
// compared with values taken beforehand, so what already exists does not disturb a check.
constexpr int32_t kGainType = 20;

// Packs the status into the low byte, data1 into bits 8 to 15 and data2 into bits 16 to 23:
// Word(0xB0, 1, 99) gives 0x6301B0. Nothing is masked, so each argument has to stay below 256 to
// keep out of its neighbour's byte.
uint32_t Word(uint32_t status, uint32_t data1, uint32_t data2) {
    return status | data1 << 8 | data2 << 16;
}

// The threads named "async" the process has now: the rebuild and learning jobs.
int CountAsyncThreads() {
    // The count covers the whole process, so callers compare it with an earlier count and do not
    // expect zero.
    return CountThreadsNamed("async");
}

// Answers each menu with what `choose` picks, and keeps the labels of the menus shown.
class MenuWindow : public HeadlessWindow {
public:
    using HeadlessWindow::HeadlessWindow;
    // The menu is answered within the call, without any waiting, so `choose` has to be set before
    // the click that opens the menu. Without a `choose` the answer is null, meaning no item. Only
    // the top level is recorded here; a sub-menu's labels have to be read by `choose`.
    UIMenuItem* PopUpMenu(PPoint, UIPopUp* menu) override {
        // Copied as strings, so that `shown` can be read whatever becomes of the menu and its
        // items later.
        std::vector<std::string> labels;
        for (int i = 0; i < menu->CountItems(); ++i) labels.push_back(menu->ItemAt(i)->Label());
        shown.push_back(labels);
        return choose ? choose(menu) : nullptr;
    }
    std::vector<std::vector<std::string>> shown;
    // Runs while the menu is up, so it may also record marks or sub-menus. Tests let it capture
    // their locals by reference, which limits its use to the body of that test.
    std::function<UIMenuItem*(UIPopUp*)> choose;
};

// The sequencer's input thread: each word is handed to the device manager's input, whose
// hook passes it to the rig's engine, on a thread of its own as the sequencer delivers it.
class SequencerInput {
public:
    // The hook keeps a bare pointer to the engine, so the engine has to live until the destructor
    // clears the hook. Tests declare this object after calling Rig(), and as a local it goes
    // before the fixture's rig does.
    explicit SequencerInput(SoundManager& engine) : midi_(MIDIDeviceManager::Instance()) {
        midi_->SetInputHook(&Deliver, &engine);
    }
    ~SequencerInput() { midi_->ClearInputHook(); }
    // A copy's destructor would clear the hook while the original still delivers through it.
    SequencerInput(const SequencerInput&) = delete;
    SequencerInput& operator=(const SequencerInput&) = delete;

    // Joins the thread before returning, so the callback has returned for each word and a test can
    // check the engine on the next line. The words arrive in order, on one thread per call.
    void Send(std::vector<uint32_t> words) {
        std::thread thread([this, words] {
            for (uint32_t word : words) MIDIDeviceManager::InputCallback(midi_, word);
        });
        thread.join();
    }

private:
    // The first argument is the pointer given to SetInputHook, so the cast has to name the same
    // type as the constructor's parameter.
    static void Deliver(void* engine, uint32_t word, uint64_t) {
        static_cast<SoundManager*>(engine)->HandleMIDIMessage(word);
    }
    MIDIDeviceManager* midi_;
};

// Calls depend on each other: Rig() comes before Gain() and Show(), which reach the parameter
// through rig_, and Show() comes before Open() and whatever else uses row_. Assignments made
// before Show() are in the pop-up from its first build; later ones need a rebuild to appear.
class AssignControllersTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Taken before the test starts a job of its own, so threads left from elsewhere belong to
        // the baseline.
        jobs_ = CountAsyncThreads();
    }
    // The test's rebuild and learning jobs end before its window goes, and the window
    // closes while it is still whole: its rows leave the roster, whose timer would
    // otherwise redraw an automated row in a window that is being destroyed.
    void TearDown() override {
        // Compared with "at most", since a thread counted in SetUp may have ended meanwhile.
        // EXPECT lets the rest of the tear-down run even when the wait times out.
        EXPECT_TRUE(WaitUntil([this] { return CountAsyncThreads() <= jobs_; }, 5s));
        // Null if the test made no window. Tests that close the window themselves reach this Quit
        // as a second one.
        if (menuWindow_ != nullptr) menuWindow_->Quit();
        WidgetTest::TearDown();
    }
    // Keeps a typed pointer before ownership moves to the caller, which gives Menus() access to
    // the recording window. A later window replaces the pointer, so Menus() refers to the newest
    // one.
    std::unique_ptr<HeadlessWindow> MakeWindow(int32_t width, int32_t height) override {
        auto window = std::make_unique<MenuWindow>(width, height);
        menuWindow_ = window.get();
        return window;
    }
    MenuWindow& Menus() { return *menuWindow_; }

    // Outlives the window (the fixture's members go after TearDown): rows leave the
    // sound's roster before the sound goes.
    PanelRig& Rig() {
        // On a second call the new rig is built before the old one is destroyed. A row still
        // showing the old rig's parameter has to be gone by then, and references from Gain() end
        // with the old rig.
        rig_ = std::make_unique<PanelRig>(kGainType);
        return *rig_;
    }
    MIDIParameter& Gain() { return *rig_->module->Parameter(0); }

    // Gain's row in a window wide and tall enough for the pop-up.
    UIMIDIParameter* Show() {
        Window(800, 600);
        row_ = Place(new UIMIDIParameter(Gain(), -1), PRect(10, 10, 300, 34));
        Relayout();
        return row_;
    }
    // Gives the row and its buttons their frames. Click aims at the centre of a button's frame, so
    // without this pass it would have no meaningful point to press.
    void Relayout() {
        UIWindowBase* window = Root()->Window();
        ASSERT_TRUE(window->LockWindow());
        window->PerformPendingLayouts();
        row_->Relayout(row_->Frame().Width(), row_->Frame().Height());
        window->UnlockWindow();
    }

    // Presses and releases at the button's centre under the window lock. Some tests already hold
    // that lock when they call this, so the lock has to nest on one thread. A failed ASSERT leaves
    // this helper but not the calling test, which goes on with the failure recorded.
    static void Click(UIButton* button) {
        ASSERT_NE(button, nullptr);
        UIWindowBase* window = button->Window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->LockWindow());
        const PPoint at = button->Frame().Center();
        // The press may run a handler that deletes the button, so the release is sent only if the
        // watcher still finds it.
        const UIElementWatcher alive(button);
        button->MouseDown(at, 1, 1, 0);
        if (alive.Alive()) button->MouseUp(at);
        window->UnlockWindow();
    }
    // Presses inside the field's text and sends no release: the menu window answers during the
    // press, so the choice is already made on return.
    void ClickMenu(UIMenuField* field) {
        ASSERT_NE(field, nullptr);
        UIWindowBase* window = field->Window();
        ASSERT_TRUE(window->LockWindow());
        float x = 0, y = 0;
        field->GetTextArea(&x, &y, nullptr, nullptr);
        // The text area's offset counts from the field's own corner. With the frame's left at 50
        // and x at 60, the press lands at 114, four units into the text.
        field->MouseDown(PPoint(field->Frame().left + x + 4, field->Frame().top + y + 4), 1, 1, 0);
        window->UnlockWindow();
    }

    // Jobs close and open layers meanwhile: counted under the window lock.
    int32_t Layers() {
        UIWindowBase* window = Root()->Window();
        // A closed window may refuse the lock. The count is read all the same, and the unlock is
        // skipped to keep lock and unlock in pairs.
        const bool locked = window->LockWindow();
        const int32_t count = window->CountLayers();
        if (locked) window->UnlockWindow();
        return count;
    }

    // The row's pop-up, opened by a click on its button: the layer's element.
    UIElement* Open() {
        // Compared with the count before the click, so the check also holds if layers were open
        // already. It has to be an EXPECT, since ASSERT cannot be used in a function that returns
        // a value.
        const int32_t before = Layers();
        Click(row_->AssignButton());
        EXPECT_EQ(Layers(), before + 1);
        return TopLayer();
    }
    // Takes no lock itself, so a caller that may meet a running job has to hold the window lock,
    // as WaitForLines does.
    UIElement* TopLayer() {
        UIWindowBase* window = Root()->Window();
        return window->GetLayer(window->TopLayerID(), nullptr, nullptr, nullptr);
    }
    // The pop-up's container: the group the content was built into.
    UIElement* Content(UIElement* popUp) {
        // The initial value's group sits directly in the container, so its parent is what a test
        // passes on to rebuild the pop-up by hand. Null if the element holds no such group.
        UILabelGroup* initial = InitialValue(popUp);
        return initial != nullptr ? initial->Parent() : nullptr;
    }

    // Compares whole labels, so "Add MIDI CC" does not match "Add MIDI CC By Learning". Menu
    // fields are buttons too by their type and are left out; Field finds those.
    static UIButton* Labelled(UIElement* root, const char* label) {
        for (UIButton* b : ElementsOfType<UIButton>(root))
            if (std::string(b->GetLabel()) == label && dynamic_cast<UIMenuField*>(b) == nullptr)
                return b;
        return nullptr;
    }
    // An automation line's field has the automation's name as its caption, so the same line
    // answers to another caption once another automation is chosen.
    static UIMenuField* Field(UIElement* root, const char* caption) {
        for (UIMenuField* f : ElementsOfType<UIMenuField>(root))
            if (std::string(f->GetCaption()) == caption) return f;
        return nullptr;
    }
    // Takes two texts because a MIDI CC line and an automation line word the same button
    // differently. The result keeps the order of the element walk, which the tests read as the
    // order of the lines.
    static std::vector<UIButton*> WithHelp(UIElement* root, const char* a, const char* b) {
        std::vector<UIButton*> found;
        for (UIButton* button : ElementsOfType<UIButton>(root)) {
            const char* help = button->HelpText();
            // A button without help text is skipped before the comparison, since a std::string
            // cannot be built from null.
            if (help != nullptr && (std::string(help) == a || std::string(help) == b))
                found.push_back(button);
        }
        return found;
    }
    // A line has one remove button, so the size of this list serves as the number of lines.
    static std::vector<UIButton*> RemoveButtons(UIElement* root) {
        return WithHelp(root, "Remove MIDI CC", "Remove automation");
    }
    static std::vector<UIButton*> TransferButtons(UIElement* root) {
        return WithHelp(root,
                        "Transfer function.\nSpecify how the linearly changing MIDI controller "
                        "affects this parameter.",
                        "Edit automation: set how it affects the parameter");
    }
    static std::vector<UIButton*> EnableButtons(UIElement* root) {
        return WithHelp(root, "Enable/disable MIDI CC", "Enable/disable automation");
    }
    static UILabelGroup* InitialValue(UIElement* root) {
        for (UILabelGroup* g : ElementsOfType<UILabelGroup>(root))
            if (std::string(g->Label()) == "Initial Value:") return g;
        return nullptr;
    }

    // Waits, without the window lock, until the pop-up shows that many lines (a rebuild
    // job ran).
    bool WaitForLines(size_t lines) {
        UIWindowBase* window = Root()->Window();
        return WaitUntil(
            [&] {
                // The lock is taken anew for each poll and released in between, which is when the
                // rebuild job can get it. A caller that holds the lock would keep the job out
                // until the time runs out. The pop-up has to be the top layer, because lines are
                // counted there and having no layer counts as not done.
                if (!window->LockWindow()) return false;
                UIElement* top = TopLayer();
                const bool done = top != nullptr && RemoveButtons(top).size() == lines;
                window->UnlockWindow();
                return done;
            },
            5s);
    }

    // Copies the sources in list order under the parameter's lock, so the result can be compared
    // after the lock is released while other threads may change the list.
    std::vector<uint8_t> Sources() {
        std::vector<uint8_t> sources;
        MIDIParameter& gain = Gain();
        ScopedPLock hold(gain.Lock());
        for (const MIDIControllerInfo& info : gain.controllers) sources.push_back(info.source);
        return sources;
    }

    std::unique_ptr<PanelRig> rig_;
    // Belongs to the window it was placed in, so it dangles once that window's tree is deleted.
    UIMIDIParameter* row_ = nullptr;
    int jobs_ = 0;
    MenuWindow* menuWindow_ = nullptr;  // the fixture's
};

TEST_F(AssignControllersTest, TheButtonOpensThePopUpWithItsTitleAndAddButtons) {
    Rig();
    Show();
    UIElement* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    bool titled = false;
    for (UIString* s : ElementsOfType<UIString>(popUp))
        titled = titled || std::string(s->Text()) == "Assign MIDI Controllers";
    EXPECT_TRUE(titled);
    EXPECT_NE(InitialValue(popUp), nullptr);
    EXPECT_NE(Labelled(popUp, "Add MIDI CC"), nullptr);
    EXPECT_NE(Labelled(popUp, "Add MIDI CC By Learning"), nullptr);
    EXPECT_NE(Field(popUp, "Add Automation"), nullptr);
    EXPECT_TRUE(RemoveButtons(popUp).empty()) << "no assignment, no line";
    // The button's state tells whether the parameter has assignments, not whether the pop-up is
    // open, so the click that opens it has to leave the state at 0.
    EXPECT_EQ(row_->AssignButton()->GetState(), 0) << "opening changes nothing";
}

TEST_F(AssignControllersTest, WithoutAControllerRosterThePopUpIsEmpty) {
    Window(400, 300);
    // Made without a rig, so the parameter belongs to no sound and has no roster to offer.
    ParameterDescription description{.name = "Loose", .min = 0, .max = 1, .step = 0.01f};
    MIDIParameter loose(description);
    auto* row = Place(new UIMIDIParameter(loose, -1), PRect(0, 0, 300, 24));
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    // A leftover child shows that the container is cleared even when nothing new is built into it.
    content->AddChild(UIString::UIStringPlain("old", true));
    row->CreateAssignMIDIControllersDialog(content, row->AssignButton());
    EXPECT_TRUE(content->Children().empty()) << "the old content goes all the same";
    // The group was never placed in the window, so the test owns it and deletes it.
    delete content;
}

TEST_F(AssignControllersTest, AddingAndRemovingRebuildsTheLinesAndTheButtonFollows) {
    Rig();
    Show();
    UIElement* popUp = Open();
    Click(Labelled(popUp, "Add MIDI CC"));
    EXPECT_EQ(Sources(), std::vector<uint8_t>{1}) << "the modulation wheel";
    // Source and button state are checked without waiting, since both change within the click.
    // Only the lines come later, from the job.
    EXPECT_EQ(row_->AssignButton()->GetState(), 1);
    ASSERT_TRUE(WaitForLines(1));
    // Looked up again from the top layer after each wait, because a rebuild deletes the buttons
    // that were there before.
    Click(Labelled(TopLayer(), "Add MIDI CC"));
    ASSERT_TRUE(WaitForLines(2));

    Click(RemoveButtons(TopLayer())[0]);
    EXPECT_EQ(row_->AssignButton()->GetState(), 1) << "one remains";
    ASSERT_TRUE(WaitForLines(1));
    Click(RemoveButtons(TopLayer())[0]);
    EXPECT_EQ(row_->AssignButton()->GetState(), 0) << "the last one removed: normal again";
    ASSERT_TRUE(WaitForLines(0));
    EXPECT_FALSE(Gain().HasControllers());
}

TEST_F(AssignControllersTest, TwoQuickRemovesRemoveTheirOwnAssignments) {
    Rig();
    for (uint8_t source : {1, 7, 11, 74}) Gain().AddController(source, 0);
    Show();
    UIElement* popUp = Open();
    std::vector<UIButton*> removes = RemoveButtons(popUp);
    ASSERT_EQ(removes.size(), 4u);
    // Both clicks before the rebuild can run: the job waits for the window lock.
    UIWindowBase* window = Root()->Window();
    // Held across both clicks, which keeps the four button pointers valid: no rebuild can delete
    // them in between.
    ASSERT_TRUE(window->LockWindow());
    Click(removes[1]);
    // After the first click the list is 1, 11, 74. Removing by position 2 would now take 74 and
    // leave 1 and 11; removing this line's own assignment takes 11 and leaves 1 and 74.
    Click(removes[2]);
    window->UnlockWindow();
    EXPECT_EQ(Sources(), (std::vector<uint8_t>{1, 74})) << "the second click's line moved up";
    ASSERT_TRUE(WaitForLines(2));
}

TEST_F(AssignControllersTest, InitialValueIsDisabledWhileAnAssignmentReplaces) {
    struct Case {
        const char* what;
        std::function<void(MIDIParameter&)> assign;
        bool enabled;
    };
    // The first controller added to a parameter replaces its value and the following ones add to
    // it. Removing the first therefore leaves an adding one, and the initial value counts again.
    const Case cases[] = {
        {"no assignment", [](MIDIParameter&) {}, true},
        {"the first assignment replaces", [](MIDIParameter& p) { p.AddController(1, 0); }, false},
        {"only adding ones left",
         [](MIDIParameter& p) {
             // The key is read before the next add, so nothing depends on the record's pointer
             // staying valid when the list grows.
             const uint32_t first = p.AddController(1, 0)->key;
             p.AddController(7, 0);
             p.RemoveController(first);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(10, 10);  // the last case's row goes before its rig
        Rig();
        c.assign(Gain());
        // Shown after the assignments are made, so the state checked comes from the first build
        // and not from a rebuild.
        Show();
        UILabelGroup* initial = InitialValue(Open());
        ASSERT_NE(initial, nullptr);
        EXPECT_EQ(initial->IsEnabled(), c.enabled);
        ASSERT_FALSE(initial->Children().empty());
        EXPECT_EQ(initial->Children()[0]->IsEnabled(), c.enabled) << "the selector too";
    }
}

TEST_F(AssignControllersTest, TheInitialValueSetsTheBaseValueAndTellsTheRow) {
    Rig();
    Show();
    int changes = 0;
    row_->SetChangeHandler([&](UIMIDIParameter* row) {
        EXPECT_EQ(row, row_);
        ++changes;
    });
    const float before = Gain().GetValue();
    // Without assignments there are no lines, so the first float selector found is the one for the
    // initial value.
    auto* selector = ElementsOfType<UIValueSelector<float>>(Open())[0];
    EXPECT_FLOAT_EQ(selector->GetValue(), before);
    UIWindowBase* window = Root()->Window();
    ASSERT_TRUE(window->LockWindow());
    // One wheel step has to call the handler exactly once. Its size and direction are left open:
    // the test asks that the value moved and that parameter and selector agree.
    selector->MouseWheel(selector->Frame().Center(), -1, 0);
    window->UnlockWindow();
    EXPECT_EQ(changes, 1);
    EXPECT_NE(Gain().GetValue(), before);
    EXPECT_FLOAT_EQ(Gain().GetValue(), selector->GetValue());
}

TEST_F(AssignControllersTest, TheEnableButtonIsHeardInTheRenderedSound) {
    PanelRig& rig = Rig();
    // The wheel at its bottom replaces the gain with its minimum: silence.
    Gain().AddController(1, 0);
    // In MIDI, controllers 32 to 63 carry the fine part of controllers 0 to 31, so 33 belongs to
    // the wheel, 1. Setting both to 0 puts the combined value at the very bottom.
    rig.sound.Input().ProcessMessage(Word(0xB0, 1, 0), nullptr, nullptr);
    rig.sound.Input().ProcessMessage(Word(0xB0, 33, 0), nullptr, nullptr);
    Show();
    const HeldSoundMeasure controlled = rig.HeldSound();
    UIButton* enable = EnableButtons(Open())[0];
    EXPECT_EQ(enable->GetState(), 1);
    // The same button pointer is used for the checks and for the second click, as enabling changes
    // the line in place and asks for no rebuild.
    Click(enable);
    EXPECT_EQ(enable->GetState(), 0);
    {
        ScopedPLock hold(Gain().Lock());
        // The record stores the opposite of what the button shows: state 1 goes with disabled 0.
        EXPECT_NE(Gain().controllers[0].disabled, 0);
    }
    const HeldSoundMeasure base = rig.HeldSound();
    EXPECT_TRUE(base.DiffersFrom(controlled)) << "the rendering plays the published change";
    EXPECT_GT(base.level, controlled.level);
    Click(enable);
    EXPECT_EQ(enable->GetState(), 1);
    // The wheel's position stayed in the input state while the assignment was off, so enabling it
    // brings back the first sound without a new message.
    EXPECT_FALSE(rig.HeldSound().DiffersFrom(controlled));
}

TEST_F(AssignControllersTest, AnEnableButtonWhoseAssignmentWentChangesNothing) {
    Rig();
    const uint32_t first = Gain().AddController(1, 0)->key;
    Gain().AddController(7, 0);
    Show();
    std::vector<UIButton*> enables = EnableButtons(Open());
    ASSERT_EQ(enables.size(), 2u);
    // Removed on another thread while the pop-up shows it.
    Gain().RemoveController(first);
    // The list now holds only controller 7, at position 0. A click that went by position would
    // disable it; one that goes by the line's assignment finds none and changes nothing.
    Click(enables[0]);
    ScopedPLock hold(Gain().Lock());
    ASSERT_EQ(Gain().controllers.Count(), 1);
    EXPECT_EQ(Gain().controllers[0].disabled, 0) << "the record now first is not the line's";
}

TEST_F(AssignControllersTest, NewAutomationStandsAloneWithoutInstances) {
    Rig();
    Show();
    VirtualControllerRoster* roster = Gain().GetVirtualControllerRoster();
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->CountInstances(), 0);
    UIElement* popUp = Open();
    // Opened, then the first type of the sub-menu chosen.
    Menus().choose = [](UIPopUp* menu) {
        // "New Automation" is the last item. The answer comes from its sub-menu, not from the menu
        // passed in, so the field has to accept an item of a nested menu.
        UIPopUp* types = menu->ItemAt(menu->CountItems() - 1)->Submenu();
        return types != nullptr && types->CountItems() > 0 ? types->ItemAt(0) : nullptr;
    };
    ClickMenu(Field(popUp, "Add Automation"));
    ASSERT_EQ(Menus().shown.size(), 1u);
    // With no instances the separator is missing as well. `shown` has one entry, since the
    // sub-menu does not go through PopUpMenu by itself.
    EXPECT_EQ(Menus().shown[0], std::vector<std::string>{"New Automation"});
    ASSERT_EQ(roster->CountInstances(), 1) << "the chosen type made one";
    EXPECT_EQ(Sources(), std::vector<uint8_t>{kSourceAutomation});
    EXPECT_EQ(row_->AssignButton()->GetState(), 1);
    ASSERT_TRUE(WaitForLines(1));
}

TEST_F(AssignControllersTest, AddAutomationListsTheInstancesThenNewAutomationWithTheTypes) {
    Rig();
    VirtualControllerRoster* roster = Gain().GetVirtualControllerRoster();
    ASSERT_NE(roster, nullptr);
    std::vector<std::string> types;
    // Type 0 is left out here because the sub-menu does not offer it.
    for (VirtualControllerInfo* info : roster->typeList)
        if (info->type != 0) types.push_back(info->name.String());
    ASSERT_FALSE(types.empty());
    VirtualControllerInstance* instance = nullptr;
    // Both instances are of one type, so what tells them apart is the id returned here, and that
    // id is what the chosen assignment has to hold.
    const int32_t first =
        roster->CreateVirtualController(roster->typeList.ItemAt(1)->type, &instance);
    const int32_t second =
        roster->CreateVirtualController(roster->typeList.ItemAt(1)->type, &instance);
    Show();
    UIElement* popUp = Open();
    std::vector<std::string> typeLabels;
    // The sub-menu's labels are gathered here because the window records the top level only.
    Menus().choose = [&](UIPopUp* menu) {
        if (UIPopUp* sub = menu->ItemAt(menu->CountItems() - 1)->Submenu())
            for (int i = 0; i < sub->CountItems(); ++i)
                typeLabels.push_back(sub->ItemAt(i)->Label());
        return menu->ItemAt(1);  // the second instance
    };
    ClickMenu(Field(popUp, "Add Automation"));
    ASSERT_EQ(Menus().shown.size(), 1u);
    const std::vector<std::string> expected = {roster->GetControllerName(first).String(),
                                               roster->GetControllerName(second).String(), "-",
                                               "New Automation"};
    EXPECT_EQ(Menus().shown[0], expected);
    EXPECT_EQ(typeLabels, types) << "every type but the unspecified one";
    ScopedPLock hold(Gain().Lock());
    ASSERT_EQ(Gain().controllers.Count(), 1);
    EXPECT_EQ(Gain().controllers[0].source, kSourceAutomation);
    EXPECT_EQ(Gain().controllers[0].controllerId, static_cast<uint32_t>(second));
}

TEST_F(AssignControllersTest, AnAutomationLineSelectsItsInstanceInPlace) {
    Rig();
    VirtualControllerRoster* roster = Gain().GetVirtualControllerRoster();
    VirtualControllerInstance* instance = nullptr;
    const int32_t type = roster->typeList.ItemAt(1)->type;
    const int32_t first = roster->CreateVirtualController(type, &instance);
    const int32_t second = roster->CreateVirtualController(type, &instance);
    Gain().AddController(kSourceAutomation, static_cast<uint32_t>(first));
    Show();
    UIElement* popUp = Open();
    // Found by its caption, which also proves that the line was built with the name of its own
    // automation.
    UIMenuField* select = Field(popUp, roster->GetControllerName(first).String());
    ASSERT_NE(select, nullptr) << "the line shows its automation's name";
    std::vector<bool> marks;
    // Records the marks before answering. The four items are the two instances, the separator and
    // "New Automation", and the first is marked because the line starts on the first instance.
    Menus().choose = [&](UIPopUp* menu) {
        for (int i = 0; i < menu->CountItems(); ++i) marks.push_back(menu->ItemAt(i)->IsMarked());
        return menu->ItemAt(1);
    };
    ClickMenu(select);
    EXPECT_EQ(marks, (std::vector<bool>{true, false, false, false})) << "its own is checked";
    EXPECT_STREQ(select->GetCaption(), roster->GetControllerName(second).String());
    // The mark has to move with the choice, or the next opening would still show the old instance
    // as chosen.
    EXPECT_TRUE(select->GetMenu()->ItemAt(1)->IsMarked());
    EXPECT_FALSE(select->GetMenu()->ItemAt(0)->IsMarked());
    {
        ScopedPLock hold(Gain().Lock());
        EXPECT_EQ(Gain().controllers[0].controllerId, static_cast<uint32_t>(second));
    }
    EXPECT_EQ(TopLayer(), popUp);
    EXPECT_EQ(RemoveButtons(popUp).size(), 1u) << "changed in place, the line is the same";
}

TEST_F(AssignControllersTest, TheSourceMenuOffersTheNoteSourcesThenTheNamedControllers) {
    Rig();
    Gain().AddController(7, 0);
    Show();
    std::vector<UIUniversalMenu<unsigned char>*> menus =
        ElementsOfType<UIUniversalMenu<unsigned char>>(Open());
    ASSERT_EQ(menus.size(), 1u);
    UIUniversalMenu<unsigned char>* menu = menus[0];
    EXPECT_EQ(menu->GetValue(), 7);
    // These sources have numbers from 128 up, beyond the controllers' 0 to 127, so one byte can
    // name either kind. The order is that of the menu and not numeric: 133 comes second.
    std::vector<std::pair<int, std::string>> expected = {
        {128, "Pitch Bend"},        {133, "Note Number"},        {129, "Note On Velocity"},
        {130, "Note Off Velocity"}, {131, "Channel Aftertouch"}, {132, "Key Pressure"}};
    for (int n = 0; n < 128; ++n)
        if (MIDIControllerNameTable[n][0] != '#')
            expected.push_back({n, MIDIControllerNameTable[n]});
    std::vector<std::pair<int, std::string>> items;
    for (int32_t i = 0; i < menu->CountItems(); ++i)
        items.push_back({menu->ItemAt(i)->value, menu->ItemAt(i)->label});
    EXPECT_EQ(items, expected);
    // Guards the test itself: if no name started with '#', the comparison above would not show
    // that the menu skips any.
    EXPECT_LT(expected.size(), 6u + 128u) << "the table leaves some controllers out";
}

TEST_F(AssignControllersTest, AnotherSourceIsHeardInTheRenderedSound) {
    PanelRig& rig = Rig();
    // The wheel at its bottom silences; CC 7 stands at its top.
    Gain().AddController(1, 0);
    // Each pair sets a coarse controller and its fine partner 32 higher. Controller 1 ends at 0
    // and controller 7 at 127 * 128 + 127 = 16383, the two ends of the range, so the change of
    // source is plain to hear.
    for (uint32_t word :
         {Word(0xB0, 1, 0), Word(0xB0, 33, 0), Word(0xB0, 7, 127), Word(0xB0, 39, 127)})
        rig.sound.Input().ProcessMessage(word, nullptr, nullptr);
    Show();
    const HeldSoundMeasure wheel = rig.HeldSound();
    UIElement* popUp = Open();
    auto* menu = ElementsOfType<UIUniversalMenu<unsigned char>>(popUp)[0];
    UIButton* transfer = TransferButtons(popUp)[0];
    // Copied pixel by pixel, since the button may be redrawn into the same image and a kept
    // pointer would then show the new picture.
    const std::vector<uint32_t> before(
        transfer->OffImage()->Pixels(),
        transfer->OffImage()->Pixels() +
            transfer->OffImage()->width * transfer->OffImage()->height);
    // What a choice from its pop-up does.
    UIWindowBase* window = Root()->Window();
    ASSERT_TRUE(window->LockWindow());
    // The value and the handlers go together under the window lock, because the handlers redraw
    // the transfer button. The line stays in place, so `transfer` can be read again below.
    menu->SetValue(7);
    menu->CallChangeHandlers();
    window->UnlockWindow();
    EXPECT_EQ(Sources(), std::vector<uint8_t>{7});
    const HeldSoundMeasure volume = rig.HeldSound();
    EXPECT_TRUE(volume.DiffersFrom(wheel));
    EXPECT_GT(volume.level, wheel.level);
    const std::vector<uint32_t> after(
        transfer->OffImage()->Pixels(),
        transfer->OffImage()->Pixels() +
            transfer->OffImage()->width * transfer->OffImage()->height);
    EXPECT_NE(after, before) << "redrawn over the button's background";
}

TEST_F(AssignControllersTest, EachLinesPreviewShowsItsCurveAndAPlusSignWhileAdding) {
    Rig();
    Gain().AddController(1, 0);  // replaces
    Gain().AddController(7, 0);  // adds
    Show();
    std::vector<UIButton*> transfers = TransferButtons(Open());
    ASSERT_EQ(transfers.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PBufferWindow* image = transfers[i]->OffImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image, transfers[i]->OnImage()) << "the same picture in both states";
        int drawn = 0, plus = 0;
        for (int32_t y = 0; y < image->height; ++y)
            for (int32_t x = 0; x < image->width; ++x) {
                // The top byte is the alpha, so any pixel that is not fully transparent counts as
                // drawn, while the plus sign is recognised by its exact colour.
                const uint32_t p = image->GetPixelAt(x, y);
                if ((p >> 24) != 0) ++drawn;
                if (p == 0xFFFF8080) ++plus;
            }
        EXPECT_GT(drawn, 0) << "the curve";
        EXPECT_EQ(plus > 0, i == 1) << "the plus sign of the adding one";
        // The button's state shows the mode: 0 for the line that replaces, 1 for the one that
        // adds.
        EXPECT_EQ(transfers[i]->GetState(), i == 1 ? 1 : 0);
    }
}

TEST_F(AssignControllersTest, TheTransferButtonOpensControllerSetupAndItsClosingShowsTheMode) {
    Rig();
    const uint32_t key = Gain().AddController(1, 0)->key;  // replaces
    Show();
    UIElement* popUp = Open();
    EXPECT_FALSE(InitialValue(popUp)->IsEnabled());
    UIButton* transfer = TransferButtons(popUp)[0];
    Click(transfer);
    UIWindowBase* window = Root()->Window();
    // The pop-up stays open beneath the setup, which makes two layers.
    ASSERT_EQ(Layers(), 2);
    UIElement* setup = TopLayer();
    bool titled = false;
    for (UIString* s : ElementsOfType<UIString>(setup))
        titled = titled || std::string(s->Text()) == "Controller Setup";
    EXPECT_TRUE(titled);
    EXPECT_FALSE(ElementsOfType<UIElement>(setup).empty());
    // What its mode switch does to the assignment, then the pop-up closes.
    {
        ScopedPLock hold(Gain().Lock());
        Gain().FindController(key)->mode = MIDIControllerInfo::kAdd;
    }
    // Called after the parameter's lock is released, to hand on the record edited above. The open
    // pop-up does not follow yet; that takes the closing of the setup layer below.
    Gain().PublishControllers();
    ASSERT_TRUE(window->LockWindow());
    // Closes the setup, which is on top. The pop-up is then refreshed in place, so `popUp` and
    // `transfer` are still good for the checks.
    window->CloseLayer(window->TopLayerID(), true, true);
    window->UnlockWindow();
    EXPECT_TRUE(InitialValue(popUp)->IsEnabled()) << "no assignment replaces any more";
    bool plus = false;
    // Fetched after the closing, so it is the current picture even if the redraw replaced the
    // image.
    const PBufferWindow* image = transfer->OffImage();
    for (int32_t i = 0; i < image->width * image->height; ++i)
        plus = plus || image->Pixels()[i] == 0xFFFF8080;
    EXPECT_TRUE(plus) << "the preview redrawn in add mode";
}

TEST_F(AssignControllersTest, ARebuildClosesAControllerSetupItsLineOpened) {
    Rig();
    Gain().AddController(1, 0);
    Show();
    UIElement* popUp = Open();
    Click(TransferButtons(popUp)[0]);
    UIWindowBase* window = Root()->Window();
    ASSERT_EQ(Layers(), 2);
    // Another line added on top: the rebuild deletes the transfer button and its pop-up.
    ASSERT_TRUE(window->LockWindow());
    // Called directly under the lock instead of through a click, so the rebuild is over on return
    // and the layers can be counted at once. The container is found from `popUp`, since the top
    // layer is now the setup.
    row_->CreateAssignMIDIControllersDialog(Content(popUp), row_->AssignButton());
    window->UnlockWindow();
    EXPECT_EQ(Layers(), 1);
}

TEST_F(AssignControllersTest, ARebuildFindsItsContainerGoneAndLeavesIt) {
    Rig();
    Show();
    UIElement* popUp = Open();
    UIWindowBase* window = Root()->Window();
    // Counted before the click, so the wait below ends once the rebuild job it starts has ended.
    const int jobs = CountAsyncThreads();
    // The add asks for a rebuild, which waits for the lock; the pop-up closes first.
    ASSERT_TRUE(window->LockWindow());
    Click(Labelled(popUp, "Add MIDI CC"));
    window->CloseLayer(window->TopLayerID(), true, true);
    window->UnlockWindow();
    // The job gets the lock only after the pop-up has closed. Its end shows that it gave up
    // instead of waiting for the container to return.
    EXPECT_TRUE(WaitUntil([&] { return CountAsyncThreads() <= jobs; }, 5s));
    EXPECT_EQ(Layers(), 0);
    // The click itself added the assignment, so it stays even though no line could be built for
    // it.
    EXPECT_EQ(Sources(), std::vector<uint8_t>{1});
}

TEST_F(AssignControllersTest, ARebuildLeavesAWindowThatClosedMeanwhile) {
    Rig();
    Show();
    UIElement* popUp = Open();
    UIWindowBase* window = Root()->Window();
    const int jobs = CountAsyncThreads();
    ASSERT_TRUE(window->LockWindow());
    Click(Labelled(popUp, "Add MIDI CC"));
    // The window closes (its layers and tree go) before the job gets the lock.
    window->Quit();
    // Quit takes the layers and the tree, but the window object still belongs to the fixture and
    // can be unlocked. This is also the moment the waiting job gets its turn.
    window->UnlockWindow();
    EXPECT_TRUE(WaitUntil([&] { return CountAsyncThreads() <= jobs; }, 5s));
    EXPECT_EQ(Layers(), 0);
    EXPECT_EQ(Sources(), std::vector<uint8_t>{1});
}

// Learning, with words from the sequencer's input thread.
class LearningTest : public AssignControllersTest {
protected:
    // The pop-up open and its learning started.
    void StartLearning() {
        // Taken before learning starts, so the one extra hook can be told from those already
        // there. WaitForLearned compares with the same number.
        hooks_ = rig_->sound.manager.CountMIDIInputHooks();
        UIElement* popUp = Open();
        Click(Labelled(popUp, "Add MIDI CC By Learning"));
        ASSERT_TRUE(row_->IsLearning());
        EXPECT_EQ(rig_->sound.manager.CountMIDIInputHooks(), hooks_ + 1);
        // The pop-up and the learning layer with its prompt on top of it.
        EXPECT_EQ(Layers(), 2);
        bool prompt = false;
        for (UIString* s : ElementsOfType<UIString>(TopLayer()))
            prompt = prompt || std::string(s->Text()) == "Move a physical MIDI controller...";
        EXPECT_TRUE(prompt);
    }
    // The learned assignment is there and the layer closed, its hook off.
    bool WaitForLearned() {
        return WaitUntil(
            [&] {
                // The job adds the assignment, ends the learning and takes the hook off as
                // separate steps, so one condition alone could be true too early. Call this
                // without the window lock, which the job needs to close the layer.
                return Gain().HasControllers() && !row_->IsLearning() &&
                       rig_->sound.manager.CountMIDIInputHooks() == hooks_;
            },
            5s);
    }
    // The tests send status bytes 0xB0 and 0x90, whose low four bits are 0, so the words land on
    // channel 0. The value is atomic and can be read without a lock.
    uint8_t EngineCC(uint8_t n) { return rig_->sound.Input().Channel(0).controllers[n].load(); }
    int32_t hooks_ = 0;
};

TEST_F(LearningTest, TenModulationWheelMovesAddSourceOneAndTheEleventhReachesTheEngine) {
    Rig();
    Show();
    SequencerInput sequencer(rig_->sound.manager);
    StartLearning();
    std::vector<uint32_t> moves;
    // The values 20 to 28 make nine moves, one short of what learning needs.
    for (uint32_t v = 20; v < 29; ++v) moves.push_back(Word(0xB0, 1, v));
    sequencer.Send(moves);
    EXPECT_FALSE(Gain().HasControllers()) << "nine are not enough";
    sequencer.Send({Word(0xB0, 1, 29)});
    // The controller still has its initial 0, so neither the nine moves nor the tenth with value
    // 29 got past learning to the engine.
    EXPECT_EQ(EngineCC(1), 0) << "the ten were consumed";
    // Sent without waiting for the job, so learning has to let words through from the moment it
    // has its ten, even if its hook is still installed.
    sequencer.Send({Word(0xB0, 1, 99)});
    EXPECT_EQ(EngineCC(1), 99) << "the eleventh passes on";
    ASSERT_TRUE(WaitForLearned());
    EXPECT_EQ(Sources(), std::vector<uint8_t>{1});
    // The close handler sets it with the window lock held, on the job's thread.
    ASSERT_TRUE(Root()->Window()->LockWindow());
    EXPECT_EQ(row_->AssignButton()->GetState(), 1);
    Root()->Window()->UnlockWindow();
    EXPECT_TRUE(WaitForLines(1)) << "the pop-up was built again with the new line";
    EXPECT_EQ(Layers(), 1) << "the learning layer closed";
}

TEST_F(LearningTest, OneNoteOnAddsNoteOnVelocity) {
    Rig();
    Show();
    SequencerInput sequencer(rig_->sound.manager);
    StartLearning();
    // Key 64 at velocity 100. The velocity must not be 0, because MIDI treats a note-on with
    // velocity 0 as a note-off.
    sequencer.Send({Word(0x90, 64, 100)});
    ASSERT_TRUE(WaitForLearned());
    EXPECT_EQ(Sources(), std::vector<uint8_t>{kSourceNoteOnVelocity});
}

TEST_F(LearningTest, ClosingTheLayerAddsNothingAndRemovesTheHook) {
    Rig();
    Show();
    SequencerInput sequencer(rig_->sound.manager);
    // Counted before learning starts, since learning begins a job that waits for its result.
    const int jobs = CountAsyncThreads();
    StartLearning();
    // Two moves leave learning part of the way, so the closing has to drop a count already begun.
    sequencer.Send({Word(0xB0, 7, 1), Word(0xB0, 7, 2)});
    UIWindowBase* window = Root()->Window();
    ASSERT_TRUE(window->LockWindow());
    window->CloseLayer(window->TopLayerID(), true, true);
    window->UnlockWindow();
    EXPECT_FALSE(row_->IsLearning());
    // Checked without waiting: the hook is off by the time CloseLayer returns, whereas the job's
    // end is waited for.
    EXPECT_EQ(rig_->sound.manager.CountMIDIInputHooks(), hooks_);
    EXPECT_TRUE(WaitUntil([&] { return CountAsyncThreads() <= jobs; }, 5s))
        << "the waiting job was let go";
    // Twelve moves are more than the ten that complete learning, so a hook left behind would show,
    // either by an added assignment or by a value missing in the engine.
    sequencer.Send(std::vector<uint32_t>(12, Word(0xB0, 7, 5)));
    EXPECT_EQ(EngineCC(7), 5) << "heard by the engine, not by learning";
    EXPECT_FALSE(Gain().HasControllers());
    EXPECT_EQ(Layers(), 1) << "the pop-up stays";
}

TEST_F(LearningTest, AWindowClosingDuringLearningTakesTheHookOffAndLetsTheJobGo) {
    Rig();
    Show();
    SequencerInput sequencer(rig_->sound.manager);
    const int jobs = CountAsyncThreads();
    StartLearning();
    // Closing the window closes its layers, then deletes its tree with the row.
    Root()->Window()->Quit();
    // From here on the test uses rig_ and the sequencer but not row_, which was deleted with the
    // window's tree.
    EXPECT_EQ(rig_->sound.manager.CountMIDIInputHooks(), hooks_);
    EXPECT_TRUE(WaitUntil([&] { return CountAsyncThreads() <= jobs; }, 5s));
    sequencer.Send(std::vector<uint32_t>(12, Word(0xB0, 1, 3)));
    EXPECT_EQ(EngineCC(1), 3);
    EXPECT_FALSE(Gain().HasControllers());
}

TEST_F(LearningTest, ARowDestroyedDuringLearningTakesItsHookOffFirst) {
    PanelRig& rig = Rig();
    SequencerInput sequencer(rig.sound.manager);
    // The row outside the window, its content in it: the row can go while the learning
    // layer is still open.
    Window(800, 600);
    // Not placed in a window, so the test owns the row and can delete it while the content and the
    // learning layer are still there.
    auto* row = new UIMIDIParameter(Gain(), -1);
    UIElement* content =
        Place(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0), PRect(0, 0, 400, 300));
    UIWindowBase* window = Root()->Window();
    ASSERT_TRUE(window->LockWindow());
    // Null is passed for the assign button: there is no button here that would show whether the
    // parameter has assignments.
    row->CreateAssignMIDIControllersDialog(content, nullptr);
    // The content is laid out by hand so that its buttons have frames for Click to aim at.
    content->Relayout(400, 300);
    window->UnlockWindow();
    const int32_t hooks = rig.sound.manager.CountMIDIInputHooks();
    const int jobs = CountAsyncThreads();
    Click(Labelled(content, "Add MIDI CC By Learning"));
    ASSERT_TRUE(row->IsLearning());
    // One move, so the row goes in the middle of a count and not before learning has seen
    // anything.
    sequencer.Send({Word(0xB0, 1, 1)});

    delete row;
    // The hook has to be off when the destructor returns, since a later word would otherwise reach
    // a deleted row. The job and its layer may end afterwards, on the job's own thread, so those
    // are waited for.
    EXPECT_EQ(rig.sound.manager.CountMIDIInputHooks(), hooks);
    EXPECT_TRUE(WaitUntil([&] { return CountAsyncThreads() <= jobs; }, 5s))
        << "the waiting job was released";
    EXPECT_TRUE(WaitUntil([&] { return Layers() == 0; }, 5s)) << "and closed the layer";
    sequencer.Send(std::vector<uint32_t>(12, Word(0xB0, 1, 4)));
    EXPECT_EQ(EngineCC(1), 4);
    EXPECT_FALSE(Gain().HasControllers());
    // The content's buttons find no row any more.
    Click(Labelled(content, "Add MIDI CC"));
    EXPECT_FALSE(Gain().HasControllers());
}

}  // namespace
