#pragma once
// TArray<T>: growable array of values with a count, a capacity and a grow step.
//
// Plain data (trivially copyable and destructible) lives in one raw block whose element 0
// is aligned to 32 bytes, so float kernels may use aligned 256-bit loads; it moves as bytes.
// Anything with constructors or a destructor lives in an array of capacity default-built
// elements and moves element by element.
//
// When full, a capacity c grows to c + max(c + c / 2, grow step): appended one at a time
// with the default step the capacities are 128, 320, 800, 2000, 5000.
//
// Nothing reports an error; element access clamps the index. Operations that do not grow
// the storage never allocate (the array is used on the audio thread).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class TArray {
public:
    static constexpr bool kPlain =
        std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
    static constexpr int kDefaultGrowStep = 128;
    static constexpr size_t kAlignment = 32;
    static_assert(alignof(T) <= kAlignment, "element alignment above the block alignment");

    TArray() = default;
    // count = capacity = n; plain elements are zero-filled. (Braces pick the list form.)
    explicit TArray(int n);
    TArray(std::initializer_list<T> values);
    // Storage for exactly max(other count, 1) elements; the grow step is copied.
    TArray(const TArray& other);
    TArray(TArray&& other) noexcept { TakeFrom(other); }
    ~TArray() { FreeStorage(); }

    // Takes the grow step, reallocates for max(other count, 1) elements unless the
    // storage can be kept (see AllocateZeroed), copies count and elements.
    TArray& operator=(const TArray& other);
    // The source is left with no storage, count 0 and its grow step.
    TArray& operator=(TArray&& other) noexcept;

    // A negative index (or one at or past the count) appends; one inside inserts there.
    void AddItem(const T& value, int index = -1);
    // An index outside [0, count - 1] is ignored. The elements after it move down one place
    // (constructed elements by move assignment); the last slot keeps its storage, and an
    // element there stays constructed until it is reused or the array goes.
    void RemoveAt(int index);
    void ReserveAdditional(int n);
    // Exactly n elements unless the capacity already suffices and force is off. A capacity
    // below the count is refused.
    void Reserve(int n, bool force = false);
    // New elements are not cleared.
    void SetCount(int n);
    // Drops the contents: a fresh zeroed block of exactly n elements, except that the block
    // is kept as it is when n equals the capacity or is below a capacity of at most 128.
    // The caller sets the count.
    void AllocateZeroed(int n) requires kPlain { AllocateFresh(n, false); }
    // As AllocateZeroed, with new elements value-initialised instead of zeroed.
    void AllocateInitialized(int n) requires kPlain { AllocateFresh(n, true); }
    // count 0, storage freed.
    void FreeAll() { FreeStorage(); }
    void FreeStorage();
    // Not stable; less(a, b) is true when a goes before b.
    template <typename Less>
    void Sort(Less less) {
        if (count_ > 1) std::sort(data_, data_ + count_, less);
    }

    // The index is clamped into [0, count - 1]; an empty array answers a spare element.
    T& operator[](int index) {
        return count_ > 0 ? data_[std::clamp(index, 0, count_ - 1)] : Spare();
    }
    const T& operator[](int index) const {
        return count_ > 0 ? data_[std::clamp(index, 0, count_ - 1)] : Spare();
    }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    int GrowStep() const { return growStep_; }
    void SetGrowStep(int step) { growStep_ = step; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

private:
    static T* NewStorage(int n, void** allocation);
    static void DeleteStorage(T* data, void* allocation);
    static int ClampCapacity(int64_t n) {
        return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
    }
    static T& Spare() {
        thread_local T spare{};
        spare = T{};
        return spare;
    }

    void Adopt(T* data, void* allocation, int capacity);
    void TakeFrom(TArray& other);
    void GrowForOne();
    bool PointsInto(const T* p) const {
        return data_ != nullptr && !std::less<const T*>()(p, data_) &&
               std::less<const T*>()(p, data_ + capacity_);
    }
    // Defined in the class: clang 14 cannot match an out-of-line trailing requires clause
    // that names a member.
    void AllocateFresh(int n, bool initialize) requires kPlain {
        bool keep = n == capacity_ || (n < capacity_ && capacity_ <= 128);
        if (!keep) {
            int slots = n > 0 ? n : 1;
            void* allocation;
            T* data = NewStorage(slots, &allocation);
            if (initialize) {
                for (int i = 0; i < slots; ++i) ::new (static_cast<void*>(data + i)) T();
            } else {
                std::memset(static_cast<void*>(data), 0, sizeof(T) * slots);
            }
            Adopt(data, allocation, n > 0 ? n : 0);
        }
        // The caller sets the count; until then it must not reach past the storage.
        if (count_ > capacity_) count_ = capacity_;
    }

    T* data_ = nullptr;
    void* allocation_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t growStep_ = kDefaultGrowStep;
};

// Out of memory is not something an array can recover from; stop rather than write
// through a null block.
template <typename T>
T* TArray<T>::NewStorage(int n, void** allocation) {
    if constexpr (kPlain) {
        void* block = std::malloc(static_cast<size_t>(n) * sizeof(T) + (kAlignment - 1));
        if (block == nullptr) std::abort();
        *allocation = block;
        auto address = reinterpret_cast<uintptr_t>(block);
        address = (address + (kAlignment - 1)) & ~static_cast<uintptr_t>(kAlignment - 1);
        return reinterpret_cast<T*>(address);
    } else {
        *allocation = nullptr;
        T* data = new (std::nothrow) T[static_cast<size_t>(n)];
        if (data == nullptr) std::abort();
        return data;
    }
}

