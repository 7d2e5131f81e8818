// A key struck, released and struck again within one block sounds its second strike (and
// its first, if that had any length), whether the three messages share a frame or not,
// come timed or between the parts of a block, at any block size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kNote = 69;

struct Restrike {
    int32_t block;
    int32_t on, off, again;  // frames from the start of the render
};

struct Event {
    int32_t frame;
    uint32_t word;
};

// The default sound's output for the three events; timed, every message goes in before
// its block with its frame; otherwise the block renders up to each message, which goes in
// untimed, as the plug-in hands them over.
std::vector<float> Play(const Restrike& c, bool timed) {
    SoundManager manager;
    manager.CreateDefaultSound();
    manager.SetSampleRate(kRate);
    const int32_t total = c.again + kRate / 5;
    std::vector<float> out(static_cast<size_t>(total + c.block), 0.0f);
    const Event events[] = {{c.on, Word(0x90, kNote, 100)},
                            {c.off, Word(0x80, kNote, 64)},
                            {c.again, Word(0x90, kNote, 100)}};
    size_t next = 0;
    for (int32_t position = 0; position < total; position += c.block) {
        const int32_t end = position + c.block;
        int32_t rendered = position;
        for (; next < std::size(events) && events[next].frame < end; ++next) {
            const Event& e = events[next];
            if (timed) {
                manager.HandleMIDIMessage(e.word, static_cast<uint64_t>(e.frame));
                continue;
            }
            if (e.frame > rendered) {
                manager.RenderMono(rendered, e.frame - rendered, out.data() + rendered);
                rendered = e.frame;
            }
            manager.HandleMIDIMessage(e.word);
        }
        manager.RenderMono(rendered, end - rendered, out.data() + rendered);
    }
    out.resize(static_cast<size_t>(total));
    return out;
}

float Peak(const std::vector<float>& samples, int32_t from, int32_t to) {
    float peak = 0.0f;
    for (int32_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

}  // namespace

TEST(NoteRestrike, SecondStrikeSoundsAtEveryBlockSize) {
    const int32_t ms = kRate / 1000;
    for (int32_t block : {64, 128, 256, 512, 1024, 2048, 4096}) {
        const int32_t k = block + block / 4;  // a frame inside the second block
        const Restrike cases[] = {
            {block, k, k, k},                    // all three at one frame
            {block, k - ms - 3, k, k},           // the release and the new strike together
            {block, k, k + 1, k + 2},            // on consecutive frames
            {block, k, k + 2 * ms, k + 4 * ms},  // a short note struck again after 4 ms
        };
        for (const Restrike& c : cases) {
            for (bool timed : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << "block " << block << ", on " << c.on << ", off " << c.off
                             << ", again " << c.again << (timed ? ", timed" : ", between parts"));
                const std::vector<float> out = Play(c, timed);
                // A first strike held 1 ms or more sounds too, from its own frame.
                if (c.off - c.on >= ms) {
                    EXPECT_EQ(Peak(out, 0, c.on + 1), 0.0f);
                    EXPECT_GT(Peak(out, c.on, c.off), 0.001f);
                }
                // The note is held from the second strike on: the default sound's
                // sawtooth sounds near full scale after its 10 ms attack.
                const int32_t attacked = c.again + 20 * ms;
                EXPECT_GT(Peak(out, attacked, attacked + 10 * ms), 0.5f);
                EXPECT_GT(Peak(out, static_cast<int32_t>(out.size()) - 10 * ms,
                               static_cast<int32_t>(out.size())),
                          0.5f);
            }
        }
    }
}
