#pragma once
// What the row kinds that measure themselves share about their size: a row in a list is
// as wide as the list's data, elsewhere as wide as its text; the adjust flags turn the
// preferred size into fixed limits before the layout rules apply.

#include "ui/widgets/lists/UIListItem.h"

// The list's data width inside a list, else the text width.
float RowPreferredWidth(const UIListItem& row, float textWidth);
// Sets the preferred size; an adjust-minimum flag fixes that axis (minimum and maximum),
// an adjust-maximum flag caps it. Then the layout rules.
void SetRowPreferredSize(UIListItem& row, float w, float h);
