#include "engine/control/MIDIParameterRoster.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/threads/ScopedPLock.h"
#include "base/threads/SnapshotReaders.h"
#include "base/threads/TimerManager.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRow.h"
#include "engine/control/VirtualControllerRoster.h"

namespace {

// Parameters of auxiliary channels (16 and up) are the editors' own previews.
bool IsOutsideAuxiliaryChannels(const MIDIParameter* parameter) {
    return parameter->GetMIDIChannel() < 16;
}

uint32_t KeyOf(const MIDIControllerInfo& info) {
    if (info.source == kSourceAutomation) {
        return MIDIParameterRoster::kVirtualControllerKeyBase + info.controllerId;
    }
    return info.source;
}

// A retired snapshot waits for its readers: the refresh frees it once they have gone.
void WakeRoster(void* roster) {
    static_cast<MIDIParameterRoster*>(roster)->WakeRefresh();
}

}  // namespace

MIDIParameterRoster::MIDIParameterRoster(VirtualControllerRoster* controllers)
    : virtualControllers(controllers) {
    jobs_ = std::make_unique<JobQueue<uint32_t>>("midiccproc", kJobStopTimeout, false, true);
    jobs_->SetHandler([this](const uint32_t& word) { return ProcessControllerEvent(word); });
    // Room for a burst of events before the MIDI thread has to grow the queue.
    jobs_->GetState()->jobs.Reserve(256);
    // The MIDI thread may be a host's audio thread, which must not start the worker.
    jobs_->Start();
    timer_ = new TimerManager(true);
    // Added stopped: the add and the disable are applied together, before it could run.
    refreshTimer_ = timer_->AddTimer(
        [this](int32_t) {
            RefreshTimer();
            StopRefreshWhenIdle();
            return true;
        },
        0, kRefreshInterval, kRefreshInterval, 0, false);
    timer_->DisableTimer(refreshTimer_);
    snapshots::WatchWaiting(&WakeRoster, this);
}

MIDIParameterRoster::~MIDIParameterRoster() {
    snapshots::UnwatchWaiting(&WakeRoster, this);
    DeleteTimer();
    Unsubscribe(nullptr);
    {
        ScopedPLock hold(listLock_);
        parameters.MakeEmpty();
    }
    ClearParameterRows();
    jobs_.reset();
}

void MIDIParameterRoster::DeleteTimer() {
    TimerManager* timer = nullptr;
    {
        std::lock_guard<std::mutex> lock(refreshMutex_);
        std::swap(timer, timer_);
        refreshing_ = false;
    }
    // Outside the lock: a refresh under way takes it before it ends.
    delete timer;
}

void MIDIParameterRoster::WakeRefresh() {
    std::lock_guard<std::mutex> lock(refreshMutex_);
    if (timer_ == nullptr || refreshing_) return;
    refreshing_ = true;
    timer_->RestartTimer(refreshTimer_);
}

bool MIDIParameterRoster::IsRefreshing() {
    std::lock_guard<std::mutex> lock(refreshMutex_);
    return refreshing_;
}

void MIDIParameterRoster::StopRefreshWhenIdle() {
    std::lock_guard<std::mutex> lock(refreshMutex_);
    if (timer_ == nullptr || rowCount_.load() > 0 || snapshots::CountRetired() > 0) return;
    refreshing_ = false;
    timer_->DisableTimer(refreshTimer_);
}

void MIDIParameterRoster::Clear() {
    {
        ScopedPLock hold(listLock_);
        parameters.MakeEmpty();
    }
    ClearParameterRows();
}

void MIDIParameterRoster::AddParameter(MIDIParameter* parameter) {
    if (parameter == nullptr) return;
    ScopedPLock hold(listLock_);
    if (parameters.IndexOf(parameter) < 0) parameters.AddItem(parameter);
}

void MIDIParameterRoster::RemoveParameter(MIDIParameter* parameter) {
    if (parameter == nullptr) return;
    ScopedPLock hold(listLock_);
    parameters.RemoveItem(parameter);
    if (virtualControllers != nullptr) virtualControllers->RemoveLocalVCCFor(parameter);
}

