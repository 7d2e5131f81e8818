// The Audio and MIDI settings panels: their menus' entries, and the panels in a headless
// window over the real outputs (the tests' JACK server with the dummy backend, SDL's
// dummy output, the tests' ALSA configuration) and the system's MIDI inputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AudioDeviceManager.h"
#include "app/MIDIDeviceManager.h"
#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "editor/main/AppDeviceSettings.h"
#include "editor/main/AudioMIDIMenus.h"
#include "editor/main/AudioTab.h"
#include "editor/main/MIDITab.h"
#include "editor/main/OrvexEditor.h"
#include "engine/sound/SoundManager.h"
#include "platform/MessageBox.h"
#include "tests/editor/main/EditorWindowKit.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/input/InputState.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIMenuTracker.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIMenuField.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

// The label at index i belongs to the item at index i, because separators stay in the list, and
// tests use this to step through labels and items together. Expected lists therefore spell out the
// separator as "-".
std::vector<std::string> LabelsOf(const UIPopUp& menu) {
    std::vector<std::string> labels;
    for (int i = 0; i < menu.CountItems(); ++i) labels.emplace_back(menu.ItemAt(i)->Label());
    return labels;
}

// Every ticked label is returned, not just the first, so comparing with a one-element vector fails
// both when nothing is ticked and when an old tick was left beside the new one.
std::vector<std::string> TickedOf(const UIPopUp& menu) {
    std::vector<std::string> ticked;
    for (int i = 0; i < menu.CountItems(); ++i)
        if (menu.ItemAt(i)->IsMarked()) ticked.emplace_back(menu.ItemAt(i)->Label());
    return ticked;
}

// An entry as the panels' menus make them, for a choice no menu offers.
std::unique_ptr<UIMenuItem> NamedEntry(uint32_t what, int32_t id, const char* name) {
    PMessage entry(what);
    entry.AddInt32("ID", id);
    entry.AddString("Name", name);
    return std::make_unique<UIMenuItem>(name, &entry);
}

// The labels around the entry, "" past either end.
std::vector<std::string> Around(const UIPopUp& menu, const std::string& label) {
    const std::vector<std::string> labels = LabelsOf(menu);
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] != label) continue;
        // With the labels "30 msec", "33 msec", "35 msec" and the entry "33 msec" this gives {"30
        // msec", "35 msec"}. For the last entry the second string is empty. The first match
        // decides, so a repeated label further down is not looked at.
        return {i > 0 ? labels[i - 1] : "", i + 1 < labels.size() ? labels[i + 1] : ""};
    }
    // A label that is not in the menu gives an empty vector instead of two empty strings, so it
    // cannot pass for an entry that has no neighbours.
    return {};
}

}  // namespace

TEST(AudioMIDIMenus, BufferMenuListsTheLengthsInOrderWithTheSelectionTicked) {
    struct Case {
        const char* what;
        int32_t selected, defaultMs, defaultFrames;
        std::string first;
        std::vector<std::string> ticked;
        // The ticked entry's neighbours; whether it is an entry of its own.
        std::vector<std::string> around;
        bool own;
    };
    // Zero as the selected length means the device's own, and the two default values appear in the
    // first label when they are given. A length missing from the fixed list gets an entry at its
    // sorted position: 33 goes between 30 and 35, and 250 after 200. The value 1, below the first
    // length of 10, gets neither an entry nor a tick.
    const Case cases[] = {
        {"a length of its own between its neighbours",
         33,
         0,
         0,
         "Default",
         {"33 msec"},
         {"30 msec", "35 msec"},
         true},
        {"the device's own",
         0,
         10,
         480,
         "Default (10 msec, 480 smpl)",
         {"Default (10 msec, 480 smpl)"},
         {"", "-"},
         false},
        {"a listed length", 30, 0, 0, "Default", {"30 msec"}, {"25 msec", "35 msec"}, false},
        {"above the longest, at the end",
         250,
         0,
         0,
         "Default",
         {"250 msec"},
         {"200 msec", ""},
         true},
        {"below the shortest: no place, nothing ticked", 1, 0, 0, "Default", {}, {}, false},
        {"just above the shortest", 11, 0, 0, "Default", {"11 msec"}, {"10 msec", "12 msec"}, true},
    };
    for (const Case& c : cases) {
        UIPopUp menu;
        FillBufferSizeMenu(&menu, c.selected, c.defaultMs, c.defaultFrames);
        const std::vector<std::string> labels = LabelsOf(menu);
        // The plain menu is the default entry, the separator and 23 fixed lengths, 25 in all, and
        // an entry of its own makes it 26. It is an assertion because the checks below index into
        // the labels.
        ASSERT_EQ(labels.size(), c.own ? 26u : 25u) << c.what;
        EXPECT_EQ(labels[0], c.first) << c.what;
        EXPECT_TRUE(menu.ItemAt(1)->IsSeparator()) << c.what;
        EXPECT_EQ(TickedOf(menu), c.ticked) << c.what;
        // The case that ticks nothing also names no neighbours, so this condition keeps ticked[0]
        // from being read out of an empty vector.
        if (!c.around.empty()) {
            EXPECT_EQ(Around(menu, c.ticked[0]), c.around) << c.what;
        }
        // Every entry but the separator carries its length for the handler.
        for (int i = 0; i < menu.CountItems(); ++i) {
            if (i == 1) continue;
            PMessage* message = menu.ItemAt(i)->GetMessage();
            ASSERT_NE(message, nullptr) << c.what << " " << labels[i];
            EXPECT_EQ(message->what, kWhatBufferSize);
            // Starting at -1 keeps a field that was never found from looking like 0, which is a
            // real value here: the request for the device's own length.
            int32_t fpb = -1;
            EXPECT_EQ(message->FindInt32("fpb", &fpb), 0);
            // atoi stops at the first character that is not a digit, so "33 msec" gives 33 and
            // label and message are checked against each other. The first entry must carry 0 even
            // when its label names figures, as in "Default (10 msec, 480 smpl)", since it asks for
            // the default and not for 10.
            EXPECT_EQ(fpb, i == 0 ? 0 : std::atoi(labels[i].c_str())) << labels[i];
        }
    }
}

