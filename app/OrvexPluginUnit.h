#pragma once
// OrvexPluginUnit: the instrument as a plug-in sees it: one per plug-in instance, owning
// the engine and saving and restoring the instance's state as one blob. The plug-in
// drives the engine through it (sample rate, tempo) and reaches the engine directly for
// rendering and MIDI. Audio and MIDI come from the host; the unit opens no devices.
//
// State blob: the engine's 'SMgr' chunk, then the current preset's record. Without an
// editor the record is kept as the bytes that followed the chunk in the last loaded blob
// and written back unchanged. The blob is outside data (a host hands back whatever it
// stored): a load is bounded, a refused blob leaves the engine playing what it had, and
// after any load every channel has a sound. Saves, loads and the editor side's changes
// may come on different threads: they take one lock in turn.

#include <cstdint>
#include <functional>
#include <mutex>

#include "base/attributes/Context.h"
#include "base/chunks/PBuffer.h"

class PMessage;
class SoundManager;
class SoundPreviewManager;

class OrvexPluginUnit : public Context {
public:
    // Longest blob a load accepts; a host's chunk beyond it is refused unread.
    static constexpr int32_t kMaxStateBytes = 64 * 1024 * 1024;
    static constexpr float kDefaultWindowWidth = 1200.0f;
    static constexpr float kDefaultWindowHeight = 800.0f;
    static constexpr float kDefaultWindowX = 80.0f;
    static constexpr float kDefaultWindowY = 80.0f;

    // The context "plugin" over the application's settings message (the caller's, which
    // must outlive the unit; null for none), whose window values it reads now and writes
    // back when it goes. Without SSE3 the unit says so once and stays without an engine.
    explicit OrvexPluginUnit(PMessage* settings = nullptr);
    OrvexPluginUnit(const OrvexPluginUnit&) = delete;
    OrvexPluginUnit& operator=(const OrvexPluginUnit&) = delete;
    ~OrvexPluginUnit() override;

    // Appends the state blob; nothing without an engine.
    void Flatten(PBuffer& buffer) override;
    // 0 when the engine's chunk was read; -1 without an engine, for a blob above
    // kMaxStateBytes, or when the chunk is refused (the engine keeps what it had).
    int32_t Unflatten(PBuffer& buffer) override;

    void SetSampleRate(int32_t rate);
    // The engine's tempo and its controllers' tempo.
    void SetTempo(float beatsPerMinute);
    // A host that wants no threads but its own gets every voice rendered on its audio
    // thread; allowed again, the engine renders on "render_threads" threads.
    void SetExtraThreadsAllowed(bool allowed);

    // The editor side while the plug-in's editor is open (this layer knows no editor): it
    // writes the editor's preset record after the engine's chunk, empties what shows the
    // sound before a state replaces it, and takes the loaded state's record (true) or
    // nothing (false: refused, the sound as it was). Empty members: the kept record is
    // written and a loaded one kept.
    struct EditorSide {
        std::function<void(PBuffer& buffer)> writeRecord;
        std::function<void()> willLoad;
        std::function<void(bool accepted, PBuffer& record)> loaded;
    };
    void SetEditorSide(EditorSide side);
    // The editor goes: its side writes the record the state keeps from now on, and is
    // dropped, in one step that no save or load on another thread comes between.
    void EndEditorSide();

    SoundManager* Engine() const { return engine_; }
    // Made at the first request, beside the engine; null without an engine.
    SoundPreviewManager* Preview();
    bool HasStoredRecord() const { return hasRecord_; }
    // Bytes 0 to position. Only while no other thread saves or loads; else CopyStoredRecord.
    const PBuffer& StoredRecord() const { return record_; }
    // The stored record into copy (bytes 0 to position); false when there is none.
    bool CopyStoredRecord(PBuffer& copy);

    // The editor window's last frame, shared by key with the standalone program's.
    float lastWindowWidth = kDefaultWindowWidth;
    float lastWindowHeight = kDefaultWindowHeight;
    float lastWindowX = kDefaultWindowX;
    float lastWindowY = kDefaultWindowY;
    // Threads that render voices, the host's audio thread counted; 0 means as many as the
    // machine has hardware threads.
    int32_t renderThreads = 0;

private:
    // Gives the default sound to an engine that has no channel or a channel without one.
    void EnsureEverySoundExists();

    AttributeBinder widthBinder_{this, &lastWindowWidth, sizeof(float), "last_window_width",
                                 kDefaultWindowWidth};
    AttributeBinder heightBinder_{this, &lastWindowHeight, sizeof(float), "last_window_height",
                                  kDefaultWindowHeight};
    AttributeBinder xBinder_{this, &lastWindowX, sizeof(float), "last_window_x", kDefaultWindowX};
    AttributeBinder yBinder_{this, &lastWindowY, sizeof(float), "last_window_y", kDefaultWindowY};
    AttributeBinder renderThreadsBinder_{this, &renderThreads, sizeof(int32_t), "render_threads",
                                         0};
    SoundManager* engine_ = nullptr;
    SoundPreviewManager* preview_ = nullptr;
    PBuffer record_;
    bool hasRecord_ = false;
    EditorSide editorSide_;
    // A host may save and load the state on any thread while its user-interface thread
    // opens and closes the editor: the record and the editor side change under this lock.
    std::mutex stateLock_;
};
