// The program's JACK MIDI port on a loaded machine, at short and long periods: a JACK
// server of this file's own (dummy backend, synchronous) at the period of the case, the
// program running on it with a sound that starts and stops at once, every core busy with
// spinning threads of normal priority, and a client of the test that sends notes at
// random frames into the port while a second one records the program's outputs. Each note
// must start and stop at its frame, one constant latency after it was sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/ASIOHost.h"
#include "app/AudioDeviceManager.h"
#include "app/JackMIDIInput.h"
#include "app/MIDIDeviceManager.h"
#include "app/OrvexApp.h"
#include "engine/sound/SoundManager.h"
#include "platform/JackClient.h"
#include "tests/app/JackRecorder.h"
#include "tests/app/JackRenderReference.h"
#include "tests/app/JackRunHealth.h"
#include "tests/app/RunningApp.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/BusyCores.h"
#include "tests/support/JackMidiSender.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/OpenWhenLetIn.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(120);

std::string MidiPortName() {
    char name[kASIOPortNameLength] = {};
    return ASIOHostCommand(kASIOMidiPortName, 0, name) == 0 ? std::string(name) : std::string();
}

// Whether the program came up on the test's server, for its output and its MIDI port: a
// server just started while others start on a loaded machine may turn the program's first
// client away (it then plays through ALSA), which says nothing of the port.
bool OnJack(RunningApp& run) {
    return run.Object()->Audio()->GetApiCode() == kAudioApiASIO &&
           MIDIDeviceManager::Instance()->IsInputOpen();
}

// Plays `play(run)` once, or once more where the server turned the program away (a fresh
// server at `period` takes its place): that says nothing of the program. A run is never
// played again because the program played late.
template <typename Run, typename Play>
void PlayOnce(int period, std::unique_ptr<JackTestServer>* server, Play play, Run* played) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        *played = Run();
        play(played);
        if (::testing::Test::HasFatalFailure() || !played->turnedAway) return;
        *server = std::make_unique<JackTestServer>(period);
    }
    FAIL() << "the server turned the program away twice";
}

// The test's two clients and the program on the test's server, its MIDI port connected to
// the sender and its outputs to the recorder, playing a plain sine without an envelope: it
// sounds from its note-on's frame and is silent from its note-off's; no echo fills the
// silences.
struct JackRig {
    std::unique_ptr<JackMidiSender> sender = OpenWhenLetIn<JackMidiSender>(kPatience);
    std::unique_ptr<Recorder> recorder = OpenWhenLetIn<Recorder>(kPatience);
    std::unique_ptr<JackRenderReference> reference = OpenWhenLetIn<JackRenderReference>(kPatience);
    RunningApp run{[](PMessage& settings) {
        settings.AddString("hostapi", "JACK");
        settings.AddString("midiin", JackMIDIInput::kName);
    }};
};

// Whether the server let a client of the test go: a server starved on a loaded machine
// may turn one out while another opens.
bool RigClientGone(const JackRig& rig) {
    return rig.sender->Gone() || rig.recorder->Gone() || rig.reference->Gone();
}

// Readies the rig; `turnedAway` tells that the program came up off the test's server, or
// that the server let a client of the test go before anything played (and nothing more
// was done).
void ConnectRig(JackRig& rig, bool* turnedAway) {
    ASSERT_TRUE(rig.sender->IsOpen());
    ASSERT_TRUE(rig.recorder->IsOpen());
    ASSERT_TRUE(rig.reference->IsOpen());
    ASSERT_NE(rig.run.Object(), nullptr);
    *turnedAway = !OnJack(rig.run) || RigClientGone(rig);
    if (*turnedAway) return;
    rig.run.Engine()->CreateTestSound(1, 1);
    rig.run.Engine()->stereoDelayAmount.store(0.0f);
    const bool connected = rig.recorder->Listen() && rig.sender->ConnectTo(MidiPortName());
    *turnedAway = !connected && RigClientGone(rig);
    if (!*turnedAway) {
        ASSERT_TRUE(connected);
    }
}

struct Note {
    uint32_t on;
    uint32_t off;
};

// Stretches of sound in the recording: [start, end) with end the first frame of a run of
// at least `quiet` exact zeros.
struct Stretch {
    size_t start;
    size_t end;
};

