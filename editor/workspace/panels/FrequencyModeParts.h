#pragma once
// What the panels of the modules that work on harmonics or on absolute frequencies share
// (the filter and resonance filters by controller, the noise source): the choice of the
// mode row of their tables, the mode change that gives two frequency parameters the mode's
// ranges and starting values, and the small read-only preview of a filter's response.
//
// Threads: used on the window's threads with the window lock held; the mode change takes
// the sound's lock through the module's handle.

#include <atomic>
#include <cstdint>
#include <functional>

#include "editor/context/ModuleHandle.h"

class MIDIParameter;
struct SettingDescription;
class MultiSegmentCurve;
class UICurveEditor;
template <typename T>
class UIUniversalControllerT;

// The two values a mode starts its frequency parameters at.
struct FrequencyModeStart {
    float first;
    float second;
};

// The mode row of a module's settings table ("Frequency" 0 and "Harmonics" 3) as a
// choice of its choices and help, showing the mode; choosing one calls choose.
UIUniversalControllerT<int32_t>* CreateFrequencyModeChoice(const SettingDescription& setting,
                                                           int32_t mode,
                                                           std::function<void(int32_t)> choose);
// Only the two exponential shapes bend by a curve amount.
inline bool ShapeHasCurve(int32_t shape) {
    return shape == 0 || shape == 1;
}

// The segment type of the peak's far side, by shape (held to 0..3): an exponential
// falls as the mirrored exponential, the others as themselves.
int32_t PeakSegmentType(int32_t shape);

// In one edit step: stores the mode and, for 0 or 3, lets adapt give the two parameters
// the mode's ranges and sets them to the mode's starting values. Any other mode is only
// stored. False when the module is gone (nothing changed).
bool StoreFrequencyMode(const ModuleHandle& module, std::atomic<int32_t>& field, int32_t mode,
                        const std::function<void()>& adapt, MIDIParameter& first,
                        MIDIParameter& second, FrequencyModeStart hertz,
                        FrequencyModeStart harmonics);

// The display of a preview curve over 0..2 by 0..2, 120 pixels high and as wide as it is
// laid out: no handles, no clicks.
UICurveEditor* CreatePreviewEditor(MultiSegmentCurve* curve, const char* help);
