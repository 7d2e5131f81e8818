/*
 * Puts a typed face on the void* storage of PList: items go in as plain pointers and come back
 * cast to T*, and the class adds no data of its own. RemoveSlotAt runs the other way, from the
 * untyped interface back into the virtual RemoveItemAt.
 */
#pragma once
// TList<T*>: typed view of a PList. It owns nothing; TObjectList adds ownership.

#include "base/containers/PList.h"

// Declared but not defined, so only pointer types work: TList<int*> selects the specialization
// below, while a TList<int> object does not compile.
template <typename T>
class TList;

template <typename T>
class TList<T*> : public PList {
public:
    TList() = default;
    TList(const TList& other) = default;
    TList& operator=(const TList& other) = default;
    ~TList() override = default;

    void MakeEmpty() override { PList::MakeEmpty(); }
    // Null and no change outside [0, count).
    virtual T* RemoveItemAt(int index) { return static_cast<T*>(PList::RemoveItemAt(index)); }

    void AddItem(T* item) { PList::AddItem(item); }
    void AddItemAt(T* item, int index) { PList::AddItemAt(item, index); }
    bool RemoveItem(T* item) { return PList::RemoveItem(item); }
    bool ReplaceItem(int index, T* item) { return PList::ReplaceItem(index, item); }
    int IndexOf(const T* item) const { return PList::IndexOf(item); }

    T* ItemAt(int index) const { return static_cast<T*>(PList::ItemAt(index)); }
    T* FirstItem() const { return static_cast<T*>(PList::FirstItem()); }
    T* LastItem() const { return static_cast<T*>(PList::LastItem()); }
    // Gives access to the slot itself, so a write replaces the pointer in place without going
    // through RemoveItemAt.
    T** ItemSlot(int index) { return reinterpret_cast<T**>(PList::ItemSlot(index)); }
    T** Items() const { return reinterpret_cast<T**>(PList::Items()); }
    T** begin() const { return Items(); }
    T** end() const { return Items() + CountItems(); }

    // less(a, b) with a, b of type T*: true when a goes before b.
    template <typename Less>
    void StableSort(Less less) {
        PList::StableSort(
            [&less](void* a, void* b) { return less(static_cast<T*>(a), static_cast<T*>(b)); });
    }
    template <typename Predicate>
    int FindIndexIf(Predicate predicate, int start = 0) const {
        return PList::FindIndexIf(
            [&predicate](void* item) { return predicate(static_cast<T*>(item)); }, start);
    }
    template <typename Predicate>
    void RemoveIf(Predicate predicate) {
        PList::RemoveIf([&predicate](void* item) { return predicate(static_cast<T*>(item)); });
    }

protected:
    // Calls the virtual RemoveItemAt, so a removal through this hook also deletes the item in an
    // owning TObjectList.
    void* RemoveSlotAt(int index) override { return RemoveItemAt(index); }
};
