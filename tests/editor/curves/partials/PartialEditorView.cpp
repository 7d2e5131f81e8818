// The partial editor's view: the axis maximum, the coordinate mappings in linear and
// decibel display, the hit test, hovering, the ruler link, and what it draws (bars, the
// waveform preview and the value labels by height).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/pixels/ColorBlend.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/Partials.h"
#include "tests/editor/curves/PreviewLine.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/input/UICursorKinds.h"

namespace {

constexpr uint32_t kBackground = 0xFF2E2E2E;
constexpr uint32_t kUnselected = 0xFF00FFFF;
constexpr uint32_t kSelected = 0xFFFFA959;

struct Partial {
    float frequency, amplitude;
    bool selected = false;
    bool generated = false;
};

class PartialEditorView : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UseTheme();
        SetSpectrumDisplayOptions(SpectrumDisplayOptions());
        source_ = new SourcePartials();
    }
    void TearDown() override {
        WidgetTest::TearDown();
        source_->Release();
        SetSpectrumDisplayOptions(SpectrumDisplayOptions());
    }
    // The editor over a 400-pixel wide frame of the height, showing the partials.
    UIPartialEditor* Show(std::vector<Partial> partials, float height = 120) {
        Partials& set = source_->ownPartials;
        set.Clear();
        for (const Partial& p : partials)
            set.AddPartial(p.frequency, p.amplitude, 0, p.generated ? 1 : 0, false,
                           p.selected ? 1 : 0);
        Window(420, static_cast<int32_t>(height) + 40);
        editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 10 + height));
        editor_->SetModule(ModuleHandle(source_, nullptr), true);
        return editor_;
    }
    float Bottom() const { return editor_->Frame().bottom; }

    SourcePartials* source_ = nullptr;
    UIPartialEditor* editor_ = nullptr;
};

