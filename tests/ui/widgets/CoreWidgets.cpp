// The widgets the toolkit core builds with: backgrounds, text labels and label groups, alone
// and in a small form rendered by the headless window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/PngFile.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {

// These tests measure, lay out and draw the basic widgets and compare the results with text widths
// taken from the same font. The fixture gets the font engine ready before each test and gives it
// back afterwards, so widgets must not outlive the test body. Some widgets are laid out on their
// own, while others go under a window's root and are checked by their pixels or by the areas they
// mark for redrawing. Label groups are followed from one column in one row to columns shared by a
// whole form.
class Widgets : public ::testing::Test {
protected:
    // The order matters: the instance must exist before it is used, and the faces must be loaded
    // before one of them is named as the system font.
    void SetUp() override {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
    }
    void TearDown() override { PFontEngine::ReleaseInstance(); }

    static int32_t TextWidth(const char* text) {
        int32_t w = 0, h = 0;
        PTextLayout layout(text, nullptr, 0xff000000);
        layout.GetBounds(&w, &h);
        return w;
    }
    // The text drawn: the one expected, or (expected null) a shortened text ending in
    // "..." within the room.
    static void ExpectShown(const std::string& shown, const char* expected, float room) {
        // A null expectation stands for a text whose exact cut depends on the font, so only its
        // ending and its width are checked.
        if (expected != nullptr) {
            EXPECT_EQ(shown, expected);
            return;
        }
        // More than four characters means at least two letters before the dots; the shortest form,
        // such as "H...", is given as an exact text instead. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_GT(shown.size(), 4u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_LE(static_cast<float>(TextWidth(shown.c_str())), room) << shown;
    }
};

// A fixed-size control: what a slider or text field reports.
UIElement* Control(float w, float h) {
    // Only the height is fixed. The width w is a minimum, and the control grows into the room it
    // is given: in a row of 300 with a column of 60 it becomes 240 wide.
    return UIElement::UIElementLimits(0, w, UI_UNBOUNDED, h, h, 0, 0);
}

// Draws one background over a bitmap filled with a known colour and returns the pixel at (5, 5),
// so the frame passed in must cover that point. The background joins the tree, and the caller does
// not delete it.
uint32_t RenderBackgroundPixel(UIBackground* b, PRect frame, uint32_t before) {
    HeadlessWindow window(20, 20);
    UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
    root->SetFrame(PRect(0, 0, 20, 20));
    window.SetRoot(root);
    root->AddChild(b);
    b->SetFrame(frame);
    // The old content is what separates the outcomes: a background that draws nothing leaves it,
    // and one that clears replaces it with 0.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) window.Bitmap()->Pixels()[y * 20 + x] = before;
    // Drops the areas marked during setup, so that the one full invalidation below decides what is
    // drawn.
    window.ClearDirtyRects();
    window.Invalidate(window.Bounds(), 0, nullptr);
    window.Draw();
    return window.PixelAt(5, 5);
}

TEST_F(Widgets, BackgroundFills) {
    struct Case {
        const char* what;
        uint32_t colour;
        int32_t mode;
        uint32_t expected;
    };
    // The colour underneath, 0xff123456, differs from every other expected value, so an untouched
    // pixel cannot be mistaken for a drawn one. The last row falls back to a fixed grey because no
    // colour manager is there to look the token up.
    const Case cases[] = {
        {"colour 0 in blend mode draws nothing", 0, 1, 0xff123456},
        {"colour 0 in copy mode clears", 0, 0, 0},
        {"opaque colour", 0xff00ff00, 0, 0xff00ff00},
        {"token without a colour manager", 0xf00000, 0, 0xff303030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RenderBackgroundPixel(new UIBackground(c.colour, c.mode), PRect(0, 0, 10, 10),
                                        0xff123456),
                  c.expected);
    }
    // The frame is the single row y = 5, so fill and line compete for the same pixel. Red shows
    // that the line wins over the blue fill.
    UIBackground* lined = new UIBackground(0xff0000ff, 0);
    lined->SetBottomLineColor(0xffff0000);
    EXPECT_EQ(RenderBackgroundPixel(lined, PRect(0, 5, 10, 6), 0xff123456), 0xffff0000u)
        << "a one-row bottom-lined background is only its line";
}