std::vector<Stretch> Stretches(const std::vector<double>& left, size_t quiet) {
    std::vector<Stretch> found;
    size_t i = 0;
    while (i < left.size()) {
        while (i < left.size() && left[i] == 0.0) ++i;
        if (i >= left.size()) break;
        const size_t start = i;
        size_t zeros = 0;
        size_t end = i;
        for (; i < left.size(); ++i) {
            if (left[i] == 0.0) {
                if (++zeros >= quiet) break;
            } else {
                zeros = 0;
                end = i + 1;
            }
        }
        if (i >= left.size()) break;  // still sounding at the end of the recording
        found.push_back({start, end});
    }
    return found;
}

// Frames counted late, and how far the recording had come when the test saw them.
struct LateSeen {
    size_t recorded;
    int64_t frames;
};

// Where each late stretch was seen, by the notes sent: before the first, in a note (from
// its note-on to the next one) or after the last.
std::string WhereLate(const std::vector<LateSeen>& seen, const std::vector<Note>& notes,
                      uint32_t first) {
    std::string where;
    for (const LateSeen& late : seen) {
        const auto sent = static_cast<int64_t>(first) + static_cast<int64_t>(late.recorded);
        size_t i = 0;
        while (i < notes.size() && static_cast<int64_t>(notes[i].on) <= sent) ++i;
        where += std::to_string(late.frames) + " frames seen late at recorded frame " +
                 std::to_string(late.recorded);
        if (i == 0) {
            where += ", before the first note; ";
        } else {
            where += ", " + std::to_string(sent - notes[i - 1].on) + " frames after note " +
                     std::to_string(i - 1) + "'s on (held " +
                     std::to_string(notes[i - 1].off - notes[i - 1].on) + "); ";
        }
    }
    return where.empty() ? "none seen while the test watched the notes" : where;
}

class JackMIDIUnderLoad : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        AlsaTestConfig::Install();
        setenv("VORL_DOCUMENTS_DIR", folder_.Path().c_str(), 1);
        for (const char* name : {"VORL_START_SAFE", "VORL_START_NO_AUDIO", "VORL_MIDI_INPUT",
                                 "VORL_AUDIO_API", "VORL_AUDIO_DEVICE"}) {
            unsetenv(name);
        }
    }

    TestFolder folder_;
};

// Long enough for the sound's attack to reach its level: every release then takes as long.
constexpr uint32_t kHeldFrames = 1200;

// Notes one after another, each held as long and each followed by a silence of random
// frames (longer than the release), so that every start and every stop is a frame of its
// own in the recording, at random places in the cycles.
std::vector<Note> RandomNotes(uint32_t from, int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> gap(2200, 3200);
    std::vector<Note> notes;
    uint32_t at = from;
    for (int i = 0; i < count; ++i) {
        const uint32_t on = at;
        const uint32_t off = on + kHeldFrames;
        notes.push_back({on, off});
        at = off + gap(random);
    }
    return notes;
}

// One run of the notes through the program on the test's server: the notes as sent, the
// program's left output as recorded, and what could make the run's frames not the frames
// the program meant (blocks it played late, cycles the recording missed).
struct LoadRun : RunHealth {
    std::vector<LateSeen> lateSeen;
    std::vector<Note> notes;
    std::vector<double> left;
    uint32_t first = 0;
    int block = 0;
};

void PlayNotesUnderLoad(int period, uint32_t seed, LoadRun* out) {
    constexpr int kNotes = 200;
    JackRig rig;
    ConnectRig(rig, &out->turnedAway);
    if (::testing::Test::HasFatalFailure() || out->turnedAway) return;
    JackMidiSender& sender = *rig.sender;
    Recorder& recorder = *rig.recorder;
    RunningApp& run = rig.run;
    out->block = run.Object()->Audio()->GetBlockSize();
    ASSERT_EQ(out->block, period);
    const SampleFIFO& fifo = run.Object()->Audio()->GetFIFO();
    const BusyCores load;
    const RunCounts counts(fifo, recorder, sender, *rig.reference);
    std::vector<Note>& notes = out->notes;
    notes = RandomNotes(sender.Now() + 48000, kNotes, seed);
    for (size_t i = 0; i < notes.size(); ++i) {
        constexpr uint32_t key = 69;
        sender.SendAt(notes[i].on, 0x90u | (key << 8) | (100u << 16));
        sender.SendAt(notes[i].off, 0x80u | (key << 8));
    }
    out->first = recorder.FirstFrame();
    const size_t needed = static_cast<size_t>(notes.back().off - out->first) + 24000;
    ASSERT_LT(needed, Recorder::kCapacity);
    int64_t late = fifo.CountLateFrames();
    const auto recordedAll = [&] {
        // Where in the run the program played late, to within the poll's step.
        if (const int64_t now = fifo.CountLateFrames(); now != late) {
            out->lateSeen.push_back({recorder.Count(), now - late});
            late = now;
        }
        return recorder.Count() >= needed;
    };
    ASSERT_TRUE(WaitUntil(recordedAll, kPatience, std::chrono::milliseconds(1)));
    const std::vector<uint32_t> sent = sender.Sent();
    ASSERT_EQ(sent.size(), 2 * notes.size());
    for (size_t i = 0; i < notes.size(); ++i) notes[i] = {sent[2 * i], sent[2 * i + 1]};
    counts.AddTo(out);
    std::vector<double> right;
    recorder.Levels(&out->left, &right);
    run.Quit();
}

}  // namespace

