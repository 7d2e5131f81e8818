/*
 * Keeps an ordered array of pointer-sized slots that the list frees, while what the pointers refer
 * to is left alone. Each insertion first passes through MakeRoom, which calls Reserve when the
 * array is full, so a failed allocation leaves the old contents usable. Removal closes the gap and
 * keeps the capacity. Integer entries share the same array and count but are packed as 32-bit
 * values, so pointer and integer calls must not be mixed on one list.
 */
#include "synth/audiofiles/AVList.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Folds only A to Z by adding 32 and compares other bytes as they are. Both buffers must hold
// length bytes, which HasString ensures by comparing the lengths first.
bool AsciiEqualNoCase(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

AVList::AVList(int32_t capacity) {
    capacity_ = capacity > 0 ? capacity : kDefaultCapacity;
    items_ = new (std::nothrow) void*[static_cast<size_t>(capacity_)];
    if (!items_) capacity_ = 0;
}

AVList::AVList(const AVList& other) {
    capacity_ = other.count_ + kDefaultCapacity;
    items_ = new (std::nothrow) void*[static_cast<size_t>(capacity_)];
    // A failed allocation leaves count_ at 0, so the copy is a valid empty list that can still
    // grow later.
    if (!items_) {
        capacity_ = 0;
        return;
    }
    count_ = other.count_;
    if (count_ > 0) std::memcpy(items_, other.items_, sizeof(void*) * static_cast<size_t>(count_));
}

AVList::~AVList() {
    delete[] items_;
}

bool AVList::Reserve(int32_t capacity) {
    if (capacity <= capacity_) return true;
    void** grown = new (std::nothrow) void*[static_cast<size_t>(capacity)];
    if (!grown) return false;
    if (count_ > 0) std::memcpy(grown, items_, sizeof(void*) * static_cast<size_t>(count_));
    delete[] items_;
    items_ = grown;
    capacity_ = capacity;
    return true;
}

bool AVList::MakeRoom() {
    if (count_ < capacity_) return true;
    // Tested before the addition so that the signed sum cannot overflow. A default list grows from
    // 20 to 532, then to 1044.
    if (capacity_ > INT32_MAX - kGrowStep) return false;
    return Reserve(capacity_ + kGrowStep);
}

bool AVList::AddItem(void* item) {
    if (!MakeRoom()) return false;
    items_[count_++] = item;
    return true;
}

// With three values stored, the next goes to bytes 12 to 15. Room is still counted in pointer
// slots, so packed values use less than the storage reserved.
bool AVList::AddInt(int32_t value) {
    if (!MakeRoom()) return false;
    // The value goes into the next 32-bit slot of the same storage.
    std::memcpy(reinterpret_cast<char*>(items_) + sizeof(int32_t) * static_cast<size_t>(count_),
                &value, sizeof value);
    ++count_;
    return true;
}

bool AVList::AddItemAt(void* item, int32_t index) {
    if (index < 0 || index > count_) return AddItem(item);
    if (!MakeRoom()) return false;
    // The ranges overlap, so memmove is needed; inserting at count_ moves zero bytes.
    std::memmove(items_ + index + 1, items_ + index,
                 sizeof(void*) * static_cast<size_t>(count_ - index));
    items_[index] = item;
    ++count_;
    return true;
}

bool AVList::RemoveItem(const void* item) {
    int32_t index = IndexOf(item);
    if (index < 0) return false;
    RemoveItemAt(index);
    return true;
}

void* AVList::RemoveItemAt(int32_t index) {
    if (index < 0 || index >= count_) return nullptr;
    void* item = items_[index];
    std::memmove(items_ + index, items_ + index + 1,
                 sizeof(void*) * static_cast<size_t>(count_ - index - 1));
    --count_;
    return item;
}

void* AVList::ItemAt(int32_t index) const {
    return index >= 0 && index < count_ ? items_[index] : nullptr;
}

int32_t AVList::IntAt(int32_t index) const {
    if (index < 0 || index >= count_) return 0;
    int32_t value;
    std::memcpy(
        &value,
        reinterpret_cast<const char*>(items_) + sizeof(int32_t) * static_cast<size_t>(index),
        sizeof value);
    return value;
}

bool AVList::HasInt(int32_t value) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (IntAt(i) == value) return true;
    }
    return false;
}

bool AVList::HasString(const char* text) const {
    if (!text) return false;
    size_t length = std::strlen(text);
    for (int32_t i = 0; i < count_; ++i) {
        const char* item = static_cast<const char*>(items_[i]);
        if (!item || std::strlen(item) != length || !AsciiEqualNoCase(item, text, length)) continue;
        // This makes the match partly case-sensitive: for "Kick.WAV", "kick.WAV" matches, but
        // "Kick.wav" fails on its last byte.
        if (length > 0 && item[length - 1] != text[length - 1]) continue;
        if (length >= 6 && item[length - 6] != text[length - 6]) continue;
        return true;
    }
    return false;
}

int32_t AVList::IndexOf(const void* item) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (items_[i] == item) return i;
    }
    return -1;
}

void AVList::SwapWith(AVList& other) {
    std::swap(items_, other.items_);
    std::swap(capacity_, other.capacity_);
    std::swap(count_, other.count_);
}

// The comparison receives void** values disguised as const void*, so it must dereference once to
// reach an item. Equal items may end up in any order.
void AVList::SortItems(int (*compare)(const void*, const void*)) {
    if (compare && count_ > 1)
        std::qsort(items_, static_cast<size_t>(count_), sizeof(void*), compare);
}
