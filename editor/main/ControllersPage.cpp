// The Controllers page: one list of every controller and automation assignment of the
// sound, grouped by module or by controller, with a slider per parameter so that values
// can be tried from the list. In the module view each assignment has its row (enable,
// remove, transfer function, source); in the controller view each controller has a header
// that replaces it by another one (ControllerReplace.cpp).
//
// The list keeps no state of its own: it is built afresh from the engine's assignments.
// Its handlers keep a parameter and an assignment's key, never a pointer into the
// parameter's list, and find the assignment again under the parameter's lock (another
// thread may add to the list meanwhile). A removal rebuilds the list in a job, after the
// click that asked for it has been handled: the row that handles it goes with the rebuild.

#include "editor/main/ControllersPage.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/chunks/PBufferWindow.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "base/threads/ScopedPLock.h"
#include "editor/context/EditorSettings.h"
#include "editor/main/ControllerMenu.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/AssignmentAccess.h"
#include "editor/workspace/midi/AssignmentIcons.h"
#include "editor/workspace/midi/AssignmentPreview.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIUniversalMenu.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIBorder.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/UIList.h"

namespace {

constexpr int32_t kAsyncPriority = 10;
constexpr uint32_t kHeaderColour = 0xF30000;
constexpr uint32_t kHeaderHoverColour = 0xFF9BC0FF;
constexpr uint32_t kListBorderColour = 0x28FFFFFF;
constexpr uint8_t kNoSource = 255;
constexpr uint32_t kNoKey = 0xFFFFFFFF;
constexpr float kSourceGap = 10;
constexpr float kFallbackPreviewSize = 16;
// Wide enough to set a value by dragging.
constexpr float kSliderMinWidth = 160;
// The list's least size, and its selection style (one row at a time).
constexpr float kListMinWidth = 60, kListMinHeight = 100;
constexpr uint32_t kListFlags = UI_LIST_SINGLE_SELECTION;
constexpr const char* kTransferHelp =
    "Transfer function.\nSpecify how the linearly changing MIDI controller affects this "
    "parameter.";
constexpr const char* kAutomationHelp = "Edit automation: set how it affects the parameter";

// The assignments of a parameter as they are now, copied under its lock.
std::vector<MIDIControllerInfo> Assignments(MIDIParameter& parameter) {
    std::vector<MIDIControllerInfo> out;
    ScopedPLock hold(parameter.Lock());
    for (const MIDIControllerInfo& info : parameter.controllers) out.push_back(info);
    return out;
}

UIString* BoldLabel(const char* text) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* bold = fonts != nullptr ? fonts->SystemBoldFont() : nullptr;
    auto* label = new UIString(text, bold, kLabelColorToken, true);
    if (bold != nullptr) fonts->ReleaseFont(bold);
    return label;
}

UIMIDISlider* Slider(MIDIParameter& parameter) {
    auto* slider = new UIMIDISlider(parameter, true);
    slider->SetRuleMinWidth(kSliderMinWidth);
    return slider;
}

UIElement* Spacer(float width) {
    return new UIElement(PRect(0, 0, 1, 1), nullptr, 0, width, width, 1, 1, 0, 0);
}

// The transfer button of an assignment: its picture (the curve, or the automation's
// symbol) as its face, lit while the assignment adds to the parameter.
UIButton* TransferButton(MIDIParameter& parameter, const MIDIControllerInfo& assignment,
                         float size) {
    const bool automation = assignment.source == kSourceAutomation;
    UIButton* button = CreateIconToggleButton(kAssignmentTransferIcon, ModuleIconColor(),
                                              automation ? kAutomationHelp : kTransferHelp);
    auto* preview = new PBufferWindow(PRect(0, 0, size, size), 4);
    button->SetImagesOwned(preview, true, preview, false, nullptr, false);
    button->SetStateQuiet(assignment.mode != MIDIControllerInfo::kReplace ? 1 : 0);
    DrawAssignmentPreview(parameter, assignment.key, button, kButtonBackgroundToken);
    return button;
}

// "Controller Setup" at the button; closing it draws the button's picture anew.
void OpenControllerSetup(MIDIParameter& parameter, uint32_t key, UIButton* button) {
    MIDIParameter* edited = &parameter;
    UIMIDIParameter::OpenControllerSetup(
        parameter, key, button, nullptr, [edited, key](UIButton* shown) {
            if (shown != nullptr)
                DrawAssignmentPreview(*edited, key, shown, kButtonBackgroundToken);
        });
}

}  // namespace

// What one rebuild shares between its rows: the list and the rows the next ones go under.
struct ControllerRows {
    UIList* list = nullptr;
    VirtualControllerRoster* roster = nullptr;
    // The module view's group row, or the controller view's header.
    UIListItem* group = nullptr;
    // The controller view's owner row under the header.
    UIListItem* owner = nullptr;
    PString label;
    bool hasLabel = false;
    uint32_t key = kNoKey;
};

