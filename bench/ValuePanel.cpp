// Redrawing a panel of 40 numeric value selectors (a settings page's worth), in the button
// look and in the plain-text look: the whole panel, and one selector after its value moved.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"

namespace {

constexpr int kSelectors = 40;

struct Panel {
    HeadlessWindow window{480, 900};
    PBufferWindow bitmap{PRect(0, 0, 480, 900), 4};
    std::vector<UIValueSelector<float>*> selectors;

    explicit Panel(bool plain) {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        UIColorManager::AcquireInstance(nullptr, "Dark");
        UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->SetSpacing(2);
        window.SetRoot(root);
        for (int i = 0; i < kSelectors; ++i) {
            auto* s = new UIValueSelector<float>(plain ? kSelectorPlainText : 0);
            s->SetRange(0, 1000, 0.1f, 1, "%.1f", "Hz");
            s->SetValue(static_cast<float>(i * 17));
            root->AddChild(s);
            selectors.push_back(s);
        }
        window.PerformPendingLayouts();
    }
    ~Panel() {
        window.SetRoot(nullptr);
        UIColorManager::ReleaseInstance(nullptr);
        PFontEngine::ReleaseInstance();
    }
};

void BM_PanelRedraw(benchmark::State& state) {
    Panel panel(state.range(0) != 0);
    for (auto _ : state) {
        panel.window.Invalidate(panel.window.Bounds(), 0, nullptr);
        panel.window.Render(panel.bitmap);
    }
    state.SetItemsProcessed(state.iterations() * kSelectors);
    state.SetLabel(state.range(0) != 0 ? "plain text" : "button look");
}
BENCHMARK(BM_PanelRedraw)->Arg(0)->Arg(1);

void BM_OneValueChanged(benchmark::State& state) {
    Panel panel(state.range(0) != 0);
    UIValueSelector<float>* s = panel.selectors[kSelectors / 2];
    float value = 0;
    for (auto _ : state) {
        value = value >= 999 ? 0 : value + 1;
        s->SetValue(value);
        panel.window.Render(panel.bitmap);
    }
    state.SetLabel(state.range(0) != 0 ? "plain text" : "button look");
}
BENCHMARK(BM_OneValueChanged)->Arg(0)->Arg(1);

}  // namespace
