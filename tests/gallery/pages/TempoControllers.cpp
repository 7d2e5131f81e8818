// The tempo controllers: the compact tempo field plain, under the pointer and disabled, and
// the row of a tempo selector and its tap button, with and without a label, enabled and
// disabled.

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/selectors/UITempoController.h"
#include "ui/controls/selectors/UITempoController2.h"

namespace {

void BuildTempoControllersPage(UIElement* root) {
    GalleryCaption(root, "Tempo field", 16, 20);
    const char* states[] = {"plain", "under the pointer", "disabled"};
    for (int i = 0; i < 3; ++i) {
        const float x = 200 + 160.0f * static_cast<float>(i);
        GalleryCaption(root, states[i], x, 0);
        auto* field = GalleryPlace(root, new UITempoController2(), x, 20);
        field->SetTempo(i == 0 ? 120 : 98.5f);
        if (i == 1) field->MouseMoved(field->Frame().Center(), UI_TRANSIT_ENTERED, nullptr);
        if (i == 2) field->SetEnabled(false);
    }
    GalleryCaption(root, "Tempo row", 16, 80);
    GalleryPlace(root, new UITempoController("Tempo", 0), 200, 76);
    GalleryCaption(root, "short tap label", 16, 124);
    auto* shortTap =
        GalleryPlace(root, new UITempoController("Tempo", kTempoShortTapLabel), 200, 120);
    shortTap->SetTempo(140);
    GalleryCaption(root, "no tap button", 16, 168);
    GalleryPlace(root, new UITempoController(nullptr, kTempoNoTapButton), 200, 164);
    GalleryCaption(root, "disabled", 16, 212);
    auto* disabled = GalleryPlace(root, new UITempoController("Tempo", 0), 200, 208);
    disabled->SetEnabled(false);
}

const GalleryPageRegistration kTempoControllers("tempo-controllers", 100,
                                                BuildTempoControllersPage);

}  // namespace