TEST(AudioMIDIMenus, RateMenuNamesTheDeviceDefaultAndTicksTheSelection) {
    struct Case {
        int32_t selected, defaultRate;
        std::string first, ticked;
    };
    // A zero selection means the device's rate. The label names that rate when it is known, and is
    // plain "Default" when the device's rate is 0 as well.
    const Case cases[] = {{0, 48000, "Default (48000 Hz)", "Default (48000 Hz)"},
                          {0, 0, "Default", "Default"},
                          {96000, 0, "Default", "96000 Hz"}};
    for (const Case& c : cases) {
        UIPopUp menu;
        FillSampleRateMenu(&menu, c.selected, c.defaultRate);
        EXPECT_EQ(LabelsOf(menu),
                  (std::vector<std::string>{c.first, "-", "44100 Hz", "48000 Hz", "88200 Hz",
                                            "96000 Hz", "176400 Hz", "192000 Hz"}));
        EXPECT_EQ(TickedOf(menu), std::vector<std::string>{c.ticked});
        int32_t rate = -1;
        // Index 5 is "96000 Hz": the default is 0, the separator 1, and 44100, 48000 and 88200
        // take 2 to 4. The message has to carry the rate as a number in hertz, because the handler
        // works from the message and not from the label.
        ASSERT_NE(menu.ItemAt(5)->GetMessage(), nullptr);
        EXPECT_EQ(menu.ItemAt(5)->GetMessage()->FindInt32("rate", &rate), 0);
        EXPECT_EQ(rate, 96000);
    }
}

TEST(AudioMIDIMenus, MIDIMenuTicksTheCurrentInputOrNone) {
    struct Case {
        const char* what;
        std::vector<std::string> devices;
        const char* current;
        bool enabled;
        std::vector<std::string> labels, ticked;
    };
    // The tick falls back to "None" whenever the current name is not found exactly, and that
    // includes a difference in case alone. With no inputs the "None" entry is still there, but the
    // fill reports false so that the caller can disable the field.
    const Case cases[] = {
        {"no input", {}, "Keys", false, {"None"}, {"None"}},
        {"the current one", {"Keys", "Pads"}, "Pads", true, {"None", "Keys", "Pads"}, {"Pads"}},
        {"a name that is gone", {"Keys"}, "Pads", true, {"None", "Keys"}, {"None"}},
        {"none chosen", {"Keys"}, "None", true, {"None", "Keys"}, {"None"}},
        {"names match exactly", {"Keys"}, "keys", true, {"None", "Keys"}, {"None"}},
    };
    for (const Case& c : cases) {
        TObjectList<MIDIDevice*> devices;
        for (size_t i = 0; i < c.devices.size(); ++i) {
            auto* device = new MIDIDevice;
            // The ids follow the list order from zero, which is what lets the check below expect
            // id i - 1 for entry i.
            device->id = static_cast<int32_t>(i);
            device->name = c.devices[i].c_str();
            devices.AddItem(device);
        }
        UIPopUp menu;
        // The result says whether there is an input to choose. A panel hands it straight to
        // SetEnabled, as the drawing test further down does.
        EXPECT_EQ(FillMIDIInputEntries(&menu, devices, c.current), c.enabled) << c.what;
        EXPECT_EQ(LabelsOf(menu), c.labels) << c.what;
        EXPECT_EQ(TickedOf(menu), c.ticked) << c.what;
        // Without an input, "None" chooses nothing; with inputs each entry names its own.
        for (int i = 0; i < menu.CountItems(); ++i) {
            PMessage* message = menu.ItemAt(i)->GetMessage();
            if (!c.enabled) {
                EXPECT_EQ(message, nullptr) << c.what;
                continue;
            }
            ASSERT_NE(message, nullptr) << c.what;
            // The start value is -2 because -1 is a legitimate result here, the id of "None".
            int32_t id = -2;
            const char* name = nullptr;
            EXPECT_EQ(message->FindInt32("ID", &id), 0);
            EXPECT_EQ(message->FindString("Name", &name), 0);
            // "None" stands first with id -1, so entry 1 is device 0 and entry 2 is device 1.
            EXPECT_EQ(id, i - 1);
            EXPECT_EQ(std::string(name), c.labels[i]);
        }
    }
}

namespace {

// An owner that binds the device settings as the application does.
class BindingOwner : public Context {
public:
    // The member initialisers below have run by the time the constructor's body starts, so both
    // binders exist when ReadFromContext looks for variables to fill.
    explicit BindingOwner(PMessage* settings) : Context(settings, "app", false) {
        ReadFromContext(this);
    }
    // Each value is declared before its binder. Members are constructed in declaration order and
    // destroyed in reverse, so the binder never holds the address of a string that does not exist
    // yet or is already gone.
    PString hostApi;
    AttributeBinder hostApiBinder{this, &hostApi, sizeof(PString), "hostapi", ""};
    int32_t millisecs = 0;
    AttributeBinder millisecsBinder{this, &millisecs, sizeof(int32_t), "millisecs", 0};
};

}  // namespace

TEST(AudioMIDIMenus, ChoicesGoIntoTheVariablesTheOwnerWritesBack) {
    PMessage file;
    file.AddString("hostapi", "SDL Audio");
    file.AddInt32("millisecs", 40);
    BindingOwner owner(&file);
    // The settings object works on the owner, so for a bound key it reads and writes the owner's
    // member. The checks on owner.hostApi and owner.millisecs prove that path. A choice stored
    // beside the member would be overwritten with the old value when the owner saves.
    AppDeviceSettings settings(&owner);
    EXPECT_EQ(settings.Text("hostapi"), "SDL Audio");
    EXPECT_EQ(settings.Int("millisecs"), 40);
    settings.SetText("hostapi", "JACK");
    settings.SetInt("millisecs", 0);
    EXPECT_EQ(owner.hostApi, "JACK");
    EXPECT_EQ(owner.millisecs, 0);
    // What the owner saves at quit is the choice.
    PMessage saved;
    owner.SaveSettings(&saved);
    const char* api = nullptr;
    // The start value differs from the expected 0, so the last check shows that a zero was really
    // saved and not that the field was missing.
    int32_t ms = -1;
    EXPECT_EQ(saved.FindString("hostapi", &api), 0);
    EXPECT_EQ(saved.FindInt32("millisecs", &ms), 0);
    EXPECT_STREQ(api, "JACK");
    EXPECT_EQ(ms, 0);
    // Keys the owner does not bind live in its settings.
    settings.SetText("audiodevice", "Speakers");
    EXPECT_EQ(settings.Text("audiodevice"), "Speakers");
    // A second settings object on the same owner is used for a key that is neither bound nor
    // stored: it reads as empty text and not as an error.
    EXPECT_EQ(AppDeviceSettings(&owner).Text("midiin"), "");
}

namespace {

struct Message {
    std::string title, text;
};

// A test calls Build to open an output and the editor over it, then drives the panels through
// Choose or by calling a handler directly. It compares four things that must agree: the stored
// settings, the audio manager, the engine's rate and what the controls show. Message boxes end up
// in messages instead of on a screen. Forget undoes Build, so one test can go through several
// stored configurations.
class AudioMIDIPanels : public EditorWindowTest<> {
protected:
    // This runs once before the first test of the suite. SDL reads the driver's name from the
    // environment when its audio is initialised, so the variable must be set before any test opens
    // an output. Without a JACK server jack_ stays null, and the tests then skip or leave out
    // their JACK steps.
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AlsaTestConfig::Install();
        jack_ = JackTestServer::Use();
    }
    void SetUp() override {
        EditorWindowTest::SetUp();
        // The sink that was installed before is kept for TearDown. The new one captures this, so
        // it must not stay installed longer than the fixture lives.
        previous_ =
            platform::SetMessageBoxSink([this](const std::string& title, const std::string& text) {
                messages.push_back({title, text});
            });
    }
    void TearDown() override {
        // Modifier keys are state outside the fixture. A test that stops at a failed assertion
        // while Ctrl is held would otherwise hand it on to the next test.
        SetModifierKeys(0);
        Forget();
        // The MIDI manager is deleted after Forget has closed the editor, because Build gave the
        // editor's services a pointer to it.
        delete MIDIDeviceManager::Instance();
        platform::SetMessageBoxSink(previous_);
        EditorWindowTest::TearDown();
    }

