// The Miscellaneous tab: the preference items under their category headings in one
// scrolled list, with the editor's own rows (author name, attack level, rendering
// resolution) among them.

#include "editor/main/MiscellaneousTab.h"

#include "base/chunks/PBufferWindow.h"
#include "base/threads/ScopedPLock.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/PreferenceCollection.h"
#include "editor/main/AuthorName.h"
#include "editor/main/SettingsPanelFrame.h"
#include "editor/workspace/midi/AssignmentAccess.h"
#include "editor/workspace/midi/TransferCurveDrawing.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIParameter.h"
#include "engine/sound/SoundManager.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/ListMetrics.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

constexpr uint32_t kTextControlStyle = 195;
constexpr uint32_t kCurveButtonColour = 0xb20000;
constexpr uint32_t kCurveBackground = 0xb00000;
constexpr uint32_t kCurveColour = 0xf10000;
constexpr float kListMinWidth = 400;
constexpr float kListMinHeight = 440;
constexpr int32_t kResolutionMin = 1;
constexpr int32_t kResolutionMax = 200;
// Stands in when the system font reports no line height, so that the curve picture never gets an
// empty or negative size.
constexpr int32_t kFallbackLineHeight = 16;
constexpr float kAuthorNameWidth = 200;
// Layout rules: a minimum or maximum width or height.
constexpr uint16_t kRuleMinWidth = 0x0400;
constexpr uint16_t kRuleMaxWidth = 0x0800;
constexpr uint16_t kRuleMinHeight = 0x1000;
constexpr uint16_t kRuleMaxHeight = 0x2000;

// The label column is measured from this one text and the width is passed to every settings row,
// so that the controls line up below each other.
constexpr const char* kLabelSample = "Move Playback Position For Click On The Workspace:";
constexpr const char* kAuthorHelp =
    "This is important when you intend to share your presets with other users.\nYou can use "
    "your real name or nickname.";
constexpr const char* kAttackLevelHelp =
    "It is a good idea to use the velocity curve\nfor your keyboard for all loaded presets.";
constexpr const char* kCurveButtonHelp =
    "Transfer function.\nSpecify how Note On Velocity affects ADSR Attack Level.";
constexpr const char* kResolutionHelp =
    "Rendering resolution in samples.\nDo not change this value, only if you know what you are "
    "doing!\nSmaller numbers result increased processor load!";

// A heading row: the category in the bold system font, not selectable.
UIListItem* AddHeading(UIList* list, const char* category) {
    // The font reference is given back as soon as the item has been made with it. Without a font
    // engine, or without a bold font, the item is given a null font and the heading is still
    // added.
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* bold = fonts != nullptr ? fonts->SystemBoldFont() : nullptr;
    UIListItem* heading = list->AddStringItem(category, -1, nullptr, bold);
    if (bold != nullptr) bold->Release();
    heading->SetSelectable(false);
    return heading;
}

// Adds the category's preference items as rows under the heading. Without a collection it adds
// nothing, and the heading stays in the list alone.
void AddCategoryItems(UIList* list, UIListItem* heading, PreferenceCollection* collection,
                      const char* category, float labelWidth) {
    if (collection == nullptr) return;
    // The index counts within the category and the first null item ends the loop: with two items,
    // indices 0 and 1 give rows and index 2 stops it. An item that generates no element is passed
    // over without ending the loop.
    for (int32_t i = 0; PreferenceCollectionItem* item = collection->ItemAt(i, category); ++i) {
        if (UIElement* row = item->GenerateUI(labelWidth)) list->AddElementItem(row, -1, heading);
    }
}

// The first assignment's key of the parameter, or 0 when it has none.
uint32_t FirstAssignmentKey(MIDIParameter& parameter) {
    // The lock covers both the count and the read, so the first controller cannot be removed
    // between them. The key is copied out, so the caller needs no lock to use it.
    ScopedPLock hold(parameter.Lock());
    return parameter.CountControllers() > 0 ? parameter.ControllerAt(0)->key : 0;
}

}  // namespace

