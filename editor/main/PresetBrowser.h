#pragma once
// PresetBrowser: the Presets page, the instrument-type, attribute and author lists that
// filter the preset store, the banks with the search field and the view options, and the
// presets of the chosen top-level folder with each preset's information; and the download
// of the online presets that it shows once they are in. What its preset rows start
// (loading a preset, deleting it), the editor hands it.
//
// Threads: on the window's thread, and on an "async" job's thread while the editor is
// held; the download's answer comes on its own thread, which the caller's function takes
// to the window.

#include <cstdint>
#include <functional>
#include <utility>

#include "base/containers/TList.h"
#include "base/strings/PString.h"
#include "editor/main/EditorScreen.h"
#include "editor/main/PresetBrowserState.h"

class PresetDB;
class PresetNode;
class Publisher;
class SynthPreset;
class UIElement;
class UIListItem;

// The preset list's select (2) and double click (1), and the delete button of a preset's
// information.
struct PresetBrowserActions {
    std::function<void(Publisher*, uint32_t, void*, int32_t)> presetListEvent;
    std::function<void(SynthPreset*)> deletePreset;
};

class PresetBrowser : public EditorScreen {
public:
    static constexpr const char* kOnlinePresetsError = "Server Error. Online presets not loaded.";

    // presets: the store it lists, which outlives the browser.
    PresetBrowser(EditorContext& editor, PresetDB* presets, PresetBrowserActions actions)
        : EditorScreen(editor), presets_(presets), actions_(std::move(actions)) {}

    // The Presets page, which the browser is built on the first time it lists presets.
    void Place(UIElement* page) { page_ = page; }
    // Builds the browser on the Presets page the first time, then lists the presets of the
    // folder's top-level folder, the folder's row shown. Takes the window lock.
    void SetupPresetsBrowser(const PString& folderPath);
    void ApplyPresetFilter();
    // The filter again, then the shown folder rebuilt.
    void RefilterPresets();
    // The store's current preset's type, tags and author selected in the attribute lists.
    void SelectPresetAttributes();
    void AddPresetRows(const TList<SynthPreset*>& presets);
    void ShowBrowserOptions(UIElement* anchor);
    // The node's child folders as rows under parent (null: top level).
    void AddPresetNodeItems(PresetNode* node, UIList* list, UIListItem* parent, bool banksList,
                            bool recursive);
    void RefreshBankTree();
    // The store changed (a preset saved, renamed, deleted or downloaded): the bank tree,
    // the author list and the shown folder rebuilt from it. Takes the window lock.
    void PresetStoreChanged();
    // Starts the download of the online presets once per store, when the settings ask for
    // it and a preset server is set; arrived hears, on the download's thread, whether they
    // were loaded.
    void StartOnlinePresets(std::function<void(bool)> arrived);
    // On the window's thread, after the download: the error message when it failed.
    void OnlinePresetsArrived(bool loaded);
    // The preset list's right click (8): the preset's information, and its delete button
    // for the user's own presets.
    void ShowPresetDialog(Publisher* list, uint32_t bits, void* data, int32_t index);
    // The preset becomes the store's current one: the attribute lists show its type, tags
    // and author, and the other lists let go of their rows.
    void ChoosePreset(SynthPreset* preset);
    // The preset of a preset row; null for folder rows and anything else.
    static SynthPreset* PresetOfRow(UIListItem* row);
    PresetBrowserState& State() { return browser_; }

private:
    // The browser's columns.
    void AddInstrumentTypeList(UIElement* panel);
    void AddTagList(UIElement* panel);
    void AddAuthorList(UIElement* panel);
    // The store's authors as the list's rows, the one the filter names selected.
    void FillAuthorList(UIList* list);
    void AddBanks(UIElement* panel);
    void OnAttributeListEvent(UIList* list, uint32_t bits, int32_t index);
    void OnBanksListEvent(uint32_t bits, int32_t index);

    PresetDB* presets_;
    PresetBrowserActions actions_;
    UIElement* page_ = nullptr;
    PresetBrowserState browser_;
};
