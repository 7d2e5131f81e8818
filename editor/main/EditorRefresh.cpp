// Bringing the window up to date after the current sound or preset changed.

#include "editor/main/OrvexEditor.h"
#include "editor/workspace/UIWorkspace.h"
#include "ui/core/window/UIWindowBase.h"

void OrvexEditor::Refresh() {
    if (workspace_ == nullptr || window_ == nullptr || !window_->LockWindow()) return;
    window_->DisableUpdates();
    // The workspace rebuilds its boxes for the sound as it is now.
    if (Sound* sound = CurrentSound()) workspace_->SetSound(sound);
    window_->ScheduleLayout(nullptr, 0, PPoint());
    window_->EnableUpdates();
    window_->UnlockWindow();
}
