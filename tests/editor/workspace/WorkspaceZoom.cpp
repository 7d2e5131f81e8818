// Zooming and scrolling the workspace on a fake clock: a wheel notch sets the target width
// 5 % away within 200..4000 and the animation eases there keeping the point under the
// mouse on its module; a double click fills the workspace with a module and a second one
// goes back; the default layout centres; edits and a new sound centre at the zoom the user
// chose; notches during a zoom move a rung each; a click on a zoom icon is one notch and a
// held icon repeats every 20 ms; a round trip from a fresh start is exact to the pixel;
// dragging moves everything; the display scale sizes width and gaps. Every type's box stays
// whole at every zoom and through round trips of zooms.

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/ProcessorTypes.h"
#include "tests/editor/workspace/PanelRig.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {

class WorkspaceZoom : public WorkspaceTest {
protected:
    // A source over an envelope, an Adder below: three boxes of different sizes.
    void BuildChain() {
        source = Link(kWaveforms, nullptr, nullptr);
        envelope = Link(kEnvelope, source, nullptr);
        Show();
    }
    PartialProcessor* source = nullptr;
    PartialProcessor* envelope = nullptr;
};

// A box's controls, each with its row's name: the settings' controls and the parameters'
// rows with their sliders.
std::vector<std::pair<std::string, const UIElement*>> RowsOf(UIPartialProcessor& box) {
    std::vector<std::pair<std::string, const UIElement*>> rows;
    const ProcessorLayout* layout = box.processor->Layout();
    for (const SettingDescription& s : layout->settings)
        if (UIElement* control = box.ControlOf(s.name)) rows.emplace_back(s.name, control);
    for (const ParameterDescription& p : layout->parameters)
        if (auto* row = dynamic_cast<UIMIDIParameter*>(box.ControlOf(p.name))) {
            rows.emplace_back(p.name, row);
            rows.emplace_back(std::string(p.name) + " slider", row->Slider());
        }
    return rows;
}

// Every part of the box a user sees lies within its box's top and bottom and is at least its
// least height (an editor squeezed to a dot is not); no part is left out of the layout.
void ExpectWhole(const UIElement& e, const PRect& box, const std::string& path) {
    if (e.IsHiddenWithin(e.Parent())) return;
    const PRect f = e.Frame();
    EXPECT_EQ(e.Flags() & UI_TEMPORARILY_EXCLUDED_FROM_LAYOUT, 0u)
        << path << ": left out of the layout";
    EXPECT_TRUE(f.top >= box.top - 0.5f && f.bottom <= box.bottom + 0.5f)
        << path << " at " << f.top << ".." << f.bottom << " in " << box.top << ".." << box.bottom;
    EXPECT_GE(f.Height(), e.MinH() - 0.5f) << path << " lower than its least height";
    int32_t i = 0;
    for (const UIElement* child : e.Children())
        ExpectWhole(*child, box, path + "/" + std::to_string(i++));
}

// And every row of its table it shows is whole inside it, its slider at least its least
// width.
void ExpectBoxWhole(UIPartialProcessor& box) {
    SCOPED_TRACE(box.GetTitle().String());
    const PRect frame = box.Frame();
    ExpectWhole(box, frame, "box");
    for (const auto& [row, control] : RowsOf(box)) {
        const PRect f = control->Frame();
        EXPECT_TRUE(f.left >= frame.left - 0.5f && f.right <= frame.right + 0.5f && f.Width() > 0 &&
                    f.Height() > 0 && !control->IsHiddenWithin(&box))
            << row << " at " << f.left << ".." << f.right << " in " << frame.left << ".."
            << frame.right;
        if (auto* slider = dynamic_cast<const UIMIDISlider*>(control)) {
            EXPECT_GE(f.Width(), slider->MinW() - 0.5f) << row;
        }
    }
}

// What a box looks like: its pixels in the window, with the texts its rows and title show.
struct BoxPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::vector<std::string> texts;
    bool operator==(const BoxPicture&) const = default;
};

