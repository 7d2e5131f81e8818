#pragma once
// The panel of a module, from one registry keyed by type id: a type with a panel class of
// its own (an editor, a preview, a menu beside its rows) has its maker there; every other
// type shows the panel generated from its table (UIPartialProcessor with its generated
// controls). The workspace asks here for every module it shows.

#include "editor/workspace/UIPartialProcessor.h"

class PartialProcessor;
class UIWorkspace;

// The names the design gives the panels that are their table alone, or their table laid out
// by a registry entry: the generated panel.
// The junction modules (Adder, Splitter) are an icon that removes the module, without header
// or body, as the generated panel shows them.
using UIAdder = UIPartialProcessor;
using UISplitter = UIPartialProcessor;
using UIVolume = UIPartialProcessor;
using UICompressor = UIPartialProcessor;
using UIRandomDecay = UIPartialProcessor;
using UIPitchBendCC = UIPartialProcessor;
using UIOctaveFilterCC = UIPartialProcessor;
using UIHarmonicsSetterCC = UIPartialProcessor;
using UIEvenOddHarmonicsCC = UIPartialProcessor;
using UITremoloCC = UIPartialProcessor;
using UIVibratoCC = UIPartialProcessor;
using UIPWM = UIPartialProcessor;
using UIInharmonicity = UIPartialProcessor;
using UIRingModulator = UIPartialProcessor;
using UIDelay = UIPartialProcessor;
using UIHarmonizer = UIPartialProcessor;
using UIIrregulator = UIPartialProcessor;
using UIDuplicatePartials = UIPartialProcessor;
using UIFrequencyModulator = UIPartialProcessor;

// Makes a panel class of its own on a module of its type.
using ModulePanelMaker = UIPartialProcessor* (*)(PartialProcessor* module, UIWorkspace* workspace);

UIPartialProcessor* CreateModulePanel(PartialProcessor* processor, UIWorkspace* workspace);
