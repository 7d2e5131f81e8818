// Relayout and full redraw of a window holding 2,000 elements: 100 rows of 20 cells.
#include <benchmark/benchmark.h>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIBackground.h"

namespace {

// Times three jobs on one kind of element tree: laying it out, redrawing the whole window and
// redrawing a small rectangle. Each benchmark builds its own Form before its loop, so construction
// is not timed. The two redraw benchmarks also lay the tree out beforehand, leaving only
// invalidation and rendering inside the loop.
constexpr int kRows = 100;
constexpr int kCells = 19;  // plus the row itself: 20 elements a row

struct Form {
    HeadlessWindow window{1600, 2400};
    PBufferWindow bitmap{PRect(0, 0, 1600, 2400), 4};
    // Handed to the window by SetRoot and kept here for RequestLayout; Form itself never deletes
    // it.
    UIElement* root;

    Form() {
        root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        window.SetRoot(root);
        for (int r = 0; r < kRows; ++r) {
            UIElement* row = new UIBackground(0xff202020u + static_cast<uint32_t>(r), 0);
            row->SetGroupType(UI_HORIZONTAL);
            for (int c = 0; c < kCells; ++c) {
                UIBackground* cell =
                    new UIBackground(0xff404040u + static_cast<uint32_t>(c * 5), 0);
                // Cells differ so that layout has uneven input: the first argument runs from 10 to
                // 28, and c = 0, 3, ... 18 pass 1.0, seven cells of 19.
                cell->SetLimits(10 + c, -1, 12, 20, c % 3 == 0 ? 1.0f : 0.0f, 0.5f);
                row->AddChild(cell);
            }
            root->AddChild(row);
        }
    }
};

void BM_RelayoutTree(benchmark::State& state) {
    Form form;
    for (auto _ : state) {
        form.root->RequestLayout(0, PPoint());
        form.window.PerformPendingLayouts();
    }
    // Items are elements: 100 * (19 + 1) = 2,000 per pass, root not counted.
    state.SetItemsProcessed(state.iterations() * kRows * (kCells + 1));
}
BENCHMARK(BM_RelayoutTree);

void BM_FullRedraw(benchmark::State& state) {
    Form form;
    form.window.PerformPendingLayouts();
    for (auto _ : state) {
        form.window.Invalidate(form.window.Bounds(), 0, nullptr);
        form.window.Render(form.bitmap);
    }
    state.SetItemsProcessed(state.iterations() * kRows * (kCells + 1));
}
BENCHMARK(BM_FullRedraw);

void BM_SmallRedraw(benchmark::State& state) {
    Form form;
    form.window.PerformPendingLayouts();
    for (auto _ : state) {
        form.window.Invalidate(PRect(100, 100, 140, 120), 0, nullptr);
        form.window.Render(form.bitmap);
    }
}
BENCHMARK(BM_SmallRedraw);

}  // namespace
