// The graph changes the workspace makes: inserting a processor (a new source, or between
// two modules), connecting, disconnecting and removing. Each changes the sound through its
// locking graph operations, so that an edit falls between two rendered sub-blocks, then
// rebuilds the view; a removed processor is freed after every lock is let go.

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/chunks/PBuffer.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

void UIWorkspace::InsertBox(UIPartialProcessor* box, PartialProcessor* before,
                            PartialProcessor* after) {
    UIWindowLockGuard guard(Window(), false);
    auto at = modules_.end();
    if (before != nullptr) {
        UIPartialProcessor* upstream = BoxOf(before);
        at = upstream != nullptr ? std::find(modules_.begin(), modules_.end(), upstream) + 1
                                 : modules_.begin();
    } else if (after != nullptr) {
        UIPartialProcessor* downstream = BoxOf(after);
        if (downstream != nullptr) at = std::find(modules_.begin(), modules_.end(), downstream);
    }
    modules_.insert(at, box);
}

UIPartialProcessor* UIWorkspace::InsertProcessor(PartialProcessor* processor,
                                                 PartialProcessor* before, PartialProcessor* after,
                                                 PBuffer* preset) {
    if (processor == nullptr || sound_ == nullptr) return nullptr;
    const bool wasQueued = processor->queue != nullptr;
    // The graph's edits move processors between queues, which the drawn rows read.
    UIWindowScopedLock drawn(Window());
    if (!sound_->InsertProcessorBetween(processor, before, after) && !wasQueued) {
        // Nowhere to go: the sound took no reference.
        processor->Release();
        return nullptr;
    }
    // Read aside and swapped in whole, as a preset chosen in the box is: one that does not
    // read leaves the new module at its defaults instead of half read.
    if (preset != nullptr)
        if (PartialProcessor* loaded = sound_->LoadProcessorSpecific(processor, *preset))
            processor = loaded;
    UIPartialProcessor* box = nullptr;
    if (!wasQueued && (box = CreatePanel(processor)) != nullptr) InsertBox(box, before, after);
    RegenerateUI();
    // The new module comes into view with the layout centred.
    if (CenterBit(kCenterOnAdd)) RecenterLayout(box);
    return box;
}

UIPartialProcessor* UIWorkspace::AddSource(PartialProcessor* processor, PBuffer* preset) {
    return InsertProcessor(processor, nullptr, nullptr, preset);
}

void UIWorkspace::ConnectJunction(UIPartialProcessor* box, bool input, UIPartialProcessor* other) {
    if (sound_ == nullptr || !HoldsBox(box) || !HoldsBox(other)) return;
    {
        UIWindowScopedLock drawn(Window());
        if (input)
            sound_->Connect(box->processor, other->processor);
        else
            sound_->Connect(other->processor, box->processor);
    }
    RegenerateUI();
    if (CenterBit(kCenterOnConnect)) RecenterLayout();
    CloseLayersLater(1);
}

void UIWorkspace::Disconnect(UIPartialProcessor* from, UIPartialProcessor* to) {
    if (sound_ == nullptr || !HoldsBox(from) || !HoldsBox(to)) return;
    PartialProcessor* upstream = from->processor;
    PartialProcessor* downstream = to->processor;
    // Inside one queue the link is the queue itself: it is cut behind the upstream module.
    {
        UIWindowScopedLock drawn(Window());
        if (upstream->queue != nullptr && upstream->queue == downstream->queue)
            sound_->BreakQueue(upstream->queue, upstream);
        sound_->Disconnect(downstream, upstream);
    }
    RegenerateUI();
    if (CenterBit(kCenterOnDisconnect)) RecenterLayout();
}

void UIWorkspace::ForgetBox(const UIPartialProcessor* box) {
    if (anchor_ == box) anchor_ = nullptr;
    // The tree is rebuilt from the graph right after; until then nothing places boxes.
    root_.reset();
    bypasses_.clear();
    std::erase_if(junctions_, [box](const Junction& j) { return j.box == box; });
    std::erase_if(segments_, [box](const LineSegment& s) { return s.from == box || s.to == box; });
    hoveredJunction_ = -1;
    hoveredSegment_ = -1;
    for (Junction& j : junctions_) j.hovered = false;
    for (LineSegment& s : segments_) s.hovered = false;
    for (UIPartialProcessor* other : modules_) {
        if (other->inputBox == box) other->inputBox = nullptr;
        if (other->outputBox == box) other->outputBox = nullptr;
        std::erase(other->inputBoxes, box);
        std::erase(other->outputBoxes, box);
    }
}

void UIWorkspace::RemoveModule(UIPartialProcessor* box) {
    if (box == nullptr || sound_ == nullptr || !HoldsBox(box)) return;
    PartialProcessor* processor = box->processor;
    if (processor == nullptr || processor->queue == nullptr) return;

    if (box->ownWindow) {
        if (UIWindowBase* own = box->Window()) own->PostMessage(FourCC("_QRQ"));
        // The close puts the box back under this window's lock: the wait holds no window
        // lock, whoever called.
        for (int32_t poll = 0; poll < kBackPolls && box->ownWindow; ++poll) {
            UIWindowUnlockedWait unlocked;
            std::this_thread::sleep_for(std::chrono::microseconds(kBackPollMicroseconds));
        }
        if (box->ownWindow || !HoldsBox(box)) return;
    }

    {
        UIWindowLockGuard guard(Window(), true);
        // Under the lock: the box's rows read the processor's queue while they draw.
        sound_->RemoveProcessor(processor);
        modules_.erase(std::remove(modules_.begin(), modules_.end(), box), modules_.end());
        ForgetBox(box);
        if (box->Parent() != nullptr)
            box->Parent()->RemoveChild(box, false);
        else
            delete box;
    }
    // The processor left the graph under the sound's mutex; it is freed with no lock held.
    processor->Release();
    RegenerateUI();
    if (CenterBit(kCenterOnRemove)) RecenterLayout();
}
