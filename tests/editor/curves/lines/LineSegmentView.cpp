// The line segment view: the waveform's mapping onto the frame, the spectrum's bars and
// their scale, and feeding from another thread while it draws.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/lines/UILineSegmentView.h"
#include "synth/partials/Partials.h"
#include "tests/support/ui/SavePicture.h"

namespace {

constexpr uint32_t kBackground = 0xFF10010D;
constexpr uint32_t kWaveform = 0xFFA0F0FF;
constexpr uint32_t kBar = 0xFFFF6A00;
constexpr uint32_t kNegativeBar = 0xFFC241FF;

class LineSegmentView : public ::testing::Test {
protected:
    // A view 100 x 50 at the buffer's origin, drawn without a colour manager (the tokens'
    // defaults).
    void SetUp() override {
        buffer_ = std::make_unique<PBufferWindow>(PRect(0, 0, 100, 50), 4);
        view_ = std::make_unique<UILineSegmentView>();
        view_->SetFrame(PRect(0, 0, 100, 50));
    }
    void Draw() { view_->Render(buffer_.get()); }
    uint32_t At(int x, int y) { return buffer_->GetPixelAt(x, y); }
    // Lines are anti-aliased: the waveform passes through (x, y) when a pixel of the column
    // within one row of y differs from the background.
    bool Line(int x, int y) {
        for (int r = y - 1; r <= y + 1; ++r)
            if (r >= 0 && r < 50 && At(x, r) != kBackground) return true;
        return false;
    }
    // Rows of the column x in the colour, counted up from the bottom edge.
    int BarHeight(int x, uint32_t colour) {
        int h = 0;
        for (int y = 49; y >= 0 && At(x, y) == colour; --y) ++h;
        return h;
    }
    // The partials (frequency, amplitude, phase in cycles).
    struct P {
        float frequency, amplitude, phase;
    };
    void Feed(std::initializer_list<P> list, float fixed = 0, bool cycles = true) {
        Partials partials;
        partials.SetPartialCount(static_cast<int32_t>(list.size()));
        int32_t i = 0;
        for (const P& p : list) {
            partials.FieldOf(i, Partials::kFrequency) = p.frequency;
            partials.FieldOf(i, Partials::kAmplitude) = p.amplitude;
            partials.FieldOf(i, Partials::kPhase) = p.phase;
            ++i;
        }
        view_->SetFromPartials(&partials, cycles, fixed);
    }
    std::unique_ptr<PBufferWindow> buffer_;
    std::unique_ptr<UILineSegmentView> view_;
};

TEST_F(LineSegmentView, SetWaveformTakesTheCallersSamples) {
    TArray<float> samples;
    for (int i = 0; i < 300; ++i) samples.AddItem(0.5f);
    view_->SetWaveform(samples, 0, 300, -1, 1, false);
    EXPECT_EQ(samples.Count(), 0);
    EXPECT_EQ(samples.Capacity(), 0) << "the storage is freed";
    EXPECT_EQ(view_->SampleCount(), 300);
    Draw();
    // The inner rect is 98 x 48 from (1, 1): 0.5 in [-1, 1] lies at 49 - 36 = 13.
    EXPECT_TRUE(Line(50, 13));
    EXPECT_FALSE(Line(50, 30));
}

TEST_F(LineSegmentView, TheWaveformFollowsItsRangesUnlessRaw) {
    struct Case {
        const char* name;
        bool raw;
        float xMin, xMax, yMin, yMax;
        int x, y;        // a pixel on the line
        int offX, offY;  // a pixel it must not cross
    };
    // A rising ramp of 40 samples with values 0..39.
    const Case cases[] = {
        // Values 0..39 over [0, 40]: sample 20 (value 20) at column 1 + 98 x 20 / 40 = 50,
        // row 49 - 48 x 20 / 40 = 25.
        {"mapped", false, 0, 40, 0, 40, 50, 25, 21, 28},
        // Raw: sample 20 at column 21, row 49 - 20 = 29; the ranges are ignored.
        {"raw", true, 0, 40, 0, 40, 21, 29, 50, 25},
        // Raw with ranges that would put everything elsewhere.
        {"raw ignores ranges", true, 100, 1000, -5, -4, 21, 29, 50, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<float> ramp;
        for (int i = 0; i < 40; ++i) ramp.AddItem(static_cast<float>(i));
        view_->SetWaveform(ramp, c.xMin, c.xMax, c.yMin, c.yMax, c.raw);
        Draw();
        EXPECT_TRUE(Line(c.x, c.y));
        EXPECT_FALSE(Line(c.offX, c.offY));
    }
}

TEST_F(LineSegmentView, MoreSamplesThanColumnsDrawOneSamplePerColumn) {
    // 1000 samples, the first half at the top of the range and the second at the bottom:
    // the line stays at the top for the left half of the width and at the bottom after.
    TArray<float> samples;
    for (int i = 0; i < 1000; ++i) samples.AddItem(i < 500 ? 1.0f : -1.0f);
    view_->SetWaveform(samples, 0, 1000, -1, 1, false);
    Draw();
    EXPECT_TRUE(Line(20, 1));
    EXPECT_FALSE(Line(20, 48));
    EXPECT_TRUE(Line(80, 48)) << "-1 lies on the inner rect's bottom edge";
    EXPECT_FALSE(Line(80, 1));
    // Nothing past the inner width.
    EXPECT_FALSE(Line(99, 1));
}

TEST_F(LineSegmentView, BarsScaleToTheTallestOrToAFixedAmplitude) {
    struct Case {
        const char* name;
        float fixed;
        int tall, half;  // heights of the amplitude 1 and 0.5 bars
    };
    const Case cases[] = {
        {"own scale: the tallest reaches height - 1", 0, 49, 24},
        {"fixed scale 2", 2, 24, 12},
        {"fixed scale 0.5: larger bars leave the top", 0.5f, 50, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feed({{1, 0.5f, 0}, {2, 1.0f, 0}}, c.fixed);
        Draw();
        // x = floor(99 / 2 x f): 49 and 99.
        EXPECT_EQ(BarHeight(99, kBar), c.tall);
        EXPECT_EQ(BarHeight(49, kBar), c.half);
        EXPECT_EQ(BarHeight(50, kBar), 0);
    }
}

TEST_F(LineSegmentView, HalfCyclePhasesDrawInTheNegativeColourAtTheSameHeight) {
    struct Case {
        bool cycles;
        float half;
    };
    for (const Case c : {Case{true, 0.5f}, Case{false, 8192.0f}}) {
        SCOPED_TRACE(c.cycles);
        Feed({{1, 0.3f, c.half}, {2, 0.3f, c.half * 0.5f}, {3, 1.0f, 0}}, 0, c.cycles);
        EXPECT_FLOAT_EQ(view_->MaxAmplitude(), 1.0f) << "the absolute amplitude";
        Draw();
        const int negative = BarHeight(33, kNegativeBar);
        const int positive = BarHeight(66, kBar);
        EXPECT_GT(negative, 0);
        EXPECT_NEAR(negative, positive, 1);
        EXPECT_EQ(At(33, 49), kNegativeBar) << "grows up from the bottom edge";
    }
    // Half a cycle in the other unit is an ordinary phase.
    Feed({{1, 0.3f, 8192.0f}}, 0, true);
    Draw();
    EXPECT_EQ(At(99, 49), kBar);
}

TEST_F(LineSegmentView, PartialsAllAtZeroHertzStandAtTheLeftEdge) {
    Feed({{0, 1.0f, 0}, {0, 0.5f, 0}});
    EXPECT_FLOAT_EQ(view_->MaxFrequency(), 0.0f);
    Draw();
    EXPECT_EQ(BarHeight(0, kBar), 49);
    for (int x = 1; x < 100; ++x) ASSERT_EQ(At(x, 49), kBackground) << x;
}

TEST_F(LineSegmentView, EmptyDataDrawsTheBackgroundOnly) {
    Feed({});
    TArray<float> none;
    view_->SetWaveform(none, 0, 100, -1, 1, false);
    Draw();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(At(x, y), kBackground) << x << "," << y;
    EXPECT_EQ(view_->BarCount(), 0);
}

TEST_F(LineSegmentView, FeedingFromAnotherThreadWhileDrawing) {
    // A panel's update path feeds while the window draws: under ASan any unguarded
    // reallocation shows up.
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread feeder([&] {
        Partials partials;
        for (int round = 0; round < 300; ++round, ++rounds) {
            partials.SetPartialCount(1 + round % 50);
            for (int i = 0; i <= round % 50; ++i) {
                partials.FieldOf(i, Partials::kFrequency) = static_cast<float>(i + 1);
                partials.FieldOf(i, Partials::kAmplitude) = 1.0f / static_cast<float>(i + 1);
            }
            view_->SetFromPartials(&partials, true, 0);
            TArray<float> samples;
            for (int i = 0; i < 10 + round; ++i) samples.AddItem(static_cast<float>(i % 7) / 7);
            view_->SetWaveform(samples, 0, static_cast<float>(10 + round), 0, 1, false);
        }
        done = true;
    });
    int draws = 0;
    while (!done || draws < 10) {
        const int fed = rounds;
        Draw();
        ++draws;
        // The view's lock is not fair: a loop that takes it again at once can keep the
        // feeder waiting for minutes. Each draw waits for the next round to begin.
        while (!done && rounds == fed) std::this_thread::yield();
    }
    feeder.join();
    EXPECT_EQ(view_->BarCount(), 50);
    SavePicture(*buffer_, "line_segment_view");
}

}  // namespace
