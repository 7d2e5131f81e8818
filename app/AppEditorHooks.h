#pragma once
// The standalone application's editor side, which the program supplies: the application
// layer knows no editor, so the program sets these before the application starts. Each
// hook may be null.

#include <cstdint>

class OrvexApp;

struct AppEditorHooks {
    // On "APP" once the application object has started (engine, devices, last state): the
    // editor comes up under it.
    void (*started)(OrvexApp* app) = nullptr;
    // On the MIDI thread, after each message has been handed to the engine.
    void (*midi)(uint32_t word) = nullptr;
};

// Taken by every application object made afterwards.
void SetAppEditorHooks(const AppEditorHooks& hooks);
AppEditorHooks CurrentAppEditorHooks();
