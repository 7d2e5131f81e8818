/*
 * Turns a row's measured size into its preferred size and layout limits. A row's ComputeOwnSize
 * gets its width from the first function and passes it with the height to the second.
 */
#include "ui/widgets/lists/RowSizeLimits.h"

#include "ui/widgets/lists/UIList.h"

float RowPreferredWidth(const UIListItem& row, float textWidth) {
    UIList* list = row.List();
    if (list == nullptr) return textWidth;
    PRect data;
    list->DataRect(&data);
    return data.Width();
}

void SetRowPreferredSize(UIListItem& row, float w, float h) {
    row.SetPreferredSize(w, h);
    const uint32_t flags = row.Flags();
    float minW = row.MinW(), maxW = row.MaxW(), minH = row.MinH(), maxH = row.MaxH();
    if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = maxW = w;
    if (flags & UI_ADJUST_MINIMUM_HEIGHT) minH = maxH = h;
    // An axis with both flags ends the same as with the minimum flag alone.
    if (flags & UI_ADJUST_MAXIMUM_WIDTH) maxW = w;
    if (flags & UI_ADJUST_MAXIMUM_HEIGHT) maxH = h;
    row.SetCurrentLimits(minW, maxW, minH, maxH);
    row.ApplyLayoutRules();
}
