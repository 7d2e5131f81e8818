/*
 * Feeds MIDI words to an input state and checks what it stores, where it routes each message and
 * what it posts about MPE, then checks the controller name, range, pairing and menu tables. Send
 * returns the source number and channel that ProcessMessage reports; the stored values are read
 * back through Channel and the getters. MPE changes arrive on a looper's own thread, so those
 * checks go through Listener::Sync, which waits until earlier messages have been handled.
 */
#include "engine/control/MIDIInputState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIControllerSources.h"

namespace {

// Packs the status into the lowest byte and the data bytes above it, the layout ProcessMessage
// takes.
uint32_t Word(uint8_t status, uint8_t d1, uint8_t d2 = 0) {
    return status | (uint32_t(d1) << 8) | (uint32_t(d2) << 16);
}

// The 0xEE start values are no expected result, so an output that ProcessMessage left unwritten
// would fail the checks.
struct Routed {
    uint8_t source = 0xEE;
    uint8_t channel = 0xEE;
};

Routed Send(MIDIInputState& state, uint32_t word) {
    Routed r;
    state.ProcessMessage(word, &r.source, &r.channel);
    return r;
}

// Collects the "channels" of every 'MPE!' it receives; Sync waits for what was posted.
class Listener : public PLooper {
public:
    Listener() : PLooper("mpe listener") {}
    // Runs on the looper's thread while the test reads from its own, so the mutex guards both the
    // list and the counter.
    bool MessageReceived(PMessage* message) override {
        std::lock_guard<std::mutex> hold(mutex);
        if (message->what == FourCC("MPE!")) {
            int32_t channels = -1;
            message->FindInt32("channels", &channels);
            received.push_back(channels);
        } else if (message->what == FourCC("sync")) {
            ++syncs;
            changed.notify_all();
        }
        return false;
    }
    // Posts a marker behind the messages already queued; once it has been counted, those before it
    // are in the list. The result is a copy taken under the lock.
    std::vector<int32_t> Sync() {
        std::unique_lock<std::mutex> hold(mutex);
        // The target is taken before posting, so a marker handled before the wait begins still
        // satisfies the condition.
        int32_t target = syncs + 1;
        hold.unlock();
        PostMessage(FourCC("sync"));
        hold.lock();
        // The time limit keeps a lost message from hanging the run; the comparison of the list
        // then fails instead.
        changed.wait_for(hold, std::chrono::seconds(5), [&] { return syncs >= target; });
        return received;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> received;
    int32_t syncs = 0;
};

// 255 stands for no channel or no note yet, and 8192 is the centre of the 14-bit bend.
TEST(MIDIInputState, StartValues) {
    MIDIInputState state;
    for (int32_t c = 0; c < 16; ++c) EXPECT_EQ(state.Channel(c).pitchBend.load(), 8192);
    for (int32_t n = 0; n < 128; ++n) EXPECT_EQ(state.GetNoteChannel(n), 255);
    EXPECT_EQ(state.GetLastNote(), 255);
    EXPECT_EQ(state.GetLastNoteChannel(), 255);
    EXPECT_EQ(state.GetLastChannel(), 255);
}

TEST(MIDIInputState, MessagesAreStoredAndRouted) {
    MIDIInputState state;
    // A controller's source is its own number; the other kinds are numbered from 128 up: bend 128,
    // note-on 129, note-off 130, channel pressure 131, key pressure 132.
    Routed r = Send(state, Word(0x93, 60, 100));
    EXPECT_EQ(r.source, 129);
    EXPECT_EQ(r.channel, 3);
    EXPECT_EQ(state.GetNoteChannel(60), 3);
    EXPECT_EQ(state.Channel(3).noteOnVelocities[60].load(), 100);
    EXPECT_EQ(state.GetLastNote(), 60);
    EXPECT_EQ(state.GetLastNoteChannel(), 3);

    r = Send(state, Word(0x85, 60, 40));
    EXPECT_EQ(r.source, 130);
    EXPECT_EQ(r.channel, 5);
    EXPECT_EQ(state.Channel(5).noteOffVelocities[60].load(), 40);
    EXPECT_EQ(state.GetNoteChannel(60), 3);  // a note-off leaves the entry
    EXPECT_EQ(state.GetLastChannel(), 5);

    r = Send(state, Word(0xB2, 7, 99));
    EXPECT_EQ(r.source, 7);
    EXPECT_EQ(r.channel, 2);
    EXPECT_EQ(state.Channel(2).controllers[7].load(), 99);

    // Data bytes 0 and 64 join as 64 x 128 + 0 = 8192, the centre.
    r = Send(state, Word(0xE1, 0, 64));
    EXPECT_EQ(r.source, 128);
    EXPECT_EQ(state.Channel(1).pitchBend.load(), 8192);
    EXPECT_FLOAT_EQ(PitchBendToBipolar(8192), 0.0f);
    Send(state, Word(0xE1, 127, 127));
    EXPECT_EQ(state.Channel(1).pitchBend.load(), 16383);
    // There are 8191 steps above the centre and 8192 below it, yet both ends must reach exactly
    // full scale.
    EXPECT_FLOAT_EQ(PitchBendToBipolar(16383), 1.0f);
    EXPECT_FLOAT_EQ(PitchBendToBipolar(0), -1.0f);

    r = Send(state, Word(0xD4, 77));
    EXPECT_EQ(r.source, 131);
    EXPECT_EQ(state.Channel(4).channelPressure.load(), 77);
    // Key pressure is kept as one value per channel; the note number 60 is not part of where it is
    // stored.
    r = Send(state, Word(0xA6, 60, 33));
    EXPECT_EQ(r.source, 132);
    EXPECT_EQ(r.channel, 6);
    EXPECT_EQ(state.Channel(6).keyPressure.load(), 33);

    // Program changes and system messages are not kept or routed.
    r = Send(state, Word(0xC0, 5));
    // Both outputs are written even for a message that goes nowhere: source 0 and channel 255.
    EXPECT_EQ(r.source, 0);
    EXPECT_EQ(r.channel, 255);
    EXPECT_EQ(state.GetLastChannel(), 6);

    // Reset keeps the last-note values.
    state.Reset();
    EXPECT_EQ(state.Channel(2).controllers[7].load(), 0);
    EXPECT_EQ(state.GetNoteChannel(60), 255);
    EXPECT_EQ(state.GetLastNote(), 60);
}

TEST(MIDIInputState, MPEConfigurationIsAnnouncedOnChangesOnly) {
    auto* listener = new Listener();
    listener->Run();
    MIDIInputState state;
    state.SetNotificationLooper(listener);
    // Controllers 101 and 100 select registered parameter 0/6, the MPE configuration, and
    // controller 6 then enters the member count. The order matters, since the data entry applies
    // to the parameter selected before it. Channel 255 shows that none of the three is routed on.
    auto configure = [&](uint8_t channel, uint8_t members) {
        EXPECT_EQ(Send(state, Word(0xB0 | channel, 101, 0)).channel, 255);
        EXPECT_EQ(Send(state, Word(0xB0 | channel, 100, 6)).channel, 255);
        Routed r = Send(state, Word(0xB0 | channel, 6, members));
        EXPECT_EQ(r.source, 6);
        EXPECT_EQ(r.channel, 255);
    };
    configure(0, 15);
    EXPECT_TRUE(state.mpeMode);
    EXPECT_EQ(state.Channel(0).mpeMemberChannels.load(), 15);
    EXPECT_EQ(listener->Sync(), std::vector<int32_t>({15}));
    configure(0, 15);  // already on: nothing new
    EXPECT_EQ(listener->Sync(), std::vector<int32_t>({15}));
    configure(0, 0);
    EXPECT_FALSE(state.mpeMode);
    EXPECT_EQ(listener->Sync(), std::vector<int32_t>({15, 0}));
    // Channel 15 announces 4; the request on channel 5 then ends the mode, which is announced as
    // 0.
    configure(15, 4);
    configure(5, 4);  // only channels 0 and 15 hold a zone
    EXPECT_FALSE(state.mpeMode);
    EXPECT_EQ(listener->Sync(), std::vector<int32_t>({15, 0, 4, 0}));
    // Without that parameter selected, controller 6 is an ordinary controller.
    Send(state, Word(0xB0, 100, 0));
    // The same controller number as the last step of configure, but now routed with its real
    // channel.
    Routed r = Send(state, Word(0xB2, 6, 9));
    EXPECT_EQ(r.source, 6);
    EXPECT_EQ(r.channel, 2);
    // The state outlives the listener's use, so it is detached before the looper is told to quit.
    state.SetNotificationLooper(nullptr);
    listener->Quit();
}

TEST(MIDIControllerNames, NamesRangesAndMenu) {
    EXPECT_STREQ(GetMIDIControllerName(0), "#CC 0: Bank Select (MSB)");
    EXPECT_STREQ(GetMIDIControllerName(16), "CC 16: General Purpose Controller #1");
    EXPECT_STREQ(GetMIDIControllerName(31), "CC 31: (Undefined)");
    EXPECT_STREQ(GetMIDIControllerName(45), "#LSB CC 13");
    EXPECT_STREQ(GetMIDIControllerName(79), "CC 79: MPE Dimensions 10");
    EXPECT_STREQ(GetMIDIControllerName(83), "CC 83: General Purpose Controller #8");
    EXPECT_STREQ(GetMIDIControllerName(90), "CC 90: Undefined");
    EXPECT_STREQ(GetMIDIControllerName(119), "#CC 119: Undefined");
    EXPECT_STREQ(GetMIDIControllerName(127), "#CC 127: Poly Operation");
    EXPECT_STREQ(GetMIDIControllerName(128), "Pitch Bend");
    EXPECT_STREQ(GetMIDIControllerName(133), "Note Number");
    EXPECT_STREQ(GetMIDIControllerName(254), "Automation");
    EXPECT_STREQ(GetMIDIControllerName(200), "Invalid CC");

    // The range depends on the source: 16383 for the 14-bit ones listed, 127 for 7-bit ones and
    // for a number that names no source, 1 for automation.
    struct Case {
        int32_t source;
        int32_t max;
    } cases[] = {{7, 16383}, {64, 127},    {1, 16383}, {70, 16383}, {99, 127},
                 {101, 127}, {128, 16383}, {129, 127}, {254, 1},    {200, 127}};
    for (const Case& c : cases) {
        int32_t min = -1;
        int32_t max = -1;
        GetMIDIControllerRange(c.source, &min, &max);
        EXPECT_EQ(min, 0) << c.source;
        EXPECT_EQ(max, c.max) << c.source;
    }

    // The count covers controllers alone, at indices 0 to 61. Pitch bend and note-on velocity
    // follow at 62 and 63, and an index past them gives controller 1.
    EXPECT_EQ(ControllerMenuCount(), 62);
    EXPECT_EQ(ControllerMenuIndexToSource(6), 8);
    EXPECT_EQ(ControllerMenuIndexToSource(62), 128);
    EXPECT_EQ(ControllerMenuIndexToSource(63), 129);
    EXPECT_EQ(ControllerMenuIndexToSource(64), 1);
    EXPECT_EQ(ControllerSourceToMenuIndex(6), -1);
    EXPECT_EQ(ControllerSourceToMenuIndex(0), -1);
    EXPECT_EQ(ControllerSourceToMenuIndex(7), 5);
    EXPECT_EQ(ControllerSourceToMenuIndex(64), 30);
    EXPECT_EQ(ControllerSourceToMenuIndex(95), 61);
    EXPECT_EQ(ControllerSourceToMenuIndex(128), 62);
    EXPECT_EQ(ControllerSourceToMenuIndex(130), -1);

    // The '#' rows are exactly the controllers the menu leaves out; the two tables agree.
    for (int32_t n = 0; n < 128; ++n) {
        // Going from number to index and back must give the same number, and a row marked '#' must
        // have no index.
        int32_t index = ControllerSourceToMenuIndex(n);
        EXPECT_EQ(MIDIControllerNameTable[n][0] == '#', index < 0) << n;
        if (index >= 0) {
            EXPECT_EQ(ControllerMenuIndexToSource(index), n);
        }
        EXPECT_EQ(MIDIControllerPairTable[n], MIDIControllerPairing(n)) << n;
    }
}

}  // namespace
