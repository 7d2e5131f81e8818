#include <algorithm>

#include "tests/gallery/GalleryPage.h"

namespace {

// Filled while the program's static objects are made, read after main starts.
std::vector<GalleryPage>& Registered() {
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
    std::sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return pages;
}
