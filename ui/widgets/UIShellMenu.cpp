/*
 * Builds a popup of desktop actions for a file list and runs the one picked. BuildShellMenu turns
 * each action into an argument vector from the tools object, and AddToolEntry binds that vector to
 * the starter in the item's handler. ShowShellMenu shows the result and calls the chosen item's
 * handler.
 */
#include "ui/widgets/UIShellMenu.h"

#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIMenuRunner.h"
#include "ui/widgets/UIPopUp.h"

namespace {

void AddToolEntry(UIPopUp* menu, const char* label, std::vector<std::string> argv,
                  const UIToolStarter& starter) {
    // Read before argv is moved into the handler below; an empty vector disables the entry.
    const bool available = !argv.empty();
    UIMenuItem* item = menu->AddItem(UIMenuItem::UIMenuItemWithHandler(
        label, [argv = std::move(argv), starter](UIMenuItem*) { starter(argv); }));
    item->SetEnabled(available);
}

}  // namespace

UIPopUp* BuildShellMenu(const std::vector<std::string>& files, const UIShellTools& tools,
                        UIToolStarter starter) {
    if (files.empty()) return nullptr;
    auto* menu = new UIPopUp();
    if (!tools.CanOpenFolder() && !tools.CanTrash()) {
        menu->AddItem(new UIMenuItem("Neither xdg-open nor gio is installed"))->SetEnabled(false);
        return menu;
    }
    if (files.size() == 1 && files[0] == "#trash") {
        AddToolEntry(menu, "Open trash", tools.OpenTrash(), starter);
        return menu;
    }
    AddToolEntry(menu, "Open containing folder", tools.OpenContainingFolder(files[0]), starter);
    AddToolEntry(menu, "Move to trash", tools.MoveToTrash(files), starter);
    return menu;
}

void ShowShellMenu(UIWindowBase* window, PPoint where, std::vector<std::string> files) {
    UIMenuShower* shower = MenuShowerFor(window);
    if (shower == nullptr) return;
    std::shared_ptr<UIPopUp> menu(BuildShellMenu(files, UIShellTools::Find()));
    if (menu == nullptr) return;
    menu->Build();
    // ShowMenu gets a raw pointer, so the callback's shared_ptr copy keeps the menu alive after
    // this function returns.
    ShowMenu(shower, menu.get(), where, [menu](int32_t id) {
        UIMenuItem* chosen = menu->FindItemById(id);
        if (chosen != nullptr && chosen->Handler()) chosen->Handler()(chosen);
    });
}
