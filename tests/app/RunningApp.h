#pragma once
// The standalone application run as the program's entry runs it, with a thread of the
// test standing in for the main thread.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "app/ApplicationHandler.h"
#include "app/OrvexApp.h"
#include "base/messaging/PApplication.h"
#include "base/messaging/PMessage.h"

// Runs the application as the program's entry does, with a thread of its own standing in
// for the main thread.
class RunningApp {
public:
    // `prepare` may fill the settings before '_RTR' reads the settings file over them.
    explicit RunningApp(const std::function<void(PMessage&)>& prepare = nullptr) {
        app_ = new PApplication("application/x-vnd-app", true);
        if (prepare) prepare(app_->settings);
        app_->PostMessage(kWhatReadyToRun);
        app_->PostLambda([this] { started_.set_value(); });
        main_ = std::thread([this] { RunApplication(app_); });
        EXPECT_EQ(started_.get_future().wait_for(std::chrono::seconds(60)),
                  std::future_status::ready);
        object_ = CurrentOrvexApp();
    }
    ~RunningApp() {
        if (main_.joinable()) Quit();
    }

    void Quit(int times = 1) {
        for (int i = 0; i < times; ++i) app_->PostMessage(kWhatQuitProgram);
        main_.join();
        settings_ = app_->settings;
        delete app_;
        app_ = nullptr;
        object_ = nullptr;
    }

    OrvexApp* Object() const { return object_; }
    SoundManager* Engine() const { return object_->Engine(); }
    // The settings as the application last held them (after Quit).
    PMessage& Settings() { return settings_; }

private:
    PApplication* app_ = nullptr;
    OrvexApp* object_ = nullptr;
    std::promise<void> started_;
    std::thread main_;
    PMessage settings_;
};
