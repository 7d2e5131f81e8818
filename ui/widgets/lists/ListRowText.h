#pragma once
// ListRowText: the texts of a list row and what the row kinds that draw texts share about
// them: a first and an optional second text (beside or below it), their colours and the
// row background's, measuring the texts into a row size with their offsets from the row
// top, and drawing them. A row owns one and keeps only its own parts (accessory, buttons,
// stripes, size limits) around it; the free functions below do the row-level steps that
// such rows take alike.

#include <cstdint>
#include <memory>

#include "base/geometry/PRect.h"
#include "ui/core/text/PTextLayout.h"

class PBufferWindow;
class PFont;
class UIListItem;

// Heights of a text row, from one text layout: the line height H of its font and its
// displayed bounds.
struct RowTextMeasure {
    float lineHeight = 0;  // H, whole pixels
    float width = 0, height = 0;
    static RowTextMeasure Of(PTextLayout* layout);
    // floor(0.4 H) + h + 1: one line of this text.
    float RowHeight() const;
    // floor(0.2 H) + 1: the text's offset from the row top.
    float TextY() const;
};

struct ListRowText {
    ListRowText(const char* text, PFont* font);
    ~ListRowText();

    void SetText(const char* text);
    void SetFont(PFont* font);
    // Made on first use with the font; later calls replace only the text.
    void SetSecondText(float offset, const char* text, PFont* font);
    const char* SecondText() const { return second ? second->Text() : nullptr; }
    void SetTextColors(uint32_t normal, uint32_t selected);
    // A 0 leaves that colour unchanged.
    void SetSecondTextColors(uint32_t normal, uint32_t selected);
    void SetBackgroundColors(uint32_t normal, uint32_t selected);
    // The resolved background for the selection state.
    uint32_t Background(bool selected) const;

    // The texts' size as a row's, placing textY and secondY; a row in a list spans the
    // list's data width.
    void Measure(const UIListItem& row, float* w, float* h);
    // Both texts in their selection colours, the content's left edge at left.
    void Draw(PBufferWindow* target, float left, float top, bool selected);

    std::unique_ptr<PTextLayout> first;
    std::unique_ptr<PTextLayout> second;
    uint32_t textColor = 0xF90000, selectedTextColor = 0xFA0000;
    uint32_t secondTextColor = 0xF90000, selectedSecondTextColor = 0xFA0000;
    uint32_t background = 0xF60000, selectedBackground = 0xF70000;
    float textY = 0;
    float secondOffset = 0;
    float secondY = 0;
};

// The row's own offset of its content: level x indent + inset.
float ListRowContentOffset(const UIListItem& row);
// After a text change: a row whose list lets rows resize takes its new size (its preferred
// one, or the first text's bounds) and the list relays out; then the row repaints.
void ListRowTextChanged(UIListItem& row, const ListRowText& text, bool measurePreferred);
// The same for a row that keeps its text in a layout of its own.
void ListRowTextChanged(UIListItem& row, PTextLayout* text, bool measurePreferred);
// The row's rectangle across the list's width (the row's frame outside a list).
PRect ListRowSpan(const UIListItem& row);
// A first text cut off by the list's right edge becomes the row's help text.
void ListRowUpdateHelpText(UIListItem& row, const ListRowText& text);
