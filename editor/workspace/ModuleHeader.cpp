// The module box's frame: the header with its buttons and title, the icon box of the Adder
// and the Splitter, and what the buttons do (delete, mute, own window, info, live view,
// reset).

#include <cmath>
#include <functional>
#include <utility>

#include "base/messaging/PMessage.h"
#include "editor/context/EditorContext.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/graph/PartialProcessor.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/input/InputState.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kCtrl = 0x02;
constexpr int32_t kIconSize = -4;
constexpr uint32_t kDeleteColour = 0xFFFF4040;
constexpr uint32_t kDeleteOnColour = 0xFFFF8080;
constexpr uint32_t kInfoNormalToken = 0xB00C00;

bool CtrlHeld() {
    return (GetModifierKeys() & kCtrl) != 0;
}

// Without a processor the name is that of type 0, so the pop-up's text can still be built.
PString TypeName(const PartialProcessor* processor) {
    return PartialProcessor::GetTypeName(processor != nullptr ? processor->typeId : 0);
}

// A press on a button that removes or resets: with Ctrl the action runs at once, else the
// confirmation pop-up offers it ("Remove [b]Filter[/b]").
void RunOrConfirm(UIPartialProcessor& box, UIButton* pressed, const char* verb,
                  std::function<void()> run) {
    if (CtrlHeld()) {
        run();
        return;
    }
    box.OpenConfirmation(pressed,
                         PString::Format("%s [b]%s[/b]", verb, TypeName(box.processor).String()),
                         std::move(run));
}

// The delete button's handler, the header's and the icon box's alike.
std::function<void(UIButton*)> DeleteHandler(UIPartialProcessor& box) {
    // The handler holds the box by reference, so it may run only while the box exists; the button
    // it is set on is a part of that box.
    return [&box](UIButton* pressed) {
        RunOrConfirm(box, pressed, "Remove", [&box] { DeleteModuleNow(&box); });
    };
}

}  // namespace

uint32_t ModuleIconColor() {
    // Resolved at the first call and then kept for the rest of the run, so a later change in what
    // the token resolves to does not reach icons made afterwards.
    static const uint32_t colour = ResolveColor(kInfoNormalToken);
    return colour;
}

// Callers pass push as true for one-shot actions (delete, reset, presets) and false where the
// button keeps a state (mute, own window, live view). An onIcon or onColour of 0 repeats the
// normal one. No help text is set here, so each caller adds its own.
UIButton* CreateHeaderIconButton(bool push, uint32_t icon, uint32_t colour, uint32_t onIcon,
                                 uint32_t onColour) {
    // The on colour is given whole: 0 would mean "Global selection active" to the helper.
    UIButton* button = CreateIconButton(icon, onIcon != 0 ? onIcon : icon, push, nullptr, kIconSize,
                                        colour, onColour != 0 ? onColour : colour);
    return button;
}

UIBackground* CreateModuleHeader(const PartialProcessor* processor) {
    // A missing processor counts as an effect, so the header still gets a valid pair of colours.
    const bool source = processor != nullptr && processor->processorClass == kProcessorSource;
    auto* header = new UIBackground(source ? kSynthHeaderToken : kEffectHeaderToken, 0);
    header->SetBottomLineColor(source ? kSynthHeaderStripeToken : kEffectHeaderStripeToken);
    header->SetGroupType(UI_HORIZONTAL);
    header->SetSpacing(2);
    return header;
}

UIString* CreateModuleTitle(const PString& title) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* bold = fonts != nullptr ? fonts->SystemBoldFont() : nullptr;
    auto* label = new UIString(title.String(), bold, kNormalTextToken, true);
    label->ShortenToFit();
    // Gives back the reference SystemBoldFont handed out; the label keeps its own. The test also
    // covers a missing font engine, since bold is then null and fonts is not touched.
    if (bold != nullptr) fonts->ReleaseFont(bold);
    return label;
}

// Only starts the removal: the box still exists when this returns, and it goes once the editor
// handles "DelP". A click handler can therefore call it from a button inside the very box to be
// removed. Without a workspace or an editor nothing happens.
void DeleteModuleNow(UIPartialProcessor* box) {
    if (box == nullptr || box->workspace == nullptr) return;
    EditorContext* editor = box->workspace->Editor();
    if (editor == nullptr) return;
    // On a thread of its own: the removal may wait for the module's window to close, and
    // no window thread may wait for another.
    editor->StartEditorJob(
        [box](EditorContext& context) {
            PMessage message(FourCC("DelP"));
            message.AddPointer("uiprocessor", box);
            context.SendToEditor(&message);
        },
        10);
}

