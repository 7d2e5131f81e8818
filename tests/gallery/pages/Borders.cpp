// Borders around a label in each kind: plain frames of width 1 and 2, four colours, rings,
// shaded boxes (flat, gradient, glass), line patterns with insets and an overlay, and the
// separator across a column and down a row.

#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIBorder.h"

namespace {

// The label with some room around it, so that the frame stands clear of the text.
UIBorder* Around(UIBorder* border, const char* text) {
    // The margins sit on an inner group, not on the border or the label, so the same padding works
    // for every kind of border passed in. The border comes back unchanged apart from its new
    // child, which lets a call be nested inside GalleryPlace.
    UIElement* padded = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    padded->SetMargins(10, 6, 10, 6);
    padded->AddChild(UIString::UIStringPlain(text, false));
    border->AddChild(padded);
    return border;
}

// Here y is a running cursor: each section puts its caption at y, moves down 28 to its samples,
// then adds enough to clear them. Samples sit at 16 plus a multiple of column, so the fourth
// starts at 616, and a width of 160 leaves 40 between neighbours.
void BuildBordersPage(UIElement* root) {
    const float column = 200;
    float y = 16;
    GalleryCaption(root, "Frames", 16, y);
    y += 28;
    GalleryPlace(root, Around(UIBorder::UIBorderPlain(0xffd0d0d0, 1), "plain, 1"), 16, y, 160, 40);
    GalleryPlace(root, Around(UIBorder::UIBorderPlain(0x80d0d0d0, 2), "plain, 2, translucent"),
                 16 + column, y, 160, 40);
    GalleryPlace(
        root,
        Around(new UIBorder(2, 0xffe04040, 0xff40e040, 0xff4040e0, 0xffe0e040), "four colours"),
        16 + 2 * column, y, 160, 40);
    GalleryPlace(
        root, Around(new UIBorder(1, 0x28ffffff, 0x28ffffff, 0x28ffffff, 0x28ffffff), "list frame"),
        16 + 3 * column, y, 160, 40);
    // Each array holds three colours because the ring count passed below is 3; a larger count
    // needs longer arrays. Raised and sunken differ only in which array fills the first two places
    // and which the last two.
    const uint32_t light[3] = {0xffffffff, 0xffb0b0b0, 0xff606060};
    const uint32_t dark[3] = {0xff202020, 0xff404040, 0xff606060};
    GalleryPlace(root, Around(UIBorder::UIBorderRings(3, light, light, dark, dark), "raised rings"),
                 16, y + 60, 160, 40);
    GalleryPlace(root, Around(UIBorder::UIBorderRings(3, dark, dark, light, light), "sunken rings"),
                 16 + column, y + 60, 160, 40);
    // Tokens follow the theme.
    GalleryPlace(root, Around(new UIBorder(1, 0xF00D28, 0xF00D28, 0xF00D28, 0xF00D28), "themed"),
                 16 + 2 * column, y + 60, 160, 40);

    // The second row starts 60 below y and is 40 high, so 140 leaves a gap of 40 before the next
    // caption.
    y += 140;
    GalleryCaption(root, "Shaded boxes", 16, y);
    y += 28;
    // These values are not consecutive, so the loop looks them up by index, and names must keep
    // the same order.
    const int32_t shadings[3] = {0, 1, 4};
    const char* names[3] = {"flat", "gradient", "glass"};
    for (int i = 0; i < 3; ++i)
        GalleryPlace(
            root,
            Around(UIBorder::UIBorderShaded(10, 6, 1, 0xff909090, 6, 0xff3a5a7a, shadings[i]),
                   names[i]),
            16 + column * static_cast<float>(i), y, 160, 40);

    y += 80;
    GalleryCaption(root, "Line patterns", 16, y);
    y += 28;
    // Six entries match the thickness of 6 passed first. The zero entries have no alpha, which
    // leaves gaps between the coloured lines.
    const uint32_t stripes[6] = {0xffe04040, 0, 0xff40e040, 0, 0xff4040e0, 0};
    GalleryPlace(root, UIBorder::UIBorderPattern(6, 0, stripes, 0, 0, nullptr), 16, y, 160, 6);
    // Insets of 30 and 60 leave 70 of the 160 length for the lines.
    GalleryPlace(root, UIBorder::UIBorderPattern(6, 0, stripes, 30, 60, nullptr), 16 + column, y,
                 160, 6);
    // With the second argument at 1 the pattern runs downwards, so the placed size swaps to 6 wide
    // and 40 high.
    GalleryPlace(root, UIBorder::UIBorderPattern(6, 1, stripes, 4, 4, nullptr), 16 + 2 * column, y,
                 6, 40);
    auto* overlay = UIString::UIStringPlain("overlay", false);
    // The label gets its place under root first, 40 right of the band's left edge and 4 above its
    // top, and is then hidden so that it does not show as an ordinary child. The band receives the
    // same pointer below.
    GalleryPlace(root, overlay, 16 + 3 * column + 40, y - 4);
    overlay->Hide();
    const uint32_t band[12] = {0xff304050, 0xff304050, 0xff304050, 0xff304050,
                               0xff304050, 0xff304050, 0xff304050, 0xff304050,
                               0xff304050, 0xff304050, 0xff304050, 0xff304050};
    GalleryPlace(root, UIBorder::UIBorderPattern(12, 0, band, 0, 0, overlay), 16 + 3 * column, y,
                 160, 12);

    y += 70;
    GalleryCaption(root, "Separators", 16, y);
    y += 28;
    UIElement* list = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    list->AddChild(UIString::UIStringPlain("Above the line", false));
    // The first argument follows the direction of the group: 1 for a line across this vertical
    // list, 0 for a line down the horizontal row below.
    list->AddChild(UIBorder::UIBorderSeparator(1, 1, UI_UNBOUNDED));
    list->AddChild(UIString::UIStringPlain("Below the line", false));
    GalleryPlace(root, list, 16, y, 300, 0);
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChild(UIString::UIStringPlain("Left", false));
    row->AddChild(UIBorder::UIBorderSeparator(0, 1, UI_UNBOUNDED));
    row->AddChild(UIString::UIStringPlain("Right", false));
    GalleryPlace(root, row, 16 + 2 * column, y, 0, 40);
}

const GalleryPageRegistration kBorders("borders", 30, BuildBordersPage);

}  // namespace
