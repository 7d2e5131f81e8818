#pragma once
// What a run of the program on the test's JACK server tells of the program and of the
// machine: the frames the program played late, and the cycles its neighbours on the server
// missed in the same run (the recorder's gaps, the sender's xruns, missed cycles and
// messages sent late, the render reference's late blocks). The sender does little in its
// cycles; the render reference renders each block as the program does, on a thread of the
// render thread's making, one cycle ahead: a cycle that the server gave right after one it
// delayed leaves it too little time as well. Where they all kept up, a program that did
// not has only itself to blame.

#include <cstdint>

#include "app/SampleFIFO.h"
#include "tests/app/JackRecorder.h"
#include "tests/app/JackRenderReference.h"
#include "tests/support/JackMidiSender.h"

struct RunHealth {
    int64_t lateFrames = 0;
    // Of them, the cycles whose read found the FIFO taken by the render thread.
    int64_t busyReads = 0;
    int gaps = 0;
    int referenceMissed = 0;
    // Messages the sender sent after their frame (it missed the cycle that was due).
    int sentLate = 0;
    // Cycles the reference built as the program's output is missed.
    int renderReferenceLate = 0;
    bool turnedAway = false;
    bool MachineKeptUp() const {
        return gaps == 0 && referenceMissed == 0 && sentLate == 0 && renderReferenceLate == 0 &&
               !turnedAway;
    }
};

// The counts of the program and of the test's clients at the start of a stretch of a run;
// AddTo adds to a run's health what came since.
class RunCounts {
public:
    RunCounts(const SampleFIFO& fifo, const Recorder& recorder, const JackMidiSender& sender,
              const JackRenderReference& reference)
        : fifo_(fifo), recorder_(recorder), sender_(sender), reference_(reference) {
        Restart();
    }

    void Restart() {
        late_ = fifo_.CountLateFrames();
        busy_ = fifo_.CountBusyReads();
        gaps_ = recorder_.Gaps();
        missed_ = sender_.Disturbances();
        sentLate_ = sender_.Late();
        referenceLate_ = reference_.Late();
    }
    void AddTo(RunHealth* health) const {
        health->lateFrames += fifo_.CountLateFrames() - late_;
        health->busyReads += fifo_.CountBusyReads() - busy_;
        health->gaps += recorder_.Gaps() - gaps_;
        health->referenceMissed += sender_.Disturbances() - missed_;
        health->sentLate += sender_.Late() - sentLate_;
        health->renderReferenceLate += reference_.Late() - referenceLate_;
    }

private:
    const SampleFIFO& fifo_;
    const Recorder& recorder_;
    const JackMidiSender& sender_;
    const JackRenderReference& reference_;
    int64_t late_ = 0;
    int64_t busy_ = 0;
    int gaps_ = 0;
    int missed_ = 0;
    int sentLate_ = 0;
    int referenceLate_ = 0;
};
