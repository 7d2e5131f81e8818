// Graph edits of a sound: queue splitting, insertion with and without junctions, removal
// that keeps neighbours linked, walking, and edits of a sound that is playing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/graph/PartialProcessor.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/Splitter.h"
#include "tests/engine/SoundRig.h"

namespace {

// Compares by address, so a different queue with equal contents does not count.
bool Lists(const TList<ProcessorQueue*>& list, const ProcessorQueue* queue) {
    return list.IndexOf(queue) >= 0;
}

int32_t CountProcessors(Sound& sound) {
    int32_t n = 0;
    sound.ForEachProcessor([&n](PartialProcessor*) { ++n; });
    return n;
}

// Every link names a queue of the sound, and every processor sits in the queue it names.
void ExpectConsistent(Sound& sound) {
    for (ProcessorQueue* queue : sound.GetQueues()) {
        for (PartialProcessor* p : queue->processors) {
            EXPECT_EQ(p->queue, queue);
            // Checks only that a linked queue still belongs to the sound, not that the link has
            // its counterpart on the other side. The tests therefore assert both directions with
            // Lists.
            for (ProcessorQueue* q : p->inputQueues) EXPECT_GE(sound.GetQueues().IndexOf(q), 0);
            for (ProcessorQueue* q : p->outputQueues) EXPECT_GE(sound.GetQueues().IndexOf(q), 0);
        }
    }
}

// Adds to the rig a quick way to build queues of plain effects, whose processors the tests then
// address by position.
struct GraphRig : SoundRig {
    // Builds one queue of n effects in signal order: out[0] is the head and out[n - 1] the tail,
    // because inserting before nullptr appends. The array must have room for n pointers.
    ProcessorQueue* Effects(int32_t n, Volume** out) {
        auto* queue = new ProcessorQueue();
        for (int32_t i = 0; i < n; ++i) {
            out[i] = new Volume();
            queue->InsertProcessor(out[i], nullptr);
        }
        sound->AddQueue(queue);
        return queue;
    }
};

}  // namespace

TEST(SoundGraphEditing, BreakQueueMovesTheRestAndRepointsReaders) {
    GraphRig rig;
    Volume* v[3];
    ProcessorQueue* q = rig.Effects(3, v);
    auto* reader = new Volume();
    ProcessorQueue* readerQueue = rig.Chain({reader});
    // Connect takes the reading processor first and the one it reads from second. Links name
    // queues rather than processors: the reader's inputQueues gets q, and the outputQueues of v[2]
    // gets the reader's queue.
    rig.sound->Connect(reader, v[2]);
    const int32_t nextId = rig.sound->GetNextQueueId();

    // At the tail (or with a processor not in the queue) nothing changes.
    EXPECT_EQ(rig.sound->BreakQueue(q, v[2]), q);
    EXPECT_EQ(rig.sound->BreakQueue(q, reader), q);
    EXPECT_EQ(rig.sound->BreakQueue(nullptr, v[0]), nullptr);
    EXPECT_EQ(q->CountProcessors(), 3);

    // The break falls behind the given processor: q keeps v[0], and the new queue gets v[1] and
    // v[2].
    ProcessorQueue* rest = rig.sound->BreakQueue(q, v[0]);
    ASSERT_NE(rest, q);
    EXPECT_EQ(rest->id, nextId);
    EXPECT_EQ(q->CountProcessors(), 1);
    ASSERT_EQ(rest->CountProcessors(), 2);
    EXPECT_EQ(rest->Head(), v[1]);
    EXPECT_EQ(v[2]->queue, rest);
    // Breaking does not link the two halves; that is left to whoever asked for the break.
    EXPECT_TRUE(rest->Head()->inputQueues.IsEmpty());
    // The reader was connected to v[2], which has moved, so its link must now name the new queue
    // or it would read the output of v[0].
    EXPECT_TRUE(Lists(reader->inputQueues, rest));
    EXPECT_FALSE(Lists(reader->inputQueues, q));
    EXPECT_EQ(readerQueue->Head(), reader);
    ExpectConsistent(*rig.sound);
}

