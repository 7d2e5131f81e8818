#pragma once
// UIAudioLevelDisplay: the output level meter. Two thin bars (left above, right below) on
// black, green to yellow to red by level over [minimumDB, maximumDB], and a red strip at
// the right end while the output has clipped; its help says by how much to lower the
// volume. It measures nothing itself: it draws the peaks the engine's renderer raises,
// then lowers them (x 0.85) from the values it drew, so that a peak raised meanwhile is
// kept for the next drawing. A left click clears the clip flag and the maxima; another
// button makes the meter wide or narrow again.
//
// The owner points the five values at the engine's level fields before the meter is shown
// (the toolkit does not know the engine: they are plain atomics) and keeps them alive as
// long as the meter. A worker thread ("audiolevel") repaints the meter every 50 ms while
// there is signal; once it has drawn silence its rounds draw nothing until a peak rises
// again, so an idle meter costs no drawing and wakes by itself when sound comes. It only
// ever tries the window lock and skips the round when the lock is busy; the destructor
// stops it and waits for it, so no round outlives the meter.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ui/core/element/UIElement.h"

class WorkerThread;

class UIAudioLevelDisplay : public UIElement {
public:
    static constexpr float kDecay = 0.85f;
    static constexpr int64_t kRepaintMicroseconds = 50000;

    UIAudioLevelDisplay(float minimumDB, float maximumDB);
    ~UIAudioLevelDisplay() override;
    UIAudioLevelDisplay(const UIAudioLevelDisplay&) = delete;
    UIAudioLevelDisplay& operator=(const UIAudioLevelDisplay&) = delete;

    // Linear, 1.0 = full scale. The peaks fall after each drawing; the maxima hold until
    // a left click. Null until the owner sets them: without leftPeak nothing is drawn.
    std::atomic<float>* leftPeak = nullptr;
    std::atomic<float>* rightPeak = nullptr;
    std::atomic<float>* leftMaximum = nullptr;
    std::atomic<float>* rightMaximum = nullptr;
    // Without it the help text is the owner's.
    std::atomic<bool>* clipFlag = nullptr;

    float MinimumDB() const { return minimumDB_; }
    float MaximumDB() const { return maximumDB_; }
    bool IsWide() const { return wide_; }
    // Both peaks were exactly 0 at the last drawing: the worker's rounds draw nothing
    // while they stay 0, and repaint again once the renderer raises one.
    bool IsSilent() const { return silent_.load(std::memory_order_relaxed); }
    bool WorkerStarted() const { return worker_ != nullptr; }

    // One round of the worker. Tests run it themselves instead of waiting for the thread.
    enum class Round { kRepainted, kSilent, kBusy, kDetached };
    Round RepaintRound();

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void ComputeOwnSize() override;
    void UpdateHelpText(PPoint where) override;
    void WindowAttached(UIWindowBase* window) override;
    void WindowDetached() override;

private:
    void StartWorker();
    void SetWindow(UIWindowBase* window);

    const float minimumDB_, maximumDB_;
    bool wide_ = false;
    std::atomic<bool> silent_{false};
    // The window the worker tries; written on attach and detach under windowMutex_, which
    // the worker holds for its whole round, so a round never reaches a window that let go
    // of the meter.
    std::mutex windowMutex_;
    UIWindowBase* window_ = nullptr;
    // The worker's pause, cut short by the destructor.
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::unique_ptr<WorkerThread> worker_;
};
