// A virtual controller's settings panel and its pictures: the panels' texts, the rows of
// each kind's table writing their settings, the span of
// the LFO curve, the random sample and hold's choices writing the setting, small rects,
// and the random symbols staying the same.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/controllers/ControllerPanels.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/control/VirtualControllerRows.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/UIDurationEntry.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIRasterGraphics.h"
#include "ui/widgets/UIString.h"

namespace {

// Both colours are opaque, and the curve's has nothing but its green channel set. MiddleCrossings
// relies on that: it finds the curve by bits 8 to 15 of a pixel, which are 0 in the black
// background.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGreen = 0xFF00FF00;

// Gives each test its own sound manager and thus its own roster, so the controllers one test
// creates or edits are not seen by the next.
class ControllerEditor : public WidgetTest {
protected:
    VirtualControllerRoster& Roster() { return *manager_.GetVirtualControllerRoster(); }
    // Creates a controller of the given type and hands back both handles the tests need: the id,
    // by which panels and drawings look it up, and the instance, whose p values are edited
    // directly. Tests that edit p call PublishInstances before they draw or build a panel.
    VirtualControllerInstance* Make(int32_t type, uint32_t* id) {
        VirtualControllerInstance* instance = nullptr;
        *id = static_cast<uint32_t>(Roster().CreateVirtualController(type, &instance));
        return instance;
    }
    // The first element of the tree, depth first, that the test accepts.
    static UIElement* Find(UIElement* e, const std::function<bool(UIElement*)>& test) {
        // The element itself is tried before its children, so the root can be the result. Null
        // means that nothing in the tree matched.
        if (test(e)) return e;
        for (UIElement* child : e->Children()) {
            if (UIElement* found = Find(child, test)) return found;
        }
        return nullptr;
    }
    // Returns a copy, so a picture taken before a change can be compared with the same buffer
    // after it was redrawn. It reads width * height pixels as one run, without gaps between the
    // rows.
    std::vector<uint32_t> Pixels(const PBufferWindow& b) const {
        return std::vector<uint32_t>(b.Pixels(), b.Pixels() + b.width * b.height);
    }
    SoundManager manager_{1};
};

TEST_F(ControllerEditor, PanelsWithoutSettingsShowTheirText) {
    uint32_t unspecified = 0;
    Make(kVirtualControllerUnspecified, &unspecified);
    VirtualControllerInstance* macro = nullptr;
    const auto macroId = static_cast<uint32_t>(Roster().CreateMacro(0, &macro));
    const struct {
        const char* name;
        uint32_t id;
        const char* text;
    } cases[] = {
        {"no controller", 4321, ""},
        {"a macro", macroId, ""},
        {"unspecified", unspecified, "(Unspecified, please create a new automation)"},
    };
    for (const auto& c : cases) {
        // The panel is placed in no window here, so the test owns it and frees it at the end of
        // each case.
        std::unique_ptr<UIElement> panel(GenerateControllerUI(Roster(), c.id));
        // The root itself has to be the text; a string nested inside some container would fail the
        // assertion.
        auto* string = dynamic_cast<UIString*>(panel.get());
        ASSERT_NE(string, nullptr) << c.name;
        EXPECT_STREQ(string->Text(), c.text) << c.name;
    }
}

// Half cycles of a 1 Hz LFO starting at its top, counted where the drawn curve crosses
// the middle row.
int32_t MiddleCrossings(const PBufferWindow& b, int32_t h) {
    int32_t crossings = 0;
    // 0 means that no column has shown the curve yet, so the first one found sets the side without
    // counting as a crossing. After that it is 1 for the upper half and -1 for the lower.
    int32_t side = 0;
    for (int32_t x = 1; x < b.width - 1; ++x) {
        // The curve's row in a column is the one with the brightest green, which copes with soft
        // edges spread over several rows. The comparison is strict, so of equally bright rows the
        // topmost wins.
        int32_t best = -1;
        uint32_t brightest = 0;
        for (int32_t y = 0; y < b.height; ++y) {
            const uint32_t g = (b.GetPixelAt(x, y) >> 8) & 0xFF;
            if (g > brightest) {
                brightest = g;
                best = y;
            }
        }
        // A column without any green leaves the side as it was, so a gap in the curve neither adds
        // nor hides a crossing.
        if (best < 0) continue;
        // The middle row belongs to the upper half: with h = 64, rows 0 to 32 give 1 and rows from
        // 33 down give -1.
        const int32_t now = best < h / 2 + 1 ? 1 : -1;
        if (side != 0 && now != side) ++crossings;
        side = now;
    }
    return crossings;
}

// At 1 Hz a second holds two half cycles. Without a time to final the curve spans 5 s, so 10
// crossings; with 3 s it spans 3 * 4/3 = 4 s, so 8. Starting from the top puts each crossing in
// the middle of a half cycle, at 0.25 s, 0.75 s and so on, well away from the picture's edges,
// where a pixel more or less could change the count.
TEST_F(ControllerEditor, TheLFOCurveSpansFourThirdsOfTheTimeToFinalElseFiveSeconds) {
    uint32_t id = 0;
    VirtualControllerInstance* lfo = Make(kVirtualControllerLFO, &id);
    lfo->p[0] = 1;   // Hz
    lfo->p[1] = 1;   // depth
    lfo->p[2] = 90;  // from the top
    lfo->p[3] = 1;
    lfo->p[4] = 1;
    const struct {
        float timeToFinal;
        int32_t halfCycles;
    } cases[] = {{0, 10}, {3, 8}};
    for (const auto& c : cases) {
        lfo->p[5] = c.timeToFinal;
        // Publishes again in each case, since p[5] has just changed and the drawing goes through
        // the roster and the id, not through this pointer.
        Roster().PublishInstances();
        PBufferWindow b(PRect(0, 0, 402, 64), 4);
        DrawControllerCurve(Roster(), id, &b, PRect(0, 0, 402, 64), kBlack, kGreen);
        EXPECT_EQ(MiddleCrossings(b, 64), c.halfCycles) << c.timeToFinal;
        SavePicture(b, "controller_lfo_curve");
    }
}

TEST_F(ControllerEditor, ChoosingContinuousStoresZeroAndRedrawsTheCurve) {
    uint32_t id = 0;
    VirtualControllerInstance* hold = Make(kVirtualControllerSampleAndHold, &id);
    // Three levels, each held for 0.1 s. The 3 also serves to recognise the right menu below, so
    // it has to be set before the panel is built.
    hold->p[0] = 3;
    hold->p[1] = 0.1f;
    Roster().PublishInstances();
    HeadlessWindow& window = Window(600, 400);
    UIElement* panel = Place(GenerateControllerUI(Roster(), id), PRect(0, 0, 600, 400));
    // Matches on type and current value together, as a panel may hold several menus. The lambda
    // accepts nothing but a UIUniversalController, which makes the static_cast valid; a null
    // result stays null and is caught by the assertion.
    auto* values = static_cast<UIUniversalController*>(Find(panel, [](UIElement* e) {
        auto* c = dynamic_cast<UIUniversalController*>(e);
        return c != nullptr && c->GetValue() == 3;
    }));
    ASSERT_NE(values, nullptr);
    auto* raster = static_cast<UIRasterGraphics*>(
        Find(panel, [](UIElement* e) { return dynamic_cast<UIRasterGraphics*>(e) != nullptr; }));
    ASSERT_NE(raster, nullptr);
    // Copied before the choice, because choosing redraws the picture. Source() is asked again
    // afterwards instead of keeping a pointer to the old buffer.
    const std::vector<uint32_t> stepped = Pixels(*raster->Source());
    values->ChooseValue(0);
    EXPECT_EQ(hold->p[0], 0.0f);
    EXPECT_NE(Pixels(*raster->Source()), stepped) << "three levels turned into any level";
    Redraw();
    SavePicture(*window.Bitmap(), "controller_sample_and_hold_panel");
}

TEST_F(ControllerEditor, ARectNarrowerThanSixPixelsShowsOnlyTheBackground) {
    for (const int32_t type : {kVirtualControllerLFO, kVirtualControllerSampleAndHold}) {
        uint32_t id = 0;
        VirtualControllerInstance* c = Make(type, &id);
        // A 1 Hz LFO at full depth; random values of any level, held for 100 ms.
        c->p[0] = type == kVirtualControllerLFO ? 1 : 0;
        c->p[1] = type == kVirtualControllerLFO ? 1 : 0.1f;
        Roster().PublishInstances();
        // The widths on either side of the limit: 5 must leave the plain background, 6 must
        // already show a curve.
        for (const int32_t width : {5, 6}) {
            PBufferWindow b(PRect(0, 0, 8, 32), 4);
            // Fills the buffer with a colour that is neither the background nor the curve. The
            // check below counts any pixel that is not black, so at width 5 it also fails if the
            // background was not painted over the whole rect.
            for (int32_t i = 0; i < 8 * 32; ++i) b.Pixels()[i] = 0xFF102030;
            DrawControllerCurve(Roster(), id, &b, PRect(0, 0, width, 32), kBlack, kGreen);
            bool curve = false;
            for (int32_t y = 0; y < 32; ++y) {
                for (int32_t x = 0; x < width; ++x) curve = curve || b.GetPixelAt(x, y) != kBlack;
            }
            EXPECT_EQ(curve, width >= 6) << "type " << type << ", width " << width;
        }
    }
}

TEST_F(ControllerEditor, TheRandomSymbolsAreTheSameOnEveryCall) {
    uint32_t hold = 0;
    uint32_t envelope = 0;
    Make(kVirtualControllerSampleAndHold, &hold);
    Make(kVirtualControllerCustomEnvelope, &envelope);
    // The pictures of the first call, at index 0 for the sample and hold and at index 1 for the
    // envelope, in the order of the inner loop.
    std::vector<uint32_t> first[2];
    for (int32_t call = 0; call < 3; ++call) {
        int32_t i = 0;
        for (const uint32_t id : {hold, envelope}) {
            PBufferWindow b(PRect(0, 0, 48, 32), 4);
            DrawControllerPreview(Roster(), id, &b, PRect(0, 0, 48, 32), kBlack, kGreen);
            if (call == 0) {
                first[i] = Pixels(b);
                // Without this, two previews that drew nothing would pass as the same on every
                // call.
                EXPECT_NE(first[i], std::vector<uint32_t>(48 * 32, kBlack)) << id;
            } else {
                EXPECT_EQ(Pixels(b), first[i]) << id;
            }
            ++i;
        }
    }
    EXPECT_NE(first[0], first[1]) << "steps and sloped lines";
}

}  // namespace

