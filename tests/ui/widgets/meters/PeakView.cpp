// The stereo peak meter (its segment scale, what a redraw lights and how the levels fall)
// and the level bar's colour ramp, drawn into plain buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/meters/UIAudioPeakView.h"

namespace {

class PeakView : public WidgetTest {
protected:
    // A meter 200 x 60 at the buffer's origin: segments at x = 14 + 4k, rows of 21 pixels.
    void SetUp() override {
        WidgetTest::SetUp();
        buffer_ = std::make_unique<PBufferWindow>(PRect(0, 0, 200, 60), 4);
        view_ = std::make_unique<UIAudioPeakView>(0, 0);
        view_->SetFrame(PRect(0, 0, 200, 60));
    }
    // Lit and held segments of the row whose pixels lie at y.
    std::pair<int, int> Row(float y) {
        int lit = 0, held = -1;
        for (int k = 0; k < view_->SegmentCount(); ++k) {
            const uint32_t p = buffer_->GetPixel(PPoint(15.0f + 4.0f * k, y));
            if (p == view_->barColour) ++lit;
            if (p == view_->holdColour) held = k;
        }
        return {lit, held};
    }
    std::unique_ptr<PBufferWindow> buffer_;
    std::unique_ptr<UIAudioPeakView> view_;
};

TEST_F(PeakView, TheScaleSpansThirtyDecibelsAndAlwaysLightsOneSegment) {
    EXPECT_EQ(view_->SegmentCount(), 46) << "(186 - 1) / 4";
    struct Case {
        float level;
        int32_t segments;
    };
    const Case cases[] = {
        {1.0f, 46}, {2.0f, 46}, {0.5f, 36}, {0.0316f, 1}, {0.001f, 1},        {0.00001f, 1},
        {0.0f, 1},  {-1.0f, 1}, {0.1f, 15}, {0.0633f, 9}, {std::nanf(""), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(UIAudioPeakView::SegmentsFor(c.level, 46), c.segments);
    }
    EXPECT_NEAR(36.0 / 46, 0.8, 0.025) << "-6 dB lights about 80 percent";
    EXPECT_EQ(UIAudioPeakView::SegmentsFor(1.0f, 0), 0) << "a meter too small has no segments";
}

TEST_F(PeakView, ARedrawShowsTheLevelsThenLetsThemFall) {
    view_->SetPeaks(0.5f, 1.0f);
    view_->Render(buffer_.get());
    EXPECT_EQ(Row(10), std::make_pair(36, 36)) << "left: 36 lit, the hold just after";
    EXPECT_EQ(Row(30), std::make_pair(45, 45)) << "right: the hold takes the last segment";
    EXPECT_EQ(buffer_->GetPixel(PPoint(15 + 4 * 40, 10)), view_->frameColour);
    EXPECT_EQ(buffer_->GetPixel(PPoint(17, 10)), view_->frameColour) << "the gap between";

    // Peaks fall by 0.6 and holds by 0.9 at every redraw.
    float peak = 0.5f, hold = 0.5f;
    for (int redraw = 1; redraw <= 3; ++redraw) {
        SCOPED_TRACE(redraw);
        peak *= 0.6f;
        hold *= 0.9f;
        EXPECT_FLOAT_EQ(view_->LeftPeak(), peak);
        EXPECT_FLOAT_EQ(view_->LeftHold(), hold);
        view_->Render(buffer_.get());
    }
    EXPECT_LT(Row(10).first, Row(10).second) << "the hold stays above the falling bar";

    // A lower level than the current one changes nothing; a higher one takes over.
    const float before = view_->LeftPeak();
    view_->SetPeaks(before / 2, 0);
    EXPECT_FLOAT_EQ(view_->LeftPeak(), before);
    view_->SetPeaks(0.9f, 0);
    EXPECT_FLOAT_EQ(view_->LeftPeak(), 0.9f);
    EXPECT_FLOAT_EQ(view_->LeftHold(), 0.9f);
}

TEST_F(PeakView, AtItsDefaultSizeTwoRowsAndTheirLettersShowAndTheScaleGivesWay) {
    UseTheme();
    struct Case {
        float height;
        bool scale;
    };
    // 18 is the default; 31 is the least that keeps the strip under two legible rows.
    const Case cases[] = {{18, false}, {24, false}, {30, false}, {31, true}, {60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        UIAudioPeakView view(0, c.height);
        view.SetFrame(PRect(0, 0, 200, c.height));
        EXPECT_EQ(view.MeterRect().bottom, c.scale ? c.height - 14 : c.height);
        PBufferWindow picture(PRect(0, 0, 200, c.height), 4);
        view.SetPeaks(1, 1);
        view.Render(&picture);
        // Runs of rows: where the first segment is lit, and where the label column has ink.
        auto runs = [&](auto inked) {
            std::vector<int> lengths;
            bool in = false;
            for (int y = 0; y < static_cast<int>(c.height); ++y) {
                const bool now = inked(y);
                if (now && !in) lengths.push_back(0);
                if (now) ++lengths.back();
                in = now;
            }
            return lengths;
        };
        const uint32_t background = picture.GetPixel(PPoint(0, 0));
        const std::vector<int> rows =
            runs([&](int y) { return picture.GetPixel(PPoint(15, y)) == view.barColour; });
        ASSERT_EQ(rows.size(), 2u) << "two rows";
        for (int length : rows) EXPECT_GE(length, 7);
        // "L" and "R" (and "dB" under them with the scale) stand apart, each whole.
        const std::vector<int> letters = runs([&](int y) {
            for (int x = 0; x < 14; ++x)
                if (picture.GetPixel(PPoint(x, y)) != background) return true;
            return false;
        });
        ASSERT_EQ(letters.size(), c.scale ? 3u : 2u);
        for (size_t i = 0; i < 2; ++i) EXPECT_GE(letters[i], 5) << "a letter whole";
        // The scale's labels only where the strip is.
        int scaleInk = 0;
        for (int y = 0; y < static_cast<int>(c.height); ++y)
            for (int x = 14; x < 200; ++x) {
                const uint32_t p = picture.GetPixel(PPoint(x, y));
                scaleInk += y >= view.MeterRect().bottom && p != background;
            }
        EXPECT_EQ(scaleInk > 0, c.scale);
    }
}

TEST_F(PeakView, FeedingNeverWaitsForDrawing) {
    // The owner feeds from its own thread while redraws run: every fed level shows up at
    // least once, and nothing blocks either side.
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        for (int i = 0; i < 2000; ++i) view_->SetPeaks(1.0f, 1.0f);
        done = true;
    });
    int redraws = 0;
    while (!done || redraws < 10) {
        view_->Render(buffer_.get());
        ++redraws;
    }
    feeder.join();
    view_->SetPeaks(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(view_->RightPeak(), 1.0f);
}

TEST_F(PeakView, OwnSizeAndHiddenMeters) {
    struct Case {
        float w, h;
        uint32_t flags;
        float prefW, prefH, minW, maxW, minH, maxH;
    };
    const Case cases[] = {
        {0, 0, UI_WILL_DRAW, 200, 18, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED},
        {300, 24, UI_WILL_DRAW, 300, 24, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED},
        {-5, 24,
         UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MAXIMUM_WIDTH |
             UI_ADJUST_MINIMUM_HEIGHT | UI_ADJUST_MAXIMUM_HEIGHT,
         200, 24, 64, 1024, 10, 32},
    };
    for (const Case& c : cases) {
        UIAudioPeakView v(c.w, c.h);
        v.SetFlags(c.flags);
        v.ComputeOwnSize();
        EXPECT_EQ(v.PrefW(), c.prefW);
        EXPECT_EQ(v.PrefH(), c.prefH);
        EXPECT_EQ(v.MinW(), c.minW);
        EXPECT_EQ(v.MaxW(), c.maxW);
        EXPECT_EQ(v.MinH(), c.minH);
        EXPECT_EQ(v.MaxH(), c.maxH);
    }
    view_->SetPeaks(1, 1);
    view_->Hide();
    view_->Render(buffer_.get());
    EXPECT_FLOAT_EQ(view_->LeftPeak(), 1.0f) << "a hidden meter neither draws nor falls";
}

TEST_F(PeakView, LevelBarRampsFromGreenThroughYellowToRed) {
    // 120 columns over -24..+6 dB: a quarter dB per column; rows of 4 pixels at y 0 and 5.
    PBufferWindow bar(PRect(0, 0, 120, 9), 4);
    DrawLevelBar(&bar, PRect(0, 0, 120, 9), -24, 6, 2.0f, 0.0f, true);
    struct Case {
        float column;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0xff00ff00},    // -24 dB
        {47, 0xff00ff00},   // -12.25 dB
        {48, 0xff00ff00},   // -12 dB: yellow starts at alpha 0
        {60, 0xff7eff00},   // -9 dB: yellow at alpha 127
        {72, 0xffffff00},   // -6 dB: yellow, red starts at alpha 0
        {95, 0xffff0c00},   // -0.25 dB: red at alpha 243
        {96, 0xffff0000},   // 0 dB
        {119, 0xffff0000},  // +5.75 dB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(bar.GetPixel(PPoint(c.column, 0)), c.colour);
        EXPECT_EQ(bar.GetPixel(PPoint(c.column, 3)), c.colour);
        if (c.column < 118) {
            EXPECT_EQ(bar.GetPixel(PPoint(c.column, 5)), 0xff000000u) << "level 0: an empty row";
        }
    }
    EXPECT_EQ(bar.GetPixel(PPoint(50, 4)), 0xff000000u) << "the line between the rows";
    EXPECT_EQ(bar.GetPixel(PPoint(118, 4)), 0xffff0000u) << "the clip strip";
    EXPECT_EQ(bar.GetPixel(PPoint(117, 4)), 0xff000000u);

    // 0 dB on the same scale lights 96 columns; an empty range or bar draws only black.
    DrawLevelBar(&bar, PRect(0, 0, 120, 9), -24, 6, 1.0f, 1.0f, false);
    EXPECT_EQ(bar.GetPixel(PPoint(95, 6)), 0xffff0c00u);
    EXPECT_EQ(bar.GetPixel(PPoint(96, 6)), 0xff000000u);
    DrawLevelBar(&bar, PRect(0, 0, 120, 9), 0, 0, 1.0f, 1.0f, false);
    EXPECT_EQ(bar.GetPixel(PPoint(10, 1)), 0xff000000u);
}

TEST_F(PeakView, AttenuationInDecibels) {
    const std::pair<float, float> cases[] = {{1.0f, 0.0f},     {0.1f, 20.0f},   {0.0001f, 80.0f},
                                             {0.00009f, 1000}, {0.0f, 1000.0f}, {-1.0f, 1000.0f},
                                             {10.0f, -20.0f}};
    for (const auto& [level, db] : cases) EXPECT_NEAR(AttenuationDb(level), db, 1e-3) << level;
}

TEST_F(PeakView, MetersAtSeveralLevelsDraw) {
    UseTheme();
    PBufferWindow picture(PRect(0, 0, 220, 240), 4);
    picture.FillRect(PRect(0, 0, 220, 240), 0, 0xff202020);
    const float levels[] = {1.0f, 0.5f, 0.1f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        UIAudioPeakView v(0, 0);
        v.SetFrame(PRect(10, 10.0f + 56 * i, 210, 60.0f + 56 * i));
        v.SetPeaks(levels[i], levels[i] / 2);
        v.Render(&picture);
    }
    SavePicture(picture, "peak-meters");
    EXPECT_EQ(picture.GetPixel(PPoint(25, 20)), 0xff00b200u);
}

}  // namespace
