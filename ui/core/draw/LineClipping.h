#pragma once
// Segment geometry for the stroke routines: cutting a segment to a rectangle and the
// distance from a point to a segment.

#include "base/geometry/PRect.h"

// Clips p1-p2 to r (edges inclusive) in place; false, with the points unchanged, when
// nothing of the segment lies in r.
bool ClipLineToRect(const PRect& r, PPoint& p1, PPoint& p2);
// Euclidean distance from p to the segment a-b, the projection clamped to its ends.
float PointToSegmentDistance(PPoint p, PPoint a, PPoint b);
