/*
 * Pairs settings variables with the captions, categories and values under which the user can
 * change them. All the work happens in one constructor's initializer list: each entry hands owner,
 * the address of one variable, its category and its label to a PreferenceCollectionItem, followed
 * either by captions with their values or by a printf-style format with a lowest and a highest
 * value. Two entries also carry a handler, for settings that need action beyond a stored number.
 * C++ builds members in the order the struct declares them, whatever the order of this list, so
 * moving an item takes a change in the header.
 */
#include "editor/context/EditorPreferenceItems.h"

#include "editor/context/EditorSettings.h"

// Entries that take &s.name work on this editor's own settings, while those that take
// &EditorSettings::name point at static variables, so a change there reaches all editors of the
// process. The auto-center values are bits that add up: 5 stands for adding a module (1) and
// connecting (4), and the default 31 is all five. The two decibel lists store the figure itself,
// so "80dB" is 80 and not an index. A choice list here ends with nullptr or with a string that
// starts with a colon and holds the help text.
EditorPreferenceItems::EditorPreferenceItems(Object* owner, EditorSettings& s,
                                             HelpModeHandler helpMode)
    : autoCenter(owner, &s.autoCenter, "Editing", "Center layout when:", 0, "Adding module", 1,
                 "Removing module", 2, "Connection", 4, "Disconnection", 8, "Loading preset", 16,
                 nullptr),
      detachedEditorsAlwaysOnTop(
          owner, &s.detachedEditorsAlwaysOnTop, "Editing",
          "Make detached editors always on top:", "No", 0, "Yes", 1,
          ":The detached editor windows can be opened as a normal window or can be displayed "
          "always on top of other windows."),
      expEnableNoiseEditor(owner, &s.expEnableNoiseEditor, "Experimental Features",
                           "Enable 'Noise Editor' module:", "No", 0, "Yes", 1,
                           ":Enable 'Noise Editor' partial source."),
      loadOnlinePresets(owner, &s.loadOnlinePresets, "Presets", "Load online presets:", "No", 0,
                        "Yes", 1,
                        ":You can disable loading on-line presets, e.g. on a computer without "
                        "internet connection.\nYou won't be able to share presets and use other "
                        "users contributed presets."),
      maxLfoRate(owner, &EditorSettings::maxLfoRate, "Editing",
                 "Default maximum LFO rate in editors:", "%.0f Hz", 5.0f, 100.0f,
                 "Default maximum 'LFO Rate' in the editors.\nNote that you can use a higher LFO "
                 "rate by dragging a point over the maximum."),
      defaultPresetVolumeDb(owner, &s.defaultPresetVolumeDb, "Editing",
                            "Default volume for new presets:", "%.1f dB", -60.0f, 12.0f,
                            "Default volume in decibels when creating a new preset from scratch."),
      prefEnablePopupHelp(owner, &s.prefEnablePopupHelp, "Help", "Enable pop-up help", helpMode,
                          "No", 0, "Yes", 1,
                          ":Leave the mouse pointer over an element to see a help message."),
      prefPopupHelpDelay(owner, &s.prefPopupHelpDelay, "Help", "Pop-up help delay",
                         HelpDelayHandler(), "Short", 0, "Medium", 1, "Long", 2,
                         ":Specify the delay before the pop-up help appears.\nShort: 0.5 "
                         "sec\nMedium: 1 sec\nLong: 2 secs"),
      useDbForAmplitude(owner, &EditorSettings::useDbForAmplitude, "Editing",
                        "Show partial amplitude as dB:", "No", 0, "Yes", 1,
                        ":Partial amplitude can be displayed linearly or logarithmically (in "
                        "decibels)."),
      dbForMaximumAmplitude(owner, &EditorSettings::dbForMaximumAmplitude, "Editing",
                            "Maximum amplitude dB:", "0dB", 0, "60dB", 60, "80dB", 80, "100dB", 100,
                            ":Decibel displayed for the biggest amplitude partial."),
      numberOfDecibelsToDisplay(owner, &EditorSettings::numberOfDecibelsToDisplay, "Editing",
                                "dB's to display for partial amplitude:", "60dB", 60, "80dB", 80,
                                "100dB", 100,
                                ":Number of decibels to display for partial amplitude if dB "
                                "display is enabled."),
      midiSliderPrecisionMode(owner, &EditorSettings::midiSliderPrecisionMode, "Editing",
                              "Increase slider precision:", "No", 0, "Yes", 1,
                              ":The small parameter sliders change values by 1 pixel or 1/10 "
                              "pixel (when this setting is enabled).\nHolding down the left or "
                              "right Shift keys also work for finer control."),
      autoEnableLiveMode(owner, &s.autoEnableLiveMode, "Editing",
                         "Automatically enable live mode:", "No", 0, "Yes", 1,
                         ":In LIVE mode envelopes for all active notes are displayed.\nLIVE mode "
                         "can be enabled automatically when there is a note sounding.\nWhen all "
                         "notes are turned off, LIVE mode is disabled.") {}