    // The settings of "app" as the application left them: the output they name opened.
    void Build(const char* api, const char* device = "", int32_t rate = 0, int32_t ms = 0) {
        // A rate or length of 0 asks for the device's own value, as the default entries of the
        // menus do. The same values go into the stored settings and into SelectDevice, so the
        // panels find an output that matches what they read.
        StoreEditorSettings();
        file.AddString("hostapi", api);
        file.AddString("audiodevice", device);
        file.AddInt32("audiosamplerate", rate);
        file.AddInt32("millisecs", ms);
        file.AddInt32("asio_channel_selection", 0);
        engine = std::make_unique<SoundManager>(1);
        // As an engine that has not yet followed the output: every switch must set it.
        engine->SetSampleRate(22050);
        audio = std::make_unique<AudioDeviceManager>();
        audio->InitASIO(nullptr);
        // The output is opened before the editor, because the panels take their first captions and
        // enabled states from what the manager is running when they are built.
        audio->SelectDevice(api, device, rate, ms, 0, true);
        EditorServices services = Services();
        services.audio = audio.get();
        services.midi = MIDIDeviceManager::Instance();
        // The editor gets the address of the fixture's flag, so a test sees the test button's
        // effect by reading tone.
        services.testTone = &tone;
        OpenEditor(services, "app", 1000, 700);
        editor->SelectPage(OrvexEditor::kPageSettings);
    }
    // Back to before Build, for a test that builds again.
    void Forget() {
        // The editor goes first because its services hold plain pointers to the audio manager, the
        // tone flag and the MIDI manager. The output is then closed before the engine is
        // destroyed, the reverse of the order in Build.
        CloseEditor();
        audio.reset();
        engine.reset();
        file.MakeEmpty();
        messages.clear();
    }
    const AudioPanelControls& panel() { return editor->Audio().Controls(); }
    const MIDIPanelControls& midiPanel() { return editor->MIDI().Controls(); }
    // A new object for each call is enough, because the values live with the owner. What one call
    // stores, the next one reads.
    AppDeviceSettings settings() { return AppDeviceSettings(owner.get()); }
    // Both conditions count: a server was started, and the manager lists JACK as its first API. It
    // can be called only after Build, since audio is null before that.
    bool HaveJack() const { return jack_ != nullptr && audio->GetApiName(0) == PString("JACK"); }

    // The entry chosen through the field, as the pointer chooses it.
    void Choose(UIMenuField* field, const std::string& label) {
        UIMenuItem* item = field->GetMenu()->FindItemByLabel(label.c_str());
        // A failed assertion in a helper returns from the helper alone. The calling test goes on,
        // so a misspelt label shows up as this failure followed by others.
        ASSERT_NE(item, nullptr) << label;
        // The window is told beforehand which item the menu's tracking is to yield, since no one
        // moves a pointer here. The press below then takes the field's ordinary path through to
        // the panel's handler. The script is cleared afterwards so that a later press is not
        // answered with this item.
        window().ScriptMenuChoice(item);
        float x = 0, y = 0, w = 0, h = 0;
        field->GetTextArea(&x, &y, &w, &h);
        const PRect f = field->Frame();
        // The text area is measured from the field's own corner, so the frame's origin is added to
        // get a point in the parent's coordinates. The press lands in the middle of the caption.
        field->MouseDown(PPoint(f.left + x + w / 2, f.top + y + h / 2), 1, 1, 0);
        window().ScriptMenuChoice(nullptr);
    }
    // Returning a std::string makes EXPECT_EQ compare the text with a literal. Two character
    // pointers would be compared by address.
    static std::string Caption(UIMenuField* field) { return field->GetCaption(); }
    void ShowTab(const char* label) {
        UITabGroup* tabs = editor->SettingsTabs();
        // The tabs are changed with the window locked, as its own thread would do it, and the lock
        // is given back before the redraw.
        ASSERT_TRUE(window().LockWindow());
        tabs->SelectTab(tabs->IndexOfLabel(label), true);
        window().UnlockWindow();
        Redraw();
    }
    // The whole window, and the field's menu drawn over it at the field.
    void Picture(const char* name, UIMenuField* open = nullptr) {
        Redraw();
        PBufferWindow& bitmap = *window().Bitmap();
        if (open != nullptr) {
            // The menu is built before the tracker takes it, and the tracker is placed at the
            // lower left corner of the caption's text area, within the window's bounds. Its levels
            // are drawn straight into the bitmap after the redraw, so they lie over the panel in
            // the picture.
            open->GetMenu()->Build();
            float x = 0, y = 0, w = 0, h = 0;
            open->GetTextArea(&x, &y, &w, &h);
            const PRect f = open->Frame();
            UIMenuTracker tracker(open->GetMenu(), PPoint(f.left + x, f.top + y + h),
                                  window().Bounds());
            for (int i = 0; i < tracker.CountLevels(); ++i) tracker.Level(i)->Draw(&bitmap);
        }
        EXPECT_TRUE(SavePicture(bitmap, name));
    }
    // The MIDI panel reports a failure inside the window and not through a message box, so the
    // sink does not see it. This gathers the text of every string element in every layer, the
    // panels' ordinary labels included, and callers therefore search the result instead of
    // comparing it whole.
    std::vector<std::string> ErrorTexts() {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < window().CountLayers(); ++i)
            for (UIString* s : ElementsOfType<UIString>(window().LayerAt(i)->element))
                texts.emplace_back(s->Text());
        return texts;
    }

    static const JackTestServer* jack_;
    std::unique_ptr<AudioDeviceManager> audio;
    // It is atomic because in the application the flag is shared between the interface and the
    // sound output.
    std::atomic<bool> tone{false};
    std::vector<Message> messages;
    platform::MessageBoxSink previous_;
};

const JackTestServer* AudioMIDIPanels::jack_ = nullptr;

}  // namespace

