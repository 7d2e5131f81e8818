// Keyboard input: the key and character tables, key names, the modifier mask from SDL's
// modifier word, and the pending key that waits for the text its press produces.
#include <SDL.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/threads/PSemaphore.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/input/InputState.h"
#include "ui/core/platform/KeyTables.h"
#include "ui/core/platform/UIKeyInput.h"
#include "ui/core/platform/UIWindowKeys.h"

namespace {

constexpr int32_t Scan(int32_t s) {
    return s | 0x40000000;
}

struct KeyCase {
    int32_t sdl;
    int32_t key;
    int32_t character;
};

TEST(KeyTables, MapsSDLKeysToKeyCodesAndPlainCharacters) {
    const KeyCase cases[] = {
        {8, 8, 0},                      // Backspace
        {9, 9, 0},                      // Tab
        {13, 13, 0},                    // Return
        {Scan(0x58), 13, 0},            // keypad Enter
        {27, 27, 0},                    // Escape
        {32, 32, 32},                   // Space
        {127, 127, 0},                  // Delete
        {Scan(0x4A), 1, 0},             // Home
        {Scan(0x4D), 4, 0},             // End
        {Scan(0x49), 5, 0},             // Insert
        {Scan(0x4B), 11, 0},            // Page Up
        {Scan(0x4E), 12, 0},            // Page Down
        {Scan(0x50), 28, 0},            // Left
        {Scan(0x4F), 29, 0},            // Right
        {Scan(0x52), 30, 0},            // Up
        {Scan(0x51), 31, 0},            // Down
        {Scan(0x3A), 4097, 0},          // F1
        {Scan(0x3E), 4101, 0},          // F5
        {Scan(0x45), 4108, 0},          // F12
        {Scan(0x68), 4109, 0},          // F13
        {Scan(0x6A), 4111, 0},          // F15
        {Scan(0x46), 0x200D, 0},        // Print Screen
        {Scan(0x48), 0x200F, 0},        // Pause
        {Scan(0x54), '/', '/'},         // keypad divide
        {Scan(0x55), '*', '*'},         // keypad multiply
        {Scan(0x56), '-', '-'},         // keypad minus
        {Scan(0x57), '+', '+'},         // keypad plus
        {Scan(0x63), '.', '.'},         // keypad period
        {Scan(0x5F), Scan(0x5F), '7'},  // keypad 7 passes through with its digit
        {Scan(0x59), Scan(0x59), '1'},  // keypad 1
        {Scan(0x62), Scan(0x62), '0'},  // keypad 0
        {Scan(0x67), Scan(0x67), '='},  // keypad equals
        {Scan(0xC7), Scan(0xC7), '&'},  // keypad ampersand
        {'a', 'A', 'a'},
        {'z', 'Z', 'z'},
        {'1', '1', '1'},
        {'@', '@', '@'},
        {'[', '[', '['},
        {'`', '`', '`'},
        {Scan(0x3F) + 0x100, Scan(0x3F) + 0x100, 0},  // an unknown key keeps its code
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.sdl);
        EXPECT_EQ(KeyCodeForSDLKey(c.sdl), c.key);
        EXPECT_EQ(PlainCharForSDLKey(c.sdl), c.character);
    }
}

TEST(KeyTables, LockAndModifierKeysAndKeyCodeZeroAreNotReported) {
    for (int32_t sdl : {Scan(0x39), Scan(0x47), Scan(0x53), Scan(0xE0), Scan(0xE1), Scan(0xE2),
                        Scan(0xE3), Scan(0xE4), Scan(0xE5), Scan(0xE6), Scan(0xE7), 0})
        EXPECT_EQ(KeyCodeForSDLKey(sdl), 0) << sdl;
}

TEST(KeyTables, OnlyCtrlAltAndShiftRefreshHover) {
    for (int32_t sdl : {Scan(0xE0), Scan(0xE1), Scan(0xE2), Scan(0xE4), Scan(0xE5), Scan(0xE6)})
        EXPECT_TRUE(IsHoverModifierSDLKey(sdl)) << sdl;
    for (int32_t sdl : {Scan(0xE3), Scan(0xE7), Scan(0x39), int32_t('a')})
        EXPECT_FALSE(IsHoverModifierSDLKey(sdl)) << sdl;
}

TEST(KeyTables, ModifierMaskFromSDLKeymod) {
    struct Case {
        uint32_t keymod;
        uint32_t mask;
    };
    const Case cases[] = {
        {0, 0},
        {0x0001, 0x1 | 0x80},                  // left Shift
        {0x0002, 0x1 | 0x100},                 // right Shift
        {0x0003, 0x1 | 0x80 | 0x100},          // both Shifts
        {0x0040, 0x2 | 0x200},                 // left Ctrl
        {0x0080, 0x2 | 0x400},                 // right Ctrl
        {0x0100, 0x4 | 0x800},                 // left Alt
        {0x0200, 0x4 | 0x1000},                // right Alt
        {0x0400, 0x8 | 0x2000},                // left Windows key
        {0x0800, 0x8 | 0x4000},                // right Windows key
        {0x1000, 0x40},                        // Num Lock
        {0x2000, 0x10},                        // Caps Lock
        {0x8000, 0x20},                        // Scroll Lock
        {0x4000, 0},                           // AltGr mode has no bit
        {0x2000 | 0x0001, 0x10 | 0x1 | 0x80},  // Caps Lock stays in every later mask
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModifiersFromSDLKeymod(c.keymod), c.mask) << std::hex << c.keymod;
}

