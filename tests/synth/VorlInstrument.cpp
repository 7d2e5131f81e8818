/*
 * Checks an instrument record made of notes, each with a list of timed breakpoints that hold
 * spectral peaks. The same two-note instrument goes through memory and file round trips, text
 * dumps, and cut, altered and scrambled copies of its record. The last tests build instruments
 * from folders of WAV files, where the file name selects the note and the result is written back
 * into the folder. Flatten leaves the buffer position at the end of the record, so a buffer has to
 * be rewound before Unflatten.
 */
#include "synth/analysis/VorlInstrument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/files/PFile.h"
#include "synth/analysis/AnalysisStatus.h"
#include "synth/analysis/AudioSample.h"
#include "synth/dsp/SynthMath.h"
#include "tests/synth/AnalysisSignals.h"
#include "tests/synth/AudioTestFiles.h"

using namespace analysistest;

namespace {

// The initialisers run in the order frequency, amplitude, level, phase. The list is created with
// new and passed on to the note's breakpoints; the tests do not delete it themselves.
PeakList* Breakpoint(float time, std::initializer_list<freq_ampl> peaks) {
    auto* list = new PeakList();
    list->time = time;
    for (const freq_ampl& p : peaks) list->peaks.AddItem(p);
    return list;
}

// Two notes: 48 with no breakpoints, 60 with two breakpoints.
void MakeInstrument(VorlInstrument& instrument) {
    instrument.name = "Strings";
    auto* low = new VorlNoteProperties();
    // The fields get distinct, non-default values so that a swapped or skipped field shows up
    // after reading. The negative loop_end checks that the sign survives.
    low->midi = 48;
    low->velo = 127;
    low->flags = 3;
    low->releaseD = 0.5f;
    low->loop_end = -2;
    auto* middle = new VorlNoteProperties();
    middle->midi = 60;
    middle->velo = 127;
    middle->breakpoints.AddItem(
        Breakpoint(0.0f, {{1.0f, 0.5f, -6.0f, 0.25f}, {2.0f, 0.25f, -12.0f, 0.75f}}));
    // The phase 0.5 and the levels are set on purpose although they do not survive storage; the
    // round trip checks that they come back as 0.
    middle->breakpoints.AddItem(Breakpoint(0.1f, {{1.01f, 0.4f, -8.0f, 0.5f}}));
    instrument.notes.AddItem(low);
    instrument.notes.AddItem(middle);
}

std::string MakeFolder(const std::string& name) {
    std::string folder = TempPath(name);
    PFile existing(folder.c_str(), PFile::kModeRead);
    // Files left by an earlier run would be picked up as samples, so an existing folder is emptied
    // first.
    if (existing.InitCheck() == 0 && existing.IsDirectory()) existing.DeleteContents();
    // EXPECT is needed here because the ASSERT macros return without a value and do not compile in
    // a function that returns a string.
    EXPECT_EQ(CreateDirectoryPath(folder.c_str()), 0);
    return folder;
}

}  // namespace

TEST(VorlInstrument, RecordRoundTrip) {
    VorlInstrument written;
    MakeInstrument(written);
    PBuffer buffer;
    written.Flatten(buffer);
    EXPECT_EQ(buffer.ByteAt(0), 0x68);  // 'Snth' stored low byte first: "htnS"
    EXPECT_EQ(buffer.ByteAt(3), 0x53);
    EXPECT_EQ(buffer.ByteAt(4), 1);  // a one-byte version

    // Without the rewind, reading would start behind the last byte written.
    buffer.position = 0;
    VorlInstrument read;
    ASSERT_EQ(read.Unflatten(buffer), kAnalysisOk);
    EXPECT_STREQ(read.name.String(), "Strings");
    ASSERT_EQ(read.notes.CountItems(), 2);
    const VorlNoteProperties* low = read.notes.ItemAt(0);
    EXPECT_EQ(low->midi, 48);
    EXPECT_EQ(low->flags, 3);
    EXPECT_EQ(low->releaseD, 0.5f);
    EXPECT_EQ(low->loop_end, -2);
    EXPECT_EQ(low->breakpoints.CountItems(), 0);
    const VorlNoteProperties* middle = read.FindNote(60);
    ASSERT_NE(middle, nullptr);
    ASSERT_EQ(middle->breakpoints.CountItems(), 2);
    const PeakList* attack = middle->breakpoints.ItemAt(0);
    ASSERT_EQ(attack->peaks.Count(), 2);
    EXPECT_EQ(attack->peaks[1].frequency, 2.0f);
    EXPECT_EQ(attack->peaks[1].amplitude, 0.25f);
    EXPECT_EQ(attack->peaks[1].phase, 0.75f);  // the first breakpoint keeps its phases
    EXPECT_EQ(attack->peaks[1].level, 0.0f);   // levels are not stored
    const PeakList* later = middle->breakpoints.ItemAt(1);
    EXPECT_FLOAT_EQ(later->time, 0.1f);
    // Written as 0.5: just the first breakpoint of a note stores phases, and later ones read back
    // as 0.
    EXPECT_EQ(later->peaks[0].phase, 0.0f);
    EXPECT_EQ(read.FindNote(61), nullptr);

    // Starting at -1 shows that both counters are really written.
    int32_t breakpoints = -1;
    int32_t peaks = -1;
    read.CountBreakpointsAndPeaks(&breakpoints, &peaks);
    EXPECT_EQ(breakpoints, 2);
    EXPECT_EQ(peaks, 3);
    // Note 61 does not exist, so the 2 and 3 from the call before must be overwritten with zeros
    // and not left standing.
    read.CountNoteBreakpointsAndPeaks(61, &breakpoints, &peaks);
    EXPECT_EQ(breakpoints, 0);
    EXPECT_EQ(peaks, 0);
}

