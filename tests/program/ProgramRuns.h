#pragma once
// The program started and quit as a user does, in the test's process: RunProgramWhile runs
// the program on the calling (main) thread while the test's steps run on a thread of their
// own, and quits it once they return; EditorWindow waits for the program's window with the
// editor built in it.

#include <chrono>
#include <functional>
#include <thread>

#include "app/ApplicationHandler.h"
#include "app/CommandLine.h"
#include "app/OrvexApp.h"
#include "app/ProgramEntry.h"
#include "base/messaging/PApplication.h"
#include "program/ProgramEditor.h"
#include "program/ProgramWindow.h"
#include "tests/support/WaitUntil.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

constexpr auto kProgramPatience = std::chrono::seconds(60);

// The program's window once the editor is built in it; null after the patience ran out.
inline UIWindowBase* EditorWindow() {
    UIWindowBase* window = nullptr;
    const bool built = WaitUntil(
        [&window] {
            if (PApplication::Current() == nullptr || CurrentOrvexApp() == nullptr) return false;
            window = ProgramWindowOnceMade(nullptr);
            if (window == nullptr || !window->LockWindow()) return false;
            UIElement* root = window->RootElement();
            const bool found = root != nullptr && root->FindChildByName("statusline") != nullptr;
            window->UnlockWindow();
            return found;
        },
        kProgramPatience);
    return built ? window : nullptr;
}

// Starts the program on this (main) thread and quits it once `steps` return, which run on
// a thread of their own meanwhile.
inline void RunProgramWhile(const std::function<void()>& steps) {
    std::thread scenario([&steps] {
        steps();
        if (PApplication* app = PApplication::Current()) app->PostMessage(kWhatQuitProgram);
    });
    const char* words[] = {"Vorl"};
    SetAppEditorHooks(ProgramEditorHooks());
    RunProgram(CommandLineFromWords(1, words), ProgramWindow());
    SetAppEditorHooks(AppEditorHooks{});
    scenario.join();
}
