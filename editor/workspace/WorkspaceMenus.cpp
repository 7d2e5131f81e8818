// The workspace's pop-up menus: on a junction (connect rows, then what can be inserted
// there), on a connection line (what can be inserted into it, "Disconnect") and on the empty
// workspace (the sources), with the two sub-menus of controller-driven and experimental
// modules. A row creates its processor, hands it on and closes its menus from an "async"
// thread.

#include <algorithm>

#include "base/chunks/PBuffer.h"
#include "editor/context/AsyncJob.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/context/tables/ModuleMenuTypes.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIBackground.h"

namespace {

// Builds the pop-up menus as vertical groups of links and carries out what a click picks.
// PrepareProcMenuItem makes the row of one module type and takes a create callback, so the same
// kind of row serves a junction, a connection line and the empty workspace; only the callback
// knows where the new processor goes. A count of layers travels with it, since a click has to
// close the modal layers opened on the way: 1 from a main menu, 2 from a sub-menu, one more from a
// preset list.
constexpr int32_t kAsyncPriority = 10;

// Gives 0 for a null box or one without a processor, so callers can compare types without testing
// first.
int32_t TypeOf(const UIPartialProcessor* box) {
    return box != nullptr && box->processor != nullptr ? box->processor->typeId : 0;
}

UIElement* MenuGroup() {
    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    menu->SetSpacing(0);
    return menu;
}

}  // namespace

// Returns a row with the insert link and, if the store has presets under the type's name, a second
// link that opens their list. The callback gets a null buffer for a plain module and the preset's
// state otherwise. layers counts the open modal layers up to and including the menu that holds the
// row. A null prefix reads as "Insert ".
UIElement* UIWorkspace::PrepareProcMenuItem(
    int32_t type, int32_t layers, const char* prefix,
    std::function<void(PartialProcessor*, PBuffer*)> create) {
    const PString name = PartialProcessor::GetTypeName(type);
    const PString text =
        PString::Format("%s[b]%s[/b]", prefix != nullptr ? prefix : "Insert ", name.String());
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    auto* link =
        new UIURLString(text.String(), normalFont_, kNormalTextToken, kLinkHoverColour, true);
    // The handler outlives this call, so it keeps its own copies of the callback and the numbers.
    // The menu closes even when no processor could be made.
    link->SetClickHandler([this, type, layers, create](UIURLString*) {
        if (PartialProcessor* processor = PartialProcessor::CreateByType(type))
            create(processor, nullptr);
        CloseLayersLater(layers);
    });
    row->AddChild(link);
    ProcessorPresetDB* store = editor_ != nullptr ? editor_->ProcessorPresets() : nullptr;
    if (store == nullptr || store->CountProcessorPresets(name) == 0) return row;
    auto* presets =
        new UIURLString("['hear']", normalFont_, kNormalTextToken, kLinkHoverColour, true);
    // The list is filled at the click, so it shows the presets the store holds then, not those it
    // had when the row was built.
    presets->SetClickHandler([this, type, layers, create, name, store](UIURLString* icon) {
        UIElement* list = MenuGroup();
        for (ProcessorPreset* preset : store->GetProcessorPresets(name)) {
            auto* entry = new UIURLString(preset->presetName.String(), normalFont_,
                                          kNormalTextToken, kLinkHoverColour, true);
            // The record lives as long as the store, listed or not.
            entry->SetClickHandler([this, type, layers, create, preset](UIURLString*) {
                // The state is read from its file now: one that is gone or changed makes no
                // module and says why.
                PBuffer state;
                PString why;
                if (preset->ReadState(state, &why) != 0) {
                    UIWindowBase::ShowErrorMessageString(
                        Window(), PString("The module preset could not be read.\n") + why);
                } else if (PartialProcessor* processor = PartialProcessor::CreateByType(type)) {
                    // state is local to this handler: the callback must be done with the buffer
                    // when it returns.
                    create(processor, &state);
                }
                // The preset list is one layer above the row's menu: for a row in a sub-menu,
                // layers is 2 and three layers close.
                CloseLayersLater(layers + 1);
            });
            list->AddChild(entry);
        }
        // The anchor is a single point, the middle of the icon's right edge: an icon with top 100,
        // bottom 120 and right 300 gives (300, 110).
        const PRect at = icon->Frame();
        OpenMenu(list,
                 PRect(at.right, (at.top + at.bottom) / 2, at.right, (at.top + at.bottom) / 2), 0);
    });
    row->AddChild(presets);
    return row;
}

