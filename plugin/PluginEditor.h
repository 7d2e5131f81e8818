#pragma once
// The plug-in unit's editor in its host's window: the toolkit's window inside the host's
// parent window, the main editor on it over the unit's engine and its two stores (made
// for the editor, gone after it), the editor's preset record in the unit's state while it
// is open, and the live-mode requests of the audio thread taken at each idle call.
//
// Threads: everything here runs on the host's user-interface thread, which is the
// toolkit's main thread while an editor is open: each idle call is one pass of the event
// loop. The audio thread never reaches the editor; it leaves requests in the plug-in.

#include <cstdint>
#include <functional>
#include <memory>

#include "editor/context/EditorHandle.h"

class OrvexEditor;
class OrvexPlugin;
class PresetDB;
class ProcessorPresetDB;
class UIWindowSDL;

class PluginEditor {
public:
    // Opens the editor in parent (an X11 window id) at the unit's stored size;
    // resizeHost hears every size the editor window takes (null: none). Not opened (IsOpen
    // false) without a unit or a parent, or while the instance has an editor open.
    PluginEditor(OrvexPlugin* plugin, void* parent,
                 std::function<void(int32_t width, int32_t height)> resizeHost);
    PluginEditor(const PluginEditor&) = delete;
    PluginEditor& operator=(const PluginEditor&) = delete;
    // Closes the editor: the unit keeps the window's size for the next opening, and its
    // state keeps the editor's last record.
    ~PluginEditor();

    // False when the window could not be made (nothing else works then).
    bool IsOpen() const { return window_ != nullptr; }
    // The editor window's X11 window (what the host embeds), 0 without one.
    uintptr_t NativeWindow() const;
    UIWindowSDL* Window() const { return window_; }
    OrvexEditor* Editor() const { return editor_; }

    // One idle call: the live-mode requests of the audio thread, then one pass of the
    // event loop.
    void Idle();
    // The host resized the editor's parent.
    void ParentResized(int32_t width, int32_t height);

private:
    void OpenEditor();
    void CloseEditor();
    void TakeLiveRequests();

    OrvexPlugin* plugin_;
    std::function<void(int32_t, int32_t)> resizeHost_;
    UIWindowSDL* window_ = nullptr;
    OrvexEditor* editor_ = nullptr;
    std::shared_ptr<EditorHandle<OrvexEditor>> handle_;
    PresetDB* presets_ = nullptr;
    ProcessorPresetDB* processorPresets_ = nullptr;
    bool holdsSlot_ = false;
};