// Needs a processor, which it reads without a test, unlike BuildHeader. Any type other than the
// Adder gets the Splitter's picture and help. A non-null iconImage is also what marks an icon box
// for MeasureContainer and OpenConfirmation.
void UIPartialProcessor::BuildIconBox() {
    const bool adder = processor->typeId == kAdderType;
    iconImage = GetEmbeddedImage(IconCode(adder ? "Addr" : "Splt"));
    auto* button = new UIButton("M", nullptr, nullptr);
    button->SetButtonFlags(kButtonToggle);
    button->SetStyle(kStyleImage | kStyleNoBox);
    auto* image = const_cast<PBufferWindow*>(iconImage);
    button->SetImages(image, image, nullptr);
    deleteButton_ = button;
    button->SetClickHandler(DeleteHandler(*this));
    AddChild(button);
    const float w = iconImage != nullptr ? static_cast<float>(iconImage->width) : 32;
    const float h = iconImage != nullptr ? static_cast<float>(iconImage->height) : 32;
    // MeasureContainer takes the aspect from these two, and the limits below pin the size. For a
    // 32 x 32 picture at a module width of 300, the width is min(32, 300) = 32 and the height
    // min(1 * 300, 32) = 32, so the icon does not grow with the modules.
    referenceWidth = w;
    referenceHeight = h;
    SetLimits(w, w, h, h, 0, 0);
    SetFixedWidth(w);
    SetFixedHeight(h);
    button->SetLimits(w, w, h, h, 0, 0);
    SetHelpText(adder ? "Adder: adds all incoming partials" : "Splitter: splits data path");
}

// Brings button and help text in line with the given state without touching the processor; the
// click handler stores the flag itself. State 1 means muted, matching the GetState() > 0 test
// there.
void UIPartialProcessor::ShowMuted(bool muted) {
    if (muteButton_ == nullptr) return;
    muteButton_->SetStateQuiet(muted ? 1 : 0);
    // The help says what the next click does.
    muteButton_->SetHelpText(muted ? "Click to unmute module" : "Click to mute module");
}

// Buttons appear from left to right in the order they are added. Without a processor the flags are
// 0, so the optional buttons are left out, and with them the mute and reset handlers that use the
// processor untested. Delete, title and info are made in any case.
void UIPartialProcessor::BuildHeader() {
    const uint32_t flags = processor != nullptr ? processor->flags : 0;
    header = CreateModuleHeader(processor);
    const uint32_t icon = ModuleIconColor();

    deleteButton_ = CreateHeaderIconButton(true, IconCode("clsC"), kDeleteColour, IconCode("clsC"),
                                           kDeleteOnColour);
    deleteButton_->SetHelpText("Delete module.\nCtrl-click to delete immediately");
    deleteButton_->SetClickHandler(DeleteHandler(*this));
    header->AddChild(deleteButton_);

    if ((flags & kProcessorHasMuteButton) != 0) {
        const bool muted = processor->muted.load() != 0;
        muteButton_ = CreateHeaderIconButton(false, IconCode("powr"), icon, IconCode("powr"),
                                             kDeleteOnColour);
        // muteButton_ has to be assigned before this call, because ShowMuted works through the
        // member and returns at once while it is null. Starting from the processor's flag lets a
        // newly built header show a module that is already muted.
        ShowMuted(muted);
        muteButton_->SetClickHandler([this](UIButton* button) {
            // The button already carries its new state when the handler runs, so the state is
            // stored as it is and not inverted.
            const bool nowMuted = button->GetState() > 0;
            processor->muted.store(nowMuted ? 1 : 0);
            ShowMuted(nowMuted);
        });
        header->AddChild(muteButton_);
    }
    if ((flags & kProcessorCanDetach) != 0) {
        ownWindowButton =
            CreateHeaderIconButton(false, IconCode("expa"), icon, IconCode("coll"), icon);
        ownWindowButton->SetHelpText("Open module in a detached window");
        ownWindowButton->SetClickHandler([this](UIButton*) {
            // The same button serves both places. In a window of its own the box posts a message
            // to that window; in the workspace it asks the workspace to move it out.
            if (ownWindow) {
                if (Window() != nullptr) Window()->PostMessage(FourCC("_QRQ"));
            } else if (workspace != nullptr) {
                workspace->ToggleOwnWindow(this);
            }
        });
        header->AddChild(ownWindowButton);
    }
    titleLabel = CreateModuleTitle(GetTitle());
    header->AddChild(titleLabel);
    // An empty element that can shrink to 0 and grow to 64000 wide: it takes the spare width, so
    // the buttons added after it sit at the header's right end.
    header->AddChild(UIElement::UIElementLimits(0, 1, 64000, 1, 1, 1, 0));

    // Calls CreateIconButton directly, since CreateHeaderIconButton would replace an on colour of
    // 0 by the normal colour. Here the 0 is meant to reach the helper and keep its special
    // meaning.
    infoButton_ = CreateIconButton(IconCode("info"), IconCode("info"), true,
                                   "Information about this module", kIconSize, 0, 0);
    infoButton_->SetClickHandler([this](UIButton*) { ShowInfo(); });
    header->AddChild(infoButton_);
    if ((flags & kProcessorHasLiveView) != 0) {
        liveButton = CreateHeaderIconButton(false, IconCode("live"), icon, IconCode("live"),
                                            kSelectionActiveToken);
        liveButton->SetHelpText(
            "Live envelope view during playback.\nIn LIVE mode envelopes for all active notes "
            "are\ndisplayed using different colors for each note.\nEnvelope editing is not "
            "possible during this time.");
        liveButton->SetClickHandler(
            [this](UIButton* button) { SetLiveMode(button->GetState() > 0); });
        header->AddChild(liveButton);
    }
    if ((flags & kProcessorHasReset) != 0) {
        resetButton_ = CreateHeaderIconButton(true, IconCode("dele"), icon, IconCode("dele"),
                                              kSelectionActiveToken);
        resetButton_->SetHelpText("Reset settings\nCtrl-click to reset immediately");
        resetButton_->SetClickHandler([this](UIButton* pressed) {
            RunOrConfirm(*this, pressed, "Reset", [this] { ResetNow(); });
        });
        header->AddChild(resetButton_);
    }
    if ((flags & kProcessorHasPresets) != 0) {
        presetsButton_ = CreateHeaderIconButton(true, IconCode("hear"), icon, IconCode("hear"),
                                                kSelectionActiveToken);
        presetsButton_->SetHelpText("Load or save module presets");
        presetsButton_->SetClickHandler([this](UIButton*) { OpenPresets(); });
        header->AddChild(presetsButton_);
    }
}

