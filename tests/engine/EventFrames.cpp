// A message takes effect at its frame: adding it to a rendering changes nothing before
// that frame, wherever it falls in a block and a sub-block, at any block size; from its
// frame on it is heard within a sub-block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int64_t kSubBlock = SoundManager::kDefaultSubBlockSize;

struct Message {
    const char* what;
    uint32_t word;
};

// Two notes held from the first frame (one of them struck again later), a sound whose
// envelope is still in its attack and decay where the messages come.
const Message kMessages[] = {
    {"note-off", Word(0x80, 60, 64)},
    {"note-on of another key", Word(0x90, 72, 90)},
    {"the held key struck again", Word(0x90, 64, 127)},
    {"pitch bend", Word(0xE0, 0, 0x60)},
    {"all notes off", Word(0xB0, 123, 0)},
};

// The output in blocks of `block` frames; the message, when given, goes in timed before
// the block that holds its frame.
std::vector<float> Play(int32_t threads, int32_t block, int64_t frames,
                        std::optional<uint32_t> word, int64_t frame) {
    SoundManager manager(threads);
    manager.CreateBasicSound();
    manager.SetSampleRate(kRate);
    manager.HandleMIDIMessage(Word(0x90, 60, 100), 0);
    manager.HandleMIDIMessage(Word(0x90, 64, 100), 0);
    std::vector<float> out(static_cast<size_t>(frames));
    for (int64_t start = 0; start < frames; start += block) {
        if (word && frame >= start && frame < start + block) {
            manager.HandleMIDIMessage(*word, static_cast<uint64_t>(frame));
        }
        manager.RenderMono(static_cast<uint64_t>(start), block, out.data() + start);
    }
    return out;
}

int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i);
    return -1;
}

}  // namespace

TEST(EventFrames, NothingBeforeAMessagesFrameChangesAtAnyBlockSize) {
    // One render thread, and several (the voices render on each, into their own buffers).
    for (int32_t threads : {1, 3}) {
        for (int32_t block : {64, 256, 1024}) {
            // The third block: within the envelope's attack at 64 frames, its decay at 1024.
            const int64_t blockStart = 2 * block;
            const int64_t frames = blockStart + 4 * block;
            const std::vector<float> plain = Play(threads, block, frames, std::nullopt, 0);
            for (int64_t k :
                 {int64_t{1}, int64_t{37}, int64_t{block / 2 + 3}, int64_t{block - 1}}) {
                for (const Message& message : kMessages) {
                    const int64_t frame = blockStart + k;
                    SCOPED_TRACE(::testing::Message()
                                 << threads << " threads, blocks of " << block << ", "
                                 << message.what << " at frame " << k << " of a block");
                    const std::vector<float> with =
                        Play(threads, block, frames, message.word, frame);
                    const int64_t first = FirstDifference(plain, with);
                    // Heard from its frame (whose sample a new note starts at the sine's zero)
                    // and within the sub-block that holds it.
                    EXPECT_GE(first, frame);
                    EXPECT_LE(first, frame + kSubBlock);
                }
            }
        }
    }
}

TEST(EventFrames, DenseMessagesTakeEffectSoonAfterTheirFramesInFewPasses) {
    SoundManager manager(1);
    manager.SetSampleRate(kRate);
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    constexpr int32_t kBlock = 1024;
    std::vector<float> out(kBlock);
    manager.HandleMIDIMessage(Word(0x90, 60, 100));
    manager.RenderMono(0, kBlock, out.data());
    // A controller on every frame of the next block.
    for (int32_t i = 0; i < kBlock; ++i) {
        manager.HandleMIDIMessage(Word(0xB0, 1, static_cast<uint32_t>(i % 128)),
                                  static_cast<uint64_t>(kBlock + i));
    }
    recorder->events.clear();
    manager.RenderMono(kBlock, kBlock, out.data());
    // Those of the block's last frames wait for the next block's first.
    const auto passes = static_cast<int64_t>(recorder->Of('R').size());
    manager.RenderMono(2 * kBlock, kBlock, out.data());
    const std::vector<RecordingSource::Event> controllers = recorder->Of('C');
    ASSERT_EQ(controllers.size(), static_cast<size_t>(kBlock));
    for (int32_t i = 0; i < kBlock; ++i) {
        const uint64_t frame = static_cast<uint64_t>(kBlock + i);
        EXPECT_GE(controllers[static_cast<size_t>(i)].time, frame) << i;
        EXPECT_LT(controllers[static_cast<size_t>(i)].time, frame + SoundManager::kShortestPart)
            << i;
    }
    // A pass per sub-block and one per shortest part, not one per message.
    EXPECT_LE(passes, kBlock / kSubBlock + 1 + kBlock / int64_t{SoundManager::kShortestPart} + 1);
}

// Frames an output played silence for are never rendered: the messages stamped inside
// them take effect from the first frame rendered after them, their distances kept, so a
// note that began and ended there sounds as the same note played from that frame on.
TEST(EventFrames, MessagesInSkippedFramesSoundFromTheirEndAtTheirDistances) {
    constexpr int32_t kBlock = 256;
    constexpr uint64_t kSkipFrom = 2 * kBlock;
    constexpr uint64_t kSkipTo = 5 * kBlock;
    constexpr uint64_t kLength = 300;
    const auto play = [&](bool skip, uint64_t on) {
        SoundManager manager(1);
        manager.CreateBasicSound();
        manager.SetSampleRate(kRate);
        std::vector<float> out(12 * kBlock);
        manager.HandleMIDIMessage(Word(0x90, 60, 100), on);
        manager.HandleMIDIMessage(Word(0x80, 60, 64), on + kLength);
        for (uint64_t start = 0; start < out.size(); start += kBlock) {
            if (skip && start >= kSkipFrom && start < kSkipTo) continue;
            if (skip && start == kSkipTo) manager.MoveMessagesPastSkippedFrames(kSkipFrom, kSkipTo);
            manager.RenderMono(start, kBlock, out.data() + start);
        }
        return std::vector<float>(out.begin() + kSkipTo, out.end());
    };
    const std::vector<float> moved = play(true, kSkipFrom + 37);
    const std::vector<float> played = play(false, kSkipTo);
    EXPECT_EQ(FirstDifference(moved, played), -1);
    EXPECT_GT(*std::max_element(moved.begin(), moved.end()), 0.0f);
}
