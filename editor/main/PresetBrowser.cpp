// The preset browser on the Presets page: the instrument-type, attribute and author lists
// that filter, the banks with the search field and the view options, and the presets of
// the chosen top-level folder, each with its favourite and share switches.

#include "editor/main/PresetBrowser.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>

#include "base/attributes/DataItem.h"
#include "editor/context/AsyncJob.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/PresetClassification.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/UINodeListItem.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIOptionsListItem.h"
#include "ui/widgets/lists/UIStringItem.h"

namespace {

// List flags: one row at a time, and a right click selects as a left click does.
constexpr uint32_t kFolderListFlags = UI_LIST_SINGLE_SELECTION | UI_LIST_SECONDARY_SELECTS;
// Attribute rows with this mark leave the other selected rows selected; the handler
// toggles them itself.
constexpr uint8_t kKeepOthersMark = 254;
// The banks column gets this fixed width, while the type, attribute and author columns are sized
// from measured text by BoldTextWidth.
constexpr float kBanksWidth = 220;
constexpr float kSearchWidth = 200;
// One line in a box, as the list filter's field.
constexpr uint32_t kSearchStyle = 0xe3;
// Layout rules: fixed width, maximum width, minimum width, minimum height, and the width
// asked for with its maximum.
constexpr uint16_t kRuleFixedWidth = 0xD00;
constexpr uint16_t kRuleMaxWidth = 0x800;
constexpr uint16_t kRuleMinWidth = 0x400;
constexpr uint16_t kRuleMinHeight = 0x1000;
constexpr uint16_t kRulePreferredWidth = 0x900;
// Option icons of the preset rows: grey off, gold on (seen on a selected row too).
constexpr uint32_t kOptionOff = 0xff707070;
constexpr uint32_t kOptionOn = 0xffffc83c;
constexpr uint32_t kTitleColour = 0xffdddddd;

// Without a font engine it answers a flat 100, so columns can still be built. Otherwise it
// measures in the system's bold font, which is released again once the width is known.
float BoldTextWidth(const char* text) {
    if (!PFontEngine::HasInstance()) return 100;
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* bold = fonts->SystemBoldFont();
    uint32_t width = 0;
    fonts->StringWidth(text, &width, nullptr, bold);
    fonts->ReleaseFont(bold);
    // Room for the row's inset (a line high) before the text and half a line after it, so
    // that the longest name keeps clear of the scroll bar.
    const float line = fonts->LineHeight();
    // One line height for the inset and half a line after the text, rounded up: a text 80 wide
    // with a line height of 17 gives 80 + ceil(25.5) = 106.
    return static_cast<float>(width) + std::ceil(1.5f * line);
}

// A list as a browser column: the list with its width rule in a scroll group under a title.
UIElement* Column(const char* title, UIList* list, float width) {
    list->SetLimits(-1, -1, -1, -1, 0, 0);
    // A width of 0 or less leaves the fixed-width rule out, and the list then has just its minimum
    // height of 100.
    if (width > 0) list->AddLayoutRule(kRuleFixedWidth, width);
    list->AddLayoutRule(kRuleMinHeight, 100);
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    // With this flag a column that is hidden gives up its place in the row, so the columns beside
    // it can close the gap.
    column->SetFlags(column->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    column->SetSpacing(4);
    column->AddChild(UIString::UIStringPlain(title, true)->SetColor(kTitleColour));
    // The title is a sibling of the scroll group, not part of it, so it stays in view while the
    // list scrolls.
    column->AddChild(new UIScrollGroup(0, "scroller", 0, 2, list, nullptr));
    return column;
}

// The row's text is for display, with markup around the name. The value to filter by is stored
// separately by the callers, as the row's "type", "tag" or "author" attribute.
UIStringItem* FilterRow(const char* name) {
    PString text = "[m]";
    text += name;
    text += "[/m]";
    return new UIStringItem(text.String(), nullptr);
}

// The top-level folder of a node: the ancestor directly below the root (the root itself
// for the root).
PresetNode* TopLevelOf(PresetNode* node) {
    // The climb stops at the node whose parent has no parent itself. For root > A > B > C it goes
    // from C to B to A and ends there, since A's parent is the root. Null comes back as null, so
    // the result of FindNode can be passed in unchecked.
    while (node != nullptr && node->parent != nullptr && node->parent->parent != nullptr)
        node = node->parent;
    return node;
}

// A missing attribute is recognised by its type, kAny. A null row counts as having none, so
// callers can hand over the result of ItemAt directly.
bool HasAttribute(UIListItem* row, const char* name) {
    return row != nullptr && row->Attributes()->Get(name).Type() != DataItem::kAny;
}

// The preset list mixes folder rows with preset rows. A preset row carries "preset" instead of
// "node" and gives null here, which is how the loops over the list tell the two apart. The pointer
// is a bare one: rows must be rebuilt before their nodes go.
PresetNode* NodeOfRow(UIListItem* row) {
    if (!HasAttribute(row, "node")) return nullptr;
    return static_cast<PresetNode*>(row->Attributes()->Get("node").AsPointer());
}

}  // namespace

// The filter is applied before the window is looked at, so the store follows the current settings
// even when there is no window to redraw. The rows of the preset list are not gathered again here;
// RefilterPresets does that.
void PresetBrowser::ApplyPresetFilter() {
    presets_->ApplyFilter(browser_.typeFilter, browser_.tagFilter, browser_.authorFilter,
                          browser_.searchText);
    // The folder rows show the new counts.
    if (Window() == nullptr || !Window()->LockWindow()) return;
    // The store is held after the window lock, as in the other methods; taking the two in opposite
    // orders on two threads could leave each waiting for the other.
    PresetDB::Hold hold(*presets_);
    for (UIList* list : {browser_.banksList, browser_.presetList}) {
        // Both lists are null until SetupPresetsBrowser has built them, and the preset list can
        // come later than the banks.
        if (list == nullptr) continue;
        for (int32_t i = 0; i < list->CountItems(); ++i) {
            // Preset rows are of another class and fail the cast, so the folder rows alone are
            // rewritten.
            if (auto* row = dynamic_cast<UINodeListItem*>(list->ItemAt(i))) row->UpdateText();
        }
    }
    Window()->UnlockWindow();
}

// The filter has to run first, because the rebuild collects the presets that it left visible.
// Passing the folder already shown keeps the user where they were.
void PresetBrowser::RefilterPresets() {
    ApplyPresetFilter();
    SetupPresetsBrowser(browser_.shownFolder);
}

// The first call builds the filter columns and the banks; later calls refill the preset list
// alone. It may be called with the window already locked, as PresetStoreChanged does, so it
// depends on window locks that nest on one thread. Each way out after this point must undo the
// lock, and also DisableUpdates once that has been called.
void PresetBrowser::SetupPresetsBrowser(const PString& folderPath) {
    UIElement* panel = page_;
    if (Window() == nullptr || panel == nullptr || !Window()->LockWindow()) return;
    // The download adds and sorts folders and presets meanwhile: the walks below hold the
    // store, after the window as everywhere.
    PresetDB::Hold hold(*presets_);
    Window()->DisableUpdates();
    // An empty page marks the first call. The order of these calls is the order of the columns
    // from left to right, with the preset column joining last, further down.
    if (panel->CountChildren() == 0) {
        panel->SetGroupType(UI_HORIZONTAL);
        panel->SetSpacing(10);
        AddInstrumentTypeList(panel);
        AddTagList(panel);
        AddAuthorList(panel);
        AddBanks(panel);
    }
    PresetNode* node = presets_->FindNode(folderPath);
    // An unknown folder is still remembered, so the next refilter or store change looks for it
    // again, for instance after a download has added it. The preset list is left as it is.
    if (node == nullptr) {
        browser_.shownFolder = folderPath;
        Window()->EnableUpdates();
        Window()->UnlockWindow();
        return;
    }
    // The list shows the entire top-level folder even if a subfolder was asked for; the subfolder
    // is then opened and scrolled to.
    PresetNode* top = TopLevelOf(node);
    // A reference to the member pointer: the list created below is thereby stored in
    // browser_.presetList and found again by the next call.
    UIList*& list = browser_.presetList;
    if (list != nullptr) {
        // What the user left of the folder shown so far: where it was scrolled to, and
        // which of its folders were open.
        if (PresetNode* shown = TopLevelOf(presets_->FindNode(browser_.shownFolder)))
            shown->scrollPosition = list->DataPosition().y;
        // This must come before RemoveAllItems, since the open state lives in the rows and would
        // be lost with them. AddPresetNodeItems reads it back from the nodes.
        for (int32_t i = 0; i < list->CountItems(); ++i) {
            UIListItem* row = list->ItemAt(i);
            if (PresetNode* folder = NodeOfRow(row)) folder->expandedInPresets = row->IsExpanded();
        }
    } else {
        list = new UIList(kFolderListFlags);
        list->SetName("presets");
        // Selecting and double-clicking go to the action handed in from outside, while a secondary
        // click opens the browser's own preset dialog.
        list->Subscribe(this, UI_LIST_BIT_DOUBLE_CLICKED | UI_LIST_BIT_SELECTED,
                        [this](Publisher* p, uint32_t bits, void* data, int32_t index) {
                            actions_.presetListEvent(p, bits, data, index);
                        });
        list->Subscribe(this, UI_LIST_BIT_SECONDARY_CLICKED,
                        [this](Publisher* p, uint32_t bits, void* data, int32_t index) {
                            ShowPresetDialog(p, bits, data, index);
                        });
        list->SetLimits(-1, -1, -1, -1, 0, 0);
        list->AddLayoutRule(kRuleMaxWidth, 4800);
        list->AddLayoutRule(kRuleMinWidth, 160);
        list->AddLayoutRule(kRuleMinHeight, 100);
        UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
        column->SetSpacing(4);
        column->AddChild(
            UIString::UIStringPlain("[b][*0.8]PRESETS[/*][/b]", true)->SetColor(kTitleColour));
        column->AddChild(new UIScrollGroup(0, "scroller", 0, 2, list, nullptr));
        panel->AddChild(column);
    }
    // The rows are many: placed once, after the last one is in.
    list->SetAutoLayout(false);
    list->RemoveAllItems();
    // The top-level folder gets no row of its own, just the folders below it. Subfolders are
    // included here whatever the setting for the banks list says.
    AddPresetNodeItems(top, list, nullptr, false, true);
    // Stays null when the top-level folder itself was asked for, as it has no row. The cases below
    // depend on that.
    UIListItem* folderRow = nullptr;
    for (int32_t i = 0; i < list->CountItems() && folderRow == nullptr; ++i) {
        PresetNode* folder = NodeOfRow(list->ItemAt(i));
        if (folder != nullptr && folder->path == node->path) folderRow = list->ItemAt(i);
    }
    TList<SynthPreset*> shown;
    presets_->CollectVisiblePresets(top, shown);
    // The folder rows must already be in the list, because each preset is hung under the row of
    // its folder.
    AddPresetRows(shown);
    // Opens the wanted folder and every folder above it; inside a closed parent the row could not
    // be scrolled into view.
    for (UIListItem* row = folderRow; row != nullptr; row = row->ParentItem())
        row->SetExpandedFlag(true);
    list->SetAutoLayout(true);
    // shownFolder still names the previous folder here, so it may be replaced only after this
    // test. The stored position is used when another top-level folder is shown or when no
    // subfolder was asked for; a subfolder's row takes precedence in the next step.
    if (top != TopLevelOf(presets_->FindNode(browser_.shownFolder)) || folderRow == nullptr)
        list->SetDataPosition(PPoint(0, top->scrollPosition), true);
    if (folderRow != nullptr) list->ScrollToItem(folderRow, 1);
    browser_.shownFolder = folderPath;
    Window()->ScheduleLayout(nullptr, 0, PPoint());
    Window()->EnableUpdates();
    Window()->UnlockWindow();
}

void PresetBrowser::AddInstrumentTypeList(UIElement* panel) {
    // One type at a time: typeFilter holds a single value that each new choice replaces, unlike
    // the tags, which add up.
    auto* list = new UIList(UI_LIST_SINGLE_SELECTION);
    list->SetName("types");
    TArray<InstrumentType> types = InstrumentTypesSorted();
    for (int32_t i = 0; i < types.Count(); ++i) {
        UIListItem* row = list->InsertItem(FilterRow(types[i].name), -1, nullptr, false);
        row->Attributes()->Set(DataItem(static_cast<uint32_t>(types[i].bit)), "type");
    }
    list->Subscribe(this,
                    UI_LIST_BIT_SELECTED | UI_LIST_BIT_SELECTED_AGAIN | UI_LIST_BIT_EMPTY_PRESSED,
                    [this, list](Publisher*, uint32_t bits, void*, int32_t index) {
                        OnAttributeListEvent(list, bits, index);
                    });
    browser_.typeList = list;
    browser_.columns[0] =
        Column("[b][*0.8]INSTRUMENT TYPE[/*][/b]", list, BoldTextWidth("Arpeggiated"));
    // Hidden once in the tree: a child takes the hidden state of the page it joins.
    panel->AddChild(browser_.columns[0]);
    // The same bit is changed by ShowBrowserOptions, which then shows or hides columns[0]. The
    // column is created even when it is switched off, so that it can be shown later without a
    // rebuild.
    if ((Settings().presetBrowserShowLists & kShowInstrumentTypes) == 0)
        browser_.columns[0]->Hide();
}

void PresetBrowser::AddTagList(UIElement* panel) {
    auto* list = new UIList(0);
    list->SetName("attributes");
    TArray<PresetTag> tags = PresetTagsSorted();
    for (int32_t i = 0; i < tags.Count(); ++i) {
        UIListItem* row = list->InsertItem(FilterRow(tags[i].name), -1, nullptr, false);
        row->SetSelectionMode(kKeepOthersMark);
        // The tag's bit is read back with AsUInt64 and combined into tagFilter, so several
        // selected rows together form one mask.
        row->Attributes()->Set(DataItem(tags[i].bit), "tag");
    }
    list->Subscribe(this,
                    UI_LIST_BIT_SELECTED | UI_LIST_BIT_SELECTED_AGAIN | UI_LIST_BIT_EMPTY_PRESSED,
                    [this, list](Publisher*, uint32_t bits, void*, int32_t index) {
                        OnAttributeListEvent(list, bits, index);
                    });
    browser_.tagList = list;
    // As wide as the longest tag: names such as "Physical Instrument" are not cut.
    float width = BoldTextWidth("Arpeggiated");
    // Starting from the sample word's width, the column can grow for a longer tag but does not get
    // narrower when the tags are short.
    for (int32_t i = 0; i < tags.Count(); ++i) width = std::max(width, BoldTextWidth(tags[i].name));
    browser_.columns[1] = Column("[b][*0.8]ATTRIBUTES[/*][/b]", list, width);
    // Hidden once in the tree: a child takes the hidden state of the page it joins.
    panel->AddChild(browser_.columns[1]);
    if ((Settings().presetBrowserShowLists & kShowAttributes) == 0) browser_.columns[1]->Hide();
}

void PresetBrowser::AddAuthorList(UIElement* panel) {
    auto* list = new UIList(0);
    list->SetName("authors");
    // Filled by a separate method because PresetStoreChanged has to fill the same list again when
    // the authors change.
    FillAuthorList(list);
    list->Subscribe(this,
                    UI_LIST_BIT_SELECTED | UI_LIST_BIT_SELECTED_AGAIN | UI_LIST_BIT_EMPTY_PRESSED,
                    [this, list](Publisher*, uint32_t bits, void*, int32_t index) {
                        OnAttributeListEvent(list, bits, index);
                    });
    browser_.authorList = list;
    browser_.columns[2] =
        Column("[b][*0.8]AUTHORS[/*][/b]", list, BoldTextWidth(PresetDB::kFactoryAuthor));
    // Hidden once in the tree: a child takes the hidden state of the page it joins.
    panel->AddChild(browser_.columns[2]);
    if ((Settings().presetBrowserShowLists & kShowAuthors) == 0) browser_.columns[2]->Hide();
}

void PresetBrowser::FillAuthorList(UIList* list) {
    for (PString* author : presets_->Authors()) {
        UIListItem* row = list->InsertItem(FilterRow(author->String()), -1, nullptr, false);
        // A copy: the store's strings go when it collects its authors again.
        row->Attributes()->Set(DataItem(*author), "author");
        // After a rebuild the row of the active author filter is selected again, so the list
        // agrees with what is being filtered. With no author filter, no row is selected.
        if (!browser_.authorFilter.IsEmpty() && *author == browser_.authorFilter) row->Select();
    }
}

// Order matters: authors first, since their filter may be reset, then the filter, then the folder
// tree and the presets that depend on its result, and last the selection. The window is locked
// throughout, and the methods called lock it again.
void PresetBrowser::PresetStoreChanged() {
    if (Window() == nullptr || !Window()->LockWindow()) return;
    // The author list does not exist until the page has been built; the filter is applied to the
    // store all the same.
    if (UIList* authors = browser_.authorList) {
        PresetDB::Hold hold(*presets_);
        presets_->CollectAuthors();
        // A filter on an author whose presets are all gone would keep the list empty.
        const auto& names = presets_->Authors();
        // The filter is kept as long as one author still bears its name. If it was already empty,
        // emptying it again changes nothing.
        if (std::none_of(names.begin(), names.end(),
                         [this](const PString* name) { return *name == browser_.authorFilter; }))
            browser_.authorFilter = PString();
        authors->RemoveAllItems();
        FillAuthorList(authors);
    }
    // The filter marks the presets the folder rows count: the new ones too.
    presets_->ApplyFilter(browser_.typeFilter, browser_.tagFilter, browser_.authorFilter,
                          browser_.searchText);
    RefreshBankTree();
    SetupPresetsBrowser(browser_.shownFolder);
    // The rebuilt author list shows the current preset's author, as the other lists do.
    SelectPresetAttributes();
    Window()->UnlockWindow();
}

void PresetBrowser::AddBanks(UIElement* panel) {
    auto* list = new UIList(kFolderListFlags);
    list->SetName("banks");
    browser_.banksList = list;
    PresetNode* root = presets_->RootNode();
    // The root gets no row. Without the subfolder setting the list ends at the top-level folders;
    // with it, the whole tree is added.
    AddPresetNodeItems(root, list, nullptr, true,
                       (Settings().presetBrowserShowLists & kShowSubFolders) != 0);
    list->Subscribe(
        this, UI_LIST_BIT_SELECTED,
        [this](Publisher*, uint32_t bits, void*, int32_t index) { OnBanksListEvent(bits, index); });
    browser_.lists.AddItem(list);
    UIElement* column = Column("[b][*0.8]BANKS[/*][/b]", list, kBanksWidth);
    if (root != nullptr) list->SetDataPosition(PPoint(0, root->scrollPosition), true);

    UIElement* tools = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    tools->SetSpacing(4);
    UIButton* options = CreateIconButton(IconCode("gear"), IconCode("gear"), true,
                                         "Set up preset browser", 0, 0, 0);
    options->SetClickHandler([this](UIButton* button) { ShowBrowserOptions(button); });
    browser_.optionsButton = options;
    UITextControl* search = UITextControl::UITextControlNoLabel(kSearchWidth, kSearchStyle);
    search->SetName("search");
    search->AddLayoutRule(kRulePreferredWidth, kSearchWidth);
    search->SetHelpText("Search presets");
    // The text is set before the handlers are attached, so restoring the current search does not
    // start a refilter.
    search->SetText(browser_.searchText.String());
    // Serves both typing and Enter. The comparison with the stored text makes Enter do nothing
    // when the last change has already been applied, which saves a needless rebuild.
    auto searchChanged = [this](UITextControl* field) {
        PString text;
        field->GetText(text);
        if (text == browser_.searchText) return;
        browser_.searchText = text;
        RefilterPresets();
    };
    search->SetChangeHandler(searchChanged);
    search->SetEnterHandler(searchChanged);
    browser_.searchField = search;
    tools->AddChild(options);
    tools->AddChild(search);
    column->AddChild(tools);
    panel->AddChild(column);
}

// Adds rows for the children of node, not for node itself; parent is the row that stands for node,
// or null at the top level. It clears nothing, so callers rebuilding a list must empty it first.
void PresetBrowser::AddPresetNodeItems(PresetNode* node, UIList* list, UIListItem* parent,
                                       bool banksList, bool recursive) {
    if (node == nullptr || list == nullptr) return;
    // A folder keeps one open state for each of the two lists, so opening it among the banks does
    // not open it among the presets.
    if (parent != nullptr)
        parent->SetExpandedFlag(banksList ? node->expandedInBanks != 0
                                          : node->expandedInPresets != 0);
    for (PresetNode* child : node->children) {
        auto* row = new UINodeListItem(child, nullptr);
        row->Attributes()->Set(DataItem(static_cast<void*>(child)), "node");
        if (!banksList) row->SetBackgroundColors(0xf60000, 0xf60000);
        row->SetTextColors(0xf90240, banksList ? 0xfa0000 : 0xf90240);
        // The row must be in the list before the recursion, which uses it as the parent of the
        // rows below.
        list->InsertItem(row, -1, parent, false);
        if (recursive) AddPresetNodeItems(child, list, row, banksList, true);
    }
}

void PresetBrowser::RefreshBankTree() {
    UIList* list = browser_.banksList;
    if (list == nullptr || Window() == nullptr || !Window()->LockWindow()) return;
    PresetDB::Hold hold(*presets_);
    Window()->DisableUpdates();
    // The open folders are noted in their nodes before the rows go; AddPresetNodeItems then opens
    // the new rows in the same way.
    for (int32_t i = 0; i < list->CountItems(); ++i) {
        UIListItem* row = list->ItemAt(i);
        if (PresetNode* node = NodeOfRow(row)) node->expandedInBanks = row->IsExpanded();
    }
    list->RemoveAllItems();
    AddPresetNodeItems(presets_->RootNode(), list, nullptr, true,
                       (Settings().presetBrowserShowLists & kShowSubFolders) != 0);
    Window()->ScheduleLayout(nullptr, 0, PPoint());
    Window()->EnableUpdates();
    Window()->UnlockWindow();
}

// Adds to what the list holds and removes nothing. The folder rows must be there first, and the
// presets must outlive the rows, as rows and switches keep bare pointers to them.
void PresetBrowser::AddPresetRows(const TList<SynthPreset*>& presets) {
    UIList* list = browser_.presetList;
    if (list == nullptr) return;
    // Indexes the folder rows once, so that finding a preset's folder does not take a walk through
    // the list for each preset.
    std::unordered_map<const PresetNode*, UIListItem*> folderRows;
    for (int32_t i = 0; i < list->CountItems(); ++i) {
        if (PresetNode* node = NodeOfRow(list->ItemAt(i)))
            folderRows.emplace(node, list->ItemAt(i));
    }
    const bool sharing = Settings().loadOnlinePresets != 0;
    const SynthPreset* current = presets_->CurrentPreset();
    for (SynthPreset* preset : presets) {
        PString text = "[b]";
        text += preset->name;
        text += "[/b]";
        const bool own = (preset->flags & kPresetUser) != 0;
        // The share switch appears on the user's own presets, and just while online presets are
        // enabled; other presets get the favourite switch alone.
        const int32_t options = sharing && own
                                    ? UI_OPTIONS_STAR | UI_OPTIONS_CLOUD | UI_OPTIONS_BUTTONS_FIRST
                                    : UI_OPTIONS_STAR | UI_OPTIONS_BUTTONS_FIRST;
        auto* row = new UIOptionsListItem(text.String(), options, kOptionOff, kOptionOn, nullptr);
        // The switches change the preset in memory; the store writes them when it closes.
        row->SetToggle(UI_OPTIONS_STAR, (preset->flags & kPresetFavourite) != 0 ? 1 : 0,
                       "Favourite", [preset](UIButton* button) {
                           if (button->GetState() != 0) {
                               preset->flags |= kPresetFavourite;
                           } else {
                               preset->flags &= ~kPresetFavourite;
                           }
                       });
        if ((options & UI_OPTIONS_CLOUD) != 0) {
            const bool shared =
                (preset->flags & (kPresetShared | kPresetUser)) == (kPresetShared | kPresetUser);
            row->SetToggle(UI_OPTIONS_CLOUD, shared ? 1 : 0, "Shared", [preset](UIButton* button) {
                // The user flag is tested again at the click, because the switch acts on the
                // preset's flags as they are then and not as they were when the row was built.
                if ((preset->flags & kPresetUser) == 0) return;
                if (button->GetState() != 0) {
                    preset->flags |= kPresetShared;
                } else {
                    preset->flags &= ~kPresetShared;
                }
            });
        }
        row->Attributes()->Set(DataItem(static_cast<void*>(preset)), "preset");
        auto folder = folderRows.find(preset->folder);
        // A preset whose folder has no row goes to the top level of the list. That is the normal
        // case for presets lying directly in the top-level folder.
        list->InsertItem(row, -1, folder != folderRows.end() ? folder->second : nullptr, false);
        // Compared by id and not by address, so another object with the same id still counts as
        // the current preset.
        if (current != nullptr && current->id == preset->id) row->Select();
    }
}

// Shows what the current preset is, not what is filtered: the rows' selection changes, but
// typeFilter, tagFilter and authorFilter keep their values.
void PresetBrowser::SelectPresetAttributes() {
    if (Window() == nullptr || !Window()->LockWindow()) return;
    const SynthPreset* current = presets_->CurrentPreset();
    auto each = [](UIList* list, const std::function<bool(UIListItem*)>& chosen) {
        if (list == nullptr) return;
        list->DeselectAllQuiet();
        for (int32_t i = 0; i < list->CountItems(); ++i) {
            UIListItem* row = list->ItemAt(i);
            if (chosen(row)) row->Select();
        }
        list->Invalidate(false);
    };
    // Without a current preset the type list keeps its selection, while the two lists below are
    // cleared. A preset of type 0 selects no type.
    if (current != nullptr) {
        each(browser_.typeList, [current](UIListItem* row) {
            return row->Attributes()->Get("type").AsUInt32() == current->instrumentType &&
                   current->instrumentType != 0;
        });
    }
    // One shared bit is enough for a row: a preset with tags 0b0110 selects the rows for 0b0010
    // and 0b0100.
    each(browser_.tagList, [current](UIListItem* row) {
        return current != nullptr &&
               (current->tags & row->Attributes()->Get("tag").AsUInt64()) != 0;
    });
    each(browser_.authorList, [current](UIListItem* row) {
        return current != nullptr &&
               row->Attributes()->Get("author").AsPString() == current->author;
    });
    Window()->UnlockWindow();
}

// Handles all three filter lists. Which list reported decides the attribute to read and the filter
// to change; the other two filters stay, so the lists narrow the result together.
void PresetBrowser::OnAttributeListEvent(UIList* list, uint32_t bits, int32_t index) {
    const bool types = list == browser_.typeList;
    const bool tags = list == browser_.tagList;
    const char* key = types ? "type" : tags ? "tag" : "author";
    // A press on the empty area clears this list's filter. It is handled before the row is looked
    // up, as no row belongs to it.
    if ((bits & UI_LIST_BIT_EMPTY_PRESSED) != 0) {
        list->DeselectAllQuiet();
        list->Invalidate(false);
        if (types) {
            browser_.typeFilter = 0;
        } else if (tags) {
            browser_.tagFilter = 0;
        } else {
            browser_.authorFilter = "";
        }
        RefilterPresets();
        return;
    }
    UIListItem* row = list->ItemAt(index);
    if (!HasAttribute(row, key)) return;
    const DataItem& value = row->Attributes()->Get(key);
    // A click on the selected row takes its filter away again. This is tested before the plain
    // selection, so an event carrying both bits counts as taking away.
    if ((bits & UI_LIST_BIT_SELECTED_AGAIN) != 0) {
        row->Deselect();
        row->Invalidate(false);
        if (types) {
            browser_.typeFilter = 0;
        } else if (tags) {
            // Removes this tag and leaves the others: a filter of 0b0110 without 0b0010 becomes
            // 0b0100.
            browser_.tagFilter &= ~value.AsUInt64();
        } else {
            browser_.authorFilter = "";
        }
    } else if ((bits & UI_LIST_BIT_SELECTED) != 0) {
        if (types) {
            browser_.typeFilter = value.AsUInt32();
        } else if (tags) {
            // The list leaves marked rows to the handler: a click toggles the tag.
            if (row->IsSelected()) {
                row->Deselect();
                browser_.tagFilter &= ~value.AsUInt64();
            } else {
                row->Select();
                browser_.tagFilter |= value.AsUInt64();
            }
            row->Invalidate(false);
        } else {
            // Replaces the previous author, since the filter holds one name, whereas tags are
            // collected in a mask.
            browser_.authorFilter = value.AsPString();
        }
    } else {
        return;
    }
    RefilterPresets();
}

void PresetBrowser::OnBanksListEvent(uint32_t, int32_t index) {
    UIList* list = browser_.banksList;
    PresetNode* node = list != nullptr ? NodeOfRow(list->ItemAt(index)) : nullptr;
    if (node == nullptr) return;
    // Not from inside the banks list's own event: the rebuild may remove the row that is
    // reporting.
    const PString path = node->path;
    // The job gets a copy of the path instead of the node, which may be gone when it runs;
    // SetupPresetsBrowser looks the folder up afresh. The job must also fetch and lock the window
    // itself.
    editor_.StartEditorJob(
        [this, path](EditorContext& context) {
            UIWindowBase* window = context.Window();
            if (window == nullptr || !window->LockWindow()) return;
            SetupPresetsBrowser(path);
            window->UnlockWindow();
        },
        10);
}

void PresetBrowser::ShowBrowserOptions(UIElement* anchor) {
    if (Window() == nullptr || anchor == nullptr) return;
    struct Switch {
        const char* label;
        int32_t bit;
    };
    // One entry for each bit of presetBrowserShowLists offered here. A new entry for a column also
    // needs its index in the handler below, where bits not named there fall to column 2.
    static const Switch kSwitches[] = {{"Show Instrument Types", kShowInstrumentTypes},
                                       {"Show Attributes", kShowAttributes},
                                       {"Show Authors", kShowAuthors},
                                       {"Show Folders In 'Banks'", kShowSubFolders}};
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, "browseroptions", 0, 0);
    content->SetSpacing(4);
    float labelWidth = 0;
    // A first pass finds the widest label, so that all the switches get the same label width and
    // line up.
    for (const Switch& s : kSwitches) labelWidth = std::max(labelWidth, BoldTextWidth(s.label));
    for (const Switch& s : kSwitches) {
        if (s.bit == kShowSubFolders)
            content->AddChild(UIElement::UIElementLimits(0, 1, UI_UNBOUNDED, 1, 1, 1, 0));
        auto* control = new UIUniversalController(kChoiceOneOf, kChoiceCheckBox | kChoiceButtons);
        control->AddItem("off", 0)->AddItem("on", 1);
        control->SetLabel(s.label)->SetLabelWidth(labelWidth);
        control->SetName(s.label);
        control->SetValue((Settings().presetBrowserShowLists & s.bit) != 0 ? 1 : 0);
        // Copied so that the handler keeps its own bit after the loop has moved on.
        const int32_t bit = s.bit;
        control->SetActionHandler([this, bit](UIUniversalControllerT<int32_t>* c, ui_action) {
            const bool on = c->GetValue() != 0;
            if (on) {
                Settings().presetBrowserShowLists |= bit;
            } else {
                Settings().presetBrowserShowLists &= ~bit;
            }
            // Subfolders are rows of the banks list and not a column, so this switch rebuilds the
            // tree, while the others show or hide a column that already exists.
            if (bit == kShowSubFolders) {
                RefreshBankTree();
            } else {
                // These indices must match the places in browser_.columns that
                // AddInstrumentTypeList, AddTagList and AddAuthorList fill.
                const int32_t column = bit == kShowInstrumentTypes ? 0
                                       : bit == kShowAttributes    ? 1
                                                                   : 2;
                if (UIElement* shown = browser_.columns[column]) {
                    if (on && shown->IsHidden()) shown->Show();
                    if (!on && !shown->IsHidden()) shown->Hide();
                }
            }
            Window()->ScheduleLayout(nullptr, 0, PPoint());
        });
        content->AddChild(control);
    }
    // A result of 0 means that no layer was opened and the content still belongs to this method,
    // which deletes it. Otherwise it is left to the layer.
    if (Window()->OpenStandardModalLayer(anchor->Frame(), 0, content, nullptr, 0, 0, nullptr, true,
                                         false, false, false, -1, -1, nullptr, nullptr) == 0)
        delete content;
}
