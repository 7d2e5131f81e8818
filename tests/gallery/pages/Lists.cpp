// The lists page: a flat list with a selection and the focus row, a hierarchy with
// expanded and collapsed header rows, striped rows, a list narrowed through its search
// field, and option rows with their toggles on, off and disabled.
#include "tests/gallery/GalleryPage.h"
#include "ui/controls/UIListFilterer.h"
#include "ui/controls/UITextControl.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"
#include "ui/widgets/lists/UIOptionsListItem.h"
#include "ui/widgets/lists/UIStringItem.h"

namespace {

// Builds six independent lists, four across the top and two below, each in a function that the
// registration calls. Column frames a caption and a list at a grid position, and Row adds a text
// row, under a parent if one is given, and returns it for later calls. States such as selection,
// focus and expansion are set once the rows they concern exist. The filtered list does without
// Column, because a search field takes up space between its caption and its rows.
constexpr float kColumn = 236, kGap = 16, kTop = 40, kListHeight = 300;

// A caption and a list under it in the column.
UIList* Column(UIElement* root, int column, float top, const char* caption, uint32_t flags,
               float height = kListHeight) {
    const float left = kGap + static_cast<float>(column) * (kColumn + kGap);
    UIString* label = UIString::UIStringPlain(caption, true);
    root->AddChild(label);
    label->SetFrame(PRect(left, top - 24, left + kColumn, top - 4));
    auto* list = new UIList(flags);
    root->AddChild(list);
    list->SetFrame(PRect(left, top, left + kColumn, top + height));
    return list;
}

UIListItem* Row(UIList* list, const char* text, UIListItem* parent = nullptr) {
    return list->AddStringItem(text, -1, parent, nullptr);
}

void Flat(UIElement* root) {
    UIList* list = Column(root, 0, kTop, "Flat: selection, focus row", 0, 200);
    for (const char* name :
         {"Init", "Warm pad", "Glass bells", "Deep bass", "Choir", "Strings", "Pluck"})
        Row(list, name);
    list->ItemAt(1)->Select();
    list->ItemAt(2)->Select();
    // Row 4 is "Choir", away from the selected rows 1 and 2, so the focus mark can be told from
    // the selection.
    list->SetFocusIndex(4);
    UIListItem* unselectable = Row(list, "Unselectable row");
    unselectable->SetSelectable(false);
}

void Hierarchy(UIElement* root) {
    UIList* list = Column(root, 1, kTop, "Hierarchy: expanded and collapsed", 0);
    UIListItem* factory = Row(list, "Factory");
    UIListItem* bass = Row(list, "Bass", factory);
    Row(list, "Deep bass", bass);
    Row(list, "Sub bass", bass);
    UIListItem* pads = Row(list, "Pads", factory);
    Row(list, "Warm pad", pads);
    UIListItem* user = Row(list, "User");
    Row(list, "My sound", user);
    // "Factory" gets this child after "User" has been added, so the order of the calls is not the
    // order of the tree.
    UIListItem* leads = Row(list, "Leads", factory);
    Row(list, "Saw lead", leads);
    list->SetExpanded(pads, false);
    list->SetExpanded(user, false);
    // Counted from the header: "Bass" itself, then "Deep bass", then "Sub bass", which is
    // selected. Rows added above "Bass" would not change the choice.
    list->ItemAt(list->IndexOf(bass) + 2)->Select();
}

void Striped(UIElement* root) {
    UIList* list = Column(root, 2, kTop, "Striped, a selected odd row", UI_LIST_STRIPED);
    for (const char* name : {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"})
        Row(list, name);
    list->ItemAt(3)->Select();
}

void Filtered(UIElement* root) {
    const float left = kGap + 3 * (kColumn + kGap);
    UIString* label = UIString::UIStringPlain("Filtered through the search field", true);
    root->AddChild(label);
    label->SetFrame(PRect(left, kTop - 24, left + kColumn, kTop - 4));
    auto* list = new UIList(0);
    // The names try the filter "pad" from several sides: a header that matches, a child in
    // capitals, a child without a match under a matching header ("Strings"), a match under a
    // header without one ("Pad bass"), and a single row that does not match ("Lead").
    UIListItem* pads = Row(list, "Pads");
    Row(list, "Warm PAD", pads);
    Row(list, "Glass pad", pads);
    Row(list, "Strings", pads);
    UIListItem* bass = Row(list, "Bass");
    Row(list, "Pad bass", bass);
    Row(list, "Sub", bass);
    Row(list, "Lead");
    auto* field = new UIListFilterer(list);
    root->AddChild(field);
    // The field is sized by hand here. The limits are computed first because PrefH depends on
    // them, and the frame has to be final before the list is placed below it.
    field->ComputeLimits();
    field->Relayout(kColumn, field->PrefH());
    field->MoveTo(PPoint(left, kTop));
    root->AddChild(list);
    // A field 20 high would put the top of the list at 40 + 20 + 4 = 64. The bottom stays at 340,
    // level with the striped list beside it.
    list->SetFrame(
        PRect(left, kTop + field->Frame().Height() + 4, left + kColumn, kTop + kListHeight));
    field->Field()->SetText("pad");
    // The list gets the text directly as well, so it is narrowed whether or not setting the
    // field's text notifies it.
    list->SetFilterText("pad");
}

void Options(UIElement* root) {
    // 40 + 300 + 48 = 388, which puts the captions at 364, below the upper lists that end at 340.
    const float top = kTop + kListHeight + 48;
    UIList* list = Column(root, 0, top, "Option rows: 5, 7, 4, 3", 0, 200);
    struct Preset {
        const char* name;
        int32_t options;
        bool star, cloud, enabled;
    };
    const Preset presets[] = {
        {"[b]Favourite[/b]", 5, true, false, true},
        {"[b]Plain[/b]", 5, false, false, true},
        {"[b]Shared online[/b]", 7, true, true, true},
        {"[b]Not yet shared[/b]", 7, false, false, true},
        {"No buttons", 4, false, false, true},
        {"Buttons over the text", 3, true, false, true},
        {"[b]Disabled toggles[/b]", 7, true, true, false},
    };
    for (const Preset& p : presets) {
        auto* row = new UIOptionsListItem(p.name, p.options, 0xFF666666, 0xF30000, nullptr);
        list->InsertItem(row, -1, nullptr, false);
        // Enabled rows only describe their toggles to the row. The disabled one goes on to the
        // button objects below, since the enabled state is set on the buttons themselves.
        if (p.enabled) {
            // As the preset browser gives them: drawn by the row until the pointer comes.
            row->SetToggle(UI_OPTIONS_STAR, p.star ? 1 : 0, "Favourite", nullptr);
            row->SetToggle(UI_OPTIONS_CLOUD, p.cloud ? 1 : 0, "Shared", nullptr);
            continue;
        }
        // A row may have no such button, so the pointer is tested before use.
        if (UIButton* star = row->StarButton()) {
            star->SetState(p.star ? 1 : 0);
            // Only rows with enabled false get this far, so this call and the one for the other
            // button switch them off.
            star->SetEnabled(p.enabled);
        }
        if (UIButton* cloud = row->ClupButton()) {
            cloud->SetState(p.cloud ? 1 : 0);
            cloud->SetEnabled(p.enabled);
        }
    }
    list->ItemAt(2)->Select();
}

void Collapsed(UIElement* root) {
    const float top = kTop + kListHeight + 48;
    UIList* list = Column(root, 1, top, "All headers collapsed", 0, 200);
    for (const char* name : {"Oscillators", "Filters", "Effects"}) {
        UIListItem* header = Row(list, name);
        // The child gives the header something to hide, and it is added before the header is
        // collapsed.
        Row(list, "Hidden child", header);
        list->SetExpanded(header, false);
    }
    list->ItemAt(2)->Select();
}

GalleryPageRegistration registration("lists", 10, [](UIElement* root) {
    Flat(root);
    Hierarchy(root);
    Striped(root);
    Filtered(root);
    Options(root);
    Collapsed(root);
});

}  // namespace