// At the default render threads and with every core busy, one run: where the test's own
// clients on the server kept up, the program played no block late and every note starts
// and stops at its frame. A run in which they missed cycles too judges the machine, not the
// program: it is reported and not judged.
TEST_P(JackMIDIUnderLoad, EveryNoteStartsAndStopsAtItsFrame) {
    const int period = GetParam();
    auto server = std::make_unique<JackTestServer>(period);
    if (!server->Up()) GTEST_SKIP() << "no JACK server could be started";
    LoadRun played;
    PlayOnce(
        period, &server,
        [&](LoadRun* run) { PlayNotesUnderLoad(period, static_cast<uint32_t>(period), run); },
        &played);
    if (HasFatalFailure()) return;
    std::printf("the program played %lld frames late; the render reference %d blocks\n",
                static_cast<long long>(played.lateFrames), played.renderReferenceLate);
    if (!played.MachineKeptUp()) {
        std::printf(
            "not judged: the test's own clients missed cycles too (%d recorder gaps, "
            "%d sender xruns or missed cycles, %d messages sent late, %d late blocks of the render "
            "reference); the "
            "program played %lld frames late\n",
            played.gaps, played.referenceMissed, played.sentLate, played.renderReferenceLate,
            static_cast<long long>(played.lateFrames));
        return;
    }
    const std::vector<Note>& notes = played.notes;
    const std::vector<double>& left = played.left;
    const uint32_t first = played.first;
    const int block = played.block;
    EXPECT_EQ(played.lateFrames, 0)
        << "the program played late while its neighbours kept up (" << played.busyReads
        << " reads found the FIFO taken); " << WhereLate(played.lateSeen, notes, first);

    // Each note against the recording: the first sound after a silence at its frame, one
    // constant latency after it was sent, and silence again before the next note. A block
    // the render thread made late on the loaded machine may cut a silence into a note or
    // its release; the starts and stops are what is checked.
    const auto firstSound = [&](size_t from) {
        size_t i = from;
        while (i < left.size() && left[i] == 0.0) ++i;
        return i;
    };
    const size_t first_on = static_cast<size_t>(notes[0].on - first);
    const int64_t latency =
        static_cast<int64_t>(firstSound(first_on)) - static_cast<int64_t>(first_on);
    // One period and one block at the most.
    EXPECT_GE(latency, 0);
    EXPECT_LE(latency, int64_t{period} + block);
    std::vector<Stretch> heard;
    for (size_t i = 0; i < notes.size(); ++i) {
        const size_t on = static_cast<size_t>(static_cast<int64_t>(notes[i].on - first) + latency);
        const size_t next =
            i + 1 < notes.size()
                ? static_cast<size_t>(static_cast<int64_t>(notes[i + 1].on - first) + latency)
                : left.size();
        // The last frame sounding before the next note, which must follow a silence.
        size_t end = next;
        while (end > on && left[end - 1] == 0.0) --end;
        heard.push_back({firstSound(on - 256), end});
        EXPECT_GE(next - end, 320u) << "note " << i << " stops before the next";
    }
    // Each note-off starts the release in the sub-block that holds its frame: the level
    // falls below half the held level as long after it, give or take a sub-block (104
    // frames between the earliest and the latest of a run).
    const auto windowPeak = [&](size_t from) {
        double peak = 0.0;
        for (size_t i = from; i < from + 128 && i < left.size(); ++i) {
            peak = std::max(peak, std::fabs(left[i]));
        }
        return peak;
    };
    std::vector<int64_t> falls;
    for (size_t i = 0; i < notes.size(); ++i) {
        const size_t off =
            static_cast<size_t>(static_cast<int64_t>(notes[i].off - first) + latency);
        const double held = windowPeak(off - 600);
        size_t at = off - 200;
        while (at < heard[i].end && windowPeak(at) >= 0.5 * held) ++at;
        falls.push_back(static_cast<int64_t>(at) - static_cast<int64_t>(off));
    }
    // A late block in a release makes its fall early: only a fall later than the median
    // by more than a sub-block is a note-off that came late.
    std::vector<int64_t> sorted = falls;
    std::sort(sorted.begin(), sorted.end());
    const int64_t median = sorted[sorted.size() / 2];
    int late_starts = 0;
    int late_stops = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        const int64_t start = static_cast<int64_t>(heard[i].start) - (notes[i].on - first);
        if (start != latency) ++late_starts;
        if (falls[i] - median > SoundManager::kDefaultSubBlockSize) ++late_stops;
        EXPECT_EQ(start, latency);
        EXPECT_LE(falls[i] - median, SoundManager::kDefaultSubBlockSize);
    }
    EXPECT_EQ(late_starts, 0);
    EXPECT_EQ(late_stops, 0);
}

