#include "ui/widgets/UIMenuRunner.h"

#include <cmath>
#include <memory>

#include "base/threads/PSemaphore.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIMenuTracker.h"
#include "ui/widgets/UIPopUp.h"

namespace {

// Lives until both the caller and the showing thread are done with it.
struct MenuRequest {
    PSemaphore done;
    int32_t result = 0;
};

}  // namespace

void ShowMenu(UIMenuShower* shower, UIPopUp* menu, PPoint where,
              std::function<void(int32_t)> done) {
    const PPoint at(std::trunc(where.x), std::trunc(where.y));
    shower->Post(
        [shower, menu, at, done] {
            auto tracker = std::make_shared<UIMenuTracker>(menu, at, shower->Area());
            shower->Show(tracker, [tracker, done] { done(tracker->Result()); });
        },
        [done] { done(0); });
}

int32_t RunPopUpMenu(UIWindowBase* window, PPoint where, UIPopUp* menu) {
    UIMenuShower* shower = MenuShowerFor(window);
    if (shower == nullptr || menu == nullptr || shower->IsShowingThread()) return 0;
    auto request = std::make_shared<MenuRequest>();
    ShowMenu(shower, menu, where, [request](int32_t result) {
        request->result = result;
        request->done.Release(1);
    });
    {
        // The main thread that shows the menu may need the window meanwhile (to draw it).
        UIWindowUnlockedWait unlocked;
        request->done.Acquire();
    }
    return request->result;
}

UIMenuItem* PopUpMenuAndWait(UIWindowBase* window, PPoint where, UIPopUp* menu) {
    if (menu == nullptr) return nullptr;
    return menu->FindItemById(RunPopUpMenu(window, where, menu));
}
