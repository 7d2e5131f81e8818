// The editor's part of the online exchange: the servers and time-outs from its settings.

#include "editor/main/OrvexEditor.h"
#include "platform/Https.h"

namespace {

int32_t Milliseconds(float seconds) {
    if (!(seconds > 0.001f)) return 1;
    if (seconds > 3600.0f) return 3600 * 1000;
    return static_cast<int32_t>(seconds * 1000.0f + 0.5f);
}

}  // namespace

void OrvexEditor::ApplyHttpsSettings() {
    platform::HttpsSettings https;
    https.presetHost = settings_.presetServer.String();
    https.updateHost = settings_.updateServer.String();
    https.extraCaFile = settings_.httpsCertificateFile.String();
    https.connectTimeoutMs = Milliseconds(settings_.httpsConnectTimeout);
    https.requestTimeoutMs = Milliseconds(settings_.httpsRequestTimeout);
    platform::SetHttpsSettings(https);
}