bool MIDIParameterRoster::HasParameter(MIDIParameter* parameter) {
    ScopedPLock hold(listLock_);
    return parameters.IndexOf(parameter) >= 0;
}

int32_t MIDIParameterRoster::CountParameters() {
    ScopedPLock hold(listLock_);
    return parameters.CountItems();
}

uint32_t MIDIParameterRoster::PackControllerEvent(uint8_t source, uint8_t channel, uint8_t note) {
    return uint32_t{source} | uint32_t{channel} << 8 | uint32_t{note} << 16;
}

void MIDIParameterRoster::QueueControllerEvent(uint8_t source, uint8_t channel, uint8_t note) {
    jobs_->AddJob(PackControllerEvent(source, channel, note));
}

bool MIDIParameterRoster::ProcessControllerEvent(uint32_t word) {
    auto source = static_cast<uint8_t>(word & 0xFF);
    ScopedPLock hold(listLock_);
    // Every note-on sets the last note, whether or not a parameter listens to velocity.
    if (source == kSourceNoteOnVelocity) {
        lastNote.store(static_cast<uint8_t>((word >> 16) & 0xFF), std::memory_order_relaxed);
    }
    // By index: a subscriber may change the list while it is told.
    for (int32_t i = 0; i < parameters.CountItems(); ++i) {
        MIDIParameter* parameter = parameters.ItemAt(i);
        if (parameter != nullptr && parameter->HasControllerOfSource(source)) {
            PublishSource(source);
        }
    }
    return true;
}

void MIDIParameterRoster::PublishSource(uint8_t source) {
    std::lock_guard<std::recursive_mutex> lock(publishLock_);
    Publisher::Publish(kControllerEventBits, source, nullptr, source);
}

void MIDIParameterRoster::GetParametersSortedByController(TList<MIDICCAndParameter*>& list) {
    list.MakeEmpty();
    std::vector<std::pair<uint32_t, MIDICCAndParameter*>> items;
    {
        ScopedPLock hold(listLock_);
        for (MIDIParameter* parameter : parameters) {
            if (parameter == nullptr || !IsOutsideAuxiliaryChannels(parameter)) continue;
            PString label = parameter->GetOwnerLabel();
            ScopedPLock own(parameter->Lock());
            for (int32_t i = 0; i < parameter->controllers.Count(); ++i) {
                MIDIControllerInfo& info = parameter->controllers[i];
                auto* item = new MIDICCAndParameter();
                item->assignment = &info;
                item->parameter = parameter;
                item->index = i;
                item->source = info.source;
                item->controllerId = info.controllerId;
                item->ownerLabel = label;
                items.emplace_back(KeyOf(info), item);
            }
        }
    }
    // By source, the controllers of source 254 by id so that each one forms one group,
    // then by owner.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second->ownerLabel < b.second->ownerLabel;
    });
    for (const auto& item : items) list.AddItem(item.second);
}

void MIDIParameterRoster::GetParametersSortedByProcessor(TList<MIDIParameter*>& list) {
    list.MakeEmpty();
    std::vector<std::pair<PString, MIDIParameter*>> items;
    {
        ScopedPLock hold(listLock_);
        for (MIDIParameter* parameter : parameters) {
            if (parameter == nullptr || !IsOutsideAuxiliaryChannels(parameter)) continue;
            items.emplace_back(parameter->GetOwnerLabel(), parameter);
        }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& item : items) list.AddItem(item.second);
}

void MIDIParameterRoster::ReassignController(uint16_t oldKey, uint16_t newKey) {
    ScopedPLock hold(listLock_);
    for (MIDIParameter* parameter : parameters) {
        if (parameter == nullptr) continue;
        ScopedPLock own(parameter->Lock());
        for (MIDIControllerInfo& info : parameter->controllers) {
            if (KeyOf(info) != oldKey) continue;
            if (newKey >= kVirtualControllerKeyBase) {
                info.source = kSourceAutomation;
                info.controllerId = newKey - kVirtualControllerKeyBase;
            } else {
                info.source = static_cast<uint8_t>(newKey);
                if (info.source != kSourceAutomation) info.controllerId = 0;
            }
        }
        parameter->PublishControllers();
    }
}

