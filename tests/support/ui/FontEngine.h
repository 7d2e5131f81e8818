#pragma once
// A font engine with the built-in faces and "system" mapped to the UI family, as the
// program sets it up; released again at the end of each test.

#include <gtest/gtest.h>

#include "ui/core/text/PFontEngine.h"

class FontEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        PFontEngine::AcquireInstance();
        engine = PFontEngine::Instance();
        engine->LoadBuiltInFaces();
        engine->SetFontForFunction("system", "Roboto");
    }
    void TearDown() override { PFontEngine::ReleaseInstance(); }

    PFontEngine* engine = nullptr;
};

// Releases a font at the end of a scope.
struct HeldFont {
    PFont* font;
    explicit HeldFont(PFont* f) : font(f) {}
    ~HeldFont() {
        if (font != nullptr) font->Release();
    }
    HeldFont(const HeldFont&) = delete;
    HeldFont& operator=(const HeldFont&) = delete;
    PFont* operator->() const { return font; }
    PFont* get() const { return font; }
};
