#pragma once
// TObjectList<T*>: a TList that deletes its items while its owning flag is set (when
// emptied, when an item is removed by index or pointer, and on destruction).
// TObjectListDontDelete<T*> starts with the flag off.

#include "base/containers/TList.h"

template <typename T>
class TObjectList;

template <typename T>
class TObjectList<T*> : public TList<T*> {
public:
    explicit TObjectList(bool owning = true) : owning_(owning) {}
    // Two owning lists over the same items would delete them twice.
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;

    ~TObjectList() override {
        DeleteItems();
        PList::MakeEmpty();
    }

    void MakeEmpty() override {
        DeleteItems();
        PList::MakeEmpty();
    }

    // For an owning list the returned pointer is already deleted: a found/not-found signal.
    T* RemoveItemAt(int index) override {
        T* item = static_cast<T*>(PList::RemoveItemAt(index));
        if (owning_ && item != nullptr) delete item;
        return item;
    }

    virtual T* RemoveItem(T* item) { return RemoveItemAt(TList<T*>::IndexOf(item)); }

    bool IsOwning() const { return owning_; }
    void SetOwning(bool owning) { owning_ = owning; }

private:
    // Each slot is cleared before its item is deleted, so an item whose destructor removes
    // itself from this list finds nothing to remove.
    void DeleteItems() {
        if (!owning_) return;
        for (int i = 0; i < PList::CountItems(); ++i) {
            T** slot = TList<T*>::ItemSlot(i);
            T* item = *slot;
            *slot = nullptr;
            delete item;
        }
    }

    bool owning_;
};

template <typename T>
class TObjectListDontDelete;

template <typename T>
class TObjectListDontDelete<T*> : public TObjectList<T*> {
public:
    TObjectListDontDelete() : TObjectList<T*>(false) {}
};
