/*
 * Redraws an assignment's picture straight into its button's image. It copies the assignment out
 * first and draws from the copy, so the parameter's lock is not held while drawing; the window
 * lock is held from before the image is fetched until the button is invalidated. The source picks
 * one of two drawings, and the plus sign can follow either.
 */
#include "editor/workspace/midi/AssignmentPreview.h"

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/controllers/ControllerPanels.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/AssignmentAccess.h"
#include "editor/workspace/midi/TransferCurveDrawing.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr uint32_t kPlusColour = 0xFFFF8080;
constexpr float kPlusInset = 2;

}  // namespace

void DrawAssignmentPreview(MIDIParameter& parameter, uint32_t assignmentKey,
                           UIButton* previewButton, uint32_t background) {
    if (previewButton == nullptr) return;
    // The picture is read by the button's drawing.
    UIWindowScopedLock lock(previewButton->Window());
    if (!lock.Held()) return;
    PBufferWindow* image = previewButton->OffImage();
    MIDIControllerInfo info;
    // An early return here leaves the earlier picture in place.
    if (image == nullptr || !ReadAssignment(parameter, assignmentKey, &info)) return;
    const PRect rect = image->Frame();
    if (info.source == kSourceAutomation) {
        // The symbol leaves its ground alone: the earlier picture goes first.
        image->FillRect(rect, 0, background != 0 ? ResolveColor(background) : 0);
        // Without a roster the picture stays just the cleared ground.
        if (VirtualControllerRoster* roster = parameter.GetVirtualControllerRoster())
            DrawControllerPreview(*roster, info.controllerId, image, rect, background,
                                  kSelectionActiveToken);
    } else {
        DrawTransferCurve(image, rect, &info.curve, background, kSelectionActiveToken, 0, 0, 0,
                          false);
    }
    // Drawn last, so it lies on top; with the frame's corner at (0, 0) it is placed at (2, 2).
    if (info.mode == MIDIControllerInfo::kAdd)
        DrawPlusSign(image, PPoint(rect.left + kPlusInset, rect.top + kPlusInset), kPlusColour);
    previewButton->Invalidate(false);
}
