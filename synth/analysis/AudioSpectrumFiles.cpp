/*
 * Writes the bins as comma-separated text and reads a two-column text spectrum back into bins. The
 * export gathers the whole text in memory and writes it in one call. The import walks one
 * zero-terminated block line by line, then derives the bin spacing and the amplitudes from what it
 * read.
 */
#include <cmath>
#include <cstdlib>

#include "base/files/PFile.h"
#include "base/files/PTextFile.h"
#include "synth/analysis/AnalysisStatus.h"
#include "synth/analysis/AudioSpectrum.h"
#include "synth/dsp/SynthMath.h"

int32_t AudioSpectrum::ExportCSV(const PString& path, bool phases) const {
    PString text = phases ? "Frequency,dB,Phase(Radian)\n" : "Frequency,dB\n";
    for (const freq_ampl& b : bins) {
        if (phases) {
            text += PString::Format("%.6f, %.6f, %.6f\n", static_cast<double>(b.frequency),
                                    static_cast<double>(b.level), static_cast<double>(b.phase));
        } else {
            text += PString::Format("%.6f, %.6f\n", static_cast<double>(b.frequency),
                                    static_cast<double>(b.level));
        }
    }
    return PTextFile::WriteWholeText(path, text.String(), text.Length()) == 0
               ? kAnalysisOk
               : kAnalysisWriteFailed;
}

namespace {

// The signed comparison makes bytes from 0x80 up negative, so they count as blanks as well.
inline bool AboveSpace(char c) {
    return static_cast<signed char>(c) > ' ';
}
// Tabs and other control characters are blanks here; only these end a line.
inline bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The number at p, read no further than the line's end (a missing value is 0, never the
// next line's first number); p moves past what was converted.
float TakeLineNumber(const char*& p) {
    // strtof skips line breaks as leading white space, so it gets a copy that ends with the line.
    // The copy matches the source byte for byte, which lets the converted length advance p; with
    // no number there, p stays put.
    char text[64];
    int32_t n = 0;
    while (n < 63 && p[n] != '\0' && !IsLineBreak(p[n])) {
        text[n] = p[n];
        ++n;
    }
    text[n] = '\0';
    char* end = nullptr;
    float value = std::strtof(text, &end);
    p += end - text;
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

int32_t AudioSpectrum::ImportText(const PString& path) {
    PFile file(path, PFile::kModeRead);
    char* block = nullptr;
    int32_t count = 0;
    if (file.ReadAllText(&block, &count) != 0) {
        std::free(block);
        return kAnalysisFailed;
    }
    const char* p = block;
    while (*p != '\0' && !IsLineBreak(*p)) ++p;
    while (IsLineBreak(*p)) ++p;
    while (*p != '\0') {
        // Digits or points left by the conversion are skipped before the blanks, so that they are
        // not taken for the level: in "3.5.1 -60" the ".1" is dropped and the level is -60.
        float frequency = TakeLineNumber(p);
        while ((*p >= '0' && *p <= '9') || *p == '.') ++p;
        while (*p != '\0' && !AboveSpace(*p) && !IsLineBreak(*p)) ++p;
        float level = TakeLineNumber(p);
        while (*p != '\0' && !IsLineBreak(*p)) ++p;
        while (IsLineBreak(*p)) ++p;
        // The file gives no phases.
        bins.AddItem({frequency, 0.0f, level, 0.0f});
    }
    std::free(block);
    // The first rising pair whose lower frequency is above 0 sets the spacing: 0, 5, 15 gives 10,
    // not 5. Without such a pair it stays 0.
    binSpacing = 0.0f;
    for (int32_t i = 1; i < bins.Count(); ++i) {
        float difference = bins[i].frequency - bins[i - 1].frequency;
        if (bins[i - 1].frequency > 0.0f && difference > 0.0f) {
            binSpacing = difference;
            break;
        }
    }
    // This covers bins held before the import too, so their amplitudes are also rebuilt from their
    // levels.
    for (freq_ampl& b : bins) b.amplitude = DBToAmplitude(b.level, kFloorDB);
    return kAnalysisOk;
}