TEST_F(Widgets, StringMeasuresAndChangesText) {
    HeadlessWindow window(200, 50);
    UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    window.SetRoot(root);
    UIString* s = new UIString("Hello", nullptr, 0xff000000, false);
    EXPECT_EQ(s->PrefW(), TextWidth("Hello"));
    EXPECT_EQ(s->MinW(), s->PrefW()) << "the label cannot be narrower than its text";
    root->AddChild(s);
    // Draws once so that the label has settled before its changes are watched.
    window.Draw();

    window.ClearDirtyRects();
    s->SetText("Hello", true);
    EXPECT_TRUE(window.DirtyRects().empty()) << "same text: no redraw";
    // The second argument asks for a relayout. With false, the text is replaced but the old
    // measurement and the old picture stay.
    s->SetText("Hello there", false);
    EXPECT_TRUE(window.DirtyRects().empty()) << "without relayout nothing is measured or redrawn";
    // The text must differ from the one just stored, even though that one was never drawn; an
    // equal text would count as no change.
    s->SetText("Hello there!", true);
    EXPECT_FALSE(window.DirtyRects().empty());
    EXPECT_TRUE(window.RelayoutPending());
    EXPECT_EQ(s->PrefW(), TextWidth("Hello there!"));

    struct ColourCase {
        uint32_t colour, effectAlpha;
    };
    // Shifting by 24 leaves the alpha of the effect colour. Of the three colours only the fully
    // opaque black gets an effect; alpha 0xaa and alpha 0 both end with none.
    for (ColourCase c :
         {ColourCase{0xaa000000, 0}, ColourCase{0xff000000, 255}, ColourCase{0xff0000, 0}}) {
        s->SetColor(c.colour);
        EXPECT_EQ(s->EffectColor() >> 24, c.effectAlpha) << std::hex << c.colour;
    }

    UIString* wrapping =
        UIString::UIStringPlain("word word word word word word word word word", false);
    wrapping->SetWordWrap();
    // With -1 for both sizes no width is known, so the wrapping text is measured against the 600
    // px limit. The nine words fit in that on one line.
    wrapping->SetPreferredSize(-1, -1);
    wrapping->ComputeLimits();
    EXPECT_LE(wrapping->PrefW(), 600) << "measured at 600 px when no width is known";
    EXPECT_GE(wrapping->PrefW(), TextWidth("word word word word word word word word word"));
    EXPECT_EQ(wrapping->MinH(), wrapping->PrefH()) << "one line: height fixed to the text";
    // This label was never added to a parent, so the test deletes it.
    delete wrapping;

    // A rule that builds on its own value acts once, however the label is measured.
    UIString plain("Hello", nullptr, 0xff000000, false);
    // The rule adds 5 to the label's own preferred width. If measuring again started from the
    // earlier result, the second pass would give the text width plus 10.
    plain.AddLayoutRule(0x0112, 5);
    plain.ComputeOwnSize();
    const float once = plain.PrefW();
    EXPECT_EQ(once, TextWidth("Hello") + 5);
    plain.ComputeLimits();
    EXPECT_EQ(plain.PrefW(), once);
}