INSTANTIATE_TEST_SUITE_P(Periods, JackMIDIUnderLoad, ::testing::Values(64, 256, 1024, 2048),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Period" + std::to_string(info.param);
                         });

namespace {

// The magnitude of one frequency in `frames` frames from `from` (Goertzel).
double Magnitude(const std::vector<double>& left, size_t from, size_t frames, double hz) {
    const double w = 2.0 * M_PI * hz / 48000.0;
    const double k = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = from; i < from + frames && i < left.size(); ++i) {
        const double s0 = left[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2);
}

// Where a note of that frequency comes in over what sounds already: the first frame from
// which a window of 300 frames (whole periods of the note) holds half its full magnitude.
size_t ComesIn(const std::vector<double>& left, size_t from, double hz) {
    constexpr size_t kWindow = 300;
    const double full = Magnitude(left, from + 2400, kWindow, hz);
    for (size_t i = from; i + kWindow < left.size(); ++i) {
        if (Magnitude(left, i, kWindow, hz) >= 0.5 * full) return i;
    }
    return left.size();
}

constexpr uint32_t kKey = 45;   // 110 Hz
constexpr uint32_t kOver = 93;  // 1760 Hz
constexpr double kOverHz = 1760.0;

// One run of the held note through two changes of the period: what was sent and
// recorded, where the changes came, and the blocks played late or cycles not recorded
// away from the changes (at a change the longer period's first cycle may find one block
// rendered ahead, which is what the test measures).
struct PeriodChangeRun : RunHealth {
    std::vector<double> left;
    uint32_t first = 0;
    std::vector<uint32_t> sent;
    // Recorded frames at the first cycle of each new size.
    std::vector<size_t> changes;
};

void PlayHeldNoteThroughPeriodChanges(PeriodChangeRun* out) {
    JackRig rig;
    ConnectRig(rig, &out->turnedAway);
    if (::testing::Test::HasFatalFailure() || out->turnedAway) return;
    JackMidiSender& sender = *rig.sender;
    Recorder& recorder = *rig.recorder;
    RunningApp& run = rig.run;
    const SampleFIFO& fifo = run.Object()->Audio()->GetFIFO();
    // Late blocks and missed cycles counted from here to the first change, and from the
    // last change's settling to the end.
    RunCounts counts(fifo, recorder, sender, *rig.reference);
    out->first = recorder.FirstFrame();
    const uint32_t first = out->first;
    const uint32_t on = sender.Now() + 4800;
    sender.SendAt(on, 0x90u | (kKey << 8) | (100u << 16));
    const auto recorded = [&](size_t frames) {
        return WaitUntil([&] { return recorder.Count() >= frames; }, kPatience);
    };
    ASSERT_TRUE(recorded(static_cast<size_t>(on - first) + 9600));
    // The second note, before the changes.
    const auto over = [&] {
        const uint32_t at = sender.Now() + 2400 + static_cast<uint32_t>(recorder.Count() % 97);
        sender.SendAt(at, 0x90u | (kOver << 8) | (100u << 16));
        sender.SendAt(at + 4800, 0x80u | (kOver << 8));
        return recorded(static_cast<size_t>(at - first) + 9600 + 4800);
    };
    ASSERT_TRUE(over());
    counts.AddTo(out);
    for (int frames : {1024, 256}) {
        ASSERT_EQ(recorder.Client().RequestBufferFrames(frames), platform::kJackOk);
        ASSERT_TRUE(WaitUntil([&] { return recorder.LastCycleFrames() == frames; }, kPatience));
        out->changes.push_back(recorder.Count());
        ASSERT_TRUE(recorded(recorder.Count() + 9600));
    }
    counts.Restart();
    ASSERT_TRUE(over());
    const uint32_t off = sender.Now() + 2400;
    sender.SendAt(off, 0x80u | (kKey << 8));
    const uint32_t again = off + 24000;
    sender.SendAt(again, 0x90u | (kKey << 8) | (100u << 16));
    sender.SendAt(again + kHeldFrames, 0x80u | (kKey << 8));
    ASSERT_TRUE(recorded(static_cast<size_t>(again + kHeldFrames - first) + 24000));
    counts.AddTo(out);
    // Every message of the run, the changes' stretches included (the rig's sender is new).
    out->sentLate = sender.Late();
    out->sent = sender.Sent();
    std::vector<double> right;
    recorder.Levels(&out->left, &right);
    run.Quit();
}

}  // namespace

