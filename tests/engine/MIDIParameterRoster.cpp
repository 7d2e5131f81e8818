#include "engine/control/MIDIParameterRoster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/containers/TObjectList.h"
#include "base/threads/SnapshotReaders.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRow.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/TestParameter.h"

namespace {

MIDIParameter* NewParameter(const char* name) {
    ParameterDescription entry = kTestLevel;
    entry.name = name;
    return new MIDIParameter(entry);
}

// Waits for something the roster's threads do; generous, as sanitizers slow them down.
template <typename Condition>
bool Eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Records what the roster publishes.
struct Listener {
    explicit Listener(MIDIParameterRoster& roster, uint32_t mask = 0xFFFFFFFF) {
        roster.Subscribe(this, mask, [this](Publisher*, uint32_t bits, void*, int32_t index) {
            std::lock_guard<std::mutex> lock(mutex);
            ++counts[index];
            lastBits = bits;
        });
    }
    int32_t Count(int32_t source) {
        std::lock_guard<std::mutex> lock(mutex);
        return counts[source];
    }
    std::mutex mutex;
    std::map<int32_t, int32_t> counts;
    uint32_t lastBits = 0;
};

int gWindow1;
int gWindow2;
int gWindow3;

// An editor row as the roster sees it.
class FakeRow : public MIDIParameterRow {
public:
    FakeRow(MIDIParameter* p, const void* w, bool s) : parameter(p), window(w), shown(s) {}
    MIDIParameter* GetRowParameter() override { return parameter; }
    const void* GetRowWindow() override { return window; }
    // The shown state is the window's: read without its lock, it is a race.
    bool IsRowShown() override {
        if (lock != RowWindowLock::kLocked) ++shownReadsUnlocked;
        return shown;
    }
    RowWindowLock TryLockRowWindow() override {
        if (lock == RowWindowLock::kLocked) ++locks;
        return lock;
    }
    void UnlockRowWindow() override { ++unlocks; }
    void InvalidateRowValue() override { ++invalidations; }

    MIDIParameter* parameter;
    const void* window;
    bool shown;
    RowWindowLock lock = RowWindowLock::kLocked;
    std::atomic<int32_t> locks{0};
    std::atomic<int32_t> unlocks{0};
    std::atomic<int32_t> invalidations{0};
    std::atomic<int32_t> shownReadsUnlocked{0};
};

// A processor with one parameter.
class Owner : public PartialProcessor {
public:
    Owner() : level(*AddParameter(kTestLevel)) {}
    MIDIParameter& level;
};

// A sound of one processor in a channel of the manager.
Owner* AddSound(SoundManager& manager, std::vector<std::unique_ptr<SoundChannel>>& channels,
                uint8_t number) {
    auto* sound = new Sound();
    auto channel = std::make_unique<SoundChannel>(number, sound);
    channel->manager = &manager;
    sound->SetChannel(channel.get());
    auto* owner = new Owner();
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(owner, nullptr);
    sound->AddQueue(queue);
    channels.push_back(std::move(channel));
    return owner;
}

// The refresh runs only while it has work, so an idle roster costs nothing: a row that
// registers starts it, a retired snapshot that a reader still holds starts it, and it
// stops itself once the last row has gone and nothing waits to be freed.
TEST(MIDIParameterRoster, TheRefreshRunsOnlyWhileItHasWork) {
    MIDIParameterRoster roster(nullptr);
    EXPECT_FALSE(roster.IsRefreshing());
    std::unique_ptr<MIDIParameter> automated(NewParameter("Automated"));
    automated->AddController(kSourceAutomation, 1);
    FakeRow shown(automated.get(), &gWindow1, true);
    roster.AddParameterRow(&shown);
    EXPECT_TRUE(roster.IsRefreshing());
    ASSERT_TRUE(Eventually([&] { return shown.invalidations >= 2; }));
    roster.RemoveParameterRow(&shown);
    ASSERT_TRUE(Eventually([&] { return !roster.IsRefreshing(); }));

    // An edit while a render pass reads the old assignments retires them: the refresh
    // frees them once the pass has gone, and stops.
    std::atomic<bool> inside{false}, leave{false};
    std::thread pass([&] {
        snapshots::ReadScope reading;
        inside = true;
        while (!leave.load()) std::this_thread::yield();
    });
    while (!inside.load()) std::this_thread::yield();
    automated->AddController(3, 0);
    automated->PublishControllers();
    EXPECT_TRUE(roster.IsRefreshing());
    EXPECT_GT(snapshots::CountRetired(), 0);
    leave = true;
    pass.join();
    ASSERT_TRUE(Eventually([&] { return !roster.IsRefreshing(); }));
    EXPECT_EQ(snapshots::CountRetired(), 0);
    EXPECT_EQ(shown.locks, shown.unlocks);
}

}  // namespace

