/*
 * Converts amplitudes to heights above the frame's bottom edge and back, linearly or in decibels.
 * Both directions fetch the display options on each call, so a change of options applies at once.
 */
#include "editor/curves/axes/AmplitudeAxis.h"

#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "synth/dsp/SynthMath.h"

namespace {

constexpr float kDecibelFloor = -100;

}  // namespace

float AmplitudeAxis::ToHeight(float amplitude) const {
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    if (!options.useDecibels) return amplitude * pixelsPerAmplitude;
    const auto range = static_cast<float>(options.decibelRange);
    const float d = AmplitudeToDB(amplitude / reference, kDecibelFloor);
    if (d < -range) return 0;
    // With range 100, scaleHeight 202 and a frame from 0 to 202, -50 dB gives y = 102, height 100;
    // ToAmplitude turns 100 back into -50 dB.
    const float y = frame.top + 2 - d * (scaleHeight - 2) / range;
    return y > frame.bottom ? 0 : frame.bottom - y;
}

float AmplitudeAxis::ToAmplitude(float height) const {
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    if (!options.useDecibels) return height / pixelsPerAmplitude;
    const auto range = static_cast<float>(options.decibelRange);
    return reference * DBToAmplitude(range * height / (scaleHeight - 2) - range, kDecibelFloor);
}
