#pragma once
// The elements of one type in a tree, for tests that reach into a pop-up or a panel they
// built: every element below the root (the root included) that is a T, in tree order,
// or the first of them.

#include <vector>

#include "ui/core/element/UIElement.h"

template <typename T>
void CollectElementsOfType(UIElement* element, std::vector<T*>& out) {
    if (element == nullptr) return;
    if (auto* t = dynamic_cast<T*>(element)) out.push_back(t);
    for (UIElement* child : element->Children()) CollectElementsOfType(child, out);
}

template <typename T>
std::vector<T*> ElementsOfType(UIElement* root) {
    std::vector<T*> out;
    CollectElementsOfType(root, out);
    return out;
}

template <typename T>
T* FindIn(UIElement* element) {
    if (element == nullptr) return nullptr;
    if (auto* found = dynamic_cast<T*>(element)) return found;
    for (UIElement* child : element->Children())
        if (T* found = FindIn<T>(child)) return found;
    return nullptr;
}
