#pragma once
// OrvexPlugin: one instance of the LV2 instrument over its OrvexPluginUnit. The host's
// run call follows the control ports ("Gain", "Macro 1" to "Macro 10"), renders the engine
// in mono into the left output and copies it to the right one. The block renders in parts
// cut at its events' frames, each event (MIDI, the host's tempo) handed to the engine
// between two parts: the engine applies what a message queued at the first frame of the
// next part, so notes, note-offs and controllers all take effect at their frames, for any
// block size, through the same MIDI entry as the standalone's. The state extension stores
// the unit's state as one chunk ('Vorl', length, state).
//
// Threads: construction, activation, state and destruction on the host's instantiation
// and main threads; Run on its audio thread, where nothing is allocated and no lock is
// taken but the engine's own. Notes that may switch the editor's panels into live mode
// leave a request (an atomic) that the editor's idle call on the host's user-interface
// thread takes.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <vector>

class OrvexPluginUnit;
class PApplication;

class OrvexPlugin {
public:
    enum Port : uint32_t {
        kPortEvents = 0,
        kPortLeft = 1,
        kPortRight = 2,
        kPortGain = 3,
        kPortFirstMacro = 4,
        kPortCount = 14
    };
    static constexpr int32_t kMacroCount = 10;
    static constexpr float kDefaultGain = 100.0f;
    static constexpr float kDefaultTempo = 120.0f;

    // Live-mode requests the audio thread leaves for the editor's idle call.
    static constexpr uint32_t kLiveNoteOn = 1;
    static constexpr uint32_t kLiveNoteOff = 2;
    // A controller change (the sustain pedal, all notes off): what sounds may change.
    static constexpr uint32_t kLiveController = 4;

    // Null map: the host lacks the required urid:map (instantiate then fails).
    OrvexPlugin(double sampleRate, const LV2_URID_Map* map);
    OrvexPlugin(const OrvexPlugin&) = delete;
    OrvexPlugin& operator=(const OrvexPlugin&) = delete;
    ~OrvexPlugin();

    void Connect(uint32_t port, void* data);
    // The host's rate reaches the engine and held notes are released. The tempo is 120
    // from the start, then the one a state brings, the editor sets or the host sends anew.
    void Activate();
    void Run(uint32_t frames);

    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
    // Refused chunks change nothing and answer an error; the instance plays on. An instance
    // without a unit keeps the chunk and saves it back as it came.
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // Null when SDL failed to start.
    OrvexPluginUnit* Unit() const { return unit_; }
    PApplication* Application() const { return application_; }
    uint64_t FramesRendered() const { return frames_; }
    // For the editor's idle call: the requests since the last take, and the note-on word
    // the last note-on request came with.
    uint32_t TakeLiveRequests() { return liveRequests_.exchange(0); }
    uint32_t LastNoteOnWord() const { return lastNoteOn_.load(); }
    // One editor per instance: true when it was free (and is now taken).
    bool TakeEditorSlot() { return !editorOpen_.exchange(true); }
    void FreeEditorSlot() { editorOpen_.store(false); }

private:
    struct URIDs {
        LV2_URID atomBlank = 0, atomObject = 0, atomFloat = 0, atomDouble = 0, atomInt = 0,
                 atomLong = 0, atomChunk = 0, atomBeatTime = 0, midiEvent = 0, timePosition = 0,
                 timeBeatsPerMinute = 0, stateChunk = 0;
    };

    // The block's events in order: MIDI goes to the engine with its frame, which applies
    // it there; a tempo takes effect once the frames before it have been rendered.
    void HandleEvents(uint32_t frames);
    // Renders the frames from rendered_ up to frame (not included) into the left output.
    void RenderUpTo(uint32_t frame);
    // The frame of the block (0 to frames) at which an event of this time takes effect.
    uint32_t EventFrame(int64_t time, uint32_t frames) const;
    // A new tempo of the host reaches the engine.
    void ApplyHostTempo();
    // The message to the engine, to take effect at this frame of the block.
    void HandleMIDI(const uint8_t* bytes, uint32_t size, uint32_t frame);
    // A time:Position object's body (after its atom header).
    void HandlePosition(const uint8_t* body, uint32_t size);
    void ApplyControls();
    float ControlValue(uint32_t port, float fallback) const;

    OrvexPluginUnit* unit_ = nullptr;
    PApplication* application_ = nullptr;
    bool holdsVideo_ = false;
    int32_t sampleRate_;
    URIDs uris_;
    const LV2_Atom_Sequence* events_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;
    const float* controls_[kPortCount - kPortGain] = {};
    float appliedMacros_[kMacroCount];
    // The last tempo the host sent (0: none yet), and whether the engine has yet to take it.
    float hostTempo_ = 0.0f;
    bool hostTempoChanged_ = false;
    uint64_t frames_ = 0;
    // Frames of the current block rendered so far, and the frame of its last event.
    uint32_t rendered_ = 0;
    uint32_t lastEventFrame_ = 0;
    std::atomic<uint32_t> liveRequests_{0};
    std::atomic<uint32_t> lastNoteOn_{0};
    std::atomic<bool> editorOpen_{false};
    // Without a unit: the last chunk restored, stored back unchanged.
    std::vector<uint8_t> keptChunk_;
};
