// Writes the seed corpus of every fuzz target with the system's own writers, one folder
// per target below the folder given: fuzz_seeds <folder>.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "app/OrvexPluginUnit.h"
#include "base/attributes/DataItem.h"
#include "base/attributes/Object.h"
#include "base/chunks/PBuffer.h"
#include "base/chunks/PropertyList.h"
#include "base/messaging/PMessage.h"
#include "editor/context/presets/PresetDB.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/tuning/Tuning.h"
#include "synth/analysis/AudioSpectrum.h"
#include "synth/analysis/VorlInstrument.h"
#include "synth/audiofiles/AiffFile.h"
#include "synth/audiofiles/WavFile.h"
#include "synth/curves/FreqEnvelope.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "synth/partials/Partials.h"
#include "tests/fuzz/EngineChunks.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/colors/UIThemes.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PTextLayout.h"

namespace {

namespace fs = std::filesystem;

class Seeds {
public:
    Seeds(const fs::path& root, const char* target) : folder_(root / target) {
        fs::create_directories(folder_);
    }
    // The seed's bytes behind an optional selector byte.
    void Add(const void* bytes, size_t size, int selector = -1) {
        std::ofstream out(folder_ / ("seed-" + std::to_string(next_++)), std::ios::binary);
        if (selector >= 0) out.put(static_cast<char>(selector));
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    void Add(const PBuffer& buffer, int selector = -1) {
        Add(buffer.data, static_cast<size_t>(buffer.position), selector);
    }
    void Add(const std::string& text, int selector = -1) {
        Add(text.data(), text.size(), selector);
    }
    fs::path Path(const char* name) const { return folder_ / name; }

private:
    fs::path folder_;
    int next_ = 0;
};

template <typename T>
PBuffer Flattened(T& object) {
    PBuffer buffer;
    object.Flatten(buffer);
    return buffer;
}

void MessageSeeds(const fs::path& root) {
    Seeds seeds(root, "MessageRecord");
    PMessage message;
    message.what = FourCC("Sett");
    message.AddInt32("rate", 48000).AddFloat("gain", 0.5f).AddString("device", "default");
    message.AddInt32("rate", 44100);
    std::vector<uint8_t> bytes(message.FlattenedSize());
    message.Flatten(bytes.data(), static_cast<uint32_t>(bytes.size()));
    seeds.Add(bytes.data(), bytes.size());
    PMessage empty;
    bytes.assign(empty.FlattenedSize(), 0);
    empty.Flatten(bytes.data(), static_cast<uint32_t>(bytes.size()));
    seeds.Add(bytes.data(), bytes.size());
}

void SoundSeeds(const fs::path& root) {
    Seeds presets(root, "SoundPreset");
    Seeds states(root, "ManagerState");
    // The same states, loaded while the manager renders.
    Seeds rendered(root, "ManagerRender");
    Seeds partials(root, "PartialsChunk");
    fuzzchunks::PrepareEngine();
    SoundManager manager;
    manager.SetSampleRate(48000);
    if (Sound* sound = manager.CreateBasicSound()) presets.Add(Flattened(*sound));
    states.Add(Flattened(manager));
    rendered.Add(Flattened(manager));
    if (Sound* sound = manager.CreateTestSound(0, 16)) presets.Add(Flattened(*sound));
    states.Add(Flattened(manager));
    rendered.Add(Flattened(manager));
    if (Sound* sound = manager.CreateDefaultSound()) presets.Add(Flattened(*sound));
    rendered.Add(Flattened(manager));
    Partials set;
    partials.Add(Flattened(set));
}

// The instrument unit's blobs: a new unit's (the engine's chunk alone), and one that
// loaded a state followed by a preset record, which it saves back behind the chunk.
void PluginUnitSeeds(const fs::path& root) {
    Seeds blobs(root, "PluginUnitState");
    OrvexPluginUnit unit;
    blobs.Add(Flattened(unit));
    SoundManager manager;
    manager.CreateBasicSound();
    manager.SetVolume(0.25f);
    PBuffer state = Flattened(manager);
    const char metadata[] = "a preset's record";
    state.WriteInt32(static_cast<int32_t>(FourCC("PRST")));
    state.WriteInt32(static_cast<int32_t>(sizeof metadata - 1));
    state.WriteInt32(0);
    state.WriteBytes(metadata, static_cast<int32_t>(sizeof metadata - 1));
    PBuffer loaded;
    loaded.Borrow(state.data, state.position);
    if (unit.Unflatten(loaded) == 0) blobs.Add(Flattened(unit));
}

// Instruments as records (selector 0) and as ".snth" files (selector 1): an empty one
// and one of two notes whose breakpoints hold peaks, the attack's with phases.
void InstrumentSeeds(const fs::path& root) {
    Seeds seeds(root, "InstrumentRecord");
    VorlInstrument instrument;
    instrument.name = "empty";
    seeds.Add(Flattened(instrument), 0);
    instrument.name = "two notes";
    for (uint8_t midi : {48, 60}) {
        auto* note = new VorlNoteProperties;
        note->midi = midi;
        note->velo = 127;
        note->releaseD = 0.5f;
        note->endD = 1.25f;
        note->loop_start = 2;
        note->loop_end = 3;
        for (int32_t b = 0; b < 3; ++b) {
            auto* list = new PeakList;
            list->time = 0.1f * static_cast<float>(b);
            for (int32_t k = 1; k <= 4; ++k) {
                const float f = static_cast<float>(k);
                list->peaks.AddItem(freq_ampl{f, 0.5f / f, 0.0f, 0.125f * f});
            }
            note->breakpoints.AddItem(list);
        }
        instrument.notes.AddItem(note);
    }
    seeds.Add(Flattened(instrument), 0);
    const fs::path file = seeds.Path("written.snth");
    if (instrument.SaveToFile(PString(file.string())) == 0) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        seeds.Add(bytes, 1);
    }
    fs::remove(file);
}

// CSV partial lists as the spectrum export writes them (with and without phases), and
// the header forms only other programs write; frame texts of analysis tools.
void PartialListSeeds(const fs::path& root) {
    Seeds csv(root, "PartialsCSV");
    AudioSpectrum spectrum;
    for (int32_t k = 1; k <= 6; ++k) {
        const float f = 110.0f * static_cast<float>(k);
        spectrum.bins.AddItem(freq_ampl{f, 1.0f / static_cast<float>(k),
                                        -6.0f * static_cast<float>(k),
                                        0.5f * static_cast<float>(k)});
    }
    for (bool phases : {false, true}) {
        const fs::path file = csv.Path(phases ? "phases.csv" : "levels.csv");
        spectrum.ExportCSV(PString(file.string()), phases);
    }
    csv.Add(std::string("Amplitude\n1\n0.5\n0.25\n"));
    csv.Add(std::string("Frequency,Amplitude,Phase(deg)\n100,1,90\n200,0.5,-45\n"));

    Seeds frames(root, "PartialsFrameText");
    frames.Add(
        std::string("par-text-frame-format\npoint-type index frequency amplitude\n"
                    "partials-count 2\nframe-count 2\nframe-data\n"
                    "0.0 2 0 110.0 0.5 1 220.0 0.25\n0.01 2 0 110.5 0.4 1 221,0 0,2\n"));
    frames.Add(
        std::string("par-text-frame-format\r\nx\r\npartials-count 0\r\n"
                    "frame-count 0\r\nframe-data\r\n"));
}

// The Partial Editor's imports, a selector byte first (0 a wavetable, 1 a CSV list, 2 a
// frame text): a float wavetable of two frames with a NaN and an infinity, a single cycle
// of 1000 samples, a list that names one frequency twice, and a frame text.
void PartialImportSeeds(const fs::path& root) {
    Seeds seeds(root, "PartialImports");
    for (int32_t length : {2 * 2048, 1000}) {
        std::vector<float> x(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i)
            x[static_cast<size_t>(i)] =
                0.5f * std::sin(6.2831853f * static_cast<float>(i % 1000) / 1000.0f);
        if (length > 1000) {
            x[5] = std::numeric_limits<float>::quiet_NaN();
            x[2048 + 9] = std::numeric_limits<float>::infinity();
        }
        AudioFormat format;
        format.encoding = kEncodingFloat;
        format.channels = 1;
        format.bitsPerSample = 32;
        format.sampleRate = 44100;
        const std::string path = seeds.Path("scratch.wav").string();
        {
            WavFile file(path.c_str(), kAudioCreate);
            file.SetFormat(format);
            file.WriteFrames(x.data(), length);
            file.Close();
        }
        std::ifstream in(path, std::ios::binary);
        seeds.Add(std::string(std::istreambuf_iterator<char>(in), {}), 0);
        fs::remove(path);
    }
    seeds.Add(std::string("Frequency,dB,Phase(deg)\n100,0,0\n200,-6,0\n100,0,180\n"), 1);
    seeds.Add(std::string("par-text-frame-format\npoint-type index frequency amplitude\n"
                          "partials-count 1\nframe-count 2\nframe-data\n"
                          "0 1 0 277.18 1\n0.5 1 0 277.18 0.5\n"),
              2);
}

// Theme files as the colour manager saves them: the table after each built-in theme, and
// one with a token of the application's own added.
void ThemeSeeds(const fs::path& root) {
    Seeds seeds(root, "ThemeFile");
    int n = 0;
    for (const UIBuiltInTheme& theme : BuiltInThemes()) {
        UIColorManager manager(nullptr, theme.name);
        manager.SaveThemeFile(seeds.Path(("theme-" + std::to_string(n++)).c_str()).c_str());
    }
    UIColorManager manager(nullptr, nullptr);
    manager.AddToken(0x00F70000, 0xFF123456, "fuzz colour");
    manager.AddToken(0x00F80000, 0x00F70000, "fuzz link");
    manager.SaveThemeFile(seeds.Path("theme-added").c_str());
}

// Markup behind an options byte (wrap width, size, rotation, the ellipsis' side): tags as
// the program writes them, the style tags StyleFlagsToMarkup writes, and outside text
// passed through EscapeMarkup.
void MarkupSeeds(const fs::path& root) {
    Seeds seeds(root, "TextMarkup");
    PString open, close;
    StyleFlagsToMarkup(kStyleBold | kStyleItalic | kStyleUnderline | kStyleLight, open, close);
    std::string styled = std::string(open.String()) + "styled words" + close.String();
    const std::string texts[] = {
        "plain text\nwith two lines",
        styled,
        "[*2]['AI!!'][/*]\n[b]bold[/b] [i]italic[/i] [*1.4]larger[/*] [=9]nine[/=]",
        "[c:FF0000]red[/c] [c:80FFFFFF]half[/c] [f:Comfortaa]display[/f] ['info':1.5] x",
        "[d1]first column[t1]second[d2] and [t2]third\r\nnext line",
        "a bitmap [0x1] and elements [ui1] [uc1] in line",
        std::string("escaped: ") + EscapeMarkup(PString("[b] name [0x1] [[ ]")).String(),
    };
    int options = 0;
    for (const std::string& text : texts) seeds.Add(text, (options++ * 0x15) & 0x3F);
}

void TuningSeeds(const fs::path& root) {
    Seeds chunks(root, "TuningChunk");
    Tuning tuning;
    chunks.Add(Flattened(tuning));
    for (int32_t i = 0; i < 12; ++i) tuning.SetPitchClassOffset(i, 3.0f * i);
    tuning.SetA4(432.0f);
    chunks.Add(Flattened(tuning));

    Seeds files(root, "TuningFiles");
    files.Add(std::string("! just.scl\n!\nJust triad\n 3\n!\n5/4 major third\n3/2\n2/1\n"), 0);
    files.Add(std::string("Equal\n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n700.0\n"
                          "800.0\n900.0\n1000.0\n1100.0\n2/1\n"),
              0);
    files.Add(std::string("[Tuning]\nnote 69 = 6950\nnote 0 = 0\n"
                          "[Exact Tuning]\nBaseFreq = 8.1757989156\nnote 0 = 0\nnote 1 = 100\n"
                          "note 12 = 1200\n"),
              1);
}

void CurveSeeds(const fs::path& root) {
    Seeds seeds(root, "CurvesAndControllers");
    MultiSegmentCurve curve;
    curve.InsertPoint(0.5f, 0.9f, 2.0f, 1, 0);
    seeds.Add(Flattened(curve), 0);
    FreqEnvelope envelope;
    seeds.Add(Flattened(envelope), 1);
    FreqEnvelopeArray envelopes;
    seeds.Add(Flattened(envelopes), 2);
    MIDIParameter parameter({.name = "Level", .max = 100, .step = 1, .coarseStep = 10});
    parameter.AddController(7, 0);
    seeds.Add(Flattened(parameter), 3);
    auto manager = fuzzchunks::NewManager();
    seeds.Add(Flattened(*manager->GetVirtualControllerRoster()), 4);
}

void BaseSeeds(const fs::path& root) {
    Seeds compressed(root, "CompressedContainer");
    PBuffer text;
    text.WriteCString("a text that packs well, a text that packs well, a text that packs well");
    PBuffer packed;
    text.Compress(packed);
    compressed.Add(packed);
    PBuffer packedTagged;
    text.Compress(packedTagged, kPropertyListCompressedTag);
    compressed.Add(packedTagged);

    Seeds items(root, "DataItemRecord");
    const int32_t value = 1234;
    DataItem item(&value, sizeof value);
    items.Add(Flattened(item), 0);
    Object object;
    items.Add(Flattened(object), 1);

    Seeds lists(root, "PropertyListText");
    PropertyList list;
    list.AddInt32("a", 5);
    list.AddInt32("a", -7);
    list.AddFloat("v", 0.25f);
    list.AddStringEscaped("name", "quoted \"text\"");
    const uint8_t bytes[3] = {1, 0xAB, 0xFF};
    list.AddBytes("x", bytes, 3);
    list.EndRecord();
    PropertyList inner;
    inner.AddInt32("a", 1);
    inner.EndRecord();
    list.AddSubList("_", inner);
    list.EndRecord();
    lists.Add(list.Text(), static_cast<size_t>(list.TextLength()));
    // Latin-1 letters first, which unscramble to ASCII ones, and bytes 0xFF first.
    const std::string latin =
        "\xC9l\xE9gie, R\xEAverie, \xC0 la fa\xE7on\r\nname=\"R\xE9sum\xE9\"; count=3; \r\n";
    lists.Add(latin.data(), latin.size());
    const std::string high = std::string(31, '\xFF') + "\xAD\r\nname=\"Plain\"; count=3; \r\n";
    lists.Add(high.data(), high.size());
}

void PresetBankSeeds(const fs::path& root) {
    Seeds banks(root, "PresetBank");
    PresetDB db("");
    SynthPreset first;
    first.name = "Glass";
    first.author = "Factory Preset";
    first.id = db.NewPresetId();
    first.flags = kPresetFactory;
    first.tags = 0x1001;
    first.instrumentType = 0x4;
    first.soundData.WriteUInt32(FourCC("Pres")).WriteInt32(0);
    SynthPreset second;
    second.name = "Pad";
    second.note = "warm";
    second.flags = kPresetUser;
    PBuffer one;
    db.WriteRecord(&first, one, false);
    // A saved bank: one record in a "001A" container.
    PBuffer saved;
    one.Compress(saved, PresetDB::kBankContainerTag);
    banks.Add(saved);
    // An upload: two records in a "001B" container.
    PBuffer two = one;
    db.WriteRecord(&second, two, false);
    PBuffer upload;
    two.Compress(upload, PresetDB::kUploadContainerTag);
    banks.Add(upload);
    // Bare records: a metadata-only one, and an older 'Prst' whose sound is the rest.
    PBuffer bare;
    db.WriteRecord(&second, bare, true);
    banks.Add(bare);
    PBuffer legacy;
    legacy.WriteUInt32(PresetDB::kLegacyRecordMagic);
    second.metadata.Flatten(legacy);
    legacy.WriteUInt32(0x12345678);
    banks.Add(legacy);
}

// Scripts for the preset tree target: 0 name = a folder, 1 = up, 2 name tail = a bank,
// 3 target name = a link, 4 target = carry on there, 5 levels = a nested chain. Targets
// count the folders made so far: 0 the root, 1 the folder beside it.
void PresetTreeSeeds(const fs::path& root) {
    Seeds trees(root, "PresetTree");
    // Three links from a sub-folder back to the root.
    const uint8_t loops[] = {0, 0, 2, 1, 5, 3, 0, 6, 3, 0, 7, 3, 0, 2};
    trees.Add(loops, sizeof loops);
    // Two links to one folder beside the tree, and one to a folder inside it.
    const uint8_t outside[] = {4, 1, 2, 0, 1, 4, 0, 3, 1, 0, 3, 1, 1, 0, 2, 2, 2, 3, 3, 2, 6};
    trees.Add(outside, sizeof outside);
    // Chains of folders to the depth limit and past it, banks at each end.
    const uint8_t deep[] = {5, 12, 2, 0, 1, 5, 1, 2, 1, 2, 4, 0, 5, 15, 2, 2, 3};
    trees.Add(deep, sizeof deep);
}

void AudioSeeds(const fs::path& root) {
    Seeds wav(root, "WavReader");
    Seeds aiff(root, "AiffReader");
    const int16_t samples[8] = {0, 1000, -1000, 32767, -32768, 5, -5, 0};
    const float floats[4] = {0.5f, -0.5f, 1.0f, -1.0f};
    struct Written {
        int32_t encoding;
        int16_t bits;
        const void* frames;
        int32_t count;
    } formats[] = {{kEncodingPCM, 16, samples, 4}, {kEncodingFloat, 32, floats, 2}};
    for (const Written& w : formats) {
        AudioFormat format;
        format.encoding = w.encoding;
        format.channels = 2;
        format.bitsPerSample = w.bits;
        format.sampleRate = 44100;
        std::string path = wav.Path(w.encoding == kEncodingFloat ? "float.wav" : "pcm.wav");
        WavFile file(path.c_str(), kAudioCreate);
        file.SetFormat(format);
        file.SetText(0x494E414D, "seed");  // 'INAM'
        file.WriteFrames(w.frames, w.count);
        file.Close();
    }
    for (bool aifc : {false, true}) {
        AudioFormat format;
        format.encoding = aifc ? kEncodingPCMAifc : kEncodingPCM;
        format.channels = 1;
        format.bitsPerSample = 16;
        format.sampleRate = 22050;
        std::string path = aiff.Path(aifc ? "written.aifc" : "written.aiff");
        AiffFile file(path.c_str(), kAudioCreate);
        file.SetFormat(format, aifc);
        file.SetText(0x494E414D, "seed");
        file.WriteFrames(samples, 7);
        file.Close();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path root(argv[1]);
    MessageSeeds(root);
    SoundSeeds(root);
    TuningSeeds(root);
    CurveSeeds(root);
    BaseSeeds(root);
    AudioSeeds(root);
    PluginUnitSeeds(root);
    InstrumentSeeds(root);
    PartialListSeeds(root);
    PartialImportSeeds(root);
    ThemeSeeds(root);
    MarkupSeeds(root);
    PresetBankSeeds(root);
    PresetTreeSeeds(root);
    return 0;
}
