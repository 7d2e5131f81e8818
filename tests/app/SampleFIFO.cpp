#include "app/SampleFIFO.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Frame k holds (k / 1024, -k / 1024): exact in float and inside -1..1 for k <= 1024.
std::vector<float> Frames(int first, int count) {
    std::vector<float> frames;
    for (int k = first; k < first + count; ++k) {
        frames.push_back(static_cast<float>(k) / 1024.0f);
        frames.push_back(-static_cast<float>(k) / 1024.0f);
    }
    return frames;
}

void Write(SampleFIFO& fifo, int first, int count, int expected = 0) {
    std::vector<float> frames = Frames(first, count);
    ASSERT_EQ(fifo.Write(frames.data(), count), expected);
}

// The frame numbers read back, in order.
std::vector<int> Read(SampleFIFO& fifo, int n) {
    std::vector<float> left(static_cast<size_t>(n) + 1, 99.0f);
    std::vector<float> right(static_cast<size_t>(n) + 1, 99.0f);
    int got = -1;
    EXPECT_EQ(fifo.ReadPlanar(left.data(), right.data(), n, &got), 0);
    std::vector<int> ids;
    for (int i = 0; i < got; ++i) {
        EXPECT_EQ(right[i], -left[i]);
        ids.push_back(static_cast<int>(left[i] * 1024.0f));
    }
    EXPECT_EQ(left[got], 99.0f) << "wrote past the frames it reported";
    return ids;
}

std::vector<int> Range(int first, int count) {
    std::vector<int> ids;
    for (int k = first; k < first + count; ++k) ids.push_back(k);
    return ids;
}

// The page faults of the calling thread so far.
long PageFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

}  // namespace

TEST(SampleFIFO, FillsToFullThenGrowsKeepingOrder) {
    SampleFIFO fifo(4, 0, 8);
    Write(fifo, 1, 4);
    EXPECT_EQ(fifo.GetFillFrames(), 4);
    EXPECT_EQ(fifo.SizeBytes(), 32);
    Write(fifo, 5, 1);
    EXPECT_EQ(fifo.SizeBytes(), 40);
    EXPECT_EQ(fifo.GetFillFrames(), 5);
    EXPECT_EQ(Read(fifo, 5), Range(1, 5));
    EXPECT_EQ(fifo.GetFillFrames(), 0);
}

TEST(SampleFIFO, GrowingAWrappedRingKeepsOrder) {
    SampleFIFO fifo(4, 0, 8);
    Write(fifo, 1, 4);
    EXPECT_EQ(Read(fifo, 2), Range(1, 2));
    Write(fifo, 5, 2);  // lands at the start: the stored frames wrap around the end
    EXPECT_EQ(fifo.GetFillFrames(), 4);
    Write(fifo, 7, 3);
    EXPECT_EQ(fifo.SizeBytes(), 56);
    EXPECT_EQ(Read(fifo, 100), Range(3, 7));
}

TEST(SampleFIFO, RefusesAWriteBeyondTheLimitAndKeepsWhatItHeld) {
    SampleFIFO fifo(4, 6, 8);
    Write(fifo, 1, 4);
    Write(fifo, 5, 3, -1);
    EXPECT_EQ(fifo.GetFillFrames(), 4);
    EXPECT_EQ(fifo.SizeBytes(), 32);
    Write(fifo, 5, 2);  // exactly up to the limit is allowed
    EXPECT_EQ(Read(fifo, 6), Range(1, 6));
}

TEST(SampleFIFO, AWriteFillsFreeSpaceSplitAroundTheEndWithoutGrowing) {
    SampleFIFO fifo(4, 0, 8);
    Write(fifo, 1, 3);
    EXPECT_EQ(Read(fifo, 2), Range(1, 2));
    // Free: one frame after the write position, two before the read position.
    Write(fifo, 4, 2);
    EXPECT_EQ(fifo.SizeBytes(), 32);
    EXPECT_EQ(Read(fifo, 3), (std::vector<int>{3, 4, 5}));
}

