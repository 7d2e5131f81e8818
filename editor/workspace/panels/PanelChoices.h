#pragma once
// The choice selectors the effect panels build beside their rows, over a setting of the
// processor's table in the look the panel wants: they write under the module's edit step,
// since the render thread reads the value under the sound's lock, and the panel re-reads
// them with its other generated controls.
//
// Threads: built, refreshed and chosen on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/GeneratedControls.h"
#include "ui/controls/selectors/UIUniversalController.h"

class UIPartialProcessor;

// The panel's generated menu of its setting at the index, shown in the look (kChoice flags)
// with its row's label before it at the width (<= 0: the label's own); the panel refreshes
// it with its other generated controls.
UIUniversalController* MakeSettingSelector(UIPartialProcessor& panel, int32_t index,
                                           float labelWidth, uint32_t look);
