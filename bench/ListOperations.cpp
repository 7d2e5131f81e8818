// Operations on the whole 100,000-row list: one smooth-scroll frame (as the animation
// thread runs it, under the window lock; it lays the rows out), selecting all rows,
// expanding 1,000 collapsed parents of 99 rows each, sorting, and dropping 1,000 selected
// rows spread over the list at another place (MoveItems). A frame lasts 16.7 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/containers/TList.h"
#include "bench/ListRowsKit.h"
#include "ui/widgets/lists/UIStringItem.h"

namespace {

// The window's animations run on the benchmark's clock.
struct ClockedList : ListWindow {
    int64_t now = 1000000;
    explicit ClockedList(uint32_t flags) : ListWindow(flags) {
        window.SetAnimationThreadEnabled(false);
        window.SetClock([this] { return now; });
    }
    // Row i keeps i as its user value, so that sorting by it restores the first order.
    void FillNumbered() {
        Fill(kRows);
        for (int i = 0; i < kRows; ++i) list->ItemAt(i)->SetUserValue(static_cast<uint64_t>(i));
    }
};

int ByText(const void* a, const void* b) {
    return std::strcmp((*static_cast<UIStringItem* const*>(a))->Text(),
                       (*static_cast<UIStringItem* const*>(b))->Text());
}
int ByTextDescending(const void* a, const void* b) {
    return -ByText(a, b);
}
int ByUserValue(const void* a, const void* b) {
    const uint64_t x = (*static_cast<UIListItem* const*>(a))->UserValue();
    const uint64_t y = (*static_cast<UIListItem* const*>(b))->UserValue();
    return x < y ? -1 : (x > y ? 1 : 0);
}

void BM_SmoothScrollStep(benchmark::State& state) {
    ClockedList form(UI_LIST_SMOOTH_WHEEL);
    form.FillNumbered();
    const PPoint inside(100, 100);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh impulse every frame keeps the scroller running downwards; near the end
        // the list starts over at the top.
        form.now += UIWindowBase::kAnimationPeriod;
        if (form.list->DataPosition().y > 1000000) form.list->SetDataPosition(PPoint(), true);
        form.list->MouseWheel(inside, -1, 0);
        state.ResumeTiming();
        form.window.LockWindow();
        form.window.RunAnimations();
        form.window.UnlockWindow();
    }
}
BENCHMARK(BM_SmoothScrollStep)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state) {
    ClockedList form(0);
    form.FillNumbered();
    for (auto _ : state) {
        form.list->SelectAll();
        state.PauseTiming();
        form.list->DeselectAllQuiet();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_ExpandAll(benchmark::State& state) {
    ClockedList form(0);
    // 1,000 parents of 99 rows each.
    form.list->SetAutoLayout(false);
    char text[64];
    UIListItem* parent = nullptr;
    for (int i = 0; i < kRows; ++i) {
        RowText(text, sizeof text, i);
        if (i % 100 == 0)
            parent = form.list->AddStringItem(text, -1, nullptr, nullptr);
        else
            form.list->AddStringItem(text, -1, parent, nullptr);
    }
    form.list->SetAutoLayout(true);
    for (auto _ : state) {
        state.PauseTiming();
        form.list->CollapseAll();
        state.ResumeTiming();
        form.list->ExpandAll();
    }
}
BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond);

void BM_SortItems(benchmark::State& state) {
    ClockedList form(0);
    form.FillNumbered();
    bool descending = true;
    for (auto _ : state) {
        form.list->SortItems(descending ? ByTextDescending : ByText);
        descending = !descending;
    }
}
BENCHMARK(BM_SortItems)->Unit(benchmark::kMillisecond);

void BM_MoveThousandSelectedRows(benchmark::State& state) {
    ClockedList form(0);
    form.FillNumbered();
    for (auto _ : state) {
        state.PauseTiming();
        // Every hundredth row, dropped before row 60,000.
        form.list->SortItems(ByUserValue);
        form.list->DeselectAllQuiet();
        for (int i = 0; i < kRows; i += 100) form.list->ItemAt(i)->Select();
        std::unique_ptr<TList<UIListItem*>> rows(form.list->GetSelectedItems());
        state.ResumeTiming();
        form.list->MoveItems(rows.get(), 60000, true);
    }
    // They land together, in their order, where row 60,000 (one of them) stood.
    if (form.list->ItemAt(59400)->UserValue() != 0 ||
        form.list->ItemAt(60399)->UserValue() != 99900)
        std::abort();
}
BENCHMARK(BM_MoveThousandSelectedRows)->Unit(benchmark::kMillisecond);

}  // namespace
