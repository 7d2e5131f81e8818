#pragma once
// Draws the gallery's pages without a display: each page in a headless window of the page's
// size, written as "<page>.png" into a folder. The gallery program's --png run and its test
// share this.

#include <string>
#include <vector>

class UIWindowBase;
struct GalleryPage;

// Makes the page's root (the theme's background, the page's size) and lets the page place its
// widgets on it; the window's old root goes. Takes the window lock itself.
void ShowGalleryPage(UIWindowBase* window, const GalleryPage& page);

struct GalleryPicture {
    std::string page;
    std::string path;
    // Written, and how many different colours it holds (1: a flat page, nothing drawn).
    bool written = false;
    int colours = 0;
    std::string error;
};

// Every page into the folder, in page order. Needs the built-in fonts and the dark theme
// loaded (GalleryResources).
std::vector<GalleryPicture> WriteGalleryPictures(const std::string& folder);

// The fonts and the theme the pages are drawn with, for as long as it lives.
class GalleryResources {
public:
    GalleryResources();
    ~GalleryResources();
    GalleryResources(const GalleryResources&) = delete;
    GalleryResources& operator=(const GalleryResources&) = delete;
};
