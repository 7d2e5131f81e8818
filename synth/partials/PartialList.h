#pragma once
// The list of sets one processor hands to the next for one voice. Whether it deletes its
// sets depends on its creator.

#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "synth/partials/Partials.h"

class PartialList {
public:
    explicit PartialList(bool owning = true) : sets(owning) {}
    PartialList(const PartialList&) = delete;
    PartialList& operator=(const PartialList&) = delete;

    TObjectList<Partials*> sets;
};
