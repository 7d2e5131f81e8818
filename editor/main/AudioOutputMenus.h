#pragma once
// The Audio panel's dependent menus, rebuilt from what the device manager reports after
// each change: the devices of an API, the JACK channel pairs, the rate and buffer menus
// and the actual buffer's text. The callers hold the window lock once the panel is shown.

#include <cstdint>

class AppDeviceSettings;
class UIMenuField;
struct AudioPanelControls;

// The devices of the API at that index ("<none>" and the field disabled for
// kAudioApiDisabled or an API without devices). With pickFirst an empty "audiodevice"
// becomes the first device, which is ticked.
void ListAudioDevices(AudioPanelControls& c, AppDeviceSettings& settings, int32_t apiIndex,
                      bool pickFirst);
// The open JACK output's channel pairs, the field disabled with "JACK Inactive" while
// another output (or none) is open.
void RebuildChannelMenu(AudioPanelControls& c, AppDeviceSettings& settings);
// The rate and buffer menus and the actual buffer's text; with sharedModeRule the buffer
// menu is disabled for the shared mode, whose buffer the system sets.
void RebuildRateAndBufferMenus(AudioPanelControls& c, AppDeviceSettings& settings,
                               bool sharedModeRule);
void RebuildSampleRateMenu(AudioPanelControls& c, AppDeviceSettings& settings);
void RebuildBufferSizeMenu(AudioPanelControls& c, AppDeviceSettings& settings);
// The output's block length and its time, or, for an output chosen that is not open, that
// it could not be opened.
void SetActualBufferText(AudioPanelControls& c);
// Ticks the first entry when none is, and shows the ticked one.
void TickFirstWhenNone(UIMenuField* field);