// Draws the transfer curve of the attack level's first assignment into the button's picture. It
// does nothing until AttackLevelRow has stored both the button and the picture in controls_, and
// it can be called again whenever the curve may have changed.
void MiscellaneousTab::PaintAttackCurve() {
    UIButton* button = controls_.attackCurveButton;
    PBufferWindow* picture = controls_.attackCurvePicture;
    if (button == nullptr || picture == nullptr) return;
    // The button draws the picture.
    UIWindowScopedLock lock(button->Window());
    // A button in a window is painted only with that window's lock held. One that has no window
    // yet, as while its row is being built, is painted without it.
    if (button->Window() != nullptr && !lock.Held()) return;
    MIDIParameter& level = Settings().AttackLevel();
    MIDIControllerInfo info;
    // The picture's whole frame is used, so either branch below replaces everything drawn before.
    const PRect square = picture->Frame();
    // The key is found first and the assignment is then read by that key in a second step. When
    // the read fails, the square is filled with 0, so no earlier curve stays visible.
    if (ReadAssignment(level, FirstAssignmentKey(level), &info))
        DrawTransferCurve(picture, square, &info.curve, kCurveBackground, kCurveColour, 0, 0, 0,
                          false);
    else
        picture->FillRect(square, 0, 0);
    // Painting changes only the picture; the button must be redrawn to show it.
    button->Invalidate(false);
}

// The field starts with the stored name, and its Enter goes to ValidateAuthorName, which either
// stores the new text or puts the stored name back.
UIElement* MiscellaneousTab::AuthorNameRow(float labelWidth) {
    auto* name = new UITextControl(nullptr, -1, kTextControlStyle);
    name->SetText(Settings().userName.String());
    name->SetRuleWidth(kAuthorNameWidth);
    // A name is short: the field keeps its width rather than spanning the list.
    name->AddLayoutRule(kRuleMaxWidth, kAuthorNameWidth);
    name->SetHelpText(kAuthorHelp);
    name->SetEnterHandler([this](UITextControl* field) { ValidateAuthorName(field); });
    controls_.authorName = name;
    return SettingsRow("Preset author name (embedded in presets):", labelWidth, name);
}

// Builds one row from two parts: the labelled Yes/No choice, and a button that shows the attack
// level's curve and opens its setup.
UIElement* MiscellaneousTab::AttackLevelRow(float labelWidth) {
    // Loading applies the setting (ExecutePostLoadModifications); the choice only stores it.
    auto* replace = new UIUniversalControllerT<int32_t>(kChoiceOneOf, 6);
    replace->AddItem("No", 0);
    replace->AddItem("Yes", 1);
    // The choice is bound to the setting's address, so the settings must outlive the control.
    replace->BindValue(&Settings().replaceAttackLevelInAdsr);
    replace->SetHelpText(kAttackLevelHelp);
    UILabelGroup* group =
        SettingsRow("Replace ADSR attack level in loaded presets:", labelWidth, replace);
    // The group is held at its preferred size, so that the curve button follows it directly when
    // the list is wide.
    group->FixSizeToPreferred();

    UIButton* curve =
        CreateIconToggleButton(IconCode("plus"), kCurveButtonColour, kCurveButtonHelp);
    // One line of the system font on each side.
    const int32_t line = SystemTextMetrics::Get().lineHeight;
    // A line height of 16 gives a picture rectangle from 0 to 15 on both axes; a height of 0 or
    // less takes the fallback and gives the same.
    const float side = static_cast<float>(line > 0 ? line : kFallbackLineHeight);
    auto* picture = new PBufferWindow(PRect(0, 0, side - 1, side - 1), 4);
    // One picture serves as two of the button's images. Only the first is passed as owned, so that
    // it is not released twice.
    curve->SetImagesOwned(picture, true, picture, false, nullptr, false);
    controls_.attackCurveButton = curve;
    controls_.attackCurvePicture = picture;
    // The key is looked up at each click, not when the row is built, because the first assignment
    // may have been replaced since. The setup's callback repaints the curve, unless it is handed a
    // null button.
    curve->SetClickHandler([this](UIButton* button) {
        MIDIParameter& level = Settings().AttackLevel();
        UIMIDIParameter::OpenControllerSetup(level, FirstAssignmentKey(level), button, nullptr,
                                             [this](UIButton* gone) {
                                                 if (gone != nullptr) PaintAttackCurve();
                                             });
    });
    // The first painting needs the two controls_ entries set above; before that, PaintAttackCurve
    // would return without drawing.
    PaintAttackCurve();

    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->SetSpacing(6);
    row->AddChild(group);
    row->AddChild(curve);
    return row;
}