TEST_F(AudioMIDIPanels, JackShowsTheServersChannelPairsRateAndBuffer) {
    if (jack_ == nullptr) GTEST_SKIP() << "no JACK server could be started";
    Build("JACK", jack_->Name().c_str());
    // This is checked after Build because it asks the audio manager, which does not exist earlier.
    ASSERT_TRUE(HaveJack());
    const AudioPanelControls& c = panel();
    EXPECT_EQ(LabelsOf(*c.api->GetMenu()),
              (std::vector<std::string>{"Audio Disabled", "JACK", "ALSA Shared Mode", "SDL Audio"}))
        << "an API without devices (the tests' ALSA has no exclusive one) is left out";
    EXPECT_EQ(Caption(c.api), "JACK");
    EXPECT_EQ(LabelsOf(*c.device->GetMenu()), std::vector<std::string>{jack_->Name()});
    EXPECT_EQ(TickedOf(*c.device->GetMenu()), std::vector<std::string>{jack_->Name()});
    // The dummy server's four playback ports.
    EXPECT_TRUE(c.channels->IsEnabled());
    EXPECT_EQ(LabelsOf(*c.channels->GetMenu()),
              (std::vector<std::string>{"system:playback_1/system:playback_2",
                                        "system:playback_3/system:playback_4"}));
    EXPECT_EQ(Caption(c.channels), "system:playback_1/system:playback_2");
    // Rate and buffer are the server's.
    EXPECT_EQ(Caption(c.sampleRate), "Default (48000 Hz)");
    // 256 frames at 48000 Hz last 5.33 msec. The menu's label cuts this to whole milliseconds and
    // shows 5, while the line for the actual buffer keeps two decimals.
    EXPECT_EQ(Caption(c.bufferSize), "Default (5 msec, 256 smpl)");
    EXPECT_TRUE(c.bufferSize->IsEnabled());
    EXPECT_STREQ(c.actualBuffer->Text(), "256 samples, 5.33 msec");
    EXPECT_TRUE(c.testButton->IsEnabled());

    // The second pair: the manager reopens the server's output on it.
    Choose(c.channels, "system:playback_3/system:playback_4");
    // What is stored is the index of the pair, counted from zero: ports 1 and 2 are pair 0, ports
    // 3 and 4 are pair 1.
    EXPECT_EQ(settings().Int("asio_channel_selection"), 1);
    EXPECT_EQ(audio->GetApiCode(), kAudioApiASIO);
    EXPECT_EQ(TickedOf(*c.channels->GetMenu()),
              std::vector<std::string>{"system:playback_3/system:playback_4"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(AudioMIDIPanels, AStoredLengthOfItsOwnIsTickedInOrder) {
    Build("SDL Audio", "", 48000, 33);
    const AudioPanelControls& c = panel();
    // The SDL output goes by the code kAudioApiMME, JACK by kAudioApiASIO and ALSA's shared mode
    // by kAudioApiShared. The tests compare codes where they need to know which kind of output is
    // open.
    ASSERT_EQ(audio->GetApiCode(), kAudioApiMME);
    EXPECT_EQ(TickedOf(*c.bufferSize->GetMenu()), std::vector<std::string>{"33 msec"});
    EXPECT_EQ(Around(*c.bufferSize->GetMenu(), "33 msec"),
              (std::vector<std::string>{"30 msec", "35 msec"}));
    // A requested length leaves the default unnamed: the device's block follows the request.
    EXPECT_EQ(LabelsOf(*c.bufferSize->GetMenu())[0], "Default");
    EXPECT_EQ(Caption(c.sampleRate), "48000 Hz");
    EXPECT_FALSE(c.channels->IsEnabled());
    EXPECT_EQ(Caption(c.channels), "JACK Inactive");
}

TEST_F(AudioMIDIPanels, AudioDisabledLeavesOnlyTheApiMenu) {
    Build("Audio Disabled");
    const AudioPanelControls& c = panel();
    // What a disabled output reports: 48000 Hz and 480 frames.
    auto expectDisabled = [&](const char* when, const char* bufferCaption) {
        EXPECT_EQ(Caption(c.api), "Audio Disabled") << when;
        EXPECT_EQ(LabelsOf(*c.device->GetMenu()), std::vector<std::string>{"<none>"}) << when;
        EXPECT_EQ(c.device->GetMenu()->ItemAt(0)->GetMessage(), nullptr) << when;
        // The casts give the list one element type. A braced list of menu fields and a button
        // would otherwise have no common type to deduce.
        for (UIElement* control :
             {static_cast<UIElement*>(c.device), static_cast<UIElement*>(c.channels),
              static_cast<UIElement*>(c.sampleRate), static_cast<UIElement*>(c.bufferSize),
              static_cast<UIElement*>(c.testButton)}) {
            EXPECT_FALSE(control->IsEnabled()) << when;
        }
        EXPECT_EQ(Caption(c.bufferSize), bufferCaption) << when;
        EXPECT_EQ(Caption(c.sampleRate), "Default (48000 Hz)") << when;
        // 480 frames at 48000 Hz are exactly 10 msec. These figures come from a manager with
        // nothing open, so the line does not prove that an output runs, and IsOpen is checked
        // separately.
        EXPECT_STREQ(c.actualBuffer->Text(), "480 samples, 10.00 msec") << when;
        EXPECT_FALSE(audio->IsOpen()) << when;
    };
    expectDisabled("built", "Default (10 msec, 480 smpl)");

    Choose(c.api, "SDL Audio");
    EXPECT_EQ(settings().Text("hostapi"), "SDL Audio");
    // The first device is chosen, and the output needs at least 30 ms.
    ASSERT_GE(audio->GetDeviceCount(audio->GetApiCount() - 1), 1);
    // SDL is the last API in the manager's list, hence the index GetApiCount() - 1. The device was
    // stored as empty, so the name found here was put there by the API choice.
    EXPECT_EQ(settings().Text("audiodevice"), audio->GetDeviceName(audio->GetApiCount() - 1, 0));
    EXPECT_EQ(Caption(c.device), settings().Text("audiodevice").String());
    EXPECT_EQ(settings().Int("millisecs"), 30);
    EXPECT_TRUE(audio->IsOpen());
    EXPECT_EQ(audio->GetApiCode(), kAudioApiMME);
    // The channel menu is missing from this list because it is enabled for JACK outputs alone.
    for (UIElement* control :
         {static_cast<UIElement*>(c.device), static_cast<UIElement*>(c.sampleRate),
          static_cast<UIElement*>(c.bufferSize), static_cast<UIElement*>(c.testButton)}) {
        EXPECT_TRUE(control->IsEnabled());
    }
    EXPECT_EQ(Caption(c.bufferSize), "30 msec");

    // Disabling the output leaves the stored 30 msec alone. The buffer caption therefore differs
    // from the first round, while the actual buffer is back at the 480 frames of a disabled
    // output.
    Choose(c.api, "Audio Disabled");
    // The request stays for the next output.
    expectDisabled("chosen", "30 msec");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AudioMIDIPanels, TheApiMenuTicksTheOutputThatRuns) {
    struct Case {
        const char* stored;  // "hostapi" as the settings hold it
        const char* device;
    };
    // Most of these stored names are not entries of the API menu, or are empty. The menu must tick
    // the output the manager really opened, so the stored name never serves as the expected value
    // below.
    std::vector<Case> cases = {{"", ""},
                               {"Windows MME", ""},
                               {"WASAPI Shared Mode", "default"},
                               {"ALSA Shared Mode", "default"}};
    // The stored name "ASIO" is tried only when there is a server for it to lead to.
    if (jack_ != nullptr) cases.push_back({"ASIO", jack_->Name().c_str()});
    for (const Case& k : cases) {
        // It is called before the first round too, where there is nothing to undo, so that each
        // round starts from an empty settings message and no open output.
        Forget();
        Build(k.stored, k.device);
        const AudioPanelControls& c = panel();
        const std::string what = std::string("stored \"") + k.stored + "\"";
        // The first start opens the first usable output.
        ASSERT_TRUE(audio->IsOpen()) << what;
        // The manager names the API and device it is running, and both menus are compared with
        // that answer. This holds whichever fallback the first start took on the machine.
        PString running, device;
        audio->GetCurrentSelection(running, device);
        EXPECT_EQ(TickedOf(*c.api->GetMenu()), std::vector<std::string>{running.String()}) << what;
        EXPECT_EQ(Caption(c.api), running.String()) << what;
        EXPECT_EQ(TickedOf(*c.device->GetMenu()), std::vector<std::string>{device.String()})
            << what;
        EXPECT_TRUE(c.sampleRate->IsEnabled()) << what;
        EXPECT_EQ(c.bufferSize->IsEnabled(), audio->GetApiCode() != kAudioApiShared) << what;
        EXPECT_TRUE(c.testButton->IsEnabled()) << what;
        EXPECT_EQ(c.channels->IsEnabled(), audio->GetApiCode() == kAudioApiASIO) << what;
    }
}

TEST_F(AudioMIDIPanels, ChoosingTheCurrentApiReopensNothing) {
    Build("SDL Audio", "", 44100, 70);
    const AudioPanelControls& c = panel();
    ASSERT_EQ(audio->GetApiCode(), kAudioApiMME);
    const PString device = settings().Text("audiodevice");
    // The block size is taken before the choice, so an output that was reopened with another
    // buffer would be noticed even if the stored requests had been put back.
    const int32_t block = audio->GetBlockSize();
    Choose(c.api, "SDL Audio");
    // A reopen would have asked for SDL's 30 ms and cleared the device for its first one.
    EXPECT_EQ(settings().Int("millisecs"), 70);
    EXPECT_EQ(settings().Text("audiodevice"), device);
    EXPECT_EQ(audio->GetBlockSize(), block);
    EXPECT_EQ(Caption(c.bufferSize), "70 msec");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AudioMIDIPanels, AnApiChoiceSetsTheRequestsItsOutputNeeds) {
    Build("SDL Audio", "", 44100, 70);
    const AudioPanelControls& c = panel();
    struct Step {
        const char* api;
        bool ctrl;
        int32_t rate, ms;  // the requests after the choice
        int32_t code;      // the output then open
        const char* bufferCaption;
    };
    // The steps build on each other, so their order matters. From 44100 Hz and 70 msec, JACK
    // resets both requests to 0. SDL then asks for 30 msec and leaves the rate at 0, and JACK with
    // Ctrl keeps that 0 and 30. Shared mode changes neither, so it shows whatever came before.
    std::vector<Step> steps;
    if (HaveJack()) {
        // JACK's own rate and buffer apply unless Ctrl keeps the requests.
        steps.push_back({"JACK", false, 0, 0, kAudioApiASIO, "Default (5 msec, 256 smpl)"});
        steps.push_back({"SDL Audio", false, 0, 30, kAudioApiMME, "30 msec"});
        steps.push_back({"JACK", true, 0, 30, kAudioApiASIO, "30 msec"});
    }
    // Without JACK the first three steps are missing, so the requests are still the 44100 Hz and
    // 70 msec given to Build. With JACK they are the 0 and 30 left by its steps.
    steps.push_back({"ALSA Shared Mode", false, HaveJack() ? 0 : 44100, HaveJack() ? 30 : 70,
                     kAudioApiShared, HaveJack() ? "30 msec" : "70 msec"});
    // A switch to SDL sets 30 msec even when the request was longer: without JACK the 70 of the
    // step before becomes 30.
    steps.push_back({"SDL Audio", false, HaveJack() ? 0 : 44100, 30, kAudioApiMME, "30 msec"});
    for (const Step& s : steps) {
        // The keys are held just for the choice, because the handler looks at the modifiers while
        // the menu entry is being chosen. Released at once, they cannot affect the next step.
        SetModifierKeys(s.ctrl ? uint32_t{UI_MOD_CTRL} : 0u);
        Choose(c.api, s.api);
        SetModifierKeys(0);
        const std::string what = std::string(s.api) + (s.ctrl ? " with Ctrl" : "");
        EXPECT_EQ(settings().Text("hostapi"), s.api) << what;
        EXPECT_EQ(settings().Int("audiosamplerate"), s.rate) << what;
        EXPECT_EQ(settings().Int("millisecs"), s.ms) << what;
        EXPECT_EQ(audio->GetApiCode(), s.code) << what;
        EXPECT_TRUE(audio->IsOpen()) << what;
        EXPECT_EQ(Caption(c.bufferSize), s.bufferCaption) << what;
        // The engine renders at the rate the output runs at.
        EXPECT_EQ(engine->sampleRate.load(), audio->GetSampleRate()) << what;
        EXPECT_EQ(c.channels->IsEnabled(), s.code == kAudioApiASIO) << what;
        if (s.code != kAudioApiASIO) {
            EXPECT_EQ(Caption(c.channels), "JACK Inactive") << what;
        }
        // The expected text is worked out from what the manager reports, since the block an output
        // settles on is its own affair. A block of 480 at 48000 Hz would read "480 samples, 10.00
        // msec".
        EXPECT_STREQ(c.actualBuffer->Text(),
                     PString::Format("%d samples, %.2f msec", audio->GetBlockSize(),
                                     audio->GetBlockSize() * 1000.0 / audio->GetSampleRate())
                         .String())
            << what;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(AudioMIDIPanels, SharedModeKeepsTheBufferMenuDisabled) {
    Build("ALSA Shared Mode", "default");
    const AudioPanelControls& c = panel();
    ASSERT_EQ(audio->GetApiCode(), kAudioApiShared);
    // Whether the buffer menu is enabled must be worked out again on a change of device as well as
    // of API. The first step names neither menu, so it checks the state straight after building.
    // The SDL step in the middle proves that the menu comes back and is then disabled again.
    struct Step {
        const char* menu;  // "api" or "device"
        const char* choice;
        bool bufferEnabled;
    };
    const Step steps[] = {
        {"built", "", false},         {"device", "vorltest", false},
        {"api", "SDL Audio", true},   {"api", "ALSA Shared Mode", false},
        {"device", "default", false},
    };
    for (const Step& s : steps) {
        if (std::string(s.menu) == "api") Choose(c.api, s.choice);
        if (std::string(s.menu) == "device") Choose(c.device, s.choice);
        EXPECT_EQ(c.bufferSize->IsEnabled(), s.bufferEnabled) << s.menu << " " << s.choice;
        EXPECT_TRUE(c.sampleRate->IsEnabled()) << s.menu << " " << s.choice;
    }
    EXPECT_EQ(settings().Text("audiodevice"), "default");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AudioMIDIPanels, AFailedOutputIsReportedAndTheMenusShowWhatRuns) {
    Build("SDL Audio");
    const AudioPanelControls& c = panel();
    ASSERT_TRUE(audio->IsOpen());
    const PString opened = settings().Text("audiodevice");
    // The handler is called directly because no menu offers this name. The temporary entry lives
    // until the end of the full expression, so it is still there while the handler runs. The name
    // is stored even though the output then fails to open.
    editor->Audio().OnAudioDeviceChosen(NamedEntry(kWhatAudioDevice, 7, "Unplugged Headset").get());
    EXPECT_EQ(settings().Text("audiodevice"), "Unplugged Headset");
    // The output's own box says it, once.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "SDL Audio Error");
    EXPECT_EQ(messages[0].text, "Failed to initialize 'Unplugged Headset'");
    EXPECT_FALSE(audio->IsOpen());
    // The panel says it too, where the buffer's length would be: not "0 samples".
    EXPECT_STREQ(c.actualBuffer->Text(),
                 "Not open: \"Unplugged Headset\" (SDL Audio) could not be opened");
    ASSERT_TRUE(window().Draw());
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "AudioPanelOutputNotOpen"));
    // An entry without a message ("<none>") chooses nothing.
    messages.clear();
    UIMenuItem none("<none>");
    editor->Audio().OnAudioDeviceChosen(&none);
    editor->Audio().OnAudioAPIChosen(&none, 0);
    EXPECT_EQ(settings().Text("audiodevice"), "Unplugged Headset");
    EXPECT_TRUE(messages.empty());
    // A device that opens shows its buffer again.
    editor->Audio().OnAudioDeviceChosen(NamedEntry(kWhatAudioDevice, 0, opened.String()).get());
    ASSERT_TRUE(audio->IsOpen()) << opened.String();
    EXPECT_STREQ(c.actualBuffer->Text(),
                 PString::Format("%d samples, %.2f msec", audio->GetBlockSize(),
                                 audio->GetBlockSize() * 1000.0 / audio->GetSampleRate())
                     .String());
}

// An output that has told the user itself must not be followed by a second box from the panel, and
// one that stays silent must not leave the user without any. The exact count of one covers both
// mistakes.
TEST_F(AudioMIDIPanels, EveryFailedChangeIsReportedOnce) {
    struct Case {
        const char* what;
        const char* api;     // "hostapi" when the change is made
        const char* change;  // "device", "rate" or "buffer"
        const char* title;   // of the one box
    };
    // The SDL and ALSA outputs show their own box; for the others the panel shows one.
    const Case cases[] = {
        {"an SDL device", "SDL Audio", "device", "SDL Audio Error"},
        {"an ALSA device", "ALSA Shared Mode", "device", "ALSA Error"},
        {"a JACK server", "JACK", "device", "Audio Error"},
        {"a rate for a JACK server", "JACK", "rate", "Audio Error"},
        {"a rate for an ALSA device", "ALSA Shared Mode", "rate", "ALSA Error"},
        {"a buffer for an SDL device", "SDL Audio", "buffer", "SDL Audio Error"},
        {"a buffer for an API no output has", "DirectSound", "buffer", "Audio Error"},
    };
    // One Build serves all the cases. Each case writes its API and device past the panel, and the
    // handler then opens whatever the settings name, so no menu needs to offer the API.
    Build("SDL Audio");
    for (const Case& k : cases) {
        settings().SetText("hostapi", k.api);
        // A device that does not exist makes the reopening fail for rate and buffer changes too,
        // although the requested rate and length themselves are ordinary.
        settings().SetText("audiodevice", "Unplugged Headset");
        messages.clear();
        const std::string change = k.change;
        if (change == "device") {
            // From another device, so that the choice is a change.
            settings().SetText("audiodevice", "");
            editor->Audio().OnAudioDeviceChosen(
                NamedEntry(kWhatAudioDevice, 7, "Unplugged Headset").get());
        } else {
            // The message must look like the one in the real menu, so its code and its field
            // change together: "rate" with 44100 for the rate handler, "fpb" with 50 for the
            // buffer handler.
            PMessage entry(change == "rate" ? kWhatSampleRate : kWhatBufferSize);
            entry.AddInt32(change == "rate" ? "rate" : "fpb", change == "rate" ? 44100 : 50);
            UIMenuItem item("choice", &entry);
            if (change == "rate") editor->Audio().OnSampleRateChosen(&item);
            if (change == "buffer") editor->Audio().OnBufferSizeChosen(&item);
        }
        ASSERT_EQ(messages.size(), 1u) << k.what;
        EXPECT_EQ(messages[0].title, k.title) << k.what;
        // The text is compared just for the panel's own box. The outputs' boxes are told apart by
        // their titles.
        if (std::string(k.title) == "Audio Error") {
            EXPECT_EQ(messages[0].text, "Error When Setting Audio Device:\nUnplugged Headset\n")
                << k.what;
        }
    }
}

// While the output is JACK its client's MIDI port is an input of the tab, after the
// sequencer's; chosen, it is stored and opened, and it leaves the list with the output.
TEST_F(AudioMIDIPanels, JackListsItsMIDIPortAndAChoiceOfItIsStored) {
    if (jack_ == nullptr) GTEST_SKIP() << "no JACK server could be started";
    UseTheme();
    Build("JACK", jack_->Name().c_str());
    ASSERT_TRUE(HaveJack());
    UIMenuField* field = midiPanel().midiInput;
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsEnabled());
    std::vector<std::string> labels = LabelsOf(*field->GetMenu());
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels.front(), "None");
    EXPECT_EQ(labels.back(), "JACK MIDI");

    Choose(field, "JACK MIDI");
    EXPECT_EQ(settings().Text("midiin"), "JACK MIDI");
    EXPECT_TRUE(MIDIDeviceManager::Instance()->IsInputOpen());
    const std::vector<std::string> texts = ErrorTexts();
    // A failed choice would leave a "Could not set" text in the window, so its absence shows that
    // the port was opened without complaint.
    for (const std::string& text : texts) EXPECT_EQ(text.find("Could not set"), std::string::npos);
    // Every input but "None".
    const auto inputs = static_cast<int32_t>(labels.size()) - 1;
    // The fill returns the number of inputs without "None", and it must tick the stored name again
    // when the list is rebuilt.
    EXPECT_EQ(editor->MIDI().FillMIDIInputMenu(field, settings().Text("midiin")), inputs);
    EXPECT_EQ(TickedOf(*field->GetMenu()), std::vector<std::string>{"JACK MIDI"});
    EXPECT_EQ(Caption(field), "JACK MIDI");
    ShowTab("MIDI");
    Picture("MIDIPanelJackChosen");

    Choose(panel().api, "Audio Disabled");
    // Closing JACK takes its port away, so the count falls by exactly one and the sequencer's
    // inputs stay.
    EXPECT_EQ(editor->MIDI().FillMIDIInputMenu(field, settings().Text("midiin")), inputs - 1);
    labels = LabelsOf(*field->GetMenu());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "JACK MIDI"), labels.end());
    EXPECT_EQ(settings().Text("midiin"), "JACK MIDI") << "the choice waits for the output";
}

