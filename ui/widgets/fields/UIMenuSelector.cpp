// The menu selector's values, labels, entries and entry sets, and what the arrows, the
// wheel, the menus and typing do.
#include "ui/widgets/fields/UIMenuSelector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/messaging/PMessage.h"
#include "base/strings/NoteNames.h"
#include "base/strings/PString.h"
#include "base/strings/Utf8Cut.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"

namespace {

// Indexed by pitch class, 0 for C up to 11 for B. Naturals read the same in any spelling, so the
// builders below also take their plain names from this table.
constexpr const char* kFlats[12] = {"C",  "Db", "D",  "Eb", "E",  "F",
                                    "Gb", "G",  "Ab", "A",  "Bb", "B"};
constexpr const char* kNumerals[12] = {"I",   "II",   "III", "IV", "V",  "VI",
                                       "VII", "VIII", "IX",  "X",  "XI", "XII"};

bool IsBlack(int32_t pitchClass) {
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 ||
           pitchClass == 10;
}

// The value comes in as 64 bits so that a caller can add a step to an int32 without overflow.
// Reversed limits are swapped first because std::clamp is undefined when the upper limit is below
// the lower one.
int32_t ClampedInt(int64_t v, int32_t lo, int32_t hi) {
    if (hi < lo) std::swap(lo, hi);
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

// NaN is caught before the clamp, since it compares false with both limits and would pass through;
// it becomes the lower limit, taken after the swap.
float ClampedFloat(float v, float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    if (std::isnan(v)) return lo;
    return std::clamp(v, lo, hi);
}

// Null becomes an empty string, so the stored names and entry labels need no null checks later.
std::string Text(const char* text) {
    return CutUtf8(text != nullptr ? text : "", UIMenuSelector::kMaxText);
}

}  // namespace

// The selector takes the menu and deletes it in the destructor or when RebuildMenu replaces it. A
// null menu gets an empty one, which lets the methods here use menu_ without a null test.
UIMenuSelector::UIMenuSelector(const char* name, const char* displayName, UIPopUp* menu,
                               uint32_t flags, UIMenuSelectorCallback callback)
    : UIButton(name != nullptr ? name : "", nullptr, nullptr),
      name_(Text(name)),
      displayName_(Text(displayName)),
      menu_(menu != nullptr ? menu : new UIPopUp()),
      flags_(flags),
      callback_(callback) {
    SetButtonFlags((flags & UI_MENU_SELECTOR_FREE_WIDTH) != 0 ? kButtonValueSelectorFace : 0);
    SetStyle(kStyleValueSelector);
    SetFlags((Flags() & ~static_cast<uint32_t>(UI_ADJUST_MINIMUM_WIDTH)) |
             UI_ADJUST_MINIMUM_HEIGHT);
}

UIMenuSelector* UIMenuSelector::UIMenuSelectorWithHandler(
    const char* name, const char* displayName, UIPopUp* menu, uint32_t flags,
    std::function<void(UIMenuSelector*)> handler) {
    // The callback is null here, so the function object set on the next line is the one handler
    // this selector starts with.
    auto* selector = new UIMenuSelector(name, displayName, menu, flags, nullptr);
    selector->handler_ = std::move(handler);
    return selector;
}

UIMenuSelector::~UIMenuSelector() {
    delete menu_;
}

// A null display name falls back to the name as already cut. In the item mode the label is rebuilt
// at once; in the other modes the new name shows at the next ShowValue.
void UIMenuSelector::SetName(const char* name, const char* displayName) {
    name_ = Text(name);
    displayName_ = displayName != nullptr ? Text(displayName) : name_;
    if (mode_ != kItems) return;
    if (const UIMenuItem* item = menu_->ItemAt(selectedItem_)) {
        const std::string shown = displayName_ + ": " + ItemText(item->Label());
        SetLabel(shown.c_str(), true);
    }
}

// Changes the text alone: value, selection and marks stay, and the next ShowValue overwrites it.
void UIMenuSelector::SetLabelText(const char* text) {
    SetLabel(text, true);
}

// Drops a leading "name:" and one space after it, so that the name is not shown twice once a
// caller puts its own prefix in front. With the name "Mode", "Mode: Fast" gives "Fast", while
// "Fast" comes back unchanged.
std::string UIMenuSelector::ItemText(const char* label) const {
    std::string text = label != nullptr ? label : "";
    const std::string prefix = name_ + ":";
    // With an empty name the prefix would be a bare ":", and a label that starts with a colon
    // would lose it; hence the first test.
    if (!name_.empty() && text.compare(0, prefix.size(), prefix) == 0) {
        text.erase(0, prefix.size());
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    }
    return text;
}

// The index is a position in the menu, not in entries_. Outside the item mode, or when the menu
// has no such item, nothing changes.
void UIMenuSelector::SelectItem(int32_t index) {
    if (mode_ != kItems) return;
    UIMenuItem* item = menu_->ItemAt(index);
    if (item == nullptr) return;
    selectedItem_ = index;
    const std::string text = ItemText(item->Label());
    const std::string shown = displayName_.empty() ? text : displayName_ + ": " + text;
    SetLabel(shown.c_str(), true);
    // The marks are cleared before the new one is set; the other way round the chosen item would
    // lose its mark too.
    menu_->ClearMarks();
    item->SetMarked(true);
}

void UIMenuSelector::SetIntRange(int32_t minimum, int32_t maximum, int32_t step, bool showSign) {
    mode_ = kInt;
    intMin_ = minimum;
    intMax_ = maximum;
    intStep_ = step;
    showSign_ = showSign;
    // Applying the present value again pulls it into the new range and redraws the label: a value
    // of 0 becomes 10 when the range turns into 10 to 20.
    SetIntValue(intValue_);
}

void UIMenuSelector::SetFloatRange(float minimum, float maximum, float step, const char* format,
                                   bool wholeSteps) {
    mode_ = kFloat;
    floatMin_ = minimum;
    floatMax_ = maximum;
    floatStep_ = step;
    // Must be stored before SetFloatValue below, which already prints the label through it.
    floatFormat_ = CutUtf8(format != nullptr ? format : "%.2f", 15);
    wholeSteps_ = wholeSteps;
    SetFloatValue(floatValue_);
}

// Does no range check: callers pass an index they have tested or one that NearestEntry returned.
const std::string& UIMenuSelector::EntryText(int32_t index) const {
    const Entry& e = entries_[static_cast<size_t>(index)];
    return e.second.empty() ? e.label : e.second;
}

std::string UIMenuSelector::WithName(const std::string& text) const {
    return name_.empty() ? text : name_ + ": " + text;
}

std::string UIMenuSelector::ValueText() const {
    // selectedEntry_ is -1 when no entry is selected, or when a plain number has no entry of its
    // own.
    const bool named = selectedEntry_ >= 0 && selectedEntry_ < CountEntries();
    switch (mode_) {
        case kInt:
            // Named values show their label.
            if (named) return entries_[static_cast<size_t>(selectedEntry_)].label;
            if ((flags_ & UI_MENU_SELECTOR_DISPLAY_FORMAT) != 0) {
                // The display name is a format: each conversion is printed by its own type
                // and one that does not fit stays as written ("50% sat").
                const auto v = static_cast<float>(intValue_);
                return PString(displayName_.c_str()).FormatValue(v, v).String();
            }
            // Zero counts as positive here, so with the sign shown 0 reads "+0" and 5 reads "+5";
            // negative numbers bring their own minus.
            return (showSign_ && intValue_ >= 0 ? "+" : "") + std::to_string(intValue_);
        case kFloat:
            if (named) return entries_[static_cast<size_t>(selectedEntry_)].label;
            return PString(floatFormat_.c_str()).FormatValue(floatValue_, floatValue_).String();
        case kIntList:
        case kFloatList:
            // List modes prefer the second label, unlike the named numbers above, which show the
            // first. Without a selection the text is empty.
            return named ? EntryText(selectedEntry_) : std::string();
        default:
            return std::string();
    }
}

void UIMenuSelector::ShowValue() {
    SetLabel(WithName(ValueText()).c_str(), true);
}

// An exact match returns at once; otherwise the smallest distance wins, and on a tie the earlier
// entry: 15 between entries 10 and 20 picks 10. The result is -1 for an empty list and for NaN,
// whose distance is never smaller, and callers then keep their selection.
int32_t UIMenuSelector::NearestEntry(double value, bool integer) const {
    int32_t best = -1;
    double distance = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < CountEntries(); ++i) {
        const Entry& e = entries_[static_cast<size_t>(i)];
        const double v = integer ? e.intValue : e.floatValue;
        if (v == value) return i;
        const double d = std::fabs(v - value);
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

// A plain number is clamped and then looked up among the entries for a name; a list snaps to its
// nearest entry and leaves intValue_ alone. Other modes ignore the call. Neither branch runs a
// handler.
void UIMenuSelector::SetIntValue(int32_t value) {
    if (mode_ == kInt) {
        intValue_ = ClampedInt(value, intMin_, intMax_);
        selectedEntry_ = FindIntEntry(intValue_);
        ShowValue();
    } else if (mode_ == kIntList) {
        const int32_t nearest = NearestEntry(value, true);
        if (nearest < 0) return;
        selectedEntry_ = nearest;
        ShowValue();
    }
}

void UIMenuSelector::SetFloatValue(float value) {
    if (mode_ == kFloat) {
        floatValue_ = ClampedFloat(value, floatMin_, floatMax_);
        // The lookup is an exact float comparison on the clamped value, so a value reached by
        // repeated steps may miss the name of an entry that prints the same.
        selectedEntry_ = FindFloatEntry(floatValue_);
        ShowValue();
    } else if (mode_ == kFloatList) {
        const int32_t nearest = NearestEntry(value, false);
        if (nearest < 0) return;
        selectedEntry_ = nearest;
        ShowValue();
    }
}

int32_t UIMenuSelector::GetIntValue() const {
    if (mode_ == kInt) return intValue_;
    return mode_ == kIntList ? SelectedEntryInt() : 0;
}

float UIMenuSelector::GetFloatValue() const {
    if (mode_ == kFloat) return floatValue_;
    return mode_ == kFloatList ? SelectedEntryFloat() : 0;
}

// The pointer refers to the entry's own string, so it must not be kept across adding or clearing
// entries. A bad index gives null.
const char* UIMenuSelector::EntryLabel(int32_t index) const {
    if (index < 0 || index >= CountEntries()) return nullptr;
    return entries_[static_cast<size_t>(index)].label.c_str();
}

// A bad index gives 0, which cannot be told from an entry whose value is 0; SelectedEntryInt
// relies on this when the selection is -1.
int32_t UIMenuSelector::EntryInt(int32_t index) const {
    if (index < 0 || index >= CountEntries()) return 0;
    return entries_[static_cast<size_t>(index)].intValue;
}

int32_t UIMenuSelector::SelectedEntryInt() const {
    return EntryInt(selectedEntry_);
}

float UIMenuSelector::SelectedEntryFloat() const {
    if (selectedEntry_ < 0 || selectedEntry_ >= CountEntries()) return 0;
    return entries_[static_cast<size_t>(selectedEntry_)].floatValue;
}

// Works in any mode: it moves the selection and the label but leaves intValue_ as it was, and
// shows the second label where there is one.
void UIMenuSelector::SelectNearestIntEntry(int32_t value) {
    const int32_t nearest = NearestEntry(value, true);
    if (nearest < 0) return;
    selectedEntry_ = nearest;
    SetLabel(WithName(EntryText(nearest)).c_str(), true);
}

void UIMenuSelector::SelectNearestFloatEntry(float value) {
    const int32_t nearest = NearestEntry(value, false);
    if (nearest < 0) return;
    selectedEntry_ = nearest;
    SetLabel(WithName(EntryText(nearest)).c_str(), true);
}

// When several entries share a value, the first one is found.
int32_t UIMenuSelector::FindIntEntry(int32_t value) const {
    for (int32_t i = 0; i < CountEntries(); ++i)
        if (entries_[static_cast<size_t>(i)].intValue == value) return i;
    return -1;
}

int32_t UIMenuSelector::FindFloatEntry(float value) const {
    for (int32_t i = 0; i < CountEntries(); ++i)
        if (entries_[static_cast<size_t>(i)].floatValue == value) return i;
    return -1;
}

// The mode, the ascending flag and the label text stay as they were; the menu keeps its old items
// until RebuildMenu runs.
void UIMenuSelector::ClearEntries() {
    entries_.clear();
    selectedEntry_ = -1;
    menuOutdated_ = true;
}

// The one place that adds entries, so the limit holds for all the Add methods. A null second label
// is stored empty, which makes EntryText fall back to the first.
bool UIMenuSelector::Append(const char* label, const char* second, int32_t intValue,
                            float floatValue) {
    if (CountEntries() >= kMaxEntries) return false;
    entries_.push_back(Entry{Text(label), Text(second), intValue, floatValue});
    menuOutdated_ = true;
    return true;
}

// Leaves the mode alone, so in the integer mode the entry names one value of the range.
// AddIntListEntry instead turns the selector into a list.
bool UIMenuSelector::AddIntEntry(const char* label, int32_t value) {
    return Append(label, nullptr, value, static_cast<float>(value));
}

bool UIMenuSelector::AddFloatEntry(const char* label, float value) {
    // The integer copy drops the fraction: 2.7 is stored as 2 beside the float.
    return Append(label, nullptr, static_cast<int32_t>(value), value);
}

bool UIMenuSelector::AddIntListEntry(const char* label, int32_t value, const char* secondLabel) {
    // A refused entry returns before the mode changes, so a full list leaves the selector as it
    // was.
    if (!Append(label, secondLabel, value, static_cast<float>(value))) return false;
    mode_ = kIntList;
    return true;
}

bool UIMenuSelector::AddFloatListEntry(const char* label, float value) {
    if (!Append(label, nullptr, static_cast<int32_t>(value), value)) return false;
    mode_ = kFloatList;
    return true;
}

void UIMenuSelector::ListMode(int32_t mode) {
    // Makes up move to later entries, in the order they were added, whatever their values. The
    // flag stays set afterwards.
    flags_ |= UI_MENU_SELECTOR_ASCENDING;
    mode_ = mode;
    menuOutdated_ = true;
}

// Replaces the entries, while the Add methods below append to them. Accidentals of 1 spell the
// black keys with sharps, 0 with both names, and any other value with flats. A first note above
// the last leaves an empty list.
void UIMenuSelector::SetNoteNames(int32_t first, int32_t last, int32_t accidentals) {
    ClearEntries();
    for (int32_t n = std::max(first, 0); n <= std::min(last, 127); ++n) {
        // Note 60 gives pitch 0 and octave 60 / 12 - 1 = 4, so "C4"; notes 0 to 11 lie in octave
        // -1.
        const int32_t pitch = n % 12, octave = n / 12 - 1;
        std::string name;
        if (accidentals == 1) {
            name = kSharpNoteNames[pitch] + std::to_string(octave);
        } else if (accidentals == 0 && IsBlack(pitch)) {
            // The lowest D#/Eb has always read with a double slash; kept as it is known.
            const char* slash = n == 3 ? "//" : "/";
            name = kSharpNoteNames[pitch] + std::to_string(octave) + slash + kFlats[pitch] +
                   std::to_string(octave);
        } else {
            name = kFlats[pitch] + std::to_string(octave);
        }
        Append(name.c_str(), nullptr, n, static_cast<float>(n));
    }
    ListMode(kIntList);
}

void UIMenuSelector::AddKeyNames(int32_t accidentals) {
    for (int32_t k = 0; k < 12; ++k) {
        std::string name;
        if (accidentals == 0 && IsBlack(k))
            name = std::string(kSharpNoteNames[k]) + "/" + kFlats[k];
        else
            name = accidentals == 1 ? kSharpNoteNames[k] : kFlats[k];
        Append(name.c_str(), nullptr, k, static_cast<float>(k));
    }
    ListMode(kIntList);
}

void UIMenuSelector::AddRomanNumerals() {
    for (int32_t i = 0; i < 12; ++i) Append(kNumerals[i], nullptr, i, static_cast<float>(i));
    ListMode(kIntList);
}

// The values run downwards from -2: "I" is -2 and "XII" is -13, which keeps them apart from the 0
// to 11 of AddRomanNumerals.
void UIMenuSelector::AddRomanNumeralsNegative() {
    for (int32_t i = 0; i < 12; ++i)
        Append(kNumerals[i], nullptr, -2 - i, static_cast<float>(-2 - i));
    ListMode(kIntList);
}

// Each numeral follows its flat form, 100 lower in value. A count of 2 adds bI, I, bII, II with
// the values -102, -2, -103, -3. Counts above 12 stop at the end of the table.
void UIMenuSelector::AddRomanNumeralPairs(int32_t count) {
    for (int32_t i = 0; i < std::min(count, 12); ++i) {
        const std::string flat = std::string("b") + kNumerals[i];
        Append(flat.c_str(), nullptr, -102 - i, static_cast<float>(-102 - i));
        Append(kNumerals[i], nullptr, -2 - i, static_cast<float>(-2 - i));
    }
    ListMode(kIntList);
}

void UIMenuSelector::StepList(bool up) {
    // With the ascending flag up moves to a higher index, without it to a lower one; down is the
    // reverse.
    const bool forward = up == ((flags_ & UI_MENU_SELECTOR_ASCENDING) != 0);
    // There is no wrap: at the end of the list the selection stays. From -1 a forward step starts
    // at entry 0, and a backward one finds nothing.
    for (int32_t i = selectedEntry_ + (forward ? 1 : -1); i >= 0 && i < CountEntries();
         i += forward ? 1 : -1) {
        // Separators and headings begin with '-' and cannot be stepped onto.
        if (entries_[static_cast<size_t>(i)].label.compare(0, 1, "-") == 0) continue;
        selectedEntry_ = i;
        ShowValue();
        return;
    }
}

void UIMenuSelector::StepUp() {
    switch (mode_) {
        case kInt:
            // The sum is formed in 64 bits and cut to the int32 range before SetIntValue applies
            // the limits, so a step near INT32_MAX stops there instead of overflowing.
            SetIntValue(
                ClampedInt(static_cast<int64_t>(intValue_) + intStep_, INT32_MIN, INT32_MAX));
            break;
        case kFloat: {
            float v = floatValue_;
            // Rounding down first makes the step land on a whole number: 2.3 with a step of 1 goes
            // to 2, then to 3.
            if (wholeSteps_) v = std::floor(v);
            SetFloatValue(v + floatStep_);
            break;
        }
        case kIntList:
        case kFloatList:
            StepList(true);
            break;
        default:
            break;
    }
}

void UIMenuSelector::StepDown() {
    switch (mode_) {
        case kInt:
            SetIntValue(
                ClampedInt(static_cast<int64_t>(intValue_) - intStep_, INT32_MIN, INT32_MAX));
            break;
        case kFloat: {
            float v = floatValue_;
            if (wholeSteps_) v = std::trunc(v + 0.999f);
            SetFloatValue(v - floatStep_);
            break;
        }
        case kIntList:
        case kFloatList:
            StepList(false);
            break;
        default:
            break;
    }
}

// Brings the menu in line with the entries. Changed entries need a new menu; a changed selection
// moves the mark in the existing one. Item pointers taken earlier must not be used after this
// call, as the old menu may be deleted.
void UIMenuSelector::RebuildMenu() {
    if (menuOutdated_) {
        auto* menu = new UIPopUp();
        for (int32_t i = 0; i < CountEntries(); ++i) {
            const std::string& label = entries_[static_cast<size_t>(i)].label;
            // A lone "-" becomes a separator, and "-Title" a disabled heading that reads "Title".
            // Both take a place in the menu, so that menu positions match entry indices.
            if (label.compare(0, 1, "-") == 0) {
                if (label.size() == 1)
                    menu->AddSeparator();
                else
                    menu->AddItem(new UIMenuItem(label.c_str() + 1))->SetEnabled(false);
                continue;
            }
            UIMenuItem* item = new UIMenuItem(label.c_str());
            if (i == selectedEntry_) item->SetMarked(true);
            menu->AddItem(item);
        }
        delete menu_;
        menu_ = menu;
        menuOutdated_ = false;
        return;
    }
    if (UIMenuItem* marked = menu_->FirstMarkedItem()) marked->SetMarked(false);
    // Uses the entry index as the menu position, which depends on the build above adding one item
    // per entry in the same order.
    if (UIMenuItem* item = menu_->ItemAt(selectedEntry_)) item->SetMarked(true);
}

void UIMenuSelector::SetMessage(const PMessage* message) {
    // Stores a copy, so the caller keeps its own message; null removes the stored one.
    message_.reset(message != nullptr ? new PMessage(*message) : nullptr);
}

// GetTextArea counts from the field's corner, so the frame's origin is added: with the frame's
// left at 10, x of 5 and w of 40, the area spans 15 to 55 in the frame's coordinates.
PRect UIMenuSelector::TextAreaRect() const {
    float x = 0, y = 0, w = 0, h = 0;
    GetTextArea(&x, &y, &w, &h);
    const PRect f = Frame();
    return PRect(f.left + x, f.top + y, f.left + x + w, f.top + y + h);
}
