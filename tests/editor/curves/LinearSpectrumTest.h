#pragma once
// A scripted-pointer widget test for the spectrum editors: the dark theme, and amplitudes
// drawn on a linear scale so that a test can place points by pixel; the display options
// return to their defaults when the test ends.

#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "tests/editor/curves/ScriptedPointerTest.h"

class LinearSpectrumTest : public ScriptedPointerTest {
protected:
    void SetUp() override {
        ScriptedPointerTest::SetUp();
        UseTheme();
        SpectrumDisplayOptions linear;
        linear.useDecibels = false;
        SetSpectrumDisplayOptions(linear);
    }
    void TearDown() override {
        ScriptedPointerTest::TearDown();
        SetSpectrumDisplayOptions(SpectrumDisplayOptions());
    }
};
