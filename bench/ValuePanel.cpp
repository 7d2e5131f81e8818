// Redrawing a panel of 40 numeric value selectors (a settings page's worth), in the button
// look, in the plain-text look, and in the button look with 40 sliders beside them: the
// whole panel, and one selector after its value moved.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"

namespace {

constexpr int kSelectors = 40;

// What the panel holds.
enum Kind : int64_t { kButtonLook = 0, kPlainText = 1, kWithSliders = 2 };

const char* KindName(int64_t kind) {
    return kind == kPlainText     ? "plain text"
           : kind == kWithSliders ? "with 40 sliders"
                                  : "button look";
}

// The constructor acquires the font and colour managers before it builds any control; the
// destructor gives them back in the reverse order.
struct Panel {
    HeadlessWindow window{720, 900};
    PBufferWindow bitmap{PRect(0, 0, 720, 900), 4};
    // Plain pointers into the element tree, kept to reach a selector directly; the panel deletes
    // none of them.
    std::vector<UIValueSelector<float>*> selectors;

    explicit Panel(int64_t kind) {
        // Only kPlainText changes the selectors' look: kWithSliders keeps flags 0, so it differs
        // from kButtonLook by the sliders alone.
        const bool plain = kind == kPlainText;
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        UIColorManager::AcquireInstance(nullptr, "Dark");
        UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->SetSpacing(2);
        window.SetRoot(root);
        for (int i = 0; i < kSelectors; ++i) {
            UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
            row->SetSpacing(8);
            auto* s = new UIValueSelector<float>(plain ? kSelectorPlainText : 0);
            s->SetRange(0, 1000, 0.1f, 1, "%.1f", "Hz");
            // Spread over the range, from 0 to 39 * 17 = 663, so the rows show different numbers.
            s->SetValue(static_cast<float>(i * 17));
            row->AddChild(s);
            selectors.push_back(s);
            if (kind == kWithSliders) {
                auto* slider =
                    new UISliderControl(400, "Level", "%.0f", 0, 127, "0", "127", nullptr, 0);
                slider->SetValue(static_cast<float>(i * 3), 3);
                row->AddChild(slider);
            }
            root->AddChild(row);
        }
        // Layout of the new tree is done here, ahead of the timed loop.
        window.PerformPendingLayouts();
    }
    ~Panel() {
        // Members are destroyed only after this body, so the root is detached by hand while both
        // managers are still held.
        window.SetRoot(nullptr);
        UIColorManager::ReleaseInstance(nullptr);
        PFontEngine::ReleaseInstance();
    }
};

void BM_PanelRedraw(benchmark::State& state) {
    Panel panel(state.range(0));
    for (auto _ : state) {
        // The whole bounds are invalidated each time, so that every pass redraws all rows.
        panel.window.Invalidate(panel.window.Bounds(), 0, nullptr);
        panel.window.Render(panel.bitmap);
    }
    // One item is one row: with sliders, a selector and its slider count together.
    state.SetItemsProcessed(state.iterations() * kSelectors);
    state.SetLabel(KindName(state.range(0)));
}
BENCHMARK(BM_PanelRedraw)->Arg(kButtonLook)->Arg(kPlainText)->Arg(kWithSliders);

void BM_OneValueChanged(benchmark::State& state) {
    Panel panel(state.range(0));
    UIValueSelector<float>* s = panel.selectors[kSelectors / 2];
    float value = 0;
    for (auto _ : state) {
        // Runs 1, 2, ... 999, 0, 1: it stays within 0 to 1000 and never repeats the previous
        // value, so each pass is a real change. The selector, index 20, starts at 340.
        value = value >= 999 ? 0 : value + 1;
        s->SetValue(value);
        // Nothing is invalidated here, so what gets redrawn is left to SetValue.
        panel.window.Render(panel.bitmap);
    }
    state.SetLabel(KindName(state.range(0)));
}
BENCHMARK(BM_OneValueChanged)->Arg(kButtonLook)->Arg(kPlainText)->Arg(kWithSliders);

}  // namespace
