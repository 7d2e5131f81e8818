// The noise editor's view: the axis maximum, the amplitude axis fitted to the loudest
// section, the ruler link, the hover cursor, drops, a timeline breakpoint shown, and what
// it draws (fills, outlines, the partial-count labels only over fills taller than 20 pixels,
// shortened to the fill's end and kept apart, the preview and the value labels by height).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/pixels/ColorBlend.h"
#include "editor/curves/noise/SectionLabels.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "tests/editor/curves/PreviewLine.h"
#include "tests/editor/curves/noise/NoiseEditorKit.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/input/UICursorKinds.h"

namespace {

// Opaque colours as the bitmap holds them, alpha in the top byte. The curves' outlines use the two
// section colours as they are; the fills use them with alpha 0x60 over the background, which the
// tests recompute with BlendColor.
constexpr uint32_t kBackground = 0xFF2E2E2E;
constexpr uint32_t kUnselected = 0xFF00FFFF;
constexpr uint32_t kSelected = 0xFFFFA959;

// Checks the view in two ways: by asking the editor for its axis, scale, cursor and sections, and
// by drawing it and reading pixels back. The pixel tests pick places where just one thing can be
// drawn, so a differing colour identifies it.
class NoiseEditorView : public NoiseEditorTest {
protected:
    // Pixels in the rectangle that are neither the background nor the colour.
    int Others(PRect r, uint32_t colour) {
        // The right and bottom edges are left out, so neighbouring rectangles share no pixels.
        int n = 0;
        for (float y = r.top; y < r.bottom; ++y)
            for (float x = r.left; x < r.right; ++x) {
                const uint32_t p = Pixel(x, y);
                if (p != kBackground && p != colour) ++n;
            }
        return n;
    }
    // Each channel within a few steps (lines are drawn anti-aliased).
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8) {
            // Both channels become int before the subtraction; as unsigned values a small negative
            // difference would wrap to a huge one.
            const int d =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d < -8 || d > 8) return false;
        }
        return true;
    }
};

