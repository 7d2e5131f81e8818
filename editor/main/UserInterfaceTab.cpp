// The User Interface settings tab: the theme menu, a row per colour of the colour
// manager, menus for the theme's shape properties, the font size and the render driver.
#include "editor/main/UserInterfaceTab.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/messaging/PMessage.h"
#include "editor/context/EditorSettings.h"
#include "editor/main/SettingsPanelFrame.h"
#include "editor/main/ThemeProperties.h"
#include "ui/controls/colors/UIColorControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/platform/SDLRenderDrivers.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/fields/UIMenuField.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/groups/UIAutoGroup.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

// Both are defined here because the header only forward-declares UIFilePanel: destroying the
// unique_ptr members needs the complete type, which this file includes.
UISettingsPanelControls::UISettingsPanelControls() = default;
UISettingsPanelControls::~UISettingsPanelControls() = default;

namespace {

constexpr const char* kLabelSample = "Transfer Function Highlihgted Handle 123";
constexpr float kListMinWidth = 400, kListMinHeight = 440;
constexpr float kFallbackLineHeight = 16;
constexpr float kFontRowWidth = 600;
constexpr const char* kRestartMessage = "Please restart the program for the changes to take effect";
constexpr const char* kDriverMessage = "The selected driver will be used next time.";
// The button-height choice comes right after this menu.
constexpr uint32_t kButtonShading = 0xB6FFFF;

// One choice of the font row: the check box's caption, the value stored in fontSizeDelta when it
// is clicked, and the font the caption is drawn in.
struct FontSize {
    const char* label;
    float delta;
    const char* font;
};
// The deltas count from 12 pt, so 18 pt is 6 and 36 pt is 24. Delta and font suffix have to agree,
// or a box would preview another size than the one it stores.
const FontSize kFontSizes[] = {
    {"11 pt", -1, "system-1"},  {"12 pt", 0, "system+0"},   {"13 pt", 1, "system+1"},
    {"14 pt", 2, "system+2"},   {"15 pt", 3, "system+3"},   {"16 pt", 4, "system+4"},
    {"18 pt", 6, "system+6"},   {"20 pt", 8, "system+8"},   {"22 pt", 10, "system+10"},
    {"24 pt", 12, "system+12"}, {"28 pt", 16, "system+16"}, {"32 pt", 20, "system+20"},
    {"36 pt", 24, "system+24"}};

struct ColourEntry {
    uint32_t token;
    std::string name;
};

// Copies the manager's tokens and names into a list in index order. The buffer has the size of the
// manager's own name field and is zeroed for each token, so no letters of the previous name can
// remain in the next.
std::vector<ColourEntry> Entries(UIColorManager* colours) {
    std::vector<ColourEntry> entries;
    const int count = colours->CountTokens();
    for (int i = 0; i < count; ++i) {
        char name[sizeof(UIColorManager::color_entry::name)] = {};
        uint32_t token = 0;
        colours->GetTokenAt(i, name, &token);
        entries.push_back({token, name});
    }
    return entries;
}

// Adds a row that cannot be selected. The bold font is released once the row has been made, and
// without a font engine or that font the row is made with a null font.
void AddHeading(UIList* list, const char* text) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* bold = fonts != nullptr ? fonts->GetFont("systembold", 0, 0) : nullptr;
    UIListItem* row = list->AddStringItem(text, -1, nullptr, bold);
    if (bold != nullptr) fonts->ReleaseFont(bold);
    row->SetSelectable(false);
}

// The fields as wide as each is with the longest of the captions it may show, all alike.
void AlignFields(const std::vector<UIMenuField*>& fields,
                 const std::vector<std::string>& captions) {
    PFontEngine* fonts = PFontEngine::Instance();
    if (fonts == nullptr) return;
    auto width = [fonts](const char* text) { return static_cast<float>(fonts->StringWidth(text)); };
    float longest = 0;
    for (const std::string& caption : captions) longest = std::max(longest, width(caption.c_str()));
    float column = 0;
    for (UIMenuField* field : fields) {
        field->ComputeLimits();
        // Preferred width less the present caption leaves the part around the caption; the longest
        // caption is added to that. A field preferring 120 with a caption of 80 and a longest
        // caption of 150 asks for 190, and the largest such result becomes the width of all.
        column = std::max(column, field->PrefW() - width(field->GetLabel()) + longest);
    }
    for (UIMenuField* field : fields) field->SetFixedWidth(std::ceil(column));
}