class WorkspaceZoomEveryType : public WorkspaceZoom {
protected:
    // Every type but the Adder and the Splitter, each a module of its own.
    void BuildEveryType() {
        for (int32_t type : RegisteredTypes())
            if (type != kAdderId && type != kSplitterId) Link(type, nullptr, nullptr);
        Show();
        workspace->Relayout();
    }
    std::vector<UIPartialProcessor*> Boxes() {
        std::vector<UIPartialProcessor*> boxes;
        for (UIPartialProcessor* box : workspace->Modules())
            if (box->iconImage == nullptr && box->processor != nullptr) boxes.push_back(box);
        return boxes;
    }
    void ExpectEveryBoxWhole(const char* when) {
        SCOPED_TRACE(testing::Message() << when << " at " << workspace->ModuleWidth());
        std::vector<UIPartialProcessor*> boxes = Boxes();
        EXPECT_EQ(boxes.size(), RegisteredTypes().size() - 2) << "every type a box";
        for (UIPartialProcessor* box : boxes) {
            ExpectBoxWhole(*box);
            EXPECT_FLOAT_EQ(box->Frame().Width(), workspace->ModuleWidth());
        }
    }
    // Each box brought into the window's top left and drawn there.
    std::vector<BoxPicture> Pictures(const char* name) {
        std::vector<BoxPicture> pictures;
        for (UIPartialProcessor* box : Boxes()) {
            const PRect at = box->Frame();
            workspace->ScrollBy(PPoint(16 - at.left, 40 - at.top));
            Redraw(0xff000000);
            const PRect f = box->Frame();
            BoxPicture picture;
            picture.width = static_cast<int32_t>(f.Width());
            picture.height = std::min(static_cast<int32_t>(f.Height()), 800 - 40);
            for (int32_t y = 0; y < picture.height; ++y)
                for (int32_t x = 0; x < picture.width; ++x)
                    picture.pixels.push_back(Pixel(f.left + x, f.top + y));
            if (box->titleLabel != nullptr) picture.texts.push_back(box->titleLabel->ShownText());
            for (UILabelGroup* label : ElementsOfType<UILabelGroup>(box))
                picture.texts.push_back(label->ShownLabel());
            pictures.push_back(std::move(picture));
            SavePicture(*headless->Bitmap(),
                        PString::Format("zoom-%s-%02d", name, box->processor->typeId).String());
        }
        return pictures;
    }
    void ExpectSamePictures(const std::vector<BoxPicture>& before,
                            const std::vector<BoxPicture>& after) {
        ASSERT_EQ(before.size(), after.size());
        std::vector<UIPartialProcessor*> boxes = Boxes();
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(boxes[i]->GetTitle().String());
            EXPECT_EQ(before[i].texts, after[i].texts);
            ASSERT_EQ(before[i].width, after[i].width);
            ASSERT_EQ(before[i].height, after[i].height);
            int32_t differ = 0, first = -1;
            for (size_t p = 0; p < before[i].pixels.size(); ++p)
                if (before[i].pixels[p] != after[i].pixels[p]) {
                    if (first < 0) first = static_cast<int32_t>(p);
                    ++differ;
                }
            EXPECT_EQ(differ, 0) << "pixels differ, the first at "
                                 << (first >= 0 ? first % before[i].width : 0) << ","
                                 << (first >= 0 ? first / before[i].width : 0);
        }
    }
    void Notches(int32_t count, float delta) {
        const PPoint over = Boxes().front()->Frame().Center();
        for (int32_t i = 0; i < count; ++i) {
            workspace->MouseWheel(over, delta, 0);
            RunAnimations();
        }
    }
    void ZoomTo(float width) {
        workspace->SetModuleWidth(width);
        workspace->Relayout();
    }
};