TEST(SoundGraphEditing, InsertWithoutNeighboursMakesAQueue) {
    GraphRig rig;
    Volume* v[1];
    rig.Effects(1, v);
    const int32_t nextId = rig.sound->GetNextQueueId();
    auto* p = new Volume();
    // True means the sound has taken the processor; the refused insertion in a later test returns
    // false.
    EXPECT_TRUE(rig.sound->InsertProcessorBetween(p, nullptr, nullptr));
    ASSERT_NE(p->queue, nullptr);
    EXPECT_EQ(p->queue->id, nextId);
    EXPECT_EQ(p->queue->CountProcessors(), 1);
    // The processor arrives after the sound has its voice count, so insertion itself has to give
    // it one state for each voice.
    EXPECT_EQ(p->CountVoiceStates(), rig.sound->GetVoiceCount());
}

TEST(SoundGraphEditing, InsertEffectBehindAnEffectTakesItsOutputs) {
    GraphRig rig;
    Volume* v[2];
    ProcessorQueue* q = rig.Effects(2, v);
    auto* reader = new Volume();
    ProcessorQueue* readerQueue = rig.Chain({reader});
    rig.sound->Connect(reader, v[1]);

    auto* p = new Volume();
    // An effect needs no queue of its own, so it slips into the existing one: v[0], p, v[1].
    rig.sound->InsertProcessorBetween(p, v[0], v[1]);
    ASSERT_EQ(q->CountProcessors(), 3);
    EXPECT_EQ(q->processors.ItemAt(1), p);

    // Behind the tail: the new tail takes the old tail's outputs.
    auto* last = new Volume();
    // A null downstream means directly behind the upstream processor. Output links belong to the
    // tail, so they have to move when the tail changes.
    rig.sound->InsertProcessorBetween(last, v[1], nullptr);
    EXPECT_EQ(q->Tail(), last);
    EXPECT_TRUE(Lists(last->outputQueues, readerQueue));
    EXPECT_TRUE(v[1]->outputQueues.IsEmpty());
    EXPECT_EQ(rig.sound->GetQueues().CountItems(), 2);
    ExpectConsistent(*rig.sound);
}

TEST(SoundGraphEditing, InsertSplitterInsideAQueueSplitsIt) {
    GraphRig rig;
    Volume* v[2];
    ProcessorQueue* q = rig.Effects(2, v);
    auto* splitter = new Splitter();
    // A junction sits alone in its queue, so one queue of two becomes three: v[0], then the
    // splitter, then v[1].
    rig.sound->InsertProcessorBetween(splitter, v[0], v[1]);

    ASSERT_EQ(rig.sound->GetQueues().CountItems(), 3);
    ProcessorQueue* own = splitter->queue;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->CountProcessors(), 1);
    EXPECT_EQ(q->CountProcessors(), 1);
    ProcessorQueue* rest = v[1]->queue;
    EXPECT_NE(rest, q);
    // Both new connections are checked from both ends, since each side keeps its own list.
    EXPECT_TRUE(Lists(v[0]->outputQueues, own));
    EXPECT_TRUE(Lists(splitter->inputQueues, q));
    EXPECT_TRUE(Lists(splitter->outputQueues, rest));
    EXPECT_TRUE(Lists(v[1]->inputQueues, own));
    // The neighbours now lie in different queues, so these searches have to follow the links.
    EXPECT_EQ(rig.sound->FindNextProcessor(v[0]), splitter);
    EXPECT_EQ(rig.sound->FindNextProcessor(splitter), v[1]);
    EXPECT_EQ(rig.sound->FindPreviousProcessor(v[1]), splitter);
    ExpectConsistent(*rig.sound);
}

