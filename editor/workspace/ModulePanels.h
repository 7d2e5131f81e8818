#pragma once
// The panel of a module: its type's own panel where one exists, else the panel generated
// from its processor's table. The workspace asks here for every module it shows.

class PartialProcessor;
class UIPartialProcessor;
class UIWorkspace;

UIPartialProcessor* CreateModulePanel(PartialProcessor* processor, UIWorkspace* workspace);