namespace {

// A step as the field's arrows take it: up, or down from the top of the range.
void Step(UIValueSelector<float>& field) {
    // Stepping up at the maximum would leave the value where it is, and the caller expects the
    // setting to differ after one step.
    if (field.GetValue() >= field.Maximum())
        field.StepDown();
    else
        field.StepUp();
}

// Types a number into the field as a user does (a double-click, the text, Enter).
void TypeIn(UIValueSelector<float>& field, const char* text) {
    auto* window = static_cast<HeadlessWindow*>(field.Window());
    // A failed assertion in this helper returns from the helper alone; the caller then goes on to
    // its own check of the setting.
    ASSERT_NE(window, nullptr) << "the field is shown";
    // The window is locked just for the mouse event and released before the typing starts.
    ASSERT_TRUE(window->LockWindow());
    field.MouseDown(field.Frame().Center(), 1, 2, 0);
    window->UnlockWindow();
    ASSERT_TRUE(window->IsTextEditing());
    window->TypeText(text);
    window->EndTextEditing(true);
}

// The labelled rows of a panel, depth first.
void LabelledRows(UIElement* e, std::vector<UILabelGroup*>& out) {
    // A row is added before anything found inside it, so the list follows the order of the tree,
    // which the test below pairs with the table by index.
    if (auto* row = dynamic_cast<UILabelGroup*>(e)) out.push_back(row);
    for (UIElement* child : e->Children()) LabelledRows(child, out);
}

}  // namespace

