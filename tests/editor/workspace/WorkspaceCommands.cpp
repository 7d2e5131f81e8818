// The workspace's editing commands over a sound that renders on its own thread: each
// menu lists the rows and candidates it promises; each command leaves the graph the menu
// promised (checked through the sound's own walk) and the sound it should (the only source
// muted is silent, a removed Gain gives the level back); the commands repeated from
// several window threads while notes render leave a graph that still renders; a module
// preset is saved, applied (a new processor in the old one's place, shown by the same box)
// while the pop-up stays, and a failed save is told; a module preset cut short is refused
// from either menu instead of being read on into zeros.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/control/MIDIParameter.h"
#include "engine/processors/effects/Compressor.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/workspace/HeldLevel.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/lists/UIList.h"

namespace {

// The texts of a menu's links, in order, rows of several links by their first.
std::vector<std::string> Rows(UIElement* menu) {
    std::vector<std::string> rows;
    for (UIElement* child : menu->Children()) {
        auto* link = dynamic_cast<UIURLString*>(child);
        if (link == nullptr && child->CountChildren() > 0)
            link = dynamic_cast<UIURLString*>(child->ChildAt(0));
        if (link != nullptr) rows.push_back(link->Text());
    }
    return rows;
}

UIURLString* RowLink(UIElement* menu, const std::string& text) {
    for (UIElement* child : menu->Children()) {
        auto* link = dynamic_cast<UIURLString*>(child);
        if (link == nullptr && child->CountChildren() > 0)
            link = dynamic_cast<UIURLString*>(child->ChildAt(0));
        if (link != nullptr && text == link->Text()) return link;
    }
    return nullptr;
}

void Click(UIURLString* link) {
    ASSERT_NE(link, nullptr);
    link->MouseDown(link->Frame().Center(), 1, 1, 0);
}

class WorkspaceCommands : public WorkspaceTest {
protected:
    float Level() { return HeldLevel(rig, time_); }
    // A held envelope at full level after the source.
    PartialProcessor* HeldEnvelope(PartialProcessor* after) {
        auto* envelope = static_cast<ADSREnvelopeProcessor*>(Link(kEnvelope, after, nullptr));
        envelope->attackTime.SetValue(1.0f);
        envelope->sustainLevel.SetValue(1.0f);
        return envelope;
    }
    uint64_t time_ = 0;
};

TEST_F(WorkspaceCommands, TheSourcesMenuListsTheSourcesAndTheNoiseEditorOnlyWhenAsked) {
    Show();
    UIElement* menu = workspace->BuildSourcesMenu();
    EXPECT_EQ(Rows(menu),
              (std::vector<std::string>{"Insert [b]Waveforms[/b]", "Insert [b]Wave Morpher[/b]",
                                        "Insert [b]Partial Editor[/b]", "Insert [b]Noise[/b]",
                                        "Insert [b]FM[/b]"}));
    delete menu;
    editor.settings.expEnableNoiseEditor = 1;
    menu = workspace->BuildSourcesMenu();
    EXPECT_EQ(Rows(menu).size(), 6u);
    delete menu;
}

TEST_F(WorkspaceCommands, AnInputJunctionOffersFreeOutputsAndSplittersButNothingItFeeds) {
    PartialProcessor* filter = Link(kFilterId, nullptr, nullptr);
    PartialProcessor* gain = Link(kGainId, filter, nullptr);
    PartialProcessor* free = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* fed = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* splitter = Link(kSplitterId, fed, nullptr);
    Show();
    const Junction* input = nullptr;
    for (const Junction& j : workspace->Junctions())
        if (j.isInput && j.box == Box(filter)) input = &j;
    ASSERT_NE(input, nullptr);
    std::vector<UIPartialProcessor*> candidates = workspace->ConnectCandidates(*input);
    EXPECT_EQ(candidates, (std::vector<UIPartialProcessor*>{Box(free), Box(splitter)}));
    (void)gain;

    UIElement* menu = workspace->BuildJunctionMenu(*input);
    std::vector<std::string> rows = Rows(menu);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Connect to [b]Waveforms #1[/b] output");
    EXPECT_EQ(rows[1], "Connect to [b]Splitter[/b] output");
    EXPECT_EQ(rows[2], "Insert [b]Waveforms[/b]");
    EXPECT_EQ(rows.back(), "Experimental modules...\u2BC8");
    // Connecting makes the free source feed the filter.
    Click(RowLink(menu, rows[0]));
    EXPECT_EQ(rig.sound->FindPreviousProcessor(filter), free);
    delete menu;
}

TEST_F(WorkspaceCommands, AnAdderChosenOnALineGoesBetweenTheTwoModules) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* envelope = HeldEnvelope(source);
    Show();
    UIElement* menu = workspace->BuildConnectionMenu(Box(source), Box(envelope));
    std::vector<std::string> rows = Rows(menu);
    EXPECT_EQ(rows.front(), "Insert [b]Adder[/b]");
    EXPECT_EQ(rows.back(), "Disconnect");
    Click(RowLink(menu, "Insert [b]Adder[/b]"));
    delete menu;
    PartialProcessor* adder = rig.sound->FindNextProcessor(source);
    ASSERT_NE(adder, nullptr);
    EXPECT_EQ(adder->typeId, kAdderId);
    EXPECT_EQ(rig.sound->FindNextProcessor(adder), envelope);
    EXPECT_NE(Box(adder), nullptr);
    EXPECT_GT(Level(), 0.001f);
}