// Offers 1 to 200 samples in steps of 1.
UIElement* MiscellaneousTab::RenderingResolutionRow(float labelWidth) {
    UIValueSelector<int32_t>* resolution =
        CreateIntValueSelector(&Settings().renderingGranularity, kResolutionMin, kResolutionMax, 1,
                               1, "%d", "", kResolutionHelp);
    // A change goes to the setting, which the next start reads, and to the engine's atomic block
    // size, so that a running engine gets it without a restart. Without an engine only the setting
    // changes.
    resolution->SetChangeHandler([this](UIValueSelector<int32_t>* selector) {
        Settings().renderingGranularity = selector->GetValue();
        if (Engine() != nullptr) Engine()->subBlockSize.store(Settings().renderingGranularity);
    });
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChild(SettingsRow("Resolution:", labelWidth, resolution));
    return row;
}

// Assembles the page from the top down: rows appear in the order they are added here, so moving a
// call moves its row. The author name stands above the "Presets" items and the attack level below
// them.
UIElement* MiscellaneousTab::Build() {
    // Its own root, without the other panels' size grip or mouse-down events: the list
    // takes the clicks.
    auto* panel = new UIBackground(kSettingsPanelBackground, 0);
    panel->SetGroupType(UI_HORIZONTAL);
    const float labelWidth = SettingsLabelWidth(kLabelSample);

    UIList* list = UIList::UIListWithCallback(
        UI_LIST_SINGLE_SELECTION | UI_LIST_EMPTY_PRESS_DESELECTS, nullptr);
    // At least its minimum and up to the whole page, whatever its rows add up to.
    list->AddLayoutRule(kRuleMinWidth, kListMinWidth);
    list->AddLayoutRule(kRuleMaxWidth, UI_UNBOUNDED);
    list->AddLayoutRule(kRuleMinHeight, kListMinHeight);
    list->AddLayoutRule(kRuleMaxHeight, UI_UNBOUNDED);
    PreferenceCollection* collection = PreferenceCollection::Of(editor_.PreferenceOwner());

    UIListItem* presets = AddHeading(list, "Presets");
    list->AddElementItem(AuthorNameRow(labelWidth), -1, presets);
    AddCategoryItems(list, presets, collection, "Presets", labelWidth);
    list->AddElementItem(AttackLevelRow(labelWidth), -1, presets);

    AddCategoryItems(list, AddHeading(list, "Editing"), collection, "Editing", labelWidth);
    // The "Rendering" heading is made only together with its row, so it never stands empty. The
    // setting is read while the page is built; switching expert settings later does not change a
    // page that exists.
    if (Settings().allowShowingExpertSettings != 0)
        list->AddElementItem(RenderingResolutionRow(labelWidth), -1, AddHeading(list, "Rendering"));
    // The heading is an argument, so it is in the list before AddCategoryItems adds the first row
    // below it.
    AddCategoryItems(list, AddHeading(list, "Help"), collection, "Help", labelWidth);
    AddCategoryItems(list, AddHeading(list, "Experimental Features"), collection,
                     "Experimental Features", labelWidth);

    auto* scroller =
        new UIScrollGroup(UIScrollGroup::kBorderLeftTopBottom, "prefscroller", 0, 2, list, nullptr);
    // Groups share the page by what they prefer (weight 0); the list scrolls within.
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    column->AddChild(scroller);
    panel->AddChild(column);
    return panel;
}

// An accepted name returns from within the switch; the two refusals show their message and fall
// out to the last line.
void MiscellaneousTab::ValidateAuthorName(UITextControl* field) {
    if (field == nullptr) return;
    PString entered;
    field->GetText(entered);
    switch (CheckAuthorName(entered.String())) {
        case AuthorNameCheck::kAccepted:
            Settings().userName = entered;
            return;
        case AuthorNameCheck::kReserved:
            UIWindowBase::ShowErrorMessage(Window(), kReservedAuthorNameMessage);
            break;
        case AuthorNameCheck::kInvalid:
            UIWindowBase::ShowErrorMessage(Window(), kInvalidAuthorNameMessage);
            break;
    }
    // Reached only after a refusal: the rejected text is replaced by the name still stored.
    field->SetText(Settings().userName.String());
}
