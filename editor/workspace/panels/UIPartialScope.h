#pragma once
// UIPartialScope: the panel of the partial viewer module: the live picture of the partials
// that reach the module (UIPartialViewer, which fetches them on a thread of its own) over
// its frequency ruler, under a thin strip. The panel has nothing to re-read.
//
// Threads: built on the window's threads with the window lock held. The viewer's thread
// waits on the module: before a preset frees the module, the viewer lets go of it.

#include "editor/workspace/UIPartialProcessor.h"

class FrequencyScale;
class PartialScope;
class UIPartialViewer;

class UIPartialScope : public UIPartialProcessor {
public:
    UIPartialScope(PartialScope* scope, UIWorkspace* workspace);

    // The viewer stops waiting on the module that goes.
    void ProcessorLeaving() override;
    // After a preset that could not be loaded: the viewer watches the module again.
    void UpdateFromProcessor() override;
    // The viewer is made anew on the new module.
    void ProcessorReplaced(PartialProcessor* replacement) override;

    UIPartialViewer* viewer = nullptr;
    FrequencyScale* scale = nullptr;

private:
    void Build(PartialScope* scope);

    bool detached_ = false;
};
