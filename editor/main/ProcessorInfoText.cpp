/*
 * Copies the engine's processor report into a string the caller owns.
 */
#include "editor/main/ProcessorInfoText.h"

#include "base/strings/PString.h"
#include "engine/sound/ProcessorReport.h"

void BuildProcessorInfoText(PString* text) {
    if (text == nullptr) return;
    *text = GetProcessorInfoText();
}
