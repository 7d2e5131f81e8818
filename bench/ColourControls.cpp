// The theme editor's live recolouring: a window with a tab group whose selected page shows
// 100 colour controls, each bound to a theme token, and the HSV selector of the control of
// "Window background" open. A hue drag goes through the selector's slider: every pointer
// event sets the token, redraws the whole window (RedrawAll, which also rebuilds the tab
// images, since their colours follow that token) and draws it. per_event is the time of one
// pointer event of the drag; a pointer moving at 50 events a second leaves 20 ms for one.
// The second benchmark draws the strip of the six tabs from their cached images.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/colors/UIColorControl.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/WidgetWindow.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr int kControls = 100;
constexpr int kColumns = 4;
constexpr float kColumnWidth = 252;
// Pointer moves in one press of the hue slider.
constexpr int kDragSteps = 16;
constexpr uint32_t kWindowBackground = 0xf00000;
const std::vector<const char*> kTabs = {"Audio",         "MIDI",           "Tuning",
                                        "Miscellaneous", "User Interface", "About"};

class Resources {
public:
    Resources() {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        UIColorManager::AcquireInstance(nullptr, "Dark");
    }
    ~Resources() {
        UIColorManager::ReleaseInstance(nullptr);
        PFontEngine::ReleaseInstance();
    }
};

UITabGroup* SettingsTabs(UIElement* root, PRect frame) {
    auto* tabs = new UITabGroup(0);
    root->AddChild(tabs);
    tabs->SetFrame(frame);
    for (const char* label : kTabs)
        tabs->AddTab(label, UIElement::UIElementGroup(0, label, 1, 0), -1, nullptr);
    tabs->SelectTab(4, false);
    tabs->LayoutPages(tabs->Frame());
    return tabs;
}

// The theme editor's controls in columns on the page; the one of "Window background" first.
UIColorControl* FillWithControls(UIElement* page) {
    UIColorManager* manager = UIColorManager::Current();
    const float lineHeight = PFontEngine::Instance()->LineHeight();
    const PRect area = page->Frame();
    UIColorControl* first = nullptr;
    for (int i = 0; i < kControls; ++i) {
        uint32_t token = kWindowBackground;
        if (i > 0) manager->GetTokenAt(i % manager->CountTokens(), nullptr, &token);
        auto* control = new UIColorControl(manager, 0, lineHeight, false, true, true, "Color", 0);
        page->AddChild(control);
        control->SetColorToken(token);
        const float x = area.left + static_cast<float>(i % kColumns) * kColumnWidth;
        const float y = area.top + 4 + static_cast<float>(i / kColumns) * (lineHeight + 8);
        control->SetFrame(PRect(x, y, x + 1, y + 1));
        control->ComputeLimits();
        control->Relayout(kColumnWidth - 8, control->PrefH());
        if (i == 0) first = control;
    }
    return first;
}

void BM_HueDragThroughSelector(benchmark::State& state) {
    Resources resources;
    {
        HeadlessWindow window(kWidth, kHeight);
        window.SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, kWidth, kHeight));
        window.SetRoot(root);
        UITabGroup* tabs = SettingsTabs(root, PRect(0, 0, kWidth, kHeight));
        UIColorControl* control = FillWithControls(tabs->PageAt(4));
        window.Draw();

        const PRect swatch = control->SwatchRect();
        control->MouseDown(PPoint(swatch.left + 1, swatch.top + 1), 1, 1, 0);
        auto* bubble = window.GetLayer(window.TopLayerID(), nullptr, nullptr, nullptr);
        auto* hue = static_cast<UISliderControl*>(bubble->ChildAt(0));
        window.Draw();

        // Each pause of the drag loop draws what the last event changed, then moves the
        // pointer one pixel on, until the press lets go.
        const PRect track = hue->Frame();
        const float y = track.top + 4;
        float x = track.left + 40;
        int step = 0;
        int64_t events = 0;
        SetWidgetLoopPause([&](UIWindowBase*, int64_t) {
            window.Draw();
            ++events;
            if (++step > kDragSteps) {
                window.SetButtons(0);
                return;
            }
            x = x < track.left + 200 ? x + 1 : track.left + 40;
            window.SetPointer(PPoint(x, y));
            window.SetButtons(1);
        });
        for (auto _ : state) {
            step = 0;
            window.SetPointer(PPoint(x, y));
            window.SetButtons(1);
            hue->MouseDown(PPoint(x, y), 1, 1, 0);
        }
        SetWidgetLoopPause(nullptr);
        state.counters["per_event"] = benchmark::Counter(
            static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        benchmark::DoNotOptimize(window.PixelAt(20, 20));
    }
}
BENCHMARK(BM_HueDragThroughSelector)->Unit(benchmark::kMillisecond);

void BM_TabStripFromCachedImages(benchmark::State& state) {
    Resources resources;
    {
        HeadlessWindow window(kWidth, 120);
        window.SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, kWidth, 120));
        window.SetRoot(root);
        UITabGroup* tabs = SettingsTabs(root, PRect(0, 0, kWidth, 120));
        window.Draw();
        const PRect strip(0, 0, kWidth, tabs->StripHeight());
        for (auto _ : state) {
            window.Invalidate(strip, 0, nullptr);
            window.Draw();
        }
        benchmark::DoNotOptimize(window.PixelAt(20, 10));
    }
}
BENCHMARK(BM_TabStripFromCachedImages)->Unit(benchmark::kMicrosecond);

}  // namespace
