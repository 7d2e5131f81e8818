// The groups with layout rules of their own, each in a plain column as a panel would hold
// it: automatic rows (one padded), a flow group loose and in label-control pairs, a row at
// tab stops, a selector group showing its second page and an empty one, and a resize bar
// between two panels.

#include <string>

#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/ResizeBar.h"
#include "ui/widgets/groups/UIAutoGroup.h"
#include "ui/widgets/groups/UIHorizontalGroupWithVerticalExpansion.h"
#include "ui/widgets/groups/UISelectorGroup.h"
#include "ui/widgets/groups/UITabulatorGroup.h"

namespace {

// A coloured block of fixed size, or at least that wide when it stretches.
UIElement* Block(float w, float h, int i, bool stretches = false) {
    const uint32_t colours[] = {0xff3a6ea5, 0xff5a9e5a, 0xffb0803a, 0xff9a4a8a, 0xff4a9a9a};
    auto* block = new UIBackground(colours[i % 5], 0);
    block->SetLimits(w, stretches ? UI_UNBOUNDED : w, h, h, 0, 0);
    return block;
}

// The group in a column of its own size, so that it is laid out as a child is.
UIElement* Held(UIElement* group) {
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    column->SetSpacing(0);
    column->AddChild(group);
    return column;
}

void Outline(UIElement* root, float x, float y, float w, float h) {
    auto* frame = new UIBackground(0xff202020, 0);
    GalleryPlace(root, frame, x - 2, y - 2, w + 4, h + 4);
}

void BuildLayoutGroupsPage(UIElement* root) {
    const float x = 220;
    float y = 20;

    // The items stretch: a lone last row spans the width unless it is padded.
    GalleryCaption(root, "automatic rows, 330 wide", 16, y);
    auto* rows = new UIAutoGroup(330, UIAutoGroup::kKeepOwnWidthLimits);
    rows->SetSpacing(5);
    for (int i = 0; i < 7; ++i) rows->AddChild(Block(100, 24, i, true));
    Outline(root, x, y, 330, 24 * 3 + 14);
    GalleryPlace(root, Held(rows), x, y, 330, 0);
    y += 110;

    GalleryCaption(root, "last row padded", 16, y);
    auto* padded =
        new UIAutoGroup(330, UIAutoGroup::kKeepOwnWidthLimits | UIAutoGroup::kPadLastRow);
    padded->SetSpacing(5);
    for (int i = 0; i < 7; ++i) padded->AddChild(Block(100, 24, i, true));
    Outline(root, x, y, 330, 24 * 3 + 14);
    GalleryPlace(root, Held(padded), x, y, 330, 0);
    y += 110;

    GalleryCaption(root, "flow, 300 wide", 16, y);
    auto* flow = new UIHorizontalGroupWithVerticalExpansion(300, 0);
    flow->SetSpacing(5);
    for (int i = 0; i < 5; ++i) flow->AddChild(Block(100, 20, i));
    Outline(root, x, y, 300, 70);
    GalleryPlace(root, Held(flow), x, y, 300, 70);
    y += 90;

    GalleryCaption(root, "flow in pairs", 16, y);
    auto* pairs = new UIHorizontalGroupWithVerticalExpansion(300, 0x1);
    pairs->SetSpacing(5);
    for (int i = 0; i < 3; ++i) {
        pairs->AddChild(UIString::UIStringPlain(
            (std::string("Label ") + std::to_string(i + 1)).c_str(), false));
        pairs->AddChild(Block(90, 20, i));
    }
    Outline(root, x, y, 300, 45);
    GalleryPlace(root, Held(pairs), x, y, 300, 45);
    y += 65;

    GalleryCaption(root, "tab stops 0, 100, 250", 16, y);
    auto* tabs = new UITabulatorGroup();
    tabs->SetSpacing(5);
    for (int32_t stop : {0, 100, 250}) tabs->AddTabStop(stop);
    for (int i = 0; i < 3; ++i) {
        auto* cell = new UIBackground(0xff3a6ea5 + 0x202000 * static_cast<uint32_t>(i), 0);
        cell->SetLimits(10, UI_UNBOUNDED, 24, 24, 0, 0);
        tabs->AddChild(cell);
    }
    Outline(root, x, y, 400, 24);
    GalleryPlace(root, Held(tabs), x, y, 400, 24);
    y += 44;

    GalleryCaption(root, "selector: page 2 of 3", 16, y);
    auto* selector = new UISelectorGroup();
    for (int i = 0; i < 3; ++i) {
        auto* page = new UIBackground(0xff3a6ea5 + 0x302010 * static_cast<uint32_t>(i), 0);
        page->SetGroupType(UI_VERTICAL);
        page->SetMargins(8, 8, 8, 8);
        page->AddChild(
            UIString::UIStringPlain((std::string("Page ") + std::to_string(i + 1)).c_str(), false));
        selector->AddChild(page);
    }
    selector->SelectIndex(1);
    GalleryPlace(root, Held(selector), x, y, 200, 40);
    GalleryCaption(root, "empty selector", x + 220, y - 16);
    Outline(root, x + 220, y, 120, 40);
    GalleryPlace(root, Held(new UISelectorGroup()), x + 220, y, 120, 40);
    y += 60;

    GalleryCaption(root, "resize bar between panels", 16, y);
    UIElement* split = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    split->SetSpacing(0);
    auto* left = new UIBackground(0xff405060, 0);
    left->SetLimits(50, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
    auto* right = new UIBackground(0xff605040, 0);
    right->SetLimits(50, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
    split->AddChild(left);
    split->AddChild(new ResizeBar(ResizeBar::kResizeWidths));
    split->AddChild(right);
    GalleryPlace(root, split, x, y, 400, 60);
    y += 80;

    // Under the pointer, with the highlight option: a horizontal bar between two rows.
    GalleryCaption(root, "hovered, between rows", 16, y);
    UIElement* stack = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    stack->SetSpacing(0);
    auto* top = new UIBackground(0xff405060, 0);
    top->SetLimits(1, UI_UNBOUNDED, 20, UI_UNBOUNDED, 0, 0);
    auto* bottom = new UIBackground(0xff605040, 0);
    bottom->SetLimits(1, UI_UNBOUNDED, 20, UI_UNBOUNDED, 0, 0);
    auto* bar = new ResizeBar(ResizeBar::kResizeHeights | ResizeBar::kHighlightOnHover);
    stack->AddChild(top);
    stack->AddChild(bar);
    stack->AddChild(bottom);
    GalleryPlace(root, stack, x, y, 400, 80);
    bar->MouseMoved(bar->Frame().Center(), UI_TRANSIT_ENTERED, nullptr);
}

const GalleryPageRegistration kLayoutGroups("layout-groups", 150, BuildLayoutGroupsPage);

}  // namespace
