#pragma once
// AVList: the ordered pointer list of the audio-file library. It does not own its items.
// A list holds either pointers or 32-bit values, never both: the value operations use the
// same storage as consecutive 32-bit slots. A full list grows by a fixed step of 512
// entries, not by doubling.

#include <cstdint>

class AVList {
public:
    static constexpr int32_t kDefaultCapacity = 20;
    static constexpr int32_t kGrowStep = 512;

    // A capacity of 0 or less gives the default.
    explicit AVList(int32_t capacity = kDefaultCapacity);
    // Copies the items; the copy's capacity is the count + 20.
    AVList(const AVList& other);
    AVList& operator=(const AVList&) = delete;
    virtual ~AVList();

    // The insertions answer false only when the list could not grow.
    bool AddItem(void* item);
    bool AddInt(int32_t value);
    // Inserts before the index; an index below 0 or above the count appends.
    bool AddItemAt(void* item, int32_t index);
    // Removes the first occurrence; later items move down.
    bool RemoveItem(const void* item);
    // Null and no change outside 0 .. count-1.
    void* RemoveItemAt(int32_t index);
    void MakeEmpty() { count_ = 0; }

    void* ItemAt(int32_t index) const;
    int32_t IntAt(int32_t index) const;
    void* ItemAtFast(int32_t index) const { return items_[index]; }
    void** Items() const { return items_; }
    void* FirstItem() const { return count_ > 0 ? items_[0] : nullptr; }
    void* LastItem() const { return count_ > 0 ? items_[count_ - 1] : nullptr; }

    bool HasItem(const void* item) const { return IndexOf(item) >= 0; }
    bool HasInt(int32_t value) const;
    // For lists of texts: an item of the text's length equal to it without regard to ASCII
    // case, but with exactly the text's byte at the last position and, for texts of six or
    // more characters, at the sixth position from the end.
    bool HasString(const char* text) const;
    int32_t IndexOf(const void* item) const;
    int32_t CountItems() const { return count_; }
    bool IsEmpty() const { return count_ <= 0; }
    int32_t Capacity() const { return capacity_; }

    // Exchanges items, capacity and count.
    void SwapWith(AVList& other);
    // Platform quicksort; the function gets the addresses of two slots.
    void SortItems(int (*compare)(const void*, const void*));
    // Grows the storage to the capacity when it is smaller; false when that failed.
    bool Reserve(int32_t capacity);

private:
    bool MakeRoom();

    void** items_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};
