/*
 * Draws a piano keyboard and turns presses into notes. SetKeySize derives the key widths and the
 * black keys' hit length from keySize_; Render and NoteAt both build on them and both count
 * octaves from the C at or below the lowest note, so drawing and hit testing have to change
 * together. MouseDown asks NoteAt for the note, updates the 128 selection flags by mode and calls
 * the handler. A keyboard that follows its width gets its key size in LayoutChildren, and
 * ComputeLimits then asks for the matching height.
 */
#include "ui/controls/selectors/UIKeyboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "ui/controls/sliders/SliderFormats.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/WidgetColors.h"

namespace {

// Laid over a key of a disabled keyboard: halfway to white.
constexpr uint32_t kHalfWhite = 0x80FFFFFF;

// The layout hands a keyboard of this group type its size (LayoutChildren).
constexpr int32_t kFollowsWidth = 2000;
constexpr int32_t kDefaultKeySize = 24;
// At 4 a white key is still one pixel wide; below that whiteWidth_ would be 0, and NoteAt divides
// by it.
constexpr int32_t kSmallestKeySize = 4;
constexpr int32_t kLargestKeySize = 4096;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhiteEdge = 0xFFAAAAAA;
constexpr uint32_t kBlackEdge = 0xFF777777;
constexpr uint32_t kNormalTextToken = 0xF30000;

// Pitch classes of the white keys, C to B, and of the black keys with the white key whose
// left edge each sits on.
constexpr int32_t kWhiteClasses[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int32_t kBlackClasses[5] = {1, 3, 6, 8, 10};
// 1 is the edge between C and D. 3 is missing because no black key lies between E and F.
constexpr int32_t kBlackBoundaries[5] = {1, 2, 4, 5, 6};
// The white key at or below, and at or above, each pitch class.
constexpr int32_t kWhiteBelow[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int32_t kWhiteAbove[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

int32_t ClampNote(int32_t note) {
    return std::clamp(note, 0, 127);
}

float NameRowHeight() {
    return PFontEngine::HasInstance() ? PFontEngine::Instance()->TextHeight() : 0;
}

}  // namespace

// White keys are counted from note 0, seven to the octave: 60 gives 7 * 5 + 0 = 35, and so does
// the black 61, for which WhiteKeyIndexAbove gives 36. A negative note counts as 0.
int32_t WhiteKeyIndexBelow(int32_t note) {
    const int32_t n = std::max(note, 0);
    return 7 * (n / 12) + kWhiteBelow[n % 12];
}

int32_t WhiteKeyIndexAbove(int32_t note) {
    const int32_t n = std::max(note, 0);
    return 7 * (n / 12) + kWhiteAbove[n % 12];
}

// The notes may come in either order. A positive keySize is fixed, 0 takes the default size, and a
// negative one also starts at the default but then follows the width.
UIKeyboard::UIKeyboard(int32_t lowestNote, int32_t highestNote, float keySize,
                       int32_t selectionMode)
    : UIElement(PRect(0, 0, 20, 20), "UIKeyboard", UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED,
                0, 0),
      lowest_(ClampNote(std::min(lowestNote, highestNote))),
      highest_(ClampNote(std::max(lowestNote, highestNote))),
      mode_(selectionMode) {
    SetFlags(UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS);
    const bool fixed = keySize > 0;
    // Comes before SetKeySize, whose size computation reads these declared limits.
    SetLimits(32, 4096, 20, 400, fixed ? UI_NO_RESIZE : 0, 0);
    if (keySize < 0) SetGroupType(kFollowsWidth);
    // Clamped as a float first: a huge size must not overflow the conversion.
    SetKeySize(fixed ? static_cast<int32_t>(std::min(keySize, float(kLargestKeySize)))
                     : kDefaultKeySize);
}

UIKeyboard::~UIKeyboard() = default;

void UIKeyboard::ShowNoteNames() {
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    // HeightFor reads this flag, so the row adds to the height from the next size computation on.
    showNames_ = true;
}

void UIKeyboard::SetKeyMark(int32_t note, bool on) {
    if (note < 0 || note > 127) return;
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    selected_[note] = on ? 1 : 0;
    Invalidate(false);
}

void UIKeyboard::SetSelection(const uint8_t flags[128]) {
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    // Any non-zero flag is stored as 1.
    for (int i = 0; i < 128; ++i) selected_[i] = flags[i] != 0 ? 1 : 0;
    Invalidate(false);
}

void UIKeyboard::ClearSelection() {
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    std::memset(selected_, 0, sizeof(selected_));
    Invalidate(false);
}

// Adds the notes in rising order after whatever the array already holds.
void UIKeyboard::GetSelectedNotes(TArray<uint8_t>& notes) const {
    for (int i = 0; i < 128; ++i)
        if (selected_[i] != 0) notes.AddItem(static_cast<uint8_t>(i));
}

void UIKeyboard::SetSelectedColors(uint32_t white, uint32_t black) {
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    whiteSelected_ = white;
    blackSelected_ = black;
    Invalidate(false);
}

// All divisions drop the remainder: size 24 gives white keys 6 wide, black keys 4 wide and a black
// hit length of 16. These must be set before ComputeOwnSize, which takes the width from
// whiteWidth_.
void UIKeyboard::SetKeySize(int32_t size) {
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    keySize_ = std::clamp(size, kSmallestKeySize, kLargestKeySize);
    whiteWidth_ = keySize_ / 4;
    blackWidth_ = whiteWidth_ * 3 / 4;
    blackHitLength_ = 2 * keySize_ / 3;
    ComputeOwnSize();
    PRect frame = Frame();
    frame.right = frame.left + PrefW();
    SetFrame(frame);
    Invalidate(false);
}

void UIKeyboard::ComputeOwnSize() {
    // Every octave touched counts in full: 48..72 spans 3 octaves, 126 pixels at size 24, though
    // only the C of the last one is drawn.
    const int32_t octaves = highest_ / 12 - lowest_ / 12 + 1;
    const auto width = static_cast<float>(octaves * 7 * whiteWidth_);
    const float height = HeightFor(keySize_);
    // From the declared limits: the last computation's must not hold the new size in.
    SetCurrentLimits(DeclaredMinW(), DeclaredMaxW(), height, DeclaredMaxH());
    SetPreferredSize(width, height);
    ApplyLayoutRules();
}

// The keys and, when shown, the row of note names under them.
float UIKeyboard::HeightFor(int32_t keySize) const {
    return static_cast<float>(keySize) + (showNames_ ? NameRowHeight() : 0);
}

// The white keys drawn share the width; four white key widths make a key's length. Keys
// stay at least six pixels wide.
int32_t UIKeyboard::KeySizeForWidth(float width) const {
    // Unlike ComputeOwnSize, this counts just the white keys up to the highest note: for 48..72 it
    // is 42 - 28 + 1 = 15. A width of 300 then gives 20 per key and size 80, while a width of 60
    // gives 4, raised to 6, and size 24.
    const int32_t whiteKeys = WhiteKeyIndexBelow(highest_) - 7 * (lowest_ / 12) + 1;
    const auto perKey = static_cast<int32_t>(std::floor(std::max(width, 0.0f) / whiteKeys));
    return 4 * std::clamp(perKey, 6, kLargestKeySize / 4);
}

bool UIKeyboard::LayoutChildren(float width, float height) {
    if (GroupType() != kFollowsWidth) return UIElement::LayoutChildren(width, height);
    const int32_t size = KeySizeForWidth(width);
    const float wanted = HeightFor(size);
    // Skipped for an unchanged size, since SetKeySize sets the frame and asks for a redraw.
    if (size != keySize_) SetKeySize(size);
    // The limits ask for the height that goes with the width in the next pass.
    return height != wanted;
}

void UIKeyboard::ComputeLimits() {
    if (GroupType() != kFollowsWidth) {
        UIElement::ComputeLimits();
        return;
    }
    // The key size is the last layout's; the width stays free within the limits.
    ComputeOwnSize();
    // Equal minimum and maximum pin the height to the one that goes with the key size.
    SetCurrentLimits(DeclaredMinW(), DeclaredMaxW(), PrefH(), PrefH());
    SetPreferredSize(std::clamp(PrefW(), DeclaredMinW(), DeclaredMaxW()), PrefH());
}

// Takes a point relative to the frame's corner. With size 24 and lowest note 48, x = 47 lies in
// octave 1, on key 0, at pixel 5 of 6: at y = 5 that is the black 61, at y = 20 the white 60.
// There is no lower limit on y, so the name row answers with white keys.
uint8_t UIKeyboard::NoteAt(float x, float y) const {
    if (!(x >= 0) || !(y >= 0)) return kNoNote;  // also NaN
    const int32_t octaveWidth = 7 * whiteWidth_;
    // The cap keeps the conversion in range, and it lies far beyond the widest keyboard, 11
    // octaves of 7 * 1024 pixels, so a capped x still finds no note.
    const auto px = static_cast<int32_t>(std::min(x, 1e6f));
    const int32_t octave = px / octaveWidth;
    const int32_t r = px - octaveWidth * octave;
    const int32_t k = r / whiteWidth_;
    const int32_t m = r % whiteWidth_;
    const int32_t white = (lowest_ / 12 + octave) * 12 + kWhiteClasses[k];
    const int32_t pitchClass = kWhiteClasses[k];
    const int32_t half = blackWidth_ / 2;
    int32_t note = white;
    if (y < static_cast<float>(blackHitLength_)) {
        // A black key straddles the edge between two white keys, so its right half is found at the
        // start of one and its left half at the end of the other.
        if (m < half) {
            // C and F have no black key on their left.
            if (pitchClass != 0 && pitchClass != 5) note = white - 1;
        } else if (m >= whiteWidth_ - half) {
            // Nor E and B on their right, and nothing above the highest note is drawn.
            if (pitchClass != 4 && pitchClass != 11 && white + 1 <= highest_) note = white + 1;
        }
    }
    const int32_t limit = (highest_ / 12 + 1) * 12;
    // The result is tested, not the white key: with 61 as the highest note, the right half of its
    // key lies over the undrawn D and still answers 61.
    if (note >= limit || note > highest_) return kNoNote;
    return static_cast<uint8_t>(note);
}

void UIKeyboard::MouseDown(PPoint where, int, int, int) {
    const PRect frame = Frame();
    const uint8_t note = NoteAt(where.x - frame.left, where.y - frame.top);
    if (note == kNoNote) return;
    // In any mode other than these two the flags stay as they are, but the handler still runs.
    if (mode_ == kToggle) {
        selected_[note] = selected_[note] != 0 ? 0 : 1;
    } else if (mode_ == kSingle) {
        std::memset(selected_, 0, sizeof(selected_));
        selected_[note] = 1;
    }
    Invalidate(false);
    // A copy: the handler may replace itself.
    if (NoteHandler handler = noteHandler_) handler(this);
}

void UIKeyboard::DrawNoteName(PBufferWindow* buffer, float left, float top, int32_t note) {
    PString name;
    NoteName(name, note, true);
    uint32_t colour = ResolveWidgetColor(kNormalTextToken, kBlack);
    if (!IsEnabled() && Window() != nullptr) colour = Window()->DisabledColor(colour);
    // One layout, made at the first name drawn, is reused for all the others.
    if (!names_) names_ = std::make_unique<PTextLayout>(name, nullptr, colour);
    names_->SetTextString(name);
    names_->SetColor(colour);
    names_->Draw(buffer, PPoint(left, top));
}

void UIKeyboard::Render(PBufferWindow* buffer) {
    const PRect frame = Frame();
    const float x0 = frame.left, y0 = frame.top;
    const auto s = static_cast<float>(keySize_);
    const auto w = static_cast<float>(whiteWidth_);
    // For size 24 this is 15 pixels; presses go by blackHitLength_, 16.
    const float blackLength = std::floor(0.66f * s);
    const float half = std::floor(static_cast<float>(blackWidth_) / 2);
    const bool enabled = IsEnabled();
    auto shade = [enabled](uint32_t colour) {
        // The blend is made opaque again, so that a disabled key covers what lies beneath it.
        return enabled ? colour : BlendColor(colour, kHalfWhite) | 0xFF000000;
    };
    const int32_t first = lowest_ / 12;
    for (int32_t octave = first; octave <= highest_ / 12; ++octave) {
        const float octaveLeft = x0 + static_cast<float>((octave - first) * 7) * w;
        for (int i = 0; i < 7; ++i) {
            const int32_t note = octave * 12 + kWhiteClasses[i];
            // Notes rise within the loop, so the first one above the range ends it.
            if (note > highest_) break;
            const float left = octaveLeft + static_cast<float>(i) * w;
            const uint32_t colour =
                selected_[note] != 0 ? ResolveWidgetColor(whiteSelected_, kWhiteSelected) : kWhite;
            buffer->FillRect(PRect(left, y0, left + w, y0 + s), 0, shade(colour));
            buffer->FillRect(PRect(left, y0, left + 1, y0 + s), 0, kWhiteEdge);
            // Only the C of each octave is named, three pixels below the keys.
            if (showNames_ && i == 0) DrawNoteName(buffer, left, y0 + s + 3, note);
        }
        // Black keys come after the octave's white ones because they lie on top of them.
        for (int i = 0; i < 5; ++i) {
            const int32_t note = octave * 12 + kBlackClasses[i];
            if (note > highest_) break;
            // At size 24 the first black key is centred 6 pixels into the octave and covers 4 to
            // 8, the same pixels NoteAt gives it.
            const float centre = octaveLeft + static_cast<float>(kBlackBoundaries[i]) * w;
            const uint32_t colour =
                selected_[note] != 0 ? ResolveWidgetColor(blackSelected_, kBlackSelected) : kBlack;
            buffer->FillRect(PRect(centre - half, y0, centre + half, y0 + blackLength), 0,
                             shade(colour));
            buffer->FillRect(PRect(centre - half, y0, centre - half + 1, y0 + blackLength), 0,
                             kBlackEdge);
            buffer->FillRect(PRect(centre + half - 1, y0, centre + half, y0 + blackLength), 0,
                             kBlackEdge);
        }
    }
}
