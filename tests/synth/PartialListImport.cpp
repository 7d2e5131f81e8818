/*
 * Writes small text files to a temporary path and reads them back through the importers, comparing
 * the status, the message and the resulting frames. A CSV table becomes a single frame at time 0,
 * while frame text gives frames with times of their own, appended behind what the list already
 * holds. The usual path is from Write to an import call and on to ExpectPeaks. Later tests size a
 * file at the frame limit, read spectra that were exported or typed as two columns, and feed
 * seeded random characters to the readers.
 */
#include "synth/analysis/PartialListImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "synth/analysis/AnalysisStatus.h"
#include "synth/analysis/AudioSpectrum.h"
#include "tests/synth/AnalysisSignals.h"

using analysistest::TempPath;

namespace {

// The stream is a temporary that is destroyed at the end of its statement, so the file is flushed
// and closed before the path is returned. Binary mode keeps \r\n and high bytes as given, and
// truncation lets tests reuse a name such as t.csv without leftovers of a longer text.
std::string Write(const std::string& name, const std::string& text) {
    std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

// An expected peak. The phase counts in cycles, so 3.14159265 radians in a table is 0.5 here and
// 90 degrees is 0.25.
struct Peak {
    float frequency;
    float amplitude;
    float phase;
};

void ExpectPeaks(const time_frame& frame, const std::vector<Peak>& peaks) {
    // A different count ends this helper before the loop could index past the frame's peaks.
    // ASSERT leaves only the helper, so the calling test carries on.
    ASSERT_EQ(frame.peaks.Count(), static_cast<int>(peaks.size()));
    for (size_t i = 0; i < peaks.size(); ++i) {
        const freq_ampl_phase& p = frame.peaks[static_cast<int>(i)];
        EXPECT_NEAR(p.frequency, peaks[i].frequency, 1e-4f) << i;
        EXPECT_NEAR(p.amplitude, peaks[i].amplitude, 1e-3f) << i;
        EXPECT_NEAR(p.phase, peaks[i].phase, 1e-5f) << i;
    }
}

}  // namespace

TEST(PartialListImport, CSVTables) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<Peak> peaks;
    };
    // The header line decides how the columns are read. Levels are taken relative to the loudest
    // row: a lone -6 dB becomes amplitude 1, and -12.0206 beside -6 lies 6.0206 dB lower, which is
    // 0.5. A table of one column holds amplitudes, and the row number serves as frequency: 1, 2,
    // 3. A header without rows still gives one peak with amplitude 0, at frequency 0, or 1 for a
    // single column.
    const Case cases[] = {
        {"levels and radians",
         "Frequency,dB,Phase(Radian)\r\n440, -6, 3.14159265\r\n",
         {{440, 1, 0.5f}}},
        {"harmonics and amplitudes",
         "Harmonic,Amp\n1, 0.5\n2, 0.25\n",
         {{1, 0.5f, 0}, {2, 0.25f, 0}}},
        {"one column", "Amp\n1\n0.5\n0.25\n", {{1, 1, 0}, {2, 0.5f, 0}, {3, 0.25f, 0}}},
        {"degrees", "f,a,phase deg\n100,1,90\n", {{100, 1, 0.25f}}},
        {"levels relative to the loudest",
         "f,dB\n100,-6\n200,-12.0206\n",
         {{100, 1, 0}, {200, 0.5f, 0}}},
        {"a header alone", "f,a\n", {{0, 0, 0}}},
        {"a header alone, one column", "Amp\n", {{1, 0, 0}}},
        {"extra columns", "f,a,p,x\n1,2,3.14159265,4\n", {{1, 2, 0.5f}}},
        // A value missing at the end of a row is 0, not the next row's first number.
        {"short row", "f,a,p\n100,1\n200,0.5,1\n", {{100, 1, 0}, {200, 0.5f, 1 / 6.2831853f}}},
        {"blank lines", "f,a\n\n1,1\n\n\n2,2\n\n", {{1, 1, 0}, {2, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case, so that the count of one frame below belongs to this import
        // alone.
        TArray<time_frame> frames;
        PString error;
        ASSERT_EQ(ImportPartialList(Write("t.csv", c.text).c_str(), frames, error), 0);
        ASSERT_EQ(frames.Count(), 1);
        EXPECT_EQ(frames[0].time, 0.0f);
        ExpectPeaks(frames[0], c.peaks);
    }
}

TEST(PartialListImport, CSVFailures) {
    TArray<time_frame> frames;
    PString error;
    EXPECT_EQ(ImportPartialsCSV(TempPath("missing.csv").c_str(), frames, error), -1);
    EXPECT_STREQ(error.String(), "Could not open CSV file!");
    EXPECT_EQ(ImportPartialsCSV(Write("empty.csv", "").c_str(), frames, error), -1);
    EXPECT_STREQ(error.String(), "Could not open CSV file!");
    EXPECT_EQ(ImportPartialsCSV(nullptr, frames, error), -1);

    // The first line is empty, so there is no header to read. This refusal still leaves one frame
    // without peaks in the list, which means that callers have to go by the status and not by the
    // frame count.
    EXPECT_EQ(ImportPartialsCSV(Write("noheader.csv", "\n1,2\n").c_str(), frames, error), -1);
    EXPECT_STREQ(error.String(), "File is not CSV file!");
    ASSERT_EQ(frames.Count(), 1);
    EXPECT_EQ(frames[0].peaks.Count(), 0);
}

TEST(PartialListImport, EndingsChooseTheReader) {
    // The one data line reads as time 0.5, point count 1, then index 0, frequency 1,5 and
    // amplitude 0.25.
    const std::string frameText =
        "par-text-frame-format\nx\npartials-count 1\nframe-count 1\nframe-data\n0.5 1 0 1,5 0.25\n";
    struct Case {
        const char* name;
        bool frameFormat;
    };
    // The same text goes in under four names. The .txt ending picks the frame text reader in
    // either case of letters, and the other two endings get the CSV reader, which takes the first
    // line as a header and succeeds. The frame time tells the readers apart: 0.5 against 0.
    const Case cases[] = {{"a.txt", true}, {"a.TXT", true}, {"a.CsV", false}, {"a.dat", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<time_frame> frames;
        PString error;
        EXPECT_EQ(ImportPartialList(Write(c.name, frameText).c_str(), frames, error), 0);
        ASSERT_EQ(frames.Count(), 1);
        if (c.frameFormat) {
            // A decimal comma in a frame text file.
            EXPECT_EQ(frames[0].time, 0.5f);
            ExpectPeaks(frames[0], {{1.5f, 0.25f, 0}});
        } else {
            EXPECT_EQ(frames[0].time, 0.0f);
        }
    }
}

TEST(PartialListImport, FrameText) {
    // The counts in this header do not bind the reader: the cases below pass with no frame, one or
    // two under the same frame-count 2.
    const std::string head =
        "par-text-frame-format\npoint-type index frequency amplitude\n"
        "partials-count 3\nframe-count 2\nframe-data\n";
    struct Case {
        const char* name;
        std::string body;
        // Expected time of each new frame, parallel to the list of peaks below it.
        std::vector<float> times;
        std::vector<std::vector<Peak>> frames;
    };
    // Points are triples of index, frequency and amplitude. They go on until a line break directly
    // after a number, whatever the point count says. After "0.5 " the break belongs to a run of
    // separators, so "0.1 7 8" becomes a further point with index 0.1, frequency 7 and amplitude
    // 8. In the high-byte case the literal is split after \xff because the digits of 440 would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"two frames",
         "0.0 2 0 440 0.5 1 880 0.25\r\n0.1 1 0 441 0.4\r\n",
         {0.0f, 0.1f},
         {{{440, 0.5f, 0}, {880, 0.25f, 0}}, {{441, 0.4f, 0}}}},
        {"no line break at the end", "0.0 1 0 440 0.5", {0.0f}, {{{440, 0.5f, 0}}}},
        {"a space before the line break joins the next line",
         "0.0 1 0 440 0.5 \n0.1 7 8",
         {0.0f},
         {{{440, 0.5f, 0}, {7, 8, 0}}}},
        {"an empty frame takes the next line's points",
         "0.0 0\n1 200 0.5\n",
         {0.0f},
         {{{200, 0.5f, 0}}}},
        {"a point cut short", "0.0 1 0 440", {0.0f}, {{{440, 0, 0}}}},
        {"no frames", "", {}, {}},
        {"high bytes separate",
         "0.0 1 0\xff"
         "440 0.5\n",
         {0.0f},
         {{{440, 0.5f, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<time_frame> frames;
        time_frame kept;
        // An unusual time marks the frame that was there first, so the test can see that it stays
        // in front, unchanged.
        kept.time = 9.0f;
        frames.AddItem(kept);  // imports append
        PString error;
        ASSERT_EQ(ImportPartialsFrameText(Write("f.txt", head + c.body).c_str(), frames, error), 0);
        ASSERT_EQ(frames.Count(), 1 + static_cast<int>(c.times.size()));
        EXPECT_EQ(frames[0].time, 9.0f);
        for (size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_FLOAT_EQ(frames[static_cast<int>(i) + 1].time, c.times[i]);
            ExpectPeaks(frames[static_cast<int>(i) + 1], c.frames[i]);
        }
    }
}

TEST(PartialListImport, FrameTextFailures) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // Three cases drop one header line each from an otherwise complete header, which shows that
    // both counts and the frame-data line are required even though the counts do not limit what is
    // read.
    const Case cases[] = {
        {"partials format", "par-text-partials-format\n",
         "par-text-partials-format is not supported. You can load only par-text-frame-format"},
        {"unknown format", "hello\n", "Unknown text file format"},
        {"no partials count", "par-text-frame-format\nx\nframe-count 1\nframe-data\n",
         "Text file format error"},
        {"no frame count", "par-text-frame-format\nx\npartials-count 1\nframe-data\n",
         "Text file format error"},
        {"no frame data", "par-text-frame-format\nx\npartials-count 1\nframe-count 1\n",
         "Text file format error"},
        {"cut after the format", "par-text-frame-format", "Text file format error"},
        {"empty file", "", "Could not load text file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<time_frame> frames;
        PString error;
        EXPECT_EQ(ImportPartialsFrameText(Write("bad.txt", c.text).c_str(), frames, error), -1);
        EXPECT_STREQ(error.String(), c.error);
        EXPECT_EQ(frames.Count(), 0);
    }
    TArray<time_frame> frames;
    PString error;
    EXPECT_EQ(ImportPartialsFrameText(TempPath("missing.txt").c_str(), frames, error), -1);
    EXPECT_STREQ(error.String(), "Could not load text file!");
}

// The import holds what it returns and no more: the frames array is made at its size and
// each frame's points take storage of their count, whatever the lines hold.
TEST(PartialListImport, FrameTextKeepsNoSpareStorage) {
    // The header promises one frame while 30000 lines follow, so storage sized from the header
    // would not fit.
    std::string text = "par-text-frame-format\nx\npartials-count 1\nframe-count 1\nframe-data\n";
    const int32_t lines = 30000;
    for (int32_t i = 0; i < lines; ++i) {
        text += std::to_string(i) + " 1 0 " + std::to_string(100 + i % 7) + " 0.5";
        if (i % 1000 == 0)  // now and then a frame of many points
            for (int32_t k = 1; k <= 300; ++k) text += " " + std::to_string(k) + " 200 0.25";
        text += "\n";
    }
    TArray<time_frame> frames;
    frames.AddItem(time_frame());  // imports append
    PString error;
    ASSERT_EQ(ImportPartialsFrameText(Write("many.txt", text).c_str(), frames, error), 0);
    ASSERT_EQ(frames.Count(), 1 + lines);
    EXPECT_EQ(frames.Capacity(), frames.Count());
    int64_t points = 0;
    for (int32_t i = 1; i < frames.Count(); ++i) {
        const time_frame& frame = frames[i];
        // Frame 0 was there before the import, so frame i comes from line i - 1.
        ASSERT_EQ(frame.peaks.Count(), (i - 1) % 1000 == 0 ? 301 : 1) << i;
        ASSERT_EQ(frame.peaks.Capacity(), frame.peaks.Count()) << i;
        points += frame.peaks.Count();
    }
    EXPECT_EQ(points, lines + 30 * 300);
    EXPECT_FLOAT_EQ(frames[lines].time, static_cast<float>(lines - 1));
    EXPECT_FLOAT_EQ(frames[lines].peaks[0].frequency, static_cast<float>(100 + (lines - 1) % 7));
}

// Beyond the documented number of frames a file is refused whole, before anything is
// stored; up to it, every frame comes in.
TEST(PartialListImport, FrameTextTakesAtMostTheLimitOfFrames) {
    const std::string head =
        "par-text-frame-format\nx\npartials-count 1\nframe-count 1\nframe-data\n";
    std::string body;
    // One line "0 1 0 1 1\n" is ten characters, so the body is built without reallocating.
    body.reserve(static_cast<size_t>(kMaxFrameTextFrames) * 10 + 10);
    for (int32_t i = 0; i < kMaxFrameTextFrames; ++i) body += "0 1 0 1 1\n";
    const std::string atLimit = Write("limit.txt", head + body);
    const std::string beyond = Write("beyond.txt", head + body + "0 1 0 1 1\n");

    TArray<time_frame> frames;
    time_frame kept;
    kept.time = 9.0f;
    frames.AddItem(kept);
    PString error;
    EXPECT_EQ(ImportPartialsFrameText(beyond.c_str(), frames, error), -1);
    // The limit is spelled out in digits here, while the files are sized by kMaxFrameTextFrames.
    // Whoever changes the constant has to look at this text too.
    EXPECT_STREQ(error.String(), "The file has more than 1048576 time frames");
    ASSERT_EQ(frames.Count(), 1);
    EXPECT_EQ(frames[0].time, 9.0f);

    ASSERT_EQ(ImportPartialList(atLimit.c_str(), frames, error), 0);
    EXPECT_EQ(frames.Count(), 1 + kMaxFrameTextFrames);
}

TEST(PartialListImport, ExportedSpectraImportAgain) {
    AudioSpectrum s;
    s.bins.AddItem({100.0f, 0.5f, 0.0f, 3.14159265f});
    s.bins.AddItem({200.0f, 0.25f, 0.0f, 1.57079633f});
    s.NormalizeAmplitudes(false);
    std::string path = TempPath("export.csv");
    ASSERT_EQ(s.ExportCSV(path.c_str(), true), kAnalysisOk);
    std::ifstream in(path);
    std::string header;
    std::getline(in, header);
    // The importer finds its units in this line, so exporter and importer have to agree on its
    // wording.
    EXPECT_EQ(header, "Frequency,dB,Phase(Radian)");

    TArray<time_frame> frames;
    PString error;
    ASSERT_EQ(ImportPartialList(path.c_str(), frames, error), 0);
    // The levels come back relative to the loudest bin, so 0.5 and 0.25 return as 1 and 0.5. The
    // phases, stored in radians, return in cycles.
    ExpectPeaks(frames[0], {{100, 1, 0.5f}, {200, 0.5f, 0.25f}});

    ASSERT_EQ(s.ExportCSV(path.c_str(), false), kAnalysisOk);
    // The list is not emptied in between, yet frames[0] must show the new table with phases of 0.
    // A CSV import thus does not append behind earlier frames as frame text does.
    ASSERT_EQ(ImportPartialList(path.c_str(), frames, error), 0);
    ExpectPeaks(frames[0], {{100, 1, 0}, {200, 0.5f, 0}});

    EXPECT_EQ(s.ExportCSV(TempPath("no/such/folder.csv").c_str(), true), kAnalysisWriteFailed);
}

TEST(PartialListImport, TwoColumnTextSpectra) {
    AudioSpectrum s;
    s.bins.AddItem({0.0f, 1.0f, 0.0f, 0.0f});
    ASSERT_EQ(s.ImportText(
                  Write("s.txt", "frequency level\n0 -3\n100 -6\n200\t-12\n300\n400 0\n").c_str()),
              kAnalysisOk);
    // The bin added by hand stays in front and the five data lines follow it, so the line for 100
    // Hz is bins[2]. Its -6 dB is 10^(-6/20) = 0.501.
    ASSERT_EQ(s.bins.Count(), 6);
    EXPECT_FLOAT_EQ(s.bins[2].frequency, 100.0f);
    EXPECT_NEAR(s.bins[2].amplitude, 0.501f, 1e-3f);
    EXPECT_FLOAT_EQ(s.bins[3].level, -12.0f);
    // A line without a level reads 0 dB, not the next line's frequency.
    EXPECT_FLOAT_EQ(s.bins[4].frequency, 300.0f);
    EXPECT_FLOAT_EQ(s.bins[4].level, 0.0f);
    EXPECT_FLOAT_EQ(s.bins[5].frequency, 400.0f);
    // The first two bins both lie at 0 Hz, so the spacing cannot come from their difference.
    EXPECT_FLOAT_EQ(s.binSpacing, 100.0f);
    EXPECT_EQ(s.ImportText(TempPath("missing.txt").c_str()), kAnalysisFailed);
}

TEST(PartialListImport, ArbitraryTextNeverCrashes) {
    // Seeded texts of the characters the readers care about, behind each format's header.
    const char alphabet[] = "0123456789.,,-e \t\r\n\n\"\xff\x80x";
    const char* const heads[] = {
        "", "f,a,p\n", "Amp\n",
        "par-text-frame-format\n\npartials-count 1\nframe-count 1\nframe-data\n"};
    // A fixed start value makes a failing round repeat exactly.
    uint32_t state = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string text = heads[round % 4];
        state = state * 1664525u + 1013904223u;
        // The upper ten bits of the state give a length from 0 to 1023.
        const int length = static_cast<int>(state >> 22);
        for (int i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            // The size minus one leaves out the terminating zero. The shift avoids the low bits,
            // which repeat after short periods in a generator of this kind.
            text += alphabet[(state >> 16) % (sizeof alphabet - 1)];
        }
        const std::string path = Write(round % 2 == 0 ? "fuzz.csv" : "fuzz.txt", text);
        TArray<time_frame> frames;
        PString error;
        const int32_t status = ImportPartialList(path.c_str(), frames, error);
        // Either outcome is accepted, but a refusal has to come with a message.
        EXPECT_TRUE(status == 0 || !error.IsEmpty()) << round;
        for (const time_frame& frame : frames) {
            for (const freq_ampl_phase& p : frame.peaks) {
                ASSERT_TRUE(std::isfinite(p.frequency) && std::isfinite(p.amplitude) &&
                            std::isfinite(p.phase))
                    << round;
            }
        }
        AudioSpectrum s;
        // The status is ignored on purpose: the call just has to return.
        s.ImportText(path.c_str());
    }
}
