#pragma once
// MiscellaneousTab: the Miscellaneous settings tab, the preference items under their
// category headings in one scrolled list, with its own rows among them: the preset author
// name, the attack level that loaded presets may take, and (with expert settings) the
// rendering resolution.

#include "editor/main/EditorScreen.h"

class PBufferWindow;
class UIButton;
class UIElement;
class UITextControl;

// The controls the tab updates after it is built.
struct MiscPanelControls {
    UITextControl* authorName = nullptr;
    // The attack level's curve button, whose picture (owned by the button) shows the
    // attack level's transfer curve.
    UIButton* attackCurveButton = nullptr;
    PBufferWindow* attackCurvePicture = nullptr;
};

class MiscellaneousTab : public EditorScreen {
public:
    explicit MiscellaneousTab(EditorContext& editor) : EditorScreen(editor) {}

    // The preference items by category.
    UIElement* Build();
    // The author-name field's Enter: an accepted name becomes "user_name"; a reserved or
    // invalid one is refused with its message and the field shows "user_name" again.
    void ValidateAuthorName(UITextControl* field);
    // The attack level's transfer curve drawn into its button.
    void PaintAttackCurve();
    const MiscPanelControls& Controls() const { return controls_; }

private:
    UIElement* AuthorNameRow(float labelWidth);
    UIElement* AttackLevelRow(float labelWidth);
    UIElement* RenderingResolutionRow(float labelWidth);

    MiscPanelControls controls_;
};