TEST_F(WorkspaceCommands, DisconnectingALineSplitsTheQueueAndLeavesOpenPorts) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* envelope = HeldEnvelope(source);
    Show();
    workspace->Disconnect(Box(source), Box(envelope));
    EXPECT_EQ(rig.sound->FindNextProcessor(source), nullptr);
    EXPECT_EQ(rig.sound->FindPreviousProcessor(envelope), nullptr);
    EXPECT_EQ(Box(envelope)->inputMessage, PString(UIWorkspace::kInputMessage));
    EXPECT_TRUE(workspace->Segments().empty());
}

TEST_F(WorkspaceCommands, MutingTheOnlySourceSilencesItAndRemovingAGainRestoresTheLevel) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* envelope = HeldEnvelope(source);
    Show();
    const float open = Level();
    ASSERT_GT(open, 0.001f);

    UIPartialProcessor* gainBox =
        workspace->InsertProcessor(Make(kGainId), source, envelope, nullptr);
    ASSERT_NE(gainBox, nullptr);
    gainBox->processor->Parameter(0)->SetValue(gainBox->processor->Parameter(0)->min);
    EXPECT_LT(Level(), open * 0.5f);
    editor.settings.autoCenter = 0;
    // Ctrl-click on the delete button removes at once, through the editor's 'DelP'.
    headless->SetModifiers(0x02);
    gainBox->DeleteButton()->Click(1);
    headless->SetModifiers(0);
    EXPECT_EQ(workspace->BoxOf(source)->outputBox, workspace->BoxOf(envelope));
    EXPECT_EQ(editor.sent, std::vector<uint32_t>{FourCC("DelP")});
    EXPECT_NEAR(Level(), open, open * 0.05f);

    UIButton* mute = Box(source)->MuteButton();
    ASSERT_NE(mute, nullptr);
    EXPECT_STREQ(mute->HelpText(), "Click to mute module");
    mute->SetStateQuiet(1);
    mute->Click(1);
    EXPECT_EQ(source->muted.load(), 1);
    EXPECT_LT(Level(), open * 0.01f);
    // The help says what the next click does.
    EXPECT_STREQ(mute->HelpText(), "Click to unmute module");
    mute->SetStateQuiet(0);
    mute->Click(1);
    EXPECT_EQ(source->muted.load(), 0);
    EXPECT_STREQ(mute->HelpText(), "Click to mute module");
}

