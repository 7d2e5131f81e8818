/*
 * Checks the two partial counts of a sound against each other: CountPartials takes in what the
 * sources produce, while CountRenderedPartials also includes what an effect adds on top. The tests
 * chain processors in a SoundRig, strike notes, render one block and then compare both numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/processors/effects/DuplicatePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "tests/engine/SoundRig.h"

namespace {

// Renders 256 frames from time 0, then reads both counts from that state. The source count is
// returned; the rendered count goes through the pointer, which must not be null.
int32_t RenderAndCount(SoundRig& rig, int32_t* rendered) {
    std::vector<float> out(256);
    rig.sound->Render(0, 256, out.data());
    *rendered = rig.sound->CountRenderedPartials();
    return rig.sound->CountPartials();
}

TEST(SoundPartialCounts, SourcesAreCountedAndEffectsAddedOnTopAreNot) {
    struct Case {
        const char* name;
        int32_t notes;
        bool duplicate;
    };
    const Case cases[] = {
        {"one voice", 1, false}, {"two voices", 2, false}, {"duplicated", 1, true}};
    for (const Case& c : cases) {
        SoundRig rig;
        auto* waves = new SimpleWaveforms();
        waves->harmonicCount.store(20);
        if (c.duplicate) {
            rig.Chain({waves, new DuplicatePartials()});
        } else {
            rig.Chain({waves});
        }
        rig.sound->SetVoiceCount(4);
        EXPECT_EQ(rig.sound->CountPartials(), 0) << c.name;
        for (int32_t i = 0; i < c.notes; ++i) rig.sound->NoteOn(0, 60 + i, 0.8f, 0);
        int32_t rendered = 0;
        EXPECT_EQ(RenderAndCount(rig, &rendered), 20 * c.notes) << c.name;
        // The duplicated case renders 40 partials for 20 counted ones; two plain voices give 2 *
        // 20 = 40 for both.
        EXPECT_EQ(rendered, (c.duplicate ? 40 : 20) * c.notes) << c.name;
        rig.sound->StopAllVoices();
        EXPECT_EQ(rig.sound->CountPartials(), 0) << c.name;
    }
}

TEST(SoundPartialCounts, EverySourceKindAndQueueIsSummed) {
    SoundRig rig;
    auto* waves = new SimpleWaveforms();
    waves->harmonicCount.store(10);
    // The drawn source plays its default spectrum of 100 harmonics.
    auto* drawn = new SourcePartials();
    rig.Chain({waves});
    rig.Chain({drawn});
    rig.sound->SetVoiceCount(2);
    rig.sound->NoteOn(0, 60, 0.8f, 0);
    int32_t rendered = 0;
    EXPECT_EQ(RenderAndCount(rig, &rendered), 110);

    int32_t generator = -1;
    // Starting from -1 shows that the call itself wrote the 0.
    rig.manager.CountPartials(&generator, nullptr);
    EXPECT_EQ(generator, 0);  // the rig's sound sits in no channel of the manager
}

}  // namespace
