// What a press on the workspace does (the click dispatch) and what a dropped file does.

#include <memory>

#include "base/messaging/PMessage.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/UIWorkspace.h"
#include "synth/analysis/AudioSample.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// Sorts a press by what lies under it, the first match ending the call: resize corner, zoom icons,
// info icon, hovered junction, hovered line, then box or empty ground. A dropped file takes its
// own path, from loading to the import dialog.
constexpr float kResizeCorner = 16;

}  // namespace

void UIWorkspace::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    const PRect frame = Frame();
    if (where.x >= frame.right - kResizeCorner && where.y >= frame.bottom - kResizeCorner) {
        UIBackground::MouseDown(where, buttons, clicks, modifiers);
        return;
    }
    if (ZoomInIconRect().Contains(where) || ZoomOutIconRect().Contains(where)) {
        RepeatZoom(where, ZoomInIconRect().Contains(where));
        return;
    }
    if (InfoIconRect().Contains(where)) {
        ShowHints();
        return;
    }
    // The menus anchor at the press point.
    const PRect at(where.x, where.y, where.x + 1, where.y + 1);
    // The hover index left by the last mouse move decides here, not the press point. The button is
    // not looked at, so either one opens the menu of a junction or a line.
    if (const Junction* junction = HoveredJunction()) {
        OpenMenu(BuildJunctionMenu(*junction), at, 0);
        return;
    }
    if (const LineSegment* segment = HoveredSegment()) {
        OpenMenu(BuildConnectionMenu(segment->from, segment->to), at, 0);
        return;
    }
    // The loop runs on after a match, so where boxes overlap the last one in modules_ is taken.
    UIPartialProcessor* hit = nullptr;
    for (UIPartialProcessor* box : modules_)
        if (box->Shown()->Frame().Contains(where)) hit = box;
    if ((buttons & 1) != 0) {
        if (clicks >= 2) {
            if (hit != nullptr)
                ZoomModule(hit, where);
            else
                CenterLayout();
            return;
        }
        // A single primary press drags the workspace even when it lands on a box; hit matters only
        // to the double click.
        DragWorkspace(where);
        return;
    }
    if (hit == nullptr) OpenMenu(BuildSourcesMenu(), at, 0);
}

void UIWorkspace::MessageDropped(PPoint where, PMessage* message) {
    const char* path = nullptr;
    if (message == nullptr || message->what != FourCC("_DRP") ||
        message->FindString("file", &path) != 0 || path == nullptr)
        return;
    auto sample = std::make_shared<AudioSample>();
    UIWindowBase* window = Window();
    // A file that loads but holds no frames is refused with the same message as one that fails to
    // load.
    if (sample->LoadFile(PString(path)) != 0 || sample->FrameCount() == 0) {
        UIWindowBase::ShowErrorMessage(
            window, "Error loading file.\nMake sure it is a supported wavetable format.");
        return;
    }
    if (window == nullptr) return;
    // The sample lives as long as the dialog's content, which its layer deletes.
    UIElement* content = UISourcePartials::BuildCompleteWaveTableImporter(this, sample);
    // An answer of 0 means no layer took the content over, so it is deleted here.
    if (window->OpenStandardModalLayer(PRect(where.x, where.y, where.x, where.y), 1, content,
                                       nullptr, UIWindowBase::kModalNoButtons, 0, nullptr, true,
                                       false, false, false, -1, -1, nullptr, nullptr) == 0)
        delete content;
}
