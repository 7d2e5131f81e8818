// The Edit page: the workspace that shows the current sound, and the editor's answers
// that change what it shows (a standard sound, clearing before a sound is replaced).

#include "editor/main/ControllersPage.h"
#include "editor/main/OrvexEditor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

void OrvexEditor::BuildWorkspace() {
    UIElement* page = PageElement(kPageEdit);
    if (page == nullptr) return;
    workspace_ = new UIWorkspace(nullptr, this);
    workspace_->SetName("workspace");
    if (moduleWindows_) workspace_->SetModuleWindowMaker(moduleWindows_);
    if (displayBounds_) workspace_->SetDisplayBoundsSource(displayBounds_);
    page->AddChild(workspace_);
    SoundChannel* channel = engine_ != nullptr ? engine_->FindChannel(0) : nullptr;
    if (channel != nullptr && channel->sound != nullptr) workspace_->SetSound(channel->sound);
}

void OrvexEditor::ClearWorkspace() {
    if (workspace_ != nullptr) workspace_->Clear();
    // The controller list's rows, too, point into the sound that goes.
    screens_.controllers->Clear();
}

void OrvexEditor::StartStandardSound() {
    if (engine_ == nullptr || workspace_ == nullptr) return;
    // The boxes point into the sound that goes: they go first.
    ClearWorkspace();
    Sound* sound = engine_->CreateBasicSound();
    ExecutePostLoadModifications(sound);
    workspace_->SetSound(sound);
    workspace_->CenterLayout();
}