TEST(MIDIParameterRoster, EventWord) {
    EXPECT_EQ(MIDIParameterRoster::PackControllerEvent(129, 3, 60), 0x3C0381u);
    EXPECT_EQ(MIDIParameterRoster::PackControllerEvent(7, 15, 255), 0xFF0F07u);
}

TEST(MIDIParameterRoster, PublishesOncePerListeningParameter) {
    MIDIParameterRoster roster(nullptr);
    std::unique_ptr<MIDIParameter> a(NewParameter("A"));
    std::unique_ptr<MIDIParameter> b(NewParameter("B"));
    std::unique_ptr<MIDIParameter> c(NewParameter("C"));
    a->AddController(1, 0);
    b->AddController(1, 0);
    b->AddController(1, 0);  // twice on one parameter: still one publication
    c->AddController(7, 0);
    for (MIDIParameter* p : {a.get(), b.get(), c.get(), a.get()}) roster.AddParameter(p);
    EXPECT_EQ(roster.CountParameters(), 3);

    Listener all(roster);
    Listener goneOnly(roster, Publisher::kPublisherGone);
    EXPECT_EQ(roster.GetLastNote(), 255);
    // From a MIDI thread; the last word is a note-on that tells when all were handled.
    std::thread midi([&] {
        roster.QueueControllerEvent(1, 0, 255);
        roster.QueueControllerEvent(7, 4, 255);
        roster.QueueControllerEvent(2, 0, 255);
        roster.QueueControllerEvent(kSourceNoteOnVelocity, 3, 60);
    });
    midi.join();
    ASSERT_TRUE(Eventually([&] { return roster.GetLastNote() == 60; }));
    EXPECT_EQ(all.Count(1), 2);
    EXPECT_EQ(all.Count(7), 1);
    EXPECT_EQ(all.Count(2), 0);
    EXPECT_EQ(all.Count(kSourceNoteOnVelocity), 0);
    // Source 0 must not look like the roster's end to those who watch for it.
    EXPECT_EQ(all.lastBits, MIDIParameterRoster::kControllerEventBits);
    EXPECT_TRUE(goneOnly.counts.empty());

    // A note-on sets the last note without any listener; a note-off does not.
    roster.ProcessControllerEvent(MIDIParameterRoster::PackControllerEvent(129, 0, 61));
    EXPECT_EQ(roster.GetLastNote(), 61);
    roster.ProcessControllerEvent(MIDIParameterRoster::PackControllerEvent(130, 0, 62));
    EXPECT_EQ(roster.GetLastNote(), 61);

    // Unsubscribed: nothing more arrives.
    roster.Unsubscribe(&all);
    roster.ProcessControllerEvent(1);
    EXPECT_EQ(all.Count(1), 2);
    EXPECT_EQ(roster.CountSubscriptions(), 1);
    roster.Clear();
}

TEST(MIDIParameterRoster, ManyEventsFromTwoThreads) {
    MIDIParameterRoster roster(nullptr);
    std::unique_ptr<MIDIParameter> p(NewParameter("P"));
    p->AddController(10, 0);
    roster.AddParameter(p.get());
    Listener listener(roster);
    auto send = [&] {
        for (int32_t i = 0; i < 500; ++i) roster.QueueControllerEvent(10, 0, 255);
    };
    std::thread one(send);
    std::thread two(send);
    one.join();
    two.join();
    ASSERT_TRUE(Eventually([&] { return listener.Count(10) == 1000; }));
    roster.Clear();
}

