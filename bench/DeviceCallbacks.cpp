// Cost of one device block on the device thread: the render thread's block written into
// the FIFO and the device's fill callback reading it back, as the JACK cycle (planar
// float) and the SDL and ALSA outputs (interleaved 16-bit) do, for blocks of 64 to 4096
// frames. Reported as frames per second: divided by the rate, how many streams one
// core could carry.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/AudioDeviceManager.h"

namespace {

void FillBlock(std::vector<float>& block) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i % 64) / 64.0f;
}

void PlanarBlocks(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    AudioDeviceManager manager;
    std::vector<float> block(2 * static_cast<size_t>(frames));
    FillBlock(block);
    std::vector<float> left(static_cast<size_t>(frames));
    std::vector<float> right(static_cast<size_t>(frames));
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state) {
        manager.GetFIFO().Write(block.data(), frames);
        AudioDeviceManager::ASIOCallback(nullptr, outputs, 0, 2, frames, 0);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void InterleavedBlocks(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    AudioDeviceManager manager;
    std::vector<float> block(2 * static_cast<size_t>(frames));
    FillBlock(block);
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    for (auto _ : state) {
        manager.GetFIFO().Write(block.data(), frames);
        AudioDeviceManager::InterleavedCallback(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

BENCHMARK(PlanarBlocks)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);
BENCHMARK(InterleavedBlocks)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);

}  // namespace