TEST(SoundGraphEditing, InsertJunctionBetweenQueuesTakesOverTheLink) {
    GraphRig rig;
    Volume* a[1];
    Volume* b[1];
    ProcessorQueue* qa = rig.Effects(1, a);
    ProcessorQueue* qb = rig.Effects(1, b);
    rig.sound->Connect(b[0], a[0]);

    auto* adder = new Adder();
    rig.sound->InsertProcessorBetween(adder, a[0], b[0]);
    ProcessorQueue* r = adder->queue;
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(Lists(adder->inputQueues, qa));
    EXPECT_TRUE(Lists(adder->outputQueues, qb));
    // The direct link from A to B must go on both sides; if it stayed, B would still read A past
    // the adder.
    EXPECT_TRUE(Lists(a[0]->outputQueues, r));
    EXPECT_FALSE(Lists(a[0]->outputQueues, qb));
    EXPECT_TRUE(Lists(b[0]->inputQueues, r));
    EXPECT_FALSE(Lists(b[0]->inputQueues, qa));

    // An effect between the junction and B heads B's queue and reads the junction.
    auto* p = new Volume();
    // The effect joins B's queue instead of getting its own, giving p, b[0]. Input links belong to
    // the head, so the link to the junction moves from b[0] to p.
    rig.sound->InsertProcessorBetween(p, adder, b[0]);
    EXPECT_EQ(qb->Head(), p);
    EXPECT_TRUE(Lists(p->inputQueues, r));
    EXPECT_TRUE(b[0]->inputQueues.IsEmpty());
    ExpectConsistent(*rig.sound);
}

TEST(SoundGraphEditing, InsertWithoutUpstreamInFrontOfAHead) {
    GraphRig rig;
    auto* adder = new Adder();
    ProcessorQueue* adderQueue = rig.Chain({adder});
    auto* p = new Volume();
    // The downstream processor is a junction, which shares its queue with nobody, so the effect
    // gets a new queue linked to it.
    rig.sound->InsertProcessorBetween(p, nullptr, adder);
    ASSERT_NE(p->queue, nullptr);
    EXPECT_NE(p->queue, adderQueue);
    EXPECT_TRUE(Lists(adder->inputQueues, p->queue));
    EXPECT_TRUE(Lists(p->outputQueues, adderQueue));

    Volume* v[2];
    ProcessorQueue* q = rig.Effects(2, v);
    auto* head = new Volume();
    // Here the downstream processor is an effect at the head, so the new one simply goes in front
    // of it in the same queue.
    rig.sound->InsertProcessorBetween(head, nullptr, v[0]);
    EXPECT_EQ(q->Head(), head);

    // Not a head: nothing is linked and the caller keeps the processor.
    auto* stray = new Volume();
    EXPECT_FALSE(rig.sound->InsertProcessorBetween(stray, nullptr, v[1]));
    EXPECT_EQ(stray->queue, nullptr);
    stray->Release();
    ExpectConsistent(*rig.sound);
}

TEST(SoundGraphEditing, RemovingKeepsNeighboursLinked) {
    GraphRig rig;
    Volume* x[1];
    Volume* v[3];
    ProcessorQueue* qx = rig.Effects(1, x);
    ProcessorQueue* q = rig.Effects(3, v);
    // Gives the head an input link, so that there is something to hand over when it is removed.
    rig.sound->Connect(v[0], x[0]);

    // The head of three: the second becomes head with the removed one's inputs.
    rig.sound->RemoveProcessor(v[0]);
    EXPECT_EQ(q->Head(), v[1]);
    EXPECT_TRUE(Lists(v[1]->inputQueues, qx));
    // A removed processor must not keep pointing into the graph it has left.
    EXPECT_EQ(v[0]->queue, nullptr);
    EXPECT_TRUE(v[0]->inputQueues.IsEmpty());
    // RemoveProcessor leaves the processor alive, as the checks above still read it; dropping it
    // is up to the caller.
    v[0]->Release();

    // The tail: its predecessor takes its outputs.
    auto* reader = new Volume();
    ProcessorQueue* readerQueue = rig.Chain({reader});
    rig.sound->Connect(reader, v[2]);
    rig.sound->RemoveProcessor(v[2]);
    EXPECT_TRUE(Lists(v[1]->outputQueues, readerQueue));
    v[2]->Release();

    // The only processor of a queue: the queue goes and nobody links to it.
    const int32_t queuesBefore = rig.sound->GetQueues().CountItems();
    // By now v[1] holds both the input from x and the output to the reader. Removing an effect
    // that is alone in its queue drops both links and does not join x to the reader, unlike the
    // removal of a junction.
    rig.sound->RemoveProcessor(v[1]);
    EXPECT_EQ(rig.sound->GetQueues().CountItems(), queuesBefore - 1);
    EXPECT_TRUE(x[0]->outputQueues.IsEmpty());
    EXPECT_TRUE(reader->inputQueues.IsEmpty());
    v[1]->Release();
    ExpectConsistent(*rig.sound);
}