TEST(SampleFIFO, ReadsAcrossTheEndOfTheRing) {
    SampleFIFO fifo(4, 0, 8);
    Write(fifo, 1, 4);
    EXPECT_EQ(Read(fifo, 3), Range(1, 3));
    Write(fifo, 5, 2);
    EXPECT_EQ(fifo.GetFillFrames(), 3);
    EXPECT_EQ(Read(fifo, 3), Range(4, 3));
}

TEST(SampleFIFO, ShortAndEmptyReads) {
    SampleFIFO fifo(8, 0, 8);
    Write(fifo, 1, 3);
    EXPECT_EQ(Read(fifo, 10), Range(1, 3));
    EXPECT_EQ(fifo.GetFillFrames(), 0);
    EXPECT_TRUE(Read(fifo, 4).empty());
    std::vector<int16_t> out(8, 7);
    int got = -1;
    EXPECT_EQ(fifo.ReadInt16Interleaved(out.data(), 4, &got), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(out[0], 7);
}

TEST(SampleFIFO, ZeroFramesChangeNothing) {
    SampleFIFO fifo(4, 0, 8);
    std::vector<float> none = Frames(1, 1);
    EXPECT_EQ(fifo.Write(none.data(), 0), 0);
    EXPECT_EQ(fifo.GetFillFrames(), 0);
    Write(fifo, 1, 4);
    EXPECT_EQ(fifo.Write(none.data(), 0), 0);
    EXPECT_TRUE(Read(fifo, 0).empty());
    EXPECT_EQ(fifo.GetFillFrames(), 4);
    EXPECT_EQ(fifo.SizeBytes(), 32);
}

TEST(SampleFIFO, BadArgumentsAreRefused) {
    SampleFIFO fifo(4, 0, 8);
    std::vector<float> frames = Frames(1, 2);
    EXPECT_EQ(fifo.Write(frames.data(), -1), -1);
    EXPECT_EQ(fifo.Write(nullptr, 2), -1);
    EXPECT_EQ(fifo.GetFillFrames(), 0);
    Write(fifo, 1, 2);
    float left[2];
    int got = -1;
    EXPECT_EQ(fifo.ReadPlanar(left, nullptr, 2, &got), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(fifo.ReadPlanar(left, left, -3, &got), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(fifo.GetFillFrames(), 2);

    // The float readers need stereo float frames.
    SampleFIFO mono(4, 0, 4);
    float one = 0.5f;
    EXPECT_EQ(mono.Write(&one, 1), 0);
    EXPECT_EQ(mono.ReadPlanar(left, left, 1, &got), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(mono.GetFillFrames(), 1);
}

TEST(SampleFIFO, PlanarReadsHoldSamplesToFullScale) {
    SampleFIFO fifo(4, 0, 8);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float frames[] = {1.5f, -2.0f, 0.25f, -0.5f, nan, -nan};
    ASSERT_EQ(fifo.Write(frames, 3), 0);
    float left[3];
    float right[3];
    int got = 0;
    fifo.ReadPlanar(left, right, 3, &got);
    ASSERT_EQ(got, 3);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(right[0], -1.0f);
    EXPECT_EQ(left[1], 0.25f);
    EXPECT_EQ(right[1], -0.5f);
    EXPECT_EQ(left[2], 0.0f);
    EXPECT_EQ(right[2], 0.0f);
}

TEST(SampleFIFO, Int16ReadsScaleTruncateAndInterleave) {
    struct Case {
        float in;
        int16_t out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Out-of-range values saturate instead of wrapping around 16 bits.
    const Case cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {0.99999f, 32766}, {0.0f, 0},
                          {0.5f, 16383}, {-0.5f, -16383}, {1.5f, 32767},     {-3.0f, -32767},
                          {nan, 0},      {1e30f, 32767}};
    SampleFIFO fifo(16, 0, 8);
    std::vector<float> frames;
    for (const Case& c : cases) {
        frames.push_back(c.in);
        frames.push_back(-c.in);
    }
    const int n = static_cast<int>(std::size(cases));
    ASSERT_EQ(fifo.Write(frames.data(), n), 0);
    std::vector<int16_t> out(2 * static_cast<size_t>(n));
    int got = 0;
    fifo.ReadInt16Interleaved(out.data(), n, &got);
    ASSERT_EQ(got, n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(out[2 * i], cases[i].out) << "left " << cases[i].in;
        EXPECT_EQ(out[2 * i + 1], static_cast<int16_t>(-cases[i].out)) << "right " << -cases[i].in;
    }
}

TEST(SampleFIFO, ResizeToTheSameSizeLinearisesAWrappedRing) {
    SampleFIFO fifo(4, 0, 8);
    Write(fifo, 1, 4);
    EXPECT_EQ(Read(fifo, 3), Range(1, 3));
    Write(fifo, 5, 2);  // 4 at the end, 5 and 6 at the start
    EXPECT_EQ(fifo.Resize(32), 0);
    // Once linear, a write of two frames fits behind the stored ones without growing.
    Write(fifo, 7, 1);
    EXPECT_EQ(fifo.SizeBytes(), 32);
    EXPECT_EQ(Read(fifo, 4), Range(4, 4));
    // A size that is no whole number of frames or cannot hold the stored bytes is refused.
    Write(fifo, 1, 3);
    EXPECT_EQ(fifo.Resize(36), -1);
    EXPECT_EQ(fifo.Resize(16), -1);
    EXPECT_EQ(fifo.Resize(64), 0);
    EXPECT_EQ(Read(fifo, 3), Range(1, 3));
}

// One thread writes numbered blocks while another reads: every frame arrives once, in order.
TEST(SampleFIFO, WriterAndReaderThreadsKeepEveryFrameInOrder) {
    constexpr int kBlock = 64;
    constexpr int kBlocks = 400;
    SampleFIFO fifo(kBlock * 4, 0, 8);
    std::thread writer([&] {
        for (int b = 0; b < kBlocks; ++b) {
            std::vector<float> frames;
            for (int i = 0; i < kBlock; ++i) {
                float v = static_cast<float>(b * kBlock + i);
                frames.push_back(v);
                frames.push_back(v);
            }
            // Reads clamp to full scale, so the numbers travel scaled down.
            for (float& f : frames) f /= 65536.0f;
            ASSERT_EQ(fifo.Write(frames.data(), kBlock), 0);
        }
    });
    int next = 0;
    std::vector<float> left(kBlock), right(kBlock);
    while (next < kBlock * kBlocks) {
        int got = 0;
        fifo.ReadPlanar(left.data(), right.data(), kBlock, &got);
        for (int i = 0; i < got; ++i) {
            ASSERT_EQ(static_cast<int>(left[i] * 65536.0f), next);
            ++next;
        }
        if (got == 0) std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(fifo.GetFillFrames(), 0);
}

TEST(SampleFIFO, TheWriterFillsANewRingWithoutMakingItsPages) {
    // As the device manager's FIFO: a megabyte, which the render thread's first pass
    // through would otherwise fault in a page at a time.
    constexpr int kBlock = 1000;
    constexpr int kCapacity = 128 * kBlock;
    SampleFIFO fifo(kCapacity, 0, 8);
    long faults = -1;
    std::thread writer([&] {
        std::vector<float> frames(2 * kBlock, 0.25f);
        ASSERT_EQ(fifo.Write(frames.data(), kBlock), 0);  // the calls' own first steps
        const long before = PageFaultsOfThisThread();
        for (int b = 1; b < kCapacity / kBlock; ++b)
            ASSERT_EQ(fifo.Write(frames.data(), kBlock), 0);
        faults = PageFaultsOfThisThread() - before;
    });
    writer.join();
    EXPECT_EQ(fifo.GetFillFrames(), kCapacity);
    EXPECT_EQ(fifo.SizeBytes(), kCapacity * 8);  // filled, not grown
    // A fresh ring costs one fault per page: 250 here. Made beforehand it costs none, or a
    // few that a memory checker makes for itself (12 under ThreadSanitizer).
    constexpr long kRingPages = kCapacity * 8 / 4096;
    EXPECT_LT(faults, kRingPages / 10) << "the writer made the ring's pages";
    EXPECT_GE(faults, 0);
}

// A read never finds a write in its way: while the ring has room, writing takes no lock,
// so a device read plays the stream however the writer is held up in the middle of a write.
TEST(SampleFIFO, ReadsNeverFindTheLockTakenByAWriteThatFits) {
    constexpr int kBlock = 256;
    constexpr int kBlocks = 4000;
    constexpr int kCapacity = kBlock * 8;
    SampleFIFO fifo(kCapacity, 0, 8);
    std::atomic<int64_t> read{0};
    std::thread writer([&] {
        std::vector<float> frames(2 * kBlock);
        for (int b = 0; b < kBlocks; ++b) {
            // Room for the block by the frames the reader has finished with: the ring
            // never grows, which would take the lock.
            while (static_cast<int64_t>(b) * kBlock - read.load() > kCapacity - kBlock) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kBlock; ++i) {
                const float v = static_cast<float>(b * kBlock + i) / 2097152.0f;
                frames[2 * i] = v;
                frames[2 * i + 1] = v;
            }
            ASSERT_EQ(fifo.Write(frames.data(), kBlock), 0);
        }
    });
    int64_t next = 0;
    std::vector<float> left(kBlock / 4), right(kBlock / 4);
    while (next < int64_t{kBlock} * kBlocks) {
        int got = 0;
        fifo.ReadPlanar(left.data(), right.data(), kBlock / 4, &got);
        for (int i = 0; i < got; ++i) {
            ASSERT_EQ(static_cast<int64_t>(left[i] * 2097152.0f), next);
            ++next;
        }
        read.store(next);
        if (got == 0) std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(fifo.CountBusyReads(), 0);
    EXPECT_EQ(fifo.SizeBytes(), kCapacity * 8);
    EXPECT_EQ(fifo.GetFillFrames(), 0);
}

// A device that asks for a block and reads one at once, as fast as it can, and a render
// thread that answers each request: many reads come before their block, whose frames
// turn stale, and the render thread takes them instead of rendering them right while the
// next reads are under way. No read finds the lock taken, and every frame heard is the
// one due: the frames of the request before the read, or silence.
TEST(SampleFIFO, StaleFramesAreTakenWithoutTheLockWhileTheDeviceReads) {
    constexpr int kBlock = 64;
    constexpr int kCycles = 40000;
    SampleFIFO fifo(kBlock * 64, 0, 8);
    std::atomic<int> requested{0};
    std::atomic<int> answered{0};
    std::atomic<int> read{0};
    std::atomic<int64_t> taken{0};
    std::thread render([&] {
        std::vector<float> frames(2 * kBlock);
        for (int r = 0; r < kCycles; ++r) {
            while (requested.load() <= r) std::this_thread::yield();
            // Every eighth block comes after the read that was due to play it, so some
            // frames surely turn stale.
            while (r % 8 == 7 && read.load() < r + 2 && r + 2 <= kCycles) {
                std::this_thread::yield();
            }
            const int stale = fifo.TakeStaleFrames(kBlock);
            taken.fetch_add(stale);
            for (int i = stale; i < kBlock; ++i) {
                const float v = static_cast<float>(r * kBlock + i + 1) / 4194304.0f;
                frames[2 * (i - stale)] = v;
                frames[2 * (i - stale) + 1] = v;
            }
            ASSERT_EQ(fifo.Write(frames.data(), kBlock - stale), 0);
            answered.store(r + 1);
        }
    });
    std::vector<float> left(kBlock), right(kBlock);
    int64_t heard = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        fifo.RequestFrames(kBlock);
        requested.store(cycle + 1);
        // Every eighth read waits for its block, so some frames surely play.
        while (cycle % 8 == 4 && answered.load() < cycle) std::this_thread::yield();
        int got = 0;
        fifo.ReadPlanar(left.data(), right.data(), kBlock, &got);
        read.store(cycle + 1);
        for (int i = 0; i < got; ++i) {
            // The frames of the request before this read's own.
            const int64_t due = static_cast<int64_t>(cycle - 1) * kBlock + i + 1;
            ASSERT_EQ(static_cast<int64_t>(left[i] * 4194304.0f), due) << "cycle " << cycle;
        }
        heard += got;
    }
    render.join();
    EXPECT_EQ(fifo.CountBusyReads(), 0);
    EXPECT_GE(heard, int64_t{kBlock} * (kCycles / 8));
    EXPECT_GE(taken.load(), int64_t{kBlock} * (kCycles / 8 - 1));
}

// A device callback as the manager makes it: asks for `request` frames, then reads n.
std::vector<int> Callback(SampleFIFO& fifo, int request, int n) {
    fifo.RequestFrames(request);
    return Read(fifo, n);
}

TEST(SampleFIFO, OnlyOwedFramesThatAReadMissedBecomeStale) {
    struct Case {
        const char* what;
        int held;      // frames in the FIFO before the callbacks
        int requests;  // callbacks of 4 frames before the one that falls short
        int stale;     // frames stale after the short callback
    };
    const Case cases[] = {
        // Nothing was asked before this callback: its silence stands for no frame.
        {"first callback", 0, 0, 0},
        // One earlier block of 4 is owed and missing: the silence took its place.
        {"one block late", 0, 1, 4},
        // Three earlier blocks owed, but the read can only have missed its own 4 frames.
        {"several blocks late", 0, 3, 4},
        // Two frames were there: only the other two of the owed block are missing.
        {"part of a block", 2, 1, 2},
    };
    for (const Case& c : cases) {
        SampleFIFO fifo(16, 0, 8);
        Write(fifo, 1, c.held);
        // Earlier callbacks asked for blocks and played what was there.
        for (int i = 0; i < c.requests; ++i) fifo.RequestFrames(4);
        Callback(fifo, 4, 4);
        EXPECT_EQ(fifo.GetStaleFrames(), c.stale) << c.what;
        EXPECT_EQ(fifo.GetOwedFrames(), 4 * (c.requests + 1)) << c.what;
    }
}

TEST(SampleFIFO, StaleFramesAreDroppedFromTheWritesThatBringThem) {
    SampleFIFO fifo(16, 0, 8);
    fifo.RequestFrames(4);
    // Three callbacks of silence while the block for the first request was late.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Callback(fifo, 4, 4).empty());
    EXPECT_EQ(fifo.GetStaleFrames(), 12);
    EXPECT_EQ(fifo.GetOwedFrames(), 16);
    // The late blocks arrive: three are dropped whole, in a write of two blocks and one
    // of a block and a half; what follows them is kept.
    Write(fifo, 1, 8);
    EXPECT_EQ(fifo.GetFillFrames(), 0);
    Write(fifo, 9, 6);
    EXPECT_EQ(fifo.GetStaleFrames(), 0);
    EXPECT_EQ(fifo.GetOwedFrames(), 2);
    EXPECT_EQ(Read(fifo, 8), Range(13, 2));
    // Forgotten requests make no frame stale.
    fifo.ForgetRequests();
    EXPECT_EQ(fifo.GetOwedFrames(), 0);
    EXPECT_TRUE(Callback(fifo, 4, 4).empty());
    EXPECT_EQ(fifo.GetStaleFrames(), 0);
    Write(fifo, 15, 2);
    EXPECT_EQ(Read(fifo, 2), Range(15, 2));
}

TEST(SampleFIFO, AFastAnswerToTheLatestRequestSettlesTheOlderOnes) {
    // The frames written come in request order: once part of the latest request is
    // there, no older one is owed, and a short read misses nothing that will come.
    SampleFIFO fifo(16, 0, 8);
    fifo.RequestFrames(4);
    Write(fifo, 1, 4);
    fifo.RequestFrames(4);
    Write(fifo, 5, 2);
    EXPECT_EQ(Read(fifo, 8), Range(1, 6));
    EXPECT_EQ(fifo.GetStaleFrames(), 0);
    Write(fifo, 7, 2);
    EXPECT_EQ(Read(fifo, 2), Range(7, 2));
}

TEST(SampleFIFO, DiscardJoinsTheStreamWithALinearCrossfade) {
    struct Case {
        int held;
        int discard;
        int fade;
        int discarded;  // frames the call reports
        int faded;      // frames blended after the discarded ones
    };
    const Case cases[] = {
        {20, 4, 3, 4, 3},  // frames 5..7 blend from 1..3 into themselves
        {20, 4, 0, 4, 0},  // no fade: a plain cut
        {20, 4, 9, 4, 4},  // the fade is no longer than the discarded block
        {6, 4, 3, 4, 2},   // nor longer than what follows it
        {3, 4, 3, 3, 0},   // fewer frames held than asked: all go
    };
    for (const Case& c : cases) {
        SampleFIFO fifo(32, 0, 8);
        std::vector<float> frames = Frames(1, c.held);
        ASSERT_EQ(fifo.Write(frames.data(), c.held), 0);
        EXPECT_EQ(fifo.DiscardWithCrossfade(c.discard, c.fade), c.discarded) << c.fade;
        const int left = c.held - c.discarded;
        std::vector<float> l(static_cast<size_t>(left) + 1);
        std::vector<float> r(static_cast<size_t>(left) + 1);
        int got = 0;
        fifo.ReadPlanar(l.data(), r.data(), left, &got);
        ASSERT_EQ(got, left);
        for (int i = 0; i < left; ++i) {
            const float kept = static_cast<float>(c.discarded + i + 1) / 1024.0f;
            float expected = kept;
            if (i < c.faded) {
                const float gone = static_cast<float>(i + 1) / 1024.0f;
                const float in = static_cast<float>(i + 1) / static_cast<float>(c.faded + 1);
                expected = gone + (kept - gone) * in;
            }
            EXPECT_FLOAT_EQ(l[i], expected) << "fade " << c.fade << " frame " << i;
            EXPECT_FLOAT_EQ(r[i], -expected);
        }
    }
}

namespace {

// Left samples of one planar read of n frames, all of which a read with a join fade writes.
std::vector<float> ReadAll(SampleFIFO& fifo, int n) {
    std::vector<float> left(static_cast<size_t>(n), 99.0f);
    std::vector<float> right(static_cast<size_t>(n), 99.0f);
    int got = -1;
    EXPECT_EQ(fifo.ReadPlanar(left.data(), right.data(), n, &got), 0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(right[i], -left[i]) << i;
    return left;
}

// The gains of a join fade of four frames.
constexpr float f1 = 1.0f / 5.0f;
constexpr float f2 = 2.0f / 5.0f;
constexpr float f3 = 3.0f / 5.0f;
constexpr float f4 = 4.0f / 5.0f;

// Frames k / 1024 at the given gains, as far apart as rounding leaves them.
void ExpectFaded(const std::vector<float>& played, std::vector<int> frames,
                 std::vector<float> gains) {
    ASSERT_EQ(played.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_NEAR(played[i], static_cast<float>(frames[i]) / 1024.0f * gains[i], 1.0e-6f)
            << "frame " << i << " of the read";
    }
}

}  // namespace

TEST(SampleFIFO, HeldBackFramesFadeOutBeforeASilenceAndTheStreamFadesInAfterIt) {
    SampleFIFO fifo(64, 0, 8);
    fifo.SetJoinFade(4);
    EXPECT_EQ(fifo.GetJoinFade(), 4);
    Write(fifo, 1, 16);
    // Four frames of silence held back at first, then the stream fading in.
    ExpectFaded(ReadAll(fifo, 8), {0, 0, 0, 0, 1, 2, 3, 4}, {1, 1, 1, 1, f1, f2, f3, f4});
    ExpectFaded(ReadAll(fifo, 8), {5, 6, 7, 8, 9, 10, 11, 12}, {1, 1, 1, 1, 1, 1, 1, 1});
    // The stream stops: the four frames held back fade out, and silence follows.
    ExpectFaded(ReadAll(fifo, 8), {13, 14, 15, 16, 0, 0, 0, 0}, {f4, f3, f2, f1, 1, 1, 1, 1});
    ExpectFaded(ReadAll(fifo, 8), {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1});
    // It comes back, late by the frames held back, and fades in again.
    Write(fifo, 17, 10);
    ExpectFaded(ReadAll(fifo, 8), {0, 0, 0, 0, 17, 18, 19, 20}, {1, 1, 1, 1, f1, f2, f3, f4});
    ExpectFaded(ReadAll(fifo, 8), {21, 22, 23, 24, 25, 26, 0, 0}, {1, 1, f4, f3, f2, f1, 1, 1});
    // Back for less than a fade: what comes fades in, then out again from where it got.
    Write(fifo, 27, 2);
    ExpectFaded(ReadAll(fifo, 8), {0, 0, 0, 0, 27, 28, 0, 0}, {1, 1, 1, 1, f1 * f2, f2 * f1, 1, 1});
    // The reads took only what the FIFO held.
    EXPECT_EQ(fifo.GetFillFrames(), 0);
}

// A read that finds the lock taken (by a write that grows the ring) plays no step either: it
// plays out what it held back, faded, and the stream fades in again after it.
TEST(SampleFIFO, AReadThatFindsTheLockTakenFadesOutWhatItHeldBack) {
    SampleFIFO fifo(64, 0, 8);
    fifo.SetJoinFade(4);
    Write(fifo, 1, 16);
    ExpectFaded(ReadAll(fifo, 8), {0, 0, 0, 0, 1, 2, 3, 4}, {1, 1, 1, 1, f1, f2, f3, f4});
    {
        // Another thread holds the lock, as the render thread does while it grows the ring.
        std::promise<void> locked;
        std::promise<void> read;
        std::thread writer([&] {
            std::unique_lock<std::mutex> writing = fifo.HoldLock();
            locked.set_value();
            read.get_future().wait();
        });
        locked.get_future().wait();
        ExpectFaded(ReadAll(fifo, 8), {5, 6, 7, 8, 0, 0, 0, 0}, {f4, f3, f2, f1, 1, 1, 1, 1});
        read.set_value();
        writer.join();
    }
    EXPECT_EQ(fifo.CountBusyReads(), 1);
    // A device that announces no requests keeps no time: what the ring held waits.
    ExpectFaded(ReadAll(fifo, 8), {0, 0, 0, 0, 9, 10, 11, 12}, {1, 1, 1, 1, f1, f2, f3, f4});
}

TEST(SampleFIFO, JoinFadeSettings) {
    struct Case {
        int asked;
        int fade;
    };
    const Case cases[] = {{0, 0}, {64, 64}, {-5, 0}, {5000, SampleFIFO::kMaxJoinFadeFrames}};
    for (const Case& c : cases) {
        SampleFIFO fifo(2048, 0, 8);
        fifo.SetJoinFade(c.asked);
        EXPECT_EQ(fifo.GetJoinFade(), c.fade) << c.asked;
        // More than the read takes: no silence follows to fade the frames held back out.
        Write(fifo, 1, 2048);
        // The stream plays exactly the fade's length late.
        std::vector<float> played = ReadAll(fifo, 1024 + c.fade);
        EXPECT_EQ(played[c.fade], c.fade == 0 ? 1.0f / 1024.0f : 1.0f / 1024.0f / (c.fade + 1))
            << c.asked;
        if (c.fade > 0) {
            EXPECT_EQ(played[c.fade - 1], 0.0f) << c.asked;
        }
    }
}

TEST(SampleFIFO, StaleFramesTakenByTheRendererAreNeitherRenderedNorDropped) {
    SampleFIFO fifo(16, 0, 8);
    fifo.RequestFrames(4);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Callback(fifo, 4, 4).empty());
    EXPECT_EQ(fifo.GetStaleFrames(), 8);
    EXPECT_EQ(fifo.GetOwedFrames(), 12);
    // The render thread, about to render a block of 4 and then one of 6, takes the stale
    // frames at their front instead of rendering them.
    EXPECT_EQ(fifo.TakeStaleFrames(4), 4);
    EXPECT_EQ(fifo.TakeStaleFrames(6), 4);
    EXPECT_EQ(fifo.GetStaleFrames(), 0);
    EXPECT_EQ(fifo.GetOwedFrames(), 4);
    EXPECT_EQ(fifo.TakeStaleFrames(4), 0);
    EXPECT_EQ(fifo.TakeStaleFrames(-1), 0);
    // What it renders after them is kept whole.
    Write(fifo, 9, 2);
    EXPECT_EQ(Read(fifo, 2), Range(9, 2));
}
