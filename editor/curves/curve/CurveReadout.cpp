/*
 * Turns a curve position into display text and keeps the unit switches. FormatCurveReadout
 * evaluates the curve, scales the number by its kind and prints it through Format, which accepts
 * only formats passed by SafeFormat. The dB tail and the note line are chosen by searching the
 * caller's format string, so its exact wording matters. Flipping a switch redraws nothing here;
 * callers do that.
 */
#include "editor/curves/curve/CurveReadout.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/strings/NoteNames.h"
#include "editor/context/EditorSettings.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "synth/dsp/SynthMath.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kDecibelFloor = -100;
constexpr int32_t kTimeAxis = 13;

// A caller's format with a stray conversion must not read past the two doubles: only
// formats whose conversions are all floating ones are used.
bool SafeFormat(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // A doubled percent sign prints literally and takes no argument, so it is not counted.
        if (*p == '%') continue;
        while (*p && std::strchr("+- #0123456789.", *p)) ++p;
        // strchr also finds the terminating zero, so *p is tested first and a lone % at the end is
        // refused. A * width or a length modifier such as l is not among the skipped characters
        // and is refused too.
        if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
        ++conversions;
    }
    return conversions <= 2;
}

// A refused format gives an empty string; longer output is cut to 255 bytes.
std::string Format(const char* format, double a, double b) {
    char text[256];
    if (!SafeFormat(format)) return std::string();
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

// n counts semitones. It is split into the nearest note and a signed remainder: 69.25 gives note
// 69 and +25 cents, 68.75 gives note 69 and -25 cents.
void AppendNote(std::string& out, float n, bool withOctave) {
    const int o = static_cast<int>(std::lround(n));
    PString name;
    NoteName(name, o, withOctave);
    out += "\n";
    out += name.String();
    out += " ";
    char text[64];
    if (static_cast<float>(o) > n)
        std::snprintf(text, sizeof(text), "-%.0f cents", std::floor((o - n) * 100));
    else
        std::snprintf(text, sizeof(text), "+%.0f cents", std::floor((n - o) * 100));
    out += text;
}

}  // namespace

bool CurveDisplayOptions::Degrees() {
    return EditorSettings::useDegreesForLabels != 0;
}

void CurveDisplayOptions::SetDegrees(bool on) {
    EditorSettings::useDegreesForLabels = on ? 1 : 0;
}

bool CurveDisplayOptions::Flip(int32_t valueKind) {
    switch (valueKind) {
        case kCurvePercentage:
            decibels = !decibels;
            return true;
        case kCurveFrequency:
            noteLengths = !noteLengths;
            return true;
        case kCurvePhase:
            SetDegrees(!Degrees());
            return true;
        default:
            return false;
    }
}

float SnapToStep(float value, float step) {
    if (step == 0) step = 1;
    step = std::fabs(step);
    // With value -7 and step 5, 7 / 5 = 1.4 rounds to 1, giving 5 and then -5. Halves round away
    // from zero, so 7.5 becomes 10.
    const float snapped = std::round(std::fabs(value) / step) * step;
    const float signedValue = value < 0 ? -snapped : snapped;
    return signedValue == 0 ? 0.0f : signedValue;
}

void FormatCurveReadout(const CurveReadoutSpec& spec, float x, PString& out) {
    const char* format = spec.format ? spec.format : "";
    const float c = spec.curve && spec.curve->CountPoints() > 0 ? spec.curve->GetValue(x) : 0;
    std::string text;
    if (spec.valueKind == kCurvePhase) {
        if (CurveDisplayOptions::Degrees()) {
            // The last three bytes of the result are taken to be the unit. A shorter text, such as
            // the empty one of a refused format, leaves just the degree sign.
            text = Format(format, x, c * 360.0);
            // The format's unit gives way to the degree sign.
            text.resize(text.size() >= 3 ? text.size() - 3 : 0);
            text += "°";
        } else {
            text = Format(format, x, c * kTwoPi);
        }
    } else {
        const double b = spec.valueKind == kCurvePercentage ? c * 100.0 : c;
        const double shownX = spec.xKind == kTimeAxis ? x * 1000.0 : x;
        text = Format(format, shownX, b);
        if (std::strstr(format, "%%")) {
            const float db = AmplitudeToDB(static_cast<float>(b / 100), kDecibelFloor);
            char tail[32];
            if (db <= kDecibelFloor)
                std::snprintf(tail, sizeof(tail), " (-∞ dB)");
            else
                std::snprintf(tail, sizeof(tail), " (%+.2f dB)", db);
            text += tail;
        }
    }
    if (x > 0) {
        // The unscaled x is used here. In a format with "%% " it is a position within an octave,
        // so 1.25 is (1.25 - 1) * 12 = 3 semitones, named without an octave.
        if (std::strstr(format, " Hz "))
            AppendNote(text, FrequencyToMIDINote(x), true);
        else if (std::strstr(format, "%% "))
            AppendNote(text, (x - 1) * 12, false);
    }
    out.SetTo(text.c_str());
}