TEST_F(WorkspaceCommands, CommandsFromSeveralWindowThreadsWhileTheSoundRenders) {
    rig.BuildBasicSound();
    Show();
    RenderingSoundRig rendering(rig);
    std::atomic<int> done{0};
    auto edits = [this, &done] {
        for (int round = 0; round < 8; ++round) {
            headless->LockWindow();
            UIPartialProcessor* source = workspace->BoxOf(rig.waveforms);
            UIPartialProcessor* next = source->outputBox;
            UIPartialProcessor* inserted = workspace->InsertProcessor(
                Make(kFilterId), rig.waveforms, next->processor, nullptr);
            if (inserted != nullptr) workspace->RemoveModule(inserted);
            headless->UnlockWindow();
        }
        done.fetch_add(1);
    };
    std::thread a(edits), b(edits);
    a.join();
    b.join();
    rendering.Stop();
    EXPECT_EQ(done.load(), 2);
    // The basic chain is what is left, rendered without a fault.
    EXPECT_EQ(workspace->Modules().size(), 3u);
    EXPECT_EQ(rig.sound->FindNextProcessor(rig.waveforms), rig.detune);
    EXPECT_EQ(rig.sound->FindNextProcessor(rig.detune), rig.envelope);
    EXPECT_TRUE(rig.sound->GetErrorMessage().IsEmpty());
    EXPECT_GT(rendering.Played(), 0);
}

// Insertions and removals asked for from a thread that holds no window lock (an "async"
// menu job, the editor's 'DelP' job) rebuild the view while the window draws on its own
// thread: the neighbour fields, the bypasses and the layout tree that drawing and layout
// read change only under the window lock (ThreadSanitizer tells a rebuild that does not).
TEST_F(WorkspaceCommands, RebuildsFromAJobThreadWhileTheWindowDraws) {
    rig.BuildBasicSound();
    Show();
    std::atomic<bool> stop{false};
    std::thread drawing([this, &stop] {
        while (!stop.load()) {
            headless->Invalidate(headless->Bounds(), 0, nullptr);
            headless->Draw();
        }
    });
    for (int round = 0; round < 12; ++round) {
        UIPartialProcessor* inserted =
            workspace->InsertProcessor(Make(kFilterId), rig.waveforms, rig.detune, nullptr);
        ASSERT_NE(inserted, nullptr);
        DeleteModuleNow(inserted);
    }
    stop.store(true);
    drawing.join();
    EXPECT_EQ(workspace->Modules().size(), 3u);
    EXPECT_EQ(rig.sound->FindNextProcessor(rig.waveforms), rig.detune);
}

// Runs its check as the box it sits in is deleted.
class DeletionProbe : public UIElement {
public:
    explicit DeletionProbe(std::function<void()> check)
        : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, 1, 1, 1, 0, 0), check_(std::move(check)) {}
    ~DeletionProbe() override { check_(); }

private:
    std::function<void()> check_;
};

// The removal lets go of the window lock between deleting the box and the rebuild that
// follows, and the window may draw in between: by the time the box goes, nothing drawing or
// layout reads (the lines, the ports, the neighbours, the tree) may still point at it. A
// draw in that gap read the freed box (the program aborted under ASan).
TEST_F(WorkspaceCommands, ARemovedBoxIsForgottenByAllThatDrawingReadsBeforeItGoes) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* envelope = HeldEnvelope(source);
    Show();
    UIPartialProcessor* box = Box(envelope);
    ASSERT_FALSE(workspace->Segments().empty());
    bool checked = false;
    auto check = [this, box, &checked] {
        checked = true;
        for (const Junction& j : workspace->Junctions()) EXPECT_NE(j.box, box) << "a port";
        for (const LineSegment& s : workspace->Segments()) {
            EXPECT_NE(s.from, box) << "a line";
            EXPECT_NE(s.to, box) << "a line";
        }
        for (const UIPartialProcessor* other : workspace->Modules()) {
            EXPECT_NE(other->inputBox, box) << "a neighbour";
            EXPECT_NE(other->outputBox, box) << "a neighbour";
        }
        if (LayoutContainer* root = workspace->Root()) {
            EXPECT_FALSE(root->Contains(box)) << "the layout tree";
        }
    };
    ASSERT_TRUE(headless->LockWindow());
    box->body->AddChild(new DeletionProbe(check));
    headless->UnlockWindow();
    workspace->RemoveModule(box);
    EXPECT_TRUE(checked);
    EXPECT_EQ(workspace->Modules().size(), 1u);
    EXPECT_TRUE(workspace->Segments().empty());
}

