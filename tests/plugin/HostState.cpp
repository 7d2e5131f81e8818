// The plug-in's state through its state interface, as a host saves it into its project
// and hands it back: whole, into another instance, or damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/plugin/Lv2TestHost.h"

namespace {

std::string Int32(int32_t v) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return bytes;
}

int32_t ReadInt32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    int32_t result;
    std::memcpy(&result, &v, sizeof result);
    return result;
}

float PeakAfterNote(Lv2TestInstance& instance) {
    instance.Midi({0x90, 64, 100});
    const float peak = instance.RunPeak(12);
    instance.Midi({0x80, 64, 0});
    instance.RunPeak(2);
    return peak;
}

TEST(PluginHostState, TheChunkIsTaggedAndSized) {
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    const std::string chunk = instance.SaveChunk();
    ASSERT_GE(chunk.size(), 12u);
    EXPECT_EQ(chunk.substr(0, 4), "lroV") << "'Vorl' as a little-endian int32";
    EXPECT_EQ(ReadInt32(chunk, 4), static_cast<int32_t>(chunk.size() - 8));
    EXPECT_EQ(chunk.substr(8, 4), "rgMS") << "the unit's state starts with the engine's chunk";
}

TEST(PluginHostState, SavedRestoredAndSavedAgainGivesTheSameBytes) {
    Lv2TestInstance first;
    Lv2TestInstance second;
    ASSERT_TRUE(first.Valid() && second.Valid());
    // The state holds the host's tempo (the engine's): a second instance starts at 120.
    first.Tempo(90.0f);
    PeakAfterNote(first);
    const std::string saved = first.SaveChunk();
    ASSERT_NE(saved, second.SaveChunk());
    ASSERT_EQ(second.RestoreChunk(saved), LV2_STATE_SUCCESS);
    EXPECT_EQ(second.SaveChunk(), saved);
    EXPECT_EQ(second.Inspect().tempo(second.Handle()), 90.0f);
    EXPECT_GT(PeakAfterNote(second), 1e-3f);
}

// A chunk that is not the plug-in's whole state is refused: the instance keeps its state
// and plays on.
TEST(PluginHostState, DamagedChunksAreRefused) {
    Lv2TestInstance source;
    ASSERT_TRUE(source.Valid());
    source.Tempo(90.0f);
    source.Run();
    const std::string good = source.SaveChunk();
    const std::string body = good.substr(8);
    struct Case {
        const char* what;
        std::string chunk;
    };
    const Case cases[] = {
        {"empty", ""},
        {"only the tag", good.substr(0, 4)},
        {"another tag", "XroV" + good.substr(4)},
        {"a negative length", good.substr(0, 4) + Int32(-8) + body},
        {"the most negative length", good.substr(0, 4) + Int32(INT32_MIN) + body},
        {"fewer bytes than announced", good.substr(0, good.size() - 1)},
        {"a length beyond any chunk", good.substr(0, 4) + Int32(INT32_MAX) + body},
        {"an empty state", good.substr(0, 4) + Int32(0)},
        {"a state that is no engine chunk", good.substr(0, 4) + Int32(8) + "12345678"},
    };
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    const std::string before = instance.SaveChunk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(instance.RestoreChunk(c.chunk), LV2_STATE_SUCCESS);
        EXPECT_EQ(instance.SaveChunk(), before);
        EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), 120.0f);
        EXPECT_GT(PeakAfterNote(instance), 1e-3f);
    }
}

// A host that sends no tempo (or the same one again) leaves a restored tempo as it is, in
// the blocks that follow and in the next save; a new tempo of the host's is taken.
TEST(PluginHostState, ARestoredTempoHoldsUntilTheHostSendsANewOne) {
    Lv2TestInstance source;
    ASSERT_TRUE(source.Valid());
    source.Tempo(90.0f);
    source.Run();
    const std::string at90 = source.SaveChunk();
    Lv2TestInstance instance;
    ASSERT_TRUE(instance.Valid());
    ASSERT_EQ(instance.RestoreChunk(at90), LV2_STATE_SUCCESS);
    instance.RunPeak(4);
    EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), 90.0f);
    EXPECT_EQ(instance.SaveChunk(), at90);
    instance.Tempo(100.0f);
    instance.Run();
    EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), 100.0f);
    // Restored again while the host repeats its 100: the state's tempo stays.
    ASSERT_EQ(instance.RestoreChunk(at90), LV2_STATE_SUCCESS);
    instance.Tempo(100.0f);
    instance.Run();
    EXPECT_EQ(instance.Inspect().tempo(instance.Handle()), 90.0f);
}

// An instance whose window system failed has no unit: it plays silence, and the state the
// host restores into it goes back unchanged at the next save, so that the project keeps its
// sound.
TEST(PluginHostState, AnInstanceWithoutItsUnitKeepsTheRestoredChunk) {
    std::string saved;
    {
        Lv2TestInstance source;
        ASSERT_TRUE(source.Valid());
        source.Tempo(90.0f);
        source.Run();
        saved = source.SaveChunk();
    }
    // The last instance ended video: the next one starts it, with a driver SDL lacks.
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string driver = before != nullptr ? before : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    {
        Lv2TestInstance instance;
        ASSERT_TRUE(instance.Valid());
        ASSERT_FALSE(instance.Inspect().hasUnit(instance.Handle()));
        EXPECT_EQ(instance.RestoreChunk(saved), LV2_STATE_SUCCESS);
        EXPECT_EQ(instance.RunPeak(2), 0.0f);
        EXPECT_EQ(instance.SaveChunk(), saved);
        // A damaged chunk is refused and the kept one stays.
        EXPECT_NE(instance.RestoreChunk(saved.substr(0, 10)), LV2_STATE_SUCCESS);
        EXPECT_EQ(instance.SaveChunk(), saved);
    }
    if (before != nullptr) {
        setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

}  // namespace