void MIDIParameterRoster::AddParameterRow(MIDIParameterRow* row) {
    if (row == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(rowMutex_);
        if (rows.IndexOf(row) < 0) rows.AddItem(row);
        rowCount_.store(rows.CountItems());
    }
    WakeRefresh();
}

void MIDIParameterRoster::RemoveParameterRow(MIDIParameterRow* row) {
    std::lock_guard<std::mutex> lock(rowMutex_);
    rows.RemoveItem(row);
    rowCount_.store(rows.CountItems());
}

void MIDIParameterRoster::ClearParameterRows() {
    std::lock_guard<std::mutex> lock(rowMutex_);
    rows.MakeEmpty();
    rowCount_.store(0);
}

bool MIDIParameterRoster::RefreshTimer() {
    // Snapshots retired by the last edits are freed here once no render pass holds them,
    // rather than waiting for the next edit.
    snapshots::Reclaim();
    TArray<const void*> windows;
    {
        std::lock_guard<std::mutex> lock(rowMutex_);
        for (MIDIParameterRow* row : rows) {
            const void* window = row->GetRowWindow();
            if (window == nullptr) continue;
            if (std::find(windows.begin(), windows.end(), window) == windows.end()) {
                windows.AddItem(window);
            }
        }
    }
    RefreshAutomationRows(windows);
    return true;
}

void MIDIParameterRoster::RefreshAutomationRows(const TArray<const void*>& windows) {
    for (const void* window : windows) {
        // The window is reached through one of its rows while the row mutex keeps that row
        // registered, so a window that closed meanwhile is never touched. Its lock is only
        // tried: a window thread may hold it while it waits for the row mutex.
        std::lock_guard<std::mutex> lock(rowMutex_);
        MIDIParameterRow* anchor = nullptr;
        for (MIDIParameterRow* row : rows) {
            if (row->GetRowWindow() == window) {
                anchor = row;
                break;
            }
        }
        if (anchor == nullptr) continue;
        RowWindowLock windowLock = anchor->TryLockRowWindow();
        if (windowLock == RowWindowLock::kBusy) continue;
        // Whether a row is shown is the window's tree state, readable only under its lock.
        // A window reserved for another thread gets every automated row marked instead: a
        // hidden row only redraws later than it had to.
        const bool locked = windowLock == RowWindowLock::kLocked;
        for (MIDIParameterRow* row : rows) {
            if (row->GetRowWindow() != window || (locked && !row->IsRowShown())) continue;
            MIDIParameter* parameter = row->GetRowParameter();
            if (parameter != nullptr && parameter->HasAutomation()) row->InvalidateRowValue();
        }
        if (windowLock == RowWindowLock::kLocked) anchor->UnlockRowWindow();
    }
}

void MIDIParameterRoster::Subscribe(void* subscriber, uint32_t mask, PublisherCallback callback) {
    std::lock_guard<std::recursive_mutex> lock(publishLock_);
    Publisher::Subscribe(subscriber, mask, std::move(callback));
}

void MIDIParameterRoster::Subscribe(void* subscriber, uint32_t mask, int32_t filter,
                                    PublisherCallback callback) {
    std::lock_guard<std::recursive_mutex> lock(publishLock_);
    Publisher::Subscribe(subscriber, mask, filter, std::move(callback));
}

void MIDIParameterRoster::Unsubscribe(void* subscriber) {
    std::lock_guard<std::recursive_mutex> lock(publishLock_);
    Publisher::Unsubscribe(subscriber);
}

int32_t MIDIParameterRoster::CountSubscriptions() {
    std::lock_guard<std::recursive_mutex> lock(publishLock_);
    return Publisher::CountSubscriptions();
}
