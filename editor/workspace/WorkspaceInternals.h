#pragma once
// What the workspace's own files share and no one else needs.

class UIWorkspace;

// Every box's neighbour fields, read under the sound's mutex in one go.
void AnalyseAllNeighbours(UIWorkspace& workspace);
