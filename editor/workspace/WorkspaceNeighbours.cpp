// Which boxes feed each box and which it feeds, read from the sound's graph under its
// mutex: the fields the layout tree and the connections are built from.

#include <mutex>

#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"

namespace {

// With the sound's mutex held.
void AnalyseLocked(const UIWorkspace& workspace, const Sound& sound, UIPartialProcessor* box) {
    // Everything is reset first, as the returns below leave early: a link that was cut must not
    // survive from the last pass.
    box->inputBox = nullptr;
    box->outputBox = nullptr;
    box->inputBoxes.clear();
    box->outputBoxes.clear();
    box->inputMessage = "";
    box->outputMessage = "";
    PartialProcessor* p = box->processor;
    box->graphQueue = p != nullptr ? p->queue : nullptr;
    box->outputQueueCount = p != nullptr ? p->outputQueues.CountItems() : 0;
    if (p == nullptr) return;

    if (p->typeId == kAdderType) {
        for (ProcessorQueue* queue : p->inputQueues) {
            // The last module of an input queue is the one that feeds the Adder. One queue without
            // a box is enough for the message: of three queues with one empty, two boxes are
            // listed and the message is set.
            UIPartialProcessor* feeding = workspace.BoxOf(queue->Tail());
            if (feeding != nullptr)
                box->inputBoxes.push_back(feeding);
            else
                box->inputMessage = UIWorkspace::kInputMessage;
        }
        // Without queues the loop above never ran, so the message is set here.
        if (p->inputQueues.CountItems() == 0) box->inputMessage = UIWorkspace::kInputMessage;
    } else {
        PartialProcessor* previous = sound.FindPreviousProcessor(p);
        if (previous == nullptr) {
            // A source has nothing before it by nature and gets no message.
            if (p->processorClass != kProcessorSource)
                box->inputMessage = UIWorkspace::kInputMessage;
        } else {
            box->inputBox = workspace.BoxOf(previous);
            if (box->inputBox == nullptr) box->inputMessage = UIWorkspace::kInputMessage;
        }
    }

    if (p->typeId == kSplitterType) {
        // Outputs that lead to no box are skipped, so outputBoxes can be shorter than
        // outputQueueCount.
        for (ProcessorQueue* queue : p->outputQueues)
            if (UIPartialProcessor* fed = workspace.BoxOf(queue->Head()))
                box->outputBoxes.push_back(fed);
        return;
    }
    PartialProcessor* next = sound.FindNextProcessor(p);
    // An open end is no error; the message is for a next processor that has no box.
    if (next == nullptr) return;
    box->outputBox = workspace.BoxOf(next);
    if (box->outputBox == nullptr) box->outputMessage = UIWorkspace::kOutputMessage;
}

}  // namespace

void UIWorkspace::AnalyseNeighbours() {
    if (sound_ == nullptr) return;
    // One lock spans all boxes, so their fields describe the same state of the graph. The caller
    // must not hold this mutex already.
    std::lock_guard<std::mutex> lock(sound_->Mutex());
    for (UIPartialProcessor* box : modules_) AnalyseLocked(*this, *sound_, box);
}
