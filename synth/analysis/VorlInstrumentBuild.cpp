#include <cstring>
#include <memory>

#include "base/files/PFile.h"
#include "synth/analysis/AnalysisStatus.h"
#include "synth/analysis/AudioSample.h"
#include "synth/analysis/VorlInstrument.h"
#include "synth/dsp/SynthMath.h"

namespace {

constexpr uint8_t kTakenVelocity = 127;

// The leading decimal number of text, -1 when it has no digits (or an absurd number).
int32_t LeadingDecimal(const char* text) {
    int32_t value = 0;
    int32_t digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
        value = value * 10 + (*text - '0');
        if (value > 1000000) return -1;
    }
    return digits > 0 ? value : -1;
}

// Note and velocity from a file name "<note>_<velocity>.wav", read from the file's own
// name (never from its folders) and always in decimal ("060" is 60).
bool ParseSampleName(const PString& path, int32_t* note, int32_t* velocity) {
    PString leaf = path.Leaf();
    const char* text = leaf.String();
    *note = LeadingDecimal(text);
    const char* underscore = std::strchr(text, '_');
    *velocity = underscore != nullptr ? LeadingDecimal(underscore + 1) : -1;
    return *note >= 0 && *note <= 127;
}

// A listed strategy: the analysis itself refuses the others.
bool IsListedStrategy(int32_t strategy) {
    return (strategy >= kSampleByHop && strategy <= kSampleEvery500ms) ||
           (strategy >= kSample50Then100ms && strategy <= kSample100Then200Then300ms);
}

}  // namespace

int32_t BuildInstrumentFromSamples(VorlInstrument& instrument, const PString& folder,
                                   float lowestFrequency, int32_t strategy, float threshold,
                                   float minLevel) {
    if (!IsListedStrategy(strategy)) return kAnalysisBadStrategy;
    if (!(lowestFrequency > 0.0f)) return kAnalysisBadFrequency;
    PString base = folder;
    while (base.Length() > 1 && (base.LastChar() == '/' || base.LastChar() == '\\')) base -= 1;
    instrument.name = base.Leaf();
    instrument.notes.MakeEmpty();

    PFile directory(base, PFile::kModeRead);
    std::unique_ptr<TObjectList<PString*>> files(
        directory.InitCheck() == 0 && directory.IsDirectory() ? directory.GetFiles("*.wav", true)
                                                              : nullptr);
    if (files) {
        for (PString* path : *files) {
            int32_t midi = 0;
            int32_t velocity = 0;
            if (!ParseSampleName(*path, &midi, &velocity) || velocity != kTakenVelocity) continue;
            AudioSample sample;
            if (sample.LoadFile(*path) != kAnalysisOk) continue;
            auto note = std::make_unique<VorlNoteProperties>();
            note->midi = static_cast<uint8_t>(midi);
            note->velo = kTakenVelocity;
            // Peak frequencies become ratios to the note's nominal pitch. A sample the
            // analysis refuses (a rate that gives no usable window) keeps no breakpoints.
            sample.AnalyzeTimeframes(note->breakpoints, 0, 0.0f, lowestFrequency, strategy,
                                     MIDINoteToFrequency(static_cast<float>(midi)), threshold,
                                     minLevel);
            instrument.notes.AddItem(note.release());
        }
    }
    instrument.notes.StableSort(
        [](VorlNoteProperties* a, VorlNoteProperties* b) { return a->midi < b->midi; });
    return instrument.SaveToFile(base + "/" + instrument.name + ".snth");
}
