// The output level meter: its bar lengths and colour columns, its rows, the clip strip and
// the help texts, the clicks, the decay from what it drew, an idle meter that stops
// repainting, a worker that never waits for a busy window, and a meter deleted while its
// worker runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/meters/UIAudioLevelDisplay.h"

namespace {

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kRed = 0xffff0000;

uint32_t Red(uint32_t p) {
    return (p >> 16) & 0xff;
}
uint32_t Green(uint32_t p) {
    return (p >> 8) & 0xff;
}

// The engine's level fields, as the owner hands them to the meter.
struct LevelFields {
    std::atomic<float> peaks[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::atomic<bool> clipped{false};
    void Bind(UIAudioLevelDisplay* meter) {
        meter->leftPeak = &peaks[0];
        meter->rightPeak = &peaks[1];
        meter->leftMaximum = &peaks[2];
        meter->rightMaximum = &peaks[3];
        meter->clipFlag = &clipped;
    }
    void Set(float left, float right) {
        peaks[0] = left, peaks[1] = right;
        peaks[2] = left, peaks[3] = right;
    }
};

class AudioLevelDisplay : public WidgetTest {
protected:
    // A -60..+12 meter 432 x 13 at the buffer's origin: 6 columns a decibel.
    void SetUp() override {
        WidgetTest::SetUp();
        meter_ = std::make_unique<UIAudioLevelDisplay>(-60, 12);
        meter_->SetFrame(PRect(0, 0, 432, 13));
        fields_.Bind(meter_.get());
        buffer_ = std::make_unique<PBufferWindow>(PRect(0, 0, 432, 13), 4);
    }
    void Draw(float left, float right) {
        fields_.Set(left, right);
        meter_->Render(buffer_.get());
    }
    uint32_t At(int x, int y) const {
        return buffer_->GetPixel(PPoint(static_cast<float>(x), static_cast<float>(y)));
    }
    int LitColumns(int y) const {
        int lit = 0;
        while (lit < 432 && At(lit, y) != kBlack) ++lit;
        return lit;
    }
    std::unique_ptr<UIAudioLevelDisplay> meter_;
    LevelFields fields_;
    std::unique_ptr<PBufferWindow> buffer_;
};

TEST_F(AudioLevelDisplay, FullScaleLights360Of432ColumnsGreenThenYellowThenRed) {
    Draw(1.0f, 1.0f);
    EXPECT_EQ(LitColumns(2), 360) << "floor(432 x 60 / 72 + 0.5)";
    for (int x = 0; x < 288; ++x) ASSERT_EQ(At(x, 2), kGreen) << x;
    // Green towards yellow below -6 dB (red rises, green stays full), then yellow towards
    // red below 0 dB (red stays full, green falls but never reaches 0).
    struct Ramp {
        int from, to;
        uint32_t (*full)(uint32_t);
        uint32_t (*moving)(uint32_t);
        bool rising;
    };
    const Ramp ramps[] = {{290, 323, Green, Red, true}, {326, 360, Red, Green, false}};
    for (const Ramp& r : ramps) {
        uint32_t last = r.rising ? 0 : 255;
        for (int x = r.from; x < r.to; ++x) {
            SCOPED_TRACE(x);
            const uint32_t p = At(x, 2);
            EXPECT_EQ(r.full(p), 255u);
            EXPECT_GT(r.moving(p), 0u);
            EXPECT_TRUE(r.rising ? r.moving(p) >= last : r.moving(p) <= last);
            last = r.moving(p);
        }
    }
    EXPECT_NE(At(359, 2), kRed) << "pure red only from 0 dB on";

    // +6 dB lights 36 columns more, pure red from 0 dB; anything louder stops at the end.
    Draw(2.0f, 8.0f);
    EXPECT_EQ(LitColumns(2), 396);
    for (int x = 361; x < 396; ++x) EXPECT_EQ(At(x, 2), kRed) << x;
    EXPECT_EQ(LitColumns(10), 432);
}

TEST_F(AudioLevelDisplay, LevelsAtOrBelowTheFloorLightNothing) {
    struct Case {
        float level;
        int lit;
    };
    const Case cases[] = {
        {0.001f, 0},   // -60 dB, the meter's minimum
        {1e-6f, 0},    // below it
        {0.0f, 0},     // silence
        {-0.5f, 0},    // the holds follow positive excursions only
        {0.01f, 120},  // -40 dB, 20 dB above the minimum
        {0.5f, 324},   // -6.02 dB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Draw(c.level, 0);
        EXPECT_EQ(LitColumns(2), c.lit);
    }
}

TEST_F(AudioLevelDisplay, TheBarsShareTheHeightWithOneBlackRowBetween) {
    struct Case {
        float height;
        int leftRows, gapRow, rightRows;
    };
    // Left rows 0 .. half - 1, then one black row, right rows half + 1 .. 2 half.
    const Case cases[] = {{13, 6, 6, 6}, {9, 4, 4, 4}, {12, 5, 5, 5}, {3, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        meter_->SetFrame(PRect(0, 0, 432, c.height));
        buffer_ = std::make_unique<PBufferWindow>(PRect(0, 0, 432, c.height), 4);
        Draw(1.0f, 0.5f);
        for (int y = 0; y < static_cast<int>(c.height); ++y) {
            SCOPED_TRACE(y);
            const bool left = y < c.leftRows;
            const bool right = y > c.gapRow && y <= c.gapRow + c.rightRows;
            EXPECT_EQ(LitColumns(y), left ? 360 : right ? 324 : 0);
        }
    }
}

TEST_F(AudioLevelDisplay, ClippingShowsAStripAndTheHelpTellsByHowMuchToLowerTheVolume) {
    UseTheme();
    fields_.clipped = true;
    Draw(0.1f, 0.1f);
    for (int y = 0; y < 13; ++y) {
        EXPECT_EQ(At(430, y), kRed) << y;
        EXPECT_EQ(At(431, y), kRed) << y;
        EXPECT_EQ(At(429, y), kBlack) << y;
    }
    fields_.peaks[2] = 2.0f;
    fields_.peaks[3] = 1.5f;
    meter_->UpdateHelpText(PPoint(5, 5));
    EXPECT_STREQ(meter_->HelpText(), "Clipping!\nDecrease volume by 6.0 dB!");

    // A left click clears the flag and the maxima, and the strip goes.
    meter_->MouseDown(PPoint(5, 5), 1, 1, 0);
    EXPECT_FALSE(fields_.clipped.load());
    EXPECT_EQ(fields_.peaks[2].load(), 0.0f);
    EXPECT_EQ(fields_.peaks[3].load(), 0.0f);
    meter_->UpdateHelpText(PPoint(5, 5));
    EXPECT_STREQ(meter_->HelpText(), "No clipping");
    Draw(0.1f, 0.1f);
    EXPECT_EQ(At(431, 2), kBlack);
    EXPECT_FALSE(meter_->IsWide()) << "the left click does not switch the width";

    // Without the clip flag the help text stays the owner's.
    UIAudioLevelDisplay unbound(-60, 12);
    unbound.SetHelpText("Audio Level");
    unbound.UpdateHelpText(PPoint(5, 5));
    EXPECT_STREQ(unbound.HelpText(), "Audio Level");
}

TEST_F(AudioLevelDisplay, OtherButtonsSwitchBetweenNarrowAndWide) {
    meter_->ComputeOwnSize();
    const float h = meter_->PrefH();
    EXPECT_GT(h, 0);
    EXPECT_EQ(meter_->PrefW(), 2 * h);
    EXPECT_EQ(meter_->MinH(), h);
    EXPECT_EQ(meter_->MaxH(), h);
    meter_->MouseDown(PPoint(5, 5), 2, 1, 0);
    EXPECT_TRUE(meter_->IsWide());
    meter_->ComputeOwnSize();
    EXPECT_EQ(meter_->PrefW(), 6 * h);
    EXPECT_EQ(meter_->MaxW(), 6 * h);
    meter_->MouseDown(PPoint(5, 5), 4, 1, 0);
    EXPECT_FALSE(meter_->IsWide());
    fields_.clipped = true;
    meter_->MouseDown(PPoint(5, 5), 2, 1, 0);
    EXPECT_TRUE(fields_.clipped.load()) << "only the left button clears";
}

TEST_F(AudioLevelDisplay, EachDrawingLowersThePeaksItDrewAndLeavesTheMaxima) {
    Draw(0.8f, 0.4f);
    EXPECT_FLOAT_EQ(fields_.peaks[0].load(), 0.8f * 0.85f);
    EXPECT_FLOAT_EQ(fields_.peaks[1].load(), 0.4f * 0.85f);
    EXPECT_EQ(fields_.peaks[2].load(), 0.8f);
    EXPECT_EQ(fields_.peaks[3].load(), 0.4f);
    meter_->Render(buffer_.get());
    EXPECT_FLOAT_EQ(fields_.peaks[0].load(), 0.8f * 0.85f * 0.85f);
    EXPECT_FALSE(meter_->IsSilent());
}

TEST_F(AudioLevelDisplay, WithoutItsValuesTheMeterDrawsNothing) {
    UIAudioLevelDisplay unbound(-60, 12);
    unbound.SetFrame(PRect(0, 0, 432, 13));
    PBufferWindow picture(PRect(0, 0, 432, 13), 4);
    for (int i = 0; i < 432 * 13; ++i) picture.Pixels()[i] = 0xff123456;
    unbound.Render(&picture);
    for (int i = 0; i < 432 * 13; ++i) ASSERT_EQ(picture.Pixels()[i], 0xff123456u) << i;
    unbound.MouseDown(PPoint(5, 5), 1, 1, 0);  // nothing to clear
}

// The worker's rounds, run by the test on a shown meter.
class LevelDisplayInWindow : public AudioLevelDisplay {
protected:
    void SetUp() override {
        AudioLevelDisplay::SetUp();
        Window(480, 60).ShowWindow();
        shown_ = new UIAudioLevelDisplay(-60, 12);
        fields_.Bind(shown_);
        Place(shown_, PRect(20, 20, 452, 33));
    }
    bool Dirty() {
        for (const PRect& r : window().DirtyRects())
            if ((r & shown_->Frame()).IsValid()) return true;
        return false;
    }
    HeadlessWindow& window() { return static_cast<HeadlessWindow&>(*Root()->Window()); }
    UIAudioLevelDisplay* shown_ = nullptr;
};

TEST_F(LevelDisplayInWindow, AnIdleMeterCostsNoDrawingAndWakesByItselfOnNewSignal) {
    // Full scale falls below -100 dB within 71 drawings and is then exactly 0; multiplying
    // by 0.85 alone would stop at a subnormal value after 628 and repaint for ever.
    fields_.Set(1.0f, 1.0f);
    int drawings = 0;
    while (drawings < 100 && !shown_->IsSilent()) {
        Redraw();
        ++drawings;
    }
    ASSERT_TRUE(shown_->IsSilent());
    EXPECT_EQ(drawings, 72) << "71 decays, then a drawing of silence";
    EXPECT_EQ(fields_.peaks[0].load(), 0.0f);
    EXPECT_EQ(fields_.peaks[1].load(), 0.0f);
    window().ClearDirtyRects();
    EXPECT_EQ(shown_->RepaintRound(), UIAudioLevelDisplay::Round::kSilent);
    EXPECT_FALSE(Dirty()) << "an idle meter costs no drawing";

    // New signal on either side: the worker's next round repaints without any other
    // drawing, and the rounds go on from there.
    for (int side = 0; side < 2; ++side) {
        fields_.Set(side == 0 ? 0.5f : 0.0f, side == 1 ? 0.5f : 0.0f);
        window().ClearDirtyRects();
        EXPECT_EQ(shown_->RepaintRound(), UIAudioLevelDisplay::Round::kRepainted) << side;
        EXPECT_TRUE(Dirty()) << side;
        Redraw();
        EXPECT_FALSE(shown_->IsSilent()) << side;
        fields_.Set(0.0f, 0.0f);
        Redraw();
        ASSERT_TRUE(shown_->IsSilent()) << side;
    }
}

TEST_F(LevelDisplayInWindow, TheWorkerSkipsARoundWhileTheWindowIsBusy) {
    fields_.Set(0.5f, 0.5f);
    Redraw();
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        ASSERT_TRUE(window().LockWindow());
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        window().UnlockWindow();
    });
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }, std::chrono::seconds(10)));
    window().ClearDirtyRects();
    EXPECT_EQ(shown_->RepaintRound(), UIAudioLevelDisplay::Round::kBusy) << "and did not wait";
    release = true;
    holder.join();
    EXPECT_EQ(shown_->RepaintRound(), UIAudioLevelDisplay::Round::kRepainted);

    // A detached meter has no window to try.
    Root()->DetachChild(shown_, false);
    EXPECT_EQ(shown_->RepaintRound(), UIAudioLevelDisplay::Round::kDetached);
    delete shown_;
}

