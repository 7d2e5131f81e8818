// Text with a warm glyph cache: drawing and measuring a 2,000-character paragraph, and
// laying it out anew. items_per_second is characters per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// Four benchmarks time text work on the same 2,000-character paragraph, each with a Setup of its
// own that holds the text, a pixel buffer to draw into, the font engine and a font. Each draws
// once before its timed loop, so the rounds find glyphs already cached, and then reports rounds
// times text length as items.
std::string Paragraph() {
    const std::string words =
        "Partials shape the sound: each one has its own frequency, amplitude and phase, and "
        "the envelopes move them over time while the filters weigh them by frequency. ";
    std::string text;
    while (text.size() < 2000) text += words;
    text.resize(2000);
    return text;
}

struct Setup {
    std::string text = Paragraph();
    // Must stay declared before target, which is built from this buffer's address; the size
    // matches the target's 1000 by 600 rectangle.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(1000 * 600, 0xFF202428);
    PBufferWindow target{PRect(0, 0, 1000, 600), 4, pixels.data()};
    PFontEngine* engine;
    PFont* font;
    Setup() {
        PFontEngine::AcquireInstance();
        engine = PFontEngine::Instance();
        engine->LoadBuiltInFaces();
        engine->SetFontForFunction("system", "Roboto");
        font = engine->GetFont(nullptr, 0, 13);
    }
    // The font goes back first, while the engine it came from is still held.
    ~Setup() {
        font->Release();
        PFontEngine::ReleaseInstance();
    }
};

void DrawParagraph(benchmark::State& state) {
    Setup s;
    // Declared after s, so it is destroyed before the font it uses is released.
    PTextLayout layout(s.text.c_str(), s.font, 0xFFE8E8E8);
    // Starting at x = 10, lines end by 970, inside the 1000-pixel target.
    layout.SetWrapWidth(960);
    layout.Draw(&s.target, PPoint(10, 10));  // warms the glyph cache and the layout
    for (auto _ : state) {
        layout.Draw(&s.target, PPoint(10, 10));
        benchmark::DoNotOptimize(s.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.text.size()));
}
BENCHMARK(DrawParagraph);

void DrawStringLine(benchmark::State& state) {
    Setup s;
    const auto n = static_cast<int32_t>(s.text.size());
    // Held across the whole loop, which keeps the cost of locking out of the timed rounds.
    s.engine->Lock();
    s.engine->DrawString(s.text.c_str(), n, s.font, 100000, 20, 0xFFE8E8E8, &s.target, 0, 10);
    for (auto _ : state) {
        s.engine->DrawString(s.text.c_str(), n, s.font, 100000, 20, 0xFFE8E8E8, &s.target, 0, 10);
        benchmark::DoNotOptimize(s.pixels.data());
    }
    s.engine->Unlock();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(DrawStringLine);

void MeasureParagraph(benchmark::State& state) {
    Setup s;
    const auto n = static_cast<int32_t>(s.text.size());
    s.engine->Lock();
    s.engine->DrawString(s.text.c_str(), n, s.font, 100000, 20, 0xFFE8E8E8, &s.target, 0, 10);
    s.engine->Unlock();
    for (auto _ : state) {
        int32_t w = 0, h = 0;
        s.engine->MeasureString(s.text.c_str(), n, s.font, &w, &h);
        benchmark::DoNotOptimize(w);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MeasureParagraph);

void LayOutParagraph(benchmark::State& state) {
    Setup s;
    PTextLayout layout(s.text.c_str(), s.font, 0xFFE8E8E8);
    layout.SetWrapWidth(960);
    layout.Draw(&s.target, PPoint(10, 10));
    for (auto _ : state) {
        // Without this a round could find the previous layout still valid and time almost nothing.
        layout.MarkLayoutDirty();
        layout.LayoutRich();
        benchmark::DoNotOptimize(layout.Runs().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.text.size()));
}
BENCHMARK(LayOutParagraph);

}  // namespace