TEST_F(PartialEditorView, TheAxisEndsAtTheHighestPartialRoundedUp) {
    const struct {
        std::vector<Partial> partials;
        float fixed;
        float expected;
    } cases[] = {
        {{}, 0, 10},        {{{3.2f, 1}}, 0, 10}, {{{1, 1}, {12.3f, 0.5f}}, 0, 13},
        {{{16, 1}}, 0, 16}, {{{16, 1}}, 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Show(c.partials);
        editor_->SetValueRange(0, c.fixed);
        EXPECT_EQ(editor_->GetMaxFrequency(), c.expected);
        EXPECT_EQ(editor_->GetValueMaximum(), c.fixed != 0 ? c.fixed : c.expected);
    }
    UIPartialEditor alone;
    EXPECT_EQ(alone.GetMaxFrequency(), 1) << "no module";
    EXPECT_EQ(alone.AmplitudeScale().reference, 1);
}

TEST_F(PartialEditorView, CoordinatesFollowTheKindAndTheVisiblePart) {
    Show({{20, 1}});  // a 0..20 axis over 400 pixels
    EXPECT_FLOAT_EQ(editor_->FrequencyToFraction(5), 0.25f);
    EXPECT_FLOAT_EQ(editor_->PositionToFrequency(0.5f), 10);
    EXPECT_FLOAT_EQ(editor_->XToPosition(100, -1, -1, true), 0.25f);
    EXPECT_FLOAT_EQ(editor_->XToPosition(800, -1, -1, true), 1) << "clamped";
    EXPECT_FLOAT_EQ(editor_->XToPosition(800, -1, -1, false), 2);
    editor_->SetVisibleRange(0.25f, 0.5f, false);
    EXPECT_FLOAT_EQ(editor_->FrequencyToFraction(7.5f), 0.5f);
    EXPECT_FLOAT_EQ(editor_->XToPosition(200, -1, -1, true), 0.375f);

    editor_->SetVisibleRange(0, 1, false);
    editor_->SetScaleKind(FS_LOG10);
    EXPECT_NEAR(editor_->PositionToFrequency(1), 20, 1e-4);
    EXPECT_NEAR(editor_->PositionToFrequency(0.5f), std::sqrt(20.0f), 1e-4);
    editor_->SetScaleKind(FS_LOG2_A_OCTAVE);
    EXPECT_NEAR(editor_->FrequencyToFraction(std::sqrt(20.0f)), 0.5f, 1e-5);
    editor_->SetScaleKind(FS_OCTAVE_SEMITONES);
    EXPECT_EQ(editor_->PositionToFrequency(0.5f), 0) << "not a frequency axis";
}

TEST_F(PartialEditorView, HeightsInDecibelAndLinearDisplay) {
    Show({{1, 1}, {2, 0.5f}}, 120);
    // Decibels, 60 down to the bottom: the loudest partial fills the height less 2 pixels.
    const struct {
        float amplitude, height;
    } decibels[] = {{1, 118}, {0.1f, 118 - 118.0f / 3}, {0.001f, 0}, {0.0005f, 0}, {0, 0}};
    for (const auto& c : decibels) {
        SCOPED_TRACE(c.amplitude);
        EXPECT_NEAR(editor_->AmplitudeToHeight(c.amplitude), c.height, 1e-3);
    }
    EXPECT_NEAR(editor_->HeightToAmplitude(118), 1, 1e-5);
    EXPECT_NEAR(editor_->HeightToAmplitude(59), std::pow(10.0f, -1.5f), 1e-5);

    SpectrumDisplayOptions linear;
    linear.useDecibels = false;
    SetSpectrumDisplayOptions(linear);
    EXPECT_FLOAT_EQ(editor_->AmplitudeToHeight(0.5f), 59);
    EXPECT_FLOAT_EQ(editor_->HeightToAmplitude(59), 0.5f);
    EXPECT_FLOAT_EQ(editor_->PhaseToHeight(180), 59);
    EXPECT_FLOAT_EQ(editor_->HeightToPhase(59), 180);

    SpectrumDisplayOptions odd;
    odd.decibelRange = 0;
    SetSpectrumDisplayOptions(odd);
    EXPECT_EQ(GetSpectrumDisplayOptions().decibelRange, 60) << "no range of 0 dB";
}

TEST_F(PartialEditorView, AHitBetweenTwoBarsTakesTheLowerFrequency) {
    // Bars at x = 100 and 104 (5 and 5.2 on a 0..20 axis); a generated one at 10.
    Show({{5, 1}, {5.2f, 1}, {10, 1, false, true}, {20, 0.01f}});
    const float y = Bottom() - 10;
    const struct {
        float x, y;
        int32_t index, kind;
    } cases[] = {
        {102.5f, y, 0, UIPartialEditor::kHitBar},  // 1.5 pixels from either bar
        {102.6f, y, 1, UIPartialEditor::kHitBar},
        {100.5f, y, 0, UIPartialEditor::kHitBar},
        {96, y, 0, UIPartialEditor::kHitBar},  // 4 pixels off still counts
        {95.9f, y, -1, UIPartialEditor::kHitNone},
        {200, y, -1, UIPartialEditor::kHitNone},  // the generated partial is not there
        {100.5f, Bottom() - 118, 0, UIPartialEditor::kHitTop},
        {100.5f, Bottom() - 112, 0, UIPartialEditor::kHitBar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        int32_t kind = -5;
        EXPECT_EQ(editor_->HitTest(PPoint(c.x, c.y), &kind), c.index);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(PartialEditorView, HoverAndCursorFollowThePointer) {
    // Bars at x = 100 (full height) and 200 (-6 dB) on a 0..20 axis.
    Show({{5, 1}, {10, 0.5f}, {20, 0.0001f}});
    const float top = Bottom() - 118;  // the top of the loudest bar
    const struct {
        PPoint where;
        UITransitMode transit;
        int32_t hover, cursor;
        bool labels;
    } moves[] = {
        {PPoint(300, top + 40), UI_TRANSIT_ENTERED, -1, UI_CURSOR_ARROW, false},
        {PPoint(100, top + 60), UI_TRANSIT_INSIDE, 0, UI_CURSOR_RESIZE_HORIZONTAL, false},
        {PPoint(100, top + 1), UI_TRANSIT_INSIDE, 0, UI_CURSOR_MOVE, false},
        {PPoint(5, top + 60), UI_TRANSIT_INSIDE, 0, UI_CURSOR_MOVE, true},
        {PPoint(200, Bottom() - 2), UI_TRANSIT_INSIDE, 1, UI_CURSOR_RESIZE_HORIZONTAL, false},
        {PPoint(398, Bottom() + 2), UI_TRANSIT_INSIDE, -1, UI_CURSOR_RESIZE_HORIZONTAL, false},
        {PPoint(200, Bottom() + 2), UI_TRANSIT_INSIDE, -1, UI_CURSOR_ARROW, false},
        {PPoint(300, top + 40), UI_TRANSIT_EXITED, -1, UI_CURSOR_ARROW, false},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.where.x << ", " << m.where.y);
        editor_->MouseMoved(m.where, m.transit, nullptr);
        EXPECT_EQ(editor_->HoverIndex(), m.hover);
        EXPECT_EQ(editor_->CursorKind(), m.cursor);
        EXPECT_EQ(editor_->LabelStripHovered(), m.labels);
    }
    editor_->SetFrequencyLocked(true);
    editor_->MouseMoved(PPoint(100, top + 60), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(editor_->CursorKind(), UI_CURSOR_RESIZE_VERTICAL) << "locked: only up and down";
}

TEST_F(PartialEditorView, TheRulerDrivesTheEditorAndLearnsItsMaximum) {
    Show({{1, 1}, {23.4f, 0.5f}});
    FrequencyScale* scale = Place(new FrequencyScale(1, FS_PARTIAL_FREQUENCY, editor_),
                                  PRect(0, Bottom(), 400, Bottom() + 16));
    editor_->SetScale(scale);
    editor_->RefreshMaxFrequency();
    EXPECT_EQ(scale->maximum, 24);
    scale->SetVisibleRange(0.25f, 0.5f, false);
    EXPECT_EQ(editor_->visibleLow, 0.25f);
    EXPECT_EQ(editor_->visibleHigh, 0.5f);
    scale->kind = FS_LINEAR;
    scale->MouseDown(PPoint(10, Bottom() + 5), 2, 1, 0);
    EXPECT_EQ(editor_->scaleKind, FS_LOG10);
    EXPECT_EQ(editor_->visibleLow, 0);
    EXPECT_EQ(editor_->visibleHigh, 1);
}

TEST_F(PartialEditorView, APartialOnTheVisibleHighEndIsDrawnInTheLastColumn) {
    const struct {
        float low, high;
        float frequency;
    } cases[] = {{0, 1, 20}, {0, 0.5f, 10}, {0.25f, 0.75f, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        Show({{5, 1}, {c.frequency, 1}, {20, 1}});
        editor_->SetVisibleRange(c.low, c.high, false);
        Redraw();
        const float y = Bottom() - 20;
        EXPECT_EQ(Pixel(399, y), kUnselected) << "the bar";
        EXPECT_EQ(Pixel(398, y), kBackground) << "the background beside it";
        int32_t kind = 0;
        EXPECT_EQ(editor_->HitTest(PPoint(399, y), &kind), 1) << "and it is hit there";
    }
}

TEST_F(PartialEditorView, BarsShowSelectionHoverAndQuietPartials) {
    // 0..20: x = 20 per harmonic. Partial 3 lies 60 dB below the loudest.
    Show({{2, 1}, {4, 0.5f, true}, {6, 0.001f}, {8, 1, false, true}, {20, 0.0001f}}, 120);
    editor_->MouseMoved(PPoint(80, Bottom() - 10), UI_TRANSIT_ENTERED, nullptr);
    ASSERT_EQ(editor_->HoverIndex(), 1);
    Redraw();
    SavePicture(*static_cast<HeadlessWindow*>(Root()->Window())->Bitmap(), "partial-editor-bars");
    const float b = Bottom();
    EXPECT_EQ(Pixel(40, b - 1), kUnselected);
    EXPECT_EQ(Pixel(40, b - 118), kUnselected) << "the loudest partial fills the height";
    const uint32_t hovered = BlendColor(kSelected, 0x60FFFFFF);
    EXPECT_EQ(Pixel(80, b - 1), hovered) << "selected and hovered";
    EXPECT_NE(Pixel(79, b - 1), kBackground) << "the halo";
    EXPECT_EQ(Pixel(120, b - 1), kUnselected) << "a bar of height 0 is one pixel high";
    EXPECT_EQ(Pixel(120, b - 2), kBackground);
    EXPECT_EQ(Pixel(160, b - 1), kBackground) << "generated partials are not drawn";
}

// Pixels in the column that are not the background, outside the rows given.
int Marks(float x, float top, float bottom, std::vector<float> skip, uint32_t background,
          const std::function<uint32_t(float, float)>& pixel) {
    int marks = 0;
    for (float y = top; y < bottom; ++y) {
        bool skipped = false;
        for (float s : skip) skipped = skipped || std::fabs(y - s) <= 1;
        if (!skipped && pixel(x, y) != background) ++marks;
    }
    return marks;
}

TEST_F(PartialEditorView, WaveformAndLabelsNeedHeight) {
    const auto pixel = [this](float x, float y) { return Pixel(x, y); };
    const struct {
        float height;
        bool waveform, labels;
    } cases[] = {{44, false, false}, {45, true, false}, {59, true, false}, {60, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Show({}, c.height);  // no partials: the preview is a flat line at a quarter height
        Redraw();
        const PRect f = editor_->Frame();
        const float line = std::floor(f.top + c.height * 0.25f);
        EXPECT_EQ(Pixel(200, line) != kBackground, c.waveform);
        EXPECT_EQ(Marks(3, f.top, f.bottom, {line}, kBackground, pixel) > 0, c.labels);
    }
    // Phase labels go to their painter at any height, which writes them from 61 pixels.
    Show({}, 40);
    editor_->SetDisplayMode(1);
    Redraw();
    const PRect f = editor_->Frame();
    EXPECT_GT(Marks(60, f.top, f.bottom, {}, kBackground, pixel), 0) << "grid lines";
}

// The preview's line starts right of the widest value label, in each kind of labels, so
// that it never crosses their texts.
TEST_F(PartialEditorView, ThePreviewKeepsClearOfTheValueLabels) {
    const auto pixel = [this](float x, float y) { return Pixel(x, y); };
    const struct {
        int32_t mode;
        bool degrees;
        std::initializer_list<const char*> labels;
    } cases[] = {
        {0, false, {"0 dB", "-20", "-40", "-60"}},
        {1, false, {"0", "π/2", "π", "3π/2", "2π"}},
        {1, true, {"0°", "90°", "180°", "270°", "360°"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.degrees);
        SpectrumDisplayOptions options;
        options.useDegrees = c.degrees;
        SetSpectrumDisplayOptions(options);
        Show({}, 160);  // no partials: the preview is a flat line at a quarter height
        editor_->SetDisplayMode(c.mode);
        Redraw();
        const PRect f = editor_->Frame();
        const float start = PreviewLineStart(f, f.left + 200, std::floor(f.top + 40), pixel);
        const float widest = WidestLabelText(c.labels);
        EXPECT_GE(start, f.left + widest) << "the line crosses a label";
        EXPECT_LE(start, f.left + widest + 8) << "the line leaves more room than the labels";
    }
}

// The decibel labels stay whole over the bars: loud partials a pixel apart under the label
// column (the fundamental's bar stands there at the usual zoom) leave every pixel of the
// labels' texts as it is without partials, the minus signs too. With VORL_PICTURE_DIR set, a
// picture ("partial-editor-labels-over-bars").
TEST_F(PartialEditorView, TheDecibelLabelsStayWholeOverTheBars) {
    const float height = 160;
    Show({}, height);
    Redraw();
    const PRect f = editor_->Frame();
    const float widest = WidestLabelText({"0 dB", "-20", "-40", "-60"});
    const auto column = static_cast<size_t>(widest);
    // The texts' pixels; a label's tick (the row above it, eight pixels of one blended
    // colour from the left edge) lies over a bar as a tick does.
    std::vector<std::vector<uint32_t>> alone;
    int32_t written = 0;
    for (float y = f.top; y < f.bottom; ++y) {
        std::vector<uint32_t>& row = alone.emplace_back();
        for (float x = f.left; x < f.left + widest; ++x) row.push_back(Pixel(x, y));
        const bool tick = std::all_of(row.begin(), row.begin() + 8, [&row](uint32_t p) {
            return p == row[0] && p != kBackground;
        });
        if (tick) row.assign(column, kBackground);
        written += static_cast<int32_t>(
            std::count_if(row.begin(), row.end(), [](uint32_t p) { return p != kBackground; }));
    }
    ASSERT_GT(written, 40) << "the labels write their texts";
    // 0..20 over 400 pixels: x = 20 per harmonic, a bar on every pixel of the column.
    std::vector<Partial> bars;
    for (int32_t x = 1; x <= static_cast<int32_t>(widest) + 2; ++x) bars.push_back({x / 20.0f, 1});
    bars.push_back({20, 1});
    Show(bars, height);
    Redraw();
    SavePicture(*static_cast<HeadlessWindow*>(Root()->Window())->Bitmap(),
                "partial-editor-labels-over-bars");
    EXPECT_EQ(Pixel(f.left + widest + 1, f.bottom - 1), kUnselected) << "the bars are drawn";
    int32_t changed = 0;
    for (size_t y = 0; y < alone.size(); ++y)
        for (size_t x = 0; x < column; ++x)
            if (alone[y][x] != kBackground && Pixel(f.left + x, f.top + y) != alone[y][x])
                ++changed;
    EXPECT_EQ(changed, 0) << "pixels of the labels' texts drawn over";
}

TEST_F(PartialEditorView, ThePreviewIsTheRenderedWaveOfThePartials) {
    Show({{1, 1}}, 160);
    Redraw();
    ASSERT_TRUE(editor_->WaveformValid());
    // One sine partial at 220 Hz, 44100 Hz: a period of about 200 samples, gain 1.
    float peak = 0;
    for (float s : editor_->Waveform()) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 1, 0.02);
    EXPECT_NEAR(editor_->Waveform()[50], 1, 0.02) << "a quarter period in";
    SavePicture(*static_cast<HeadlessWindow*>(Root()->Window())->Bitmap(),
                "partial-editor-preview");
}

}  // namespace
