// Editing a sound's graph: splitting queues, inserting, connecting and removing processors
// and walking from one processor to the next. Connections live in the tail of the upstream
// queue (its outputs) and the head of the downstream queue (its inputs); a junction (Adder
// or Splitter) always sits alone in a queue of its own.

#include <mutex>

#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"

namespace {

// Null counts as no junction, so callers may pass a neighbour that is absent without checking it
// first.
bool IsJunction(const PartialProcessor* processor) {
    return processor != nullptr &&
           (processor->typeId == kAdderType || processor->typeId == kSplitterType);
}

bool HeadsItsQueue(const PartialProcessor* processor) {
    return processor != nullptr && processor->queue != nullptr &&
           processor->queue->Head() == processor;
}

// The target is emptied before the source is read, so the two must be different lists; passing one
// list twice would lose its content.
void CopyQueueList(TList<ProcessorQueue*>& to, const TList<ProcessorQueue*>& from) {
    to.MakeEmpty();
    for (ProcessorQueue* queue : from) to.AddItem(queue);
}

}  // namespace

// Takes the mutex and hands over to BreakQueuePrivate. Code that already holds the mutex, such as
// InsertProcessorBetween, has to call the private form, because a std::mutex may not be locked
// twice by one thread.
ProcessorQueue* Sound::BreakQueue(ProcessorQueue* queue, PartialProcessor* processor) {
    std::lock_guard<std::mutex> lock(mutex);
    return BreakQueuePrivate(queue, processor);
}

// Cuts the queue right behind the processor and returns the queue holding what followed it.
// Breaking [X, Y, Z] at X finds at = 0, leaves [X] and returns a new queue [Y, Z]. If the
// processor is the tail, is not in the queue, or an argument is null, nothing changes and the same
// queue comes back, so a caller can compare the result with its argument. The two halves are not
// linked to each other here; InsertProcessorBetween sets those links itself.
ProcessorQueue* Sound::BreakQueuePrivate(ProcessorQueue* queue, PartialProcessor* processor) {
    if (queue == nullptr || processor == nullptr) return queue;
    int32_t at = queue->processors.IndexOf(processor);
    if (at < 0 || at == queue->CountProcessors() - 1) return queue;

    // Added while still empty, so that the moved processors keep their voices and
    // registrations as they are.
    auto* rest = new ProcessorQueue();
    AddQueuePrivate(rest);
    // Removing at the fixed index at + 1 takes the followers one by one in their old order, since
    // the list closes up after each removal. The back pointer has to change with the list, because
    // the walks and links start from processor->queue.
    while (queue->CountProcessors() > at + 1) {
        PartialProcessor* moved = queue->processors.RemoveItemAt(at + 1);
        moved->queue = rest;
        rest->processors.AddItem(moved);
    }
    // The old tail, which holds the outputs, now sits in the new queue, so queues that read from
    // the old one must read from the new one. Upstream links need no change: the old head stays
    // where it was.
    for (ProcessorQueue* other : queues) {
        if (other == rest || other->Head() == nullptr) continue;
        other->Head()->ReplaceInputQueue(rest, queue);
    }
    return rest;
}

// Writes the link at both ends, as FindNextProcessor reads the inputs of heads and
// FindPreviousProcessor the outputs of tails. The destination should therefore head its queue and
// the source should end its own; a link stored on a processor in the middle is not found by those
// walks. A queue is never connected to itself here.
void Sound::Connect(PartialProcessor* destination, PartialProcessor* source) {
    std::lock_guard<std::mutex> lock(mutex);
    if (destination == nullptr || source == nullptr) return;
    ProcessorQueue* to = destination->queue;
    ProcessorQueue* from = source->queue;
    if (to == nullptr || from == nullptr || to == from) return;
    destination->inputQueues.AddItem(from);
    source->outputQueues.AddItem(to);
}

