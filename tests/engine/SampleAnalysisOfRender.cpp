// A sound rendered to a file by the engine, analysed back into partials: the known
// harmonics of a sawtooth note come out where they belong.

#include <gtest/gtest.h>

#include <string>

#include "base/containers/TObjectList.h"
#include "synth/analysis/AnalysisStatus.h"
#include "synth/analysis/AudioSample.h"
#include "synth/analysis/AudioSpectrum.h"
#include "synth/analysis/PeakList.h"
#include "tests/engine/SoundRig.h"

namespace {

std::string TempPath(const std::string& name) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "vorl_" + info->name() + "_" + name;
}

// A sawtooth without an envelope of its own.
struct SawRig : SoundRig {
    SawRig() {
        waveforms = new SimpleWaveforms();
        waveforms->saw.SetValue(100.0f);
        waveforms->sine.SetValue(0.0f);
        Chain({waveforms});
    }
};

}  // namespace

TEST(SampleAnalysisOfRender, RenderedSawtoothAnalysesToItsHarmonics) {
    SawRig rig;
    rig.Strike(57, 127);
    rig.sound->NoteOn(0, 57, 1.0f, 0);  // A3, 220 Hz
    const std::string path = TempPath("saw.wav");
    ASSERT_EQ(rig.sound->RenderToFile(SoundRig::kRate, path.c_str()), 0);

    AudioSample sample;
    ASSERT_EQ(sample.LoadFile(path.c_str()), kAnalysisOk);
    EXPECT_EQ(sample.sampleRate, float(SoundRig::kRate));
    ASSERT_EQ(sample.FrameCount(), SoundRig::kRate);

    TObjectList<PeakList*> lists;
    ASSERT_EQ(sample.AnalyzeTimeframes(lists, 0, 0.1f, 55.0f, kSampleByHop, 1.0f, -30.0f, -60.0f),
              kAnalysisOk);
    ASSERT_GE(lists.CountItems(), 5);
    // A frame well inside the held note.
    PeakList* held = lists.ItemAt(3);
    held->SortByFrequencies();
    // Harmonics of 220 Hz below 2000 Hz, amplitudes falling as 1 / k.
    ASSERT_GE(held->peaks.Count(), 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(held->peaks[k].frequency, 220.0f * (k + 1), 1.0f) << k;
        EXPECT_NEAR(held->peaks[k].amplitude / held->peaks[0].amplitude, 1.0f / (k + 1), 0.05f)
            << k;
    }
    EXPECT_NEAR(AudioSpectrum::FindFundamental(held->peaks, nullptr), 220.0f, 1.0f);
    time_frame frame(held->time, held->peaks);
    EXPECT_NEAR(GetTimeframeFundamental(frame, nullptr, nullptr), 220.0f, 1.0f);
}
