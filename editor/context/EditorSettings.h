#pragma once
// EditorSettings: the main editor's persistent settings. Each key is a variable bound by
// name to the settings of the editor's Context "Editor" (read when the editor is built,
// written whenever settings are saved); a few are shared by every editor of the process.
// Besides the keys the settings hold two buffers of their own: "attack_level" (the
// attack-level parameter's 'MPar' chunk) and "GenID" (the preset generator's option words,
// little-endian int32 values in order), read and stored by ReadRecords and StoreRecords.
//
// The panels and editors read and write these variables on the window's thread.

#include <cstdint>

#include "base/attributes/Object.h"
#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/strings/PString.h"

class Context;
class MIDIParameter;

class EditorSettings {
public:
    static constexpr int32_t kPreviewNotes = 128;
    static constexpr uint8_t kDefaultPreviewNote = 60;
    // Note-on velocity: the attack level's controller when none is stored.
    static constexpr uint32_t kVelocityController = 129;

    // Binds every key to owner, in the order of the settings file; nothing is read yet.
    explicit EditorSettings(Object* owner);
    EditorSettings(const EditorSettings&) = delete;
    EditorSettings& operator=(const EditorSettings&) = delete;
    ~EditorSettings();

    // After the keys were read from the editor's Context: "GenID" appends its whole int32
    // words to the generation options, "attack_level" is read into the parameter (which,
    // when it cannot be read and the parameter has no assignment, is assigned to note-on
    // velocity), and an empty user name becomes "User" and the machine identifier in
    // upper-case hexadecimal.
    void ReadRecords(Context* editor, uint32_t machineIdentifier);
    // Before the keys are written (on every save, not only the last): the attack-level
    // parameter's chunk as "attack_level" and the generation options as "GenID".
    void StoreRecords(Context* editor);

    // The attack level that new ADSR envelopes take (see ExecutePostLoadModifications).
    MIDIParameter& AttackLevel() { return *attackLevel_; }
    // Its name, by which "Controller Setup" knows it among the parameters of no sound.
    static const char* AttackLevelName();
    // One option word per module type of the preset generator.
    TArray<int32_t> generationOptions;

    int32_t lastWaveformPresetSelected = static_cast<int32_t>(FourCC("tria"));
    int32_t numHarmonics = 100;
    int32_t lockFrequency = 0;
    // Bits: 1 adding a module, 2 removing one, 4 connecting, 8 disconnecting, 16 loading.
    int32_t autoCenter = 31;
    int32_t maxFrequencySelectedByUser = 24000;
    float conversionFrequency = 440.0f;
    float dutyCycle = 30.0f;
    float asymmetricTriangleM = 4.0f;
    PString lastCsvPath;
    PString lastSnthPath;
    PString lastWavPath;
    PString lastWavetablePath;
    int8_t quickPreviewNote = 45;
    int32_t detachedEditorsAlwaysOnTop = 1;
    int32_t expEnableNoiseEditor = 0;
    PString userName;
    int32_t loadOnlinePresets = 1;
    // The online exchange's servers ("name" or "name:port"; empty: none), a certificate
    // file trusted besides the system's, and the time-outs in seconds of a connection and
    // of a whole request (they also bound how long the quit waits for the exchange).
    PString presetServer;
    PString updateServer;
    PString httpsCertificateFile;
    float httpsConnectTimeout = 10.0f;
    float httpsRequestTimeout = 60.0f;
    // The About panel's addresses: the download page a found update opens, the user
    // guide, and the support mail address of the bug report (empty: none).
    PString updateDownloadURL;
    PString userGuideURL;
    PString supportMailAddress;
    float fontSizeDelta = 0.0f;
    int32_t autoSetFontSize = 1;
    int32_t standardButtonSizeDelta = -2;
    int32_t controllerListSortBy = 0;
    int32_t controllerListShowAll = 0;
    int32_t welcomeMsgShown = 0;
    float defaultPresetVolumeDb = -6.0f;
    int32_t prefEnablePopupHelp = 1;
    int32_t prefPopupHelpDelay = 0;
    int32_t renderingGranularity = 100;
    int32_t allowShowingExpertSettings = 0;
    int32_t v11ColorsWereReset = 0;
    int32_t autoEnableLiveMode = 0;
    int32_t replaceAttackLevelInAdsr = 1;
    int32_t generationLayout = 14;
    PString uiFont{"Roboto"};
    // One flag per MIDI note; note 60 alone until a stored set replaces it.
    int8_t previewNotes[kPreviewNotes] = {};
    int8_t previewMode = 0;
    int32_t editNotesAs = 0;
    int32_t presetBrowserShowLists = 7;
    PString lastTuningDirectory;
    PString lastEnvelopePath;
    int32_t lastEnvelopeReso = 10;

    // Shared by every editor of the process.
    static inline float maxLfoRate = 10.0f;
    static inline int32_t useDegreesForLabels = 0;
    static inline int32_t prefFrequencyScaleKind = 0;
    // Any nonzero value (the default -1 too) shows amplitudes in dB.
    static inline int32_t useDbForAmplitude = -1;
    static inline int32_t dbForMaximumAmplitude = 0;
    static inline int32_t numberOfDecibelsToDisplay = 60;
    static inline int32_t midiSliderPrecisionMode = 0;
    static inline PString sdlRenderDriver;

private:
    MIDIParameter* attackLevel_;
};
