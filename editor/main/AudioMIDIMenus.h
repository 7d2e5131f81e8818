#pragma once
// The Audio and MIDI settings tabs' menus: the what codes of their entries, the entries
// of the rate, buffer and MIDI input menus, and the names of the outputs that need rules
// of their own.
//
// The tabs hold no device logic: they show what the device manager reports, write the
// choice into the application's settings (AppDeviceSettings), ask the manager to switch
// and then rebuild the dependent menus from what it reports, so they show the output that
// is actually in force.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

class UIPopUp;
struct MIDIDevice;

// The menus' what codes.
constexpr uint32_t kWhatMIDIInput = FourCC("MidI");
constexpr uint32_t kWhatAudioAPI = FourCC("HAPI");
constexpr uint32_t kWhatAudioDevice = FourCC("HDEV");
constexpr uint32_t kWhatJackChannels = FourCC("ASCH");
constexpr uint32_t kWhatSampleRate = FourCC("Srat");
constexpr uint32_t kWhatBufferSize = FourCC("Abuf");

// "Default (%d Hz)" (or "Default" for a default rate of 0), a separator and the usual
// rates; the entry equal to selected is ticked (the default one for 0).
void FillSampleRateMenu(UIPopUp* menu, int32_t selectedRate, int32_t defaultRate);
// "Default (%d msec, %d smpl)" (or "Default" for 0 ms), a separator and the listed
// lengths; a selection not in the list gets an entry of its own, in order.
void FillBufferSizeMenu(UIPopUp* menu, int32_t selectedMs, int32_t defaultMs,
                        int32_t defaultFrames);
// The MIDI menu's entries for these devices: "None" and one per device, the current name
// ticked ("None" when no name matches). Without a device a single "None" that chooses
// nothing; answers whether the field is to be enabled (there are devices).
bool FillMIDIInputEntries(UIPopUp* menu, const TObjectList<MIDIDevice*>& devices,
                          const PString& currentName);

// The stand-ins of the Windows names the settings may hold: the low-latency API (JACK,
// stored as "ASIO" by the Windows build), the multimedia one (SDL Audio for "MME" and
// "DirectSound") and the shared mode, whose buffer the system sets.
bool IsLowLatencyApi(const PString& api);
bool IsMultimediaApi(const PString& api);
bool IsSharedModeApi(const PString& api);
