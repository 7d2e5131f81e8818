// Drawing partial values with the pencil: freehand, straight lines, turning back, only the
// selection, phases, the bottom edge in linear and decibel display, the stroke on screen,
// and strokes while the sound renders on its own thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/curves/partials/PartialEditorKit.h"
#include "tests/engine/SoundRig.h"

namespace {

constexpr uint32_t kStrokeColour = 0xFFFF8080;

// Blending an opaque colour may be one step off in a channel.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 1 || d < -1) return false;
    }
    return true;
}

class PartialEditorPencil : public PartialEditorKit {
protected:
    // Draws from the press through the points; the visible stroke is recorded at every
    // pause.
    void Draw(PPoint press, std::deque<PPoint> moves, int modifiers = 0) {
        editor_->SetToolMode(1);
        during_ = [this] {
            shown_.assign(editor_->Stroke().begin(), editor_->Stroke().end());
            active_ = editor_->StrokeActive();
        };
        Press(press, 1, 1, modifiers, std::move(moves));
        during_ = nullptr;
    }
    // The amplitude of h pixels in linear display with a loudest amplitude of 1.
    static float A(float h) { return h / 118; }

    std::vector<PPoint> shown_;
    bool active_ = false;
};

TEST_F(PartialEditorPencil, StrokesSetThePartialsUnderThem) {
    const float B = 130;
    const struct {
        const char* what;
        int modifiers;
        PPoint press;
        std::deque<PPoint> moves;
        // The amplitudes of the partials at 2, 4, ... 16 afterwards.
        std::vector<float> amplitudes;
        std::vector<PPoint> stroke;
    } cases[] = {
        {"freehand rising",
         0,
         {X(4), B - 20},
         {{X(12), B - 100}},
         {0.1f, A(20), A(40), A(60), A(80), A(100), 0.1f, 0.1f},
         {{X(4), B - 20}, {X(12), B - 100}}},
        {"freehand leftwards",
         0,
         {X(12), B - 100},
         {{X(4), B - 20}},
         {0.1f, A(20), A(40), A(60), A(80), A(100), 0.1f, 0.1f},
         {{X(12), B - 100}, {X(4), B - 20}}},
        // The shorter line leaves what the longer one set beyond it.
        {"line mode",
         kShift,
         {X(2), B - 100},
         {{X(14), B - 100}, {X(6), B - 20}},
         {A(100), A(60), A(20), A(100), A(100), A(100), A(100), 0.1f},
         {{X(2), B - 100}, {X(6), B - 20}}},
        // The way back overwrites what the way out set; the line starts at the turn.
        {"turning back",
         0,
         {X(2), B - 20},
         {{X(10), B - 20}, {X(6), B - 100}},
         {A(20), A(20), A(100), A(60), A(20), 0.1f, 0.1f, 0.1f},
         {{X(10), B - 20}, {X(6), B - 100}}},
        {"Alt: only the selection",
         kAlt,
         {X(2), B - 59},
         {{X(12), B - 59}},
         {0.1f, 0.1f, 0.5f, 0.1f, 0.5f, 0.1f, 0.1f, 0.1f},
         {{X(2), B - 59}, {X(12), B - 59}}},
        // Beyond the frame the pointer is held on its edges.
        {"clamped into the frame",
         0,
         {X(14), B - 59},
         {{X(18), B + 40}, {X(18), -50}},
         {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, A(59), A(29.5f)},
         {{X(14), B - 59}, {X(18), B}, {X(18), 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Generated partials (at 7) are the noise generator's: the pencil leaves them.
        Show({{2, 0.1f},
              {4, 0.1f},
              {6, 0.1f, true},
              {7, 0.1f, false, true},
              {8, 0.1f},
              {10, 0.1f, true},
              {12, 0.1f},
              {14, 0.1f},
              {16, 0.1f},
              {20, 1}});
        Draw(c.press, c.moves, c.modifiers);
        std::vector<float> got = Amplitudes();
        EXPECT_EQ(got[3], 0.1f) << "the generated partial";
        EXPECT_EQ(got[9], 1) << "the partial beyond the stroke";
        got.erase(got.begin() + 9);
        got.erase(got.begin() + 3);
        ASSERT_EQ(got.size(), c.amplitudes.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.amplitudes[i], 1e-5) << "partial " << i;
        EXPECT_TRUE(active_) << "the stroke is shown while the button is held";
        ASSERT_EQ(shown_.size(), c.stroke.size());
        for (size_t i = 0; i < shown_.size(); ++i) {
            EXPECT_EQ(shown_[i].x, c.stroke[i].x) << "point " << i;
            EXPECT_EQ(shown_[i].y, c.stroke[i].y) << "point " << i;
        }
        EXPECT_FALSE(editor_->StrokeActive());
        EXPECT_FALSE(editor_->WaveformValid());
    }
}

TEST_F(PartialEditorPencil, AVerticalStrokeChangesOnlyThatFrequency) {
    const float B = 130;
    Show({{5, 0.2f}, {10, 0.2f}, {10.05f, 0.2f}, {15, 0.2f}, {20, 1}});
    // A step straight up or down has no width: the partial takes the height the step
    // starts from.
    Draw({X(10), B - 59}, {{X(10), B - 30}, {X(10), B - 90}});
    EXPECT_NEAR(GetAmplitude(Set(), 1), A(30), 1e-6);
    EXPECT_EQ(Amplitudes(), (std::vector<float>{0.2f, GetAmplitude(Set(), 1), 0.2f, 0.2f, 1}));
}

TEST_F(PartialEditorPencil, PhasesTakeTheStrokesDegrees) {
    const float B = 130;
    Show({{2, 0.5f}, {4, 0.5f}, {6, 0.5f}, {8, 0.5f}, {10, 0.5f}, {20, 1}});
    editor_->SetDisplayMode(1);
    Draw({X(4), B - 59}, {{X(8), B - 88.5f}});
    const float degrees[] = {0, 180, 225, 270, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(GetPhaseDegrees(Set(), i), degrees[i], 1e-3) << "partial " << i;
    EXPECT_EQ(GetAmplitude(Set(), 1), 0.5f) << "amplitudes stay";
}

TEST_F(PartialEditorPencil, TheBottomEdgeSilencesDownToTheDecibelFloor) {
    const struct {
        bool decibels;
        int range;
        float amplitude;
    } cases[] = {
        {false, 60, 0},
        {true, 60, 1e-3f},
        {true, 80, 1e-4f},
        // -100 dB is the floor of the conversion: nothing is left.
        {true, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.decibels ? "dB, range " : "linear, range ") << c.range);
        SpectrumDisplayOptions options;
        options.useDecibels = c.decibels;
        options.decibelRange = c.range;
        SetSpectrumDisplayOptions(options);
        Show({{4, 0.5f}, {6, 0.25f}, {20, 1}});
        // In from the frame (a press below it would be the zoom strip's), then along the
        // bottom edge.
        Draw({X(3), Bottom() - 1}, {{X(3), Bottom() + 30}, {X(8), Bottom() + 30}});
        EXPECT_NEAR(GetAmplitude(Set(), 0), c.amplitude, c.amplitude * 1e-4f);
        EXPECT_NEAR(GetAmplitude(Set(), 1), c.amplitude, c.amplitude * 1e-4f);
        EXPECT_EQ(GetAmplitude(Set(), 2), 1);
    }
}

TEST_F(PartialEditorPencil, TheStrokeIsDrawnOverThePartials) {
    const float B = 130;
    Show({{5, 1}, {10, 1}, {20, 1}});
    std::vector<uint32_t> during;
    editor_->SetToolMode(1);
    during_ = [&] {
        Redraw();
        during.push_back(Pixel(X(10), B - 59));
    };
    // Across the bar at 10, whose colour would show there without the stroke.
    Press({X(8), B - 59}, 1, 1, 0, {{X(12), B - 59}});
    during_ = nullptr;
    ASSERT_GE(during.size(), 2u);
    EXPECT_FALSE(Near(during.front(), kStrokeColour)) << "before the first move: the bar";
    EXPECT_TRUE(Near(during.back(), kStrokeColour)) << std::hex << during.back();
    Redraw();
    EXPECT_FALSE(Near(Pixel(X(10), B - 59), kStrokeColour)) << "gone after the release";
    EXPECT_EQ(Pixel(X(10), B - 59), Pixel(X(10), B - 30)) << "the bar, which the stroke set";
}

TEST_F(PartialEditorPencil, StrokesWhileTheSoundRenders) {
    SoundRig rig;
    auto* source = new SourcePartials();
    source->ownPartials.Clear();
    for (int h = 1; h <= 16; ++h) source->ownPartials.AddPartial(static_cast<float>(h), 0.1f, 0);
    source->ownPartials.UpdateGain();
    source->ReanalyzeBreakpoints(true);
    rig.Chain({source});
    Window(420, 160).SetSleepFunction([this](bigtime_t us) { Step(us); });
    editor_ = Place(new UIPartialEditor(), PRect(0, 10, 400, 130));
    editor_->SetModule(ModuleHandle(source, &rig.sound->Mutex()), true);
    editor_->SetToolMode(1);

    // The voice takes its set in its first block, before the edits begin.
    RenderingSoundRig rendering(rig);
    for (int round = 0; round < 20; ++round) {
        const float y = Bottom() - static_cast<float>(10 + 4 * round);
        Press({20, y}, 1, 1, 0, {{200, y}, {390, Bottom() - 60}, {100, y}});
    }
    rendering.Stop();
    EXPECT_GT(rendering.Played(), 0) << "the voice played the partials";
    EXPECT_EQ(source->ownPartials.GetCount(), 16);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(GetAmplitude(source->ownPartials, i)));
    // The sound, and with it the module, goes before the window.
    ASSERT_TRUE(Win().LockWindow());
    Root()->RemoveChild(editor_, false);
    Win().UnlockWindow();
}

}  // namespace