// Takes over the menu: it is deleted here when there is no window or the layer does not open, so
// the caller must not use the pointer afterwards.
void UIWorkspace::OpenMenu(UIElement* menu, PRect anchor, int32_t side) {
    UIWindowBase* window = Window();
    if (window == nullptr ||
        window->OpenStandardModalLayer(anchor, side, menu, nullptr, 0, 0, nullptr, true, false,
                                       false, false, -1, -1, nullptr, nullptr) == 0)
        delete menu;
}

void UIWorkspace::CloseLayersLater(int32_t layers) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // The row that runs this sits in the top layer: closing it from here would delete the
    // row under its own click. The job never touches a window that is gone by then, nor one
    // that goes while the job locks it.
    UIWindowWatcher watcher(window);
    StartAsyncJob(
        [watcher, layers] {
            watcher.Visit([layers](UIWindowBase* window) {
                if (!window->LockWindow()) return;
                // Each turn closes whichever layer is on top by then, so the count has to match
                // what is open: 2 removes a sub-menu and then the menu under it.
                for (int32_t i = 0; i < layers; ++i) window->CloseTopLayer(true);
                window->UnlockWindow();
            });
        },
        kAsyncPriority);
}

// layers is handed to each row unchanged, so it must already include the layer this sub-menu will
// open in.
UIElement* UIWorkspace::BuildSubMenu(bool experimental,
                                     std::function<void(PartialProcessor*, PBuffer*)> create,
                                     int32_t layers) {
    UIElement* menu = MenuGroup();
    if (experimental)
        for (int32_t type : ExperimentalModuleTypes)
            menu->AddChild(PrepareProcMenuItem(type, layers, nullptr, create));
    else
        for (int32_t type : CCModuleTypes)
            menu->AddChild(PrepareProcMenuItem(type, layers, nullptr, create));
    return menu;
}

// Lists the boxes that the junction can be joined to without closing a ring. With A feeding B, B
// is not offered at A's input, nor A at B's output. Free ends are judged by the neighbour fields,
// so these must be up to date with the graph.
std::vector<UIPartialProcessor*> UIWorkspace::ConnectCandidates(const Junction& junction) {
    std::vector<UIPartialProcessor*> found;
    UIPartialProcessor* box = junction.box;
    if (sound_ == nullptr || box == nullptr) return found;
    for (UIPartialProcessor* other : modules_) {
        if (other == box || other->processor == nullptr) continue;
        if (junction.isInput) {
            // Nothing that the box feeds may feed it.
            if (sound_->IsUpstream(other->processor, box->processor)) continue;
            // A Splitter can feed several boxes; any other type qualifies only while its outputBox
            // is null.
            if (TypeOf(other) == kSplitterType || other->outputBox == nullptr)
                found.push_back(other);
        } else {
            if (sound_->IsUpstream(box->processor, other->processor)) continue;
            const bool open = other->inputBox == nullptr;
            // An Adder takes further inputs at any time, a Splitter or an effect only while its
            // inputBox is null. A source matches none of these and is left out.
            if (TypeOf(other) == kAdderType ||
                ((TypeOf(other) == kSplitterType ||
                  other->processor->processorClass == kProcessorEffect) &&
                 open))
                found.push_back(other);
        }
    }
    return found;
}

