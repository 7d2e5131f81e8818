#include "synth/analysis/PartialListImport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/files/PFile.h"
#include "base/files/PTextFile.h"
#include "synth/dsp/SynthMath.h"

namespace {

constexpr float kRadiansToCycles = 0.15915494f;
constexpr float kDegreesToCycles = 0.0027777778f;

}  // namespace

int32_t ImportPartialList(const char* path, TArray<time_frame>& frames, PString& error) {
    PString name(path != nullptr ? path : "");
    if (name.EndsWith(".txt") || name.EndsWith(".TXT"))
        return ImportPartialsFrameText(path, frames, error);
    return ImportPartialsCSV(path, frames, error);
}

int32_t ImportPartialsCSV(const char* path, TArray<time_frame>& frames, PString& error) {
    PTextFile reader(PString(path != nullptr ? path : ""), false);
    if (reader.Status() != 0) {
        error = "Could not open CSV file!";
        return -1;
    }
    frames.SetCount(0);
    frames.AddItem(time_frame());
    time_frame& frame = frames[0];
    const PString& header = reader.Header();
    if (header.IsEmpty()) {
        error = "File is not CSV file!";
        return -1;
    }
    TArray<PString> fields = header.Split(',');
    const int32_t columns = std::min(std::max(fields.Count(), 1), 3);
    const bool levels = fields[columns == 1 ? 0 : 1].Contains("dB");
    const bool degrees = columns == 3 && fields[2].Contains("deg");
    int32_t row = 0;
    // At least one row is read, so a header alone gives one peak of zeros.
    do {
        ++row;
        freq_ampl_phase peak{0.0f, 0.0f, 0.0f};
        if (columns == 1) {
            peak.frequency = static_cast<float>(row);
            peak.amplitude = reader.ReadFloat();
        } else {
            peak.frequency = reader.ReadFloat();
            peak.amplitude = reader.ReadFloat();
            if (columns == 3)
                peak.phase = reader.ReadFloat() * (degrees ? kDegreesToCycles : kRadiansToCycles);
        }
        frame.peaks.AddItem(peak);
    } while (reader.NextLine());
    if (levels) {
        float loudest = -1000.0f;
        for (const freq_ampl_phase& p : frame.peaks) loudest = std::max(loudest, p.amplitude);
        for (freq_ampl_phase& p : frame.peaks)
            p.amplitude = DBToAmplitude(p.amplitude - loudest, -100.0f);
    }
    return 0;
}

namespace {

inline bool IsSeparator(char c) {
    return c != '\0' && static_cast<signed char>(c) <= ' ';
}
inline bool IsBelowSpace(char c) {
    return c != '\0' && static_cast<signed char>(c) < ' ';
}

// Walks the frame text: tokens are runs of bytes above the space character.
struct TokenReader {
    const char* p;

    void SkipSeparators() {
        while (IsSeparator(*p)) ++p;
    }
    // The next token's number (0 for none or no number); p stops right after the token.
    float Number() {
        SkipSeparators();
        char text[64];
        int32_t n = 0;
        while (*p != '\0' && !IsSeparator(*p)) {
            if (n < 63) text[n++] = *p;
            ++p;
        }
        text[n] = '\0';
        float value = std::strtof(text, nullptr);
        return std::isfinite(value) ? value : 0.0f;
    }
    void SkipLine() {
        while (*p != '\0' && !IsBelowSpace(*p)) ++p;
        while (IsBelowSpace(*p)) ++p;
    }
    // Moves to the next line, which must begin with the key.
    bool ExpectLine(const char* key) {
        if (std::strncmp(p, key, std::strlen(key)) != 0) return false;
        p += std::strlen(key);
        return true;
    }
};

// Walks the frame lines from text: frame(time) at each frame's start (false stops the
// walk), point(frequency, amplitude) for each of its points, then end().
template <typename Frame, typename Point, typename End>
void WalkFrames(const char* text, Frame&& frame, Point&& point, End&& end) {
    TokenReader reader{text};
    for (reader.SkipSeparators(); *reader.p != '\0'; reader.SkipSeparators()) {
        if (!frame(reader.Number())) return;
        reader.Number();  // the point count: the line itself says how many follow
        for (;;) {
            reader.SkipSeparators();
            if (*reader.p == '\0') break;
            reader.Number();  // index
            const float frequency = reader.Number();
            const float amplitude = reader.Number();
            point(frequency, amplitude);
            if (*reader.p == '\0' || *reader.p == '\r' || *reader.p == '\n') break;
        }
        end();
    }
}

}  // namespace

int32_t ImportPartialsFrameText(const char* path, TArray<time_frame>& frames, PString& error) {
    char* block = nullptr;
    int32_t count = 0;
    PFile file(path != nullptr ? path : "", PFile::kModeRead);
    if (path == nullptr || file.ReadAllText(&block, &count) != 0) {
        std::free(block);
        error = "Could not load text file!";
        return -1;
    }
    std::unique_ptr<char, decltype(&std::free)> owned(block, &std::free);
    char* text = block;
    const PString partialsFormat = PString("par-text-") + "partials-format";
    const PString frameFormat = PString("par-text-") + "frame-format";
    if (std::strncmp(text, partialsFormat.String(), partialsFormat.Length()) == 0) {
        error = partialsFormat + " is not supported. You can load only " + frameFormat;
        return -1;
    }
    if (std::strncmp(text, frameFormat.String(), frameFormat.Length()) != 0) {
        error = "Unknown text file format";
        return -1;
    }
    // Decimal commas become points.
    for (char* c = text + 1; *c != '\0'; ++c) {
        if (*c == ',' && c[-1] >= '0' && c[-1] <= '9') *c = '.';
    }
    TokenReader reader{text};
    reader.SkipLine();
    reader.SkipLine();
    bool valid = reader.ExpectLine("partials-count ");
    if (valid) {
        reader.Number();
        reader.SkipLine();
        valid = reader.ExpectLine("frame-count ");
    }
    if (valid) {
        reader.Number();
        reader.SkipLine();
        valid = reader.ExpectLine("frame-data");
    }
    if (!valid) {
        error = "Text file format error";
        return -1;
    }
    reader.SkipLine();
    const char* data = reader.p;

    // Counted first, so that a file with too many frames is refused before anything is
    // stored, and the frames array is made once at its size.
    int64_t frameCount = 0;
    WalkFrames(
        data, [&frameCount](float) { return ++frameCount <= kMaxFrameTextFrames; },
        [](float, float) {}, [] {});
    if (frameCount > kMaxFrameTextFrames) {
        error = PString::Format("The file has more than %d time frames", kMaxFrameTextFrames);
        return -1;
    }
    const int32_t first = frames.Count();
    frames.Reserve(first + static_cast<int32_t>(frameCount));
    frames.SetCount(first + static_cast<int32_t>(frameCount));
    // Each frame's points are gathered in one array used for every frame, then copied into
    // storage of the frame's own size.
    TArray<freq_ampl_phase> points;
    int32_t at = first;
    WalkFrames(
        data,
        [&](float time) {
            frames[at].time = time;
            points.SetCount(0);
            return true;
        },
        [&points](float frequency, float amplitude) {
            points.AddItem({frequency, amplitude, 0.0f});
        },
        [&] { frames[at++].peaks = points; });
    return 0;
}
