#pragma once
// UserInterfaceTab: the User Interface settings tab: the theme menu, a row per colour of the
// colour manager, menus for the theme's shape properties, the font size and the render
// driver. It reaches the editor only through its context.

#include <cstdint>
#include <memory>

#include "editor/main/EditorScreen.h"

class UIElement;
class UIFilePanel;
class UIList;
class UIMenuField;

// The tab's controls that it updates after it is built: the list whose colour rows and
// property menus follow the colour manager, and the file panels of the theme import and
// export.
struct UISettingsPanelControls {
    // What a list row's user value says it holds.
    static constexpr uint64_t kOtherRow = 0;
    static constexpr uint64_t kColorRow = 1;
    // A property menu's row holds the property's read code (its index, 0 below).

    UISettingsPanelControls();
    ~UISettingsPanelControls();
    UISettingsPanelControls(const UISettingsPanelControls&) = delete;
    UISettingsPanelControls& operator=(const UISettingsPanelControls&) = delete;

    UIList* list = nullptr;
    UIMenuField* themeMenu = nullptr;
    // Made at the first import or export; they wait for a dialog still open when they go.
    std::unique_ptr<UIFilePanel> importPanel;
    std::unique_ptr<UIFilePanel> exportPanel;
};

class UserInterfaceTab : public EditorScreen {
public:
    explicit UserInterfaceTab(EditorContext& editor) : EditorScreen(editor) {}

    // The tab's panel.
    UIElement* Build();
    // The panel's colour rows and property menus shown from the colour manager again, after
    // a whole theme changed.
    void RefreshThemeColorList();
    // The theme menu's entries: the built-in default over the existing entries only, a
    // theme file chosen in the theme folder, the current theme saved to a chosen file.
    void ApplyDefaultTheme();
    void ImportThemeClicked();
    void ExportThemeClicked();
    // What a chosen file does, on any thread: a file that cannot be read, is too large or
    // holds no theme changes nothing; ".Theme" is appended to a name without it, and a
    // failed write is shown as an error.
    void ImportTheme(const char* path);
    void ExportTheme(const char* path);
    const UISettingsPanelControls& Controls() const { return controls_; }

private:
    UISettingsPanelControls controls_;
};