TEST_F(NoiseEditorView, TheAxisEndsAtTheHighestSectionOrPartialRoundedUp) {
    // A fixed maximum of 0 means that the axis is worked out from the content, with 10 Hz as its
    // least value: 3.2 still gives 10, and 123.4 is rounded up to 124. With sections up to 200 Hz
    // the result is 201, because a generated partial lies slightly above the end and is rounded up
    // too. A fixed maximum of 1000 wins over both.
    const struct {
        std::vector<Band> bands;
        float fixed, expected;
    } cases[] = {
        {{}, 0, 10},
        {{{1, 3.2f, 1}}, 0, 10},
        {{{100, 123.4f, 1}}, 0, 124},
        {{{100, 200, 1}, {20, 50, 1}}, 0, 201},  // a generated partial past the end
        {{{100, 200, 1}}, 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Show(c.bands);
        // Set after Show and followed by a refresh, since assigning the field does not recompute
        // the axis by itself.
        editor_->fixedMaximum = c.fixed;
        editor_->RefreshMaxFrequency();
        EXPECT_EQ(editor_->MaxFrequency(), c.expected);
        EXPECT_EQ(editor_->GetValueMaximum(), c.expected);
    }
    UINoiseEditor alone;
    EXPECT_EQ(alone.MaxFrequency(), 1) << "without a module";
}

TEST_F(NoiseEditorView, TheAmplitudeAxisFitsTheLoudestSection) {
    const struct {
        std::vector<Band> bands;
        // The axis top does not go below 1, so a section of 0.2 leaves it there, while 2.5 raises
        // it. The 120-pixel frame gives 118 pixels to the top amplitude, hence 118 / 2.5 = 47.2
        // pixels per unit in the last case.
        float top;
    } cases[] = {{{}, 1}, {{{10, 20, 0.2f}}, 1}, {{{10, 20, 0.2f}, {30, 40, 2.5f}}, 2.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        Show(c.bands);
        EXPECT_FLOAT_EQ(editor_->AmplitudeScale().reference, c.top);
        EXPECT_FLOAT_EQ(editor_->AmplitudeScale().pixelsPerAmplitude, 118 / c.top);
    }
    // A frame one pixel high has no room left for the curve. The scale then counts with 10 pixels,
    // so it stays positive and can still be divided by; the top is still 2.5 from the last case,
    // which gives 4.
    editor_->SetFrame(PRect(0, 10, 400, 11));
    editor_->UpdateAmplitudeScale();
    EXPECT_FLOAT_EQ(editor_->AmplitudeScale().pixelsPerAmplitude, 10 / 2.5f)
        << "no height: 10 pixels";
}

TEST_F(NoiseEditorView, TheRulerFollowsTheMaximum) {
    Show({{100, 200, 1}});
    // Back to the computed axis, so that the refresh has a new value, 201, to pass on to the
    // ruler.
    editor_->fixedMaximum = 0;
    auto* scale = Place(new FrequencyScale(0, FS_LINEAR, editor_), PRect(0, 130, 400, 150));
    editor_->SetFrequencyScale(scale);
    editor_->RefreshMaxFrequency();
    EXPECT_EQ(scale->maximum, 201);
}

TEST_F(NoiseEditorView, SectionsDrawAsFilledCurvesWithOutlines) {
    Show({{100, 200, 0.5f}, {250, 350, 0.5f, true}});
    Redraw();
    const float b = Bottom();
    // Drops the colour's alpha byte and puts 0x60 in its place, then blends it over the background
    // as the editor does for a fill.
    const uint32_t fill = BlendColor(kBackground, (kUnselected & 0xFFFFFF) | 0x60000000);
    const uint32_t fillSelected = BlendColor(kBackground, (kSelected & 0xFFFFFF) | 0x60000000);
    // Amplitude 0.5 is 59 pixels tall, so 40 pixels up is inside the fill and 65 is above the
    // curve. Fills are compared exactly; the outline at 59 is anti-aliased and gets a tolerance.
    EXPECT_EQ(Pixel(180, b - 40), fill);
    EXPECT_EQ(Pixel(330, b - 40), fillSelected);
    EXPECT_EQ(Pixel(180, b - 65), kBackground) << "above the curve";
    EXPECT_TRUE(Near(Pixel(150, b - 59), kUnselected)) << "the outline's top";
    EXPECT_TRUE(Near(Pixel(300, b - 59), kSelected));
    EXPECT_EQ(Pixel(225, b - 40), kBackground) << "between the sections";
}

TEST_F(NoiseEditorView, PartialCountLabelsShowOnlyOverFillsTallerThan20Pixels) {
    const float b = 130;
    const uint32_t fill = BlendColor(kBackground, (kUnselected & 0xFFFFFF) | 0x60000000);
    // The limit itself counts as too low: at 20 pixels there is no label, at 21 there is.
    const struct {
        float height;
        bool label;
    } cases[] = {{19, false}, {20, false}, {21, true}, {60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Dividing by 118 turns the wanted pixel height into an amplitude. Even the lowest fill,
        // 19 pixels, keeps its outline above the rows looked at below, so a pixel there that is
        // not fill can only be text.
        Show({{100, 300, c.height / 118}, {350, 360, 1}});
        Redraw();
        // The rows of the label, clear of the outline's sides.
        EXPECT_EQ(Others(PRect(104, b - 12, 296, b - 2), fill) > 0, c.label);
    }
    // A section narrower than its label shows the count shortened, ending with its fill.
    Show({{100, 150, 0.5f}, {350, 360, 1}});
    Redraw();
    EXPECT_GT(Others(PRect(102, b - 12, 148, b - 2), fill), 0);
    // Past the section's end the rectangle holds background alone, so a single other pixel would
    // mean that the text ran out of its fill.
    EXPECT_EQ(Others(PRect(152, b - 12, 200, b - 2), fill), 0);
    // Too narrow for a digit and the dots: no label at all.
    Show({{100, 112, 0.5f}, {350, 360, 1}});
    Redraw();
    EXPECT_EQ(Others(PRect(102, b - 12, 111, b - 2), fill), 0);
}

TEST_F(NoiseEditorView, PartialCountsOfOverlappingSectionsStandApart) {
    // Labels 70 pixels wide, 14 pixels to a line, 4 pixels apart, over 60-pixel fills.
    const auto request = [](float first, float last, float fill) {
        SectionLabelRequest r;
        r.first = first;
        r.last = last;
        r.textWidth = 70;
        // One fill height for each pixel column, with both ends included: 0..200 makes 201
        // entries.
        r.heights.assign(static_cast<size_t>(last - first + 1), fill);
        return r;
    };
    // A label starts 2 pixels inside its section. The first one covers 2..72 and with the gap of 4
    // keeps its line busy up to 76, so a label at 102 fits beside it and one at 52 has to go up.
    // Fills of 20 pixels hold one 14-pixel line: there the label at 2 is cut to 52 - 4 - 2 = 46
    // pixels if the one at 52 was placed first, and the one at 52 is left out if it comes second.
    // Requests are thus served in their order, and the results keep that order.
    const struct {
        const char* what;
        std::vector<SectionLabelRequest> requests;
        std::vector<SectionLabelPlace> places;
    } cases[] = {
        {"apart: both on the bottom line",
         {request(0, 200, 60), request(100, 300, 60)},
         {{true, 2, 70, 0}, {true, 102, 70, 0}}},
        {"overlapping: the second goes up a line",
         {request(0, 200, 60), request(50, 300, 60)},
         {{true, 2, 70, 0}, {true, 52, 70, 1}}},
        {"the third fits the bottom line again",
         {request(0, 200, 60), request(50, 300, 60), request(100, 300, 60)},
         {{true, 2, 70, 0}, {true, 52, 70, 1}, {true, 102, 70, 0}}},
        {"a fill too low for a second line: shortened before the next",
         {request(50, 300, 20), request(0, 200, 20)},
         {{true, 52, 70, 0}, {true, 2, 46, 0}}},
        {"starting inside another on its only line: left out",
         {request(0, 200, 20), request(50, 300, 20)},
         {{true, 2, 70, 0}, {false, 52, 0, 0}}},
        {"narrower than the text: the section's width", {request(0, 40, 60)}, {{true, 2, 38, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SectionLabelPlace> places = PlaceSectionLabels(c.requests, 14, 4);
        ASSERT_EQ(places.size(), c.places.size());
        for (size_t i = 0; i < places.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(places[i].shown, c.places[i].shown);
            // For a label that is left out, position, width and line carry no meaning and are not
            // compared.
            if (!c.places[i].shown) continue;
            EXPECT_EQ(places[i].x, c.places[i].x);
            EXPECT_EQ(places[i].width, c.places[i].width);
            EXPECT_EQ(places[i].row, c.places[i].row);
        }
    }

    // Drawn: the second count stands a line above the first, over the fills.
    Show({{50, 380, 0.9f}, {100, 390, 0.6f}});
    Redraw();
    SavePicture(*Win().Bitmap(), "noise_editor_overlapping_counts");
    const float b = Bottom();
    const uint32_t fill = BlendColor(kBackground, (kUnselected & 0xFFFFFF) | 0x60000000);
    // Looks left of x = 100, where the second section has not begun, so the fill there has a
    // single layer and text stands out as any other colour.
    EXPECT_GT(Others(PRect(52, b - 12, 100, b - 2), fill), 0) << "the first on the bottom line";
    const float line = b - 14;
    int second = 0;
    for (float y = line - 14; y < line; ++y)
        for (float x = 102; x < 160; ++x) second += Near(Pixel(x, y), kUnselected) ? 1 : 0;
    EXPECT_GT(second, 0) << "the second a line up";
}

TEST_F(NoiseEditorView, ThePreviewAndTheValueLabelsNeedTheirHeight) {
    const struct {
        // Two separate limits: the preview appears between 40 and 50 pixels of height, the labels
        // between 50 and 80.
        float height;
        bool waveform, labels;
    } cases[] = {{40, false, false}, {50, true, false}, {80, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Show({{100, 300, 0.5f}});
        editor_->SetFrame(PRect(0, 10, 400, 10 + c.height));
        Redraw();
        // The preview's column right of the label strip; the label strip below the preview.
        const float below = std::floor(10 + 0.25f * c.height) + 0.225f * c.height + 2;
        int preview = 0, labels = 0;
        for (float y = 10; y < 10 + c.height; ++y) {
            // The section begins at x = 100, so at x = 60 just the preview can differ from the
            // background.
            if (Pixel(60, y) != kBackground) ++preview;
            for (float x = 0; x < 30; ++x)
                if (y > below && Pixel(x, y) != kBackground) ++labels;
        }
        EXPECT_EQ(preview > 0, c.waveform);
        EXPECT_EQ(labels > 0, c.labels);
    }
}

// The preview's line starts right of the widest amplitude label, so that it never crosses
// their texts; a frame too low for labels gives the line its whole width.
TEST_F(NoiseEditorView, ThePreviewKeepsClearOfTheValueLabels) {
    const auto pixel = [this](float x, float y) { return Pixel(x, y); };
    // The labels listed belong to an axis with its top at 1, which is what an editor without
    // sections has. The width of the widest is the least start allowed, and the line may begin at
    // most 8 pixels after it.
    const struct {
        float height, least, most;
    } cases[] = {
        {120, WidestLabelText({"1.0", "0.8", "0.6", "0.4", "0.2"}), 8},
        {50, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Show({});  // no sections: the preview is a flat line at a quarter height
        editor_->SetFrame(PRect(0, 10, 400, 10 + c.height));
        Redraw();
        const PRect f = editor_->Frame();
        const float start =
            PreviewLineStart(f, f.left + 100, std::floor(f.top + 0.25f * c.height), pixel);
        // Two bounds are needed: the first alone would accept a line that begins far too late, the
        // second alone one that runs through the texts.
        EXPECT_GE(start, f.left + c.least) << "the line crosses a label";
        EXPECT_LE(start, f.left + c.least + c.most) << "the line leaves more room than needed";
    }
}

TEST_F(NoiseEditorView, TheCursorSaysWhatADragWouldDo) {
    Show({{100, 300, 0.5f}});  // 59 pixels tall
    const float b = Bottom();
    // The moves run in order on one editor. With a curve 59 pixels tall, 20 pixels up is the body,
    // 55 the top band and 70 empty space. Below the curves' base the place across decides: at x =
    // 398, next to the right end of the axis, a drag would resize, and in the middle it would not.
    // Leaving resets the cursor although the last position is over the body.
    const struct {
        PPoint where;
        UITransitMode transit;
        int32_t cursor;
        bool labels;
    } moves[] = {
        {PPoint(350, b - 40), UI_TRANSIT_ENTERED, UI_CURSOR_ARROW, false},
        {PPoint(200, b - 20), UI_TRANSIT_INSIDE, UI_CURSOR_RESIZE_HORIZONTAL, false},
        {PPoint(200, b - 55), UI_TRANSIT_INSIDE, UI_CURSOR_MOVE, false},
        {PPoint(5, b - 20), UI_TRANSIT_INSIDE, UI_CURSOR_MOVE, true},  // the label strip
        {PPoint(200, b - 70), UI_TRANSIT_INSIDE, UI_CURSOR_ARROW, false},
        {PPoint(398, b + 2), UI_TRANSIT_INSIDE, UI_CURSOR_RESIZE_HORIZONTAL, false},
        {PPoint(200, b + 2), UI_TRANSIT_INSIDE, UI_CURSOR_ARROW, false},
        {PPoint(200, b - 20), UI_TRANSIT_EXITED, UI_CURSOR_ARROW, false},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.where.x << ", " << m.where.y);
        editor_->MouseMoved(m.where, m.transit, nullptr);
        EXPECT_EQ(editor_->CursorKind(), m.cursor);
        EXPECT_EQ(editor_->LabelStripHovered(), m.labels);
    }
    editor_->SetFrequencyLocked(true);
    // The same place gave a horizontal cursor before; with the frequency locked it can only
    // promise a vertical change.
    editor_->MouseMoved(PPoint(200, b - 20), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(editor_->CursorKind(), UI_CURSOR_RESIZE_VERTICAL) << "locked: amplitude only";
    editor_->SetTool(UINoiseEditor::kPencilTool);
    editor_->MouseMoved(PPoint(200, b - 20), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(editor_->CursorKind(), UI_CURSOR_RESIZE_VERTICAL) << "the pencil keeps the cursor";
}

TEST_F(NoiseEditorView, DropsGoToThePanelThreeLevelsUp) {
    Window(420, 160);
    std::vector<UIElement*> got;
    UIElement* parent = Root();
    std::vector<UIElement*> levels;
    // Nests three groups, so levels[0] is the outermost and levels[2] the editor's direct parent.
    // Each has a hook that records it, which shows both that the right group gets the drop and
    // that the two in between do not.
    for (int i = 0; i < 3; ++i) {
        UIElement* group = UIElement::UIElementGroup(0, nullptr, 0, 0);
        group->SetMessageDroppedHook([&got](UIElement* e, PMessage*) { got.push_back(e); });
        parent->AddChild(group);
        levels.push_back(group);
        parent = group;
    }
    auto* editor = new UINoiseEditor();
    editor->SetModule(ModuleHandle(module_, nullptr), true);
    parent->AddChild(editor);
    editor->MessageDropped(PPoint(50, 50), nullptr);
    EXPECT_EQ(got, std::vector<UIElement*>{levels[0]});
    // With no parent at all the walk upwards has to stop before it reaches a third level; not
    // crashing is the whole check.
    UINoiseEditor alone;
    alone.MessageDropped(PPoint(), nullptr);  // no ancestors: nothing
}

TEST_F(NoiseEditorView, ABreakpointShownHasItsPartials) {
    Show({{100, 200, 0.5f}});
    module_->SetTimelineEnabled(true);
    auto* second = new Partials();
    second->noiseMode = 1;
    auto* s = new NoiseSegment();
    s->points.AddItem({300, 0.5f});
    s->points.AddItem({350, 0.5f});
    // The section goes straight into the list and no partials are generated for it, so the count
    // checked below has to come from showing the breakpoint.
    second->noiseSegments.AddItem(s);
    module_->Timeline()->breakpoints.AddItem(second);
    Redraw();
    ASSERT_TRUE(editor_->WaveformValid());
    editor_->SetCurrentBreakpoint(1);
    EXPECT_EQ(editor_->EditedPartials(), second);
    EXPECT_EQ(second->GetCount(), 100);
    // The preview still held the sound of the breakpoint shown before, so switching must make it
    // stale even though no section was edited.
    EXPECT_FALSE(editor_->WaveformValid());
    EXPECT_EQ(editor_->SectionCount(), 1);
    EXPECT_EQ(editor_->Section(0), s);
    // An index past the last section gives null, so callers have to check the result.
    EXPECT_EQ(editor_->Section(1), nullptr);
}

TEST_F(NoiseEditorView, ThePreviewPlaysTheSectionsAsA220HzNote) {
    Show({});
    Redraw();
    EXPECT_TRUE(editor_->WaveformValid());
    // Exact zeros are expected here, and the loop ends at the first sample that differs.
    for (float s : editor_->Waveform()) ASSERT_EQ(s, 0) << "no sections: silence";
    // A section the set has not generated partials for yet is heard all the same, and the
    // set's own partials (the render thread's) are left as they are.
    auto* section = new NoiseSegment();
    section->points.AddItem({1, 0.5f});
    section->points.AddItem({4, 0.5f});
    Set().noiseSegments.AddItem(section);
    // The list was changed behind the editor's back; this call is what makes the next drawing work
    // out the preview again.
    editor_->EditedSetChanged();
    Redraw();
    float loudest = 0;
    for (float s : editor_->Waveform()) loudest = std::max(loudest, std::fabs(s));
    EXPECT_GT(loudest, 0.01f);
    // Still no partials in the set: the preview generated its own from the sections, because
    // writing to the set would change what the render thread reads.
    EXPECT_EQ(Set().GetCount(), 0);
}

TEST_F(NoiseEditorView, ACopyShowsAnotherModuleInTheSameView) {
    Show({{100, 200, 2}});
    editor_->SetVisibleRange(0.25f, 0.75f, false);
    editor_->scaleKind = FS_LOG2_HZ;
    UINoiseEditor* copy = Place(UINoiseEditor::UINoiseEditorCopy(editor_), editor_->Frame());
    // A copy takes over the view but not the module. Until SetModule is called it has nothing to
    // edit.
    EXPECT_FALSE(copy->Handle().IsAttached());
    auto* other = new NoisePartials();
    // Passing false keeps the copied view. The new module has no sections and would by itself
    // bring the amplitude axis down to 1, so the 2 checked below shows that the scale was not
    // fitted again.
    copy->SetModule(ModuleHandle(other, nullptr), false);
    EXPECT_EQ(copy->visibleLow, 0.25f);
    EXPECT_EQ(copy->visibleHigh, 0.75f);
    EXPECT_EQ(copy->scaleKind, FS_LOG2_HZ);
    EXPECT_EQ(copy->MaxFrequency(), 400);
    EXPECT_FLOAT_EQ(copy->AmplitudeScale().reference, 2) << "the source's amplitude axis";
    // The source has a section under this point, so finding none proves that the copy searches its
    // own module. The part argument may be null.
    EXPECT_EQ(copy->FindNoiseSegmentAt(PPoint(150, Bottom() - 5), nullptr), -1)
        << "its own sections";
    EXPECT_EQ(UINoiseEditor::UINoiseEditorCopy(nullptr), nullptr);
    // The copy leaves the window first, so that it is no longer drawn when the module it refers to
    // is released.
    Root()->RemoveChild(copy, false);
    other->Release();
}

// Saves a drawing with separate, selected and overlapping sections for viewing; it compares
// nothing and so does not fail on a changed look.
TEST_F(NoiseEditorView, Picture) {
    Show({{40, 120, 0.8f}, {150, 260, 0.5f, true}, {200, 330, 0.3f}});
    Redraw();
    SavePicture(*Win().Bitmap(), "noise-editor");
}

}  // namespace
