#include "engine/processors/routing/PartialScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/model/VoiceContext.h"
#include "synth/partials/PartialList.h"
#include "tests/engine/SoundRig.h"
#include "tests/synth/PartialsTestSets.h"

namespace {

// A scope fed by hand: each Process call is one voice of one block.
struct ScopeRig {
    ScopeRig() {
        FillHarmonics(set, 3);
        set.frequencyScale = 100.0f;
        FillHarmonics(other, 2);
        other.frequencyScale = 50.0f;
        other.FieldOf(1, Partials::kTargetAmplitude) = 0.25f;
        one.sets.AddItem(&set);
        two.sets.AddItem(&other);
    }
    ~ScopeRig() {
        if (viewer.joinable()) viewer.join();
    }
    // Capture on a thread of its own, as the viewer does; returns once it waits.
    void Request() {
        viewer = std::thread([this] {
            const TArray<ScopePoint>* points = scope->Capture();
            captured.store(points != nullptr ? points->Count() : kAbandoned);
            returned.store(true);
        });
        while (!scope->IsCapturing()) std::this_thread::yield();
    }
    void Block(std::initializer_list<int32_t> voices) {
        for (int32_t v : voices) {
            PartialList* out = nullptr;
            scope->Process(context, v, 0, 64, v == 0 ? &one : &two, &out);
            EXPECT_EQ(out, v == 0 ? &one : &two);
        }
    }
    void Wait() { viewer.join(); }

    PartialScope* scope = new PartialScope();
    VoiceContext context;
    Partials set;
    Partials other;
    PartialList one{false};
    PartialList two{false};
    std::thread viewer;
    static constexpr int32_t kAbandoned = -2;
    std::atomic<int32_t> captured{-1};
    std::atomic<bool> returned{false};
};

TEST(PartialScope, OneVoiceCompletesAfterThreeBlocks) {
    ScopeRig rig;
    rig.Block({0});
    rig.Request();
    rig.Block({0});  // notes the voice
    rig.Block({0});  // records it
    EXPECT_FALSE(rig.returned.load());
    rig.Block({0});  // completes
    rig.Wait();
    EXPECT_EQ(rig.captured.load(), 3);
    const TArray<ScopePoint>& points = rig.scope->Points();
    EXPECT_FLOAT_EQ(points[2].frequency, 300.0f);
    EXPECT_EQ(points[2].voice, 0);
    EXPECT_FLOAT_EQ(rig.scope->MaxFrequency(), 300.0f);
    EXPECT_FLOAT_EQ(rig.scope->MaxAmplitude(), 1.0f);
    EXPECT_FALSE(rig.scope->IsCapturing());
    rig.scope->Release();
}

TEST(PartialScope, ASnapshotHoldsOneWholeBlockOfEveryVoice) {
    ScopeRig rig;
    rig.Block({0});
    rig.Request();
    rig.Block({1});     // the request came mid-block: wait for the next one
    rig.Block({0, 1});  // recorded
    rig.Block({0, 1});  // voice 0 of the next block completes it
    rig.Wait();
    ASSERT_EQ(rig.captured.load(), 5);
    const TArray<ScopePoint>& points = rig.scope->Points();
    EXPECT_EQ(points[0].voice, 0);
    EXPECT_EQ(points[4].voice, 1);
    EXPECT_FLOAT_EQ(points[4].frequency, 100.0f);
    EXPECT_FLOAT_EQ(points[4].amplitude, 0.25f);
    rig.scope->Release();
}

TEST(PartialScope, PrimingPassesAreNotBlocks) {
    ScopeRig rig;
    rig.Request();
    auto prime = [&rig](int32_t v) {
        PartialList* out = nullptr;
        rig.scope->Process(rig.context, v, 0, 0, v == 0 ? &rig.one : &rig.two, &out);
    };
    // Voice 1 is new in the first block: its priming pass comes right before its first
    // rendered pass, in the same block.
    rig.Block({0});
    prime(1);
    rig.Block({1});
    rig.Block({0, 1});  // recorded
    rig.Block({0});     // completes
    rig.Wait();
    EXPECT_EQ(rig.captured.load(), 5);
    rig.scope->Release();
}

TEST(PartialScope, StoppedVoicesEndARequestOrClearTheView) {
    {
        // Nothing sounds: a stopped voice ends the wait with an empty snapshot.
        ScopeRig rig;
        rig.Request();
        rig.scope->PublishToViewer(3);
        rig.Wait();
        EXPECT_EQ(rig.captured.load(), 0);
        rig.scope->Release();
    }
    {
        // Stopped while recording: what was recorded so far.
        ScopeRig rig;
        rig.Block({0});
        rig.Request();
        rig.Block({0});
        rig.Block({0});
        rig.scope->PublishToViewer(0);
        rig.Wait();
        EXPECT_EQ(rig.captured.load(), 3);
        EXPECT_FALSE(rig.scope->PointsCleared());
        // With no request waiting the view is told to show nothing.
        rig.scope->PublishToViewer(0);
        EXPECT_TRUE(rig.scope->PointsCleared());
        rig.scope->Release();
    }
}

TEST(PartialScope, DetachAndDestructionReturnAWaitingCapture) {
    {
        ScopeRig rig;
        rig.Request();
        rig.scope->Detach();
        rig.Wait();
        EXPECT_EQ(rig.captured.load(), ScopeRig::kAbandoned);
        rig.scope->Release();
    }
    {
        ScopeRig rig;
        rig.Request();
        rig.scope->Release();  // destroyed while the viewer waits
        rig.Wait();
        EXPECT_EQ(rig.captured.load(), ScopeRig::kAbandoned);
    }
    // Without a waiting capture Detach returns at once.
    PartialScope idle;
    idle.Detach();
    EXPECT_FALSE(idle.IsCapturing());
}

TEST(PartialScope, CapturesWhileASoundRenders) {
    SoundRig rig;
    auto* waves = new SimpleWaveforms();
    auto* scope = new PartialScope();
    rig.Chain({waves, scope});
    rig.sound->SetVoiceCount(4);
    rig.sound->NoteOn(0, 60, 0.8f, 0);
    rig.sound->NoteOn(0, 64, 0.8f, 0);

    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        std::vector<float> out(64);
        uint64_t time = 0;
        while (!stop.load()) {
            rig.sound->Render(time, 64, out.data());
            time += 64;
        }
    });
    // The harmonics below half the rate of both notes, in every snapshot.
    const float f60 = rig.Context().NoteFrequency(60);
    const float f64 = rig.Context().NoteFrequency(64);
    const int32_t expected =
        static_cast<int32_t>(24000.0f / f60) + static_cast<int32_t>(24000.0f / f64);
    for (int round = 0; round < 5; ++round) {
        const TArray<ScopePoint>* snapshot = scope->Capture();
        if (snapshot == nullptr) {
            ADD_FAILURE() << "abandoned";
            break;
        }
        const TArray<ScopePoint>& points = *snapshot;
        EXPECT_EQ(points.Count(), expected) << round;
        int32_t voices[2] = {0, 0};
        for (const ScopePoint& p : points) ++voices[p.voice & 1];
        EXPECT_GT(voices[0], 0);
        EXPECT_GT(voices[1], 0);
        EXPECT_LT(scope->MaxFrequency(), 24000.0f);
    }
    stop.store(true);
    renderer.join();
}

}  // namespace
