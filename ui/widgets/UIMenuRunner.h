#pragma once
// The widget side of showing pop-up menus through a window's shower (UIMenuShower.h): a
// blocking show for the window's PopUpMenu and a show that does not wait.

#include <cstdint>
#include <functional>

#include "ui/core/input/UIMenuShower.h"

class UIMenuItem;
class UIPopUp;

// Shows the menu through the shower without waiting (the point truncated to whole pixels);
// done runs on the showing thread with the chosen id (0: nothing). The menu must live
// until then.
void ShowMenu(UIMenuShower* shower, UIPopUp* menu, PPoint where, std::function<void(int32_t)> done);

// Shows the menu at the point (window coordinates) and blocks until the user chose or
// dismissed it, without the window locks the caller holds. The chosen id, or 0: nothing chosen, no
// shower for the window, or called on the showing thread (which would wait for itself).
int32_t RunPopUpMenu(UIWindowBase* window, PPoint where, UIPopUp* menu);
// The same, with the chosen item: what a platform window's PopUpMenu does with its menus.
UIMenuItem* PopUpMenuAndWait(UIWindowBase* window, PPoint where, UIPopUp* menu);
