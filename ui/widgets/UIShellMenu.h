#pragma once
// The file context menu: "Open containing folder" and "Move to trash" for a list of files,
// "Open trash" for the single entry "#trash". Each entry starts its desktop tool; an entry
// whose tool is missing is shown disabled, and without any tool the menu says so.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/geometry/PRect.h"
#include "ui/widgets/UIShellTools.h"

class UIPopUp;
class UIWindowBase;

using UIToolStarter = std::function<int32_t(const std::vector<std::string>&)>;

// Null for an empty list. The starter runs the chosen entry's argument vector.
UIPopUp* BuildShellMenu(const std::vector<std::string>& files, const UIShellTools& tools,
                        UIToolStarter starter = StartTool);

// Returns at once: the window's menu shower shows the menu and the chosen tool starts.
// Nothing shows for an empty list or a window without shower.
void ShowShellMenu(UIWindowBase* window, PPoint where, std::vector<std::string> files);
