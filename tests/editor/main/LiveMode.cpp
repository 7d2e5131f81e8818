#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/main/LiveModeRule.h"
#include "engine/sound/SoundManager.h"

namespace {

uint32_t Word(uint32_t status, uint32_t note, uint32_t velocity) {
    return status | (note << 8) | (velocity << 16);
}

std::string Code(uint32_t what) {
    return {static_cast<char>(what >> 24), static_cast<char>(what >> 16),
            static_cast<char>(what >> 8), static_cast<char>(what)};
}

// A playing engine with the default sound, the rule as the owner's MIDI hook runs it (after
// the message reached the engine), and the window's side: what was posted, and the panels
// as the window's looper switches them.
class LiveMode : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetSampleRate(44100);
        engine.CreateDefaultSound();
        Render();
    }
    void Render() {
        engine.RenderBlock(position, kBlock, block.data());
        position += kBlock;
    }
    void Send(uint32_t word) {
        engine.HandleMIDIMessage(word);
        const uint32_t status = word & 0xF0;
        if (status == 0x90) rule.NoteOn(word);
        if (status == 0x80) rule.NoteOff(word);
    }
    // The window's looper handles what was posted.
    void Deliver() {
        for (; delivered < posted.size(); ++delivered) {
            if (posted[delivered] == "live") panelsLive = true;
            if (posted[delivered] == "liv0" && rule.TakeLeavePending()) panelsLive = false;
        }
    }

    static constexpr int32_t kBlock = 256;
    SoundManager engine{1};
    std::vector<float> block = std::vector<float>(2 * kBlock);
    uint64_t position = 0;
    int32_t enabled = 1;
    std::vector<std::string> posted;
    size_t delivered = 0;
    bool panelsLive = false;
    LiveModeRule rule{&engine, &enabled, [this](uint32_t what) { posted.push_back(Code(what)); }};
};

TEST_F(LiveMode, EveryNoteAfterSilenceSwitchesThePanelsOnAgain) {
    for (int round = 0; round < 3; ++round) {
        Send(Word(0x90, 60, 100));
        Render();
        Deliver();
        EXPECT_TRUE(panelsLive) << "round " << round;
        Send(Word(0x80, 60, 0));
        Render();
        Deliver();
        EXPECT_FALSE(panelsLive) << "round " << round;
    }
    EXPECT_EQ(posted, (std::vector<std::string>{"live", "liv0", "live", "liv0", "live", "liv0"}));
}

TEST_F(LiveMode, LegatoKeepsThePanelsLiveUntilTheLastNoteEnds) {
    Send(Word(0x90, 60, 100));
    Send(Word(0x90, 64, 100));
    Render();
    Send(Word(0x80, 60, 0));
    Render();
    Deliver();
    EXPECT_TRUE(panelsLive);
    EXPECT_EQ(posted, std::vector<std::string>{"live"});
    // A note-on of velocity 0 ends the last note.
    Send(Word(0x90, 64, 0));
    Deliver();
    EXPECT_FALSE(panelsLive);
    EXPECT_EQ(posted, (std::vector<std::string>{"live", "liv0"}));
}

TEST_F(LiveMode, ANoteBeforeTheLeaveArrivesKeepsThePanelsLive) {
    Send(Word(0x90, 60, 100));
    Deliver();
    Send(Word(0x80, 60, 0));
    // The next note starts while 'liv0' is still on its way.
    Send(Word(0x90, 62, 100));
    Deliver();
    EXPECT_TRUE(panelsLive);
    EXPECT_TRUE(rule.IsLive());
    EXPECT_EQ(posted, (std::vector<std::string>{"live", "liv0"}));
    // And the rule still ends it afterwards.
    Send(Word(0x80, 62, 0));
    Deliver();
    EXPECT_FALSE(panelsLive);
}

TEST_F(LiveMode, NothingIsPostedWithTheSettingOff) {
    enabled = 0;
    Send(Word(0x90, 60, 100));
    Render();
    Send(Word(0x80, 60, 0));
    Send(Word(0x90, 61, 0));
    Render();
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(rule.IsLive());
}

}  // namespace