TEST(KeyTables, KeyNames) {
    struct Case {
        int32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0, "Unknown"},    {1, "Home"},
        {4, "End"},        {5, "Insert"},
        {8, "Backspace"},  {9, "Tab"},
        {11, "Page Up"},   {12, "Page Down"},
        {13, "Return"},    {26, "Substitute"},
        {27, "Escape"},    {28, "Left"},
        {29, "Right"},     {30, "Up"},
        {31, "Down"},      {32, "Space"},
        {33, "!"},         {65, "A"},
        {126, "~"},        {127, "Delete"},
        {186, ";"},        {187, "="},
        {188, ","},        {189, "-"},
        {190, "."},        {191, "/"},
        {192, "`"},        {219, "["},
        {220, "\\"},       {221, "]"},
        {222, "'"},        {0x1001, "F1"},
        {0x100C, "F12"},   {0x100F, "F15"},
        {0x200D, "Print"}, {0x200E, "Scroll"},
        {0x200F, "Pause"}, {0x1010, "[4112]"},
        {200, "[200]"},    {-2147483647 - 1, "[-2147483648]"},
    };
    for (const Case& c : cases) {
        char name[kKeyNameSize];
        KeyName(c.code, name);
        EXPECT_STREQ(name, c.name) << c.code;
    }
}

// A keyboard whose expiries the test runs by hand, in place of the 10 ms wait.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        UIKeyInput::Handlers h;
        h.post = [this](const PMessage& m) { posted.push_back(m); };
        h.refreshHover = [this] { ++hoverRefreshes; };
        h.textEditRunning = [this] { return editing; };
        h.modifiers = [this] { return modifiers; };
        input = std::make_unique<UIKeyInput>(h);
        input->SetScheduler([this](int64_t delay, std::function<void()> fn) {
            EXPECT_EQ(delay, 10000);
            expiries.push_back(std::move(fn));
        });
    }
    void ExpectKey(size_t index, int32_t key, int32_t character, const char* text, uint32_t mods) {
        ASSERT_LT(index, posted.size());
        const PMessage& m = posted[index];
        EXPECT_EQ(m.what, kKeyDownWhat);
        EXPECT_EQ(m.GetInt32("key"), key);
        EXPECT_EQ(m.GetInt32("char"), character);
        EXPECT_STREQ(m.GetString("mappedchar"), text);
        EXPECT_EQ(static_cast<uint32_t>(m.GetInt32("modifiers")), mods);
    }

    std::unique_ptr<UIKeyInput> input;
    std::vector<PMessage> posted;
    std::vector<std::function<void()>> expiries;
    int hoverRefreshes = 0;
    bool editing = false;
    uint32_t modifiers = 0;
};

