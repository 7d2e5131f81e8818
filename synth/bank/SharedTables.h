#pragma once
// Process-wide lookup tables read by the oscillator bank, the sinc kernel and the LFOs.
// BuildSharedTables fills them once, before any rendering; afterwards they are only read,
// so rendering threads read them without locks. Until then the pointers are null.
//
// Every table holds kSharedTableLength + 1 floats; the extra entry repeats entry 0, so an
// index that rounds up to kSharedTableLength needs no wrap.

#include <cstdint>

inline constexpr int32_t kSharedTableLength = 16384;

// Entry k = sin(2 pi k / 16384), computed in double and stored as float.
extern const float* gSineTable;
// Entry k = SincKernelValue((k - 8192) / 8192).
extern const float* gSincTable;

// The LFO shapes that have a table of their own (shape "Sine" reads gSineTable; the others
// are computed). With t = 2 pi k / 16384:
enum LFOShapeTable : int32_t {
    kLFOTableRandomSine1 = 0,     // 0.33 (sin t + sin 3t + sin 6t)
    kLFOTableRandomSine2 = 1,     // 0.33 (sin t + sin 2t + sin 4t)
    kLFOTableSineSquared = 2,     // sin t |sin t|
    kLFOTableSineCube = 3,        // sin^3 t
    kLFOTableSquareRootSine = 4,  // sign(sin t) sqrt(|sin t|)
    kLFOTableCount = 5
};
extern const float* gLFOShapeTables[kLFOTableCount];

// The table of an LFOShape value: gSineTable for 0 ("Sine"), the shape's own table for
// 5 to 9, null for the shapes that are computed rather than looked up.
const float* LFOShapeTableFor(int32_t shape);

// Fills every table the first time it is called (safe to call from several threads);
// later calls do nothing. Needs no allocation: the tables are static storage.
void BuildSharedTables();

// Sets the calling thread's floating-point control to round-to-nearest with flush-to-zero
// and denormals-are-zero. Every thread that renders calls it once before rendering.
void SetRenderThreadFloatMode();
