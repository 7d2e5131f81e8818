/*
 * Makes user text usable as file names and turns folder listings into sorted copies.
 */
#include "editor/context/presets/PresetFiles.h"

#include <algorithm>

PString PresetFileName(const PString& name) {
    PString converted = name.ToFileName();
    if (converted.IsEmpty()) converted = "_";
    // Only the leading run changes: "..a.b" becomes "__a.b".
    for (int32_t i = 0; i < converted.Length() && converted.String()[i] == '.'; ++i) {
        *converted.CharPointerAt(i) = '_';
    }
    return converted;
}

std::vector<std::string> SortedListing(TObjectList<PString*>* listing) {
    std::vector<std::string> names;
    // Copied before the delete, so the result outlives the listing.
    for (PString* name : *listing) names.emplace_back(name->String());
    delete listing;
    std::sort(names.begin(), names.end());
    return names;
}