// Every type's box at the smallest and the largest zoom the workspace offers, and after
// round trips of zooms: every part whole and inside its box, none left out, and back at the
// default width each box looks exactly as it did there first. A sound shown anew while
// zoomed out is laid out as one zoomed out from the default width, and comes back the same.
TEST_F(WorkspaceZoomEveryType, EveryBoxStaysWholeAtEveryZoomAndThroughRoundTrips) {
    BuildEveryType();
    ASSERT_FLOAT_EQ(workspace->ModuleWidth(), UIWorkspace::kDefaultModuleWidth);
    ExpectEveryBoxWhole("first");
    const std::vector<BoxPicture> first = Pictures("first");

    // Notches out and as many in, eased through the widths between.
    Notches(2, -1);
    EXPECT_LT(workspace->ModuleWidth(), UIWorkspace::kDefaultModuleWidth);
    ExpectEveryBoxWhole("two notches out");
    Notches(2, 1);
    EXPECT_FLOAT_EQ(workspace->ModuleWidth(), UIWorkspace::kDefaultModuleWidth);
    ExpectEveryBoxWhole("two notches back");
    ExpectSamePictures(first, Pictures("notches"));
    SCOPED_TRACE("through the extremes");

    ZoomTo(UIWorkspace::kMinimumModuleWidth);
    ExpectEveryBoxWhole("smallest zoom");
    Pictures("smallest");
    ZoomTo(UIWorkspace::kMaximumModuleWidth);
    ExpectEveryBoxWhole("largest zoom");
    ZoomTo(UIWorkspace::kDefaultModuleWidth);
    ExpectSamePictures(first, Pictures("extremes"));

    // The sound shown again (a preset loaded, a sound generated) while zoomed out.
    SCOPED_TRACE("shown anew");
    ZoomTo(UIWorkspace::kMinimumModuleWidth + 30);
    workspace->Clear();
    workspace->SetSound(rig.sound);
    workspace->Relayout();
    ExpectEveryBoxWhole("shown anew zoomed out");
    Notches(1, 1);
    ZoomTo(UIWorkspace::kDefaultModuleWidth);
    ExpectSamePictures(first, Pictures("anew"));
}

// With the larger fonts the program takes for wider displays the boxes start wider, in
// proportion to the fonts' size (14 and 16 pixels against 12), and every parameter row
// keeps its whole name there (Random Decay's "Max. Difference From Average" shortened in a
// box of 320 pixels with the fonts 2 pixels larger); the narrowest zoom is wider as well,
// every box whole there and the same again back at zoom 1.
TEST_F(WorkspaceZoomEveryType, WithLargerFontsTheBoxesStartWiderAndKeepTheirNamesWhole) {
    struct Fonts {
        explicit Fonts(int32_t pixels) { PFontEngine::Instance()->SetScale(1, pixels); }
        ~Fonts() { PFontEngine::Instance()->SetScale(1, 0); }
    };
    for (int32_t type : RegisteredTypes())
        if (type != kAdderId && type != kSplitterId) Link(type, nullptr, nullptr);
    for (const int32_t offset : {2, 4}) {
        SCOPED_TRACE(offset);
        Fonts fonts(offset);
        Show();
        workspace->Relayout();
        const float width = std::floor(UIWorkspace::kDefaultModuleWidth * (12 + offset) / 12);
        EXPECT_FLOAT_EQ(workspace->ModuleWidth(), width);
        ExpectEveryBoxWhole("larger fonts");
        for (UIPartialProcessor* box : Boxes()) {
            SCOPED_TRACE(box->GetTitle().String());
            for (const auto& [row, control] : RowsOf(*box))
                if (auto* r = dynamic_cast<const UIMIDIParameter*>(control)) {
                    UILabelGroup* label = const_cast<UIMIDIParameter*>(r)->Label();
                    EXPECT_STREQ(label->ShownLabel(), label->Label()) << row;
                }
        }
        // The notches' ladder starts there too.
        Notches(1, -1);
        Notches(1, 1);
        EXPECT_FLOAT_EQ(workspace->ModuleWidth(), width);
        const std::vector<BoxPicture> first = Pictures(offset == 2 ? "font2" : "font4");
        // The narrowest zoom is as much wider: every control stays in its box there (at
        // 200 pixels Waveforms' column left its box with the fonts 2 pixels larger), and a
        // notch out from it changes nothing.
        const float narrowest = std::floor(UIWorkspace::kMinimumModuleWidth * (12 + offset) / 12);
        EXPECT_FLOAT_EQ(workspace->MinimumModuleWidth(), narrowest);
        ZoomTo(narrowest);
        ExpectEveryBoxWhole("narrowest zoom with larger fonts");
        Pictures(offset == 2 ? "font2-narrowest" : "font4-narrowest");
        Notches(1, -1);
        EXPECT_FLOAT_EQ(workspace->ModuleWidth(), narrowest);
        ZoomTo(width);
        ExpectSamePictures(first, Pictures(offset == 2 ? "font2-back" : "font4-back"));
        workspace->Clear();
        Root()->RemoveAllChildren(false, true);
    }
}