// The server's buffer size changed under a held note (jack_bufsize), from 256 frames to
// 1024 and back: the note keeps sounding, with at most one silence of at most the new
// period at each change, it stops at its note-off; a second note over it comes in as long
// after it was sent after the changes as before them (what the longer period had rendered
// ahead is not left between every later cycle and its sound), and a note after the
// changes and a silence sounds within a period and a block of its cycle.
// As above, a run in which the test's clients missed cycles is not judged; where they kept
// up, the program played no block late away from the changes.
TEST(JackMIDIBufferSize, AHeldNoteOutlivesChangesOfTheServersPeriod) {
    auto server = std::make_unique<JackTestServer>(256);
    if (!server->Up()) GTEST_SKIP() << "no JACK server could be started";
    TestFolder folder;
    AlsaTestConfig::Install();
    setenv("VORL_DOCUMENTS_DIR", folder.Path().c_str(), 1);
    PeriodChangeRun played;
    PlayOnce(
        256, &server, [](PeriodChangeRun* run) { PlayHeldNoteThroughPeriodChanges(run); }, &played);
    if (HasFatalFailure()) return;
    if (!played.MachineKeptUp()) {
        std::printf(
            "not judged: the test's own clients missed cycles too (%d recorder gaps, "
            "%d sender xruns or missed cycles, %d messages sent late, %d late blocks of the render "
            "reference)\n",
            played.gaps, played.referenceMissed, played.sentLate, played.renderReferenceLate);
        return;
    }
    EXPECT_EQ(played.lateFrames, 0) << "the program played late while its neighbours kept up";
    const std::vector<double>& left = played.left;
    const uint32_t first = played.first;
    std::vector<uint32_t> sent = played.sent;
    const std::vector<size_t>& changes = played.changes;
    ASSERT_EQ(sent.size(), 8u);
    // Before and after the changes, at the same latency.
    const size_t before = static_cast<size_t>(sent[1] - first);
    const size_t after = static_cast<size_t>(sent[3] - first);
    const int64_t comes_before = static_cast<int64_t>(ComesIn(left, before, kOverHz) - before);
    const int64_t comes_after = static_cast<int64_t>(ComesIn(left, after, kOverHz) - after);
    EXPECT_LE(comes_before, 512 + 300);
    EXPECT_NEAR(static_cast<double>(comes_after), static_cast<double>(comes_before), 64.0);
    sent = {sent[0], sent[5], sent[6], sent[7]};
    // Longer silences than a change may make.
    const std::vector<Stretch> heard = Stretches(left, 2048);
    ASSERT_EQ(heard.size(), 2u) << "the held note, and the note after it";
    const size_t onset = heard[0].start;
    EXPECT_LE(onset - (sent[0] - first), 512u);
    EXPECT_GT(heard[0].end, static_cast<size_t>(sent[1] - first)) << "sounding to the note-off";
    // Within the held note: each silence (a run of exact zeros longer than a sine's own)
    // lies at a change and lasts at most the period after it.
    const size_t held_end = static_cast<size_t>(sent[1] - first);
    int silences = 0;
    for (size_t i = onset; i < held_end;) {
        if (left[i] != 0.0) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < held_end && left[j] == 0.0) ++j;
        if (j - i >= 4) {
            ++silences;
            SCOPED_TRACE(i);
            const bool at_first = changes[0] <= i + 2048 && i < changes[1];
            EXPECT_LE(j - i, at_first ? 1024u : 256u);
        }
        i = j;
    }
    EXPECT_LE(silences, 2);
    // The note after the changes: within a period and a block of its cycle.
    EXPECT_LE(heard[1].start - (sent[2] - first), 512u);
}