void ControllersPage::Setup(UIElement* page) {
    if (page == nullptr || list_ != nullptr) return;
    {
        const UIWindowLockGuard guard(Window(), true);
        page->SetGroupType(UI_VERTICAL);

        auto* grouping = new UIUniversalController(kChoiceOneOf, kChoiceButtons);
        grouping->AddItem("Module", 0);
        grouping->AddItem("MIDI CC", 1);
        grouping->SetValue(Settings().controllerListSortBy != 0 ? 1 : 0);
        grouping->SetActionHandler([this](UIUniversalControllerT<int32_t>* control, ui_action) {
            Settings().controllerListSortBy = control->GetValue();
            Update();
        });
        grouping_ = grouping;
        UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
        row->AddChild(new UILabelGroup("MIDI controllers used by the current preset, grouped by",
                                       -1, grouping, 0, nullptr, kLabelColorToken));
        page->AddChild(row);

        list_ = new UIList(kListFlags);
        list_->AddLayoutRule(0x0400, kListMinWidth);
        list_->AddLayoutRule(0x1000, kListMinHeight);
        auto* border = new UIBorder(1, kListBorderColour, kListBorderColour, kListBorderColour,
                                    kListBorderColour);
        page->AddChild(new UIScrollGroup(0, "scroller", 0, 2, list_, border));
    }
    Update();
}

void ControllersPage::Update() {
    if (list_ == nullptr) return;
    const UIWindowLockGuard guard(Window(), true);
    if (Window() != nullptr && !guard.Locked()) return;
    Clear();
    MIDIParameterRoster* roster = Engine() != nullptr ? Engine()->GetParameterRoster() : nullptr;
    if (roster != nullptr) {
        ControllerRows rows;
        rows.list = list_;
        rows.roster = Engine()->GetVirtualControllerRoster();
        if (Settings().controllerListSortBy != 0) {
            // The items own nothing but themselves; the list deletes them.
            TObjectList<MIDICCAndParameter*> items;
            roster->GetParametersSortedByController(items);
            for (const MIDICCAndParameter* item : items) AddControllerCCRow(*item, rows);
        } else {
            TList<MIDIParameter*> parameters;
            roster->GetParametersSortedByProcessor(parameters);
            AddControllerParameterRows(parameters, rows);
        }
    }
    list_->RequestLayout(0, PPoint());
}

void ControllersPage::Clear() {
    if (list_ == nullptr) return;
    const UIWindowLockGuard guard(Window(), true);
    if (Window() != nullptr && !guard.Locked()) return;
    list_->RemoveAllItems();
    list_->RequestLayout(0, PPoint());
}

void ControllersPage::AddControllerParameterRows(const TList<MIDIParameter*>& parameters,
                                                 ControllerRows& rows) {
    for (MIDIParameter* parameter : parameters) {
        const std::vector<MIDIControllerInfo> assignments = Assignments(*parameter);
        if (assignments.empty() && Settings().controllerListShowAll == 0) continue;
        const PString label = parameter->GetOwnerLabel();
        if (!rows.hasLabel || label != rows.label) {
            rows.group = rows.list->AddElementItem(BoldLabel(label.String()), -1, nullptr);
            rows.label = label;
            rows.hasLabel = true;
        }
        UIListItem* row = rows.list->AddElementItem(
            new UILabelGroup((parameter->name + ":").String(), -1, Slider(*parameter), 0, nullptr,
                             kLabelColorToken),
            -1, rows.group);
        if (assignments.empty()) continue;
        UIElement* container = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        for (const MIDIControllerInfo& assignment : assignments)
            AddControllerRow(container, *parameter, assignment);
        rows.list->AddElementItem(container, -1, row);
    }
}