// The colour rows' "+" menus and swatches in one column: each row's two menus as wide as
// they are with the longest captions any row may show ("Same As '...'" the longest name,
// the longest change).
void AlignColourRows(const std::vector<UIColorControl*>& rows,
                     const std::vector<ColourEntry>& entries) {
    std::vector<UIMenuField*> tokens, transforms;
    for (UIColorControl* row : rows) {
        if (row->TokenField() != nullptr) tokens.push_back(row->TokenField());
        if (row->TransformField() != nullptr) transforms.push_back(row->TransformField());
    }
    std::vector<std::string> names = {"Custom"};
    for (const ColourEntry& entry : entries) names.push_back("Same As '" + entry.name + "'");
    AlignFields(tokens, names);
    AlignFields(transforms, {"+", "No Change", "Set Opacity To 100%", "Change Hue By -50%",
                             "Desaturate By 50%"});
}

// The tag tells RefreshThemeColorList which class to cast the row's element to, so it must match
// the element: kColorRow goes with a UIColorControl, a read code with a UIMenuField, and kOtherRow
// with whatever the refresh leaves alone.
UIListItem* AddRow(UIList* list, UIElement* element, uint64_t tag) {
    UIListItem* row = list->AddElementItem(element, -1, nullptr);
    row->SetUserValue(tag);
    return row;
}

// The entry's own colour may be see-through: it is, or its name asks for it with a trailing
// blank. A link takes the alpha of what it follows.
bool AllowsAlpha(UIColorManager* colours, const ColourEntry& entry) {
    if (colours->GetTokenLink(entry.token) != 0) return false;
    // The top byte is the alpha: 0x80FF0000 gives 0x80 and allows transparency, while 0xFFFF0000
    // gives 0xFF and allows it only through the name.
    return (colours->GetColor(entry.token) >> 24) != 0xFF ||
           (!entry.name.empty() && entry.name.back() == ' ');
}

UIMenuField* PropertyMenu(const ThemePropertyMenu& property, const ColourEntry& entry,
                          UIColorManager* colours, UIWindowBase* window, float labelWidth) {
    const std::vector<PString> labels = ThemePropertyItems(property);
    // The colour stored under the read code is turned into the index of the current choice; the
    // item at that index is marked below. An index outside the list leaves all items unmarked.
    const int32_t ticked =
        ThemePropertyTick(colours->GetColor(ThemePropertyReadCode(property.code)),
                          static_cast<int32_t>(labels.size()));
    auto* menu = new UIPopUp();
    for (size_t i = 0; i < labels.size(); ++i) {
        const PMessage message =
            ThemePropertyMessage(property.code, static_cast<int32_t>(i), window);
        UIMenuItem* item = menu->AddItem(new UIMenuItem(labels[i].String(), &message));
        item->SetMarked(static_cast<int32_t>(i) == ticked);
    }
    // As the colour rows show an entry that a theme file added without a name.
    const char* label = entry.name.empty() ? "(Unnamed)" : entry.name.c_str();
    auto* field = new UIMenuField(
        label, "Select", labelWidth, menu, UI_MENU_FIELD_CHOOSER,
        [](UIMenuField*, UIMenuItem* chosen) { HandleThemePropertyMessage(chosen->GetMessage()); });
    field->UpdateCaption();
    field->SetHelpText(property.help);
    if (const char* name = ThemePropertyMenuName(property)) field->SetName(name);
    return field;
}

}  // namespace

