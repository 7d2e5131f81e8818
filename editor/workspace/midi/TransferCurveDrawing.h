#pragma once
// How a transfer curve (the curve through which a MIDI controller or automation moves a
// parameter) is drawn: as a filled area over the rectangle, one pixel column at a time,
// with a one-pixel anti-aliased top edge, an optional 50 % line where the curve lies below
// it, and optional square handles on the points. The transfer-curve editor draws itself
// with it; the assignment pop-ups and the main editor's controller list draw their small
// curve icons with it, and the plus sign marks an assignment that adds to its parameter.
//
// Colours may be colour tokens. Drawing only writes pixels inside the rectangle (the plus
// sign inside its 10 x 10 square); a background of 0 leaves the area above the curve
// transparent.

#include <cstdint>

#include "base/geometry/PRect.h"

class MultiSegmentCurve;
class PBufferWindow;
struct CurvePoint;

// handleRadius 0 draws no handles; a point whose flag is set gets the highlighted colour.
void DrawTransferCurve(PBufferWindow* buffer, PRect rect, const MultiSegmentCurve* curve,
                       uint32_t background, uint32_t curveColour, float handleRadius,
                       uint32_t highlightedHandleColour, uint32_t handleColour, bool middleLine);
// A 10 x 10 plus sign with 2-pixel bars, its top-left corner at the point.
void DrawPlusSign(PBufferWindow* buffer, PPoint at, uint32_t colour);
// The square of a point's handle over the rectangle: 2 radius wide around the point's
// pixel, moved (never shrunk) to lie inside the rectangle, so that an end point's handle
// shows whole. Drawn and hit at the same place.
PRect TransferHandleSquare(PRect rect, const CurvePoint& point, float handleRadius);
