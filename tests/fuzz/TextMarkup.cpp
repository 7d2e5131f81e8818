// libFuzzer target: arbitrary text as markup in a text layout, laid out, measured, drawn
// (inline icons, a registered bitmap and element among it) and cut with an ellipsis. The
// first byte picks the wrap width, the font size and rotation and the ellipsis' side.
// Every run must lie inside the text; and the text passed through EscapeMarkup, as
// outside text is, must lay out as its own characters, without a single tag.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/RoundTrip.h"
#include "tests/support/ui/Canvas.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// Long texts make the layout's measuring (and an ellipsis' search) slow, not deeper.
constexpr size_t kMaxText = 4096;
// An ellipsis measures every shorter prefix.
constexpr size_t kMaxEllipsized = 256;

struct Element : PInlineElement {
    PRect Frame() const override { return frame; }
    void MoveTo(PPoint topLeft) override {
        frame = PRect(topLeft.x, topLeft.y, topLeft.x + 12.0f, topLeft.y + 9.0f);
    }
    PRect frame{0.0f, 0.0f, 12.0f, 9.0f};
};

void PrepareFonts() {
    static const bool prepared = [] {
        PFontEngine::AcquireInstance();
        PFontEngine* engine = PFontEngine::Instance();
        engine->LoadBuiltInFaces();
        engine->SetFontForFunction("system", "Roboto");
        UIColorManager::Instance();
        InstallIconsInTextLayouts();
        return true;
    }();
    (void)prepared;
}

void CheckRuns(const PTextLayout& layout) {
    const auto length = static_cast<int32_t>(std::strlen(layout.Text()));
    for (const text_line& run : layout.Runs()) {
        if (run.start < 0 || run.length < 0 || run.start + run.length > length) {
            fuzzchunks::Broken("a run lies outside the text");
        }
        if (layout.HasMarkup() && run.font == nullptr) fuzzchunks::Broken("a run without a font");
    }
}

// The text with its line breaks left out: what the runs of plain characters hold.
std::string WithoutBreaks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

void CheckEscaped(const std::string& text, PFont* font) {
    PTextLayout layout(EscapeMarkup(PString(text.c_str())), font, 0xFF000000);
    layout.Layout();
    CheckRuns(layout);
    std::string shown;
    for (const text_line& run : layout.Runs()) {
        if (run.kind != kRunText) fuzzchunks::Broken("escaped text lays out a tag");
        shown.append(layout.Text() + run.start, static_cast<size_t>(run.length));
    }
    if (shown != WithoutBreaks(text)) fuzzchunks::Broken("escaped text shows other characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    PrepareFonts();
    const uint8_t options = data[0];
    // Up to the first zero byte, as the layout keeps it.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.substr(0, std::min(std::strlen(text.c_str()), kMaxText));

    static const int16_t kWraps[] = {0, 40, 150, 600};
    static const float kSizes[] = {9.0f, 14.0f, 24.0f, 40.0f};
    PFont* font = PFontEngine::Instance()->GetFont(nullptr, 0, kSizes[(options >> 2) & 3],
                                                   (options & 0x10) != 0 ? 90 : 0);
    if (font == nullptr) fuzzchunks::Broken("the system font is missing");

    Canvas picture(16, 12, 0xFF336699);
    Element element;
    {
        PTextLayout layout(text.c_str(), font, 0xFF202020);
        layout.RegisterBitmap(&picture.buffer);
        layout.RegisterElement(&element);
        layout.SetWrapWidth(kWraps[options & 3]);
        int32_t width = 0, height = 0;
        layout.GetBounds(&width, &height);
        layout.GetTextSize(&width, &height);
        layout.Layout();
        CheckRuns(layout);
        for (int32_t offset = 0; offset <= static_cast<int32_t>(text.size()); offset += 7) {
            layout.RunAtOffset(offset);
        }
        Canvas canvas(200, 80);
        layout.Draw(&canvas.buffer, PPoint(-30.0f, 10.0f));
        layout.Draw(&canvas.buffer, PPoint(150.0f, 70.0f));

        if (text.size() <= kMaxEllipsized) {
            PTextLayout cut(layout);
            cut.Ellipsize(60, (options & 0x20) != 0);
            cut.Layout();
            CheckRuns(cut);
            cut.Draw(&canvas.buffer, PPoint(0.0f, 0.0f));
        }
    }
    CheckEscaped(text, font);
    font->Release();
    return 0;
}
