// Dragging rows out of a list: a primary press on a draggable row waits for the pointer to
// move away or the button to be held; then the rows go into a 'UIli' message with a picture
// of the pressed row, and the window's drag carries them to wherever they are dropped
// (another list, this one, or any element that takes the code). A press that starts no drag
// ends as the click it began as.
#include <cstdlib>
#include <memory>

#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

bool StillPressed(const UIListItem* row) {
    return PressedListItem.load(std::memory_order_acquire) == row;
}

}  // namespace

bool UIList::CanDragRow(const UIListItem* row) const {
    return (flags_ & UI_LIST_DRAG_ROWS) && row != nullptr && (row->DragFlags() & 3) != 1 &&
           Window() != nullptr;
}

void UIList::FillDefaultDrag(UIListItem* row, TList<UIListItem*>* rows, PMessage* message,
                             PBufferWindow* image, bool* freePixels, PPoint* hotspot,
                             PPoint where) {
    for (UIListItem* dragged : *rows) {
        message->AddPointer("itemptr", dragged);
        if (dragItemHandler_ != nullptr) dragItemHandler_(this, dragged, message);
    }
    if ((row->DragFlags() & 3) == 2) message->AddPointer("under_parent", row->ParentItem());
    message->AddInt32("old_index", IndexOf(row));
    if (dragImageHandler_ != nullptr)
        dragImageHandler_(this, row, image, freePixels, hotspot, where);
    else
        row->GetDragImage(image, freePixels, hotspot, where);
}

void UIList::DragRow(UIListItem* row, PPoint where, bool deferredClick, bool toggle,
                     bool keepOthers) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const UIElementWatcher watch(this);
    if (!window->WaitForDragStart()) {
        // Released before a drag began: the press was a click.
        if (!StillPressed(row) || !watch.Alive()) return;
        if (deferredClick) {
            ClickItem(row, toggle, false, true, keepOthers);
            if (!StillPressed(row) || !watch.Alive()) return;
            Invalidate(false);
        }
        FlushPendingEvent();
        return;
    }
    if (!StillPressed(row) || !watch.Alive()) return;
    Invalidate(false);
    PPoint pointer;
    int buttons = 0;
    window->GetMouse(&pointer, &buttons);
    if (buttons == 1) {
        const PRect shown = Shown(row)->Frame();
        const PRect rect(Frame().left, shown.top, Frame().right, shown.bottom);
        const float w = rect.Width(), h = rect.Height();
        auto message = std::make_unique<PMessage>(kListRowsDragged);
        PBufferWindow image(PRect(0, 0, w, h), PRect(0, 0, w, h), 4, nullptr);
        PBufferWindow* copyImage = nullptr;
        PBufferWindow* linkImage = nullptr;
        bool freePixels = false;
        PPoint hotspot = where - rect.LeftTop();
        std::unique_ptr<TList<UIListItem*>> rows;
        if (flags_ & UI_LIST_DRAG_SELECTION) {
            rows.reset(GetSelectedItems());
        } else {
            rows = std::make_unique<TList<UIListItem*>>();
            rows->AddItem(row);
        }
        bool go = true;
        if (dragBuilder)
            dragBuilder(this, rows.get(), message.get(), &image, &freePixels, &hotspot, where);
        else if (secondDragBuilder)
            go = secondDragBuilder(this, rows.get(), message.get(), &image, &copyImage, &linkImage,
                                   &freePixels, &hotspot, where);
        else
            FillDefaultDrag(row, rows.get(), message.get(), &image, &freePixels, &hotspot, where);
        if (!go || !StillPressed(row) || !watch.Alive()) {
            if (freePixels) std::free(image.Pixels());
            return;
        }
        if (image.Pixels() == nullptr && w > 0 && h > 0) {
            // The row draws itself, over white, into pixels the image owns.
            image.Allocate(PRect(0, 0, w, h), 4);
            image.FillRect(image.Frame(), 1, 0xFFFFFFFF);
            freePixels = false;
            if (window->LockWindow()) {
                // Drawn at its place in the window: the image's origin is the row's corner.
                image.SetTo(rect, rect, 4, image.Pixels());
                window->RenderElementToBuffer(&image, Shown(row), PPoint());
                image.SetTo(PRect(0, 0, w, h), PRect(0, 0, w, h), 4, image.Pixels());
                window->UnlockWindow();
            }
        }
        window->DragMessage(message.get(), &image, hotspot, copyImage, linkImage);
        if (freePixels) std::free(image.Pixels());
        if (!StillPressed(row) || !watch.Alive()) return;
    }
    // The drag may have removed the row or the list from the window.
    if (!window->ContainsElement(this) || !window->ContainsElement(Shown(row))) return;
    FlushPendingEvent();
    UIListItem* self = row;
    PressedListItem.compare_exchange_strong(self, nullptr);
}