TEST(SoundGraphEditing, RemovingJunctionsJoinsTheFirstBranches) {
    GraphRig rig;
    {
        Volume* x[1];
        Volume* y[1];
        Volume* z[1];
        ProcessorQueue* qx = rig.Effects(1, x);
        ProcessorQueue* qy = rig.Effects(1, y);
        ProcessorQueue* qz = rig.Effects(1, z);
        auto* adder = new Adder();
        rig.Chain({adder});
        // The order of the Connect calls matters: x is the first input, so x is the branch that
        // stays linked to z, while y is cut off.
        rig.sound->Connect(adder, x[0]);
        rig.sound->Connect(adder, y[0]);
        rig.sound->Connect(z[0], adder);
        rig.sound->RemoveProcessor(adder);
        adder->Release();
        EXPECT_TRUE(Lists(x[0]->outputQueues, qz));
        EXPECT_TRUE(Lists(z[0]->inputQueues, qx));
        EXPECT_FALSE(Lists(z[0]->inputQueues, qy));
        EXPECT_TRUE(y[0]->outputQueues.IsEmpty());
        ExpectConsistent(*rig.sound);
    }
    {
        // The queues of the first block are still in the sound, so the consistency check at the
        // end covers them as well.
        Volume* x[1];
        Volume* y[1];
        Volume* z[1];
        ProcessorQueue* qx = rig.Effects(1, x);
        ProcessorQueue* qy = rig.Effects(1, y);
        rig.Effects(1, z);
        auto* splitter = new Splitter();
        rig.Chain({splitter});
        // The mirror case: one input and two outputs. The first output, y, is joined to x, and z
        // is left without an input.
        rig.sound->Connect(splitter, x[0]);
        rig.sound->Connect(y[0], splitter);
        rig.sound->Connect(z[0], splitter);
        rig.sound->RemoveProcessor(splitter);
        splitter->Release();
        EXPECT_TRUE(Lists(x[0]->outputQueues, qy));
        EXPECT_TRUE(Lists(y[0]->inputQueues, qx));
        EXPECT_TRUE(z[0]->inputQueues.IsEmpty());
        ExpectConsistent(*rig.sound);
    }
}

TEST(SoundGraphEditing, NoLinkOutlivesADeletedQueue) {
    // A junction with an input and no output: its rules unlink nothing, yet its queue goes.
    GraphRig rig;
    rig.BuildBasicSound();
    auto* adder = new Adder();
    rig.Chain({adder});
    rig.sound->Connect(adder, rig.envelope);
    rig.sound->RemoveProcessor(adder);
    adder->Release();
    // There is no downstream neighbour to join, but the envelope's link to the deleted queue must
    // still disappear.
    EXPECT_TRUE(rig.envelope->outputQueues.IsEmpty());
    ExpectConsistent(*rig.sound);
    // Playing a note afterwards shows that the renderer still gets through the graph once the
    // queue is gone.
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Render(0, 512);
    EXPECT_GT(rig.sound->CountRenderedPartials(), 0);
}

TEST(SoundGraphEditing, DisconnectUndoesConnect) {
    GraphRig rig;
    Volume* a[1];
    Volume* b[1];
    Volume* c[1];
    ProcessorQueue* qa = rig.Effects(1, a);
    rig.Effects(1, b);
    ProcessorQueue* qc = rig.Effects(1, c);
    rig.sound->Connect(b[0], a[0]);
    rig.sound->Connect(b[0], a[0]);  // twice: Connect does not look for duplicates
    rig.sound->Connect(b[0], c[0]);
    // One Disconnect has to remove both copies of the duplicate link, on both sides, and leave the
    // link to c alone.
    rig.sound->Disconnect(b[0], a[0]);
    EXPECT_FALSE(Lists(b[0]->inputQueues, qa));
    EXPECT_TRUE(Lists(b[0]->inputQueues, qc));
    EXPECT_TRUE(a[0]->outputQueues.IsEmpty());
    EXPECT_EQ(rig.sound->FindNextProcessor(a[0]), nullptr);
    EXPECT_EQ(rig.sound->FindNextProcessor(c[0]), b[0]);
    // A null on either side must be accepted without disturbing the graph.
    rig.sound->Disconnect(nullptr, c[0]);
    rig.sound->Disconnect(b[0], nullptr);
    ExpectConsistent(*rig.sound);
}