void Sound::Disconnect(PartialProcessor* destination, PartialProcessor* source) {
    std::lock_guard<std::mutex> lock(mutex);
    if (destination == nullptr || source == nullptr) return;
    ProcessorQueue* to = destination->queue;
    ProcessorQueue* from = source->queue;
    if (to == nullptr || from == nullptr) return;
    // Connect adds without checking for duplicates: take every copy.
    destination->inputQueues.RemoveIf([from](ProcessorQueue* q) { return q == from; });
    source->outputQueues.RemoveIf([to](ProcessorQueue* q) { return q == to; });
}

// Puts P between A and B, either of which may be null. The case is chosen by A first: a junction,
// an ordinary processor, or none. P joins an existing queue where it can and otherwise gets a new
// one that is spliced into the links. The result is false for a null processor, or when there is
// no usable A and B does not head its queue.
bool Sound::InsertProcessorBetween(PartialProcessor* processor, PartialProcessor* before,
                                   PartialProcessor* after) {
    if (processor == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex);
    PartialProcessor* p = processor;
    PartialProcessor* a = before;
    PartialProcessor* b = after;
    ProcessorQueue* aQueue = a != nullptr ? a->queue : nullptr;
    ProcessorQueue* bQueue = b != nullptr ? b->queue : nullptr;
    bool linked = true;

    auto aloneInNewQueue = [this, p]() {
        auto* queue = new ProcessorQueue();
        AddQueuePrivate(queue);
        queue->InsertProcessor(p, nullptr);
        return queue;
    };
    // P takes the place of the link between A's queue and B's queue.
    auto takeOverLink = [&](ProcessorQueue* r) {
        b->ReplaceInputQueue(r, aQueue);
        a->ReplaceOutputQueue(r, bQueue);
    };

    // A neighbour that is in no queue has nothing to link to and is treated as absent from here
    // on.
    if (a != nullptr && aQueue == nullptr) a = nullptr;
    if (b != nullptr && bQueue == nullptr) b = nullptr;

    // A junction stays alone, so P cannot be appended to A's queue. It goes to the front of B's
    // queue or into a new one.
    if (a != nullptr && IsJunction(a)) {
        if (!IsJunction(p) && b != nullptr && !IsJunction(b)) {
            bQueue->PrependProcessor(p);
            p->inputQueues.AddItem(aQueue);
            // P is the head now and carries the link from A; B is fed from within the queue and
            // must not keep inputs of its own.
            b->inputQueues.MakeEmpty();
        } else {
            ProcessorQueue* r = aloneInNewQueue();
            p->inputQueues.MakeEmpty();
            p->inputQueues.AddItem(aQueue);
            if (b != nullptr) {
                p->outputQueues.MakeEmpty();
                p->outputQueues.AddItem(bQueue);
                takeOverLink(r);
            } else {
                a->outputQueues.AddItem(r);
            }
        }
    } else if (a != nullptr) {
        const int32_t aAt = aQueue->processors.IndexOf(a);
        // Being in the same queue is not enough: only if B comes after A does a cut behind A leave
        // B in the second half.
        const bool bFollowsInA =
            b != nullptr && bQueue == aQueue && aQueue->processors.IndexOf(b) > aAt;
        // An ordinary processor goes directly behind A, even if B is further along. If A was the
        // tail, its outputs move to P, the new tail. The queues downstream name A's queue, not A,
        // so their inputs stay valid.
        if (!IsJunction(p)) {
            aQueue->InsertProcessor(p, a);
            p->inputQueues.MakeEmpty();
            CopyQueueList(p->outputQueues, a->outputQueues);
            a->outputQueues.MakeEmpty();
        } else if (b != nullptr && !IsJunction(b) && bFollowsInA) {
            // The cut is made directly behind A, not in front of B. With [A, C, B] the result is
            // [A] feeding [P] feeding [C, B]. The second half cannot be empty, since B is in it,
            // so its head can be used without a check.
            ProcessorQueue* rest = BreakQueuePrivate(aQueue, a);
            ProcessorQueue* r = aloneInNewQueue();
            p->inputQueues.MakeEmpty();
            p->inputQueues.AddItem(aQueue);
            p->outputQueues.MakeEmpty();
            p->outputQueues.AddItem(rest);
            a->outputQueues.MakeEmpty();
            a->outputQueues.AddItem(r);
            rest->Head()->inputQueues.MakeEmpty();
            rest->Head()->inputQueues.AddItem(r);
        } else if (b != nullptr && !IsJunction(b) && bQueue != aQueue) {
            ProcessorQueue* r = aloneInNewQueue();
            p->inputQueues.MakeEmpty();
            p->inputQueues.AddItem(aQueue);
            p->outputQueues.MakeEmpty();
            p->outputQueues.AddItem(bQueue);
            takeOverLink(r);
        } else {
            // A junction that already has a queue is linked where it is. Its lists are added to
            // rather than replaced, so it keeps its earlier links and gains A's queue as a further
            // input.
            ProcessorQueue* r = p->queue != nullptr ? p->queue : aloneInNewQueue();
            p->inputQueues.AddItem(aQueue);
            if (b != nullptr && bQueue != aQueue) {
                p->outputQueues.AddItem(bQueue);
                takeOverLink(r);
            } else {
                a->outputQueues.AddItem(r);
            }
        }
    } else if (b == nullptr) {
        aloneInNewQueue();
    } else if (HeadsItsQueue(b) && b->typeId == kAdderType) {
        ProcessorQueue* r = aloneInNewQueue();
        p->outputQueues.MakeEmpty();
        p->outputQueues.AddItem(bQueue);
        // Added to the Adder's inputs, so those it already has remain.
        b->inputQueues.AddItem(r);
    } else if (HeadsItsQueue(b)) {
        // The new head reads what the old head read.
        bQueue->PrependProcessor(p);
        CopyQueueList(p->inputQueues, b->inputQueues);
        b->inputQueues.MakeEmpty();
    } else {
        linked = false;
    }

    // The mutex is still held, so none of these calls may lock it.
    p->SetVoiceCount(GetVoiceCount());
    PrepareInputPartials();
    RegisterParameters(p);
    return linked;
}

