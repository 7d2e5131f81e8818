// The content of the "Assign MIDI Controllers" pop-up: the parameter's initial value, one
// line per assignment (remove, enable, transfer function, source) and the ways to add one
// (a controller, a controller found by learning, an automation). Every change applies to
// the parameter at once.
//
// The handlers keep the parameter and an assignment's key, never a pointer into the list:
// another thread may add to it (learning, chunk reading) and move the records meanwhile.
// Each change finds its record afresh under the parameter's lock and publishes the list
// after letting go, so that rendering hears it. Adding or removing rebuilds the content in
// a job of its own, because it deletes the element whose handler asks for it.

#include <memory>
#include <utility>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/chunks/PBufferWindow.h"
#include "base/threads/ScopedPLock.h"
#include "editor/context/AsyncJob.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/AssignmentAccess.h"
#include "editor/workspace/midi/AssignmentIcons.h"
#include "editor/workspace/midi/AssignmentPreview.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "ui/controls/selectors/UIUniversalMenu.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"
#include "ui/widgets/frames/UIBorder.h"

namespace {

constexpr int32_t kAsyncPriority = 10;
// The preview drawn over the transfer button's own background, or over the button-
// coloured one where the line's source changed.
constexpr uint32_t kTransparentPreview = 0;
// Menu fields of the pop-up: as wide as their caption, never stretched.
constexpr float kFieldMinWidth = 10, kFieldMaxWidth = 3000;
constexpr float kFieldMinHeight = 10, kFieldMaxHeight = 50;
// Between the transfer button and the source.
constexpr float kSourceGap = 10;
constexpr float kLineSpacing = 1;
// An assignment of no source gets no line.
constexpr uint8_t kNoSource = 255;
// Should the icons be missing, the previews keep a size of their own.
constexpr float kFallbackPreviewSize = 16;
// The number of a MIDI source's assignment, which names no automation.
constexpr uint32_t kNoController = static_cast<uint32_t>(-1);
// The sources a MIDI line offers before the controllers, in menu order.
constexpr unsigned char kPseudoSources[] = {kSourcePitchBend,         kSourceNoteNumber,
                                            kSourceNoteOnVelocity,    kSourceNoteOffVelocity,
                                            kSourceChannelAftertouch, kSourceKeyPressure};

// What one assignment line shows, read under the parameter's lock.
struct LineRecord {
    uint32_t key;
    uint8_t source;
    bool disabled;
    bool addMode;
    uint32_t controllerId;
};

struct AutomationChoice {
    uint32_t id;
    PString name;
};

// The roster's instances and the types of new ones, copied under its mutex.
std::vector<AutomationChoice> Instances(VirtualControllerRoster& roster) {
    std::vector<AutomationChoice> out;
    std::lock_guard<std::mutex> hold(roster.Mutex());
    for (VirtualControllerInstance* instance : roster.instances)
        out.push_back({instance->id, instance->name});
    return out;
}

std::vector<std::pair<int32_t, PString>> Types(VirtualControllerRoster& roster) {
    std::vector<std::pair<int32_t, PString>> out;
    std::lock_guard<std::mutex> hold(roster.Mutex());
    for (VirtualControllerInfo* info : roster.typeList)
        // A new automation has a type of its own.
        if (info->type != kVirtualControllerUnspecified) out.emplace_back(info->type, info->name);
    return out;
}

UIMenuField* PopUpField(const char* caption) {
    auto* field = new UIMenuField(nullptr, caption, -1, new UIPopUp(), 0, nullptr);
    field->SetLimits(kFieldMinWidth, kFieldMaxWidth, kFieldMinHeight, kFieldMaxHeight, UI_NO_RESIZE,
                     0);
    return field;
}

}  // namespace

