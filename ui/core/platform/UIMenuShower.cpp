/*
 * Keeps a table from window to menu shower behind one mutex, and two function pointers that run
 * menus. A window with no shower gives null, and until runners are installed a pop-up request
 * returns null and a shell request does nothing.
 */
#include "ui/core/platform/UIMenuShower.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

std::mutex showersLock;
std::map<UIWindowBase*, UIMenuShower*>& Showers() {
    static std::map<UIWindowBase*, UIMenuShower*> showers;
    return showers;
}

std::atomic<UIPopUpMenuRunner> popUpRunner{nullptr};
std::atomic<UIShellMenuRunner> shellRunner{nullptr};

}  // namespace

void SetMenuShower(UIWindowBase* window, UIMenuShower* shower) {
    std::lock_guard<std::mutex> hold(showersLock);
    if (shower == nullptr)
        Showers().erase(window);
    else
        Showers()[window] = shower;
}

UIMenuShower* MenuShowerFor(UIWindowBase* window) {
    std::lock_guard<std::mutex> hold(showersLock);
    auto found = Showers().find(window);
    return found == Showers().end() ? nullptr : found->second;
}

void InstallMenuRunners(UIPopUpMenuRunner popUp, UIShellMenuRunner shell) {
    popUpRunner.store(popUp);
    shellRunner.store(shell);
}

UIMenuItem* RunPopUpMenuFor(UIWindowBase* window, PPoint where, UIPopUp* menu) {
    // Loaded once into a local, so a concurrent InstallMenuRunners cannot make the pointer null
    // between the test and the call.
    UIPopUpMenuRunner run = popUpRunner.load();
    return run ? run(window, where, menu) : nullptr;
}

void RunShellMenuFor(UIWindowBase* window, PPoint where, std::vector<std::string> files) {
    if (UIShellMenuRunner run = shellRunner.load()) run(window, where, std::move(files));
}