TEST(SoundGraphEditing, WalkingAndUpstream) {
    GraphRig rig;
    Volume* a[2];
    Volume* b[1];
    rig.Effects(2, a);
    rig.Effects(1, b);
    rig.sound->Connect(b[0], a[1]);
    EXPECT_EQ(rig.sound->GetNextProcessor(a[0]), a[1]);
    // From the tail of a queue the walk goes on to the head of the queue it feeds; inside a queue
    // it takes the next processor.
    EXPECT_EQ(rig.sound->GetNextProcessor(a[1]), b[0]);
    EXPECT_EQ(rig.sound->GetNextProcessor(b[0]), nullptr);
    EXPECT_EQ(rig.sound->GetPreviousProcessor(b[0]), a[1]);
    EXPECT_EQ(rig.sound->GetPreviousProcessor(a[0]), nullptr);
    EXPECT_EQ(rig.sound->GetNextProcessor(nullptr), nullptr);

    // The search starts at the first argument and goes against the signal flow, looking for the
    // second. A processor counts as upstream of itself.
    EXPECT_TRUE(rig.sound->IsUpstream(b[0], b[0]));
    EXPECT_TRUE(rig.sound->IsUpstream(b[0], a[0]));
    EXPECT_FALSE(rig.sound->IsUpstream(a[0], b[0]));
    EXPECT_FALSE(rig.sound->IsUpstream(b[0], nullptr));
    EXPECT_FALSE(rig.sound->IsUpstream(nullptr, b[0]));

    // A loop in the graph ends the walk instead of running forever.
    rig.sound->Connect(a[0], b[0]);
    auto* outside = new Volume();
    // The processor sought is in no queue, so the walk cannot stop early by finding it and has to
    // notice the loop.
    EXPECT_FALSE(rig.sound->IsUpstream(b[0], outside));
    outside->Release();
}

// One thread edits the graph while this one renders it. Each round of edits undoes itself, so the
// number of processors at the end is known whatever the timing.
TEST(SoundGraphEditing, EditsWhilePlayingLoseNothing) {
    GraphRig rig;
    rig.BuildBasicSound();
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int32_t i = 0; i < 300; ++i) {
            auto* gain = new Volume();
            rig.sound->InsertProcessorBetween(gain, rig.waveforms, rig.detune);
            auto* splitter = new Splitter();
            // The first round finds detune and envelope in one queue and splits it. Later rounds
            // find them in two linked queues and take over that link instead, so the number of
            // queues does not grow.
            rig.sound->InsertProcessorBetween(splitter, rig.detune, rig.envelope);
            rig.sound->RemoveProcessor(gain);
            // The editor gives up its reference while the other thread may be rendering, so by now
            // the graph must no longer lead to this processor.
            gain->Release();
            rig.sound->RemoveProcessor(splitter);
            splitter->Release();
        }
        done.store(true);
    });
    uint64_t time = 0;
    float peak = 0.0f;
    while (!done.load()) {
        std::vector<float> block = rig.Render(time, 64);
        for (float s : block) peak = std::max(peak, std::fabs(s));
        time += 64;
        // A device asks for blocks at intervals; rendering back to back would take the
        // sound's lock again before the waiting editor got it (under emulation it starved
        // the editor for minutes).
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // The checks below walk the queue lists, so the editing has to be over first.
    editor.join();
    EXPECT_EQ(CountProcessors(*rig.sound), 3);
    // The first splitter split the queue; removing a junction keeps the halves linked.
    EXPECT_EQ(rig.sound->GetQueues().CountItems(), 2);
    // The two halves lie in separate queues, so this order holds only if their link survived the
    // last removal.
    EXPECT_EQ(rig.sound->FindNextProcessor(rig.waveforms), rig.detune);
    EXPECT_EQ(rig.sound->FindNextProcessor(rig.detune), rig.envelope);
    // If the editor finishes before the loop starts, no block has been rendered yet. This longer
    // one makes sure that the peak has samples to go by.
    std::vector<float> block = rig.Render(time, 512);
    for (float s : block) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.0f);
    ExpectConsistent(*rig.sound);
}
