#pragma once
// The panel of a module: its type's own panel where one exists, else the panel generated
// from its processor's table. The workspace asks here for every module it shows.

#include "editor/workspace/UIPartialProcessor.h"

class Adder;
class PartialProcessor;
class Splitter;
class UIWorkspace;

// The junction modules: an icon that removes the module, no header, no body.
class UIAdder : public UIPartialProcessor {
public:
    UIAdder(Adder* adder, UIWorkspace* workspace);
    Adder* adder;
};

class UISplitter : public UIPartialProcessor {
public:
    UISplitter(Splitter* splitter, UIWorkspace* workspace);
    Splitter* splitter;
};

UIPartialProcessor* CreateModulePanel(PartialProcessor* processor, UIWorkspace* workspace);
