#pragma once
// UIBorder: a frame drawn around exactly one child, which it lays out inside itself, and,
// in its line-pattern form, the etched separator drawn between rows of pop-up panels. The
// frame forms (plain, four-colour, rings, shaded box) are groups of their own type that
// place their first child inset by the frame's width (or, for the shaded box, by the
// margins) and report the child's limits grown by those insets; further children are
// neither placed nor measured. Colour tokens are resolved at every draw except for the
// plain frame and the shaded box, which take ARGB values.

#include <cstdint>
#include <vector>

#include "ui/core/element/UIElement.h"

class UIBorder : public UIElement {
public:
    enum Kind : int32_t {
        kPlain = 0,
        kFourColour = 1,
        kRings = 2,
        kPattern = 3,
        kShaded = 4,
    };
    // The group type of the frame forms: their own layout places the one child.
    static constexpr int32_t kGroupType = 103;
    // A separator is this many pixels across, whatever its number of lines.
    static constexpr float kSeparatorThickness = 12;

    // A frame `width` lines wide, each side in its own colour (ARGB or token).
    UIBorder(int32_t width, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
    // The whole frame in one ARGB colour, drawn as given.
    static UIBorder* UIBorderPlain(uint32_t colour, int32_t width);
    // `count` rings, outermost first, each side of ring r in entry r of its array (copied).
    static UIBorder* UIBorderRings(int32_t count, const uint32_t* left, const uint32_t* top,
                                   const uint32_t* right, const uint32_t* bottom);
    // `count` parallel lines (colours copied) stacked from the top (vertical 0) or from the
    // left (vertical 1), each leaving the insets free at its ends; the overlay (not owned)
    // is drawn over them, clipped to the border, when it hangs in the same window.
    static UIBorder* UIBorderPattern(int32_t count, int32_t vertical, const uint32_t* colours,
                                     float startInset, float endInset, UIElement* overlay);
    // The etched line between rows: orientation 1 runs horizontally (minimum to maximum
    // length wide, 12 high), any other vertically. (1, 1, 64000) spans a vertical group.
    static UIBorder* UIBorderSeparator(int32_t orientation, float minLength, float maxLength);
    // A shaded box behind the child, which sits inside the margins; colours ARGB.
    static UIBorder* UIBorderShaded(float hMargin, float vMargin, int32_t edgeWidth,
                                    uint32_t edgeColour, int32_t radius, uint32_t fillColour,
                                    int32_t shading);
    ~UIBorder() override;

    int32_t Kind() const { return kind_; }
    // Lines of the frame (kinds 0-2) or of the pattern (kind 3).
    int32_t Count() const { return count_; }
    bool IsVerticalPattern() const { return vertical_ != 0; }
    // How far the child sits in from each edge (left, top, right, bottom).
    PRect Insets() const;

    void Render(PBufferWindow* buffer) override;
    void ComputeOwnSize() override;
    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

private:
    // Every form starts from this and sets what it needs.
    UIBorder(int32_t kind, int32_t count, int32_t groupType);
    void RenderRings(PBufferWindow* buffer) const;
    void RenderPattern(PBufferWindow* buffer);
    uint32_t RingColour(int side, int32_t ring) const;

    int32_t kind_;
    int32_t count_;
    uint32_t frameColour_ = 0;
    // Left, top, right, bottom: the four-colour frame's sides.
    uint32_t sides_[4] = {0, 0, 0, 0};
    // Left, top, right, bottom: `count_` colours each, outermost ring first.
    std::vector<uint32_t> rings_[4];
    int32_t vertical_ = 0;
    float startInset_ = 0;
    float endInset_ = 0;
    std::vector<uint32_t> lines_;
    UIElement* overlay_ = nullptr;
    int32_t edgeWidth_ = 0;
    uint32_t edgeColour_ = 0;
    int32_t radius_ = 0;
    uint32_t fillColour_ = 0;
    int32_t shading_ = 0;
};