TEST(MIDIParameterRoster, RemovingAParameterDropsItsLocalControllers) {
    VirtualControllerRoster controllers(nullptr);
    MIDIParameterRoster roster(&controllers);
    std::unique_ptr<MIDIParameter> p(NewParameter("P"));
    VirtualControllerInstance* local = nullptr;
    controllers.CreateVirtualController(kVirtualControllerLFO, &local);
    local->owner = p.get();
    controllers.CreateVirtualController(kVirtualControllerLFO, nullptr);
    roster.AddParameter(p.get());
    roster.RemoveParameter(p.get());
    EXPECT_FALSE(roster.HasParameter(p.get()));
    EXPECT_EQ(controllers.CountInstances(), 1);
}

TEST(MIDIParameterRoster, SortedListsAndReassignment) {
    SoundManager manager;
    MIDIParameterRoster& roster = *manager.GetParameterRoster();
    std::vector<std::unique_ptr<SoundChannel>> channels;
    Owner* inChannel3 = AddSound(manager, channels, 3);
    Owner* inChannel16 = AddSound(manager, channels, 16);
    std::unique_ptr<MIDIParameter> global(NewParameter("Global one"));
    for (MIDIParameter* p : {&inChannel3->level, &inChannel16->level, global.get()}) {
        roster.AddParameter(p);
    }
    inChannel3->level.AddController(1, 0);
    inChannel3->level.AddController(kSourceAutomation, 44);
    inChannel3->level.AddController(kSourceAutomation, 2);
    inChannel16->level.AddController(1, 0);
    global->AddController(kSourceAutomation, 44);
    global->AddController(1, 0);

    // Auxiliary channels stay out; the order is source, controller id, owner.
    TObjectList<MIDICCAndParameter*> byController(true);
    roster.GetParametersSortedByController(byController);
    PString label = inChannel3->level.GetOwnerLabel();
    ASSERT_LT(PString("Global"), label);
    struct Expected {
        MIDIParameter* parameter;
        uint8_t source;
        uint32_t id;
        int32_t index;
    };
    const Expected expected[] = {{global.get(), 1, 0, 1},
                                 {&inChannel3->level, 1, 0, 0},
                                 {&inChannel3->level, kSourceAutomation, 2, 2},
                                 {global.get(), kSourceAutomation, 44, 0},
                                 {&inChannel3->level, kSourceAutomation, 44, 1}};
    ASSERT_EQ(byController.CountItems(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        MIDICCAndParameter* item = byController.ItemAt(i);
        EXPECT_EQ(item->parameter, expected[i].parameter) << i;
        EXPECT_EQ(item->source, expected[i].source) << i;
        EXPECT_EQ(item->controllerId, expected[i].id) << i;
        EXPECT_EQ(item->index, expected[i].index) << i;
        EXPECT_EQ(item->assignment, item->parameter->ControllerAt(item->index)) << i;
    }
    // The list is emptied through its own clear operation before it is filled again.
    roster.GetParametersSortedByController(byController);
    EXPECT_EQ(byController.CountItems(), 5);

    TList<MIDIParameter*> byProcessor;
    byProcessor.AddItem(nullptr);
    roster.GetParametersSortedByProcessor(byProcessor);
    ASSERT_EQ(byProcessor.CountItems(), 2);
    EXPECT_EQ(byProcessor.ItemAt(0), global.get());
    EXPECT_EQ(byProcessor.ItemAt(1), &inChannel3->level);

    // Controller 1 becomes virtual controller 44 everywhere, auxiliary channels included;
    // and back to controller 7.
    roster.ReassignController(1, 300);
    EXPECT_EQ(inChannel3->level.ControllerAt(0)->source, kSourceAutomation);
    EXPECT_EQ(inChannel3->level.ControllerAt(0)->controllerId, 44u);
    EXPECT_EQ(inChannel16->level.ControllerAt(0)->controllerId, 44u);
    EXPECT_EQ(global->ControllerAt(1)->controllerId, 44u);
    roster.ReassignController(300, 7);
    EXPECT_EQ(global->ControllerAt(0)->source, 7);
    EXPECT_EQ(global->ControllerAt(1)->source, 7);
    EXPECT_EQ(global->ControllerAt(1)->controllerId, 0u);
    EXPECT_EQ(inChannel3->level.ControllerAt(2)->controllerId, 2u);
    roster.Clear();
}

TEST(MIDIParameterRoster, RowRefreshWindowByWindow) {
    MIDIParameterRoster roster(nullptr);
    roster.DeleteTimer();  // refreshed by hand here
    std::unique_ptr<MIDIParameter> automated(NewParameter("Automated"));
    automated->AddController(3, 0);
    automated->AddController(kSourceAutomation, 1);
    std::unique_ptr<MIDIParameter> midiOnly(NewParameter("MIDI"));
    midiOnly->AddController(3, 0);

    FakeRow shown(automated.get(), &gWindow1, true);
    FakeRow hidden(automated.get(), &gWindow1, false);
    FakeRow detached(automated.get(), nullptr, true);
    FakeRow plain(midiOnly.get(), &gWindow1, true);
    FakeRow busy(automated.get(), &gWindow2, true);
    FakeRow reserved(automated.get(), &gWindow3, true);
    FakeRow reservedHidden(automated.get(), &gWindow3, false);
    FakeRow noParameter(nullptr, &gWindow3, true);
    busy.lock = RowWindowLock::kBusy;
    reserved.lock = RowWindowLock::kReserved;
    reservedHidden.lock = RowWindowLock::kReserved;
    EXPECT_TRUE(roster.HasNoParameterRows());
    for (FakeRow* row : {&hidden, &shown, &detached, &plain, &busy, &reserved, &reservedHidden,
                         &noParameter, &shown}) {
        roster.AddParameterRow(row);
    }
    EXPECT_FALSE(roster.HasNoParameterRows());
    EXPECT_EQ(roster.rows.CountItems(), 8);

    EXPECT_TRUE(roster.RefreshTimer());
    EXPECT_EQ(shown.invalidations, 1);
    // Without the window lock the roster cannot know which rows are shown: it marks them all.
    EXPECT_EQ(reserved.invalidations, 1);
    EXPECT_EQ(reservedHidden.invalidations, 1);
    EXPECT_EQ(reserved.shownReadsUnlocked + reservedHidden.shownReadsUnlocked, 0);
    for (FakeRow* row : {&hidden, &detached, &plain, &busy, &noParameter}) {
        EXPECT_EQ(row->invalidations, 0);
    }
    // Window 1 is locked through its first row and released once; the reserved window is
    // not released; the busy one is tried again next time.
    EXPECT_EQ(hidden.locks, 1);
    EXPECT_EQ(hidden.unlocks, 1);
    EXPECT_EQ(reserved.unlocks, 0);
    busy.lock = RowWindowLock::kLocked;
    roster.RefreshTimer();
    EXPECT_EQ(busy.invalidations, 1);
    EXPECT_EQ(busy.unlocks, 1);
    EXPECT_EQ(shown.invalidations, 2);

    // A window whose rows went away is skipped.
    TArray<const void*> windows;
    windows.AddItem(&gWindow2);
    roster.RemoveParameterRow(&busy);
    roster.RefreshAutomationRows(windows);
    EXPECT_EQ(busy.locks, 1);
    roster.ClearParameterRows();
    EXPECT_TRUE(roster.HasNoParameterRows());
}

TEST(MIDIParameterRoster, TimerRefreshesAutomatedRows) {
    MIDIParameterRoster roster(nullptr);
    std::unique_ptr<MIDIParameter> automated(NewParameter("Automated"));
    automated->AddController(kSourceAutomation, 1);
    std::unique_ptr<MIDIParameter> midiOnly(NewParameter("MIDI"));
    midiOnly->AddController(3, 0);
    FakeRow shown(automated.get(), &gWindow1, true);
    FakeRow plain(midiOnly.get(), &gWindow1, true);
    roster.AddParameterRow(&shown);
    roster.AddParameterRow(&plain);
    ASSERT_TRUE(Eventually([&] { return shown.invalidations >= 3; }));
    EXPECT_EQ(plain.invalidations, 0);
    roster.DeleteTimer();
    int32_t count = shown.invalidations;
    roster.DeleteTimer();
    EXPECT_EQ(shown.invalidations, count);
    EXPECT_EQ(shown.locks, shown.unlocks);
}
