/*
 * Checks how a processor queue orders, owns and stores its processors, and how the two routing
 * processors hand partial lists to other queues. The queue tests build a chain, flatten it to
 * bytes and read it back, or patch and cut those bytes and expect the reading to be refused. The
 * Adder and Splitter tests size the voice storage, then drive one voice by hand: collect and
 * process for the first, fork and fetch branch lists for the second. Many results are compared by
 * address, because that tells a shared set from a copied one.
 */
#include "engine/graph/ProcessorQueue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/chunks/PBuffer.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/Splitter.h"
#include "synth/partials/PartialList.h"

namespace {

// Gives a reader its own buffer object over bytes already written; a negative n takes everything
// up to the write position, a smaller n cuts the data short. The written buffer must outlive the
// view.
PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

// Keeps a tally outside the object, so a test can still see that a processor was destroyed after
// its pointer is no longer usable.
struct Counted : PartialProcessor {
    explicit Counted(int32_t* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    void AddedToQueue() override { ++added; }
    int32_t* alive_;
    int32_t added = 0;
};

}  // namespace

TEST(ProcessorQueue, InsertPrependRemoveAndRelease) {
    int32_t alive = 0;
    auto* queue = new ProcessorQueue();
    auto* a = new Counted(&alive);
    auto* b = new Counted(&alive);
    auto* c = new Counted(&alive);
    auto* d = new Counted(&alive);
    queue->InsertProcessor(a, nullptr);
    // A null anchor appends, so b lands behind a. Putting c behind a and then d in front gives d,
    // a, c, b.
    queue->InsertProcessor(b, nullptr);
    queue->InsertProcessor(c, a);  // right behind a
    queue->PrependProcessor(d);
    ASSERT_EQ(queue->CountProcessors(), 4);
    EXPECT_EQ(queue->processors.ItemAt(0), d);
    EXPECT_EQ(queue->processors.ItemAt(1), a);
    EXPECT_EQ(queue->processors.ItemAt(2), c);
    EXPECT_EQ(queue->processors.ItemAt(3), b);
    EXPECT_EQ(a->added, 1);
    EXPECT_EQ(d->added, 0);  // prepending does not announce it
    EXPECT_EQ(d->queue, queue);

    // Behind a processor that is not in the queue: appended.
    auto* e = new Counted(&alive);
    Counted outsider(&alive);
    queue->InsertProcessor(e, &outsider);
    EXPECT_EQ(queue->Tail(), e);

    // Removal clears the back pointer but does not release the processor; from here the test owns
    // c.
    queue->RemoveProcessor(c);
    EXPECT_EQ(c->queue, nullptr);
    EXPECT_EQ(queue->CountProcessors(), 4);
    PartialProcessor stranger;
    // The pointer is set by hand, so a removal that cleared it without first finding the processor
    // in the list would show.
    stranger.queue = queue;
    queue->RemoveProcessor(&stranger);  // not in it: untouched
    EXPECT_EQ(stranger.queue, queue);
    // The queue is deleted next, and this pointer would otherwise dangle.
    stranger.queue = nullptr;

    delete queue;         // releases a, b, d, e
    // Six counted objects were made, a to e and the outsider, and four went with the queue: 6 - 4
    // = 2. The stranger is a plain PartialProcessor and is not counted.
    EXPECT_EQ(alive, 2);  // c, taken out unreleased, and the outsider
    c->Release();
    EXPECT_EQ(alive, 1);
}

TEST(ProcessorQueue, QueuRoundTrip) {
    ProcessorQueue queue;
    queue.id = 12;
    auto* adder = new Adder();
    adder->box = PRect(1, 2, 3, 4);
    auto* splitter = new Splitter();
    splitter->muted = 1;
    queue.InsertProcessor(adder, nullptr);
    queue.InsertProcessor(splitter, nullptr);
    PBuffer out;
    queue.Flatten(out);
    // The tag is a 32-bit 'Queu' stored low byte first, so its letters appear reversed in memory.
    EXPECT_EQ(std::memcmp(out.data, "ueuQ", 4), 0);
    // Four 32-bit words precede the processors: tag, version, queue id and processor count. The
    // first processor's type id therefore starts at byte 16.
    int32_t header[4];
    std::memcpy(header, out.data, sizeof(header));
    EXPECT_EQ(header[1], 1);
    EXPECT_EQ(header[2], 12);
    EXPECT_EQ(header[3], 2);
    int32_t firstType = 0;
    std::memcpy(&firstType, out.data + 16, 4);
    EXPECT_EQ(firstType, 2);

    ProcessorQueue back;
    PBuffer in = View(out);
    ASSERT_EQ(back.Unflatten(in), 0);
    // The reader must stop exactly where the writer did, or data following a queue would be read
    // from the wrong place.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(back.id, 12);
    ASSERT_EQ(back.CountProcessors(), 2);
    EXPECT_EQ(back.Head()->typeId, 2);
    EXPECT_EQ(back.Head()->box.right, 3.0f);
    EXPECT_EQ(back.Tail()->typeId, 3);
    EXPECT_EQ(back.Tail()->muted.load(), 1);
    // The back pointer must name the queue that did the reading, not the one that was written.
    EXPECT_EQ(back.Head()->queue, &back);
    EXPECT_NE(dynamic_cast<Adder*>(back.Head()), nullptr);
    EXPECT_NE(dynamic_cast<Splitter*>(back.Tail()), nullptr);

    // An empty queue reads back empty with its id.
    ProcessorQueue empty;
    empty.id = 5;
    PBuffer e;
    empty.Flatten(e);
    ProcessorQueue emptyBack;
    in = View(e);
    ASSERT_EQ(emptyBack.Unflatten(in), 0);
    EXPECT_EQ(emptyBack.id, 5);
    EXPECT_EQ(emptyBack.CountProcessors(), 0);
}

// Reading is all or nothing: on failure the target keeps the id and processors it had before.
TEST(ProcessorQueue, RefusedMemberLeavesNoHalfReadGraph) {
    ProcessorQueue queue;
    queue.id = 4;
    auto* first = new Adder();
    auto* second = new Adder();
    queue.InsertProcessor(first, nullptr);
    queue.InsertProcessor(second, nullptr);
    ProcessorQueue input;
    input.id = 9;
    first->inputQueues.AddItem(&input);
    PBuffer out;
    queue.Flatten(out);
    // 16 + 4 + 48 = 68 is where the second type id sits, and its 'Trns' data starts at 72. Damage
    // there is met only after the first processor has been read successfully.
    int32_t secondAt = 16 + 4 + 48;  // first processor: type id and 'Trns' with one input

    // Id 77 and a single Splitter occur nowhere in the written data, which holds id 4 and two
    // Adders, so even a partly applied read is noticed.
    auto expectUnchanged = [](ProcessorQueue& q) {
        EXPECT_EQ(q.id, 77);
        ASSERT_EQ(q.CountProcessors(), 1);
        EXPECT_EQ(q.Head()->typeId, 3);
    };
    auto target = [] {
        auto q = std::make_unique<ProcessorQueue>();
        q->id = 77;
        q->InsertProcessor(new Splitter(), nullptr);
        return q;
    };

    // The second processor's type is 34, 0 or unknown.
    for (int32_t type : {34, 0, 37, -5}) {
        PBuffer bad(out);
        std::memcpy(bad.data + secondAt, &type, 4);
        auto q = target();
        PBuffer in = View(bad);
        EXPECT_EQ(q->Unflatten(in), -1) << type;
        expectUnchanged(*q);
    }
    // A damaged 'Trns' of the second processor.
    PBuffer bad(out);
    bad.data[secondAt + 4] = 'x';
    auto q = target();
    PBuffer in = View(bad);
    EXPECT_EQ(q->Unflatten(in), -1);
    expectUnchanged(*q);

    // Every truncation, and a count beyond what remains.
    for (int32_t n = 0; n < out.position; ++n) {
        auto t = target();
        // A cut at n = 68 is the subtle one: it ends cleanly after the first processor, yet the
        // header still promises two.
        PBuffer cut = View(out, n);
        EXPECT_EQ(t->Unflatten(cut), -1) << n;
        expectUnchanged(*t);
    }
    PBuffer many(out);
    int32_t count = 1000000;
    // The count is the fourth header word, at byte 12; the bytes behind it still hold just two
    // processors.
    std::memcpy(many.data + 12, &count, 4);
    auto t = target();
    in = View(many);
    EXPECT_EQ(t->Unflatten(in), -1);
    expectUnchanged(*t);
    // These are the neighbours on both sides of version 1, the one written.
    for (int32_t version : {0, 2}) {
        PBuffer v(out);
        std::memcpy(v.data + 4, &version, 4);
        auto w = target();
        in = View(v);
        EXPECT_EQ(w->Unflatten(in), -1);
        expectUnchanged(*w);
    }
}

TEST(Adder, SumsTheCollectedStreamsWithoutCopies) {
    Adder adder;
    adder.SetVoiceCount(4);
    Partials a, b, c, d;
    PartialList first(false), second(false), third(false);
    first.sets.AddItem(&a);
    second.sets.AddItem(&b);
    second.sets.AddItem(&c);
    third.sets.AddItem(&d);

    // Starts non-null, so the null afterwards proves that Process wrote the result.
    PartialList* out = &third;
    adder.Process(VoiceContext{}, 1, 0, 100, nullptr, &out);
    EXPECT_EQ(out, nullptr);  // nothing collected

    adder.BeginBlock(1);
    adder.CollectInput(1, &first);
    adder.CollectInput(1, &second);
    adder.CollectInput(1, &third);
    EXPECT_EQ(adder.CountCollected(1), 3);
    EXPECT_EQ(adder.CountCollected(2), 0);
    adder.Process(VoiceContext{}, 1, 0, 100, nullptr, &out);
    // The first collected list becomes the output and takes in the sets of the others: 1 + 2 + 1 =
    // 4, in order of collection. It is changed in place, and the addresses below show that the
    // sets are the originals.
    ASSERT_EQ(out, &first);
    ASSERT_EQ(first.sets.CountItems(), 4);
    EXPECT_EQ(first.sets.ItemAt(0), &a);
    EXPECT_EQ(first.sets.ItemAt(1), &b);
    EXPECT_EQ(first.sets.ItemAt(2), &c);
    EXPECT_EQ(first.sets.ItemAt(3), &d);

    adder.BeginBlock(1);
    EXPECT_EQ(adder.CountCollected(1), 0);
    adder.CollectInput(1, nullptr);
    adder.Process(VoiceContext{}, 1, 0, 100, nullptr, &out);
    EXPECT_EQ(out, nullptr);  // a null first entry
    adder.ResetVoice(1);
    EXPECT_EQ(adder.CountCollected(1), 0);
    // 255 lies outside the MIDI note range of 0 to 127, so it cannot be mistaken for a played
    // note.
    EXPECT_EQ(adder.VoiceState(1).noteOnNote, 255);

    // Its own array follows the base resize rule.
    adder.SetVoiceCount(2);
    // Shrinking from 4 voices to 2 keeps the larger array; growing to 300 enlarges it, and zero
    // voices empties it.
    EXPECT_EQ(adder.CollectedCapacity(), 4);
    adder.SetVoiceCount(300);
    EXPECT_EQ(adder.CollectedCapacity(), 300);
    adder.SetVoiceCount(0);
    EXPECT_EQ(adder.CollectedCapacity(), 0);
    adder.CollectInput(0, &first);  // no voices: ignored
    EXPECT_EQ(adder.CountCollected(0), 0);
}

TEST(Splitter, TailForksIntoTheListAndCopies) {
    ProcessorQueue b0, b1, b2;
    Splitter splitter;
    splitter.outputQueues.AddItem(&b0);
    splitter.outputQueues.AddItem(&b1);
    splitter.outputQueues.AddItem(&b2);
    splitter.SetVoiceCount(2);

    Partials x, y;
    x.MakeSawUp(8);
    y.MakeSquare(4);
    PartialList in(false);
    in.sets.AddItem(&x);
    in.sets.AddItem(&y);
    // With true as the last argument, branch 0 gets the incoming list itself, so three outputs
    // need only two copies. Copy i then serves branch i + 1.
    splitter.Fork(1, &in, true);

    SplitterVoice* record = splitter.VoiceRecord(1);
    EXPECT_EQ(record->input, &in);
    ASSERT_EQ(record->copies.CountItems(), 2);
    EXPECT_EQ(splitter.GetBranchList(1, 0), &in);
    PartialList* branch1 = splitter.GetBranchList(1, 1);
    PartialList* branch2 = splitter.GetBranchList(1, 2);
    ASSERT_NE(branch1, nullptr);
    ASSERT_NE(branch2, nullptr);
    EXPECT_NE(branch1, branch2);
    ASSERT_EQ(branch1->sets.CountItems(), 2);
    EXPECT_NE(branch1->sets.ItemAt(0), &x);  // a copy
    EXPECT_EQ(branch1->sets.ItemAt(0)->GetCount(), x.GetCount());
    EXPECT_EQ(branch2->sets.ItemAt(1)->GetCount(), y.GetCount());
    EXPECT_EQ(branch1->sets.ItemAt(0), record->copies.ItemAt(0)->sets.ItemAt(0));

    // Refreshed in place, then shrunk and grown with the incoming list.
    Partials* kept = branch1->sets.ItemAt(0);
    splitter.Fork(1, &in, true);
    EXPECT_EQ(splitter.GetBranchList(1, 1)->sets.ItemAt(0), kept);
    in.sets.RemoveItemAt(1);
    splitter.Fork(1, &in, true);
    EXPECT_EQ(splitter.GetBranchList(1, 1)->sets.CountItems(), 1);
    EXPECT_EQ(splitter.GetBranchList(1, 2)->sets.CountItems(), 1);
    in.sets.AddItem(&y);
    in.sets.AddItem(&x);
    // The incoming list is now x, y, x, so each copy grows from one set to three and the last must
    // match x.
    splitter.Fork(1, &in, true);
    EXPECT_EQ(splitter.GetBranchList(1, 2)->sets.CountItems(), 3);
    EXPECT_EQ(splitter.GetBranchList(1, 2)->sets.ItemAt(2)->GetCount(), x.GetCount());

    splitter.ResetVoice(1);
    EXPECT_EQ(record->input, nullptr);
    EXPECT_EQ(record->copies.CountItems(), 0);
    EXPECT_EQ(record->outputs.CountItems(), 0);
}

TEST(Splitter, InsideAQueueEveryBranchGetsACopy) {
    ProcessorQueue b0, b1;
    Splitter splitter;
    splitter.outputQueues.AddItem(&b0);
    splitter.outputQueues.AddItem(&b1);
    splitter.SetVoiceCount(1);
    Partials x;
    PartialList in(false);
    in.sets.AddItem(&x);
    // With false, the queue goes on working on the incoming list after the fork, so no branch may
    // share it: two outputs need two copies, and no input is recorded.
    splitter.Fork(0, &in, false);
    SplitterVoice* record = splitter.VoiceRecord(0);
    EXPECT_EQ(record->input, nullptr);
    EXPECT_EQ(record->copies.CountItems(), 2);
    EXPECT_EQ(splitter.GetBranchList(0, 0), record->outputs.ItemAt(0));
    EXPECT_EQ(splitter.GetBranchList(0, 1), record->outputs.ItemAt(1));
    EXPECT_NE(splitter.GetBranchList(0, 0)->sets.ItemAt(0), &x);
    // The incoming list itself is left to the rest of the queue.
    EXPECT_EQ(in.sets.CountItems(), 1);
    EXPECT_EQ(in.sets.ItemAt(0), &x);
}
