/*
 * Collects the pages handed over by registration objects, gives out sorted copies, and sizes
 * single widgets for a page.
 */
#include <algorithm>

#include "tests/gallery/GalleryPage.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIString.h"

namespace {

// Filled while the program's static objects are made, read after main starts.
std::vector<GalleryPage>& Registered() {
    // A function-local static is made on first use, so a registration in any source file finds the
    // list ready.
    static std::vector<GalleryPage> pages;
    return pages;
}

}  // namespace

GalleryPageRegistration::GalleryPageRegistration(const char* name, int order,
                                                 std::function<void(UIElement*)> build) {
    Registered().push_back(GalleryPage{name, order, std::move(build)});
}

std::vector<GalleryPage> GalleryPages() {
    std::vector<GalleryPage> pages = Registered();
    // The name settles equal orders: of the two pages at 243, "assign-midi-controllers" precedes
    // "midi-learning".
    std::sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return pages;
}

UIElement* GalleryPlace(UIElement* root, UIElement* element, float x, float y, float width,
                        float height) {
    root->AddChild(element);
    // This frame only sets the position; the size follows in Relayout, once ComputeLimits has run
    // and the preferred sizes can be read.
    element->SetFrame(PRect(x, y, x + 1, y + 1));
    element->ComputeLimits();
    const float w = width > 0 ? width : element->PrefW();
    const float h = height > 0 ? height : element->PrefH();
    element->Relayout(w, h);
    return element;
}

void GalleryCaption(UIElement* root, const char* text, float x, float y) {
    GalleryPlace(root, UIString::UIStringPlain(text, false), x, y);
}
