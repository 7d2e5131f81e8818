// The curve renderer under the envelope editors (stretching, per-column values, rebuilds on
// a new width) and the natural envelope editor's sustain line: where it stands, what a
// press and a drag store, and the cursor over it.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/envelopes/UIGenericCurveRenderer.h"
#include "editor/curves/envelopes/UINaturalEnvelopeEditor.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/input/UICursorKinds.h"

namespace {

// Defaults of the envelope tokens, drawn without a colour manager.
constexpr uint32_t kBackground = 0xFF2E2E2E;
constexpr uint32_t kFill = 0xFF008703;
constexpr uint32_t kLine = 0xFFFF411C;

// A per-column renderer that counts its rebuilds and fills one value per column.
class CountingRenderer : public UIGenericCurveRenderer {
public:
    CountingRenderer() : UIGenericCurveRenderer(1, 0xFF000000, 0xFFFFFFFF, 0xFF00FF00) {}
    void RebuildValues(float width) override {
        ++rebuilds;
        values.FreeAll();
        for (int i = 0; i < static_cast<int>(width) - 4; ++i) values.AddItem(0.5f);
    }
    int rebuilds = 0;
};

class NaturalEnvelope : public WidgetTest {
protected:
    // An editor 104 x 46 (100 columns of curve, 40 rows of height) at the origin.
    void SetUp() override {
        WidgetTest::SetUp();
        buffer_ = std::make_unique<PBufferWindow>(PRect(0, 0, 104, 46), 4);
    }
    void TearDown() override {
        editor_.reset();  // its font goes with the font engine
        WidgetTest::TearDown();
    }
    UINaturalEnvelopeEditor* Editor(std::initializer_list<float> values) {
        editor_ = std::make_unique<UINaturalEnvelopeEditor>();
        editor_->SetFrame(PRect(0, 0, 104, 46));
        const std::vector<float> v(values);
        editor_->SetEnvelope(v.data(), static_cast<int32_t>(v.size()));
        return editor_.get();
    }
    uint32_t At(int x, int y) { return buffer_->GetPixelAt(x, y); }
    // Rows of the fill colour in column x, counted up from the bottom edge.
    int Filled(int x) {
        int h = 0;
        for (int y = 45; y >= 0 && At(x, y) == kFill; --y) ++h;
        return h;
    }
    // The window's pointer loops take the next scripted pointer state at every pause and
    // note the cursor; when the script runs out the button is released.
    void Script(HeadlessWindow& window, std::deque<PointerStep> steps) {
        steps_ = std::move(steps);
        window.SetSleepFunction([this, &window](bigtime_t us) {
            Advance(us);
            cursors_.push_back(window.CursorKind());
            if (steps_.empty()) {
                window.SetButtons(0);
                return;
            }
            window.SetPointer(steps_.front().where);
            window.SetButtons(steps_.front().buttons);
            steps_.pop_front();
        });
    }
    std::unique_ptr<PBufferWindow> buffer_;
    std::unique_ptr<UINaturalEnvelopeEditor> editor_;
    std::deque<PointerStep> steps_;
    std::vector<int32_t> cursors_;
};

TEST_F(NaturalEnvelope, ValuesStretchOverTheWidthInsideTheMargins) {
    struct Case {
        const char* name;
        std::initializer_list<float> values;
        int left, middle, right;  // fill heights at columns 2, 52 and 101
    };
    const Case cases[] = {
        {"one value draws flat", {0.5f}, 20, 20, 20},
        {"two values ramp", {0.0f, 1.0f}, 0, 40, 40},
        {"a ramp over four values", {0.0f, 0.25f, 0.5f, 1.0f}, 0, 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor(c.values)->Render(buffer_.get());
        SavePicture(*buffer_, c.name);
        EXPECT_NEAR(Filled(2), c.left, 1);
        EXPECT_NEAR(Filled(52), c.middle, 1);
        EXPECT_NEAR(Filled(101), c.right, 1);
        for (int x : {0, 1, 102, 103}) EXPECT_EQ(At(x, 44), kBackground) << "margin " << x;
    }
}

TEST_F(NaturalEnvelope, NothingButTheBackgroundWithoutValuesOrRoom) {
    Editor({})->Render(buffer_.get());
    for (int x = 0; x < 104; ++x) ASSERT_EQ(At(x, 44), kBackground) << x;

    // A frame 4 px wide draws no curve.
    Editor({1.0f, 1.0f});
    editor_->SetFrame(PRect(0, 0, 4, 46));
    editor_->Render(buffer_.get());
    for (int x = 0; x < 4; ++x) ASSERT_EQ(At(x, 44), kBackground) << x;
}

TEST_F(NaturalEnvelope, APerColumnRendererRebuildsOncePerNewWidth) {
    CountingRenderer renderer;
    struct Step {
        float width;
        int rebuilds;
    };
    const Step steps[] = {{50, 1}, {50, 1}, {80, 2}, {80, 2}, {50, 3}, {50, 3}};
    for (const Step& s : steps) {
        renderer.SetFrame(PRect(0, 0, s.width, 46));
        renderer.Render(buffer_.get());
        EXPECT_EQ(renderer.rebuilds, s.rebuilds) << s.width;
        EXPECT_EQ(renderer.Values().Count(), static_cast<int>(s.width) - 4);
    }
    // One value per column from column 2: at 0.5 of 40 rows.
    EXPECT_EQ(At(2, 45), 0xFF00FF00u);
    EXPECT_EQ(At(2, 45 - 21), 0xFF000000u);
}

TEST_F(NaturalEnvelope, TheSustainLineStandsAtItsPositionClampedIntoTheFrame) {
    // Ten values of 10 ms each over 100 columns: one ms per 1 px.
    struct Case {
        float sustain;
        int x;  // the line covers [x - 1, x + 1)
    };
    const Case cases[] = {{0, 2}, {50, 52}, {100, 102}, {500, 102}, {-30, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sustain);
        Editor({0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.9f, 0.7f, 0.5f, 0.3f, 0.1f});
        float sustain = c.sustain;
        editor_->SetSustain(&sustain, 10);
        editor_->Render(buffer_.get());
        EXPECT_EQ(At(c.x - 1, 44), kLine);
        EXPECT_EQ(At(c.x, 44), kLine);
        EXPECT_NE(At(c.x - 2, 44), kLine);
        EXPECT_EQ(At(c.x - 1, 5), kBackground) << "the line starts 6 px below the top";
    }
    // The label sits to the right of the line, reading downwards: taller than wide.
    EXPECT_GT(editor_->Label().height, editor_->Label().width);
    SavePicture(*buffer_, "natural_envelope");
}

TEST_F(NaturalEnvelope, APressAndADragStoreThePointersUnclampedPosition) {
    HeadlessWindow& window = Window(200, 60);
    float sustain = 500;  // beyond the 100 ms envelope: the line stands at the right edge
    UINaturalEnvelopeEditor* editor = Place(new UINaturalEnvelopeEditor, PRect(0, 0, 104, 46));
    const float values[10] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.9f, 0.7f, 0.5f, 0.3f, 0.1f};
    editor->SetEnvelope(values, 10);
    editor->SetSustain(&sustain, 10);
    EXPECT_FLOAT_EQ(editor->SustainX(), 102);

    // A click on the line stores the position under the pointer, not the one drawn.
    Script(window, {});
    editor->MouseDown(PPoint(102, 20), 1, 1, 0);
    EXPECT_FLOAT_EQ(sustain, 100);

    // A drag follows the pointer, past the frame as well.
    window.SetPointer(PPoint(30, 20));
    window.SetButtons(1);
    Script(window, {{PPoint(40, 20), 1}, {PPoint(42, 20), 1}, {PPoint(150, 30), 1}});
    editor->MouseDown(PPoint(30, 20), 1, 1, 0);
    EXPECT_FLOAT_EQ(sustain, 148) << "(150 - 2) / 100 x 10 x 10";
    ASSERT_FALSE(cursors_.empty());
    EXPECT_EQ(cursors_.back(), UI_CURSOR_RESIZE_HORIZONTAL) << "while dragging";
    EXPECT_EQ(window.CursorKind(), UI_CURSOR_ARROW) << "restored after the drag";

    // Without a sustain position presses change nothing.
    editor->SetSustain(nullptr, 10);
    editor->MouseDown(PPoint(60, 20), 1, 1, 0);
    EXPECT_FLOAT_EQ(sustain, 148);
}

TEST_F(NaturalEnvelope, TheCursorTurnsHorizontalWithinTheGrabDistance) {
    HeadlessWindow& window = Window(200, 60);
    float sustain = 50;
    UINaturalEnvelopeEditor* editor = Place(new UINaturalEnvelopeEditor, PRect(0, 0, 104, 46));
    const float values[10] = {};
    editor->SetEnvelope(values, 10);
    editor->SetSustain(&sustain, 10);  // the line at x = 52
    struct Case {
        float x;
        bool over;
    };
    for (const Case c : {Case{52, true}, Case{46, true}, Case{58, true}, Case{45.5f, false},
                         Case{59, false}, Case{10, false}}) {
        SCOPED_TRACE(c.x);
        editor->MouseMoved(PPoint(c.x, 20), UI_TRANSIT_INSIDE, nullptr);
        EXPECT_EQ(editor->OverLine(), c.over);
        EXPECT_EQ(window.CursorKind(), c.over ? UI_CURSOR_RESIZE_HORIZONTAL : UI_CURSOR_ARROW);
    }
    // New values clear the hover state.
    editor->MouseMoved(PPoint(52, 20), UI_TRANSIT_INSIDE, nullptr);
    editor->SetEnvelope(values, 5);
    EXPECT_FALSE(editor->OverLine());
    EXPECT_EQ(editor->Values().Count(), 5);
}

}  // namespace
