#pragma once
// EditorServices: what the owner (the standalone program, a plug-in) hands the main editor
// besides its window: the engine and previews, the stores, the display, and the program's
// audio and MIDI devices.

#include <atomic>
#include <cstdint>
#include <functional>

#include "editor/workspace/UIWorkspace.h"

class AudioDeviceManager;
class MIDIDeviceManager;
class PresetDB;
class ProcessorPresetDB;
class SoundManager;
class SoundPreviewManager;

// What the owner hands the editor besides its window.
struct EditorServices {
    SoundManager* engine = nullptr;
    SoundPreviewManager* preview = nullptr;
    // The preset store the current preset is looked up in; null gives the editor an empty
    // store of its own.
    PresetDB* presets = nullptr;
    // The module presets the panels use, made next to the preset store; null gives the
    // editor an empty store of its own that keeps its presets in memory only.
    ProcessorPresetDB* processorPresets = nullptr;
    // Stands in the default user name ("User" and it in upper-case hexadecimal).
    uint32_t machineIdentifier = 0;
    // Width of the usable bounds of the first display (for the automatic font size); null
    // or 0 when unknown.
    std::function<float()> displayWidth;
    // Makes the top-level windows that modules open in; null: modules stay in the
    // workspace. The display bounds they must fit, when known.
    ModuleWindowMaker moduleWindows;
    std::function<PRect()> displayBounds;
    // The standalone program's audio output, MIDI input and test-tone switch, which the
    // Audio and MIDI settings show and switch; null elsewhere.
    AudioDeviceManager* audio = nullptr;
    MIDIDeviceManager* midi = nullptr;
    std::atomic<bool>* testTone = nullptr;
    // Whether the engine's MIDI input starts the info line's refreshing. A host whose MIDI
    // reaches the engine on its audio thread says false and starts it from its own idle
    // calls (InfoRefresher()->Start()): a start from idle takes locks and may allocate.
    bool midiStartsInfoRefresh = true;
};
