// Runs every file of the fuzz seed corpus (and the crash inputs kept there) through the
// WAV and AIFF readers, as the fuzz targets do. Sanitizers turn a regression into a failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/ReadAudio.h"
#include "tests/support/SourceDir.h"
#include "tests/synth/AudioTestFiles.h"

namespace {

// Lists the regular files of one corpus folder. Opening the folder with an error code gives an
// empty list when it is missing, instead of an exception, so callers must check for emptiness
// themselves. The order is whatever the file system returns.
std::vector<std::filesystem::path> Seeds(const char* kind) {
    std::filesystem::path dir = SourceDir() / "tests" / "fuzz" / "corpus" / kind;
    std::vector<std::filesystem::path> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.is_regular_file()) out.push_back(entry.path());
    }
    return out;
}

}  // namespace

TEST(AudioFuzzSeeds, EverySeedGoesThroughBothReaders) {
    std::string scratch = audiotest::TempPath("seed.out");
    size_t seen = 0;
    for (const char* kind : {"wav", "aiff"}) {
        std::vector<std::filesystem::path> seeds = Seeds(kind);
        // Without this check an empty or misplaced folder would pass with nothing read.
        EXPECT_FALSE(seeds.empty()) << kind;
        for (const auto& seed : seeds) {
            SCOPED_TRACE(seed.string());
            // Both readers get the seed whichever folder it came from, so each parser also meets
            // files of the other format.
            fuzzaudio::ExerciseWav(seed.c_str(), scratch);
            fuzzaudio::ExerciseAiff(seed.c_str(), scratch);
            ++seen;
        }
    }
    EXPECT_GE(seen, 10u);
}

TEST(AudioFuzzSeeds, GeneratedSeedsOpen) {
    for (const auto& seed : Seeds("wav")) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Crash inputs need not open, so they are left out.
        if (seed.filename().string().rfind("crash-", 0) == 0) continue;
        WavFile file(seed.c_str(), kAudioRead);
        EXPECT_EQ(file.Status(), kAudioOk) << seed;
        EXPECT_GT(file.FrameCount(), 0) << seed;
    }
    for (const auto& seed : Seeds("aiff")) {
        if (seed.filename().string().rfind("crash-", 0) == 0) continue;
        AiffFile file(seed.c_str(), kAudioRead);
        EXPECT_EQ(file.Status(), kAudioOk) << seed;
        EXPECT_GT(file.FrameCountFromHeader(), 0u) << seed;
    }
}
