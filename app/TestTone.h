#pragma once
// The 440 Hz test tone that can replace the rendered output, with short fades where it
// starts and stops. Its state (the previous block's switch and the running phase) lives
// for the whole process, so a later render loop continues it.

struct TestToneState {
    bool was = false;
    double phase = 0.0;  // radians, never wrapped
};

TestToneState& ProcessTestToneState();

// Applies the tone to n interleaved stereo frames when it is on or was on in the block
// before; true when it did (the frames are then the tone's). A rate of 0 or below counts
// as 48000 Hz.
bool ApplyTestTone(TestToneState& state, bool tone, float* frames, int n, int sample_rate);