TEST_F(AudioMIDIPanels, WithoutMIDIInputsTheMenuIsADisabledNone) {
    TObjectList<MIDIDevice*> inputs;
    // The test needs an empty list, which depends on the machine, so it is skipped where the
    // system offers an input.
    if (MIDIDeviceManager::Instance()->ListInputs(inputs) > 0)
        GTEST_SKIP() << "this machine has MIDI inputs";
    // The name is stored before Build so that the panel is constructed with a current input that
    // does not exist. Its caption must then be "None" and not the stored "Keys".
    file.AddString("midiin", "Keys");
    Build("Audio Disabled");
    UIMenuField* field = midiPanel().midiInput;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(LabelsOf(*field->GetMenu()), std::vector<std::string>{"None"});
    EXPECT_FALSE(field->IsEnabled());
    EXPECT_EQ(Caption(field), "None");
    EXPECT_EQ(editor->MIDI().FillMIDIInputMenu(field, "Keys"), 0);
    EXPECT_EQ(LabelsOf(*field->GetMenu()), std::vector<std::string>{"None"});

    // A name no input has: the choice is kept, and the user told.
    editor->MIDI().OnMIDIInputChosen(NamedEntry(kWhatMIDIInput, 0, "Ghost Keys").get());
    EXPECT_EQ(settings().Text("midiin"), "Ghost Keys");
    const std::vector<std::string> texts = ErrorTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Could not set MIDI Input Device:\nGhost Keys"),
              texts.end());
    EXPECT_FALSE(MIDIDeviceManager::Instance()->IsInputOpen());
}

