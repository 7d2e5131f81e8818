// The gallery's envelope-editors page as it is drawn: its live ADSR editor shows an envelope,
// which needs a processor whose parameters have current values.

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/curves/envelopes/UIADSREnvelopeEditor.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/GalleryRender.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

TEST(EnvelopeEditorsPage, TheLiveEditorDrawsAnEnvelope) {
    GalleryResources resources;
    const auto pages = GalleryPages();
    const auto page = std::find_if(pages.begin(), pages.end(), [](const GalleryPage& p) {
        return p.name == "envelope-editors";
    });
    ASSERT_NE(page, pages.end());
    HeadlessWindow window(kGalleryPageWidth, kGalleryPageHeight, 0, page->name.c_str());
    window.SetAnimationThreadEnabled(false);
    ShowGalleryPage(&window, *page);
    ASSERT_TRUE(window.Draw());

    ASSERT_TRUE(window.LockWindow());
    int32_t live = 0;
    for (int32_t i = 0; i < window.Root()->CountChildren(); ++i) {
        auto* editor = dynamic_cast<UIADSREnvelopeEditor*>(window.Root()->ChildAt(i));
        if (editor == nullptr || !editor->IsLive()) continue;
        ++live;
        const TArray<float>& values = editor->Values();
        float peak = 0;
        for (int32_t v = 0; v < values.Count(); ++v) peak = std::max(peak, values[v]);
        EXPECT_GT(peak, 0.3f) << "a flat live curve";
        // Attack, decay and release span most of the panel's columns.
        EXPECT_GT(editor->ReleaseStart(), editor->DecayEnd());
        EXPECT_GT(values.Count(), editor->Frame().Width() / 2);
    }
    window.UnlockWindow();
    EXPECT_EQ(live, 1);
}

}  // namespace
