// Link labels: plain, hovered, with a background, disabled, in a larger font, and a
// column of menu-like entries with rows of short choices, as the editors' menus build them.

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIBorder.h"

namespace {

// Shows UIURLString labels in fixed states. Link makes a label whose handler does nothing, so the
// labels can be clicked without starting an action. The builder places them row by row, moving y
// down between rows, and sets each state by direct calls on the label. The hovered look comes from
// a pointer-entered event sent by hand, whose point is read from the label's frame, so the label
// has to be placed first.
UIURLString* Link(const char* text) {
    return UIURLString::UIURLStringWithHandler(
        text, [](UIURLString*) {}, true);
}

void BuildLinkLabelsPage(UIElement* root) {
    float y = 16;
    GalleryCaption(root, "Link labels", 16, y);
    y += 28;
    GalleryPlace(root, Link("Normal link"), 16, y);
    UIURLString* hovered = GalleryPlace(root, Link("Hovered link"), 200, y);
    hovered->DispatchMouseMoved(hovered->Frame().LeftTop(), UI_TRANSIT_ENTERED, nullptr);
    UIURLString* shaded = Link("With a background");
    shaded->SetBackgroundColor(0xFF30506E);
    GalleryPlace(root, shaded, 400, y);
    UIURLString* disabled = GalleryPlace(root, Link("Disabled link"), 600, y);
    disabled->SetEnabled(false);
    y += 40;
    GalleryPlace(root,
                 UIURLString::UIURLStringWithURL("https://vorl.example/manual", nullptr, nullptr,
                                                 0xFF80C0FF, 0xFFFFE080, true),
                 16, y);
    GalleryPlace(root, Link("support@vorl.example"), 400, y);
    y += 40;
    PFont* large = PFontEngine::Instance()->GetFont("system", 0, 20);
    UIURLString* big = Link("A larger font");
    big->SetFont(large);  // the label holds the font now
    // Gives back the reference that GetFont returned. This has to follow SetFont: released
    // earlier, the font could be gone before the label held it.
    large->Release();
    GalleryPlace(root, big, 16, y);
    UIURLString* tight = new UIURLString("Not centred in its line", nullptr, 0xF30000,
                                         UIURLString::kDefaultHoverColour, false);
    // The background makes the label's box visible, so that the place of the text within it can be
    // judged.
    tight->SetBackgroundColor(0xFF404040);
    GalleryPlace(root, tight, 400, y);

    y += 60;
    GalleryCaption(root, "A menu of links", 16, y);
    y += 28;
    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    menu->SetSpacing(0);
    menu->AddChild(Link("Edit Partial   [i](Alt+click)[/i]"));
    menu->AddChild(UIBorder::UIBorderSeparator(1, 1, UI_UNBOUNDED));
    menu->AddChild(Link("Remove Selected Partials"));
    // A nested horizontal group makes the four links and the closing text a single entry of the
    // vertical menu.
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChildren({Link("Set Phases To Zero"), Link("90°"), Link("180°"), Link("270°"),
                      UIString::UIStringPlain(" For Selection", true)});
    menu->AddChild(row);
    UIURLString* hoveredEntry = Link("Select All Partials");
    menu->AddChild(hoveredEntry);
    GalleryPlace(root, menu, 16, y);
    // Sent only after the menu is placed, because the entry gets its frame through the menu that
    // holds it.
    hoveredEntry->DispatchMouseMoved(hoveredEntry->Frame().LeftTop(), UI_TRANSIT_ENTERED, nullptr);
}

const GalleryPageRegistration kLinkLabels("link-labels", 160, BuildLinkLabelsPage);

}  // namespace
