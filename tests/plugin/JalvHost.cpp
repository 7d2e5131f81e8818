// The plug-in in jalv, a JACK host of its own: a note from the test's JACK MIDI port sounds
// at jalv's two outputs, recorded by the test's client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plugin/lv2/PluginURIs.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/WaitUntil.h"

extern char** environ;

namespace {

// Sends notes when asked, each at its cycle (counted from the request) and frame, and
// records its two inputs.
class NoteClient {
public:
    static constexpr size_t kCapacity = 48000 * 4;

    NoteClient() : left_(kCapacity), right_(kCapacity) {
        client_ = jack_client_open("vorl-jalv-test", JackNoStartServer, nullptr);
        if (client_ == nullptr) return;
        midi_ =
            jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        inLeft_ =
            jack_port_register(client_, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        inRight_ =
            jack_port_register(client_, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Process, this);
        active_ = midi_ != nullptr && inLeft_ != nullptr && inRight_ != nullptr &&
                  jack_activate(client_) == 0;
    }
    ~NoteClient() {
        if (client_ != nullptr) jack_client_close(client_);
    }

    bool Active() const { return active_; }
    bool Connect(const std::string& from, const std::string& to) {
        const int result = jack_connect(client_, from.c_str(), to.c_str());
        return result == 0 || result == EEXIST;
    }
    bool HasPort(const std::string& name) {
        return jack_port_by_name(client_, name.c_str()) != nullptr;
    }
    std::string Name(const char* port) const {
        return std::string(jack_get_client_name(client_)) + ":" + port;
    }

    // A MIDI message of the schedule: its cycle after the request, its frame in that cycle.
    struct Scheduled {
        uint32_t cycle;
        jack_nframes_t frame;
        jack_midi_data_t bytes[3];
    };

    // From the next cycle on: the notes of the schedule (kept until they are sent), and
    // recording from the first cycle after that one.
    void Play(const std::vector<Scheduled>& schedule) {
        schedule_ = schedule;
        noteRequested_.store(true);
    }
    // A note-on at the first frame of the next cycle.
    void PlayNote() { Play({{0, 0, {0x90, 60, 100}}}); }
    jack_nframes_t CycleFrames() const { return jack_get_buffer_size(client_); }
    size_t Recorded() const { return count_.load(); }
    const std::vector<float>& Left() const { return left_; }
    const std::vector<float>& Right() const { return right_; }

private:
    static int Process(jack_nframes_t n, void* arg) {
        auto* self = static_cast<NoteClient*>(arg);
        void* midi = jack_port_get_buffer(self->midi_, n);
        jack_midi_clear_buffer(midi);
        const auto* left = static_cast<const float*>(jack_port_get_buffer(self->inLeft_, n));
        const auto* right = static_cast<const float*>(jack_port_get_buffer(self->inRight_, n));
        if (self->recording_) {
            size_t count = self->count_.load();
            for (jack_nframes_t i = 0; i < n && count < kCapacity; ++i, ++count) {
                self->left_[count] = left[i];
                self->right_[count] = right[i];
            }
            self->count_.store(count);
        }
        if (self->noteRequested_.exchange(false)) {
            self->playing_ = true;
            self->cycle_ = 0;
        }
        if (!self->playing_) return 0;
        for (const Scheduled& message : self->schedule_) {
            if (message.cycle == self->cycle_ && message.frame < n)
                jack_midi_event_write(midi, message.frame, message.bytes, 3);
        }
        ++self->cycle_;
        self->recording_ = true;
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* midi_ = nullptr;
    jack_port_t* inLeft_ = nullptr;
    jack_port_t* inRight_ = nullptr;
    bool active_ = false;
    std::atomic<bool> noteRequested_{false};
    // Written before the request, read on the process thread after it.
    std::vector<Scheduled> schedule_;
    bool playing_ = false;
    uint32_t cycle_ = 0;
    bool recording_ = false;
    std::atomic<size_t> count_{0};
    std::vector<float> left_, right_;
};

// jalv with the plug-in, its commands' input kept open until it is asked to go.
class Jalv {
public:
    explicit Jalv(const std::string& name) {
        int input[2];
        if (pipe(input) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> settings{"LV2_PATH=" VORL_LV2_PATH};
#ifdef VORL_LV2_HOST_PRELOAD
        // A plug-in built with sanitizers needs their run-time first in a host without them.
        settings.push_back("LD_PRELOAD=" VORL_LV2_HOST_PRELOAD);
        settings.push_back("ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0");
#endif
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& s : settings)
                replaced =
                    replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = "jalv", exact = "-x", nameFlag = "-n", clientName = name,
                    uri = VORL_LV2_URI;
        char* argv[] = {program.data(),    exact.data(), nameFlag.data(),
                        clientName.data(), uri.data(),   nullptr};
        started_ = posix_spawnp(&pid_, "jalv", &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        input_ = input[1];
    }
    ~Jalv() {
        if (input_ >= 0) close(input_);
        if (!started_) return;
        // The end of its input ends it; a jalv that hangs is stopped.
        const bool ended = WaitUntil([this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; },
                                     std::chrono::seconds(10));
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const {
        return started_;
    }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    bool started_ = false;
};

// jalv with its ports connected to the client's.
class PluginJalvTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (JackTestServer::Use() == nullptr) GTEST_SKIP() << "no JACK server";
        client = std::make_unique<NoteClient>();
        ASSERT_TRUE(client->Active());
        const std::string name = "vorl-jalv-" + std::to_string(getpid());
        jalv = std::make_unique<Jalv>(name);
        ASSERT_TRUE(jalv->Started());
        ASSERT_TRUE(WaitUntil([&] { return client->HasPort(name + ":out_right"); },
                              std::chrono::seconds(60)))
            << "jalv did not come up with the plug-in";
        // jalv registers its ports before it activates its client, and the ports of a
        // client that is not active yet refuse connections.
        ASSERT_TRUE(
            WaitUntil([&] { return client->Connect(client->Name("midi_out"), name + ":events"); },
                      std::chrono::seconds(60)))
            << "jalv's client did not become active";
        ASSERT_TRUE(client->Connect(name + ":out_left", client->Name("in_left")));
        ASSERT_TRUE(client->Connect(name + ":out_right", client->Name("in_right")));
    }
    void TearDown() override {
        jalv.reset();
        client.reset();
    }

    std::unique_ptr<NoteClient> client;
    std::unique_ptr<Jalv> jalv;
};

TEST_F(PluginJalvTest, ANoteFromJackSoundsAtJalvsOutputs) {
    client->PlayNote();
    const size_t half = NoteClient::kCapacity / 4;
    ASSERT_TRUE(WaitUntil([&] { return client->Recorded() >= half; }, std::chrono::seconds(30)));
    float peak = 0;
    for (size_t i = 0; i < half; ++i) {
        peak = std::fmax(peak, std::fabs(client->Left()[i]));
        ASSERT_EQ(client->Left()[i], client->Right()[i]) << "frame " << i;
    }
    EXPECT_GT(peak, 1e-3f);
}

// Notes sent inside JACK's cycles sound at their frames: the first one's first sample
// lies at its frame of the cycle, and the second follows it by the frames between them.
// (The note's first sample is its sine's zero: it sounds from the next one.)
TEST_F(PluginJalvTest, NotesSoundAtTheFramesTheyWereSentAt) {
    const jack_nframes_t cycle = client->CycleFrames();
    ASSERT_GE(cycle, 16u);
    const jack_nframes_t first = cycle * 3 / 8, second = cycle * 7 / 8;
    constexpr uint32_t kApart = 150;  // cycles
    client->Play({{0, first, {0x90, 60, 100}},
                  {kApart / 4, first, {0x80, 60, 0}},
                  {kApart, second, {0x90, 64, 100}}});
    const size_t needed = static_cast<size_t>(kApart + 8) * cycle;
    ASSERT_LT(needed, NoteClient::kCapacity);
    ASSERT_TRUE(WaitUntil([&] { return client->Recorded() >= needed; }, std::chrono::seconds(30)));
    const std::vector<float>& left = client->Left();
    size_t start = 0;
    while (start < needed && left[start] == 0.0f) ++start;
    ASSERT_LT(start, needed) << "the first note never sounded";
    EXPECT_EQ((start - 1) % cycle, first) << "first sample at " << start;
    // Past the first note's release: silence, then the second note.
    size_t next = start + static_cast<size_t>(kApart / 2) * cycle;
    while (next < needed && left[next] == 0.0f) ++next;
    ASSERT_LT(next, needed) << "the second note never sounded";
    EXPECT_EQ(next - start, static_cast<size_t>(kApart) * cycle + (second - first));
}

}  // namespace
