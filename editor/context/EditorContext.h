#pragma once
// EditorContext: what the panels and editors need of the main editor, so that they do not
// depend on it: its settings, its window (for messages and locking), the engine, its
// preference items, the module presets, and background jobs and completions that reach the
// editor only while it exists. The main editor implements it.

#include <cstdint>
#include <functional>

class EditorSettings;
class Object;
class PMessage;
class ProcessorPresetDB;
class SoundManager;
class UIWindowBase;

class EditorContext {
public:
    // The editor's settings, read and written on the window's thread.
    virtual EditorSettings& Settings() = 0;
    // Null until the window is built.
    virtual UIWindowBase* Window() const = 0;
    virtual SoundManager* Engine() const = 0;
    // The module presets the panels list, apply, save and delete; never null while the
    // editor exists.
    virtual ProcessorPresetDB* ProcessorPresets() const = 0;
    // The object whose "PreferenceCollection" holds the editor's preference items.
    virtual Object* PreferenceOwner() = 0;
    // Hands a message to the editor on the calling thread ('DelP', 'GnPr', 'Res1', 'Res2'):
    // true when it was handled.
    virtual bool SendToEditor(PMessage* message) = 0;
    // The window's messages that no element took: true when handled.
    virtual bool FilterWindowMessage(PMessage* message) = 0;
    // Runs job once on an "async" thread (priority: <= 5 lowest, 10 normal) with the
    // editor, or not at all when the editor is gone by then; the editor's destructor waits
    // for a job that is running.
    virtual bool StartEditorJob(std::function<void(EditorContext&)> job, int32_t priority) = 0;
    // The way back for what completes on a thread of its own (a file panel's choice): the
    // answer runs its argument on the calling thread with the editor held, or not at all once
    // the editor is gone, and tells which. What the editor owns stays whole meanwhile.
    using EditorReach = std::function<bool(const std::function<void()>&)>;
    virtual EditorReach Reach() = 0;

protected:
    ~EditorContext() = default;
};
