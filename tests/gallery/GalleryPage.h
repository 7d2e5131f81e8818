#pragma once
// The widget gallery's pages. Each page file places one widget family on a page, every
// widget live and shown in its states side by side (on and off, selected, disabled, the
// focus row, expanded and collapsed), and registers itself with a file-scope
// `GalleryPageRegistration`; the gallery shows the pages in their order, and its PNG run
// writes each as "<name>.png".

#include <functional>
#include <string>
#include <vector>

class UIElement;

struct GalleryPage {
    // Lower case, words joined by '-' ("menu-fields"): the PNG's file name.
    std::string name;
    // Pages sort by order, then by name.
    int order = 0;
    // Places the page's widgets on `root`, the theme's background whose frame is the whole page
    // (kGalleryPageWidth by kGalleryPageHeight). Runs with the window locked and the dark
    // theme and the built-in fonts loaded.
    std::function<void(UIElement* root)> build;
};

inline constexpr int kGalleryPageWidth = 1024;
inline constexpr int kGalleryPageHeight = 768;

// Every registered page, sorted.
std::vector<GalleryPage> GalleryPages();

// Adds the element to the page at (x, y), sized as a layout would size it: its limits are
// computed and it is laid out at the given size, or its preferred size where a size is 0.
// Widgets size their texts and parts in that pass, so a widget given only a frame would
// draw unsized.
UIElement* GalleryPlace(UIElement* root, UIElement* element, float x, float y, float width = 0,
                        float height = 0);
template <typename T>
T* GalleryPlace(UIElement* root, T* element, float x, float y, float width = 0, float height = 0) {
    GalleryPlace(root, static_cast<UIElement*>(element), x, y, width, height);
    return element;
}

// A plain line of text naming what stands below it.
void GalleryCaption(UIElement* root, const char* text, float x, float y);

struct GalleryPageRegistration {
    GalleryPageRegistration(const char* name, int order, std::function<void(UIElement*)> build);
};
