#pragma once
// The controls a module panel generates from its processor's table: a MIDI-parameter row
// (name, assignments, slider) for a MIDI parameter, a menu for a setting with named choices (a
// check box for a "No"/"Yes" switch), a number field for a setting with a display range. Each comes
// with the way it re-reads its value, for the panel's refresh. A setting without choices or range
// (a reserved word, a count the chunk keeps) gets none, nor does one kept for the chunk that an
// editor of the panel's own sets. A decimal row gets a menu of its float choices, a number field
// of its range, or a duration entry (a time or quarter notes) for a time with a negated range.

#include <functional>

#include "base/strings/PString.h"
#include "editor/context/ModuleHandle.h"
#include "engine/model/SettingDescription.h"

class MIDIParameter;
class UIElement;
struct ProcessorLayout;

struct GeneratedControl {
    UIElement* element = nullptr;  // null: no control
    std::function<void()> refresh;
};

// labelWidth: the width of the panel's parameter name column, so that its sliders line up
// (<= 0: the name's own width).
GeneratedControl MakeParameterControl(MIDIParameter& parameter, float labelWidth);
// labelWidth: the width of the panel's label column, so that its menus and number fields
// line up (<= 0: the label's own width).
GeneratedControl MakeSettingControl(const ModuleHandle& module, const SettingDescription& setting,
                                    float labelWidth);
// The label shown for a setting.
const char* SettingLabel(const SettingDescription& setting);
// What a menu's or a number field's row shows before its control: the label with the colon
// a parameter row's name has. A switch's check box carries the label alone.
PString RowLabel(const SettingDescription& setting);

// Whether the setting gets a control at all.
bool HasSettingControl(const SettingDescription& setting);
// Whether its control is a menu (of whole-number or of decimal choices).
bool IsSettingMenu(const SettingDescription& setting);

// The row of the layout's table that keeps its value in the member; null when none does.
// A panel finds a row so without writing the row's name again.
const SettingDescription* FindSetting(const ProcessorLayout& layout,
                                      SettingDescription::Member member);