// Builds the panel from top to bottom as rows of one list and keeps that list in controls_, where
// RefreshThemeColorList finds it. Handlers capture this, so the tab has to outlive the panel it
// returns.
UIElement* UserInterfaceTab::Build() {
    UIColorManager* colours = UIColorManager::Instance();
    PFontEngine* fonts = PFontEngine::Instance();
    const float labelWidth = SettingsLabelWidth(kLabelSample);
    // Without a font engine (no window yet) rows take the toolkit's usual line height.
    const float lineHeight = fonts != nullptr ? fonts->LineHeight() : kFallbackLineHeight;

    UIBackground* panel = SettingsPanelFrame();
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    auto* list = UIList::UIListWithCallback(0, nullptr);
    list->SetLimits(kListMinWidth, UI_UNBOUNDED, kListMinHeight, UI_UNBOUNDED, 1, 0);
    column->AddChild(new UIScrollGroup(0, "prefscroller", 0, 2, list, nullptr));
    panel->AddChild(column);
    controls_.list = list;

    AddHeading(list, "Theme");
    auto* themes = new UIPopUp();
    themes->AddItem(
        UIMenuItem::UIMenuItemWithHandler("Default", [this](UIMenuItem*) { ApplyDefaultTheme(); }));
    themes->AddSeparator();
    themes->AddItem(UIMenuItem::UIMenuItemWithHandler(
        "Import...", [this](UIMenuItem*) { ImportThemeClicked(); }));
    themes->AddItem(UIMenuItem::UIMenuItemWithHandler(
        "Export...", [this](UIMenuItem*) { ExportThemeClicked(); }));
    auto* themeMenu =
        new UIMenuField("Import/Export:", "Select... ", labelWidth, themes, 0, nullptr);
    themeMenu->SetHelpText("Select, import or export UI theme.");
    controls_.themeMenu = themeMenu;
    AddRow(list, themeMenu, UISettingsPanelControls::kOtherRow);

    // Read once and used for both the colour rows and the property menus, so entries that a later
    // theme adds get no row until the panel is built again.
    const std::vector<ColourEntry> entries = Entries(colours);
    AddHeading(list, "Colors");
    std::vector<UIColorControl*> colourRows;
    for (const ColourEntry& entry : entries) {
        // Tokens with any of the low 16 bits set are passed over: 0x120000 gets a colour row,
        // 0x120001 does not.
        if ((entry.token & 0xFFFF) != 0) continue;
        auto* control = new UIColorControl(colours, 0, lineHeight, AllowsAlpha(colours, entry),
                                           true, true, "Color", labelWidth);
        control->SetColorToken(entry.token);
        AddRow(list, control, UISettingsPanelControls::kColorRow);
        colourRows.push_back(control);
    }
    // Waits until all colour rows exist, because the shared width is the maximum over them.
    AlignColourRows(colourRows, entries);

    AddHeading(list, "Shapes And Other Properties");
    for (const ColourEntry& entry : entries) {
        const ThemePropertyMenu* property = FindThemePropertyMenu(entry.token);
        if (property == nullptr) continue;
        AddRow(list, PropertyMenu(*property, entry, colours, Window(), labelWidth),
               ThemePropertyReadCode(property->code));
        // What follows runs only after the button shading menu, so without that entry in the
        // manager there is no Button Height row either.
        if (property->code != kButtonShading) continue;
        // Only these are offered; what lies below the narrowest shows as it.
        if (Settings().standardButtonSizeDelta < -4) Settings().standardButtonSizeDelta = -4;
        auto* height = new UIUniversalController(kChoiceOneOf, kChoiceMenuField);
        height->AddItem("Normal", 0)->AddItem("Narrow", -2)->AddItem("Very Narrow", -4);
        height->BindValue(&Settings().standardButtonSizeDelta);
        // Labelled as the rows around it, whose menu fields draw their captions.
        AddRow(list, SettingsRow("Button Height:", labelWidth, height),
               UISettingsPanelControls::kOtherRow);
    }

    AddHeading(list, "Font");
    // As many rows as the width needs: the large sizes do not fit beside the small ones.
    auto* sizes = new UIAutoGroup(kFontRowWidth, 0);
    for (const FontSize& size : kFontSizes) {
        auto* box = new UICheckBox(
            size.label,
            [this, delta = size.delta](UIButton*) {
                Settings().fontSizeDelta = delta;
                UIWindowBase::ShowInfoMessage(Window(), kRestartMessage, nullptr, true);
            },
            true);
        // Shows each caption in the size it stands for. The reference is released after SetFont,
        // and without the font the box keeps the one it has.
        if (PFont* font = fonts != nullptr ? fonts->GetFont(size.font, 0, 0) : nullptr) {
            box->SetFont(font, nullptr);
            fonts->ReleaseFont(font);
        }
        // An exact comparison works because the deltas are small whole numbers, which a float
        // holds exactly; a stored 5 ticks no box.
        box->SetState(Settings().fontSizeDelta == size.delta ? 1 : 0);
        sizes->AddChild(box);
    }
    AddRow(list, SettingsRow("UI Font Size", labelWidth, sizes),
           UISettingsPanelControls::kOtherRow);

    AddHeading(list, "Rendering");
    UIElement* rendering = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    auto* drivers = new UIUniversalControllerT<PString>(kChoiceOneOf, kChoiceMenuField);
    drivers->AddItem("Default", PString());
    for (const std::string& name : SDLRenderDriverNames())
        drivers->AddItem(name.c_str(), PString(name.c_str()));
    drivers->BindValue(&EditorSettings::sdlRenderDriver);
    drivers->SetActionHandler([this](UIUniversalControllerT<PString>*, ui_action) {
        UIWindowBase::ShowInfoMessage(Window(), kDriverMessage, nullptr, true);
    });
    rendering->AddChild(drivers);
    // Formatted once, so the name shown is that of the renderer at the time of building.
    rendering->AddChild(UIString::UIStringPlain(
        PString::Format("Current driver used: '%s'", SDLRendererName(Window()).c_str()).String(),
        true));
    rendering->AddChild(UIElement::UIElementLimits(0, 1, 1, 1, UI_UNBOUNDED, 0, 0));
    AddRow(list, SettingsRow("Render driver", labelWidth, rendering),
           UISettingsPanelControls::kOtherRow);
    return panel;
}