TEST_F(AudioMIDIPanels, TheTestToneStopsAfterFiveSeconds) {
    Build("SDL Audio");
    UIButton* button = panel().testButton;
    // Press and release at the same point make one click. The window is locked for both, since the
    // button changes its state and the tone while handling them.
    auto click = [&] {
        ASSERT_TRUE(window().LockWindow());
        const PPoint centre = button->Frame().Center();
        button->MouseDown(centre, 1, 1, 0);
        button->MouseUp(centre);
        window().UnlockWindow();
    };
    // Steps the fake clock, running the window's animations as its thread would.
    auto advance = [&](int64_t us) {
        // The clock moves in steps of 100000 microseconds, a tenth of a second, and the animations
        // run after each one. A single jump would not show whether a timer that ticks along the
        // way does its work at the right time.
        for (int64_t t = 0; t < us; t += 100000) {
            Advance(100000);
            ASSERT_TRUE(window().LockWindow());
            window().RunAnimations();
            window().UnlockWindow();
        }
    };
    click();
    EXPECT_TRUE(tone.load());
    EXPECT_EQ(button->GetState(), 1);
    // Checking at 4.9 and again at 5.1 seconds brackets the five-second limit without depending on
    // which step exactly meets it.
    advance(4900000);
    EXPECT_TRUE(tone.load());
    advance(200000);
    EXPECT_FALSE(tone.load());
    EXPECT_EQ(button->GetState(), 0);

    // Off at once; on again later plays its own five seconds.
    click();
    // The second part looks for a leftover timer. The tone is stopped after 2 seconds and a new
    // one starts a second later. Another 2.5 seconds lead to 5.5 seconds after the first start,
    // past its limit, but only halfway through the new tone, which must still sound. The last 2.6
    // seconds bring the new one to 5.1, and it ends.
    advance(2000000);
    click();
    EXPECT_FALSE(tone.load());
    EXPECT_EQ(button->GetState(), 0);
    advance(1000000);
    click();
    EXPECT_TRUE(tone.load());
    advance(2500000);
    EXPECT_TRUE(tone.load()) << "the first tone's timer ended the second one";
    advance(2600000);
    EXPECT_FALSE(tone.load());
    EXPECT_EQ(button->GetState(), 0);
}

