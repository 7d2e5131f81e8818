#pragma once
// PreviewLink: the tie between a quick preview's source (a copy that plays in a sound of
// its own, on an auxiliary channel) and the panel that feeds it. The copy plays only data
// it owns: the panel copies the edited set into it, so no pointer ever leads from the
// preview's sound into another module's keyframes, which imports, timeline edits and
// module removal free at any time. What can go stale is the panel's way to the copy:
// another preview replaces the sound on the channel, a state load removes it. The copy's
// destructor clears `source` under the link's mutex, and the panel reaches the copy only
// under that mutex, so it never touches a deleted preview.
//
// Locks: the link's mutex, then the preview sound's. Never taken by the render thread,
// which reads the copy's data under its sound's mutex alone.

#include <mutex>

class DrawnSource;

struct PreviewLink {
    std::mutex mutex;
    DrawnSource* source = nullptr;  // the copy; null once it is gone
};
