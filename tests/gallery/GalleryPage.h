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
    // Places the page's widgets on `root`, a plain group whose frame is the whole page
    // (kGalleryPageWidth by kGalleryPageHeight). Runs with the window locked and the dark
    // theme and the built-in fonts loaded.
    std::function<void(UIElement* root)> build;
};

inline constexpr int kGalleryPageWidth = 1024;
inline constexpr int kGalleryPageHeight = 768;

// Every registered page, sorted.
std::vector<GalleryPage> GalleryPages();

struct GalleryPageRegistration {
    GalleryPageRegistration(const char* name, int order, std::function<void(UIElement*)> build);
};
