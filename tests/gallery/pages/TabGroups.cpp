// The tab groups page: the settings panel's six tabs with the first, a middle and the last
// one selected, then each style (wrapping rows, equal widths, compact, hidden strip), a
// tab with its own selected colours, and a group whose pages pick the tab's label up.
#include <vector>

#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/SampleRows.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/tabs/UITabGroup.h"

namespace {

const std::vector<const char*> kSettingsTabs = {"Audio",         "MIDI",           "Tuning",
                                                "Miscellaneous", "User Interface", "About"};

// A wrapping group is given its width first: its rows, and so its height, depend on it.
UITabGroup* Tabs(int32_t style, const std::vector<const char*>& labels, int32_t selected,
                 float width = 0) {
    auto* group = new UITabGroup(style);
    if (width > 0) group->ResizeTo(width, 1, false);
    for (const char* label : labels) {
        // A stretchable page, as the settings panel's are, with its label on it.
        UIElement* page = UIElement::UIElementGroup(UI_VERTICAL, label, 1, 0);
        page->AddChild(UIString::UIStringPlain(label, false));
        page->AddChild(UIElement::UIElementLimits(0, 0, UI_UNBOUNDED, 0, 0, 1, 0));
        group->AddTab(label, page, -1, nullptr);
    }
    group->SelectTab(selected, false);
    return group;
}

void BuildTabGroups(UIElement* root) {
    SampleRows rows(root);
    rows.Heading("The settings panel's tabs");
    rows.Row({{"first selected", Tabs(0, kSettingsTabs, 0), 470},
              {"a middle one selected", Tabs(0, kSettingsTabs, 3), 470}});
    rows.Row(
        {{"the last selected", Tabs(0, kSettingsTabs, 5), 470},
         {"hidden strip (0x1): only the page", Tabs(UI_TABS_NO_STRIP, kSettingsTabs, 2), 200}});

    rows.Heading("Styles");
    rows.Row(
        {{"wrapping (0x8), 230 wide", Tabs(UI_TABS_WRAP, kSettingsTabs, 4, 230), 230},
         {"equal widths (0x10)", Tabs(UI_TABS_EQUAL_WIDTH, {"A", "Tuning", "About"}, 1), 200},
         {"compact (0x20)", Tabs(UI_TABS_COMPACT, {"Mix", "Pan", "Send", "Bus"}, 2), 160},
         {"compact, wrapping", Tabs(UI_TABS_COMPACT | UI_TABS_WRAP, kSettingsTabs, 1, 180), 180}});

    rows.Heading("Colours");
    UITabGroup* custom = Tabs(0, {"Normal", "Warning", "Danger"}, 2);
    custom->SetTabSelectedColors(1, 0xffe0a020, 0xff000000);
    custom->SetTabSelectedColors(2, 0xffd03030, 0xffffffff);
    UITabGroup* customOff = Tabs(0, {"Normal", "Warning", "Danger"}, 0);
    customOff->SetTabSelectedColors(2, 0xffd03030, 0xffffffff);
    UITabGroup* line = Tabs(0, {"One", "Two", "Three"}, 1);
    line->SetLineColor(0xffffffff);
    line->SetBackgroundColor(0xff303848);
    rows.Row({{"own selected colours, selected", custom, 220},
              {"own selected colours, not selected", customOff, 220},
              {"white line, tinted strip", line, 220}});
}

const GalleryPageRegistration kTabGroupsPage("tab-groups", 110, BuildTabGroups);

}  // namespace