// A preset row's remove button changes the pop-up only under the lock of the window that
// shows it: while another thread holds that window (its owner), the press is refused and
// keeps the row and the preset alike; once the window is free the row and the preset go.
// Both pop-up forms: plain rows, and the list that many presets fill.
TEST_F(WorkspaceCommands, APresetRowIsRemovedOnlyUnderTheWindowLock) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* envelope = HeldEnvelope(source);
    Show();
    UIPartialProcessor* box = Box(envelope);
    for (int32_t presets : {2, 12}) {
        SCOPED_TRACE(presets);
        for (int32_t i = editor.presets.CountProcessorPresets("ADSR Envelope"); i < presets; ++i)
            ASSERT_EQ(editor.presets.SaveProcessorPreset(
                          "ADSR Envelope", PString::Format("Preset %d of %d", i, presets), "U",
                          PBuffer()),
                      0);
        box->PresetsButton()->Click(1);
        UIElement* menu = headless->GetLayer(headless->TopLayerID(), nullptr, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        auto removeButtons = [menu] {
            std::vector<UIButton*> found;
            menu->FindElement(
                [&found](UIElement* e) {
                    auto* button = dynamic_cast<UIButton*>(e);
                    if (button != nullptr && button->HelpText() != nullptr &&
                        std::string(button->HelpText()) == "Remove preset")
                        found.push_back(button);
                    return false;
                },
                nullptr);
            return found;
        };
        auto* list = dynamic_cast<UIList*>(menu->FindElement(
            [](UIElement* e) { return dynamic_cast<UIList*>(e) != nullptr; }, nullptr));
        EXPECT_EQ(list != nullptr, presets > 10);
        auto rows = [&] {
            return list != nullptr ? list->CountItems()
                                   : static_cast<int32_t>(removeButtons().size());
        };
        ASSERT_EQ(rows(), presets);
        UIButton* remove = removeButtons().front();

        std::atomic<int> stage{0};
        std::thread holder([this, &stage] {
            headless->SetOwnerThread(std::this_thread::get_id());
            if (headless->LockWindow())
                stage.store(1);
            else
                stage.store(-1);
            while (stage.load() == 1) std::this_thread::yield();
            if (headless->IsLockedByCaller()) headless->UnlockWindow();
            headless->SetOwnerThread(std::thread::id());
            stage.store(3);
        });
        while (stage.load() == 0) std::this_thread::yield();
        ASSERT_EQ(stage.load(), 1);
        remove->Click(1);
        EXPECT_EQ(rows(), presets) << "the row stays while the window is another's";
        EXPECT_EQ(editor.presets.CountProcessorPresets("ADSR Envelope"), presets);
        stage.store(2);
        holder.join();

        remove->Click(1);
        EXPECT_EQ(rows(), presets - 1);
        EXPECT_EQ(editor.presets.CountProcessorPresets("ADSR Envelope"), presets - 1);
        headless->LockWindow();
        headless->CloseTopLayer(true);
        headless->UnlockWindow();
    }
}

