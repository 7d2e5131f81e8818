// The value pop-up of a curve point: typed values converted from the unit of their kind
// and limited by it, typed x stopped at the neighbours with a message, numbers that are no
// numbers refused, and the pop-up that a right-click on a point opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/curves/curve/CurveEditorKit.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/UIButton.h"

namespace {

class CurveValueEditor : public CurveEditorTest {
protected:
    // The text entries below the element, in tree order.
    template <typename T>
    static void Find(UIElement* e, std::vector<T*>& out) {
        // The element itself comes before its children, so the results follow the layout and tests
        // can rely on their index. They are appended: a vector that is used again has to be
        // cleared first.
        if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        for (UIElement* child : e->Children()) Find(child, out);
    }
    static void Entries(UIElement* e, std::vector<UITextControl*>& out) { Find(e, out); }
};

TEST_F(CurveValueEditor, TypedValuesTakeTheUnitAndLimitsOfTheirKind) {
    struct Case {
        const char* what;
        int32_t valueKind;
        bool degrees;
        float yMin, yMax;
        const char* text;
        float stored;
    };
    // Phases are stored in turns and held to 0 to 1: 400 / 360 is cut to 1. Percentages are
    // divided by 100 and held to 100, whatever the axis shows, so 250 % is 2.5 with a yMax of 1.
    // Only the frequency rows are cut to yMin and yMax; the plain 1.75 goes above yMax.
    const Case cases[] = {
        {"180 degrees", kCurvePhase, true, 0, 1, "180", 0.5f},
        {"400 degrees stop at a whole turn", kCurvePhase, true, 0, 1, "400", 1.0f},
        {"-5 degrees stop at 0", kCurvePhase, true, 0, 1, "-5", 0.0f},
        {"pi radians", kCurvePhase, false, 0, 1, "3.14159265", 0.5f},
        {"250 %", kCurvePercentage, false, 0, 1, "250", 2.5f},
        {"20000 % stop at 100", kCurvePercentage, false, 0, 1, "20000", 100.0f},
        {"Hz above yMax give yMax", kCurveFrequency, false, 0, 20, "35", 20.0f},
        {"Hz below yMin give yMin", kCurveFrequency, false, 1, 20, "0.2", 1.0f},
        {"a plain value as typed", kCurvePlainValue, false, 0, 1, "1.75", 1.75f},
        {"text that is no number reads as 0", kCurvePlainValue, false, 0, 1, "abc", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        editor_->valueKind = c.valueKind;
        editor_->SetRangeLimits(c.yMin, c.yMax);
        CurveDisplayOptions::SetDegrees(c.degrees);
        // A limited value still counts as accepted: the call returns true and stores the limit.
        EXPECT_TRUE(editor_->CommitValueEntry(1, c.text));
        EXPECT_NEAR(curve_.GetPoint(1)->value, c.stored, 1e-5f);
    }
    // The degree switch outlives the editor, so it is set back to radians here.
    CurveDisplayOptions::SetDegrees(false);
}

// Text without a number reads as 0 and is taken, but these parse to infinity or NaN, and no limit
// could turn them into a useful value. 1e999 looks finite and overflows to infinity.
TEST_F(CurveValueEditor, NumbersThatAreNotFiniteAreRefused) {
    // Built once for all texts: since none of them may change the point, it has to keep its first
    // x and value to the end.
    Build();
    for (const char* text : {"inf", "-inf", "nan", "1e999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(editor_->CommitValueEntry(1, text));
        EXPECT_FALSE(editor_->CommitXEntry(1, text));
        EXPECT_FLOAT_EQ(curve_.GetPoint(1)->value, 0.6f);
        EXPECT_FLOAT_EQ(curve_.GetPoint(1)->x, 200);
    }
}

TEST_F(CurveValueEditor, TypedXStopsAtTheNeighbours) {
    struct Case {
        const char* text;
        float x;
        bool message;
    };
    // Point 1 starts at 200 between neighbours at 0 and 400. It may land exactly on a neighbour's
    // x but not pass it, so the order of the points holds.
    const Case cases[] = {{"300", 300, false}, {"500", 400, true}, {"-50", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Build();
        // The message opens as a layer of the window, so a higher count afterwards shows that it
        // appeared.
        const int layers = W().CountLayers();
        EXPECT_TRUE(editor_->CommitXEntry(1, c.text));
        EXPECT_FLOAT_EQ(curve_.GetPoint(1)->x, c.x);
        EXPECT_EQ(W().CountLayers() > layers, c.message)
            << "\"Rearranging points not possible here\" only when stopped";
    }
}

TEST_F(CurveValueEditor, LinkedEndsAndTheRefittedTop) {
    // The first flag keeps the first and the last point at one value, the second refits yMax after
    // an edit.
    Build(kCurveEndsLinked | kCurveFitTop);
    EXPECT_TRUE(editor_->CommitValueEntry(0, "2"));
    EXPECT_FLOAT_EQ(curve_.GetPoint(3)->value, 2.0f);
    // The top is placed 2 % above the highest value: 2 * 1.02 = 2.04.
    EXPECT_FLOAT_EQ(editor_->yMax, 2.04f);
    // Now the last point is typed, which shows that the link works from either end.
    EXPECT_TRUE(editor_->CommitValueEntry(3, "0.25"));
    EXPECT_FLOAT_EQ(curve_.GetPoint(0)->value, 0.25f);
    EXPECT_FLOAT_EQ(editor_->yMax, 1.0f) << "the top falls back to its minimum";
}

TEST_F(CurveValueEditor, RightClickOnAPointOpensItsEntries) {
    UseTheme();
    Build();
    editor_->valueKind = kCurvePercentage;
    const int layers = W().CountLayers();
    Click(At(1), 0, 1, 2);
    ASSERT_EQ(W().CountLayers(), layers + 1);
    Redraw();
    SavePicture(*W().Bitmap(), "CurveValueEditor");
    std::vector<UITextControl*> entries;
    // The pop-up is the top layer. Its x entry comes first in the tree and the value entry second.
    Entries(W().GetLayer(W().TopLayerID(), nullptr, nullptr, nullptr), entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0]->GetLabelText(), "Frequency (Hz):");
    EXPECT_EQ(std::string(entries[0]->Text()), "200.0000");
    EXPECT_STREQ(entries[1]->GetLabelText(), "Percentage:");
    EXPECT_EQ(std::string(entries[1]->Text()), "60.0000");
    // Setting the text alone stores nothing; the Enter handler commits it, here as 25 / 100 =
    // 0.25.
    entries[1]->SetText("25");
    entries[1]->RunEnterHandler();
    EXPECT_FLOAT_EQ(curve_.GetPoint(1)->value, 0.25f) << "Enter applies the entry";

    Build();
    // A label set on the editor takes the place of the name that the value kind would give.
    editor_->valueLabel = "Gain";
    // Called directly, the generator hands over an element that no window owns, so the test has to
    // free it. Index 99 falls back to the last point, at x = 1000.
    std::unique_ptr<UIElement> popup(editor_->GenerateCurveValueEditor(99));
    // The old pointers belong to the first pop-up and the search only appends, so they have to go
    // before the vector is used again.
    entries.clear();
    Entries(popup.get(), entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[1]->GetLabelText(), "Gain:");
    EXPECT_EQ(std::string(entries[0]->Text()), "1000.0000") << "the index is clamped";
}

TEST_F(CurveValueEditor, UnitChoicesAndPhaseButtons) {
    UseTheme();
    Build();
    editor_->valueKind = kCurvePhase;
    Click(At(1), 0, 1, 2);
    Redraw();
    SavePicture(*W().Bitmap(), "CurveValueEditorPhase");
    // A second pop-up for the same point, held by the test, so that its controls can be driven
    // without the window.
    std::unique_ptr<UIElement> popup(editor_->GenerateCurveValueEditor(1));
    std::vector<UITextControl*> entries;
    std::vector<UIUniversalController*> units;
    std::vector<UIButton*> buttons;
    Entries(popup.get(), entries);
    Find(popup.get(), units);
    Find(popup.get(), buttons);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(units.size(), 1u);
    ASSERT_GE(buttons.size(), 2u);
    // The phase buttons are counted from the end, because the search also returns any button that
    // stands before them in the tree.
    UIButton* zero = buttons[buttons.size() - 2];
    UIButton* half = buttons.back();
    EXPECT_STREQ(half->GetLabel(), "π");
    // 0.6 * 2 * pi = 3.7699.
    EXPECT_EQ(std::string(entries[1]->Text()), "3.7699") << "0.6 turns in radians";

    // Choosing the unit has to refresh the open pop-up in place: the button's label and the
    // entry's text change without building it again.
    units[0]->ChooseValue(1);
    EXPECT_TRUE(CurveDisplayOptions::Degrees()) << "Deg sets the shared switch";
    EXPECT_STREQ(half->GetLabel(), "180°");
    EXPECT_NEAR(std::stod(entries[1]->Text()), 216, 1e-4);
    // The button stores half a turn whatever the unit, and the entry shows it in the chosen one.
    half->Click(1);
    EXPECT_FLOAT_EQ(curve_.GetPoint(1)->value, 0.5f);
    EXPECT_EQ(std::string(entries[1]->Text()), "180.000000");
    zero->Click(1);
    EXPECT_FLOAT_EQ(curve_.GetPoint(1)->value, 0.0f);
    EXPECT_EQ(std::string(entries[1]->Text()), "0.000000");
    // Back to radians before the next part, which builds another pop-up under the same shared
    // options.
    CurveDisplayOptions::SetDegrees(false);

    editor_->valueKind = kCurvePercentage;
    curve_.GetPoint(1)->value = 0.5f;
    // This deletes the phase pop-up, so the pointers collected from it, the two buttons included,
    // must not be used from here on. Entries and units are cleared and searched again.
    popup.reset(editor_->GenerateCurveValueEditor(1));
    entries.clear();
    units.clear();
    Entries(popup.get(), entries);
    Find(popup.get(), units);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(std::string(entries[1]->Text()), "50.0000");
    units[0]->ChooseValue(1);
    EXPECT_TRUE(CurveDisplayOptions::decibels);
    // 20 * log10(0.5) = -6.0206.
    EXPECT_EQ(std::string(entries[1]->Text()), "-6.0206");
    // The typed value is read in the shown unit as well: -20 dB is 10^(-20 / 20) = 0.1.
    EXPECT_TRUE(editor_->CommitValueEntry(1, "-20"));
    EXPECT_NEAR(curve_.GetPoint(1)->value, 0.1f, 1e-5f) << "typed in dB";
    // The decibel flag is shared like the degree switch and would change how later tests read
    // their percentages.
    CurveDisplayOptions::decibels = false;
}

}  // namespace