template <typename T>
void TArray<T>::DeleteStorage(T* data, void* allocation) {
    if constexpr (kPlain) {
        (void)data;
        std::free(allocation);
    } else {
        (void)allocation;
        delete[] data;
    }
}

template <typename T>
void TArray<T>::Adopt(T* data, void* allocation, int capacity) {
    DeleteStorage(data_, allocation_);
    data_ = data;
    allocation_ = allocation;
    capacity_ = capacity;
}

template <typename T>
void TArray<T>::TakeFrom(TArray& other) {
    data_ = other.data_;
    allocation_ = other.allocation_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    growStep_ = other.growStep_;
    other.data_ = nullptr;
    other.allocation_ = nullptr;
    other.count_ = 0;
    other.capacity_ = 0;
}

template <typename T>
TArray<T>::TArray(int n) {
    if (n <= 0) return;
    data_ = NewStorage(n, &allocation_);
    if constexpr (kPlain) std::memset(static_cast<void*>(data_), 0, sizeof(T) * n);
    count_ = capacity_ = n;
}

template <typename T>
TArray<T>::TArray(std::initializer_list<T> values) {
    int n = static_cast<int>(values.size());
    if (n == 0) return;
    data_ = NewStorage(n, &allocation_);
    std::copy(values.begin(), values.end(), data_);
    count_ = capacity_ = n;
}

template <typename T>
TArray<T>::TArray(const TArray& other) : growStep_(other.growStep_) {
    int n = std::max(other.count_, 1);
    data_ = NewStorage(n, &allocation_);
    capacity_ = n;
    std::copy(other.data_, other.data_ + other.count_, data_);
    count_ = other.count_;
}

template <typename T>
TArray<T>& TArray<T>::operator=(const TArray& other) {
    if (this == &other) return *this;
    growStep_ = other.growStep_;
    int n = std::max(other.count_, 1);
    if constexpr (kPlain) {
        AllocateZeroed(n);
    } else if (capacity_ < n) {
        void* allocation;
        T* data = NewStorage(n, &allocation);
        Adopt(data, allocation, n);
    }
    std::copy(other.data_, other.data_ + other.count_, data_);
    count_ = other.count_;
    return *this;
}

template <typename T>
TArray<T>& TArray<T>::operator=(TArray&& other) noexcept {
    if (this == &other) return *this;
    FreeStorage();
    TakeFrom(other);
    return *this;
}

template <typename T>
void TArray<T>::FreeStorage() {
    DeleteStorage(data_, allocation_);
    data_ = nullptr;
    allocation_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

template <typename T>
void TArray<T>::Reserve(int n, bool force) {
    if (!force && capacity_ >= n) return;
    if (n < count_) return;
    if (n <= 0) {
        FreeStorage();
        return;
    }
    void* allocation;
    T* data = NewStorage(n, &allocation);
    if constexpr (kPlain) {
        if (count_ > 0) std::memcpy(static_cast<void*>(data), data_, sizeof(T) * count_);
    } else {
        for (int i = 0; i < count_; ++i) data[i] = std::move(data_[i]);
    }
    Adopt(data, allocation, n);
}

template <typename T>
void TArray<T>::GrowForOne() {
    if (capacity_ == 0) {
        Reserve(growStep_ > 0 ? growStep_ : 1);
        return;
    }
    if (count_ < capacity_) return;
    int64_t c = capacity_;
    int64_t step = std::max<int64_t>(c + c / 2, growStep_);
    Reserve(ClampCapacity(std::max<int64_t>(c + step, int64_t{count_} + 1)));
}

template <typename T>
void TArray<T>::ReserveAdditional(int n) {
    if (capacity_ == 0) {
        Reserve(std::max(growStep_, n));
        return;
    }
    int64_t needed = int64_t{count_} + n;
    if (needed <= capacity_) return;
    int64_t c = capacity_;
    int64_t step = std::max<int64_t>(c + c / 2, growStep_);
    Reserve(ClampCapacity(std::max(c + step, needed)));
}

template <typename T>
void TArray<T>::AddItem(const T& value, int index) {
    if constexpr (!kPlain) {
        // Growing or shifting would move the element the value refers to.
        bool moves = count_ >= capacity_ || (index >= 0 && index < count_);
        if (moves && PointsInto(&value)) {
            T copy(value);
            AddItem(copy, index);
            return;
        }
    }
    if constexpr (kPlain) {
        // Copied first: the value may be an element that growing or shifting moves.
        alignas(T) unsigned char copy[sizeof(T)];
        std::memcpy(copy, &value, sizeof(T));
        GrowForOne();
        if (index >= 0 && index < count_) {
            std::memmove(static_cast<void*>(data_ + index + 1), data_ + index,
                         sizeof(T) * (count_ - index));
        } else {
            index = count_;
        }
        std::memcpy(static_cast<void*>(data_ + index), copy, sizeof(T));
    } else {
        GrowForOne();
        if (index >= 0 && index < count_) {
            for (int i = count_; i > index; --i) data_[i] = std::move(data_[i - 1]);
        } else {
            index = count_;
        }
        data_[index] = value;
    }
    ++count_;
}

template <typename T>
void TArray<T>::RemoveAt(int index) {
    if (index < 0 || index >= count_) return;
    if constexpr (kPlain) {
        std::memmove(static_cast<void*>(data_ + index), data_ + index + 1,
                     sizeof(T) * (count_ - index - 1));
    } else {
        for (int i = index; i < count_ - 1; ++i) data_[i] = std::move(data_[i + 1]);
    }
    --count_;
}

template <typename T>
void TArray<T>::SetCount(int n) {
    if (n < 0) n = 0;
    Reserve(n);
    count_ = n;
}