// The pop-up's builder, a friend of the row.
struct AssignmentsDialog {
    // What the handlers of one build share. The pop-up closes before the row leaves its
    // window (it is the assign button's layer), yet every handler asks the watchers first:
    // an element whose handler ran into a rebuild or a closing window is gone for it.
    struct Scope {
        UIElementWatcher row, container, assign, initialGroup, initialSelector;
        UIMIDIParameter* Row() const { return static_cast<UIMIDIParameter*>(row.Get()); }
        UIButton* Assign() const { return static_cast<UIButton*>(assign.Get()); }
    };
    using ScopeRef = std::shared_ptr<Scope>;

    static void Build(UIMIDIParameter& row, UIElement* container, UIButton* assignButton);
    static UIElement* InitialValue(UIMIDIParameter& row, const ScopeRef& scope);
    static UIElement* Line(UIMIDIParameter& row, const ScopeRef& scope, const LineRecord& line);
    static UIButton* EnableButton(const ScopeRef& scope, const LineRecord& line);
    static UIButton* RemoveButton(const ScopeRef& scope, const LineRecord& line);
    static UIButton* TransferButton(const LineRecord& line, PBufferWindow* preview);
    static UIElement* AutomationSource(const ScopeRef& scope, const LineRecord& line,
                                       UIButton* transfer);
    static UIElement* MIDISource(const ScopeRef& scope, const LineRecord& line, UIButton* transfer);
    static UIElement* AddButtons(const ScopeRef& scope);
    static UIMenuField* AddAutomation(const ScopeRef& scope);
    static void FillAddAutomation(const ScopeRef& scope, UIPopUp* menu);
    static void FillSelectAutomation(const ScopeRef& scope, uint32_t key, UIMenuField* field,
                                     UIButton* transfer, UIPopUp* menu);
    // A new automation of each type, for either menu; the handler gets the new id.
    static void AddNewAutomationMenu(VirtualControllerRoster& roster, UIPopUp* menu,
                                     std::function<void(uint32_t)> created);
    // After an add or a remove: the row's button shows whether assignments remain, and the
    // content is built again once the handler has returned.
    static void AssignmentsChanged(const ScopeRef& scope, bool remain);
    static void ShowInitialValueEnabled(const Scope& scope);
    static void OpenControllerSetup(const ScopeRef& scope, uint32_t key, UIButton* transfer,
                                    UIMenuField* sourceMenu);
};

void UIMIDIParameter::CreateAssignMIDIControllersDialog(UIElement* container,
                                                        UIButton* assignButton) {
    if (container == nullptr) return;
    AssignmentsDialog::Build(*this, container, assignButton);
}

void UIMIDIParameter::RebuildAssignmentsLater(UIElement* container, UIButton* assignButton) {
    UIWindowBase* window = container != nullptr ? container->Window() : nullptr;
    if (window == nullptr) return;
    const UIWindowWatcher windowWatcher(window);
    const UIElementWatcher rowWatcher(this);
    const UIElementWatcher containerWatcher(container);
    const UIElementWatcher assignWatcher(assignButton);
    StartAsyncJob(
        [windowWatcher, rowWatcher, containerWatcher, assignWatcher] {
            windowWatcher.Visit([&](UIWindowBase* window) {
                if (!window->LockWindow()) return;
                // Elements go under their window's lock, which the job holds: each of them
                // is whole in this window, or it is not used.
                auto* row = static_cast<UIMIDIParameter*>(rowWatcher.Get());
                UIElement* content = containerWatcher.Get();
                auto* assign = static_cast<UIButton*>(assignWatcher.Get());
                if (row != nullptr && content != nullptr && window->ContainsElement(row) &&
                    window->ContainsElement(content))
                    row->CreateAssignMIDIControllersDialog(
                        content,
                        assign != nullptr && window->ContainsElement(assign) ? assign : nullptr);
                window->UnlockWindow();
            });
        },
        kAsyncPriority);
}

