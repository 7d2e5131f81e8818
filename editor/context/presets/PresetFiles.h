#pragma once
// What the preset stores share about their files: the file or folder name a user's name
// becomes, and folder listings in a fixed order.

#include <string>
#include <vector>

#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

// The name as one visible entry of a folder: the characters no file name may hold become
// '_' (PString::ToFileName), an empty name becomes "_", and leading dots become '_' too,
// so that the entry never climbs out of its folder ("..") and never turns into a hidden
// file, which folder listings pass over.
PString PresetFileName(const PString& name);

// The listing's names sorted by bytes, so that folders and files are read in the same
// order on every file system; frees the listing.
std::vector<std::string> SortedListing(TObjectList<PString*>* listing);
