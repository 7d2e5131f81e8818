#pragma once
// NamedDataItemList: a small ordered dictionary of DataItem values under names. Lookups of
// absent names answer an empty item ('ANYT'). Names compare exactly; a null name is the
// empty name (except in Get, where it means the first entry).

#include "base/attributes/DataItem.h"
#include "base/containers/TArray.h"
#include "base/strings/PString.h"

struct NamedDataItem {
    DataItem value;
    PString name;
};

class NamedDataItemList {
public:
    // Most lists hold an entry or two (a list row's client values): room grows from a few
    // entries, not from the array's default step of 128, which a row would carry unused.
    static constexpr int32_t kFirstEntries = 2;
    NamedDataItemList() { entries_.SetGrowStep(kFirstEntries); }

    // Assigns a copy of the value to the first entry of that name, else appends one.
    void Set(const DataItem& value, const char* name);
    DataItem& Get(const char* name);
    const DataItem& Get(const char* name) const;
    // The first entry of that name; appends (value, name) when there is none.
    DataItem& FindOrAdd(const char* name, const DataItem& value);
    void RemoveAll(const char* name);
    // A negative index (or one at or past the count) appends.
    void AddItem(const NamedDataItem& entry, int32_t index = -1) { entries_.AddItem(entry, index); }
    void FreeStorage() { entries_.FreeStorage(); }

    int32_t Count() const { return entries_.Count(); }
    int32_t Capacity() const { return entries_.Capacity(); }
    const NamedDataItem& EntryAt(int32_t index) const { return entries_[index]; }

private:
    int32_t IndexOf(const char* name) const;

    TArray<NamedDataItem> entries_;
    DataItem empty_;
};
