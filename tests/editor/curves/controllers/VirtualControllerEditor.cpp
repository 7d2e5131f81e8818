// A virtual controller's settings panel and its pictures: the panels' texts, the span of
// the LFO curve, the random sample and hold's choices writing the setting, small rects,
// and the random symbols staying the same.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/controllers/ControllerPanels.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/UIRasterGraphics.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGreen = 0xFF00FF00;

class ControllerEditor : public WidgetTest {
protected:
    VirtualControllerRoster& Roster() { return *manager_.GetVirtualControllerRoster(); }
    VirtualControllerInstance* Make(int32_t type, uint32_t* id) {
        VirtualControllerInstance* instance = nullptr;
        *id = static_cast<uint32_t>(Roster().CreateVirtualController(type, &instance));
        return instance;
    }
    // The first element of the tree, depth first, that the test accepts.
    static UIElement* Find(UIElement* e, const std::function<bool(UIElement*)>& test) {
        if (test(e)) return e;
        for (UIElement* child : e->Children()) {
            if (UIElement* found = Find(child, test)) return found;
        }
        return nullptr;
    }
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
        std::unique_ptr<UIElement> panel(GenerateControllerUI(Roster(), c.id));
        auto* string = dynamic_cast<UIString*>(panel.get());
        ASSERT_NE(string, nullptr) << c.name;
        EXPECT_STREQ(string->Text(), c.text) << c.name;
    }
}

// Half cycles of a 1 Hz LFO starting at its top, counted where the drawn curve crosses
// the middle row.
int32_t MiddleCrossings(const PBufferWindow& b, int32_t h) {
    int32_t crossings = 0;
    int32_t side = 0;
    for (int32_t x = 1; x < b.width - 1; ++x) {
        int32_t best = -1;
        uint32_t brightest = 0;
        for (int32_t y = 0; y < b.height; ++y) {
            const uint32_t g = (b.GetPixelAt(x, y) >> 8) & 0xFF;
            if (g > brightest) {
                brightest = g;
                best = y;
            }
        }
        if (best < 0) continue;
        const int32_t now = best < h / 2 + 1 ? 1 : -1;
        if (side != 0 && now != side) ++crossings;
        side = now;
    }
    return crossings;
}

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
    hold->p[0] = 3;
    hold->p[1] = 0.1f;
    Roster().PublishInstances();
    HeadlessWindow& window = Window(600, 400);
    UIElement* panel = Place(GenerateControllerUI(Roster(), id), PRect(0, 0, 600, 400));
    auto* values = static_cast<UIUniversalController*>(Find(panel, [](UIElement* e) {
        auto* c = dynamic_cast<UIUniversalController*>(e);
        return c != nullptr && c->GetValue() == 3;
    }));
    ASSERT_NE(values, nullptr);
    auto* raster = static_cast<UIRasterGraphics*>(
        Find(panel, [](UIElement* e) { return dynamic_cast<UIRasterGraphics*>(e) != nullptr; }));
    ASSERT_NE(raster, nullptr);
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
        for (const int32_t width : {5, 6}) {
            PBufferWindow b(PRect(0, 0, 8, 32), 4);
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
    std::vector<uint32_t> first[2];
    for (int32_t call = 0; call < 3; ++call) {
        int32_t i = 0;
        for (const uint32_t id : {hold, envelope}) {
            PBufferWindow b(PRect(0, 0, 48, 32), 4);
            DrawControllerPreview(Roster(), id, &b, PRect(0, 0, 48, 32), kBlack, kGreen);
            if (call == 0) {
                first[i] = Pixels(b);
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
