#pragma once
// What the main editor keeps of its preset browser: the filter the user chose, the folder
// whose presets are listed, and the browser's lists and controls as built (owned by the
// window's element tree, null until built).

#include <cstdint>

#include "base/containers/TList.h"
#include "base/strings/PString.h"

class UIButton;
class UIElement;
class UIList;
class UITextControl;

// Bits of "preset_browser_show_lists".
constexpr int32_t kShowInstrumentTypes = 0x1;
constexpr int32_t kShowAttributes = 0x2;
constexpr int32_t kShowAuthors = 0x4;
constexpr int32_t kShowSubFolders = 0x8;

struct PresetBrowserState {
    // The folder whose top-level folder the preset list shows.
    PString shownFolder;
    // 0 and empty pass every preset.
    uint32_t typeFilter = 0;
    uint64_t tagFilter = 0;
    PString authorFilter;
    PString searchText;

    UIList* typeList = nullptr;
    UIList* tagList = nullptr;
    UIList* authorList = nullptr;
    UIList* banksList = nullptr;
    UIList* presetList = nullptr;
    // The columns the view options show and hide: types, attributes, authors.
    UIElement* columns[3] = {};
    UITextControl* searchField = nullptr;
    UIButton* optionsButton = nullptr;
    // Lists whose selection goes when a preset is selected.
    TList<UIList*> lists;
};
