// The list-dragging page: rows dragged over lists, with the drop indicator between rows,
// before the first row and inside a list without gaps, the focus row on a parent, and a
// lasso in progress over a selection it is extending.
#include "base/messaging/PMessage.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

// Puts lists into the middle of a drag or a lasso by calling them directly instead of waiting for
// real input. Column makes a captioned list at a grid position, Rows fills it, and DragOver sends
// the pointer event with the message that goes with dragged rows. The order matters: a list needs
// its frame and its rows first, since the pointer positions are worked out from the frames of the
// rows.
constexpr float kColumn = 236, kGap = 16, kTop = 40, kListHeight = 260;

UIList* Column(UIElement* root, int column, float top, const char* caption, uint32_t flags) {
    const float left = kGap + static_cast<float>(column) * (kColumn + kGap);
    UIString* label = UIString::UIStringPlain(caption, true);
    root->AddChild(label);
    label->SetFrame(PRect(left, top - 24, left + kColumn, top - 4));
    auto* list = new UIList(flags);
    root->AddChild(list);
    list->SetFrame(PRect(left, top, left + kColumn, top + kListHeight));
    return list;
}

void Rows(UIList* list) {
    for (const char* name : {"Init", "Warm pad", "Glass bells", "Deep bass", "Choir", "Pluck"})
        list->AddStringItem(name, -1, nullptr, nullptr);
}

// Rows dragged over the list at the row's top or bottom quarter.
void DragOver(UIList* list, int32_t row, bool lowerHalf) {
    const PRect f = list->ItemAt(row)->Frame();
    // Stays a quarter of the height inside the row: for a row from 40 to 60 the point is at 55 for
    // the lower half and at 45 for the upper.
    const float y = lowerHalf ? f.bottom - f.Height() / 4 : f.top + f.Height() / 4;
    PMessage rows(kListRowsDragged);
    rows.AddPointer("itemptr", list->ItemAt(row));
    list->MouseMoved(PPoint(f.left + 40, y), UI_TRANSIT_INSIDE, &rows);
}

GalleryPageRegistration registration("list-dragging", 15, [](UIElement* root) {
    UIList* between = Column(root, 0, kTop, "Drop indicator below a row", UI_LIST_TAKE_DROPS);
    Rows(between);
    // The selection plays no part in the drag: the message carries row 3 itself, while row 1 is
    // the selected one.
    between->ItemAt(1)->Select();
    DragOver(between, 3, true);

    UIList* first = Column(root, 1, kTop, "Before the first row", UI_LIST_TAKE_DROPS);
    Rows(first);
    DragOver(first, 0, false);

    UIList* noGaps =
        Column(root, 2, kTop, "Without gaps, above a row", UI_LIST_TAKE_DROPS | UI_LIST_NO_GAPS);
    Rows(noGaps);
    DragOver(noGaps, 2, false);

    UIList* focus = Column(root, 3, kTop, "Focus row: the hovered row's parent",
                           UI_LIST_TAKE_DROPS | UI_LIST_FOCUS_PARENTS);
    for (const char* group : {"Bass", "Pads", "Leads"}) {
        UIListItem* header = focus->AddStringItem(group, -1, nullptr, nullptr);
        focus->AddStringItem("First sound", -1, header, nullptr);
        focus->AddStringItem("Second sound", -1, header, nullptr);
    }
    // Each header is followed by its two children, so "Pads" is row 3 and row 5 is its "Second
    // sound".
    DragOver(focus, 5, true);

    // 40 + 260 + 48 = 348. The captions begin 24 above that, at 324, and so clear the upper lists,
    // which end at 300.
    const float top = kTop + kListHeight + 48;
    UIList* lasso = Column(root, 0, top, "Lasso in progress, from below", UI_LIST_LASSO);
    Rows(lasso);
    lasso->SelectRange(2, 5, false);
    const PRect last = lasso->ItemAt(5)->Frame();
    // The first point is below the last row and the second is up in row 2 and further left, so
    // both coordinates run backwards, as in a lasso drawn upwards.
    lasso->ShowLasso(true, PPoint(last.left + 180, last.bottom + 40),
                     PPoint(last.left + 60, lasso->ItemAt(2)->Frame().top + 6));

    UIList* ctrl = Column(root, 1, top, "Lasso with ctrl: added rows", UI_LIST_LASSO);
    Rows(ctrl);
    // Row 0 stands for what was selected before the lasso, rows 3 and 4 for what it adds. The
    // rectangle spans just those two, from 1 above row 3 to 4 short of the bottom of row 4.
    ctrl->ItemAt(0)->Select();
    ctrl->SelectRange(3, 4, false);
    ctrl->ShowLasso(true, PPoint(ctrl->Frame().left + 30, ctrl->ItemAt(3)->Frame().top - 1),
                    PPoint(ctrl->Frame().left + 200, ctrl->ItemAt(4)->Frame().bottom - 4));
});

}  // namespace