namespace {

// The longest run of exact zeros in [from, to) of the recording.
size_t LongestSilence(const std::vector<double>& left, size_t from, size_t to) {
    size_t longest = 0;
    size_t run = 0;
    for (size_t i = from; i < to && i < left.size(); ++i) {
        run = left[i] == 0.0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace

// A held note, and the render thread held once for k cycles at a time (k = 1, 3, 20, 100)
// with every core busy: each hold costs at most its k cycles of silence, and the block
// that is due when it ends plays at once (the render thread renders none of the frames
// the device played silence for). A hold ends right after the k-th cycle the device
// played silence for it: the render thread then has a cycle for the block that is due,
// as it has for every block, and as the render reference has. Where the test's own
// clients missed cycles too, the run is reported and not judged.
TEST(JackMIDIHeldRenderThread, AHoldOfKCyclesCostsAtMostKCycles) {
    constexpr int kPeriod = 256;
    auto server = std::make_unique<JackTestServer>(kPeriod);
    if (!server->Up()) GTEST_SKIP() << "no JACK server could be started";
    TestFolder folder;
    AlsaTestConfig::Install();
    setenv("VORL_DOCUMENTS_DIR", folder.Path().c_str(), 1);
    struct Hold {
        int cycles;
        size_t from = 0;
        size_t to = 0;
    };
    std::vector<Hold> holds = {{1}, {3}, {20}, {100}};
    // The note played inside a hold: where the recording stood before it and the frame
    // it was sent at.
    constexpr int kNoteHoldCycles = 40;
    struct PlayedNote {
        size_t from = 0;
        uint32_t on = 0;
    };
    PlayedNote plainNote;
    PlayedNote shortNote;
    uint32_t firstFrame = 0;
    RunHealth health;
    std::vector<double> left;
    int64_t dropped = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        JackRig rig;
        ConnectRig(rig, &health.turnedAway);
        if (HasFatalFailure()) return;
        if (health.turnedAway) {
            server = std::make_unique<JackTestServer>(kPeriod);
            continue;
        }
        JackMidiSender& sender = *rig.sender;
        Recorder& recorder = *rig.recorder;
        AudioDeviceManager* audio = rig.run.Object()->Audio();
        ASSERT_EQ(audio->GetBlockSize(), kPeriod);
        const SampleFIFO& fifo = audio->GetFIFO();
        const BusyCores load;
        const uint32_t first = recorder.FirstFrame();
        firstFrame = first;
        const auto recorded = [&](size_t frames) {
            return WaitUntil([&] { return recorder.Count() >= frames; }, kPatience);
        };
        const uint32_t on = sender.Now() + 4800;
        sender.SendAt(on, 0x90u | (kKey << 8) | (100u << 16));
        ASSERT_TRUE(recorded(static_cast<size_t>(on - first) + 9600));
        const int64_t droppedBefore = fifo.CountDroppedFrames();
        // The holds make the program late on purpose: its late frames are not judged.
        const RunCounts counts(fifo, recorder, sender, *rig.reference);
        for (Hold& hold : holds) {
            hold.from = recorder.Count();
            audio->HoldNextBlockForCycles(hold.cycles);
            hold.to = hold.from + static_cast<size_t>(hold.cycles + 4) * kPeriod + 9600;
            ASSERT_TRUE(recorded(hold.to));
        }
        sender.SendAt(sender.Now() + 2400, 0x80u | (kKey << 8));
        ASSERT_TRUE(recorded(recorder.Count() + 2400 + 9600));
        // The same note as below, played while nothing holds the render thread: how long
        // it sounds with its release.
        plainNote.from = recorder.Count();
        plainNote.on = sender.Now() + 8 * kPeriod;
        sender.SendAt(plainNote.on, 0x90u | (kKey << 8) | (100u << 16));
        sender.SendAt(plainNote.on + kHeldFrames, 0x80u | (kKey << 8));
        ASSERT_TRUE(recorded(static_cast<size_t>(plainNote.on - first) + kHeldFrames + 9600));
        // A note that begins and ends while the render thread is held (from the block
        // it wakes the output for, or from the next one).
        shortNote.from = recorder.Count();
        audio->HoldNextBlockForCycles(kNoteHoldCycles);
        shortNote.on = sender.Now() + 8 * kPeriod;
        sender.SendAt(shortNote.on, 0x90u | (kKey << 8) | (100u << 16));
        sender.SendAt(shortNote.on + kHeldFrames, 0x80u | (kKey << 8));
        ASSERT_TRUE(recorded(static_cast<size_t>(shortNote.on - first) +
                             (kNoteHoldCycles + 4) * kPeriod + 9600));
        counts.AddTo(&health);
        dropped = fifo.CountDroppedFrames() - droppedBefore;
        std::vector<double> right;
        recorder.Levels(&left, &right);
        rig.run.Quit();
        break;
    }
    ASSERT_FALSE(health.turnedAway);
    if (!health.MachineKeptUp()) {
        std::printf(
            "not judged: the test's own clients missed cycles too (%d recorder gaps, "
            "%d sender xruns or missed cycles, %d messages sent late, %d late blocks of the render "
            "reference)\n",
            health.gaps, health.referenceMissed, health.sentLate, health.renderReferenceLate);
        return;
    }
    // A hold that ends just before a cycle can still leave the render thread one block
    // that turns late while it renders it: those frames are told, not judged.
    std::printf("frames rendered but dropped as late: %lld\n", static_cast<long long>(dropped));
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.cycles);
        const size_t longest = LongestSilence(left, hold.from, hold.to);
        std::printf("held %d cycles (%d frames): longest silence %zu frames\n", hold.cycles,
                    hold.cycles * kPeriod, longest);
        EXPECT_LE(longest, static_cast<size_t>(hold.cycles) * kPeriod);
        // The fades at its edges take up to a fade each of the cycles the hold costs.
        if (hold.cycles >= 3) {
            EXPECT_GE(longest, static_cast<size_t>(hold.cycles - 1) * kPeriod -
                                   2 * AudioDeviceManager::kJoinFadeFrames);
        }
    }
    // The note played inside the hold sounds once the render thread is back, late by at
    // most the hold, and for its whole length.
    const auto heardAfter = [&](const PlayedNote& note, size_t to) {
        return Stretches(std::vector<double>(left.begin() + static_cast<std::ptrdiff_t>(note.from),
                                             left.begin() + static_cast<std::ptrdiff_t>(to)),
                         2 * kPeriod);
    };
    const std::vector<Stretch> plain = heardAfter(plainNote, shortNote.from);
    const std::vector<Stretch> held = heardAfter(shortNote, left.size());
    ASSERT_EQ(plain.size(), 1u) << "the note played while nothing held the render thread";
    ASSERT_EQ(held.size(), 1u) << "the note played while the render thread was held";
    const size_t sent = shortNote.on - firstFrame - shortNote.from;
    const size_t length = plain[0].end - plain[0].start;
    std::printf("note inside the hold: sent at %zu, heard from %zu for %zu frames (%zu unheld)\n",
                sent, held[0].start, held[0].end - held[0].start, length);
    EXPECT_GE(held[0].start, sent);
    EXPECT_LE(held[0].start, sent + static_cast<size_t>(kNoteHoldCycles + 2) * kPeriod);
    // Its note-off, stamped inside the hold too, comes its length after the note-on (a
    // sub-block sooner at most: it takes effect in the sub-block that holds its frame),
    // not at the same frame; nor later than the unheld note's.
    EXPECT_GE(held[0].end - held[0].start, kHeldFrames - SoundManager::kDefaultSubBlockSize);
    EXPECT_LE(held[0].end - held[0].start, length + SoundManager::kDefaultSubBlockSize);
}
