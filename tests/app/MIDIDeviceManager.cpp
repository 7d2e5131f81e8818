/*
 * Checks how the MIDI device manager filters incoming messages, opens inputs by name, lists
 * devices and swaps its input hook. Messages are handed straight to the static InputCallback, and
 * the hook a test installs shows what got through. The fixture takes the process's one object
 * before a test and deletes it afterwards, so no hook carries over to the next.
 */
#include "app/MIDIDeviceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// The tests read words without a lock as soon as InputCallback returns, which relies on the hook
// running on the calling thread.
struct Received {
    std::vector<uint32_t> words;
    static void Hook(void* context, uint32_t word, uint64_t) {
        static_cast<Received*>(context)->words.push_back(word);
    }
};

// The manager is one per process; each test starts from a fresh one.
class MIDIDeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { manager_ = MIDIDeviceManager::Instance(); }
    void TearDown() override { delete manager_; }
    MIDIDeviceManager* manager_ = nullptr;
};

}  // namespace

TEST_F(MIDIDeviceManagerTest, InstanceIsOneObjectUntilDeleted) {
    EXPECT_EQ(MIDIDeviceManager::Instance(), manager_);
    EXPECT_EQ(manager_->GetInputDeviceId(), -1);
    EXPECT_FALSE(manager_->IsInputOpen());
}

TEST_F(MIDIDeviceManagerTest, InputCallbackNormalisesAndFiltersMessages) {
    Received received;
    manager_->SetInputHook(Received::Hook, &received);
    struct Case {
        const char* what;
        uint32_t in;
        std::vector<uint32_t> out;
    };
    // A word holds the status in its low byte, then the two data bytes: 0x003C93 is status 0x93,
    // note 0x3C, velocity 0, and comes out with status 0x83. An empty out list means the hook must
    // not be called.
    const Case cases[] = {
        {"note on velocity 0 becomes note off, channel 3", 0x003C93, {0x003C83}},
        {"note on with velocity passes", 0x643C93, {0x643C93}},
        {"note off passes", 0x403C85, {0x403C85}},
        {"controller passes", 0x7F07B1, {0x7F07B1}},
        {"pitch bend passes", 0x4000EF, {0x4000EF}},
        {"clock dropped", 0xF8, {}},
        {"active sensing dropped", 0xFE, {}},
        {"system exclusive start dropped", 0xF0, {}},
        {"song position dropped", 0x0102F2, {}},
    };
    for (const Case& c : cases) {
        received.words.clear();
        MIDIDeviceManager::InputCallback(manager_, c.in);
        EXPECT_EQ(received.words, c.out) << c.what;
    }
    // Without an instance the process's object is used.
    received.words.clear();
    MIDIDeviceManager::InputCallback(nullptr, 0x643C90);
    EXPECT_EQ(received.words, (std::vector<uint32_t>{0x643C90}));

    manager_->ClearInputHook();
    received.words.clear();
    MIDIDeviceManager::InputCallback(manager_, 0x643C90);
    EXPECT_TRUE(received.words.empty());
}

TEST_F(MIDIDeviceManagerTest, OpeningByName) {
    EXPECT_EQ(manager_->OpenInput(""), 0);
    EXPECT_EQ(manager_->OpenInput(nullptr), 0);
    EXPECT_EQ(manager_->OpenInput("None"), 0);
    EXPECT_FALSE(manager_->IsInputOpen());
    EXPECT_EQ(manager_->OpenInput("No Such MIDI Keyboard"), -1);
    EXPECT_FALSE(manager_->IsInputOpen());
    EXPECT_EQ(manager_->GetInputDeviceId(), -1);
    // Names are matched exactly.
    EXPECT_EQ(manager_->OpenInput("none"), -1);
}

// Machines without a sequencer list nothing; where one exists each device has its place
// in the list as id and a name, and appending keeps what the list held.
TEST_F(MIDIDeviceManagerTest, ListingAppendsDevicesInOrder) {
    TObjectList<MIDIDevice*> list;
    auto* earlier = new MIDIDevice;
    earlier->name = "earlier";
    list.AddItem(earlier);
    int count = manager_->ListInputs(list);
    // The returned count covers the whole list, the earlier entry included, not just the devices
    // added.
    EXPECT_EQ(count, list.CountItems());
    EXPECT_EQ(list.ItemAt(0), earlier);
    // The earlier entry holds place 0, so the device at place 1 has id 0. With no devices count is
    // 1 and the loop checks nothing.
    for (int i = 1; i < count; ++i) EXPECT_EQ(list.ItemAt(i)->id, i - 1);
}

// Clearing the hook returns only once a call of the old hook has finished, so the hook's
// context may be freed right after.
TEST_F(MIDIDeviceManagerTest, ClearingTheHookWaitsForACallInProgress) {
    struct Blocking {
        std::promise<void> entered;
        std::promise<void> release;
        // Built from release, so it must be declared after it.
        std::shared_future<void> released{release.get_future().share()};
        std::atomic<bool> finished{false};
        static void Hook(void* context, uint32_t, uint64_t) {
            auto* self = static_cast<Blocking*>(context);
            self->entered.set_value();
            self->released.wait();
            self->finished.store(true);
        }
    } blocking;
    manager_->SetInputHook(Blocking::Hook, &blocking);
    std::thread input([&] { MIDIDeviceManager::InputCallback(manager_, 0x643C90); });
    // Clearing may start only once the hook is running; cleared sooner, the hook might never be
    // entered and this wait would not end.
    blocking.entered.get_future().wait();
    std::atomic<bool> finished_when_cleared{false};
    std::thread clearer([&] {
        manager_->ClearInputHook();
        // Read right after the clear returns: had it not waited, the hook would still be blocked
        // and this would store false.
        finished_when_cleared.store(blocking.finished.load());
    });
    // Gives the clearer time to reach ClearInputHook while the hook is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    blocking.release.set_value();
    clearer.join();
    input.join();
    EXPECT_TRUE(finished_when_cleared.load());
}
