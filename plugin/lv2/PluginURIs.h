#pragma once
// The plug-in's own names in the LV2 world: the plug-in, its editor, the one state property
// that holds its chunk, and the inspection interface of the project's tests and tools.

#define VORL_LV2_URI "urn:varnholt:vorl"
#define VORL_LV2_UI_URI VORL_LV2_URI "#ui"
#define VORL_LV2_STATE_CHUNK_URI VORL_LV2_URI "#chunk"
#define VORL_LV2_INSPECTION_URI VORL_LV2_URI "#inspection"
