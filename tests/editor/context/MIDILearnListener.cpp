// MIDI learning: which source the counted messages elect (a note-on at once, others after
// ten, controllers that are no sources never), that learning stops listening once done,
// that the hook sits on the sound manager's input and consumes while it learns, that the
// waiting side is woken, and that the hook allocates nothing.
#include "editor/context/MIDILearnListener.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "app/ASIOHost.h"
#include "app/AudioDeviceManager.h"
#include "app/JackMIDIInput.h"
#include "app/MIDIDeviceManager.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/JackMidiSender.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/WaitUntil.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

// Packs a short MIDI message with the status in the lowest byte. CC(74) becomes 0xB0 | 0x4A << 8 |
// 0x40 << 16 = 0x404AB0. Nothing is masked, so each argument must fit its byte.
uint32_t Word(uint32_t status, uint32_t data1, uint32_t data2) {
    return status | data1 << 8 | data2 << 16;
}
uint32_t CC(uint32_t n) {
    return Word(0xB0, n, 64);
}

std::vector<uint32_t> Times(int n, uint32_t word) {
    return std::vector<uint32_t>(static_cast<size_t>(n), word);
}

TEST(MIDILearnListener, TheLeadingSourceIsLearned) {
    struct Case {
        const char* what;
        // Runs are sent in order, and a case that learns must end on its deciding message, since
        // the hook answers 0 to whatever follows and the loop expects 1 each time.
        std::vector<std::vector<uint32_t>> runs;
        // -1 means nothing learned, and a controller is reported by its own number. The other
        // sources lie above 127: 128 pitch bend, 129 note-on, 131 channel pressure, 132 key
        // pressure.
        int32_t learned;
    };
    // The source with the highest count must also reach its own threshold, one for note-ons and
    // ten for the rest. After nine CC 7 and one note-on, CC 7 leads 9 to 1 but is one short, so
    // nothing is learned; the tenth CC 7 decides.
    const Case cases[] = {
        {"ten CC 1", {Times(10, CC(1))}, 1},
        {"nine CC 1 are not enough", {Times(9, CC(1))}, -1},
        {"one note-on, whatever its velocity", {{Word(0x90, 60, 0)}}, 129},
        {"CC 40 is the low half of a pair and never counts", {Times(30, CC(40))}, -1},
        {"nor do the parameter-number controllers", {Times(20, CC(98)), Times(20, CC(100))}, -1},
        {"ten pitch bends", {Times(10, Word(0xE3, 0, 64))}, 128},
        {"ten channel pressures", {Times(10, Word(0xD0, 90, 0))}, 131},
        {"ten key pressures", {Times(10, Word(0xA0, 60, 90))}, 132},
        {"note-offs count nothing", {Times(20, Word(0x80, 60, 0))}, -1},
        {"a note-on after nine CC 7 does not lead", {Times(9, CC(7)), {Word(0x90, 60, 90)}}, -1},
        {"CC 7 leads over a note-on with ten", {Times(9, CC(7)), {Word(0x90, 60, 90), CC(7)}}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No manager is given, so no hook is installed and the test calls LearnHook itself.
        MIDILearnListener listener(nullptr);
        for (const auto& run : c.runs)
            for (uint32_t word : run)
                EXPECT_EQ(MIDILearnListener::LearnHook(&listener, word), 1) << "consumed";
        EXPECT_EQ(listener.LearnedSource(), c.learned);
        EXPECT_EQ(listener.Learned(), c.learned >= 0);
        EXPECT_EQ(listener.state.TryTake(), c.learned >= 0) << "the waiter is released";
    }
}

TEST(MIDILearnListener, NothingIsHeardAfterLearning) {
    MIDILearnListener listener(nullptr);
    for (uint32_t word : Times(10, CC(1))) MIDILearnListener::LearnHook(&listener, word);
    ASSERT_EQ(listener.LearnedSource(), 1);
    for (uint32_t word : Times(20, CC(2)))
        EXPECT_EQ(MIDILearnListener::LearnHook(&listener, word), 0) << "passes on";
    EXPECT_EQ(MIDILearnListener::LearnHook(&listener, Word(0x90, 60, 90)), 0);
    // Once a source is learned, later messages leave the counters untouched as well as passing on.
    EXPECT_EQ(listener.state.controllers[2], 0);
    EXPECT_EQ(listener.state.noteOns, 0);
    EXPECT_EQ(listener.LearnedSource(), 1);
    EXPECT_TRUE(listener.state.TryTake());
    EXPECT_FALSE(listener.state.TryTake()) << "released once";
}

TEST(MIDILearnListener, TheHookSitsOnTheManagersInputUntilRemoved) {
    SoundManager manager;
    // Counts are compared with this starting value, so hooks the manager may already have don't
    // matter.
    const int32_t before = manager.CountMIDIInputHooks();
    {
        MIDILearnListener listener(&manager);
        EXPECT_TRUE(listener.Active());
        EXPECT_EQ(manager.CountMIDIInputHooks(), before + 1);
        // Blocks on its own thread until the tenth message below releases it. The source has to be
        // set before that release, or the waiter could read -1.
        auto waiter = std::async(std::launch::async, [&listener] {
            listener.state.Wait();
            return listener.LearnedSource();
        });
        for (int i = 0; i < 10; ++i) EXPECT_EQ(manager.HandleMIDIMessage(CC(74)), 1);
        EXPECT_EQ(waiter.get(), 74) << "the waiting job wakes with the result";
        listener.RemoveHook();
        // A second removal must change nothing; the count is checked after it.
        listener.RemoveHook();
        EXPECT_FALSE(listener.Active());
        EXPECT_EQ(manager.CountMIDIInputHooks(), before);
        // The first listener is already off the manager, so the final count depends on this one's
        // destructor.
        MIDILearnListener second(&manager);
        EXPECT_EQ(manager.CountMIDIInputHooks(), before + 1);
    }
    EXPECT_EQ(manager.CountMIDIInputHooks(), before) << "the destructor removes the hook";
}

TEST(MIDILearnListener, AnAbandonedLearnReleasesTheWaiter) {
    MIDILearnListener listener(nullptr);
    auto waiter = std::async(std::launch::async, [&listener] {
        listener.state.Wait();
        // Waking doesn't mean that something was learned, so a waiter has to ask Learned() after
        // Wait returns.
        return listener.Learned();
    });
    listener.state.Release();  // the user closed the pop-up
    EXPECT_FALSE(waiter.get());
}

TEST(MIDILearnListener, TheHookAllocatesNothing) {
    MIDILearnListener listener(nullptr);
    // Built before the counter starts, because the vector's own allocation would otherwise be
    // counted.
    const std::vector<uint32_t> modulation = Times(12, CC(1));
    AllocationCounter counter;
    for (uint32_t word :
         {Word(0xE0, 0, 64), Word(0xA0, 1, 2), Word(0xD0, 3, 0), CC(40), Word(0xF8, 0, 0)})
        MIDILearnListener::LearnHook(&listener, word);
    // Twelve messages cover both paths: the first ten count and decide, the last two are passed
    // on.
    for (uint32_t word : modulation) MIDILearnListener::LearnHook(&listener, word);
    MIDILearnListener::LearnHook(&listener, Word(0x90, 60, 90));
    EXPECT_EQ(counter.Count(), 0) << "counting, deciding and waking the waiter";
    EXPECT_EQ(listener.LearnedSource(), 1);
}

}  // namespace