TEST_F(WorkspaceZoom, AWheelNotchTargetsFivePercentWithinTheLimits) {
    BuildChain();
    const PPoint over = Box(source)->Frame().Center();
    workspace->MouseWheel(over, 1, 0);
    EXPECT_FLOAT_EQ(workspace->TargetModuleWidth(), 336);
    EXPECT_TRUE(workspace->Animating());
    RunAnimations();
    EXPECT_FALSE(workspace->Animating());
    EXPECT_FLOAT_EQ(workspace->ModuleWidth(), 336);

    workspace->SetModuleWidth(320);
    workspace->MouseWheel(over, -1, 0);
    EXPECT_FLOAT_EQ(workspace->TargetModuleWidth(), 304);
    RunAnimations();

    // At the lower limit a notch out does nothing; near the upper one a notch in clamps.
    workspace->SetModuleWidth(200);
    workspace->MouseWheel(over, -1, 0);
    RunAnimations();
    EXPECT_FLOAT_EQ(workspace->TargetModuleWidth(), 200);
    workspace->MouseWheel(over, -1, 0);
    EXPECT_FALSE(workspace->Animating());
    workspace->SetModuleWidth(3990);
    workspace->MouseWheel(over, 1, 0);
    EXPECT_FLOAT_EQ(workspace->TargetModuleWidth(), 4000);
}

TEST_F(WorkspaceZoom, ThePointUnderTheMouseStaysOnItsModule) {
    BuildChain();
    const PRect before = Box(envelope)->Frame();
    const PPoint mouse(before.left + 100, before.top + 20);
    const PPoint relative((mouse.x - before.left) / 320, (mouse.y - before.top) / 320);
    for (int notch = 0; notch < 3; ++notch) workspace->MouseWheel(mouse, 1, 0);
    EXPECT_EQ(workspace->AnchorModule(), Box(envelope));
    int steps = 0;
    while (workspace->Animating() && steps < 200) {
        steps += RunAnimations(1);
        const PRect now = Box(envelope)->Frame();
        const float width = workspace->ModuleWidth();
        EXPECT_NEAR((mouse.x - now.left) / width, relative.x, 2.0f / width);
        EXPECT_NEAR((mouse.y - now.top) / width, relative.y, 2.0f / width);
    }
    EXPECT_GT(workspace->ModuleWidth(), 320);
    // 20 % of the way per step: a few dozen steps at most.
    EXPECT_LT(steps, 60);
}

TEST_F(WorkspaceZoom, ADoubleClickFillsTheWorkspaceWithAModuleAndASecondGoesBack) {
    BuildChain();
    UIPartialProcessor* box = Box(envelope);
    const PRect original = box->Frame();
    workspace->ZoomModule(box, original.Center());
    RunAnimations();
    PRect fitted = original;
    fitted.FitCenteredIn(workspace->Frame());
    const PRect zoomed = box->Frame();
    // 95 % of the fitted size, the aspect kept.
    EXPECT_NEAR(zoomed.Width(), fitted.Width() * 0.95f, fitted.Width() * 0.02f);
    EXPECT_NEAR(zoomed.Width() / zoomed.Height(), original.Width() / original.Height(), 0.05f);

    workspace->ZoomModule(box, zoomed.Center());
    RunAnimations();
    EXPECT_NEAR(workspace->ModuleWidth(), 320, 1);
    EXPECT_NEAR(box->Frame().left, original.left, 2);
    EXPECT_NEAR(box->Frame().top, original.top, 2);
}