// Takes the processor out of the graph and closes the gap, but does not delete it here. Its
// parameters are unregistered even if it is in no queue of this sound.
void Sound::RemoveProcessor(PartialProcessor* processor) {
    if (processor == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex);
    PartialProcessor* p = processor;
    ProcessorQueue* own = p->queue;
    UnregisterParameters(p);
    if (own == nullptr || queues.IndexOf(own) < 0) return;

    // These refer to lists inside the processor, not the queue, so they can still be emptied at
    // the end after the queue has gone.
    TList<ProcessorQueue*>& ins = p->inputQueues;
    TList<ProcessorQueue*>& outs = p->outputQueues;
    // The first input and the first output of a junction are joined across it.
    auto joinAcross = [own](ProcessorQueue* in, ProcessorQueue* out) {
        if (out->Head() != nullptr) out->Head()->ReplaceInputQueue(in, own);
        if (in->Tail() != nullptr) in->Tail()->ReplaceOutputQueue(out, own);
    };
    // With inputs [X, Y, Z] and output [D], the tails of Y and Z have their outputs emptied, and X
    // is joined to D in place of the Adder's queue. The Splitter below is the mirror image: its
    // first output is joined to its input.
    if (p->typeId == kAdderType) {
        if (ins.CountItems() == 0 && outs.CountItems() == 1) {
            if (PartialProcessor* head = outs.FirstItem()->Head()) head->inputQueues.MakeEmpty();
        } else if (ins.CountItems() > 0) {
            for (int32_t i = 1; i < ins.CountItems(); ++i) {
                if (PartialProcessor* tail = ins.ItemAt(i)->Tail()) tail->outputQueues.MakeEmpty();
            }
            if (outs.CountItems() > 0) joinAcross(ins.FirstItem(), outs.FirstItem());
        }
    } else if (p->typeId == kSplitterType) {
        if (outs.CountItems() == 0 && ins.CountItems() == 1) {
            if (PartialProcessor* tail = ins.FirstItem()->Tail()) tail->outputQueues.MakeEmpty();
        } else if (outs.CountItems() > 0) {
            for (int32_t i = 1; i < outs.CountItems(); ++i) {
                if (PartialProcessor* head = outs.ItemAt(i)->Head()) head->inputQueues.MakeEmpty();
            }
            if (ins.CountItems() > 0) joinAcross(ins.FirstItem(), outs.FirstItem());
        }
    } else if (own->Head() == p && own->CountProcessors() > 1) {
        CopyQueueList(own->processors.ItemAt(1)->inputQueues, ins);
    } else if (own->Tail() == p && own->CountProcessors() > 1) {
        CopyQueueList(own->processors.ItemAt(own->CountProcessors() - 2)->outputQueues, outs);
    }

    own->RemoveProcessor(p);
    if (own->CountProcessors() == 0) {
        // No processor may keep a link to the deleted queue, whichever rule above left one.
        ForEachProcessorPrivate([own](PartialProcessor* other) {
            other->inputQueues.RemoveItem(own);
            other->outputQueues.RemoveItem(own);
        });
        queues.RemoveItem(own);
    }
    // The removed processor's links name queues it no longer belongs with.
    ins.MakeEmpty();
    outs.MakeEmpty();
}

