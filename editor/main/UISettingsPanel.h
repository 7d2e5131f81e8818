#pragma once
// The User Interface settings panel's controls that the editor updates after it is built:
// the list whose colour rows and property menus follow the colour manager, and the file
// panels of the theme import and export.

#include <cstdint>
#include <memory>

class UIFilePanel;
class UIList;
class UIMenuField;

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