TEST_F(WorkspaceZoom, TheDefaultLayoutCentresAtTheDefaultWidth) {
    BuildChain();
    workspace->MouseWheel(Box(source)->Frame().Center(), 1, 0);
    RunAnimations();
    workspace->ScrollBy(PPoint(-300, 120));
    workspace->CenterLayout();
    RunAnimations();
    EXPECT_FLOAT_EQ(workspace->ModuleWidth(), 320);
    const float x = std::floor((1200 - workspace->Root()->width) / 2);
    EXPECT_NEAR(workspace->ScrollOffset().x, x, 0.5f);
    EXPECT_NEAR(workspace->ScrollOffset().y, 0, 0.5f);
}

// "Center layout when: Adding module": a module added at the bottom of a chain taller than
// the workspace comes into view whole, and the layout stays centred across.
TEST_F(WorkspaceZoom, AModuleAddedWithCentringOnComesIntoViewWhole) {
    PartialProcessor* last = Link(kWaveforms, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) last = Link(kEnvelope, last, nullptr);
    Show();
    editor.settings.autoCenter = UIWorkspace::kCenterOnAdd;
    for (int added = 0; added < 3; ++added) {
        SCOPED_TRACE(added);
        UIPartialProcessor* box =
            workspace->InsertProcessor(Make(kEnvelope), last, nullptr, nullptr);
        ASSERT_NE(box, nullptr);
        last = box->processor;
        RunAnimations();
        const PRect view = workspace->Frame();
        const PRect shown = box->Shown()->Frame();
        EXPECT_GE(shown.top, view.top) << shown.top;
        EXPECT_LE(shown.bottom, view.bottom) << shown.bottom << " below " << view.bottom;
        EXPECT_GE(shown.left, view.left);
        EXPECT_LE(shown.right, view.right);
    }
    ASSERT_TRUE(headless->Draw());
    EXPECT_TRUE(SavePicture(*headless->Bitmap(), "WorkspaceModuleAddedAtTheBottom"));
}

// A small module added beside a column taller than the workspace is in view where the
// layout puts it: the layout keeps its top (moved by the column's height, as the row gives it
// to each of its members, the top went 8 pixels up).
TEST_F(WorkspaceZoom, AModuleAddedBesideATallColumnLeavesTheLayoutsTop) {
    PartialProcessor* last = Link(kWaveforms, nullptr, nullptr);
    for (int i = 0; i < 6; ++i) last = Link(kEnvelope, last, nullptr);
    Show();
    editor.settings.autoCenter = UIWorkspace::kCenterOnAdd;
    ASSERT_GT(Box(last)->Frame().bottom, workspace->Frame().bottom);
    UIPartialProcessor* noise = workspace->AddSource(Make(kNoiseId), nullptr);
    ASSERT_NE(noise, nullptr);
    RunAnimations();
    EXPECT_FLOAT_EQ(workspace->ScrollOffset().y, 0);
    EXPECT_FLOAT_EQ(noise->Frame().top, workspace->Frame().top + 16);
    EXPECT_LE(noise->Frame().bottom, workspace->Frame().bottom);
}

// A sound shown anew and centred, as a generated one is, keeps the zoom the user chose, the
// default one and a zoomed-out one, however tall its layout (fitted into the workspace, a
// generated sound opened at the narrowest width, its boxes' names cut).
TEST_F(WorkspaceZoom, ASoundShownAnewAndCentredKeepsTheZoom) {
    PartialProcessor* last = Link(kWaveforms, nullptr, nullptr);
    for (int i = 0; i < 6; ++i) last = Link(kEnvelope, last, nullptr);
    Show();
    for (const int notches : {0, 3}) {
        SCOPED_TRACE(notches);
        for (int i = 0; i < notches; ++i) {
            workspace->MouseWheel(Box(last)->Frame().Center(), -1, 0);
            RunAnimations();
        }
        const float width = workspace->ModuleWidth();
        EXPECT_FLOAT_EQ(width, notches == 0 ? 320 : 275);
        workspace->Clear();
        workspace->SetSound(rig.sound);
        workspace->RecenterLayout();
        RunAnimations();
        EXPECT_FLOAT_EQ(workspace->ModuleWidth(), width);
        EXPECT_NEAR(workspace->ScrollOffset().x, std::floor((1200 - workspace->Root()->width) / 2),
                    0.5f);
        EXPECT_FLOAT_EQ(Box(last)->Frame().Width(), width);
    }
}

