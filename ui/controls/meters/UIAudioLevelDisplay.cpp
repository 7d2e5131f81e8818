#include "ui/controls/meters/UIAudioLevelDisplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/strings/PString.h"
#include "base/threads/AtomicDecay.h"
#include "base/threads/WorkerThread.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/meters/UIAudioPeakView.h"

namespace {

constexpr float kFloorDB = -100;
// The same floor as an amplitude. A peak that decays below it becomes 0: nothing below it
// is ever drawn, and multiplying alone would stop short of 0 (at the smallest subnormal
// values), so that an idle meter would repaint for ever.
constexpr float kFloorAmplitude = 1e-5f;

float AmplitudeToDB(float amplitude) {
    if (!(amplitude > 0)) return kFloorDB;
    return std::max(20.0f * std::log10(amplitude), kFloorDB);
}

float Load(const std::atomic<float>* value) {
    return value != nullptr ? value->load(std::memory_order_relaxed) : 0.0f;
}

}  // namespace

UIAudioLevelDisplay::UIAudioLevelDisplay(float minimumDB, float maximumDB)
    : UIElement(PRect(0, 0, 1, 1), nullptr,
                UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_SHOW_HELP_TEXT | UI_WILL_DRAW, 1, UI_UNBOUNDED,
                1, UI_UNBOUNDED, 0, 0),
      minimumDB_(minimumDB),
      maximumDB_(maximumDB) {}

UIAudioLevelDisplay::~UIAudioLevelDisplay() {
    if (worker_ == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The round in progress never waits for a window, so this returns at once.
    worker_->StopAndWait();
}

void UIAudioLevelDisplay::StartWorker() {
    worker_ = std::make_unique<WorkerThread>(
        [this](WorkerThread::WorkerThreadToken*) {
            RepaintRound();
            std::unique_lock<std::mutex> hold(wakeMutex_);
            wake_.wait_for(hold, std::chrono::microseconds(kRepaintMicroseconds),
                           [this] { return stopping_; });
            return !stopping_;
        },
        "audiolevel", true);
}

UIAudioLevelDisplay::Round UIAudioLevelDisplay::RepaintRound() {
    std::lock_guard<std::mutex> hold(windowMutex_);
    if (window_ == nullptr) return Round::kDetached;
    // Silence drawn and silence still: nothing to draw. A peak the renderer raised since
    // wakes the meter by itself, whatever else draws.
    if (IsSilent() && Load(leftPeak) == 0 && Load(rightPeak) == 0) return Round::kSilent;
    // Never waits: a busy window (a drawing, a press, a closing) skips this round.
    if (window_->WindowMutex().TryOnce() != UIWindowLock::Attempt::kTaken) return Round::kBusy;
    Invalidate(false);
    window_->UnlockWindow();
    return Round::kRepainted;
}

void UIAudioLevelDisplay::SetWindow(UIWindowBase* window) {
    std::lock_guard<std::mutex> hold(windowMutex_);
    window_ = window;
}

void UIAudioLevelDisplay::WindowAttached(UIWindowBase* window) {
    UIElement::WindowAttached(window);
    SetWindow(window);
}

void UIAudioLevelDisplay::WindowDetached() {
    SetWindow(nullptr);
    UIElement::WindowDetached();
}

void UIAudioLevelDisplay::Render(PBufferWindow* buffer) {
    if (worker_ == nullptr) StartWorker();
    if (leftPeak == nullptr) return;
    const float left = Load(leftPeak), right = Load(rightPeak);
    silent_.store(left == 0 && right == 0, std::memory_order_relaxed);
    const bool clipped = clipFlag != nullptr && clipFlag->load(std::memory_order_relaxed);
    DrawLevelBar(buffer, Frame(), minimumDB_, maximumDB_, left, right, clipped);
    // From what was drawn: a peak the renderer raised since stays for the next drawing.
    DecayAtomicFrom(*leftPeak, left, kDecay, kFloorAmplitude);
    if (rightPeak != nullptr) DecayAtomicFrom(*rightPeak, right, kDecay, kFloorAmplitude);
}

void UIAudioLevelDisplay::MouseDown(PPoint, int buttons, int, int) {
    if (buttons == 1) {
        if (clipFlag != nullptr) clipFlag->store(false, std::memory_order_relaxed);
        if (leftMaximum != nullptr) leftMaximum->store(0, std::memory_order_relaxed);
        if (rightMaximum != nullptr) rightMaximum->store(0, std::memory_order_relaxed);
        Invalidate(false);
        return;
    }
    wide_ = !wide_;
    RequestLayout(0, PPoint());
    Invalidate(false);
}

void UIAudioLevelDisplay::ComputeOwnSize() {
    const float h = PFontEngine::HasInstance() ? PFontEngine::Instance()->LineHeight() : 0;
    const float w = (wide_ ? 6 : 2) * h;
    SetPreferredSize(w, h);
    SetCurrentLimits(w, w, h, h);
    ApplyLayoutRules();
}

void UIAudioLevelDisplay::UpdateHelpText(PPoint) {
    if (clipFlag == nullptr) return;
    if (!clipFlag->load(std::memory_order_relaxed)) {
        SetHelpText("No clipping");
        return;
    }
    const float loudest = std::max(Load(leftMaximum), Load(rightMaximum));
    SetHelpTextString(
        PString::Format("Clipping!\nDecrease volume by %.1f dB!", AmplitudeToDB(loudest)));
}