// The label of a plain row ("Actual Buffer Size:") starts where the menu fields above it
// draw their captions, not a pixel left of them.
TEST_F(AudioMIDIPanels, EveryRowsLabelStartsInOneColumn) {
    UseTheme();
    Build("SDL Audio");
    const AudioPanelControls& c = panel();
    ShowTab("Audio");
    ASSERT_TRUE(window().Draw());
    // The leftmost pixel of the row's text, against the panel's ground left of it.
    auto firstInk = [&](const UIElement* row) {
        const PRect r = row->Frame();
        // The ground colour is sampled two pixels left of the row at half its height, where no
        // text is expected. The scan starts one pixel left of the row, so text that sticks out by
        // a pixel is caught as well.
        const uint32_t ground = window().PixelAt(static_cast<int>(r.left) - 2,
                                                 static_cast<int>((r.top + r.bottom) / 2));
        // The columns are the outer loop, so the first pixel that differs lies in the leftmost
        // inked column, whatever its height. A row without any ink gives -1.
        for (int x = static_cast<int>(r.left) - 1; x < static_cast<int>(r.right); ++x)
            for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y)
                if (window().PixelAt(x, y) != ground) return x;
        return -1;
    };
    const int api = firstInk(c.api);
    // Without this check two rows with no ink would both give -1 and count as aligned.
    ASSERT_GE(api, 0);
    // The control holds just the value, so its parent is measured: the row that also contains the
    // label.
    EXPECT_EQ(firstInk(c.actualBuffer->Parent()), api);
    EXPECT_EQ(firstInk(c.sampleRate), api);
}

