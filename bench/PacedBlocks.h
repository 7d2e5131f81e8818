#pragma once
// Times render blocks paced like a device running five times faster than real time (a
// block every 2 ms), so that other threads find the engine free between blocks as they
// would. Each iteration of the benchmark renders `blocks` blocks through `render` (given
// the block's start position, advanced by `frames` each time); the manual time is the
// render time alone, and the counters give the longest and the mean block in
// microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

template <typename Render>
void TimePacedBlocks(benchmark::State& state, int32_t blocks, int32_t frames, uint64_t& position,
                     Render render) {
    constexpr auto kBlockPeriod = std::chrono::microseconds(2000);
    double longest = 0.0;
    double total = 0.0;
    int64_t count = 0;
    for (auto _ : state) {
        double iteration = 0.0;
        for (int32_t b = 0; b < blocks; ++b, position += static_cast<uint64_t>(frames)) {
            const auto start = std::chrono::steady_clock::now();
            render(position);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
            iteration += took.count();
            std::this_thread::sleep_until(start + kBlockPeriod);
        }
        total += iteration;
        count += blocks;
        state.SetIterationTime(iteration);
    }
    state.counters["max_block_us"] = longest * 1e6;
    state.counters["mean_block_us"] = count > 0 ? total * 1e6 / static_cast<double>(count) : 0.0;
}

// The engine's paced blocks while `work(stop, steps)` runs on a thread of its own (only
// when `run`), as a window thread beside the renderer would: `notes` notes from C3 up are
// held and 20 blocks rendered first, so that the timed blocks find the voices sounding;
// the steps the work counted land in counters[stepsName].
template <typename Manager, typename Work>
void TimeBlocksBeside(benchmark::State& state, Manager& manager, uint32_t notes, int32_t blocks,
                      int32_t frames, bool run, const char* stepsName, Work work) {
    for (uint32_t n = 0; n < notes; ++n)
        manager.HandleMIDIMessage(0x90u | ((48 + n) << 8) | (100u << 16));
    std::vector<float> out(2 * static_cast<size_t>(frames));
    uint64_t position = 0;
    for (int32_t i = 0; i < 20; ++i, position += static_cast<uint64_t>(frames))
        manager.RenderBlock(position, frames, out.data());

    std::atomic<bool> stop{false};
    std::atomic<int64_t> steps{0};
    std::thread worker;
    if (run) worker = std::thread([&] { work(&stop, &steps); });
    TimePacedBlocks(state, blocks, frames, position, [&](uint64_t at) {
        manager.RenderBlock(at, frames, out.data());
        benchmark::DoNotOptimize(out.data());
    });
    stop.store(true);
    if (worker.joinable()) worker.join();
    state.counters[stepsName] = static_cast<double>(steps.load());
}
