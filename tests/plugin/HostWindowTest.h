#pragma once
// The host's side of an editor test: a fresh documents folder (the instances share the
// settings file there), SDL's software renderer (as the other window tests draw) and a
// host's window on the X display, which the plug-in's editor is put into.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/plugin/Lv2TestHost.h"
#include "tests/support/TestFolder.h"

// After the LV2 headers: Xlib defines Bool, a name the atom forge uses.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
        setenv("VORL_DOCUMENTS_DIR", TestFolder::OfCurrentTest().Path().c_str(), 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1300, 900, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override {
        if (display == nullptr) return;
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }

    Display* display = nullptr;
    Window parent = 0;
};
