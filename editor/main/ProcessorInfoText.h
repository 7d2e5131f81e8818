#pragma once
// BuildProcessorInfoText: the processor report as the editor hands it on (in the report it
// composes for the user to send): the same text the application writes to
// "ProcessorInfo.txt", from the engine's one report.

class PString;

// Replaces text with the report; nothing for a null text.
void BuildProcessorInfoText(PString* text);