TEST(VorlInstrument, DamagedRecordsAreRefusedAndChangeNothing) {
    VorlInstrument source;
    MakeInstrument(source);
    PBuffer good;
    source.Flatten(good);
    // The position after writing is the length of the record.
    const int32_t length = good.position;

    // The target already has a name and a note, so a reader that filled it in while still parsing
    // would be caught. A record must be read completely before the instrument changes.
    auto refuse = [](PBuffer& buffer, int32_t expected) {
        VorlInstrument target;
        target.name = "kept";
        target.notes.AddItem(new VorlNoteProperties());
        buffer.position = 0;
        EXPECT_EQ(target.Unflatten(buffer), expected);
        EXPECT_STREQ(target.name.String(), "kept");
        EXPECT_EQ(target.notes.CountItems(), 1);
    };

    // Every cut of the record.
    for (int32_t cut = 0; cut < length; ++cut) {
        SCOPED_TRACE(cut);
        PBuffer truncated;
        truncated.Borrow(good.data, cut);
        // The first five bytes are the tag and the version. A cut inside them means the record is
        // not recognised; from byte 5 on it is recognised but incomplete, which has its own
        // status.
        refuse(truncated, cut < 5 ? kAnalysisFailed : kAnalysisDamaged);
    }

    struct Case {
        const char* name;
        int32_t offset;  // byte to overwrite with a 32-bit value
        uint32_t value;
        int32_t expected;
    };
    // 4 + 1 bytes, then seven letters and the zero: the note count is at offset 13.
    const int32_t noteCount = 5 + 8;  // tag, version, "Strings" and its zero
    // Behind the 4-byte note count come 15 bytes of fixed fields of the first note, which puts its
    // breakpoint count at 32.
    const int32_t firstBreakpoints = noteCount + 4 + 15;
    // The first note has no breakpoints, so the second follows its count directly: 32 + 4 + 15 =
    // 51. The peak count of its first breakpoint lies 8 bytes further, at 59. Changing the record
    // layout means adjusting these offsets.
    const int32_t secondBreakpoints = firstBreakpoints + 4 + 15;
    const Case cases[] = {
        {"wrong tag", 0, 0x12345678, kAnalysisFailed},
        {"huge note count", noteCount, 0x7FFFFFFF, kAnalysisDamaged},
        {"negative note count", noteCount, 0xFFFFFFFF, kAnalysisDamaged},
        {"huge breakpoint count", firstBreakpoints, 0x10000000, kAnalysisDamaged},
        {"huge peak count", secondBreakpoints + 8, 0x7FFFFFFF, kAnalysisDamaged},
        {"negative peak count", secondBreakpoints + 8, 0x80000000, kAnalysisDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(good.data, good.data + length);
        // Writes the lowest byte first, as the record does, so 0x12345678 is stored as 78 56 34
        // 12.
        for (int i = 0; i < 4; ++i) bytes[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
        PBuffer changed;
        changed.Borrow(bytes.data(), length);
        refuse(changed, c.expected);
    }
    std::vector<uint8_t> bytes(good.data, good.data + length);
    // Byte 4 is the version. An unknown version is refused with the same status as a wrong tag,
    // since nothing after it can be interpreted.
    bytes[4] = 2;
    PBuffer version;
    version.Borrow(bytes.data(), length);
    refuse(version, kAnalysisFailed);
}

TEST(VorlInstrument, ScrambledRecordsNeverCrash) {
    VorlInstrument source;
    MakeInstrument(source);
    PBuffer good;
    source.Flatten(good);
    const int32_t length = good.position;
    // The fixed start value makes all 500 rounds repeatable, so a failing round number can be run
    // again.
    uint32_t state = 777;
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> bytes(good.data, good.data + length);
        for (int flips = 0; flips < 3; ++flips) {
            // Unsigned arithmetic wraps by definition. One step supplies both the position, from
            // bits 8 upwards, and the new byte, from the top 8 bits.
            state = state * 1664525u + 1013904223u;
            // The tag and version stay, so the reader goes on into the notes.
            const int32_t at = 5 + static_cast<int32_t>((state >> 8) % (length - 5));
            bytes[at] = static_cast<uint8_t>(state >> 24);
        }
        PBuffer scrambled;
        scrambled.Borrow(bytes.data(), length);
        VorlInstrument target;
        const int32_t status = target.Unflatten(scrambled);
        // With tag and version intact, kAnalysisFailed would be wrong: a change that happens to
        // leave valid data loads, and the rest counts as damaged.
        EXPECT_TRUE(status == kAnalysisOk || status == kAnalysisDamaged) << round;
        PString text;
        // Dumping walks whatever was accepted, so a count or value that slipped through the reader
        // would show itself here.
        target.Dump(text);
    }
}

TEST(VorlInstrument, FileRoundTripAndDamagedFiles) {
    VorlInstrument written;
    MakeInstrument(written);
    std::string path = TempPath("a.snth");
    ASSERT_EQ(written.SaveToFile(path), kAnalysisOk);
    VorlInstrument read;
    ASSERT_EQ(read.LoadFromFile(path), kAnalysisOk);
    // Comparing dumps covers the fields that are printed, such as times and peak counts; the
    // values of single peaks are compared in the record test.
    PString a;
    PString b;
    written.Dump(a);
    read.Dump(b);
    EXPECT_STREQ(a.String(), b.String());

    audiotest::Bytes bytes = audiotest::ReadBytes(path);
    bytes.resize(bytes.size() / 2);
    audiotest::WriteBytes(path, bytes);
    // A file cut in half reports kAnalysisFailed, where a bare record cut after its fifth byte
    // reports kAnalysisDamaged. Callers can't tell a damaged file from a missing one by status.
    EXPECT_EQ(read.LoadFromFile(path), kAnalysisFailed);
    EXPECT_EQ(read.LoadFromFile(TempPath("missing.snth")), kAnalysisFailed);
    // Saving does not create missing parent folders.
    EXPECT_EQ(written.SaveToFile(TempPath("no/such/folder.snth")), kAnalysisWriteFailed);
}

TEST(VorlInstrument, DumpsAndSummary) {
    VorlInstrument instrument;
    MakeInstrument(instrument);
    PString text;
    instrument.Summary(text);
    // The partials are peaks summed over all breakpoints: 2 + 1 = 3. The double blanks and the one
    // at the end belong to the text.
    EXPECT_STREQ(text.String(), "Strings: 2 notes,  2 breakpoints,  3 partials ");
    // The text still holds the summary, so the full comparison below also shows that Dump replaces
    // the old contents instead of appending.
    instrument.Dump(text);
    EXPECT_STREQ(text.String(),
                 "VorlInstrument 'Strings': 2 notes\n"
                 "note[0]: midi=48 (C3)  velo=127  allpeaks=0  duration=0.000 sec | flags=3  "
                 "releaseD=0.5000  endD=0.0000  loop_start=0, loop_end=-2  breakpoints=0\n      \n"
                 "note[1]: midi=60 (C4)  velo=127  allpeaks=3  duration=0.100 sec | flags=0  "
                 "releaseD=0.0000  endD=0.0000  loop_start=0, loop_end=0  breakpoints=2\n      "
                 "0.000s: 2 peaks  0.100s: 1 peaks  \n");
    instrument.DumpTimes(text);
    EXPECT_TRUE(text.EndsWith("breakpoints=2\n      0.000 sec: \n0.100 sec: \n\n"));
}

TEST(VorlInstrument, BuildsFromAFolderWhoseNameHasAnUnderscore) {
    std::string folder = MakeFolder("my_samples");
    const int32_t rate = 22050;
    // Three harmonics, quiet enough not to clip.
    auto note = [&](const char* name, double frequency) {
        std::vector<Sine> sines = HarmonicSeries(frequency, 3);
        for (Sine& s : sines) s.amplitude *= 0.5;
        WriteWav16(folder + "/" + name, Sines(sines, rate / 4, rate), rate);
    };
    // File names are read as note number, underscore, velocity. Of the six files written here only
    // this one and the next may become notes; each of the others is skipped for its own reason
    // without failing the build.
    note("60_127.wav", MIDINoteToFrequency(60));
    note("048_127.wav", MIDINoteToFrequency(48));                              // decimal, not octal
    note("60_64.wav", MIDINoteToFrequency(60));                                // another velocity
    note("Cello.wav", 220.0);                                                  // no note number
    note("200_127.wav", 220.0);                                                // no MIDI note
    audiotest::WriteBytes(folder + "/72_127.wav", audiotest::Bytes(64, 'x'));  // unreadable

    VorlInstrument instrument;
    ASSERT_EQ(BuildInstrumentFromSamples(instrument, PString(folder.c_str()) + "/", 55.0f,
                                         kSampleEvery50ms, -40.0f, -60.0f),
              kAnalysisOk);
    // The whole folder name, underscore included, ends the instrument name, and the slash appended
    // to the path above does not leave it empty.
    EXPECT_STREQ(instrument.name.String(),
                 ("vorl_analysis_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_my_samples")
                     .c_str());
    ASSERT_EQ(instrument.notes.CountItems(), 2);
    // Note 60 was written first, so finding 48 here shows that notes are sorted by number.
    EXPECT_EQ(instrument.notes.ItemAt(0)->midi, 48);
    EXPECT_EQ(instrument.notes.ItemAt(1)->midi, 60);
    const VorlNoteProperties* middle = instrument.notes.ItemAt(1);
    EXPECT_EQ(middle->velo, 127);
    ASSERT_GE(middle->breakpoints.CountItems(), 2);
    // Peak frequencies are ratios to the note's pitch.
    PeakList* first = middle->breakpoints.ItemAt(0);
    // Peaks are not assumed to be stored by frequency, so they are sorted before the harmonics are
    // compared by index.
    first->SortByFrequencies();
    ASSERT_EQ(first->peaks.Count(), 3);
    // Being ratios, the three harmonics read 1, 2 and 3 whatever the note; the tolerance of 0.01
    // allows for the estimate made from the audio.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(first->peaks[k].frequency, k + 1.0f, 0.01f);
    // The strategy takes a breakpoint every 50 ms, so the second one lies at 0.05 s.
    EXPECT_NEAR(middle->breakpoints.ItemAt(1)->time, 0.05f, 1e-3f);

    // The instrument file sits in the folder and reads back the same.
    VorlInstrument read;
    // The build call has already saved this file, so the test loads it without saving anything
    // itself.
    ASSERT_EQ(read.LoadFromFile(PString(folder.c_str()) + "/" + instrument.name + ".snth"),
              kAnalysisOk);
    PString a;
    PString b;
    instrument.Dump(a);
    read.Dump(b);
    EXPECT_STREQ(a.String(), b.String());
}

TEST(VorlInstrument, BuildRefusalsAndWriteFailures) {
    std::string folder = MakeFolder("empty");
    VorlInstrument instrument;
    // Strategy 7 is not a known one and is refused before any sample is needed; the folder is
    // empty here.
    EXPECT_EQ(BuildInstrumentFromSamples(instrument, folder.c_str(), 55.0f, 7, -40.0f, -60.0f),
              kAnalysisBadStrategy);
    // A frequency of 0 is refused with its own status, so a caller can tell which argument was
    // wrong.
    EXPECT_EQ(BuildInstrumentFromSamples(instrument, folder.c_str(), 0.0f, 0, -40.0f, -60.0f),
              kAnalysisBadFrequency);
    EXPECT_FALSE(
        PFile((folder + "/" + instrument.name.String() + ".snth").c_str(), PFile::kModeRead)
            .Exists());

    // A folder without samples still gives an (empty) instrument file.
    ASSERT_EQ(BuildInstrumentFromSamples(instrument, folder.c_str(), 55.0f, 0, -40.0f, -60.0f),
              kAnalysisOk);
    // An empty folder is not an error: the build succeeds with zero notes, and the file it writes
    // must load again.
    EXPECT_EQ(instrument.notes.CountItems(), 0);
    VorlInstrument read;
    EXPECT_EQ(read.LoadFromFile(PString(folder.c_str()) + "/" + instrument.name + ".snth"),
              kAnalysisOk);

    // A folder that does not exist cannot hold the file: reported.
    EXPECT_EQ(BuildInstrumentFromSamples(instrument, (folder + "/none").c_str(), 55.0f, 0, -40.0f,
                                         -60.0f),
              kAnalysisWriteFailed);
}