// Opens a modal layer at the anchor with a single link, and run is called only when that link is
// clicked. Without a window or an anchor nothing opens and run is dropped.
void UIPartialProcessor::OpenConfirmation(UIElement* anchor, const PString& linkText,
                                          std::function<void()> run) {
    UIWindowBase* window = Window();
    if (window == nullptr || anchor == nullptr) return;
    auto* link =
        new UIURLString(linkText.String(), nullptr, kNormalTextToken, kRemoveTextToken, true);
    UIElement* content = link;
    if (iconImage == nullptr) {
        content = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        content->AddChild(link);
    }
    // Captures the window and not the box, so closing the layer afterwards does not depend on the
    // box. The action runs before this handler takes the window's lock, which then covers just the
    // closing.
    link->SetClickHandler([window, run = std::move(run)](UIURLString*) {
        run();
        if (window->LockWindow()) {
            window->CloseTopLayer(true);
            window->UnlockWindow();
        }
    });
    // A result of 0 means that no layer took the content, so it still belongs to this method.
    // Deleting content, not link, also covers the case where the link sits inside a group.
    if (window->OpenStandardModalLayer(anchor->Frame(), 0, content, nullptr, 0, 0, nullptr, true,
                                       false, false, false, -1, -1, nullptr, nullptr) == 0)
        delete content;
}

void UIPartialProcessor::ResetNow() {
    // The edit step lives until the end of this if statement, so it encloses the reset and is over
    // before the controls are read again. If no step is granted the settings stay as they are, and
    // the refresh below merely shows them again.
    if (ModuleHandle::EditStep step = module_.Edit()) processor->ResetToDefaults();
    UpdateFromProcessor();
    Invalidate(false);
}

// Shows the type's name above the processor's description, in a bubble that starts at the middle
// of the info button's lower edge. The processor test is needed because BuildHeader makes the info
// button even without one.
void UIPartialProcessor::ShowInfo() {
    UIWindowBase* window = Window();
    if (window == nullptr || infoButton_ == nullptr || processor == nullptr) return;
    const PString text =
        PString::Format("[*1.4]['info'] [b]%s[/b][/*]\n%s", TypeName(processor).String(),
                        processor->description.String());
    window->OpenBubble(infoButton_->Frame().CenterBottom(), 1, text, nullptr, 0, nullptr);
}
