#pragma once
// The value bindings through which a module panel's controls edit a processor: one for a
// MIDI parameter, one for a setting. Range, step, default, display format and unit come
// from the processor's table, so that no panel copies them.
//
// A parameter's binding reads and writes the parameter's atomic base value: no lock on
// either side, so that dragging on a window thread never holds up rendering. While the
// parameter has controller or automation assignments the binding reads the value they
// make of it for the last note played (what the sound plays), except during the user's
// own gesture, which shows the base value being set; a control shows the moved value
// when it next re-reads its binding (its panel's refresh).
//
// A setting's binding reads the atomic word and writes it through the module handle's
// edit step, since a new mode or shape may change the parameters' ranges, which the render
// thread reads under the sound's mutex, and a new count the size of the sets the module
// makes, for which the sound sizes what its graph keeps in the same step. A value its
// table refuses is not stored. A decimal row's binding does the same with its float.

#include "editor/context/ModuleHandle.h"
#include "ui/controls/UIValueBinding.h"

class MIDIParameter;
class SoundManager;
struct ParameterDescription;
struct SettingDescription;

UIValueBinding BindParameter(MIDIParameter& parameter, const ParameterDescription& description);
// The same with the step, default, format and unit the parameter itself carries.
UIValueBinding BindParameter(MIDIParameter& parameter);
UIValueBinding BindSetting(const ModuleHandle& module, const SettingDescription& setting);

// The value of a typed text in a parameter's own display format.
float ParseParameterValue(const MIDIParameter& parameter, const char* text);
// The same, false (out untouched) for a text that holds no number.
bool ReadParameterValue(const MIDIParameter& parameter, const char* text, float* out);
// The note whose value the engine a control found when it was made plays last: the last
// note struck, else middle C.
uint8_t ShownNote(SoundManager* manager);