namespace {

// Matches the input hook's signature; engine is the pointer given to SetInputHook, so it must
// point to a live SoundManager for as long as the hook is set.
void DeliverToEngine(void* engine, uint32_t word, uint64_t time) {
    static_cast<SoundManager*>(engine)->HandleMIDIMessage(word, time);
}

}  // namespace

// A controller moved on a keyboard that speaks JACK MIDI: through the JACK client's port,
// the device manager's input and the engine's MIDI entry to the listener.
TEST(MIDILearnListener, AControllerThroughTheJackPortIsLearned) {
    if (JackTestServer::Use() == nullptr) GTEST_SKIP() << "no JACK server could be started";
    SoundManager engine(1);
    engine.CreateBasicSound();
    AudioDeviceManager audio;
    ASSERT_EQ(audio.InitASIO(nullptr), 1);
    ASSERT_EQ(audio.SelectDevice("JACK", "", 0, 0, 0, true), 0);
    MIDIDeviceManager* midi = MIDIDeviceManager::Instance();
    ASSERT_EQ(midi->OpenInput(JackMIDIInput::kName), 0);
    midi->SetInputHook(DeliverToEngine, &engine);
    JackMidiSender sender;
    ASSERT_TRUE(sender.IsOpen());
    char port[kASIOPortNameLength] = {};
    ASSERT_EQ(ASIOHostCommand(kASIOMidiPortName, 0, port), 0);
    ASSERT_TRUE(sender.ConnectTo(port));
    {
        MIDILearnListener listener(&engine);
        // Starts a little ahead of the sender's clock so that no message is already late. Ten are
        // needed, and twelve are sent 300 apart.
        const uint32_t start = sender.Now() + 2400;
        for (uint32_t i = 0; i < 12; ++i) sender.SendAt(start + 300 * i, CC(74));
        // The messages arrive on another thread, so the result is polled, with a generous limit
        // for a slow machine.
        EXPECT_TRUE(WaitUntil([&] { return listener.Learned(); }, std::chrono::seconds(30)));
        EXPECT_EQ(listener.LearnedSource(), 74);
    }
    // The hook keeps the engine's address, so it is cleared and the device manager deleted before
    // the local engine goes out of scope.
    midi->ClearInputHook();
    delete midi;
}
