// A list of 100,000 text rows in a headless window: inserting them (layout off, then one
// layout; then 1,000 more with layout on), filtering them (1 % match) and clearing the
// filter, scrolling a page with its redraw, a full redraw, and collapsing a parent of
// 10,000 rows.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ListRowsKit.h"

namespace {

void BM_InsertRowsThenLayout(benchmark::State& state) {
    for (auto _ : state) {
        // Building the window and list is left out of the time, and so is destroying them below,
        // so an iteration measures only Fill: 100,000 insertions with layout off and the single
        // layout that follows.
        state.PauseTiming();
        auto form = std::make_unique<ListWindow>();
        state.ResumeTiming();
        form->Fill(kRows);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertRowsThenLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertThousandWithLayout(benchmark::State& state) {
    ListWindow form;
    form.Fill(kRows);
    char text[64];
    for (auto _ : state) {
        // Layout is on again since Fill returned, so these rows are added to a list that lays
        // itself out.
        for (int i = 0; i < 1000; ++i) {
            RowText(text, sizeof text, i);
            form.list->AddStringItem(text, -1, nullptr, nullptr);
        }
        state.PauseTiming();
        // Untimed, 1,000 rows come off the end again, which brings the list back to 100,000 rows
        // for the next iteration; without this each pass would insert into a longer list.
        for (int i = 0; i < 1000; ++i)
            form.list->RemoveItem(form.list->ItemAt(form.list->CountItems() - 1), false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InsertThousandWithLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilterAndClear(benchmark::State& state) {
    ListWindow form;
    form.Fill(kRows);
    for (auto _ : state) {
        // The rows hold the word in lower case, so the 1,000 matches depend on the filter ignoring
        // case.
        form.list->SetFilterText(state.range(0) ? "NEEDLE" : "");
        if (state.range(0)) form.list->SetFilterText("");
    }
}
BENCHMARK(BM_FilterAndClear)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScrollPageAndRedraw(benchmark::State& state) {
    ListWindow form;
    form.Fill(kRows);
    // A first full redraw before the loop keeps the initial painting out of the measured pages.
    form.Redraw(form.window.Bounds());
    float y = 0;
    for (auto _ : state) {
        y += kHeight;
        // Steps of 600 reach 999,600 at iteration 1,666; the next would give 1,000,200, so it goes
        // back to the top.
        if (y > 1000000) y = 0;
        form.list->SetDataPosition(PPoint(0, y), true);
        form.Redraw(form.list->Frame());
    }
}
BENCHMARK(BM_ScrollPageAndRedraw)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
    ListWindow form;
    form.Fill(kRows);
    for (auto _ : state) form.Redraw(form.window.Bounds());
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_CollapseParentOfTenThousand(benchmark::State& state) {
    ListWindow form;
    // 90,000 rows here and 10,000 children below make up the usual 100,000.
    form.Fill(kRows - 10000);
    UIListItem* parent = form.list->ItemAt(10);
    form.list->SetAutoLayout(false);
    char text[64];
    for (int i = 0; i < 10000; ++i) {
        RowText(text, sizeof text, i);
        form.list->AddStringItem(text, -1, parent, nullptr);
    }
    form.list->SetAutoLayout(true);
    for (auto _ : state) {
        form.list->SetExpanded(parent, false);
        state.PauseTiming();
        // Expanding again is untimed and gives the next collapse all 10,000 rows to hide.
        form.list->SetExpanded(parent, true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CollapseParentOfTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace
