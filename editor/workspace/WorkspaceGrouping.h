#pragma once
// Grouping the workspace's boxes into the layout tree, following the signal flow: a
// queue's run of modules and a chain become a column, an Adder's inputs a row above it, a
// Splitter's outputs a row below it, and a Splitter whose branches meet in one Adder a
// diamond (splitter, row of branches, Adder). Reads only the boxes' neighbour fields, so
// it runs without the sound's mutex.

#include <memory>
#include <vector>

#include "editor/workspace/LayoutContainer.h"

using LayoutList = std::vector<std::unique_ptr<LayoutContainer>>;

// Groups the top-level list (one leaf per box, in module order, at the start) until a whole
// sequence of the six passes changes nothing; records each splitter bypass.
void GroupLayout(LayoutList& top, std::vector<SplitterBypass>& bypasses);
