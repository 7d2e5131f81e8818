// The six grouping passes over the workspace's top-level containers. A pass that changes
// the list starts again from its beginning; the sequence repeats while any pass changed
// something.

#include "editor/workspace/WorkspaceGrouping.h"

#include <algorithm>

#include "editor/workspace/UIPartialProcessor.h"
#include "engine/graph/PartialProcessor.h"

namespace {

int32_t TypeOf(const UIPartialProcessor* box) {
    return box != nullptr && box->processor != nullptr ? box->processor->typeId : 0;
}

bool IsLeafOf(const LayoutContainer& c, int32_t type) {
    return c.IsLeaf() && TypeOf(c.box) == type;
}

bool IsJunctionLeaf(const LayoutContainer& c) {
    return IsLeafOf(c, kAdderType) || IsLeafOf(c, kSplitterType);
}

// The first top-level container holding the box; -1 when none does.
int FindHolder(const LayoutList& top, const UIPartialProcessor* box) {
    if (box == nullptr) return -1;
    for (size_t i = 0; i < top.size(); ++i)
        if (top[i]->Contains(box)) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<LayoutContainer> MakeGroup(bool vertical) {
    auto group = std::make_unique<LayoutContainer>();
    group->vertical = vertical;
    return group;
}

// Takes the containers at the indices (any order) out of the list, answering them in the
// order of `indices`; the list closes up.
std::vector<std::unique_ptr<LayoutContainer>> TakeOut(LayoutList& top, std::vector<int> indices) {
    std::vector<std::unique_ptr<LayoutContainer>> taken;
    for (int index : indices) taken.push_back(std::move(top[static_cast<size_t>(index)]));
    top.erase(std::remove(top.begin(), top.end(), nullptr), top.end());
    return taken;
}

int IndexOf(const LayoutList& top, const LayoutContainer* c) {
    for (size_t i = 0; i < top.size(); ++i)
        if (top[i].get() == c) return static_cast<int>(i);
    return -1;
}

// 1. A run of plain leaves of one queue becomes a column.
bool QueueRuns(LayoutList& top, std::vector<SplitterBypass>&) {
    for (size_t i = 0; i < top.size(); ++i) {
        const LayoutContainer& first = *top[i];
        if (!first.IsLeaf() || IsJunctionLeaf(first) || first.box == nullptr) continue;
        size_t end = i + 1;
        while (end < top.size() && top[end]->IsLeaf() && !IsJunctionLeaf(*top[end]) &&
               top[end]->box != nullptr && top[end]->box->graphQueue == first.box->graphQueue &&
               first.box->graphQueue != nullptr)
            ++end;
        if (end - i < 2) continue;
        auto column = MakeGroup(true);
        for (size_t k = i; k < end; ++k) column->children.push_back(std::move(top[k]));
        top.erase(top.begin() + static_cast<ptrdiff_t>(i) + 1,
                  top.begin() + static_cast<ptrdiff_t>(end));
        top[i] = std::move(column);
        return true;
    }
    return false;
}

// 2. A column followed by the container that starts with its next module.
bool Chains(LayoutList& top, std::vector<SplitterBypass>&) {
    for (size_t i = 0; i < top.size(); ++i) {
        LayoutContainer& c = *top[i];
        if (!c.vertical || IsJunctionLeaf(c)) continue;
        UIPartialProcessor* last = c.LastBox();
        UIPartialProcessor* next = last != nullptr ? last->outputBox : nullptr;
        const int j = FindHolder(top, next);
        if (j < 0 || j == static_cast<int>(i)) continue;
        const LayoutContainer& target = *top[static_cast<size_t>(j)];
        if (IsLeafOf(target, kSplitterType) && target.box->outputQueueCount > 0) continue;
        if (IsLeafOf(target, kAdderType)) continue;
        if (target.FirstBox() != next) continue;
        auto column = MakeGroup(true);
        column->children.push_back(std::move(top[i]));
        column->children.push_back(std::move(top[static_cast<size_t>(j)]));
        top[i] = std::move(column);
        top.erase(top.begin() + j);
        return true;
    }
    return false;
}

// 3. A splitter whose branches all end in one Adder: splitter, row of branches, Adder.
bool Diamonds(LayoutList& top, std::vector<SplitterBypass>& bypasses) {
    for (size_t i = 0; i < top.size(); ++i) {
        if (!IsLeafOf(*top[i], kSplitterType)) continue;
        UIPartialProcessor* splitter = top[i]->box;
        const std::vector<UIPartialProcessor*>& outs = splitter->outputBoxes;
        if (outs.empty()) continue;
        std::vector<int> branches;
        UIPartialProcessor* adder = nullptr;
        bool broken = false;
        for (size_t j = 0; j < top.size() && !broken; ++j) {
            if (j == i) continue;
            UIPartialProcessor* first = top[j]->FirstBox();
            if (std::find(outs.begin(), outs.end(), first) == outs.end()) continue;
            UIPartialProcessor* end = top[j]->LastBox();
            if (end == nullptr || end->outputBox == nullptr || end->processor == nullptr ||
                TypeOf(end) == kAdderType)
                continue;
            UIPartialProcessor* merge = end->outputBox;
            if (TypeOf(merge) == kAdderType && (adder == nullptr || adder == merge)) {
                adder = merge;
                branches.push_back(static_cast<int>(j));
            } else {
                broken = true;
            }
        }
        if (broken || adder == nullptr) continue;
        int adderAt = -1;
        for (size_t j = 0; j < top.size(); ++j)
            if (top[j]->IsLeaf() && top[j]->box == adder) adderAt = static_cast<int>(j);
        if (adderAt < 0) return false;

        LayoutContainer* splitterLeaf = top[i].get();
        std::vector<int> taken = branches;
        taken.push_back(adderAt);
        std::vector<std::unique_ptr<LayoutContainer>> moved = TakeOut(top, taken);
        auto row = MakeGroup(false);
        for (size_t k = 0; k + 1 < moved.size(); ++k) row->children.push_back(std::move(moved[k]));
        if (std::find(outs.begin(), outs.end(), adder) != outs.end()) {
            auto spacer = std::make_unique<LayoutContainer>();
            bypasses.push_back({splitter, adder, spacer.get()});
            row->children.push_back(std::move(spacer));
        }
        const int at = IndexOf(top, splitterLeaf);
        auto column = MakeGroup(true);
        column->children.push_back(std::move(top[static_cast<size_t>(at)]));
        column->children.push_back(std::move(row));
        column->children.push_back(std::move(moved.back()));
        top[static_cast<size_t>(at)] = std::move(column);
        return true;
    }
    return false;
}

// The containers holding each box, in the boxes' order, each once; empty and `waiting`
// set when one of them still holds an ungrouped Adder or Splitter.
std::vector<int> Holders(const LayoutList& top, const std::vector<UIPartialProcessor*>& boxes,
                         bool* waiting) {
    std::vector<int> found;
    *waiting = false;
    for (UIPartialProcessor* box : boxes) {
        const int at = FindHolder(top, box);
        if (at < 0) continue;
        const LayoutContainer& c = *top[static_cast<size_t>(at)];
        if (c.HasUngroupedAdder() || c.HasUngroupedSplitter()) {
            *waiting = true;
            return {};
        }
        if (std::find(found.begin(), found.end(), at) == found.end()) found.push_back(at);
    }
    return found;
}

// An Adder's or a Splitter's leaf with the containers of the boxes on one side of it (its
// inputs or its outputs) as a row above or below it, once none of them waits for an
// ungrouped Adder or Splitter of its own.
bool RowBeside(LayoutList& top, int32_t type,
               std::vector<UIPartialProcessor*> UIPartialProcessor::*side, bool above) {
    for (size_t i = 0; i < top.size(); ++i) {
        if (!IsLeafOf(*top[i], type)) continue;
        bool waiting = false;
        std::vector<int> members = Holders(top, top[i]->box->*side, &waiting);
        members.erase(std::remove(members.begin(), members.end(), static_cast<int>(i)),
                      members.end());
        if (waiting || members.empty()) continue;
        LayoutContainer* leaf = top[i].get();
        std::vector<std::unique_ptr<LayoutContainer>> moved = TakeOut(top, members);
        auto row = MakeGroup(false);
        for (auto& c : moved) row->children.push_back(std::move(c));
        const int at = IndexOf(top, leaf);
        leaf->grouped = true;
        auto column = MakeGroup(true);
        if (above) column->children.push_back(std::move(row));
        column->children.push_back(std::move(top[static_cast<size_t>(at)]));
        if (!above) column->children.push_back(std::move(row));
        top[static_cast<size_t>(at)] = std::move(column);
        return true;
    }
    return false;
}

// 4. An Adder's inputs become a row above it.
bool AdderInputs(LayoutList& top, std::vector<SplitterBypass>&) {
    return RowBeside(top, kAdderType, &UIPartialProcessor::inputBoxes, true);
}

// 5. A Splitter's outputs become a row below it.
bool SplitterOutputs(LayoutList& top, std::vector<SplitterBypass>&) {
    return RowBeside(top, kSplitterType, &UIPartialProcessor::outputBoxes, false);
}

// 6. A splitter whose one output goes into an ungrouped Adder hangs below its input.
bool PassThroughSplitters(LayoutList& top, std::vector<SplitterBypass>&) {
    for (size_t i = 0; i < top.size(); ++i) {
        if (!IsLeafOf(*top[i], kSplitterType)) continue;
        UIPartialProcessor* splitter = top[i]->box;
        if (splitter->outputBoxes.size() != 1 || splitter->inputBox == nullptr) continue;
        const int out = FindHolder(top, splitter->outputBoxes.front());
        if (out < 0 || !IsLeafOf(*top[static_cast<size_t>(out)], kAdderType) ||
            top[static_cast<size_t>(out)]->grouped)
            continue;
        const int k = FindHolder(top, splitter->inputBox);
        if (k < 0 || k == static_cast<int>(i) ||
            top[static_cast<size_t>(k)]->LastBox() != splitter->inputBox)
            continue;
        std::unique_ptr<LayoutContainer> leaf = std::move(top[i]);
        leaf->grouped = true;
        auto column = MakeGroup(true);
        column->children.push_back(std::move(top[static_cast<size_t>(k)]));
        column->children.push_back(std::move(leaf));
        top[static_cast<size_t>(k)] = std::move(column);
        top.erase(top.begin() + static_cast<ptrdiff_t>(i));
        return true;
    }
    return false;
}

}  // namespace

void GroupLayout(LayoutList& top, std::vector<SplitterBypass>& bypasses) {
    using Pass = bool (*)(LayoutList&, std::vector<SplitterBypass>&);
    const Pass passes[] = {QueueRuns,   Chains,          Diamonds,
                           AdderInputs, SplitterOutputs, PassThroughSplitters};
    // Every change joins two or more containers into one, so the passes end.
    bool changed = true;
    while (changed) {
        changed = false;
        for (Pass pass : passes)
            while (pass(top, bypasses)) changed = true;
    }
}