void AssignmentsDialog::Build(UIMIDIParameter& row, UIElement* container, UIButton* assignButton) {
    UIWindowBase* window = container->Window();
    // Locks and holds the updates while there is a window; the redraw comes at the end.
    const UIWindowLockGuard guard(window, true);
    container->RemoveAllChildren(true, true);
    MIDIParameter& parameter = *row.parameter_;
    VirtualControllerRoster* roster = parameter.GetVirtualControllerRoster();
    if (roster == nullptr) return;

    auto scope = std::make_shared<Scope>();
    scope->row.Reset(&row);
    scope->container.Reset(container);
    scope->assign.Reset(assignButton);

    container->AddChild(InitialValue(row, scope));
    std::vector<LineRecord> lines;
    {
        ScopedPLock hold(parameter.Lock());
        for (const MIDIControllerInfo& info : parameter.controllers)
            lines.push_back({info.key, info.source, info.disabled != 0,
                             info.mode != MIDIControllerInfo::kReplace, info.controllerId});
    }
    for (const LineRecord& line : lines) {
        if (line.source == kNoSource) continue;
        container->AddChild(Line(row, scope, line));
    }
    container->AddChild(UIBorder::UIBorderSeparator(1, 1, UI_UNBOUNDED));
    container->AddChild(AddButtons(scope));
    container->AddChild(AddAutomation(scope));
    container->RequestLayout(0, PPoint());
}

UIElement* AssignmentsDialog::InitialValue(UIMIDIParameter& row, const ScopeRef& scope) {
    MIDIParameter& parameter = *row.parameter_;
    auto* selector = new UIValueSelector<float>(0);
    selector->SetRange(parameter.min, parameter.max, parameter.step, parameter.coarseStep,
                       parameter.format.String(), parameter.unit.String());
    selector->SetValue(parameter.GetValue());
    selector->SetHelpText("The default value is ignored when using a MIDI CC in 'replace' mode!");
    selector->SetChangeHandler([scope](UIValueSelector<float>* s) {
        UIMIDIParameter* row = scope->Row();
        if (row == nullptr) return;
        row->parameter_->SetValue(s->GetValue());
        if (row->changeHandler_) row->changeHandler_(row);
        row->slider_->InvalidateCurrentValue();
    });
    auto* group = new UILabelGroup("Initial Value:", -1, selector, 0, nullptr, kLabelColorToken);
    scope->initialGroup.Reset(group);
    scope->initialSelector.Reset(selector);
    ShowInitialValueEnabled(*scope);
    return group;
}

void AssignmentsDialog::ShowInitialValueEnabled(const Scope& scope) {
    UIMIDIParameter* row = scope.Row();
    UIElement* group = scope.initialGroup.Get();
    auto* selector = static_cast<UIButton*>(scope.initialSelector.Get());
    if (row == nullptr || group == nullptr || selector == nullptr) return;
    // A replacing assignment sets the value whatever the base value is.
    const bool enabled = !row->parameter_->FindReplacingController(nullptr);
    group->UIElement::SetEnabled(enabled);
    selector->SetEnabled(enabled);
}

UIElement* AssignmentsDialog::Line(UIMIDIParameter& row, const ScopeRef& scope,
                                   const LineRecord& line) {
    UIButton* remove = RemoveButton(scope, line);
    UIButton* enable = EnableButton(scope, line);
    // The preview is as large as the icons beside it.
    const PBufferWindow* icon = remove->OffImage();
    const float w = icon != nullptr ? static_cast<float>(icon->width) : kFallbackPreviewSize;
    const float h = icon != nullptr ? static_cast<float>(icon->height) : kFallbackPreviewSize;
    UIButton* transfer = TransferButton(line, new PBufferWindow(PRect(0, 0, w, h), 4));

    UIElement* source = nullptr;
    if (line.source == kSourceAutomation) {
        source = AutomationSource(scope, line, transfer);
    } else {
        source = MIDISource(scope, line, transfer);
    }
    DrawAssignmentPreview(*row.parameter_, line.key, transfer, kTransparentPreview);

    UIElement* group = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    group->SetSpacing(kLineSpacing);
    group->AddChild(remove);
    group->AddChild(enable);
    group->AddChild(transfer);
    group->AddFixedSpace(kSourceGap);
    group->AddChild(source);
    return group;
}

