#pragma once
// UIPartialViewer: the live, read-only spectrum of a Partial Viewer module. Every partial
// that reached the scope in its last snapshot is a vertical line at its frequency, as high
// as its amplitude, in the colour of the voice that played it. The viewer follows its
// frequency ruler through FrequencyScaleTarget and takes no pointer input.
//
// A worker thread ("PartialScope", started by the first draw) asks the scope for a
// snapshot, waits for the render thread to deliver it, copies it into the viewer and asks
// for a redraw, at most about every 30 ms. Drawing reads only that copy, never the scope's
// points: a redraw for any other reason (exposure, layout) may come while the render
// thread fills the next snapshot. The copy is guarded by a small lock of the viewer's own
// (innermost; the worker never holds the window lock, which the window's owner rule may
// refuse it), and the worker reaches the viewer only through a shared link that the
// viewer's destructor cuts under the link's lock. To ask for a redraw the worker reads the
// window and the area of the last draw, which drawing records under the frame lock, and
// invalidates through the window's thread-safe path: never the element's own frame or window,
// which the window's threads change under the window lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/containers/TArray.h"
#include "editor/curves/scale/FrequencyScaleKind.h"
#include "engine/processors/routing/PartialScope.h"
#include "ui/core/element/UIElement.h"

class PTextLayout;
class UIWindowBase;
class PThread;
struct ScopeLink;

class UIPartialViewer : public UIElement, public FrequencyScaleTarget {
public:
    // The voice colours: index 0 is the theme's "Partial In Partial Viewer".
    static constexpr int32_t kPaletteSize = 7;
    static constexpr uint32_t kVoiceColors[kPaletteSize] = {
        0xFF00FF00, 0xFF009FFF, 0xFFFF7C7C, 0xFFF6FF1F, 0xFF00F6FF, 0xFFD49BFF, 0xFFFFD37C};
    // Elements lower than this show no amplitude scale.
    static constexpr float kScaleMinHeight = 60;
    static constexpr float kMaxAmplitudeScale = 10000;
    // The worker's pause between rounds.
    static constexpr int64_t kRoundMicroseconds = 30000;
    static constexpr int32_t kWorkerPriority = 10;

    // The scope is required and not owned; it must outlive the viewer.
    explicit UIPartialViewer(PartialScope* scope);
    ~UIPartialViewer() override;
    UIPartialViewer(const UIPartialViewer&) = delete;
    UIPartialViewer& operator=(const UIPartialViewer&) = delete;

    // Shows another scope from the whole axis, whose maximum becomes half its sound's rate.
    void SetPartialScope(PartialScope* scope);
    // The maximum the panel gives the ruler: the set one, else the scope's largest captured
    // frequency (at least 20, cached), else 1.
    float GetAxisMaximum();

    void SetVisibleLow(float low) override;
    void SetVisibleHigh(float high) override;
    void SetVisibleRange(float low, float high, bool immediate) override;
    void SetScaleKind(FrequencyScaleKind kind) override;
    void SetValueRange(float min, float max) override;
    float GetValueMaximum() override { return maximum_; }

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint, int, int, int) override {}
    void MouseUp(PPoint) override {}
    void MouseMoved(PPoint, UITransitMode, PMessage*) override {}
    void MouseWheel(PPoint, float, int) override {}
    void UpdateHelpText(PPoint where) override;
    void WindowDetached() override;

    // The value at a fraction of the full axis, and the pixel offset from the left edge of
    // a value, as the ruler maps them.
    float FractionToValue(float fraction);
    float ValueToX(float value);

    // A completed snapshot to draw from now on, copied: what the worker does with each one
    // the scope delivers. Owners with a snapshot of their own may hand it in directly.
    void TakeFrame(const TArray<ScopePoint>& points, float maxAmplitude, float maxFrequency);

    // For owners and tests.
    FrequencyScaleKind ScaleKind() const { return kind_; }
    float AmplitudeScale() const { return amplitudeScale_; }
    bool HasWorker() const { return link_ != nullptr; }
    // Snapshots copied so far (taken under the frame lock).
    int64_t FramesReceived();
    // The number of records in the copy that drawing reads.
    int32_t FramePointCount();
    // Workers still running and links not yet freed, in the whole process: a closed viewer's
    // worker ends within one round and the last of the two owners frees their link.
    static int32_t LiveWorkers();
    static int32_t LiveLinks();

private:
    friend struct ScopeLink;
    static uint32_t WorkerLoop(void* argument);
    void StartWorker();
    void CutLink();
    // The worker's request for a redraw of the area last drawn, if the viewer is in a window.
    void RequestRedraw();
    // With the frame lock held.
    void DrawFrame(PBufferWindow* buffer, PRect frame);
    void UpdateAmplitudeScale(float maxAmplitude);
    float AmplitudeScaleFor(float maxAmplitude) const;

    PartialScope* scope_ = nullptr;
    ScopeLink* link_ = nullptr;
    std::unique_ptr<PThread> worker_;
    float maximum_ = 0;
    float cachedMaximum_ = 0;
    FrequencyScaleKind kind_ = FS_LINEAR;
    float low_ = 0;
    float high_ = 1;
    float amplitudeScale_ = 1;
    float scaledHeight_ = 0;
    std::unique_ptr<PTextLayout> label_;

    // The last completed snapshot, as drawing reads it.
    std::mutex frameLock_;
    TArray<ScopePoint> frame_;
    float frameMaxAmplitude_ = 0;
    // Also read by GetAxisMaximum, which drawing calls with the frame lock held.
    std::atomic<float> frameMaxFrequency_{0};
    int64_t framesReceived_ = 0;
    // Where the last draw went: what the worker invalidates. Null once out of the window.
    UIWindowBase* drawnWindow_ = nullptr;
    PRect drawnFrame_;
};
