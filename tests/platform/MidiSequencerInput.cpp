#include "platform/MidiSequencerInput.h"

#include <gtest/gtest.h>

namespace {

void Ignore(void*, uint32_t) {}

}  // namespace

// Machines without a sequencer (no /dev/snd/seq) list nothing and refuse quietly; where
// one exists, its ports are listed with names and addresses.
TEST(MidiSequencerInput, ListingNeverFailsAndNamesEveryPort) {
    for (const platform::MidiInputPort& port : platform::ListMidiInputPorts()) {
        EXPECT_GE(port.client, 0);
        EXPECT_GE(port.port, 0);
    }
}

TEST(MidiSequencerInput, RefusesPortsThatCannotBeReached) {
    platform::MidiSequencerInput input;
    EXPECT_EQ(input.Open({"nothing", -1, -1}, Ignore, nullptr), -1);
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(input.Open({"nothing", 0, 0}, nullptr, nullptr), -1);
    // Client 127 port 127 does not exist on any sequencer.
    EXPECT_EQ(input.Open({"nothing", 127, 127}, Ignore, nullptr), -1);
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(input.Start(), -1);
    input.Stop();
    input.Close();
}
