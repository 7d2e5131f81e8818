#pragma once
// The pieces the curve panels share (filter, octave filter, tremolo, vibrato): a curve
// editor over frequency with its scale under it, the frequency/partial mode buttons, and
// the timeline strip with the button that opens its time-mode block. The panels differ
// only in what curve they show and how they label it; each keeps its own mode logic.
//
// Threads: built and used on the window's threads with the window lock held.

#include <cstdint>
#include <functional>

class FrequencyScale;
class MIDIParameter;
class UIPartialProcessor;
class PartialProcessor;
class KeyframeTimeline;
class UIBackground;
class UIButton;
class UICurveEditor;
class UIElement;

// Half the sample rate of the processor's sound; a sound that reports no rate (or none at
// all) counts as 48000.
float HalfSampleRate(const PartialProcessor* processor);

// The mode buttons' help texts; octave says that the axis is mapped to one octave.
const char* FrequencyModeHelp(bool octave);
const char* PartialModeHelp(bool octave);

// A radio icon button in the module icon colour: on or off as given; the click runs the
// action and turns off the radio buttons in the same parent. A label other than null shows
// beside the icon.
UIButton* CreateRadioIconButton(uint32_t icon, const char* label, const char* help, bool on,
                                std::function<void()> action);
// The strip a row of mode buttons sits on ("Synth Background", the given spacing).
UIBackground* CreateModeRow(float spacing);

// The timeline row: the 'timl' button (as high as the strip) in its column beside the
// strip; a click calls open with the button. The row hides out of the layout.
UIElement* CreateTimelineRow(KeyframeTimeline* timeline, std::function<void(UIButton*)> open);
// Shows or hides the row and lays the body out anew in its size when that changed it.
void ShowTimelineRow(UIElement* row, UIElement* body, bool show);
// The timeline parameter's block in the panel's pop-up beside the button.
void OpenTimeModeMenu(UIPartialProcessor* panel, UIButton* button, int32_t target,
                      MIDIParameter* parameter);

// The axis a frequency curve is edited on. With a partial count, over partials: harmonic
// numbers up to the count, which the scale's right-click changes (written to the count,
// the processor's field). Without, over frequency: linear Hz up to half the sample rate,
// the scale's kind switchable.
void SetFrequencyCurveAxis(FrequencyScale* scale, UICurveEditor* editor, int32_t* partialCount,
                           float halfRate);
