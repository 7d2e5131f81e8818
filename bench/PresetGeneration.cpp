// The preset generator of the main editor in a headless window, at 48 kHz with the default
// options: each step builds a random layout of random modules, sets them up and renders
// the eight seconds of its loudness measurement on the calling (window's) thread. The
// random generator starts from the same state in every run, so the runs build the same
// sequence of sounds.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "base/system/Random.h"
#include "bench/BenchToolkit.h"
#include "editor/main/OrvexEditor.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/HeadlessWindow.h"

namespace {

void BM_GenerateRandomPreset(benchmark::State& state) {
    static BenchToolkit toolkit;
    const RandomState seed{0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull};
    SetRandomState(&seed);
    HeadlessWindow window(1200, 800);
    SoundManager engine(1);
    engine.SetSampleRate(48000);
    engine.CreateBasicSound();
    PMessage file;
    PMessage settings;
    settings.AddInt32("welcome_msg_shown", 1);
    settings.AddInt32("load_online_presets", 0);
    file.AddMessage("Editor", &settings);
    Context owner(&file, "app", false);
    EditorServices services;
    services.engine = &engine;
    auto editor = std::make_unique<OrvexEditor>(&owner, services, &window);
    editor->BuildEditorWindow(1200, 800);
    for (auto _ : state) editor->GenerateRandomPreset();
    editor.reset();
}
BENCHMARK(BM_GenerateRandomPreset)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