// Each kind's panel shows the rows of its table in their order, each labelled with its name
// and a colon, as the control of its kind with the table's help, range and choices; each
// control writes its row's setting (a p value or the whole number k), and the panel's curve
// follows.
TEST_F(ControllerEditor, EachKindShowsTheRowsOfItsTableAndEachRowWritesItsSetting) {
    UseTheme();
    for (const int32_t type : {kVirtualControllerLFO, kVirtualControllerSampleAndHold,
                               kVirtualControllerPassingTime, kVirtualControllerCustomEnvelope}) {
        SCOPED_TRACE(type);
        uint32_t id = 0;
        VirtualControllerInstance* instance = Make(type, &id);
        Roster().PublishInstances();
        HeadlessWindow& window = Window(600, 400);
        UIElement* panel = Place(GenerateControllerUI(Roster(), id), PRect(0, 0, 600, 400));
        panel->Relayout(600, 400);
        Redraw();
        SavePicture(*window.Bitmap(), PString::Format("controller-panel-%d", type).String());
        const std::span<const ControllerRow> rows = VirtualControllerRows(type);
        // An empty table would let the loop below run zero times and the test pass without
        // checking anything.
        ASSERT_FALSE(rows.empty());
        std::vector<UILabelGroup*> shown;
        LabelledRows(panel, shown);
        // Fatal, since shown[i] and rows[i] are read with the same index from here on.
        ASSERT_EQ(shown.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const ControllerRow& row = rows[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(std::string(shown[i]->Label()), std::string(row.name) + ":");
            ASSERT_FALSE(shown[i]->Children().empty());
            UIElement* control = shown[i]->Children()[0];
            // Reads the setting afresh at each call, so the same lambda gives the value before and
            // after the control is used. A row marked as the whole number reads k, converted to
            // float; for the others the field is the index into p.
            const auto setting = [instance, &row] {
                return row.field == kControllerRowWholeNumber ? static_cast<float>(instance->k)
                                                              : instance->p[row.field];
            };
            const float before = setting();
            switch (row.kind) {
                case ControllerRowKind::kNumber: {
                    auto* field = dynamic_cast<UIValueSelector<float>*>(control);
                    ASSERT_NE(field, nullptr);
                    EXPECT_STREQ(field->HelpText(), row.help);
                    EXPECT_FLOAT_EQ(field->Maximum(), row.max);
                    Step(*field);
                    // Two checks are needed: the first shows that the step reached the instance at
                    // all, the second that what arrived is the value the field shows.
                    EXPECT_NE(setting(), before);
                    EXPECT_FLOAT_EQ(setting(), field->GetValue());
                    break;
                }
                case ControllerRowKind::kDuration: {
                    auto* entry = dynamic_cast<UIDurationEntry*>(control);
                    ASSERT_NE(entry, nullptr);
                    EXPECT_STREQ(entry->ValueField()->HelpText(), row.help);
                    EXPECT_EQ(entry->UnitSwitch() == nullptr, row.fixedUnit);
                    // The table keeps durations in seconds while the field works in milliseconds,
                    // so a row with a maximum of 2 would need a field maximum of 2000. In the same
                    // way the 250 typed next is stored as 0.25.
                    EXPECT_FLOAT_EQ(entry->ValueField()->Maximum(), row.max * 1000) << "ms";
                    TypeIn(*entry->ValueField(), "250");
                    EXPECT_FLOAT_EQ(setting(), 0.25f) << "milliseconds";
                    break;
                }
                case ControllerRowKind::kChoice: {
                    auto* menu = dynamic_cast<UIUniversalController*>(control);
                    ASSERT_NE(menu, nullptr);
                    EXPECT_STREQ(menu->HelpText(), row.help);
                    // A menu lists the row's named choices first and then, if countTo is above 0,
                    // each whole number from countFrom to countTo. Counting from 2 to 5 would add
                    // 5 - 2 + 1 = 4 items.
                    const int32_t counts = row.countTo > 0 ? row.countTo - row.countFrom + 1 : 0;
                    ASSERT_EQ(menu->Choices().CountItems(),
                              static_cast<int32_t>(row.choices.size()) + counts);
                    // The last item is the end of the count where there is one, otherwise the last
                    // named choice. A row without a count therefore needs at least one named
                    // choice, or back() would have nothing to return.
                    const int32_t last = counts > 0 ? row.countTo : row.choices.back().value;
                    EXPECT_STREQ(
                        menu->Choices().ItemAt(menu->Choices().CountItems() - 1)->label.String(),
                        counts > 0 ? PString::Format("%d", last).String()
                                   : row.choices.back().label);
                    menu->ChooseValue(last);
                    EXPECT_FLOAT_EQ(setting(), static_cast<float>(last));
                    break;
                }
            }
        }
    }
}
