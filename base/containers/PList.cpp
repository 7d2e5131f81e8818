/*
 * Stores pointers in order, in eight slots inside the object or in one heap block, and sorts and
 * searches them. A capacity_ of 0 marks inline storage, and the code that frees, grows or swaps
 * storage relies on it. Single adds pass through MakeRoomForOne, which enlarges the grow step as
 * the list grows, while bulk adds call Reserve directly and leave the step alone. Copying and
 * removing touch only the pointers, never what they point to.
 */
#include "base/containers/PList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMaxGrowStep = 10000000;
constexpr int kInsertionRun = 16;

using LessFn = bool (*)(void*, void*, void*);

// Out of memory is not something a list can recover from; stop here rather than write
// through a null block.
void** AllocateSlots(int n) {
    // Callers ask for at least one slot; malloc(0) may return null, which would abort here.
    void* block = std::malloc(static_cast<size_t>(n) * sizeof(void*));
    if (block == nullptr) std::abort();
    return static_cast<void**>(block);
}

void InsertionSort(void** items, int n, LessFn less, void* context) {
    for (int i = 1; i < n; ++i) {
        void* item = items[i];
        int j = i;
        // Only a strictly smaller item moves left, so equal items keep their order.
        while (j > 0 && less(item, items[j - 1], context)) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

// The left half goes to the buffer (ceil(n / 2) slots); a right item wins only when it is
// strictly before the left one, which keeps equal items in order.
void MergeSort(void** items, int n, void** buffer, LessFn less, void* context) {
    if (n <= kInsertionRun) {
        InsertionSort(items, n, less, context);
        return;
    }
    int left = (n + 1) / 2;
    MergeSort(items, left, buffer, less, context);
    MergeSort(items + left, n - left, buffer, less, context);
    // When the first right item does not go before the last left one, the halves are already in
    // order and no merge is needed.
    if (!less(items[left], items[left - 1], context)) return;
    std::memcpy(buffer, items, static_cast<size_t>(left) * sizeof(void*));
    int i = 0;
    int j = left;
    int k = 0;
    // Writing into items is possible because k never passes j, so no unread right item is
    // overwritten. Right items left over at the end are already in place, and only the buffer has
    // to be drained.
    while (i < left && j < n) {
        if (less(items[j], buffer[i], context)) {
            items[k++] = items[j++];
        } else {
            items[k++] = buffer[i++];
        }
    }
    while (i < left) items[k++] = buffer[i++];
}

// Only A to Z are folded; other bytes must match exactly. A shorter text differs at its
// terminator, so neither is read past its end.
bool EqualNoCase(const char* a, const char* b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (;; ++a, ++b) {
        unsigned char ca = lower(static_cast<unsigned char>(*a));
        unsigned char cb = lower(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

}  // namespace

PList::PList() : items_(inline_), capacity_(0), count_(0), growStep_(kDefaultGrowStep) {}

PList::PList(const PList& other)
    : items_(inline_), capacity_(0), count_(0), growStep_(kDefaultGrowStep) {
    CopyItemsFrom(other, kDefaultGrowStep);
}

PList& PList::operator=(const PList& other) {
    if (this == &other) return *this;
    // Resets the storage to inline, as CopyItemsFrom expects; a short source therefore brings a
    // heap list back to its inline slots.
    ReleaseHeap();
    CopyItemsFrom(other, growStep_);
    return *this;
}

PList::~PList() {
    ReleaseHeap();
}

void PList::ReleaseHeap() {
    // Inline slots are part of the object and must never reach free.
    if (capacity_ > 0) std::free(items_);
    items_ = inline_;
    capacity_ = 0;
}

// Expects inline storage; more than eight items get a heap block with heapExtra spare slots.
void PList::CopyItemsFrom(const PList& other, int heapExtra) {
    int n = other.count_;
    if (n > kInlineSlots) {
        // Nine items copied by the constructor get 9 + 128 = 137 slots.
        capacity_ = n + heapExtra;
        items_ = AllocateSlots(capacity_);
    }
    if (n > 0) std::memcpy(items_, other.items_, static_cast<size_t>(n) * sizeof(void*));
    count_ = n;
}

void PList::MakeEmpty() {
    count_ = 0;
}

// Must run before a slot is written, as it may replace items_. With the default step, the ninth
// item brings 128 slots, and later growth gives 256, 448 and 736 as the step goes 128, 192, 288.
void PList::MakeRoomForOne() {
    if (capacity_ == 0) {
        if (count_ < kInlineSlots) return;
        Reserve(growStep_);
    } else if (count_ >= capacity_) {
        Reserve(capacity_ + growStep_);
        int64_t step = static_cast<int64_t>(static_cast<double>(growStep_) * 1.5);
        // Clearing the low bit keeps the step even.
        step &= ~int64_t{1};
        growStep_ = static_cast<int32_t>(std::min<int64_t>(step, kMaxGrowStep));
    }
}

void PList::AddItem(void* item) {
    MakeRoomForOne();
    items_[count_++] = item;
}

void PList::AddItemAt(void* item, int index) {
    if (index < 0 || index >= count_) {
        AddItem(item);
        return;
    }
    MakeRoomForOne();
    std::memmove(items_ + index + 1, items_ + index,
                 static_cast<size_t>(count_ - index) * sizeof(void*));
    items_[index] = item;
    ++count_;
}

bool PList::AddList(const PList& other) {
    int n = other.count_;
    if (n == 0) return false;
    // Inline storage counts as capacity 0, so even a short addition moves the list to the heap: 2
    // items plus 3 reserve 25 slots.
    if (capacity_ < count_ + n) Reserve(count_ + n + 20);
    // other may be this list: its items pointer is read after the reserve.
    std::memcpy(items_ + count_, other.items_, static_cast<size_t>(n) * sizeof(void*));
    count_ += n;
    return true;
}

void PList::PrependList(const PList& other) {
    int n = other.count_;
    if (capacity_ < count_ + n) Reserve(count_ + n + 20);
    if (n == 0) return;
    std::memmove(items_ + n, items_, static_cast<size_t>(count_) * sizeof(void*));
    // Prepending a list to itself: its items are already in the first n slots.
    if (&other != this) {
        std::memcpy(items_, other.items_, static_cast<size_t>(n) * sizeof(void*));
    }
    count_ += n;
}

bool PList::RemoveItem(void* item) {
    int index = IndexOf(item);
    if (index < 0) return false;
    // RemoveItemAt is not virtual in PList, so this takes out the pointer without going through
    // RemoveSlotAt.
    RemoveItemAt(index);
    return item != nullptr;
}

void* PList::RemoveItemAt(int index) {
    if (index < 0 || index >= count_) return nullptr;
    void* item = items_[index];
    std::memmove(items_ + index, items_ + index + 1,
                 static_cast<size_t>(count_ - index - 1) * sizeof(void*));
    --count_;
    return item;
}

bool PList::ReplaceItem(int index, void* item) {
    if (index < 0 || index >= count_) return false;
    items_[index] = item;
    return true;
}

bool PList::SwapItems(int a, int b) {
    if (a < 0 || a >= count_ || b < 0 || b >= count_) return false;
    std::swap(items_[a], items_[b]);
    return true;
}

// The address is good only until the storage is replaced, and inserts or removals may put another
// item in the slot.
void** PList::ItemSlot(int index) {
    return index >= 0 && index < count_ ? items_ + index : nullptr;
}

void PList::MakeEmptyAndReserve(int n) {
    // Emptying first means Reserve has no old items to copy. MakeEmpty is virtual, so a derived
    // list's version runs here.
    MakeEmpty();
    Reserve(n);
}

void PList::Reserve(int n) {
    if (capacity_ >= n) return;
    // A list still on its inline slots may hold more items than asked for; keep them all.
    if (n < count_) n = count_;
    void** block = AllocateSlots(n);
    if (count_ > 0) std::memcpy(block, items_, static_cast<size_t>(count_) * sizeof(void*));
    if (capacity_ > 0) std::free(items_);
    items_ = block;
    capacity_ = n;
}

void PList::Swap(PList& other) {
    if (this == &other) return;
    // The inline slots are exchanged even when unused, so a short list's items travel with it.
    std::swap(inline_, other.inline_);
    std::swap(items_, other.items_);
    std::swap(capacity_, other.capacity_);
    std::swap(count_, other.count_);
    // Inline storage stays with its object; only the contents moved.
    if (capacity_ == 0) items_ = inline_;
    if (other.capacity_ == 0) other.items_ = other.inline_;
}

void PList::SortItems(int (*compare)(const void*, const void*)) {
    if (count_ > 1) std::qsort(items_, static_cast<size_t>(count_), sizeof(void*), compare);
}

void PList::StableSortItems(LessFn less, void* context) {
    if (count_ <= kInsertionRun) {
        InsertionSort(items_, count_, less, context);
        return;
    }
    // One buffer serves the whole recursion, since deeper left halves are smaller and merges run
    // one after another. For 17 items the halves are 9 and 8, so 9 slots suffice.
    void** buffer = AllocateSlots((count_ + 1) / 2);
    MergeSort(items_, count_, buffer, less, context);
    std::free(buffer);
}

bool PList::HasStringNoCase(const char* text) const {
    if (text == nullptr) return false;
    for (int i = 0; i < count_; ++i) {
        const char* item = static_cast<const char*>(items_[i]);
        // Null items are skipped, so they never match.
        if (item != nullptr && EqualNoCase(item, text)) return true;
    }
    return false;
}

// Compares addresses, not contents, so null can be searched for too.
int PList::IndexOf(const void* item) const {
    for (int i = 0; i < count_; ++i) {
        if (items_[i] == item) return i;
    }
    return -1;
}
