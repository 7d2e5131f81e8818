// The detune editor: the module's six default oscillators, one selected and one hovered,
// loud and near-silent bars, oscillators without amplitudes, a strip too low for labels,
// and the value pop-ups with and without an amplitude to type.

#include "editor/curves/detune/UIDetuneEditor.h"
#include "tests/gallery/GalleryPage.h"

namespace {

// The editors write into these arrays as the module's would be written; they live as long
// as the gallery.
float gDefaultRatios[] = {1.0199122f,  0.98047644f, 1.0621654f,
                          0.93711561f, 1.1074524f,  0.88997686f};
float gDefaultLevels[] = {0.7f, 0.7f, 0.5f, 0.5f, 0.35f, 0.35f};
float gWideRatios[] = {0.5f, 1.5f, 2.0f, 3.0f};
float gWideLevels[] = {1.5f, 0.8f, 0.001f, 0.3f};
float gPlainRatios[] = {0.99f, 1.01f, 1.03f};

UIDetuneEditor* Editor(UIElement* root, float* ratios, float* levels, int32_t count, float x,
                       float y, float width, float height) {
    auto* editor =
        GalleryPlace(root, new UIDetuneEditor(ratios, levels, count), x, y, width, height);
    editor->UpdateAmplitudeScale();
    return editor;
}

void BuildDetuneEditorsPage(UIElement* root) {
    GalleryCaption(root, "six default oscillators, the second selected, the third hovered", 16, 16);
    UIDetuneEditor* a = Editor(root, gDefaultRatios, gDefaultLevels, 6, 16, 40, 480, 160);
    a->Select(1);
    // The pointer over the third bar, a little above the bottom.
    a->MouseMoved(PPoint(a->RatioToX(gDefaultRatios[2]), a->Frame().bottom - 4), UI_TRANSIT_INSIDE,
                  nullptr);

    GalleryCaption(root, "wide ratios, a loud bar and a near-silent one", 528, 16);
    Editor(root, gWideRatios, gWideLevels, 4, 528, 40, 480, 160);

    GalleryCaption(root, "without amplitudes (every bar 1)", 16, 220);
    Editor(root, gPlainRatios, nullptr, 3, 16, 244, 480, 120);

    GalleryCaption(root, "40 px high: no labels", 528, 220);
    Editor(root, gDefaultRatios, gDefaultLevels, 6, 528, 244, 480, 40);

    GalleryCaption(root, "the editors the pop-ups belong to", 16, 676);
    GalleryCaption(root, "value pop-up", 16, 400);
    auto* popupSource = Editor(root, gWideRatios, gWideLevels, 4, 16, 700, 200, 40);
    GalleryPlace(root, popupSource->GeneratePartialEditor(1), 16, 424);
    GalleryCaption(root, "value pop-up without amplitudes", 528, 400);
    auto* plainSource = Editor(root, gPlainRatios, nullptr, 3, 528, 700, 200, 40);
    GalleryPlace(root, plainSource->GeneratePartialEditor(0), 528, 424);
}

const GalleryPageRegistration kDetuneEditors("detune-editors", 218, BuildDetuneEditorsPage);

}  // namespace