TEST_F(WorkspaceCommands, APresetIsSavedAppliedWithThePopUpOpenAndAFailedSaveIsTold) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    auto* envelope = static_cast<ADSREnvelopeProcessor*>(HeldEnvelope(source));
    Show();
    UIPartialProcessor* box = Box(envelope);
    envelope->attackTime.SetValue(123.0f);
    box->PresetsButton()->Click(1);
    ASSERT_EQ(headless->CountLayers(), 1);
    UIElement* menu = headless->GetLayer(headless->TopLayerID(), nullptr, nullptr, nullptr);
    ASSERT_NE(menu, nullptr);
    // Saving closes the pop-up.
    UIElement* saveAs = menu->FindElement(
        [](UIElement* e) {
            auto* s = dynamic_cast<UIString*>(e);
            return s != nullptr && std::string(s->Text()) == "Save as ";
        },
        nullptr);
    ASSERT_NE(saveAs, nullptr);
    static_cast<UIString*>(saveAs)->clickHandler(static_cast<UIString*>(saveAs));
    EXPECT_EQ(editor.presets.CountProcessorPresets("ADSR Envelope"), 1);
    EXPECT_EQ(headless->CountLayers(), 0);

    envelope->attackTime.SetValue(5.0f);
    const int32_t controls = box->CountGeneratedControls();
    const int32_t shown = box->body->CountChildren();
    UIElement* list = box->BuildPresetMenu();
    Click(dynamic_cast<UIURLString*>(list->FindElement(
        [](UIElement* e) {
            auto* l = dynamic_cast<UIURLString*>(e);
            return l != nullptr && std::string(l->Text()) == "New Preset";
        },
        nullptr)));
    // A new envelope in the old one's place, shown by the same box, with the stored attack.
    auto* loaded = dynamic_cast<ADSREnvelopeProcessor*>(box->processor);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(static_cast<PartialProcessor*>(loaded), static_cast<PartialProcessor*>(envelope));
    EXPECT_FLOAT_EQ(loaded->attackTime.GetValue(), 123.0f);
    EXPECT_EQ(workspace->BoxOf(loaded), box);
    EXPECT_EQ(rig.sound->FindPreviousProcessor(loaded), source);
    // The controls made anew in the old ones' places: none doubled, none left over.
    EXPECT_EQ(box->CountGeneratedControls(), controls);
    EXPECT_EQ(box->body->CountChildren(), shown);
    EXPECT_EQ(box->Module().Processor(), loaded);
    delete list;

    editor.store = &editor.failing;
    box->PresetsButton()->Click(1);
    menu = headless->GetLayer(headless->TopLayerID(), nullptr, nullptr, nullptr);
    saveAs = menu->FindElement(
        [](UIElement* e) {
            auto* s = dynamic_cast<UIString*>(e);
            return s != nullptr && std::string(s->Text()) == "Save as ";
        },
        nullptr);
    static_cast<UIString*>(saveAs)->clickHandler(static_cast<UIString*>(saveAs));
    // The pop-up stays and the error shows above it.
    EXPECT_GE(headless->CountLayers(), 2);
}

// A preset file of the type's folder that the store left unread (over its size limit) is
// named in the box's presets pop-up with the reason, beside the presets it did read.
TEST_F(WorkspaceCommands, ThePresetsPopUpNamesTheFilesLeftUnread) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* envelope = HeldEnvelope(source);
    Show();
    UIPartialProcessor* box = Box(envelope);
    const std::string root = TestFolder::OfCurrentTest().Path() + "/Modules";
    {
        ProcessorPresetDB writer(root.c_str());
        ASSERT_EQ(writer.SaveProcessorPreset("ADSR Envelope", "Read", "U", PBuffer()), 0);
        ASSERT_EQ(writer.SaveProcessorPreset("ADSR Envelope", "Huge", "U", PBuffer()), 0);
    }
    std::filesystem::resize_file(root + "/ADSR Envelope/Huge.pprst",
                                 static_cast<uintmax_t>(ProcessorPresetDB::kMaxFileBytes + 1));
    ProcessorPresetDB store(root.c_str());
    editor.store = &store;
    std::unique_ptr<UIElement> menu(box->BuildPresetMenu());
    std::vector<std::string> notes;
    bool read = false;
    menu->FindElement(
        [&](UIElement* e) {
            if (auto* s = dynamic_cast<UIString*>(e);
                s != nullptr && e->Name() == PString("skipped"))
                notes.emplace_back(s->Text());
            if (auto* l = dynamic_cast<UIURLString*>(e);
                l != nullptr && std::string(l->Text()) == "Read")
                read = true;
            return false;
        },
        nullptr);
    EXPECT_TRUE(read);
    EXPECT_EQ(notes, std::vector<std::string>{"Not read: Huge.pprst (over 128 MiB, not read)"});
    // As the pop-up shows it.
    box->PresetsButton()->Click(1);
    ASSERT_EQ(headless->CountLayers(), 1);
    ASSERT_TRUE(headless->Draw());
    EXPECT_TRUE(SavePicture(*headless->Bitmap(), "ModulePresetsUnread"));
    headless->LockWindow();
    headless->CloseTopLayer(true);
    headless->UnlockWindow();
    editor.store = &editor.presets;
}

// Module presets of an envelope with attack 123 ms and hold 77 ms: "Whole", and "Cut",
// whose last 4 bytes (the hold time's count of controllers) are missing. Read through the
// record's zeroed slack, "Cut" would pass for whole.
void SaveWholeAndCut(TestEditor& editor, Sound& sound, ADSREnvelopeProcessor& envelope) {
    envelope.attackTime.SetValue(123.0f);
    envelope.holdTime.SetValue(77.0f);
    PBuffer whole;
    sound.FlattenProcessorSpecific(&envelope, whole);
    PBuffer cut;
    cut.WriteBytes(whole.data, whole.position - 4);
    ASSERT_EQ(editor.presets.SaveProcessorPreset("ADSR Envelope", "Whole", PString(), whole), 0);
    ASSERT_EQ(editor.presets.SaveProcessorPreset("ADSR Envelope", "Cut", PString(), cut), 0);
}