UIButton* AssignmentsDialog::EnableButton(const ScopeRef& scope, const LineRecord& line) {
    const bool automation = line.source == kSourceAutomation;
    UIButton* button =
        CreateIconToggleButton(kAssignmentEnableIcon, ModuleIconColor(),
                               automation ? "Enable/disable automation" : "Enable/disable MIDI CC");
    button->SetStateQuiet(line.disabled ? 0 : 1);
    button->SetClickHandler([scope, key = line.key](UIButton* b) {
        UIMIDIParameter* row = scope->Row();
        if (row == nullptr) return;
        bool disabled = false;
        // Gone meanwhile: the rebuild that its removal started shows the rest.
        if (!ToggleAssignmentDisabled(*row->parameter_, key, &disabled)) return;
        b->SetState(disabled ? 0 : 1);
        row->slider_->InvalidateCurrentValue();
    });
    return button;
}

UIButton* AssignmentsDialog::RemoveButton(const ScopeRef& scope, const LineRecord& line) {
    const bool automation = line.source == kSourceAutomation;
    UIButton* button =
        CreateAssignmentRemoveButton(automation ? "Remove automation" : "Remove MIDI CC");
    // By its key: a second click before the rebuild ran removes its own record still.
    button->SetClickHandler([scope, key = line.key](UIButton*) {
        UIMIDIParameter* row = scope->Row();
        if (row == nullptr) return;
        int32_t remaining = 0;
        if (!row->parameter_->RemoveController(key, &remaining)) return;
        row->slider_->InvalidateCurrentValue();
        AssignmentsChanged(scope, remaining > 0);
    });
    return button;
}

UIButton* AssignmentsDialog::TransferButton(const LineRecord& line, PBufferWindow* preview) {
    const bool automation = line.source == kSourceAutomation;
    UIButton* button = CreateIconToggleButton(
        kAssignmentTransferIcon, ModuleIconColor(),
        automation ? "Edit automation: set how it affects the parameter"
                   : "Transfer function.\nSpecify how the linearly changing MIDI controller "
                     "affects this parameter.");
    // The preview is the button's face whatever its state.
    button->SetImagesOwned(preview, true, preview, false, nullptr, false);
    button->SetStateQuiet(line.addMode ? 1 : 0);
    return button;
}

UIElement* AssignmentsDialog::AutomationSource(const ScopeRef& scope, const LineRecord& line,
                                               UIButton* transfer) {
    UIMenuField* field = PopUpField("Select");
    if (UIMIDIParameter* row = scope->Row())
        if (VirtualControllerRoster* roster = row->parameter_->GetVirtualControllerRoster())
            field->SetCaption(roster->GetControllerName(line.controllerId).String());
    const UIElementWatcher fieldWatcher(field);
    const UIElementWatcher transferWatcher(transfer);
    field->SetOpenHandler([scope, key = line.key, fieldWatcher, transferWatcher](UIPopUp* menu) {
        auto* f = static_cast<UIMenuField*>(fieldWatcher.Get());
        auto* t = static_cast<UIButton*>(transferWatcher.Get());
        if (f != nullptr && t != nullptr) FillSelectAutomation(scope, key, f, t, menu);
    });
    transfer->SetClickHandler([scope, key = line.key, fieldWatcher](UIButton* b) {
        OpenControllerSetup(scope, key, b, static_cast<UIMenuField*>(fieldWatcher.Get()));
    });
    return field;
}