void ControllersPage::AddControllerCCRow(const MIDICCAndParameter& item, ControllerRows& rows) {
    MIDIParameter& parameter = *item.parameter;
    // The item's pointer is the list's as it was; the assignment is read again, by its
    // place and source, under the lock.
    MIDIControllerInfo assignment;
    {
        ScopedPLock hold(parameter.Lock());
        if (item.index >= parameter.controllers.Count()) return;
        assignment = parameter.controllers[item.index];
    }
    if (assignment.source != item.source || assignment.controllerId != item.controllerId) return;
    const uint32_t key = ControllerKeyOf(assignment);
    if (key != rows.key) {
        PFontEngine* fonts = PFontEngine::Instance();
        PFont* bold = fonts != nullptr ? fonts->SystemBoldFont() : nullptr;
        auto* header = new UIURLString(ControllerKeyName(key, rows.roster).String(), bold,
                                       kHeaderColour, kHeaderHoverColour, true);
        if (bold != nullptr) fonts->ReleaseFont(bold);
        // The header follows its controller when it is replaced by another one.
        auto shownKey = std::make_shared<uint16_t>(
            static_cast<uint16_t>(key <= kMaxMenuControllerKey ? key : 0));
        if (key <= kMaxMenuControllerKey)
            header->SetClickHandler([this, shownKey](UIURLString* clicked) {
                OpenReplaceControllerMenu(clicked, shownKey);
            });
        rows.group = rows.list->AddElementItem(header, -1, nullptr);
        rows.key = key;
        rows.hasLabel = false;
    }
    if (!rows.hasLabel || item.ownerLabel != rows.label) {
        rows.owner = rows.list->AddElementItem(
            UIString::UIStringPlain(item.ownerLabel.String(), true), -1, rows.group);
        rows.label = item.ownerLabel;
        rows.hasLabel = true;
    }
    UIElement* controls = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    controls->AddChild(Slider(parameter));
    const float line = PFontEngine::Instance() != nullptr ? PFontEngine::Instance()->LineHeight()
                                                          : kFallbackPreviewSize;
    UIButton* transfer = TransferButton(parameter, assignment, line);
    transfer->SetClickHandler([&parameter, key = assignment.key](UIButton* button) {
        OpenControllerSetup(parameter, key, button);
    });
    controls->AddChild(transfer);
    rows.list->AddElementItem(new UILabelGroup((parameter.name + ":").String(), -1, controls, 0,
                                               nullptr, kLabelColorToken),
                              -1, rows.owner);
}

void ControllersPage::AddControllerRow(UIElement* container, MIDIParameter& parameter,
                                       const MIDIControllerInfo& assignment) {
    if (assignment.source == kNoSource) return;
    const uint32_t key = assignment.key;

    UIButton* enable =
        CreateIconToggleButton(kAssignmentEnableIcon, ModuleIconColor(), "Enable/disable MIDI CC");
    enable->SetStateQuiet(assignment.disabled != 0 ? 0 : 1);
    enable->SetClickHandler([&parameter, key](UIButton* button) {
        bool disabled = false;
        if (!ToggleAssignmentDisabled(parameter, key, &disabled)) return;
        button->SetState(disabled ? 0 : 1);
    });

    UIButton* remove = CreateAssignmentRemoveButton("Remove MIDI CC");
    remove->SetClickHandler(
        [this, &parameter, key](UIButton*) { RemoveControllerAssignment(parameter, key); });

    // The picture is as large as the icons beside it.
    const PBufferWindow* icon = remove->OffImage();
    const float size = icon != nullptr ? static_cast<float>(icon->height) : kFallbackPreviewSize;
    UIButton* transfer = TransferButton(parameter, assignment, size);
    transfer->SetClickHandler(
        [&parameter, key](UIButton* button) { OpenControllerSetup(parameter, key, button); });

    UIUniversalMenu<unsigned short>* menu =
        CreateControllerMenu(parameter.GetVirtualControllerRoster(), ControllerKeyOf(assignment));
    const UIElementWatcher transferWatcher(transfer);
    menu->AddChangeHandler([&parameter, key,
                            transferWatcher](UIUniversalMenu<unsigned short>* chosen) {
        const uint32_t value = chosen->GetValue();
        const bool automation = value >= MIDIParameterRoster::kVirtualControllerKeyBase;
        const uint32_t id = value - MIDIParameterRoster::kVirtualControllerKeyBase;
        if (!ChangeAssignment(parameter, key, [automation, value, id](MIDIControllerInfo& info) {
                if (automation) {
                    info.source = kSourceAutomation;
                    info.controllerId = id;
                } else {
                    info.source = static_cast<uint8_t>(value);
                }
            }))
            return;
        VirtualControllerRoster* roster = parameter.GetVirtualControllerRoster();
        // A controller another parameter made its own is shared from now on: it stays
        // when that parameter goes.
        if (automation && roster != nullptr) roster->ShareController(id, &parameter);
        if (auto* button = static_cast<UIButton*>(transferWatcher.Get()))
            DrawAssignmentPreview(parameter, key, button, kButtonBackgroundToken);
    });

    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 1, 0);
    row->AddChildren5(remove, enable, transfer, Spacer(kSourceGap), menu);
    container->AddChild(row);
}

void ControllersPage::RemoveControllerAssignment(MIDIParameter& parameter, uint32_t key) {
    // By its key and under the parameter's lock, which this waits for while another thread
    // (a learning row, the chunk reader) holds it: the renderer and the MIDI thread never
    // see a half-moved list. Published before the rebuild reads it.
    if (!parameter.RemoveController(key)) return;
    // The row whose button asked for it goes with the rebuild, after the click.
    editor_.StartEditorJob([this](EditorContext&) { Update(); }, kAsyncPriority);
}
