// The noise editor: sections of each shape (flat, a drawn curve, a falling slope), selected
// and not, overlapping; a range band being dragged; a freehand stroke in progress; the log
// axis; and a low editor without amplitude labels or preview, whose low sections show no
// partial count.

#include <cmath>
#include <initializer_list>
#include <vector>

#include "base/containers/TArray.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/UIString.h"

namespace {

// The modules outlive the page's build; a rebuilt page replaces them, and the last go at exit.
struct Modules {
    std::vector<NoisePartials*> list;
    // Gives up the reference held on each module, then empties the list so that a second call, or
    // the destructor, does not release the same module twice.
    void Clear() {
        for (NoisePartials* m : list) m->Release();
        list.clear();
    }
    ~Modules() { Clear(); }
} modules;

// Each point is a frequency and an amplitude, in rising order of frequency. Two points of equal
// amplitude make a flat section, and more points make a drawn curve.
NoiseSegment* Section(std::initializer_list<FreqAmpl> points, bool selected, int32_t count = 100) {
    auto* s = new NoiseSegment();
    for (const FreqAmpl& p : points) s->points.AddItem(p);
    s->selected = selected;
    s->partialCount = count;
    return s;
}

// A band falling by the decibels per octave from its start.
NoiseSegment* Slope(float start, float end, float peak, float perOctave) {
    auto* s = new NoiseSegment();
    for (int n = 0; n < 40; ++n) {
        // Dividing by 39 puts the last of the 40 points exactly on end. The start must be above
        // zero, since the next line divides by it.
        const float f = start + static_cast<float>(n) * (end - start) / 39;
        // The octaves above start times perOctave give the fall in decibels, and dividing by 20
        // turns that into an amplitude factor. From 600 to 950 is 0.663 octaves, so at 3 dB each a
        // peak of 0.8 ends near 0.64.
        s->points.AddItem({f, peak * std::pow(10.0f, -perOctave * std::log2(f / start) / 20)});
    }
    return s;
}

// The sections go straight into the module's array, so the breakpoints are reanalyzed once all of
// them are in. The module is also put on the shared list, through which it is released later.
NoisePartials* Module(std::initializer_list<NoiseSegment*> sections) {
    auto* module = new NoisePartials();
    for (NoiseSegment* s : sections) module->ownPartials.noiseSegments.AddItem(s);
    module->ReanalyzeBreakpoints(true);
    modules.list.push_back(module);
    return module;
}

UINoiseEditor* Editor(UIElement* root, const char* caption, NoisePartials* module, float x, float y,
                      float height = 190) {
    GalleryPlace(root, UIString::UIStringPlain(caption, false), x, y);
    auto* editor = GalleryPlace(root, new UINoiseEditor(), x, y + 24, 470, height);
    // The same maximum is set in each editor, before it gets its module. No section on the page
    // ends above 950.
    editor->fixedMaximum = 1000;
    editor->SetModule(ModuleHandle(module, nullptr), true);
    return editor;
}

void BuildNoiseEditorsPage(UIElement* root) {
    RegisterEditorColorTokens();
    // This must come before the first Module call, as a later one would release modules this build
    // has just made.
    modules.Clear();

    Editor(root, "Flat, drawn and pink sections; one selected",
           Module({
               Section({{60, 0.7f}, {220, 0.7f}}, false),
               Section({{300, 0.2f}, {360, 0.9f}, {420, 0.5f}, {520, 0.8f}}, true, 400),
               Slope(600, 950, 0.8f, 3),
           }),
           16, 16);

    // The ranges 100 to 500, 250 to 700 and 400 to 800 all meet between 400 and 500, at three
    // different amplitudes.
    Editor(root, "Overlapping sections",
           Module({
               Section({{100, 0.9f}, {500, 0.9f}}, false),
               Section({{250, 0.4f}, {700, 0.4f}}, true),
               Section({{400, 0.15f}, {800, 0.15f}}, false, 50),
           }),
           516, 16);

    // The two later sections are created selected, to agree with the band. Taken as shares of the
    // maximum of 1000, 0.4 to 0.65 is 400 to 650, which touches both of them but not the section
    // from 100 to 250.
    UINoiseEditor* band = Editor(root, "A range band selecting as it is dragged",
                                 Module({
                                     Section({{100, 0.6f}, {250, 0.6f}}, false),
                                     Section({{350, 0.5f}, {450, 0.8f}}, true),
                                     Section({{600, 0.7f}, {800, 0.3f}}, true),
                                 }),
                                 16, 256);
    band->ShowBand(0.4f, 0.65f);

    UINoiseEditor* stroke = Editor(root, "A freehand stroke in progress",
                                   Module({
                                       Section({{80, 0.5f}, {300, 0.5f}}, false),
                                   }),
                                   516, 256);
    // The stroke's points are written relative to the editor's corner and moved by its frame, so
    // the editor has to be placed first. With a corner at 516, 280 the point 200, 150 becomes 716,
    // 430.
    const PRect f = stroke->Frame();
    TArray<PPoint> points;
    for (const PPoint& p : {PPoint(200, 150), PPoint(230, 110), PPoint(260, 60), PPoint(300, 80),
                            PPoint(340, 40), PPoint(380, 120), PPoint(420, 140)})
        points.AddItem(PPoint(f.left + p.x, f.top + p.y));
    stroke->ShowStroke(points);

    // The first section starts at 20 rather than 0, as zero has no logarithm.
    UINoiseEditor* log = Editor(root, "Log10 axis",
                                Module({
                                    Section({{20, 0.6f}, {80, 0.6f}}, false),
                                    Slope(100, 900, 0.9f, 6),
                                }),
                                16, 496);
    log->scaleKind = FS_LOG10;

    // The height of 44 replaces the default of 190, and the second section's amplitude is 0.004
    // against 1 for the first.
    Editor(root, "Low editor: no labels or preview; a faint section unlabelled",
           Module({
               Section({{100, 1}, {300, 1}}, false),
               Section({{400, 0.004f}, {700, 0.004f}}, true),
           }),
           516, 496, 44);
}

const GalleryPageRegistration kNoiseEditors("noise-editors", 215, BuildNoiseEditorsPage);

}  // namespace
