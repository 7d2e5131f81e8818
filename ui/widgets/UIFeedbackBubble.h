#pragma once
// The bubble and the panel that show a window's feedback entries: one line of text per
// entry, each followed by a progress bar when the entry has progress. The window builds
// them through its widget hooks.

class UIBubbleLayer;
class UIFeedbackList;

// A bubble (panel false) or a panel with rounder corners and wider margins, already laid
// out at its preferred size; null when no entry is visible. The caller owns it, and the
// entries remember the labels and bars made for them.
UIBubbleLayer* BuildFeedbackBubble(UIFeedbackList& entries, bool panel);
