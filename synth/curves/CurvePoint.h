#pragma once

// One breakpoint of a MultiSegmentCurve. Each point starts the segment up to the next
// point and carries that segment's interpolation type and shape.

#include <cstdint>

// Interpolation types of a segment; any other value gives 0 inside the segment.
enum CurveSegmentType : int32_t {
    kCurvePower = 0,     // v0 + (v1 - v0) * g^shape
    kCurveSCurve = 1,    // S-shaped with exponent shape (straight for shape 1)
    kCurveSincRise = 2,  // v0 + (v1 - v0) * K(g - 1)
    kCurveJump = 3,      // v1 for the whole segment
    kCurveSincFall = 4,  // v1 + (v0 - v1) * K(g)
    kCurveHold = 5,      // v0 for the whole segment
    kCurveDecay = 6,     // v1 + (v0 - v1) * max(1 - g, 0)^shape
};

struct CurvePoint {
    float x;
    float value;
    float shape;   // exponent of the segment; 1 is a straight line
    int32_t type;  // CurveSegmentType
    uint8_t flag;  // set by editors for points they insert; not stored
};
