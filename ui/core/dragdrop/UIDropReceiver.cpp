/*
 * Gathers the files and texts of a drop that arrive one at a time and delivers them as one message
 * in Complete.
 */
#include "ui/core/dragdrop/UIDropReceiver.h"

#include "base/messaging/PMessage.h"

void UIDropReceiver::Begin() {
    files_.clear();
    texts_.clear();
    collecting_ = true;
}

void UIDropReceiver::AddFile(const char* path) {
    Add(files_, path);
}

void UIDropReceiver::AddText(const char* text) {
    Add(texts_, text);
}

void UIDropReceiver::Add(std::vector<std::string>& list, const char* item) {
    if (!item) return;
    // An item without a Begin starts a new collection, which also clears leftovers; list stays
    // valid because Begin only empties it.
    if (!collecting_) Begin();
    list.emplace_back(item);
}

UIDropOutcome UIDropReceiver::Complete(UIWindowBase* window, PPoint where) {
    collecting_ = false;
    if (files_.empty() && texts_.empty()) return UIDropOutcome::Nobody;
    PMessage message = BuildDropMessage(files_, texts_);
    files_.clear();
    texts_.clear();
    // The pointer usually rests where the window last saw it: the files are news all the same.
    DragOverWindow(window, where, 0, &message, true);
    UIDropOutcome outcome = DeliverDrop(window, message, where, kDropEffectCopy);
    DragLeftWindow(window);
    // Set whatever the outcome was, but not for an empty drop.
    dropped_ = true;
    return outcome;
}

// Counts the first press after a drop as a single click: a reported 2 becomes 1, and the next 2
// stays 2.
int32_t UIDropReceiver::ClicksForPress(int32_t reported) {
    if (!dropped_) return reported;
    dropped_ = false;
    return 1;
}