TEST_F(LevelDisplayInWindow, TheWorkerRepaintsWhileThereIsSignal) {
    fields_.Set(0.5f, 0.5f);
    Redraw();
    ASSERT_TRUE(shown_->WorkerStarted()) << "the first drawing starts it";
    window().ClearDirtyRects();
    EXPECT_TRUE(WaitUntil([&] { return Dirty(); }, std::chrono::seconds(10)));
}

// The destructor stops the worker and waits for it, also while it runs its rounds against
// a window that another thread keeps busy: no round may reach the freed meter.
TEST_F(LevelDisplayInWindow, AMeterDeletedWhileItsWorkerRunsLeavesNoRoundBehind) {
    Root()->RemoveChild(shown_, false);
    // The meters' own workers: the window may start threads of its own meanwhile. A joined
    // thread can stay listed for a moment after its join returns.
    const auto workersGone = [] { return CountThreadsNamed("audiolevel") == 0; };
    ASSERT_TRUE(WaitUntil(workersGone, std::chrono::seconds(5)))
        << "the shown meter's worker ended";
    std::atomic<bool> done{false};
    std::thread busy([&] {
        while (!done) {
            if (window().LockWindow()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                window().UnlockWindow();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(window().LockWindow());
        auto* meter = new UIAudioLevelDisplay(-60, 12);
        fields_.Bind(meter);
        fields_.Set(0.5f, 0.5f);
        Place(meter, PRect(20, 20, 452, 33));
        window().UnlockWindow();
        Redraw();
        ASSERT_TRUE(meter->WorkerStarted());
        // Let a few rounds run, then remove and delete the meter with the window locked.
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 == 0 ? 60 : 1));
        ASSERT_TRUE(window().LockWindow());
        Root()->RemoveChild(meter, false);
        window().UnlockWindow();
    }
    done = true;
    busy.join();
    EXPECT_TRUE(WaitUntil(workersGone, std::chrono::seconds(5))) << "every worker has ended";
}

}  // namespace
