// What redraws at the display rate while sound plays (one stereo peak meter at its default
// 200 x 18, one level bar of the same size) and the relayout of an automatic row group of
// 500 items when its width changes (the rows are rebuilt) or stays (they are kept).
#include <benchmark/benchmark.h>

#include <memory>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/groups/UIAutoGroup.h"
#include "ui/widgets/meters/UIAudioPeakView.h"

namespace {

struct Fonts {
    Fonts() {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
    }
    ~Fonts() { PFontEngine::ReleaseInstance(); }
};

void BM_PeakViewRedraw(benchmark::State& state) {
    Fonts fonts;
    PBufferWindow buffer(PRect(0, 0, 200, 18), 4);
    {
        UIAudioPeakView view(0, 0);
        view.SetFrame(PRect(0, 0, 200, 18));
        for (auto _ : state) {
            // As its owner does every frame: the latest levels, then the redraw.
            view.SetPeaks(0.7f, 0.4f);
            view.Render(&buffer);
            benchmark::DoNotOptimize(buffer.Pixels());
        }
    }
}
BENCHMARK(BM_PeakViewRedraw);

void BM_DrawLevelBar(benchmark::State& state) {
    PBufferWindow buffer(PRect(0, 0, 200, 18), 4);
    for (auto _ : state) {
        DrawLevelBar(&buffer, PRect(0, 0, 200, 18), -60, 6, 1.0f, 0.5f, true);
        benchmark::DoNotOptimize(buffer.Pixels());
    }
}
BENCHMARK(BM_DrawLevelBar);

constexpr int kItems = 500;

struct Rows {
    std::unique_ptr<UIElement> parent{UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0)};
    UIAutoGroup* group = new UIAutoGroup(800, UIAutoGroup::kKeepOwnWidthLimits);
    Rows() {
        group->SetSpacing(5);
        for (int i = 0; i < kItems; ++i) {
            auto* item = new UIBackground(0xff404040, 0);
            item->SetLimits(40 + static_cast<float>(i % 5) * 5, -1, 20, 20, 0, 0);
            group->AddChild(item);
        }
        parent->AddChild(group);
    }
    void LayOut(float w) {
        parent->SetLimits(w, w, 1, 8000, 0, 0);
        parent->SetFrame(PRect(0, 0, w, 8000));
        parent->Relayout(w, 8000);
    }
};

void BM_AutoGroupWidthChange(benchmark::State& state) {
    Rows rows;
    rows.LayOut(800);
    bool wide = false;
    for (auto _ : state) {
        // 800 and 700 pixels hold different numbers of items a row: every change rebuilds.
        rows.LayOut(wide ? 800 : 700);
        wide = !wide;
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_AutoGroupWidthChange);

void BM_AutoGroupSameWidth(benchmark::State& state) {
    Rows rows;
    rows.LayOut(800);
    for (auto _ : state) rows.LayOut(800);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_AutoGroupSameWidth);

}  // namespace