// Every edit that centres the layout again ("Center layout when:" all on) keeps a
// zoomed-out workspace zoomed out: a module of each type inserted, a connection made and
// cut, a module removed.
TEST_F(WorkspaceZoom, EditsThatCentreTheLayoutKeepTheZoom) {
    BuildChain();
    editor.settings.autoCenter = 31;
    for (int i = 0; i < 2; ++i) {
        workspace->MouseWheel(Box(source)->Frame().Center(), -1, 0);
        RunAnimations();
    }
    ASSERT_FLOAT_EQ(workspace->ModuleWidth(), 289);
    auto expectKept = [this](const std::string& edit) {
        RunAnimations();
        EXPECT_FLOAT_EQ(workspace->ModuleWidth(), 289) << edit;
        for (UIPartialProcessor* box : workspace->Modules()) {
            if (box->iconImage == nullptr) {
                EXPECT_FLOAT_EQ(box->Frame().Width(), 289) << edit;
            }
        }
    };
    for (int32_t type : RegisteredTypes()) {
        if (type == kAdderId || type == kSplitterId) continue;
        UIPartialProcessor* box =
            workspace->InsertProcessor(Make(type), envelope, nullptr, nullptr);
        ASSERT_NE(box, nullptr) << type;
        expectKept("inserting type " + std::to_string(type));
        RemoveAsTheLooperDoes(box, envelope);
        expectKept("removing type " + std::to_string(type));
    }
    UIPartialProcessor* adder = workspace->AddSource(Make(kAdderId), nullptr);
    ASSERT_NE(adder, nullptr);
    expectKept("adding an Adder");
    workspace->ConnectJunction(adder, true, Box(envelope));
    expectKept("connecting");
    workspace->Disconnect(Box(envelope), adder);
    expectKept("disconnecting");
}

