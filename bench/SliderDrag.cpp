// One step of a slider drag: the value moves, the slider is invalidated and the window
// redraws what is dirty (the slider, with its texts), in the plain, hue-strip and HCL
// hue-strip styles at two widths. Arguments: style, width in pixels.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"

namespace {

void BM_SliderDragStep(benchmark::State& state) {
    const auto style = static_cast<uint8_t>(state.range(0));
    const auto width = static_cast<float>(state.range(1));
    PFontEngine::AcquireInstance();
    PFontEngine::Instance()->LoadBuiltInFaces();
    PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
    UIColorManager::AcquireInstance(nullptr, "Dark");
    {
        HeadlessWindow window(static_cast<int32_t>(width) + 20, 40);
        window.SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, width + 20, 40));
        window.SetRoot(root);
        auto* slider =
            new UISliderControl(width, "Velocity", "%.0f", 0, 127, "0", "127", nullptr, 0);
        root->AddChild(slider);
        slider->SetFrame(PRect(10, 10, 10 + width, 10 + slider->Height()));
        slider->SetStyle(style, 200, 230);
        slider->SetFormats("Velocity: %.0f", "%.0f");
        window.Draw();
        int step = 0;
        for (auto _ : state) {
            // A pointer moving to and fro across the middle of the track.
            step = (step + 1) % 64;
            slider->SetPosition(0.25f + static_cast<float>(step) / 128.0f);
            window.Draw();
        }
        benchmark::DoNotOptimize(window.PixelAt(20, 20));
    }
    UIColorManager::ReleaseInstance(nullptr);
    PFontEngine::ReleaseInstance();
}
BENCHMARK(BM_SliderDragStep)
    ->ArgNames({"style", "width"})
    ->ArgsProduct({{0, 1, 10}, {256, 1024}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