TEST_F(AudioMIDIPanels, PanelsAsDrawn) {
    UseTheme();
    // The pictures are made with or without a server. Without one the SDL panel takes JACK's
    // place, under names of its own, and the channel menu is left out.
    const bool jack = jack_ != nullptr;
    Build(jack ? "JACK" : "SDL Audio", jack ? jack_->Name().c_str() : "");
    const AudioPanelControls& c = panel();
    ShowTab("Audio");
    const char* first = jack ? "AudioPanelJack" : "AudioPanelSdl";
    Picture(first);
    Picture((std::string(first) + "ApiMenu").c_str(), c.api);
    Picture((std::string(first) + "DeviceMenu").c_str(), c.device);
    if (jack) Picture("AudioPanelJackChannelsMenu", c.channels);
    Picture((std::string(first) + "RateMenu").c_str(), c.sampleRate);
    Picture((std::string(first) + "BufferMenu").c_str(), c.bufferSize);
    struct Shot {
        const char* api;
        const char* name;
    };
    const Shot shots[] = {{"SDL Audio", "AudioPanelSdl"},
                          {"ALSA Shared Mode", "AudioPanelAlsaShared"},
                          {"Audio Disabled", "AudioPanelDisabled"}};
    for (const Shot& s : shots) {
        // When SDL was built first it is already the stored API, and the choice is skipped.
        if (settings().Text("hostapi") != s.api) Choose(c.api, s.api);
        Picture(s.name);
    }
    // The loop ends with the output disabled, whose device menu holds no devices, so an output
    // with devices is chosen before that menu is drawn.
    Choose(c.api, "ALSA Shared Mode");
    Picture("AudioPanelAlsaSharedDeviceMenu", c.device);
    ShowTab("MIDI");
    const MIDIPanelControls& m = midiPanel();
    Picture("MIDIPanel");
    Picture("MIDIPanelMenu", m.midiInput);
    // As a machine with inputs shows them (this one may have none).
    TObjectList<MIDIDevice*> inputs;
    for (const char* name : {"Midi Through Port-0", "USB Keystation 61 MIDI 1"}) {
        auto* device = new MIDIDevice;
        // The id is the list's length before the item is added, which gives 0 and 1, the numbering
        // by position that the menu test above uses too.
        device->id = inputs.CountItems();
        device->name = name;
        inputs.AddItem(device);
    }
    ASSERT_TRUE(window().LockWindow());
    // The real entries are removed first so that the menu shows the two made-up inputs alone. The
    // caption is updated after the fill, because it has to follow the entry that was ticked just
    // before.
    m.midiInput->GetMenu()->RemoveAllItems();
    m.midiInput->SetEnabled(
        FillMIDIInputEntries(m.midiInput->GetMenu(), inputs, "USB Keystation 61 MIDI 1"));
    m.midiInput->UpdateCaption();
    window().UnlockWindow();
    Picture("MIDIPanelWithInputs", m.midiInput);
    EXPECT_FALSE(m.midiInput->IsTruncated());
    // The tone running.
    ShowTab("Audio");
    Choose(c.api, "SDL Audio");
    ASSERT_TRUE(window().LockWindow());
    c.testButton->MouseDown(c.testButton->Frame().Center(), 1, 1, 0);
    c.testButton->MouseUp(c.testButton->Frame().Center());
    window().UnlockWindow();
    Picture("AudioPanelTone");
    // Every text fits its control.
    for (UIMenuField* field : {c.api, c.device, c.channels, c.sampleRate, c.bufferSize})
        EXPECT_FALSE(field->IsTruncated()) << field->GetSecondText();
    EXPECT_FALSE(c.testButton->IsTruncated());
}

TEST_F(AudioMIDIPanels, RateAndBufferChoicesReopenAndShowWhatRuns) {
    Build("SDL Audio", "", 48000, 30);
    const AudioPanelControls& c = panel();
    struct Step {
        const char* menu;  // "rate" or "buffer"
        const char* choice;
        int32_t rate, ms;  // the requests after the choice
        const char* rateCaption;
        const char* bufferCaption;
    };
    // For the default length the blocks are multiples of 256 frames. At 96000 Hz 50 msec are 4800
    // frames, which becomes 19 steps or 4864, and those last 50.67 msec, shown as 50. At 48000 Hz
    // 2400 frames become 10 steps or 2560, which last 53.33 msec, shown as 53.
    const Step steps[] = {
        {"rate", "96000 Hz", 96000, 30, "96000 Hz", "30 msec"},
        {"buffer", "50 msec", 96000, 50, "96000 Hz", "50 msec"},
        // The device's own length at its rate: SDL's 50 ms in whole 256-frame steps.
        {"buffer", "Default", 96000, 0, "96000 Hz", "Default (50 msec, 4864 smpl)"},
        {"rate", "Default", 0, 0, "Default (48000 Hz)", "Default (53 msec, 2560 smpl)"},
    };
    for (const Step& s : steps) {
        UIMenuField* field = std::string(s.menu) == "rate" ? c.sampleRate : c.bufferSize;
        std::string label = s.choice;
        // The default entry's label can carry the device's current figures, so the menu is asked
        // for its first label instead of being searched for plain "Default".
        if (label == "Default") label = LabelsOf(*field->GetMenu())[0];
        Choose(field, label);
        EXPECT_EQ(settings().Int("audiosamplerate"), s.rate) << s.choice;
        EXPECT_EQ(settings().Int("millisecs"), s.ms) << s.choice;
        EXPECT_EQ(audio->GetApiCode(), kAudioApiMME) << s.choice;
        // A request of 0 runs at the device's rate, which is 48000 Hz here. Any other request must
        // be met exactly.
        EXPECT_EQ(audio->GetSampleRate(), s.rate == 0 ? 48000 : s.rate) << s.choice;
        EXPECT_EQ(engine->sampleRate.load(), audio->GetSampleRate()) << s.choice;
        EXPECT_EQ(Caption(c.sampleRate), s.rateCaption) << s.choice;
        EXPECT_EQ(Caption(c.bufferSize), s.bufferCaption) << s.choice;
        EXPECT_STREQ(c.actualBuffer->Text(),
                     PString::Format("%d samples, %.2f msec", audio->GetBlockSize(),
                                     audio->GetBlockSize() * 1000.0 / audio->GetSampleRate())
                         .String())
            << s.choice;
    }
    // The part below needs a server. Returning instead of skipping keeps the results of the SDL
    // steps above as those of the test.
    if (!HaveJack()) return;
    // JACK's rate and cycle are the server's, whatever is asked.
    Choose(c.api, "JACK");
    // Both requests are stored as chosen, 10 msec and 44100 Hz, but the server keeps its 256
    // frames at 48000 Hz. The engine must follow the rate that runs and not the one requested, or
    // it would render at the wrong pitch.
    Choose(c.bufferSize, "10 msec");
    Choose(c.sampleRate, "44100 Hz");
    EXPECT_EQ(settings().Int("millisecs"), 10);
    EXPECT_EQ(settings().Int("audiosamplerate"), 44100);
    EXPECT_EQ(audio->GetApiCode(), kAudioApiASIO);
    EXPECT_TRUE(audio->IsOpen());
    EXPECT_STREQ(c.actualBuffer->Text(), "256 samples, 5.33 msec");
    EXPECT_EQ(engine->sampleRate.load(), 48000);
    EXPECT_TRUE(messages.empty());
}
