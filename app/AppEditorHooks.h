#pragma once
// The standalone application's editor side, which the program supplies: the application
// layer knows no editor, so the program sets these before the application starts. Each
// hook may be null.

#include <cstdint>

class OrvexApp;
class PBuffer;
class PMessage;

struct AppEditorHooks {
    // On "APP" once the application object has started (engine, devices, last state): the
    // editor comes up under it.
    void (*started)(OrvexApp* app) = nullptr;
    // On the MIDI thread, after each message has been handed to the engine.
    void (*midi)(uint32_t word) = nullptr;
    // On "APP" at quit, after the engine's chunk of the last state: appends the editor's
    // record and answers true. Without an editor (false) the record read at start is
    // written back as it was.
    bool (*saveState)(PBuffer* state) = nullptr;
    // On "APP" at quit, before the application's settings are written into settings (its
    // own message): the editor side's part of them, the window's frame through
    // SetLastWindowFrame and the colour theme.
    void (*saveSettings)(OrvexApp* app, PMessage* settings) = nullptr;
    // On "APP" once the application's contexts, the editor among them, are gone: what the
    // editor side made for the editor (its stores) goes now.
    void (*ended)(OrvexApp* app) = nullptr;
};

// Taken by every application object made afterwards.
void SetAppEditorHooks(const AppEditorHooks& hooks);
AppEditorHooks CurrentAppEditorHooks();