// Walks the rows in place and updates them from the colour manager, choosing by the tag that
// AddRow stored. It does nothing until Build has set the list.
void UserInterfaceTab::RefreshThemeColorList() {
    UIList* list = controls_.list;
    if (list == nullptr) return;
    const UIWindowLockGuard guard(Window(), true);
    // With a window, a failed lock ends the refresh and the rows keep their old state; without one
    // there is nothing to lock and the walk goes on.
    if (Window() != nullptr && !guard.Locked()) return;
    UIColorManager* colours = UIColorManager::Instance();
    for (int32_t i = 0; UIListItem* row = list->ItemAt(i); ++i) {
        const uint64_t tag = row->UserValue();
        // Headings are added without a tag and are expected to read as kOtherRow; any tag but the
        // two constants leads to the cast to UIMenuField below.
        if (tag == UISettingsPanelControls::kOtherRow) continue;
        if (tag == UISettingsPanelControls::kColorRow) {
            auto* control = static_cast<UIColorControl*>(row->Element());
            // Bound again: the link and its captions may have changed with the colour.
            control->SetColorToken(control->GetValue());
            continue;
        }
        auto* field = static_cast<UIMenuField*>(row->Element());
        UIPopUp* menu = field->GetMenu();
        const uint32_t value = colours->GetColor(static_cast<uint32_t>(tag));
        // Old marks are cleared first so that one item at most is marked; an index without an item
        // leaves none.
        menu->ClearMarks();
        if (UIMenuItem* item = menu->ItemAt(ThemePropertyTick(value, menu->CountItems())))
            item->SetMarked(true);
        field->UpdateCaption();
    }
}
