// What an empty workspace shows (ways to a first sound) and the hints bubble of the info
// icon.

#include <chrono>
#include <thread>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "editor/context/EditorContext.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIString.h"

namespace {

// Shows the ways to a first sound while the workspace is empty and opens the bubble of the info
// icon. Each entry of the table becomes a row with a link in its middle; a click on the link
// queues an editor job that sends the entry's code as a message. RegenerateUI calls BuildHints
// when there are no boxes, after it has removed the previous group, and BuildHints leaves the new
// group in hints_ so that the next rebuild can find and delete it. The bubble does not depend on
// that group.
constexpr const char* kHintsText =
    "[*1.4]['info'] [b]Hints:[/b][/*]\nInsert modules and connect them!\nCreate complex, evolving "
    "sounds with just a few modules!\n\n[b]Default layout[/b]:                               "
    "[d1]Double-click on workspace\n[b]Zoom in module[/b]: [t1]Double-click on module title "
    "bar\n[b]Move modules[/b]: [t1]Drag the workspace or module title bar\n[b]Zoom workspace: "
    "[/b][t1]Use the mouse wheel or the 'zoom' icons\n[b]Add partial source: "
    "[/b][t1]Right-click on workspace\n[b]Add/connect modules: [/b][t1]Click on "
    "junction\n[b]Insert/disconnect modules: [/b][t1]Click on connection\n[b]Remove module: "
    "[/b][t1]Click on [c:FF0000]['clsC'][/c]\n[b]Mute module: [/b][t1]Click on "
    "['pow2']\n[b]Open module in window: [/b][t1]Click on ['expa']\n[b]Reset module state: "
    "[/b][t1]Click on ['dele']\n[b]Load/store module preset: [/b][t1]Click on ['hear']";

struct HintLine {
    const char* before;
    const char* link;
    const char* after;
    // Becomes the code of the PMessage that a click on the link sends to the editor.
    uint32_t what;
};

const HintLine kLines[] = {
    {"Click on", "[u][b]Presets[/b][/u]", "to select an existing preset.", FourCC("Res1")},
    {"Or click on", "['dice']", "to generate a random preset.", FourCC("GnPr")},
    {"Or click", "[u][b]here[/b][/u]", "to start with a simple preset.", FourCC("Res2")},
};

}  // namespace

void UIWorkspace::BuildHints() {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr
                      ? fonts->GetFont(nullptr, 0, 1.3f * static_cast<float>(fonts->BaseFontSize()))
                      : nullptr;
    // Black text from a background luminance of 0xA0 up, white below it. The default background
    // 0xFF1F1F1F is far darker than that and gets white.
    const uint32_t colour =
        ColorLuminance(ResolveColor(kWorkspaceBackgroundToken)) >= 0xA0 ? 0xFF000000 : 0xFFFFFFFF;
    UIElement* group = UIElement::UIElementGroup(UI_VERTICAL, "hints", 0, 0);
    for (const HintLine& line : kLines) {
        UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
        row->SetSpacing(6);
        row->AddChild(new UIString(line.before, font, colour, true));
        auto* link = new UIURLString(line.link, font, colour, kLinkHoverColour, true);
        const uint32_t what = line.what;
        link->SetClickHandler([this, what](UIURLString*) {
            if (editor_ == nullptr) return;
            // The editor may replace the sound, and with it this workspace's boxes: not
            // from inside a click of one of its links.
            editor_->StartEditorJob(
                [what](EditorContext& editor) {
                    // The job holds only the code and gets the editor as its argument, so it does
                    // not need this workspace to be alive still when it runs.
                    PMessage message(what);
                    editor.SendToEditor(&message);
                },
                10);
        });
        row->AddChild(link);
        row->AddChild(new UIString(line.after, font, colour, true));
        group->AddChild(row);
    }
    group->AddChild(new UIString("Or drop a wavetable file on the workspace.", font, colour, true));
    group->AddChild(new UIString("Or right click to add a partial source.", font, colour, true));
    // fonts is tested through font: without an engine both are null.
    if (font != nullptr) fonts->ReleaseFont(font);
    group->ComputeLimits();
    // The limits must be computed first, as the frame takes its size from them: a group that
    // prefers 300 by 120 gets the frame 10, 44, 310, 164.
    const PRect frame(10, 44, 10 + group->PrefW(), 44 + group->PrefH());
    group->SetFrame(frame);
    group->LayoutChildren(frame.Width(), frame.Height());
    AddChildSimple(group, -1);
    hints_ = group;
}

void UIWorkspace::ShowHints() {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // Render picks the lit icon while this is set, so each change of it is followed by an
    // invalidation of the icon's rectangle.
    infoHover_ = true;
    InvalidateRect(InfoIconRect(), false, 0);
    window->OpenBubble(InfoIconRect().CenterBottom(), 1, PString(kHintsText), nullptr, 0, nullptr);
    {
        // The inner block ends the wait object right after the sleep, before infoHover_ is written
        // again.
        UIWindowUnlockedWait wait;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    infoHover_ = false;
    InvalidateRect(InfoIconRect(), false, 0);
}
