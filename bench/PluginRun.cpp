// What the plug-in's run call costs beyond the engine: a host's block of 256 frames at
// 48 kHz with the default sound and 8 notes held, through OrvexPlugin::Run (events, tempo,
// controls, gain, peaks, clip, the copy to the second output) and through
// SoundManager::RenderMono alone on the same engine. Voices render on the host's thread
// alone, so the two differ by the wrapper only; and the wrapper's output loop alone.

#include <benchmark/benchmark.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/OrvexPluginUnit.h"
#include "engine/sound/SoundManager.h"
#include "plugin/PluginOutputStage.h"
#include "plugin/lv2/OrvexPlugin.h"

namespace {

constexpr uint32_t kFrames = 256;

LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    auto* ids = static_cast<std::map<std::string, LV2_URID>*>(handle);
    auto found = ids->emplace(uri, static_cast<LV2_URID>(ids->size() + 1));
    return found.first->second;
}

struct Setup {
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map{&ids, &Map};
    OrvexPlugin plugin{48000, &map};
    std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
    float controls[OrvexPlugin::kPortCount - OrvexPlugin::kPortGain] = {100.0f};
    // An empty sequence: the atom header and the sequence body only.
    alignas(8) uint8_t events[64] = {};

    Setup() {
        LV2_Atom_Sequence sequence{};
        sequence.atom.size = sizeof(LV2_Atom_Sequence_Body);
        sequence.atom.type = map.map(map.handle, LV2_ATOM__Sequence);
        std::memcpy(events, &sequence, sizeof sequence);
        plugin.Connect(OrvexPlugin::kPortEvents, events);
        plugin.Connect(OrvexPlugin::kPortLeft, left.data());
        plugin.Connect(OrvexPlugin::kPortRight, right.data());
        for (uint32_t port = OrvexPlugin::kPortGain; port < OrvexPlugin::kPortCount; ++port)
            plugin.Connect(port, &controls[port - OrvexPlugin::kPortGain]);
        plugin.Activate();
        plugin.Unit()->SetExtraThreadsAllowed(false);
        SoundManager* engine = plugin.Unit()->Engine();
        for (uint32_t note = 48; note < 56; ++note)
            engine->HandleMIDIMessage(0x90u | note << 8 | 100u << 16);
        // Past the attacks.
        for (int i = 0; i < 40; ++i) plugin.Run(kFrames);
    }
};

void BM_PluginRun(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        setup.plugin.Run(kFrames);
        benchmark::DoNotOptimize(setup.right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_PluginRun)->Unit(benchmark::kMicrosecond);

void BM_RenderMonoAlone(benchmark::State& state) {
    Setup setup;
    SoundManager* engine = setup.plugin.Unit()->Engine();
    uint64_t position = setup.plugin.FramesRendered();
    for (auto _ : state) {
        engine->RenderMono(position, kFrames, setup.left.data());
        position += kFrames;
        benchmark::DoNotOptimize(setup.left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_RenderMonoAlone)->Unit(benchmark::kMicrosecond);

// The wrapper's own loop over a rendered block (gain, peaks, clip, both outputs): what the
// two above differ by, below their spread under load.
void BM_OutputStage(benchmark::State& state) {
    Setup setup;
    SoundManager* engine = setup.plugin.Unit()->Engine();
    std::vector<float> mono(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) mono[i] = 0.001f * static_cast<float>(i % 100);
    for (auto _ : state) {
        FinishPluginBlock(*engine, 1.0f, mono.data(), setup.left.data(), setup.right.data(),
                          kFrames);
        benchmark::DoNotOptimize(setup.right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_OutputStage)->Unit(benchmark::kMicrosecond);

}  // namespace
