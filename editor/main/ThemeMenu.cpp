// The User Interface panel's theme menu: the built-in default theme, importing a theme file
// and exporting the current theme, each followed by the panel's rows shown again.
#include <memory>
#include <string>

#include "base/files/PFile.h"
#include "base/messaging/PApplication.h"
#include "editor/main/UserInterfaceTab.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/dialogs/UIFilePanel.h"

namespace {

constexpr const char* kDefaultTheme = "Vorl.Default";
constexpr const char* kThemeFileTypes = "Theme Files (*.Theme):*.Theme:All Files:*.*";
constexpr const char* kThemeExtension = ".Theme";
constexpr int kOpenFile = 0, kSaveFile = 1;

// The theme folder, made with its missing parents; empty when it cannot be made (the
// dialog then starts where it likes).
std::string ThemeFolder() {
    const PString folder = DataFolderPath() + "/Themes";
    return CreateDirectoryPath(folder.String()) == 0 ? folder.String() : "";
}

}  // namespace

void UserInterfaceTab::ApplyDefaultTheme() {
    UIColorManager::Instance()->ApplyBuiltInTheme(kDefaultTheme, true);
    if (Window() != nullptr) Window()->RedrawAll();
    RefreshThemeColorList();
}

void UserInterfaceTab::ImportThemeClicked() {
    auto& panel = controls_.importPanel;
    if (panel == nullptr) {
        // The editor may be gone when the user answers.
        panel =
            std::make_unique<UIFilePanel>(kOpenFile, nullptr, nullptr, "Load User Interface Theme",
                                          [this, reach = editor_.Reach()](UIFilePanel* chosen) {
                                              reach([&] { ImportTheme(chosen->Path()); });
                                          });
        panel->SetFileTypes(kThemeFileTypes);
    }
    panel->SetStartFolder(ThemeFolder().c_str());
    panel->Go(Window());
}

void UserInterfaceTab::ExportThemeClicked() {
    auto& panel = controls_.exportPanel;
    if (panel == nullptr) {
        panel = std::make_unique<UIFilePanel>(kSaveFile, nullptr, "New Theme",
                                              "Save User Interface Theme",
                                              [this, reach = editor_.Reach()](UIFilePanel* chosen) {
                                                  reach([&] { ExportTheme(chosen->Path()); });
                                              });
        panel->SetFileTypes(kThemeFileTypes);
    }
    panel->SetStartFolder(ThemeFolder().c_str());
    panel->Go(Window());
}

void UserInterfaceTab::ImportTheme(const char* path) {
    if (path == nullptr || *path == 0) return;
    if (UIColorManager::Instance()->LoadThemeFile(path) != 0) {
        // Said, as a failed export is, or the user waits for colours that never come.
        const UIWindowLockGuard guard(Window(), true);
        if (!guard.Locked()) return;
        UIWindowBase::ShowErrorMessageString(
            Window(), PString::Format("The theme could not be loaded from \"%s\".", path));
        return;
    }
    if (Window() != nullptr) Window()->RedrawAll();
    RefreshThemeColorList();
}

void UserInterfaceTab::ExportTheme(const char* path) {
    if (path == nullptr || *path == 0) return;
    std::string file = path;
    if (!file.ends_with(kThemeExtension)) file += kThemeExtension;
    if (UIColorManager::Instance()->SaveThemeFile(file.c_str()) == 0) return;
    // Said, or the user believes the theme is kept.
    const UIWindowLockGuard guard(Window(), true);
    if (!guard.Locked()) return;
    UIWindowBase::ShowErrorMessageString(
        Window(), PString::Format("The theme could not be saved as \"%s\".", file.c_str()));
}