TEST_F(Widgets, LabelGroupColumns) {
    const int32_t modeWidth = TextWidth("Mode:");
    struct Case {
        const char* what;
        float requested;
        float column;
    };
    // With a text 40 wide the column is 48. A request of 120 is larger and wins, while a request
    // of 3 would cut the text and gives way to 48.
    const Case cases[] = {
        {"text width plus gap", -1, static_cast<float>(modeWidth + 8)},
        {"requested width when wider", 120, 120},
        {"requested width narrower than the text is ignored", 3, static_cast<float>(modeWidth + 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIElement* control = Control(50, 20);
        UILabelGroup g("Mode:", c.requested, control, 0, nullptr, 0xff000000);
        g.Relayout(300, 20);
        EXPECT_EQ(g.ColumnWidth(), c.column);
        EXPECT_EQ(control->Frame().left, c.column);
        // The control takes the rest of the row: a column of 120 leaves it 180 of the 300.
        EXPECT_EQ(control->Frame().Width(), 300 - c.column);
    }

    float line = PFontEngine::Instance()->LineHeight(nullptr, nullptr);
    // The control is only 2 high, so the height of the group has to come from the label's line.
    UILabelGroup low("Mode:", -1, Control(10, 2), 0, nullptr, 0xff000000);
    low.ComputeLimits();
    EXPECT_EQ(low.MinH(), line) << "never lower than a line";
    // Without a control the group is just its label column, that is the text plus the gap of 8.
    UILabelGroup bare("Mode:", -1, nullptr, 0, nullptr, 0xff000000);
    bare.ComputeLimits();
    EXPECT_EQ(bare.PrefW(), modeWidth + 8);
}

// A string that shortens to fit asks for the width FitTo gives it, never less than its
// first letter and "...", nor more than its text; a frame narrower than the text draws it
// shortened, its text kept whole. A string that does not shorten draws its whole text.
TEST_F(Widgets, AStringShortensToFitOnlyAFrameNarrowerThanItsText) {
    const char* text = "Harmonic Modifier";
    const float whole = static_cast<float>(TextWidth(text));
    const float least = static_cast<float>(TextWidth("H..."));
    struct Case {
        float width, asked;
        const char* shown;  // null: shortened, ending in "..."
    };
    // The rows go from a width with room to spare, through an exact fit and a cut of 20, to a
    // width of 5 that is too small for any text. The width asked for stays between the least and
    // the whole one.
    const Case cases[] = {
        {whole + 30, whole, text},
        {whole, whole, text},
        {whole - 20, whole - 20, nullptr},
        {5, least, "H..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        UIString s(text, nullptr, 0xff000000, false);
        // Shortening has to be switched on before the limits are computed, since it is what allows
        // a minimum below the full text.
        s.ShortenToFit();
        s.ComputeLimits();
        EXPECT_EQ(s.LeastWidth(), least);
        s.FitTo(c.width);
        EXPECT_EQ(s.PrefW(), c.asked);
        EXPECT_EQ(s.MinW(), c.asked);
        // The frame gets the width the string asked for, not the one offered. In the last row that
        // is wide enough for "H..." although only 5 was offered.
        s.SetFrame(PRect(0, 0, c.asked, 20));
        EXPECT_STREQ(s.Text(), text);
        ExpectShown(s.ShownText(), c.shown, c.asked);
    }
    // The frame of 40 is narrower than the text, but shortening was not switched on, so the text
    // must stay whole.
    UIString plain(text, nullptr, 0xff000000, false);
    plain.SetFrame(PRect(0, 0, 40, 20));
    EXPECT_STREQ(plain.ShownText(), text);
}

// A label that may shorten keeps its whole column where the row has the room; a row
// narrower than its column and its control's least width shortens the label with "..."
// to the room left, never below its first letter, and keeps the whole text for Label().
TEST_F(Widgets, ALabelGroupShortensItsLabelOnlyWhereTheRowIsNarrow) {
    const char* text = "Portamento Time:";
    const float whole = static_cast<float>(TextWidth(text) + 8);
    const float least = static_cast<float>(TextWidth("P...") + 8);
    struct Case {
        float width;
        float column;
        const char* shown;  // null: shortened, ending in "..."
    };
    // The control needs 50. At whole + 50 the label just fits; at whole + 20 the column gets whole
    // + 20 - 50 = whole - 30; at 20 nothing would be left, so the column stops at its least width.
    const Case cases[] = {
        {whole + 60, whole, text},
        {whole + 50, whole, text},
        {whole + 20, whole - 30, nullptr},
        {20, least, "P..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        UIElement* control = Control(50, 20);
        UILabelGroup g(text, -1, control, UI_LABEL_SHORTEN_WHEN_NARROW, nullptr, 0xff000000);
        g.ComputeLimits();
        // The minimum counts the shortest label, not the whole one; otherwise a parent would never
        // make the row narrow enough to shorten it.
        EXPECT_EQ(g.MinW(), 50 + least) << "the column gives way";
        g.Relayout(c.width, 20);
        EXPECT_EQ(g.ColumnWidth(), c.column);
        EXPECT_EQ(control->Frame().left, c.column);
        EXPECT_STREQ(g.Label(), text);
        // The gap of 8 belongs to the column, so it is taken off to get the room for the text
        // itself.
        ExpectShown(g.ShownLabel(), c.shown, c.column - 8);
    }
    // Without the option the column stays whole and the control is pushed out.
    UIElement* control = Control(50, 20);
    UILabelGroup fixed(text, -1, control, 0, nullptr, 0xff000000);
    // The row is 30 too narrow for the whole column and the control's 50, and the column still
    // does not give way.
    fixed.Relayout(whole + 20, 20);
    EXPECT_EQ(fixed.ColumnWidth(), whole);
    EXPECT_STREQ(fixed.ShownLabel(), text);
}

TEST_F(Widgets, LabelGroupsAlignInAVerticalGroup) {
    UIElement* form = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    const char* texts[] = {"A:", "Octave:", "Portamento Time:"};
    // A requested width of -2 lets a group share its column with the others. Even "A:" then gets
    // the column that "Portamento Time:" needs.
    for (const char* t : texts)
        form->AddChild(new UILabelGroup(t, -2, Control(40, 16), 0, nullptr, 0xff000000));
    form->ComputeLimits();
    float widest = static_cast<float>(TextWidth("Portamento Time:") + 8);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<UILabelGroup*>(form->ChildAt(i))->ColumnWidth(), widest) << i;

    // One group with a wider request of its own moves all the others along, so the first three
    // columns grow by 30 too.
    form->AddChild(new UILabelGroup("B:", widest + 30, Control(40, 16), 0, nullptr, 0xff000000));
    // The shared column was worked out before the fourth group arrived, so a new layout is
    // requested before the form is laid out again.
    form->RequestLayout(0, PPoint());
    form->Relayout(400, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->ChildAt(i)->ChildAt(0)->Frame().left, widest + 30) << i;
    // The form was never given to a window, so the test deletes it together with its groups.
    delete form;
}

// Lays out a small form and writes it out for a person to look at (VORL_PICTURE_DIR).
TEST_F(Widgets, SmallFormPicture) {
    HeadlessWindow window(320, 160);
    UIBackground* root = new UIBackground(0xff202428, 0);
    root->SetGroupType(UI_VERTICAL);
    root->SetMargins(10, 10, 10, 10);
    window.SetRoot(root);
    root->AddChild(new UIString("Oscillator settings", nullptr, 0xffffffff, true));
    UIBackground* line = new UIBackground(0xff30343a, 0);
    line->SetBottomLineColor(0xff6090ff);
    // Fixes the height at 3 and leaves the width open with -1, so the line can run across the
    // form.
    line->SetLimits(-1, -1, 3, 3, 0, 0);
    root->AddChild(line);
    const char* labels[] = {"Mode:", "Octave Offset:", "Portamento Time:"};
    // Each field has its own colour, so a pixel from the middle of a field also tells which field
    // was drawn there.
    const uint32_t fills[] = {0xff3a6ea5, 0xff4f8a3a, 0xffa5703a};
    for (int i = 0; i < 3; ++i) {
        UIBackground* field = new UIBackground(fills[i], 0);
        field->SetLimits(60, -1, 18, 18, 0, 0);
        field->SetMovableFrame(true);
        root->AddChild(new UILabelGroup(labels[i], -2, field, 0, nullptr, 0xffd0d0d0));
    }
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0.5f);
    for (uint32_t c : {0xff884444u, 0xff448844u, 0xff444488u}) {
        UIBackground* cell = new UIBackground(c, 0);
        cell->SetLimits(20, -1, 16, 16, 0, 0);
        row->AddChild(cell);
    }
    root->AddChild(row);
    window.Invalidate(window.Bounds(), 0, nullptr);
    ASSERT_TRUE(window.Draw());
    // The point (2, 2) lies inside the margin of 10, where no child can cover the root's own fill.
    EXPECT_EQ(window.PixelAt(2, 2), 0xff202428u);
    // The title is child 0 and the line is child 1, so child 2 is the first label group, and its
    // child 0 is the coloured field.
    UIElement* field = root->ChildAt(2)->ChildAt(0);
    PPoint inside = field->Frame().Center();
    EXPECT_EQ(window.PixelAt(static_cast<int32_t>(inside.x), static_cast<int32_t>(inside.y)),
              fills[0]);
    // The window is 320 wide and the margin is 10, so the right edge of the field has to be at
    // 310.
    EXPECT_EQ(field->Frame().right, 310) << "controls reach the right margin";
    EXPECT_EQ(root->ChildAt(3)->ChildAt(0)->Frame().left, field->Frame().left) << "aligned columns";
    // The white title is drawn in its own colour, with or without a colour manager.
    PRect title = root->ChildAt(0)->Frame();
    // Counts the pixels whose lowest channel is above 0xE0. The background has 0x28 there, so only
    // the light text can reach that value.
    int lightPixels = 0;
    for (int y = static_cast<int>(title.top); y < static_cast<int>(title.bottom); ++y)
        for (int x = static_cast<int>(title.left); x < static_cast<int>(title.right); ++x)
            lightPixels += (window.PixelAt(x, y) & 0xFF) > 0xE0;
    EXPECT_GT(lightPixels, 20);

    // The picture is written only when the variable names a directory; without it the test ends
    // here with the checks above.
    if (const char* dir = std::getenv("VORL_PICTURE_DIR")) {
        const PBufferWindow& b = *window.Bitmap();
        EXPECT_TRUE(WritePng(std::string(dir) + "/small_form.png", b.Pixels(), b.width, b.height));
    }
}

}  // namespace