UIElement* AssignmentsDialog::AddButtons(const ScopeRef& scope) {
    UIButton* add = UIButton::UIButtonWithHandler("Add MIDI CC", [scope](UIButton*) {
        UIMIDIParameter* row = scope->Row();
        if (row == nullptr) return;
        // Controller 1, the modulation wheel; the engine gives it its curve and range.
        row->parameter_->AddController(1, kNoController);
        row->slider_->InvalidateCurrentValue();
        AssignmentsChanged(scope, true);
    });
    add->FixSizeToPreferred();
    UIButton* learn =
        UIButton::UIButtonWithHandler("Add MIDI CC By Learning", [scope](UIButton* b) {
            UIMIDIParameter* row = scope->Row();
            UIElement* content = scope->container.Get();
            if (row != nullptr && content != nullptr)
                row->StartLearning(content, scope->Assign(), b);
        });
    learn->FixSizeToPreferred();
    UIElement* group = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    group->AddChild(add);
    group->AddChild(learn);
    return group;
}

UIMenuField* AssignmentsDialog::AddAutomation(const ScopeRef& scope) {
    UIMenuField* field = PopUpField("Add Automation");
    field->SetOpenHandler([scope](UIPopUp* menu) { FillAddAutomation(scope, menu); });
    return field;
}

void AssignmentsDialog::AddNewAutomationMenu(VirtualControllerRoster& roster, UIPopUp* menu,
                                             std::function<void(uint32_t)> created) {
    auto* types = new UIPopUp();
    for (const auto& [type, name] : Types(roster)) {
        types->AddItem(UIMenuItem::UIMenuItemWithHandler(
            name.String(), [&roster, type = type, created](UIMenuItem*) {
                VirtualControllerInstance* instance = nullptr;
                const int32_t id = roster.CreateVirtualController(type, &instance);
                if (id >= 0) created(static_cast<uint32_t>(id));
            }));
    }
    menu->AddItem(UIMenuItem::UIMenuItemWithSubmenu("New Automation", types));
}

void AssignmentsDialog::FillAddAutomation(const ScopeRef& scope, UIPopUp* menu) {
    menu->RemoveAllItems();
    UIMIDIParameter* row = scope->Row();
    VirtualControllerRoster* roster =
        row != nullptr ? row->parameter_->GetVirtualControllerRoster() : nullptr;
    if (roster == nullptr) return;
    const auto assign = [scope](uint32_t id) {
        UIMIDIParameter* row = scope->Row();
        if (row == nullptr) return;
        row->parameter_->AddController(kSourceAutomation, id);
        row->slider_->InvalidateCurrentValue();
        AssignmentsChanged(scope, true);
    };
    const std::vector<AutomationChoice> instances = Instances(*roster);
    for (const AutomationChoice& instance : instances)
        menu->AddItem(UIMenuItem::UIMenuItemWithHandler(
            instance.name.String(), [assign, id = instance.id](UIMenuItem*) { assign(id); }));
    if (!instances.empty()) menu->AddSeparator();
    AddNewAutomationMenu(*roster, menu, assign);
}