UIURLString* LinkIn(UIElement* menu, const std::string& text) {
    return dynamic_cast<UIURLString*>(menu->FindElement(
        [&text](UIElement* e) {
            auto* l = dynamic_cast<UIURLString*>(e);
            return l != nullptr && text == l->Text();
        },
        nullptr));
}

TEST_F(WorkspaceCommands, ACutPresetChosenInTheBoxIsRefusedAndTheModuleStaysAsItWas) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    auto* envelope = static_cast<ADSREnvelopeProcessor*>(HeldEnvelope(source));
    Show();
    SaveWholeAndCut(editor, *rig.sound, *envelope);
    envelope->attackTime.SetValue(5.0f);
    envelope->holdTime.SetValue(5.0f);
    UIPartialProcessor* box = Box(envelope);
    UIElement* list = box->BuildPresetMenu();

    Click(LinkIn(list, "Cut"));
    ASSERT_EQ(box->processor, envelope);
    EXPECT_EQ(rig.sound->FindNextProcessor(source), envelope);
    EXPECT_FLOAT_EQ(envelope->attackTime.GetValue(), 5.0f);
    EXPECT_FLOAT_EQ(envelope->holdTime.GetValue(), 5.0f);

    // The whole one, from the same menu, is applied.
    Click(LinkIn(list, "Whole"));
    auto* loaded = dynamic_cast<ADSREnvelopeProcessor*>(box->processor);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(static_cast<PartialProcessor*>(loaded), static_cast<PartialProcessor*>(envelope));
    EXPECT_FLOAT_EQ(loaded->attackTime.GetValue(), 123.0f);
    EXPECT_FLOAT_EQ(loaded->holdTime.GetValue(), 77.0f);
    delete list;
}

TEST_F(WorkspaceCommands, APresetChosenInTheInsertMenuReadsOnlyItsStoredBytes) {
    // A refused preset is not read in part: the inserted envelope keeps every default.
    PartialProcessor* fresh = Make(kEnvelope);
    const float defaultAttack = static_cast<ADSREnvelopeProcessor*>(fresh)->attackTime.GetValue();
    fresh->Release();
    struct Case {
        const char* preset;
        // The inserted envelope's times: the stored ones, or the defaults.
        float attack;
        float hold;
    };
    const Case cases[] = {{"Whole", 123.0f, 77.0f}, {"Cut", defaultAttack, 0.0f}};
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    auto* envelope = static_cast<ADSREnvelopeProcessor*>(HeldEnvelope(source));
    Show();
    SaveWholeAndCut(editor, *rig.sound, *envelope);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        UIElement* menu = workspace->BuildConnectionMenu(Box(source), Box(envelope));
        UIURLString* insert = RowLink(menu, "Insert [b]ADSR Envelope[/b]");
        ASSERT_NE(insert, nullptr);
        UIElement* row = insert->Parent();
        ASSERT_EQ(row->CountChildren(), 2);
        Click(dynamic_cast<UIURLString*>(row->ChildAt(1)));
        ASSERT_EQ(headless->CountLayers(), 1);
        UIElement* list = headless->GetLayer(headless->TopLayerID(), nullptr, nullptr, nullptr);
        Click(LinkIn(list, c.preset));
        delete menu;
        auto* inserted = dynamic_cast<ADSREnvelopeProcessor*>(rig.sound->FindNextProcessor(source));
        ASSERT_NE(inserted, nullptr);
        EXPECT_NE(inserted, envelope);
        EXPECT_FLOAT_EQ(inserted->attackTime.GetValue(), c.attack);
        EXPECT_FLOAT_EQ(inserted->holdTime.GetValue(), c.hold);
        // The chosen row closes its menus a moment later, on a job of its own; the layers
        // are read under the window lock that job takes.
        auto layers = [this] {
            UIWindowScopedLock lock(headless);
            return headless->CountLayers();
        };
        for (int32_t poll = 0; poll < 500 && layers() > 0; ++poll)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(layers(), 0);
    }
}

}  // namespace

