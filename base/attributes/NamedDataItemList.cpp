/*
 * Keeps DataItem values under names in insertion order, finding them by a linear scan in which the
 * first match wins. Set and FindOrAdd scan before appending, so they add no second entry for a
 * name. A miss in Get yields the shared empty_ member.
 */
#include "base/attributes/NamedDataItemList.h"

#include <utility>

int32_t NamedDataItemList::IndexOf(const char* name) const {
    const char* wanted = name ? name : "";
    for (int32_t i = 0; i < entries_.Count(); ++i) {
        if (entries_[i].name == wanted) return i;
    }
    return -1;
}

void NamedDataItemList::Set(const DataItem& value, const char* name) {
    int32_t index = IndexOf(name);
    if (index >= 0) {
        entries_[index].value = value;
        return;
    }
    entries_.AddItem(NamedDataItem{value, PString(name)});
}

DataItem& NamedDataItemList::Get(const char* name) {
    // Checked before the null name case, which reads entry 0.
    if (entries_.IsEmpty()) return empty_;
    if (name == nullptr) return entries_[0].value;
    int32_t index = IndexOf(name);
    return index >= 0 ? entries_[index].value : empty_;
}

const DataItem& NamedDataItemList::Get(const char* name) const {
    return const_cast<NamedDataItemList*>(this)->Get(name);
}

DataItem& NamedDataItemList::FindOrAdd(const char* name, const DataItem& value) {
    int32_t index = IndexOf(name);
    if (index >= 0) return entries_[index].value;
    entries_.AddItem(NamedDataItem{value, PString(name)});
    return entries_[entries_.Count() - 1].value;
}

void NamedDataItemList::RemoveAll(const char* name) {
    const char* wanted = name ? name : "";
    int32_t i = 0;
    while (i < entries_.Count()) {
        if (!(entries_[i].name == wanted)) {
            ++i;
            continue;
        }
        // After the shift, i stays put because the next entry now sits there: removing b from a,
        // b, b, c gives a, b, c, then a, c.
        int32_t count = entries_.Count();
        for (int32_t j = i; j + 1 < count; ++j) entries_[j] = std::move(entries_[j + 1]);
        // The vacated last slot keeps a moved-from entry that owns nothing.
        entries_.SetCount(count - 1);
    }
}
