#pragma once
// What a window's layers (panels, pop-ups, messages) show as text: their strings, link
// strings and button labels.

#include <string>
#include <vector>

#include "tests/support/ui/ElementsOfType.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

inline std::vector<std::string> TextsOfLayers(UIWindowBase& window) {
    std::vector<std::string> texts;
    for (int i = 0; i < window.CountLayers(); ++i) {
        UIElement* element = window.LayerAt(i)->element;
        for (UIString* s : ElementsOfType<UIString>(element)) texts.emplace_back(s->Text());
        for (UIURLString* s : ElementsOfType<UIURLString>(element)) texts.emplace_back(s->Text());
        for (UIButton* b : ElementsOfType<UIButton>(element)) texts.emplace_back(b->GetLabel());
    }
    return texts;
}

// True when one of the layers' texts holds the text.
inline bool LayersShowText(UIWindowBase& window, const std::string& text) {
    for (const std::string& shown : TextsOfLayers(window))
        if (shown.find(text) != std::string::npos) return true;
    return false;
}
