/*
 * Lets an owner's settings items be found by category, and keeps that list in step with the items'
 * lifetimes. A constructor stores a pointer to the variable, the kind and the limits or choices,
 * then ends in Register, which makes the owner's collection on first use and appends the item. The
 * destructor takes the item out again through the same lookup. Items without an owner share one
 * process-wide collection. Since the variable and the owner are held by pointer, both must outlive
 * the item.
 */
#include "editor/context/PreferenceCollection.h"

#include <cstdarg>
#include <cstring>
#include <utility>

#include "base/attributes/DataItem.h"

namespace {

// The static pointer starts as null before any code runs and the collection is not deleted here,
// so items with static storage can register during start-up and still unregister at exit. With
// make false this is a pure lookup, which lets Of ask without creating anything.
PreferenceCollection* ProcessCollection(bool make) {
    static PreferenceCollection* collection = nullptr;
    if (collection == nullptr && make) collection = new PreferenceCollection();
    return collection;
}

}  // namespace

PreferenceCollection* PreferenceCollection::Of(Object* owner) {
    if (owner == nullptr) return ProcessCollection(false);
    DataItem* item = owner->FindDataItem(kAttributeName);
    // The data item holds an untyped pointer, so this cast is right only because Ensure stores a
    // PreferenceCollection* under the same name. Nothing else may be stored under kAttributeName.
    return item ? static_cast<PreferenceCollection*>(item->AsPointer()) : nullptr;
}

PreferenceCollection* PreferenceCollection::Ensure(Object* owner) {
    if (owner == nullptr) return ProcessCollection(true);
    // Reusing the found collection is what puts later items of an owner behind the earlier ones in
    // a single list.
    if (PreferenceCollection* found = Of(owner)) return found;
    auto* collection = new PreferenceCollection();
    // The owner frees the collection with its attributes; the data item only finds it.
    owner->AdoptObject(collection);
    // The pointer goes to void* from PreferenceCollection* itself, the type Of casts back to.
    // Storing a base class pointer instead could give a different address after the round trip.
    owner->SetDataItem(new DataItem(static_cast<void*>(collection)), kAttributeName, false);
    return collection;
}

// The index counts matching items only. With categories A, B, A, asking for index 1 of A passes
// the first A (index drops to 0), skips B and returns the third item. A panel can therefore ask
// for 0, 1, 2 and so on until it gets null.
PreferenceCollectionItem* PreferenceCollection::ItemAt(int32_t index, const char* category) const {
    if (category == nullptr || index < 0) return nullptr;
    PreferenceCategoryIs matches{category};
    for (PreferenceCollectionItem* item : items_) {
        if (!matches(item)) continue;
        if (index-- == 0) return item;
    }
    return nullptr;
}

// A null item or null category matches nothing; both tests must come before strcmp, which needs
// valid strings.
bool PreferenceCategoryIs::operator()(const PreferenceCollectionItem* item) const {
    return item != nullptr && category != nullptr &&
           std::strcmp(item->category.String(), category) == 0;
}

// ---- items ----

PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int32_t* value,
                                                   const char* category, const char* label,
                                                   const char* help)
    : category(category), label(label), help(help), value(value), kind(kSwitch) {
    Register(owner);
}

// In the initialiser list the outer name is the member and the inner one the parameter, so
// handler(std::move(handler)) moves the argument into the item. An empty handler is allowed: the
// controls test it before they install a callback.
PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int32_t* value,
                                                   const char* category, const char* label,
                                                   PreferenceHandler handler, const char* help)
    : category(category),
      label(label),
      help(help),
      value(value),
      kind(kSwitch),
      handler(std::move(handler)) {
    Register(owner);
}

// Takes min and max unchecked; they are stored as given and reach the selector when the control is
// made.
PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int32_t* value,
                                                   const char* category, const char* label,
                                                   int32_t min, int32_t max, const char* help)
    : category(category),
      label(label),
      help(help),
      value(value),
      min(min),
      max(max),
      kind(kInteger) {
    Register(owner);
}

PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int32_t* value,
                                                   const char* category, const char* label,
                                                   PreferenceHandler handler, int32_t min,
                                                   int32_t max, const char* help)
    : category(category),
      label(label),
      help(help),
      value(value),
      min(min),
      max(max),
      kind(kInteger),
      handler(std::move(handler)) {
    Register(owner);
}

// The kind, not the presence of a format, decides whether the format is used, so a plain integer
// item leaves its format empty.
PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int32_t* value,
                                                   const char* category, const char* label,
                                                   PreferenceHandler handler, const char* format,
                                                   int32_t min, int32_t max, const char* help)
    : category(category),
      label(label),
      help(help),
      format(format),
      value(value),
      min(min),
      max(max),
      kind(kFormattedInteger),
      handler(std::move(handler)) {
    Register(owner);
}

PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int32_t* value,
                                                   const char* category, const char* label,
                                                   const char* firstLabel, int firstValue, ...)
    : category(category), label(label), value(value), kind(kChoice) {
    // The compiler does not check the variable arguments: after firstValue they must alternate
    // const char* and int. End them with nullptr or a ':' string, not a bare 0, which would be
    // passed as an int and read back as a pointer.
    va_list rest;
    va_start(rest, firstValue);
    ReadChoices(firstLabel, firstValue, &rest);
    va_end(rest);
    // Registering comes after the choices are read, so the collection receives a finished item.
    Register(owner);
}

PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int32_t* value,
                                                   const char* category, const char* label,
                                                   PreferenceHandler handler,
                                                   const char* firstLabel, int firstValue, ...)
    : category(category), label(label), value(value), kind(kChoice), handler(std::move(handler)) {
    va_list rest;
    va_start(rest, firstValue);
    ReadChoices(firstLabel, firstValue, &rest);
    va_end(rest);
    Register(owner);
}

// The ignored int32_t sets this signature apart from the choice constructor, which takes the first
// label in that position. Without it the two would be the same overload.
PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int32_t* value,
                                                   const char* category, const char* label,
                                                   int32_t /*unused*/, const char* firstLabel,
                                                   int firstBit, ...)
    : category(category), label(label), value(value), kind(kBitSet) {
    va_list rest;
    va_start(rest, firstBit);
    ReadChoices(firstLabel, firstBit, &rest);
    va_end(rest);
    // A bit set has no help text.
    help = PString();
    Register(owner);
}

// Number items fill floatValue, floatMin and floatMax and leave value null and min and max at 0.
// Code that reads an item must look at kind first to know which pointer is set.
PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, float* value,
                                                   const char* category, const char* label,
                                                   const char* format, float min, float max,
                                                   const char* help)
    : category(category),
      label(label),
      help(help),
      format(format),
      floatValue(value),
      floatMin(min),
      floatMax(max),
      kind(kNumber) {
    Register(owner);
}

PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, float* value,
                                                   const char* category, const char* label,
                                                   PreferenceHandler handler, const char* format,
                                                   float min, float max, const char* help)
    : category(category),
      label(label),
      help(help),
      format(format),
      floatValue(value),
      floatMin(min),
      floatMax(max),
      kind(kNumber),
      handler(std::move(handler)) {
    Register(owner);
}

PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, PString* value,
                                                   const char* category, const char* label,
                                                   const char* help)
    : category(category), label(label), help(help), textValue(value), kind(kText) {
    Register(owner);
}

// The choices are kept as int32_t here too; they are narrowed to a byte only when the control is
// built.
PreferenceCollectionItem::PreferenceCollectionItem(Object* owner, int8_t* value,
                                                   const char* category, const char* label,
                                                   const char* firstLabel, int firstValue, ...)
    : category(category), label(label), byteValue(value), kind(kByteChoice) {
    va_list rest;
    va_start(rest, firstValue);
    ReadChoices(firstLabel, firstValue, &rest);
    va_end(rest);
    Register(owner);
}

// Uses Of rather than Ensure so that destruction does not create a collection. An item that is a
// member of a class derived from Object is destroyed before the Object base, so the owner's
// attributes can still be searched at this point.
PreferenceCollectionItem::~PreferenceCollectionItem() {
    if (PreferenceCollection* collection = PreferenceCollection::Of(owner_))
        collection->RemoveItem(this);
}

// The owner is remembered for the destructor's lookup. The collection keeps the item's address,
// which stays valid because items cannot be copied or moved.
void PreferenceCollectionItem::Register(Object* owner) {
    owner_ = owner;
    PreferenceCollection::Ensure(owner)->AddItem(this);
}

// The arguments "Low", 0, "High", 1, ":Pick one" give the choices Low = 0 and High = 1 and the
// help text "Pick one". The first pair arrives as ordinary parameters, the rest through the list.
void PreferenceCollectionItem::ReadChoices(const char* firstLabel, int firstValue, va_list* rest) {
    const char* choiceLabel = firstLabel;
    int choiceValue = firstValue;
    // A terminator in first place gives an item without choices, and firstValue is then ignored.
    // An empty label is not a terminator and makes a choice.
    while (choiceLabel != nullptr && choiceLabel[0] != ':') {
        auto* state = new PCIState();
        state->label = choiceLabel;
        state->value = choiceValue;
        choices.AddItem(state);
        choiceLabel = va_arg(*rest, const char*);
        // The terminator has no value after it, so the loop must leave before the next va_arg;
        // reading an int there would run past the arguments.
        if (choiceLabel == nullptr || choiceLabel[0] == ':') break;
        choiceValue = va_arg(*rest, int);
    }
    // A null terminator leaves help as it was, which is empty for a new item.
    if (choiceLabel != nullptr) help = choiceLabel + 1;
}
