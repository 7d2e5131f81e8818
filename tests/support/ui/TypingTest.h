#pragma once
// Tests that type into windows: the font engine as the program sets it up, and text
// services that keep the clipboard in memory instead of asking a display.

#include "tests/support/ui/FontEngine.h"
#include "ui/core/input/UITextServices.h"

class TypingTest : public FontEngineTest {
protected:
    void SetUp() override {
        FontEngineTest::SetUp();
        UITextServices::Install(&services);
    }
    void TearDown() override {
        UITextServices::Install(nullptr);
        FontEngineTest::TearDown();
    }

    UIMemoryTextServices services;
};
