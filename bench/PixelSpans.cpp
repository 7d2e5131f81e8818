// Pixel throughput of the span routines over a 1920 x 1200 ARGB buffer, row by row as the
// rectangle fill and the bitmap transfers run them; the SSE2 and portable forms side by
// side, and the NEON and portable forms of the ARM64 arithmetic. items_per_second is
// pixels per second.
#include "base/pixels/PixelSpans.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/PixelSpansWeighted.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1200;

struct Screen {
    std::vector<uint32_t> destination;
    std::vector<uint32_t> source;
    std::vector<uint8_t> coverage;
    Screen()
        : destination(kWidth * kHeight, 0xFF202020u),
          source(kWidth * kHeight),
          coverage(kWidth * kHeight) {
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<uint32_t>(i * 2654435761u);
            coverage[i] = static_cast<uint8_t>(i * 37u);
        }
    }
};

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

// Null where the processor has no such form.
const PixelSpanRoutines* Form(int which) {
    switch (which) {
        case 0:
            return SSE2PixelSpans();
        case 1:
            return &PortablePixelSpans();
        case 2:
            return NEONPixelSpans();
        default:
            return &WeightedPixelSpans();
    }
}

template <typename Row>
void RunRows(benchmark::State& state, Row row) {
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) row(y * kWidth);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void SpanFill(benchmark::State& state) {
    const PixelSpanRoutines* f = Form(static_cast<int>(state.range(0)));
    if (f == nullptr) return state.SkipWithError("no such form on this processor");
    state.SetLabel(f->name);
    Screen& s = TheScreen();
    RunRows(state, [&](int at) { f->fill(s.destination.data() + at, kWidth, 0xFF336699u); });
}

void SpanBlend(benchmark::State& state) {
    const PixelSpanRoutines* f = Form(static_cast<int>(state.range(0)));
    if (f == nullptr) return state.SkipWithError("no such form on this processor");
    state.SetLabel(f->name);
    Screen& s = TheScreen();
    RunRows(state, [&](int at) { f->blend(s.destination.data() + at, kWidth, 0x80336699u); });
}

void SpanSourceOver(benchmark::State& state) {
    const PixelSpanRoutines* f = Form(static_cast<int>(state.range(0)));
    if (f == nullptr) return state.SkipWithError("no such form on this processor");
    state.SetLabel(f->name);
    Screen& s = TheScreen();
    RunRows(state, [&](int at) {
        f->sourceOver(s.source.data() + at, s.destination.data() + at, kWidth);
    });
}

void SpanSourceOverScaled(benchmark::State& state) {
    const PixelSpanRoutines* f = Form(static_cast<int>(state.range(0)));
    if (f == nullptr) return state.SkipWithError("no such form on this processor");
    state.SetLabel(f->name);
    Screen& s = TheScreen();
    RunRows(state, [&](int at) {
        f->sourceOverScaled(s.source.data() + at, s.destination.data() + at, kWidth, 160);
    });
}

void SpanCoverage(benchmark::State& state) {
    const PixelSpanRoutines* f = Form(static_cast<int>(state.range(0)));
    if (f == nullptr) return state.SkipWithError("no such form on this processor");
    state.SetLabel(f->name);
    Screen& s = TheScreen();
    RunRows(state, [&](int at) {
        f->coverage(s.coverage.data() + at, s.destination.data() + at, kWidth, 0xFFE0E0E0u);
    });
}

// The bitmap copy: one span copy per row.
void SpanCopy(benchmark::State& state) {
    Screen& s = TheScreen();
    RunRows(state, [&](int at) {
        CopyPixelSpan(s.source.data() + at, s.destination.data() + at, kWidth);
    });
}

// The rectangle fill as elements call it: clip once, then the public spans row by row.
void FillRectWholeBuffer(benchmark::State& state) {
    Screen& s = TheScreen();
    PBufferWindow buffer(PRect(0, 0, kWidth, kHeight), 4, s.destination.data());
    auto mode = static_cast<int32_t>(state.range(0));
    state.SetLabel(mode == 0 ? "store" : "blend");
    for (auto _ : state) {
        buffer.FillRect(PRect(0, 0, kWidth, kHeight), mode, 0x80336699u);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

// Argument 0: the SSE2 form; 1: the portable form; 2: the NEON form; 3: the portable form
// of the ARM64 arithmetic.
BENCHMARK(SpanFill)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanBlend)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanSourceOver)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanSourceOverScaled)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanCoverage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(SpanCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(FillRectWholeBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
