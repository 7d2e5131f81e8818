// The host's audio thread: after the first block, run allocates nothing, with notes,
// controls and tempo changes in the blocks, at their first frames and inside them.
#include <gtest/gtest.h>

#include "tests/plugin/Lv2TestHost.h"
#include "tests/support/AllocationCounter.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

TEST(PluginRunAllocations, RunAllocatesNothingAfterTheFirstBlock) {
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    instance.Midi({0x90, 60, 100});
    instance.Run();
    AllocationCounter counter;
    for (int32_t block = 0; block < 64; ++block) {
        const int64_t frame = block % 3 * 100;
        if (block % 8 == 0) instance.Midi({0x90, static_cast<uint8_t>(48 + block / 8), 90}, frame);
        if (block % 16 == 2) instance.Tempo(100.0f + block, frame);
        if (block % 8 == 4) instance.Midi({0x80, static_cast<uint8_t>(48 + block / 8), 0}, frame);
        if (block % 8 == 6) instance.Midi({0xE0, 0, static_cast<uint8_t>(block)}, frame + 1);
        instance.SetControl(kGainPort, 50.0f + block);
        instance.SetControl(kFirstMacroPort + block % 10, static_cast<float>(block));
        instance.Run();
    }
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
