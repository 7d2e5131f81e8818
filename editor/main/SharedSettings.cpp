// The editor's settings that others read: the spectrum editors' display options, and the
// online exchange's servers and time-outs.

#include "editor/main/SharedSettings.h"

#include "editor/context/EditorSettings.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "platform/Https.h"

namespace {

int32_t Milliseconds(float seconds) {
    if (!(seconds > 0.001f)) return 1;
    if (seconds > 3600.0f) return 3600 * 1000;
    return static_cast<int32_t>(seconds * 1000.0f + 0.5f);
}

}  // namespace

void SharedSettings::ApplyDisplaySettings() {
    // Any nonzero value shows decibels, the -1 of a first start too; the settings page
    // offers "No" 0 and "Yes" 1, so it is shown (and stored) as 1.
    if (EditorSettings::useDbForAmplitude != 0) EditorSettings::useDbForAmplitude = 1;
    SpectrumDisplayOptions options;
    options.useDecibels = EditorSettings::useDbForAmplitude != 0;
    options.maximumDecibels = EditorSettings::dbForMaximumAmplitude;
    options.decibelRange = EditorSettings::numberOfDecibelsToDisplay;
    options.useDegrees = EditorSettings::useDegreesForLabels != 0;
    SetSpectrumDisplayOptions(options);
}

void SharedSettings::StoreDisplaySettings() {
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    EditorSettings::useDbForAmplitude = options.useDecibels ? 1 : 0;
    EditorSettings::dbForMaximumAmplitude = options.maximumDecibels;
    EditorSettings::numberOfDecibelsToDisplay = options.decibelRange;
    EditorSettings::useDegreesForLabels = options.useDegrees ? 1 : 0;
}

void SharedSettings::ApplyHttpsSettings() {
    platform::HttpsSettings https;
    https.presetHost = settings_.presetServer.String();
    https.updateHost = settings_.updateServer.String();
    https.extraCaFile = settings_.httpsCertificateFile.String();
    https.connectTimeoutMs = Milliseconds(settings_.httpsConnectTimeout);
    https.requestTimeoutMs = Milliseconds(settings_.httpsRequestTimeout);
    platform::SetHttpsSettings(https);
}