void AssignmentsDialog::FillSelectAutomation(const ScopeRef& scope, uint32_t key,
                                             UIMenuField* field, UIButton* transfer,
                                             UIPopUp* menu) {
    menu->RemoveAllItems();
    UIMIDIParameter* row = scope->Row();
    VirtualControllerRoster* roster =
        row != nullptr ? row->parameter_->GetVirtualControllerRoster() : nullptr;
    if (roster == nullptr) return;
    MIDIControllerInfo current;
    ReadAssignment(*row->parameter_, key, &current);
    const UIElementWatcher fieldWatcher(field);
    const UIElementWatcher transferWatcher(transfer);
    // The line changes in place: its automation, the field's caption and the preview.
    const auto choose = [scope, key, fieldWatcher, transferWatcher](uint32_t id) -> bool {
        UIMIDIParameter* row = scope->Row();
        if (row == nullptr) return false;
        MIDIParameter& parameter = *row->parameter_;
        if (!ChangeAssignment(parameter, key, [id](MIDIControllerInfo& info) {
                info.controllerId = id;
                info.source = kSourceAutomation;
            }))
            return false;
        row->slider_->InvalidateCurrentValue();
        VirtualControllerRoster* roster = parameter.GetVirtualControllerRoster();
        if (auto* f = static_cast<UIMenuField*>(fieldWatcher.Get()); f != nullptr && roster)
            f->SetCaption(roster->GetControllerName(id).String());
        if (auto* t = static_cast<UIButton*>(transferWatcher.Get()))
            DrawAssignmentPreview(parameter, key, t, kButtonBackgroundToken);
        return true;
    };
    const std::vector<AutomationChoice> instances = Instances(*roster);
    for (const AutomationChoice& instance : instances) {
        UIMenuItem* item = menu->AddItem(
            UIMenuItem::UIMenuItemWithHandler(roster->GetControllerName(instance.id).String(),
                                              [choose, id = instance.id](UIMenuItem* chosen) {
                                                  if (!choose(id)) return;
                                                  if (UIPopUp* shown = chosen->Menu())
                                                      shown->ClearMarks();
                                                  chosen->SetMarked(true);
                                              }));
        item->SetMarked(instance.id == current.controllerId);
    }
    if (!instances.empty()) menu->AddSeparator();
    AddNewAutomationMenu(*roster, menu, [choose](uint32_t id) { choose(id); });
}

void AssignmentsDialog::AssignmentsChanged(const ScopeRef& scope, bool remain) {
    UIMIDIParameter* row = scope->Row();
    UIElement* content = scope->container.Get();
    UIButton* assign = scope->Assign();
    if (assign != nullptr) assign->SetState(remain ? 1 : 0);
    if (row != nullptr && content != nullptr) row->RebuildAssignmentsLater(content, assign);
}

UIElement* AssignmentsDialog::MIDISource(const ScopeRef& scope, const LineRecord& line,
                                         UIButton* transfer) {
    auto* menu = new UIUniversalMenu<unsigned char>(kUniversalMenuStandard);
    for (unsigned char source : kPseudoSources)
        menu->AddItem(source, GetMIDIControllerName(source));
    for (int32_t n = 0; n < 128; ++n) {
        const char* name = MIDIControllerNameTable[n];
        if (name[0] != '#') menu->AddItem(static_cast<unsigned char>(n), name);
    }
    menu->SetValue(line.source);
    const UIElementWatcher transferWatcher(transfer);
    menu->AddChangeHandler(
        [scope, key = line.key, transferWatcher](UIUniversalMenu<unsigned char>* m) {
            UIMIDIParameter* row = scope->Row();
            if (row == nullptr) return;
            const unsigned char source = m->GetValue();
            if (!ChangeAssignment(*row->parameter_, key,
                                  [source](MIDIControllerInfo& info) { info.source = source; }))
                return;
            row->slider_->InvalidateCurrentValue();
            if (auto* t = static_cast<UIButton*>(transferWatcher.Get()))
                DrawAssignmentPreview(*row->parameter_, key, t, kButtonBackgroundToken);
        });
    transfer->SetClickHandler(
        [scope, key = line.key](UIButton* b) { OpenControllerSetup(scope, key, b, nullptr); });
    return menu;
}

void AssignmentsDialog::OpenControllerSetup(const ScopeRef& scope, uint32_t key, UIButton* transfer,
                                            UIMenuField* sourceMenu) {
    UIMIDIParameter* row = scope->Row();
    if (row == nullptr) return;
    UIMIDIParameter::OpenControllerSetup(
        *row->parameter_, key, transfer, sourceMenu, [scope, key](UIButton* button) {
            UIMIDIParameter* row = scope->Row();
            if (row != nullptr && button != nullptr)
                DrawAssignmentPreview(*row->parameter_, key, button, kTransparentPreview);
            ShowInitialValueEnabled(*scope);
        });
}