// Notches 0.4 s apart, each while the last one's zoom still eases: each moves one rung, and
// as many back come back to the width and the place they left, from the wheel over a module
// and from the zoom icons alike.
TEST_F(WorkspaceZoom, NotchesDuringAZoomMoveARungEach) {
    BuildChain();
    const PPoint over = Box(source)->Frame().Center();
    const PPoint in = workspace->ZoomInIconRect().Center(),
                 out = workspace->ZoomOutIconRect().Center();
    const int apart = static_cast<int>(400000 / UIWindowBase::kAnimationPeriod);
    struct Way {
        const char* name;
        std::function<void(bool in)> notch;
    };
    const Way ways[] = {
        {"wheel", [&](bool zoomIn) { workspace->MouseWheel(over, zoomIn ? 1 : -1, 0); }},
        {"icons",
         [&](bool zoomIn) {
             ScriptPointer({});
             headless->SetButtons(1);
             workspace->MouseDown(zoomIn ? in : out, 1, 1, 0);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const PRect start = Box(source)->Frame();
        const float widths[] = {304, 289, 275, 262, 249};
        for (float width : widths) {
            way.notch(false);
            EXPECT_FLOAT_EQ(workspace->TargetModuleWidth(), width);
            RunAnimations(apart);
            EXPECT_TRUE(workspace->Animating()) << "the notches come while the zoom eases";
        }
        for (int i = 0; i < 5; ++i) {
            way.notch(true);
            RunAnimations(apart);
        }
        RunAnimations();
        EXPECT_FLOAT_EQ(workspace->ModuleWidth(), 320);
        EXPECT_EQ(Box(source)->Frame(), start);
    }
}

// A click on a zoom icon is one notch, also when its release is seen late (the window busy
// drawing a zoom).
TEST_F(WorkspaceZoom, AClickOnAZoomIconIsOneNotch) {
    BuildChain();
    const PPoint icon = workspace->ZoomInIconRect().Center();
    headless->SetPointer(icon);
    for (const int held : {0, 1, 5, 19}) {
        SCOPED_TRACE(held);
        workspace->SetModuleWidth(320);
        std::deque<PointerStep> script(static_cast<size_t>(held), PointerStep{icon, 1});
        ScriptPointer(script);
        headless->SetButtons(1);
        workspace->MouseDown(icon, 1, 1, 0);
        EXPECT_EQ(pauses_, held + 1);
        EXPECT_FLOAT_EQ(workspace->TargetModuleWidth(), 336);
        RunAnimations();
    }
}

// Held 0.6 s: the press's notch, and one at every 20 ms pause from 0.4 s on.
TEST_F(WorkspaceZoom, AHeldZoomIconRepeatsEveryTwentyMilliseconds) {
    BuildChain();
    const PPoint icon = workspace->ZoomInIconRect().Center();
    headless->SetPointer(icon);
    ScriptPointer(std::deque<PointerStep>(29, PointerStep{icon, 1}));
    headless->SetButtons(1);
    const int64_t start = Now();
    workspace->MouseDown(icon, 1, 1, 0);
    EXPECT_EQ(pauses_, 30);
    EXPECT_EQ(Now() - start, 30 * 20000);
    float expected = 320;
    for (int notch = 0; notch < 1 + 10; ++notch) expected += std::floor(expected * 0.05f);
    EXPECT_FLOAT_EQ(workspace->TargetModuleWidth(), expected);
}

// From a fresh start, centred as the program shows a sound and placed at the margin, a zoom
// round trip puts every box back exactly where it was, the first included (the rebuild
// placed the layout two pixels left of where every zoom step did).
TEST_F(WorkspaceZoom, ARoundTripFromAFreshStartIsExactToThePixel) {
    for (const int32_t centring : {31, 0}) {
        SCOPED_TRACE(centring);
        editor.settings.autoCenter = centring;
        if (source == nullptr) {
            source = Link(kWaveforms, nullptr, nullptr);
            envelope = Link(kEnvelope, source, nullptr);
            Link(kWaveforms, nullptr, nullptr);
        }
        Show();
        std::vector<PRect> first;
        for (UIPartialProcessor* box : workspace->Modules()) first.push_back(box->Frame());
        const PPoint out = workspace->ZoomOutIconRect().Center();
        const PPoint in = workspace->ZoomInIconRect().Center();
        for (const PPoint icon : {out, out, out, out, out, in, in, in, in, in}) {
            ScriptPointer({});
            headless->SetButtons(1);
            workspace->MouseDown(icon, 1, 1, 0);
            RunAnimations();
        }
        std::vector<PRect> back;
        for (UIPartialProcessor* box : workspace->Modules()) back.push_back(box->Frame());
        EXPECT_EQ(back, first);
        workspace->Clear();
        Root()->RemoveAllChildren(false, true);
    }
}

TEST_F(WorkspaceZoom, DraggingTheWorkspaceMovesBoxesLinesAndPorts) {
    BuildChain();
    const PRect before = Box(source)->Frame();
    const PPoint port = workspace->Junctions().front().centre;
    const PPoint empty(1100, 700);
    headless->SetPointer(empty);
    headless->SetButtons(1);
    ScriptPointer({{empty + PPoint(10, 5), 1}, {empty + PPoint(30, 20), 1}});
    const PPoint scrolled = workspace->ScrollOffset();
    workspace->MouseDown(empty, 1, 1, 0);
    EXPECT_EQ(workspace->ScrollOffset(), scrolled + PPoint(30, 20));
    EXPECT_EQ(Box(source)->Frame().LeftTop(), before.LeftTop() + PPoint(30, 20));
    EXPECT_EQ(workspace->Junctions().front().centre, port + PPoint(30, 20));
    EXPECT_EQ(headless->CursorKind(), 0);
}

TEST_F(WorkspaceZoom, TheDisplayScaleSizesTheModulesAndGaps) {
    headless->SetScale(2);
    UIWorkspace scaled(nullptr, &editor);
    EXPECT_FLOAT_EQ(scaled.ModuleWidth(), 640);
    UIWorkspace plain(nullptr, nullptr);
    EXPECT_FLOAT_EQ(plain.ModuleWidth(), 320);
}

}  // namespace