TEST_F(Keyboard, TextInputSendsThePressWithItsTextAndTheExpiryThenDoesNothing) {
    input->KeyDown('a');
    EXPECT_TRUE(posted.empty());
    input->TextInput("a");
    ExpectKey(0, 65, 97, "a", 0);
    expiries.at(0)();
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(Keyboard, ShiftedDigitCarriesTheModifiersOfThePress) {
    modifiers = 0x1 | 0x80;
    input->KeyDown('1');
    modifiers = 0;  // released before the text came
    input->TextInput("!");
    ExpectKey(0, 49, 49, "!", 0x81);
}

TEST_F(Keyboard, PressWithoutTextIsSentEmptyWhenItExpires) {
    input->KeyDown(Scan(0x3E));
    EXPECT_TRUE(posted.empty());
    expiries.at(0)();
    ExpectKey(0, 4101, 0, "", 0);
    input->TextInput("x");  // no pending key: ignored
    EXPECT_EQ(posted.size(), 1u);
}

// The main thread held up between a press and its text, which SDL has queued already: the
// press's wait ends meanwhile, and it waits on for the text instead of going without.
TEST_F(Keyboard, PressWaitsOnWhileItsTextIsQueued) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event text = {};
    text.text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "a", sizeof text.text.text);
    ASSERT_EQ(SDL_PushEvent(&text), 1) << SDL_GetError();
    input->KeyDown('a');
    expiries.at(0)();
    EXPECT_TRUE(posted.empty());
    ASSERT_EQ(expiries.size(), 2u);
    // The main thread takes the text from the queue.
    SDL_FlushEvent(SDL_TEXTINPUT);
    input->TextInput("a");
    ExpectKey(0, 65, 97, "a", 0);
    expiries.at(1)();
    EXPECT_EQ(posted.size(), 1u);
    // With no text queued, a press's wait ends as before.
    input->KeyDown(Scan(0x3E));
    expiries.at(2)();
    ExpectKey(1, 4101, 0, "", 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(Keyboard, EarlierExpiryDoesNotSendALaterPressEarly) {
    input->KeyDown('a');
    input->TextInput("a");
    input->KeyDown(Scan(0x50));
    expiries.at(0)();  // the first press's wait ends while the second is pending
    EXPECT_EQ(posted.size(), 1u);
    expiries.at(1)();
    ExpectKey(1, 28, 0, "", 0);
}

TEST_F(Keyboard, NewPressOverwritesThePendingOne) {
    input->KeyDown('a');
    input->KeyDown('b');
    input->TextInput("b");
    expiries.at(0)();
    expiries.at(1)();
    ASSERT_EQ(posted.size(), 1u);
    ExpectKey(0, 66, 98, "b", 0);
}

TEST_F(Keyboard, ModifierKeysRefreshHoverAndPostNothing) {
    input->KeyDown(Scan(0xE1));  // left Shift
    input->KeyUp(Scan(0xE1));
    input->KeyDown(Scan(0xE4));  // right Ctrl
    input->KeyUp('a');
    input->KeyDown(Scan(0x39));  // Caps Lock: neither
    EXPECT_EQ(hoverRefreshes, 3);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(expiries.empty());
}

TEST_F(Keyboard, KeysDuringANativeTextEditAreIgnored) {
    editing = true;
    input->KeyDown('a');
    input->KeyDown(Scan(0xE1));
    input->TextInput("a");
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(expiries.empty());
    EXPECT_EQ(hoverRefreshes, 0);
}

TEST(KeyboardDelayThread, PressWithoutTextArrivesFromTheDelayThread) {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<PMessage> posted;
    SetModifierKeys(0x10);
    {
        UIKeyInput::Handlers h;
        h.post = [&](const PMessage& m) {
            std::lock_guard<std::mutex> guard(lock);
            posted.push_back(m);
            arrived.notify_all();
        };
        UIKeyInput input(h);
        input.KeyDown(27);
        std::unique_lock<std::mutex> wait(lock);
        arrived.wait(wait, [&] { return !posted.empty(); });
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetInt32("key"), 27);
    EXPECT_STREQ(posted[0].GetString("mappedchar"), "");
    EXPECT_EQ(posted[0].GetInt32("modifiers"), 0x10);
    SetModifierKeys(0);
}

TEST(KeyboardDelayThread, DestructionWithAnExpiryStillWaitingEndsCleanly) {
    int posts = 0;
    {
        UIKeyInput::Handlers h;
        h.post = [&](const PMessage&) { ++posts; };
        UIKeyInput input(h);
        input.KeyDown(Scan(0x3E));
        input.TextInput("");
    }
    EXPECT_EQ(posts, 1);
}

// Counts the motion it hears.
class HoverProbe : public UIElement {
public:
    explicit HoverProbe(PRect frame)
        : UIElement(frame, nullptr, UI_REQUIRES_MOUSE_MOVED_EVENTS, 0, UI_UNBOUNDED, 0,
                    UI_UNBOUNDED, 0, 0) {}
    void MouseMoved(PPoint, UITransitMode transit, PMessage*) override {
        transits.push_back(transit);
    }
    std::vector<int32_t> transits;
};

struct Received {
    PSemaphore arrived;
    std::vector<PMessage> messages;
};

bool KeepKey(void* userData, PMessage* message) {
    auto* received = static_cast<Received*>(userData);
    received->messages.push_back(*message);
    received->arrived.Release(1);
    return true;
}

TEST(WindowKeys, KeysReachTheWindowLooperAndShiftRefreshesTheHoveredElement) {
    auto* window = new HeadlessWindow(100, 100);
    window->ShowWindow();
    auto* probe = new HoverProbe(PRect(0, 0, 100, 100));
    window->SetRoot(probe);
    probe->SetFrame(PRect(0, 0, 100, 100));
    Received received;
    window->AddMessageHandler(kKeyDownWhat, &KeepKey, &received);
    window->SetInitialSize(100, 100);  // Run lays the root out at this size
    window->Run();
    {
        UIKeyInput input(WindowKeyHandlers(window));
        input.SetScheduler([](int64_t, std::function<void()>) {});
        window->MouseMovedAt(50, 50, 0, nullptr);
        input.KeyDown(Scan(0xE1));  // left Shift: hover feedback follows, nothing is posted
        input.KeyUp(Scan(0xE1));
        EXPECT_EQ(probe->transits, (std::vector<int32_t>{2, 1, 1}));
        input.KeyDown('q');
        input.TextInput("q");
        received.arrived.Acquire();
    }
    window->Quit();  // the running window deletes itself
    ASSERT_EQ(received.messages.size(), 1u);
    EXPECT_EQ(received.messages[0].GetInt32("key"), 'Q');
    EXPECT_STREQ(received.messages[0].GetString("mappedchar"), "q");
}

}  // namespace
