#pragma once
// PList: untyped list of pointers. The first eight items live inside the object, so small
// lists never allocate; beyond that the items move to a heap block for good. Items may be
// null and are never dereferenced (except by HasStringNoCase, for lists of texts).
// Not thread-safe: owners guard their lists themselves.

#include <cstdint>
#include <utility>

class PList {
public:
    static constexpr int kInlineSlots = 8;
    static constexpr int kDefaultGrowStep = 128;

    PList();
    PList(const PList& other);
    PList& operator=(const PList& other);
    virtual ~PList();

    // count = 0; the storage is kept.
    virtual void MakeEmpty();

    void AddItem(void* item);
    // Inserts at an index in [0, count); any other index appends.
    void AddItemAt(void* item, int index);
    // False (nothing done) when the other list is empty.
    bool AddList(const PList& other);
    void PrependList(const PList& other);

    // Removes the first occurrence; true only when one was removed and it was non-null.
    bool RemoveItem(void* item);
    // Null and no change outside [0, count).
    void* RemoveItemAt(int index);
    bool ReplaceItem(int index, void* item);
    bool SwapItems(int a, int b);
    void** ItemSlot(int index);

    void MakeEmptyAndReserve(int n);
    // Grows the heap block to n slots when it is smaller; never shrinks.
    void Reserve(int n);
    // Exchanges items, count and storage; the grow steps stay with their lists.
    void Swap(PList& other);

    // Platform quicksort; the function gets the addresses of two slots.
    void SortItems(int (*compare)(const void*, const void*));
    // Stable merge sort; less(a, b) is true when a goes before b.
    template <typename Less>
    void StableSort(Less less);

    // For lists of zero-terminated texts: ASCII case-insensitive equality.
    bool HasStringNoCase(const char* text) const;

    int IndexOf(const void* item) const;

    // Index of the first item from start on that satisfies the predicate, -1 when none.
    template <typename Predicate>
    int FindIndexIf(Predicate predicate, int start = 0) const;
    // Removes every item that satisfies the predicate, in index order, through the list's
    // own remove-at operation (an owning list deletes the item there).
    template <typename Predicate>
    void RemoveIf(Predicate predicate);

    void* ItemAt(int index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }
    void* FirstItem() const { return count_ > 0 ? items_[0] : nullptr; }
    void* LastItem() const { return count_ > 0 ? items_[count_ - 1] : nullptr; }
    int CountItems() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    void** Items() const { return items_; }
    void** begin() const { return items_; }
    void** end() const { return items_ + count_; }

    // Slots of the heap block; 0 while the inline slots are in use.
    int HeapCapacity() const { return capacity_; }
    int GrowStep() const { return growStep_; }
    bool UsesInlineSlots() const { return items_ == inline_; }

protected:
    // Removal used by RemoveIf; typed lists route it to their virtual RemoveItemAt.
    virtual void* RemoveSlotAt(int index) { return PList::RemoveItemAt(index); }

private:
    void MakeRoomForOne();
    void ReleaseHeap();
    void CopyItemsFrom(const PList& other, int heapExtra);
    void StableSortItems(bool (*less)(void*, void*, void*), void* context);

    void* inline_[kInlineSlots];
    void** items_;
    int32_t capacity_;
    int32_t count_;
    int32_t growStep_;
};

template <typename Less>
void PList::StableSort(Less less) {
    struct Thunk {
        static bool Call(void* a, void* b, void* context) {
            return (*static_cast<Less*>(context))(a, b);
        }
    };
    StableSortItems(&Thunk::Call, &less);
}

template <typename Predicate>
int PList::FindIndexIf(Predicate predicate, int start) const {
    for (int i = start < 0 ? 0 : start; i < count_; ++i) {
        if (predicate(items_[i])) return i;
    }
    return -1;
}

template <typename Predicate>
void PList::RemoveIf(Predicate predicate) {
    int i = 0;
    while (i < count_) {
        if (predicate(items_[i])) {
            RemoveSlotAt(i);
        } else {
            ++i;
        }
    }
}
