#pragma once
// MIDIParameterRoster: every MIDI parameter of the processors of the sounds in the
// manager's channels, and every editor row that shows one. It tells the editors which
// controller moved without slowing the MIDI path: the MIDI thread only queues a word; the
// "midiccproc" worker finds the parameters that listen and publishes the source once per
// parameter; a timer invalidates, every 64 ms, the shown rows of automated parameters and
// frees retired snapshots. The timer runs only while it has that work: registering a row
// (rows register while shown) or retiring a snapshot that readers still hold starts it,
// and a refresh that finds no row and nothing retired stops it, so an idle roster costs
// nothing.
//
// Locks: the list lock guards the parameter list and comes before a parameter's lock and
// the controller roster's mutex. The row mutex guards the row list; a row's window lock is
// only ever tried while it is held, never waited for. Subscriptions are guarded by the
// publish lock, held while subscribers are called on the worker thread: subscribe and
// unsubscribe through this class (not through a Publisher pointer), and keep callbacks
// short (they must not wait for a window's lock).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/containers/TArray.h"
#include "base/containers/TList.h"
#include "base/messaging/Publisher.h"
#include "base/strings/PString.h"
#include "base/threads/JobQueue.h"
#include "base/threads/PLock.h"

class MIDIParameter;
class MIDIParameterRow;
class TimerManager;
class VirtualControllerRoster;
struct MIDIControllerInfo;
struct timer_data;

// One assignment of a parameter, as the controller list shows it.
struct MIDICCAndParameter {
    // Valid while the parameter's assignment list is unchanged.
    MIDIControllerInfo* assignment = nullptr;
    MIDIParameter* parameter = nullptr;
    int32_t index = 0;  // of the assignment in the parameter's list
    uint8_t source = 0;
    uint32_t controllerId = 0;
    PString ownerLabel;
};

class MIDIParameterRoster : public Publisher {
public:
    static constexpr int64_t kJobStopTimeout = 2000000;
    static constexpr int64_t kRefreshInterval = 64000;
    // Every event bit but the one that announces the publisher's end.
    static constexpr uint32_t kControllerEventBits = ~Publisher::kPublisherGone;
    // A key below 256 is a controller source; 256 + id a virtual controller.
    static constexpr uint32_t kVirtualControllerKeyBase = 256;

    explicit MIDIParameterRoster(VirtualControllerRoster* controllers);
    MIDIParameterRoster(const MIDIParameterRoster&) = delete;
    MIDIParameterRoster& operator=(const MIDIParameterRoster&) = delete;
    ~MIDIParameterRoster() override;

    // The application calls it at shutdown before the windows close.
    void DeleteTimer();
    // Starts the refresh timer unless it runs (it stops itself once idle again); rows and
    // retired snapshots start it themselves.
    void WakeRefresh();
    bool IsRefreshing();

    // Parameters.
    void Clear();
    // Appends unless present.
    void AddParameter(MIDIParameter* parameter);
    // Also removes the virtual controllers local to the parameter.
    void RemoveParameter(MIDIParameter* parameter);
    bool HasParameter(MIDIParameter* parameter);
    int32_t CountParameters();

    // Controller events. Queueing takes only the job queue's lock.
    static uint32_t PackControllerEvent(uint8_t source, uint8_t channel, uint8_t note);
    void QueueControllerEvent(uint8_t source, uint8_t channel, uint8_t note);
    // The job function: always true, so the worker goes on.
    bool ProcessControllerEvent(uint32_t word);
    // The note of the last note-on event the worker handled; 255 before any.
    uint8_t GetLastNote() const { return lastNote.load(std::memory_order_relaxed); }

    // Lists for the controller list, without parameters of auxiliary channels. The first
    // is emptied through the list's own clear operation (an owning list deletes).
    void GetParametersSortedByController(TList<MIDICCAndParameter*>& list);
    void GetParametersSortedByProcessor(TList<MIDIParameter*>& list);
    // Every assignment whose key is oldKey gets newKey.
    void ReassignController(uint16_t oldKey, uint16_t newKey);

    // Rows.
    void AddParameterRow(MIDIParameterRow* row);
    void RemoveParameterRow(MIDIParameterRow* row);
    void ClearParameterRows();
    // Changes a row's window under the rows' mutex: the refresh reaches windows through
    // rows under it, so it never uses a window that a row is leaving (and that may go).
    template <typename Change>
    void ChangeRowWindow(Change&& change) {
        std::lock_guard<std::mutex> lock(rowMutex_);
        change();
    }
    bool HasNoParameterRows() const { return rowCount_.load() == 0; }
    // The timer's work: frees retired snapshots that no reader holds any more and
    // invalidates the shown rows of automated parameters, window by window. Always true.
    bool RefreshTimer();
    void RefreshAutomationRows(const TArray<const void*>& windows);

    // Locked forms of the Publisher operations.
    void Subscribe(void* subscriber, uint32_t mask, PublisherCallback callback);
    void Subscribe(void* subscriber, uint32_t mask, int32_t filter, PublisherCallback callback);
    void Unsubscribe(void* subscriber);
    int32_t CountSubscriptions();

    PLock& ListLock() { return listLock_; }

    TList<MIDIParameter*> parameters;
    std::atomic<uint8_t> lastNote{255};
    TList<MIDIParameterRow*> rows;
    VirtualControllerRoster* virtualControllers;

private:
    void PublishSource(uint8_t source);
    // After a timed refresh: stops the timer when no row is left and nothing is retired.
    void StopRefreshWhenIdle();

    PLock listLock_;
    std::mutex rowMutex_;
    std::atomic<int32_t> rowCount_{0};
    std::recursive_mutex publishLock_;
    std::unique_ptr<JobQueue<uint32_t>> jobs_;
    // Starting and stopping decide and queue their timer command under this lock, so the
    // commands reach the timer in the order of the decisions.
    std::mutex refreshMutex_;
    TimerManager* timer_ = nullptr;
    timer_data* refreshTimer_ = nullptr;
    bool refreshing_ = false;
};
