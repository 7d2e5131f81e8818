#pragma once
// The tempo a host gives in its time:Position (beats per minute, read as a double whatever
// its atom's type) as the engine's float tempo. A saved state holds a finite tempo above 0:
// a double beyond the float range is held at its largest value, one too small for a float
// at its smallest, before it is converted.

// True, with tempo set, for a finite value above 0; false for 0 (a stopped transport),
// negatives, NaN and infinities, which leave the tempo as it was.
bool HostTempo(double beatsPerMinute, float& tempo);