PartialProcessor* Sound::GetNextProcessor(PartialProcessor* processor) {
    std::lock_guard<std::mutex> lock(mutex);
    return FindNextProcessor(processor);
}

PartialProcessor* Sound::GetPreviousProcessor(PartialProcessor* processor) {
    std::lock_guard<std::mutex> lock(mutex);
    return FindPreviousProcessor(processor);
}

// Expects the mutex to be held. Inside a queue the answer is the neighbour; for a head it is the
// first tail, in the sound's queue order, that lists this queue as an output. An Adder with
// several inputs thus yields just one of them.
PartialProcessor* Sound::FindPreviousProcessor(PartialProcessor* processor) const {
    if (processor == nullptr || processor->queue == nullptr) return nullptr;
    ProcessorQueue* own = processor->queue;
    int32_t at = own->processors.IndexOf(processor);
    if (at > 0) return own->processors.ItemAt(at - 1);
    if (at < 0) return nullptr;
    for (ProcessorQueue* queue : queues) {
        PartialProcessor* tail = queue->Tail();
        if (tail != nullptr && tail->outputQueues.IndexOf(own) >= 0) return tail;
    }
    return nullptr;
}

// The counterpart of FindPreviousProcessor, also called with the mutex held. It searches the
// heads' inputs, so behind a Splitter the sound's queue order decides which branch is returned,
// not the order of the Splitter's outputs.
PartialProcessor* Sound::FindNextProcessor(PartialProcessor* processor) const {
    if (processor == nullptr || processor->queue == nullptr) return nullptr;
    ProcessorQueue* own = processor->queue;
    int32_t at = own->processors.IndexOf(processor);
    if (at < 0) return nullptr;
    if (at + 1 < own->CountProcessors()) return own->processors.ItemAt(at + 1);
    for (ProcessorQueue* queue : queues) {
        PartialProcessor* head = queue->Head();
        if (head != nullptr && head->inputQueues.IndexOf(own) >= 0) return head;
    }
    return nullptr;
}

// Walks backwards from the first argument and tells whether it meets the second, so true means
// that "other" comes before "processor". A processor counts as upstream of itself.
bool Sound::IsUpstream(PartialProcessor* processor, PartialProcessor* other) {
    if (processor == nullptr || other == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex);
    int32_t total = 0;
    ForEachProcessorPrivate([&total](PartialProcessor*) { ++total; });
    // A graph with a loop must not keep the walk going: no path is longer than the
    // number of processors.
    PartialProcessor* at = processor;
    for (int32_t step = 0; at != nullptr && step <= total; ++step) {
        if (at == other) return true;
        at = FindPreviousProcessor(at);
    }
    return false;
}
