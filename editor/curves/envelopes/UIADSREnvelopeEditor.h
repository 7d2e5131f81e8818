#pragma once
// UIADSREnvelopeEditor: the graphic part of an ADSR envelope's panel. It draws the
// envelope, one value per pixel column, and offers six handles, a point and a curvature
// handle per stage; dragging a handle, or turning the wheel after pressing one, writes the
// processor's parameters while it plays. In live mode it shows, without handles, the
// envelope as it applies to the last played note.
//
// Roster events arrive on the roster's thread: they mark the values stale and ask for a
// redraw of the area last drawn, in the window it was drawn in, which drawing records under
// a small lock of the editor's own; they never read the element's frame or window, which the
// window's threads change under the window lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/strings/PString.h"
#include "editor/curves/envelopes/UIGenericCurveRenderer.h"

class ADSREnvelopeProcessor;
class MIDIParameterRoster;
class UIWindowBase;

class UIADSREnvelopeEditor : public UIGenericCurveRenderer {
public:
    // The handle being edited.
    enum EditingMode : int32_t {
        kNone = 0,
        kAttackPoint = 1,
        kAttackCurvature = 2,
        kDecayPoint = 3,  // decay time and sustain level
        kDecayCurvature = 4,
        kReleasePoint = 5,  // release time and sustain level
        kReleaseCurvature = 6,
    };
    static constexpr float kGrabRadius = 5;
    // The preview keeps this many columns of sustain between decay and release.
    static constexpr int32_t kSustainColumns = 12;
    // The shortest envelope the preview stretches over its width, and the length each of
    // its three timed stages is given at least, so that together they span it: with all
    // times 0 the stages share the width.
    static constexpr float kShortestPreviewMs = 0.1f;
    static constexpr float kShortestStageMs = kShortestPreviewMs / 3;

    // Subscribes to the roster of the processor's sound when it has one.
    explicit UIADSREnvelopeEditor(ADSREnvelopeProcessor* processor);
    ~UIADSREnvelopeEditor() override;

    // From any thread: the values are stale, and the area last drawn is redrawn through the
    // window's own small lock (never the window lock), so that a thread the window waits
    // for may call it.
    void RequestRebuild();
    // The panel's live state; with redraw, recomputes and redraws.
    void SetPowerState(bool live, bool redraw);
    bool IsLive() const { return live_; }

    // Handle positions in window coordinates (1-6), and the first handle within the grab
    // radius of a point (0 for none).
    PPoint HandlePosition(int32_t handle) const;
    int32_t HandleAt(PPoint where) const;
    // Where the handle is drawn: its square around the position, moved (not shrunk) to lie
    // inside the frame, so that a handle at level 0 or at the left edge shows whole.
    PRect HandleBox(int32_t handle) const;
    float HandleSide() const { return 2 * handleRadius_; }
    int32_t ActiveHandle() const { return activeHandle_; }
    int32_t HoveredHandle() const;
    // The read-out text for a handle with the current values.
    PString ReadoutText(int32_t handle) const;
    // Set by roster events from any thread; the next Render recomputes.
    bool RebuildPending() const { return rebuild_.load(); }
    int32_t AttackEnd() const { return attackEnd_; }
    int32_t DecayEnd() const { return decayEnd_; }
    int32_t ReleaseStart() const { return releaseStart_; }

    void Render(PBufferWindow* buffer) override;
    void RebuildValues(float width) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseUp(PPoint) override {}
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void MouseWheel(PPoint where, float delta, int modifiers) override;
    void WindowDetached() override;

    // Called with the active handle after every change; set by the panel.
    std::function<void(EditingMode)> onEditingMode;

private:
    // Too small to map pixels to times and levels.
    bool TooSmall() const;
    void Changed();
    void SetCursorKind(int32_t kind);

    ADSREnvelopeProcessor* processor_;
    std::atomic<bool> rebuild_{true};
    int32_t attackEnd_ = 0, decayEnd_ = 0, releaseStart_ = 0;
    float attackEndX_ = 0, decayEndX_ = 0, releaseStartX_ = 0;
    float attackLevel_ = 0, attackMidLevel_ = 0, decayLevel_ = 0, decayMidLevel_ = 0,
          releaseLevel_ = 0, releaseMidLevel_ = 0;
    uint8_t hovered_[6] = {};
    int32_t cursorKind_ = -1;
    int32_t activeHandle_ = kNone;
    bool live_ = false;
    float handleRadius_ = 3;
    MIDIParameterRoster* roster_ = nullptr;
    // Where the last draw went, for roster events; the window is null once out of it.
    std::mutex drawnLock_;
    UIWindowBase* drawnWindow_ = nullptr;
    PRect drawnFrame_;
};
