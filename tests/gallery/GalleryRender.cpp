/*
 * Turns each registered page into a PNG and a record of how that went. A page is built on a new
 * background root under the window lock, then drawn by a headless window whose bitmap is counted
 * for colours and written out. A failure stays in its own page's record, and the loop goes on.
 */
#include "tests/gallery/GalleryRender.h"

#include <algorithm>
#include <unordered_set>

#include "tests/gallery/GalleryPage.h"
#include "tests/support/PngFile.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"

namespace {

constexpr float kPageWidth = static_cast<float>(kGalleryPageWidth);
constexpr float kPageHeight = static_cast<float>(kGalleryPageHeight);
constexpr uint32_t kPageBackgroundToken = 0xF00000;

// Alpha is forced to opaque, so pixels that differ only in alpha count as one colour. A result of
// 64 means at least 64.
int CountColours(const PBufferWindow& b) {
    std::unordered_set<uint32_t> seen;
    const size_t count = static_cast<size_t>(b.width) * static_cast<size_t>(b.height);
    // A handful is enough to tell a drawn page from a flat one.
    for (size_t i = 0; i < count && seen.size() < 64; ++i) seen.insert(b.Pixels()[i] | 0xff000000);
    return static_cast<int>(seen.size());
}

}  // namespace

GalleryResources::GalleryResources() {
    PFontEngine::AcquireInstance();
    PFontEngine::Instance()->LoadBuiltInFaces();
    PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
    UIColorManager::AcquireInstance(nullptr, "Dark");
    // Texts may show icons by their codes, as the search field does.
    InstallIconsInTextLayouts();
}

GalleryResources::~GalleryResources() {
    // Released in the reverse order of the constructor.
    UIColorManager::ReleaseInstance(nullptr);
    PFontEngine::ReleaseInstance();
}

void ShowGalleryPage(UIWindowBase* window, const GalleryPage& page) {
    // Without the lock nothing is touched, and the page is not built.
    if (!window->LockWindow()) return;
    // Bubbles a page opened belong to it.
    window->CloseAllLayers();
    // The theme's window background under every page.
    UIElement* root = new UIBackground(kPageBackgroundToken, 0);
    root->SetName(page.name.c_str());
    root->SetFrame(PRect(0, 0, kPageWidth, kPageHeight));
    // The root joins the window before the build, because a page may need root->Window(), as the
    // MIDI pages do to find their pop-up's layer.
    window->SetRoot(root);
    page.build(root);
    window->Invalidate(window->Bounds(), 0, nullptr);
    window->UnlockWindow();
}

std::vector<GalleryPicture> WriteGalleryPictures(const std::string& folder) {
    std::vector<GalleryPicture> pictures;
    for (const GalleryPage& page : GalleryPages()) {
        GalleryPicture picture;
        picture.page = page.name;
        picture.path = folder + "/" + page.name + ".png";
        // A new window for each page keeps layers and other window state from carrying over.
        HeadlessWindow window(kGalleryPageWidth, kGalleryPageHeight, 0, page.name.c_str());
        window.SetAnimationThreadEnabled(false);
        ShowGalleryPage(&window, page);
        // On this path written stays false and colours stays 0.
        if (!window.Draw()) {
            picture.error = "the window lock was refused";
        } else {
            const PBufferWindow& b = *window.Bitmap();
            picture.colours = CountColours(b);
            picture.written = WritePng(picture.path, b.Pixels(), b.width, b.height, &picture.error);
        }
        // Appended after failures too, so the result holds one record per page, in page order.
        pictures.push_back(std::move(picture));
    }
    return pictures;
}