namespace {

// The "async" job that closes a chosen row's menus never touches a window that went
// meanwhile (ASan would tell): windows are made, a row chosen and the window destroyed at
// once, many times.
TEST_F(WorkspaceCommands, AMenuClosedLaterNeverTouchesAWindowThatWent) {
    Link(kWaveforms, nullptr, nullptr);
    for (int round = 0; round < 20; ++round) {
        auto window = std::make_unique<HeadlessWindow>(800, 600);
        window->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, 800, 600));
        window->SetRoot(root);
        auto* view = new UIWorkspace(nullptr, &editor);
        root->AddChild(view);
        view->SetFrame(PRect(0, 0, 800, 600));
        view->SetSound(rig.sound);
        UIElement* menu = view->BuildSourcesMenu();
        ASSERT_NE(
            window->OpenStandardModalLayer(PRect(10, 10, 11, 11), 0, menu, nullptr, 0, 0, nullptr,
                                           true, false, false, false, -1, -1, nullptr, nullptr),
            0u);
        UIURLString* row = RowLink(menu, "Insert [b]Noise[/b]");
        Click(row);
        window.reset();
    }
    // The jobs end on their own; give them the time to.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int32_t processors = 0;
    rig.sound->ForEachProcessor([&processors](PartialProcessor*) { ++processors; });
    EXPECT_EQ(processors, 21);
}

}  // namespace

namespace {

// Where a layer lies in the window.
PRect LayerFrame(HeadlessWindow& window) {
    PPoint where;
    UIElement* layer = window.GetLayer(window.TopLayerID(), &where, nullptr, nullptr);
    if (layer == nullptr) return PRect();
    const PRect f = layer->Frame();
    return PRect(where.x, where.y, where.x + f.Width(), where.y + f.Height());
}

// A submenu opens beside the menu whose link opened it, at the link's height, on the right
// where there is room and on the left where there is not: never over the menu, its rows'
// ends or the link's arrow. Picture "workspace-submenu".
TEST_F(WorkspaceCommands, ASubmenuOpensBesideTheMenuOfItsLink) {
    PartialProcessor* source = Link(kWaveforms, nullptr, nullptr);
    Link(kEnvelope, source, nullptr);
    Show();
    const Junction* output = nullptr;
    for (const Junction& j : workspace->Junctions())
        if (!j.isInput) output = &j;
    ASSERT_NE(output, nullptr);
    // Near the left edge and near the right edge of the window.
    for (const float x : {output->centre.x, 1150.0f}) {
        SCOPED_TRACE(x);
        const PPoint at(x, output->centre.y);
        workspace->ScrollBy(PPoint(at.x - output->centre.x, 0));
        workspace->MouseMoved(at, UI_TRANSIT_INSIDE, nullptr);
        workspace->MouseDown(at, 2, 1, 0);
        ASSERT_EQ(headless->CountLayers(), 1);
        const PRect menu = LayerFrame(*headless);
        UIElement* content = headless->GetLayer(headless->TopLayerID(), nullptr, nullptr, nullptr);
        UIURLString* link = nullptr;
        for (UIURLString* l : ElementsOfType<UIURLString>(content))
            if (std::string(l->Text()).rfind("Experimental", 0) == 0) link = l;
        ASSERT_NE(link, nullptr);
        const PRect item = link->Frame();
        Click(link);
        ASSERT_EQ(headless->CountLayers(), 2);
        const PRect sub = LayerFrame(*headless);
        EXPECT_TRUE(sub.left >= menu.right - 0.5f || sub.right <= menu.left + 0.5f)
            << "over the menu: " << sub.left << ".." << sub.right << " by " << menu.left << ".."
            << menu.right;
        EXPECT_TRUE(sub.top <= item.top && sub.bottom >= item.bottom) << "beside its link";
        Redraw();
        SavePicture(*headless->Bitmap(), x < 600 ? "workspace-submenu" : "workspace-submenu-left");
        headless->CloseTopLayer(true);
        headless->CloseTopLayer(true);
        workspace->ScrollBy(PPoint(output->centre.x - at.x, 0));
    }
}

}  // namespace
