// Writing a large state into a PBuffer in small typed writes, as flattening a module or a
// sound does: 4-byte floats until the buffer holds the given number of MiB (33 MiB is the
// largest module preset the program makes). Arguments: MiB written.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/chunks/PBuffer.h"

namespace {

void BM_WriteFloats(benchmark::State& state) {
    const int64_t bytes = state.range(0) << 20;
    const int64_t floats = bytes / 4;
    for (auto _ : state) {
        PBuffer buffer;
        for (int64_t i = 0; i < floats; ++i) buffer.WriteFloat(static_cast<float>(i));
        benchmark::DoNotOptimize(buffer.data);
        if (buffer.position != bytes) state.SkipWithError("the buffer did not take every float");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteFloats)->Arg(1)->Arg(8)->Arg(33)->Unit(benchmark::kMillisecond);

}  // namespace
