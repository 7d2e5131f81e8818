#pragma once
// What the editor keeps of preset generation and mutation between uses.

struct PresetGenerationState {};
