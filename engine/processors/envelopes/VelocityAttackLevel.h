#pragma once
// The attack level both envelopes start with: note-on velocity replaces it along a power
// curve, so that a soft note reaches only about a fifth of the envelope level.

class MIDIParameter;

// Installs that controller on the attack level, replacing any other.
void InstallVelocityAttackLevel(MIDIParameter& attackLevel);
// The same, with the controller's output for the hardest note set to `max`.
void InstallVelocityAttackLevel(MIDIParameter& attackLevel, float max);
