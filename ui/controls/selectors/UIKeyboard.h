#pragma once
// UIKeyboard: a drawn piano keyboard for choosing MIDI notes, one (the quick preview's note)
// or a set (the notes a sound preview plays). It spans whole octaves from the C of the
// lowest note's octave; keys above the highest note are left out, and their place stays
// empty. A press on a key toggles it (mode 1) or makes it the only one selected (mode 2),
// then the note handler hears of it; releases and drags do nothing. With note names on,
// every C is named under its key ("C4" for note 60).
//
// Sizes follow the key size s, the length of a white key: white keys are s / 4 wide,
// black keys three quarters of that, and reach two thirds of the way down. A keyboard
// made with a negative size takes its key size from the width its layout gives it.
//
// Threads: the window's threads, as every element; the setters take the window lock while
// attached (nothing changes when it is refused), and the handler runs inside the press.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/containers/TArray.h"
#include "ui/core/element/UIElement.h"

class PTextLayout;

class UIKeyboard : public UIElement {
public:
    using NoteHandler = std::function<void(UIKeyboard*)>;
    enum SelectionMode : int32_t { kToggle = 1, kSingle = 2 };
    static constexpr uint8_t kNoNote = 255;
    static constexpr uint32_t kWhiteSelected = 0xFFAACCAA;
    static constexpr uint32_t kBlackSelected = 0xFF448844;

    // Notes outside 0..127 are held in it, a reversed range is turned round. A positive
    // key size fixes the size (key sizes below 4 count as 4, so every key stays a pixel
    // wide); 0 takes 24, a negative size 24 until the layout gives a width. Any other mode
    // than kToggle and kSingle lets presses change nothing.
    UIKeyboard(int32_t lowestNote, int32_t highestNote, float keySize, int32_t selectionMode);
    ~UIKeyboard() override;
    UIKeyboard(const UIKeyboard&) = delete;
    UIKeyboard& operator=(const UIKeyboard&) = delete;

    void SetNoteHandler(NoteHandler handler) { noteHandler_ = std::move(handler); }
    // The names of the Cs under the keys, from the next size computation on.
    void ShowNoteNames();
    bool ShowsNoteNames() const { return showNames_; }

    // Notes outside 0..127 are ignored.
    void SetKeyMark(int32_t note, bool on);
    void SetSelection(const uint8_t flags[128]);
    // The 128 flags (0 or 1), for the owner to copy.
    const uint8_t* Selection() const { return selected_; }
    void ClearSelection();
    // Appends the selected notes in ascending order.
    void GetSelectedNotes(TArray<uint8_t>& notes) const;
    // ARGB values or colour tokens.
    void SetSelectedColors(uint32_t white, uint32_t black);

    // Derives the key widths, measures and gives the frame its preferred width.
    void SetKeySize(int32_t size);
    int32_t KeySize() const { return keySize_; }
    int32_t WhiteKeyWidth() const { return whiteWidth_; }
    int32_t BlackKeyWidth() const { return blackWidth_; }
    int32_t LowestNote() const { return lowest_; }
    int32_t HighestNote() const { return highest_; }

    // The note under a point relative to the keyboard's top-left corner, kNoNote where
    // there is none (beside the keys, above the highest note).
    uint8_t NoteAt(float x, float y) const;

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void ComputeOwnSize() override;
    bool LayoutChildren(float width, float height) override;
    void ComputeLimits() override;

private:
    float HeightFor(int32_t keySize) const;
    // The key size a width gives a keyboard that follows its width (four key widths).
    int32_t KeySizeForWidth(float width) const;
    void DrawNoteName(PBufferWindow* buffer, float left, float top, int32_t note);

    int32_t lowest_;
    int32_t highest_;
    int32_t keySize_ = 24;
    int32_t whiteWidth_ = 6;
    int32_t blackWidth_ = 4;
    int32_t blackHitLength_ = 16;
    int32_t mode_;
    uint8_t selected_[128] = {};
    uint32_t whiteSelected_ = kWhiteSelected;
    uint32_t blackSelected_ = kBlackSelected;
    bool showNames_ = false;
    NoteHandler noteHandler_;
    std::unique_ptr<PTextLayout> names_;
};

// Index of the white key at or below (C# gives C) and at or above (C# gives D) the note,
// counting 7 white keys an octave from C of octave 0 at note 0.
int32_t WhiteKeyIndexBelow(int32_t note);
int32_t WhiteKeyIndexAbove(int32_t note);