// Needs a junction with a box, whose processor is read below. The connect rows come first, then
// the modules to insert.
UIElement* UIWorkspace::BuildJunctionMenu(const Junction& junction) {
    UIElement* menu = MenuGroup();
    UIPartialProcessor* box = junction.box;
    const bool input = junction.isInput;
    for (UIPartialProcessor* other : ConnectCandidates(junction)) {
        const PString text = PString::Format("Connect to [b]%s[/b]%s", other->GetTitle().String(),
                                             input ? " output" : " input");
        auto* link =
            new UIURLString(text.String(), normalFont_, kNormalTextToken, kLinkHoverColour, true);
        link->SetClickHandler(
            [this, box, input, other](UIURLString*) { ConnectJunction(box, input, other); });
        menu->AddChild(link);
    }
    PartialProcessor* at = box->processor;
    // InsertProcessor takes the upstream neighbour before the downstream one: here the new
    // processor goes in front of the box's, in the next lambda behind it.
    auto feeds = [this, at](PartialProcessor* p, PBuffer* preset) {
        InsertProcessor(p, nullptr, at, preset);
    };
    auto follows = [this, at](PartialProcessor* p, PBuffer* preset) {
        InsertProcessor(p, at, nullptr, preset);
    };
    if (input) {
        for (int32_t type : InsertableModuleTypes) {
            if (type == kNoiseEditorModuleType && editor_ != nullptr &&
                editor_->Settings().expEnableNoiseEditor == 0)
                continue;
            menu->AddChild(PrepareProcMenuItem(type, 1, nullptr, feeds));
        }
    } else {
        for (int32_t type : EffectModuleTypes)
            menu->AddChild(PrepareProcMenuItem(type, 1, nullptr, follows));
    }
    AddSubMenuLinks(menu, follows);
    return menu;
}

void UIWorkspace::AddSubMenuLinks(UIElement* menu,
                                  std::function<void(PartialProcessor*, PBuffer*)> create) {
    // The order counts: index 1 is the link that opens the experimental table.
    const char* names[2] = {"MIDI CC controlled modules...\u2BC8", "Experimental modules...\u2BC8"};
    for (int i = 0; i < 2; ++i) {
        auto* link =
            new UIURLString(names[i], normalFont_, kNormalTextToken, kLinkHoverColour, true);
        const bool experimental = i == 1;
        link->SetClickHandler([this, experimental, create](UIURLString* clicked) {
            // Beside the menu the link is in, at the link's height: anchored at the link
            // alone, the submenu's arrow and edge would cover the link's own arrow and the
            // rows' ends.
            PRect anchor = clicked->Frame();
            const UIElement* menu = clicked;
            while (menu->Parent() != nullptr) menu = menu->Parent();
            // Only the sides are widened, top and bottom stay the link's: a link from 20 to 180 in
            // a menu from 10 to 200 gives an anchor from 10 to 200.
            anchor.left = std::min(anchor.left, menu->Frame().left);
            anchor.right = std::max(anchor.right, menu->Frame().right);
            // 2 stands for the sub-menu and the menu that holds this link. The rows are built anew
            // at each click, and OpenMenu takes them over.
            OpenMenu(BuildSubMenu(experimental, create, 2), anchor, 0);
        });
        menu->AddChild(link);
    }
}

// Both boxes must exist. The insert rows keep the two processors as they are now, while
// "Disconnect" keeps the boxes themselves.
UIElement* UIWorkspace::BuildConnectionMenu(UIPartialProcessor* from, UIPartialProcessor* to) {
    UIElement* menu = MenuGroup();
    PartialProcessor* upstream = from->processor;
    PartialProcessor* downstream = to->processor;
    auto between = [this, upstream, downstream](PartialProcessor* p, PBuffer* preset) {
        InsertProcessor(p, upstream, downstream, preset);
    };
    for (int32_t type : EffectModuleTypes)
        menu->AddChild(PrepareProcMenuItem(type, 1, nullptr, between));
    AddSubMenuLinks(menu, between);
    auto* disconnect =
        new UIURLString("Disconnect", normalFont_, kNormalTextToken, kLinkHoverColour, true);
    disconnect->SetClickHandler([this, from, to](UIURLString*) {
        Disconnect(from, to);
        CloseLayersLater(1);
    });
    menu->AddChild(disconnect);
    return menu;
}

UIElement* UIWorkspace::BuildSourcesMenu() {
    auto* menu = new UIBackground(kWindowBackgroundToken, 0);
    menu->SetGroupType(UI_VERTICAL);
    menu->SetSpacing(0);
    for (int32_t type : SourceModuleTypes) {
        // Offered only when there is an editor and its settings enable it.
        if (type == kNoiseEditorModuleType &&
            (editor_ == nullptr || editor_->Settings().expEnableNoiseEditor == 0))
            continue;
        menu->AddChild(PrepareProcMenuItem(
            type, 1, nullptr,
            [this](PartialProcessor* p, PBuffer* preset) { AddSource(p, preset); }));
    }
    return menu;
}
