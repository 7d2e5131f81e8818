// What the workspace draws, as a person sees it (pictures with VORL_PICTURE_DIR set): a
// diamond graph with its lines in the connection colour and the lane of the splitter's
// direct wire; a module's placeholder while it is in its own window; a red port with its
// bubble; the hints of an empty sound.

#include <chrono>
#include <thread>
#include <vector>

#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/ProcessorTypes.h"
#include "tests/editor/workspace/WorkspaceRig.h"
#include "tests/support/ui/SavePicture.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/UIButton.h"

namespace {

class WorkspacePictures : public WorkspaceTest {
protected:
    // The hints' dice is an icon in the text, drawn as the program draws it.
    void SetUp() override {
        WorkspaceTest::SetUp();
        InstallIconsInTextLayouts();
    }
    void TearDown() override {
        SetTextLayoutIconSource(nullptr);
        WorkspaceTest::TearDown();
    }
    void Picture(const char* name) {
        Redraw(0xff000000);
        SavePicture(*headless->Bitmap(), name);
    }
};

TEST_F(WorkspacePictures, ADiamondDrawsItsLinesAndTheBypassLane) {
    PartialProcessor* w = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* splitter = Link(kSplitterId, w, nullptr);
    PartialProcessor* filter = Link(kFilterId, splitter, nullptr);
    PartialProcessor* tremolo = Link(kTremoloId, splitter, nullptr);
    PartialProcessor* adder = Link(kAdderId, filter, nullptr);
    rig.sound->Connect(adder, tremolo);
    rig.sound->Connect(adder, splitter);
    Link(kEnvelope, adder, nullptr);
    editor.settings.autoCenter = UIWorkspace::kCenterOnLoad;
    Show();
    workspace->SetModuleWidth(240);
    workspace->Relayout();
    // The source stacks its lines at this width and is tall: the diamond below it in view.
    workspace->ScrollBy(PPoint(0, 40 - Box(splitter)->Frame().top));
    Picture("workspace-diamond");
    const uint32_t line = ResolveColor(0x060000);
    // The middle piece of the bypass runs down the lane among the branches.
    int lanes = 0;
    for (const LineSegment& s : workspace->Segments()) {
        if (s.from != Box(splitter) || s.to != Box(adder)) continue;
        if (s.start.x == s.end.x && s.start.y != s.end.y) {
            ++lanes;
            // Anti-aliased: within a step of the colour on every channel.
            const uint32_t drawn = Pixel(s.start.x, (s.start.y + s.end.y) / 2);
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(static_cast<int>((drawn >> shift) & 0xFF),
                            static_cast<int>((line >> shift) & 0xFF), 2);
        }
    }
    EXPECT_GE(lanes, 1);
}

TEST_F(WorkspacePictures, APlaceholderARedPortWithItsBubbleAndTheHints) {
    PartialProcessor* w = Link(kWaveforms, nullptr, nullptr);
    PartialProcessor* envelope = Link(kEnvelope, w, nullptr);
    PartialProcessor* filter = Link(kFilterId, nullptr, nullptr);
    Show();
    workspace->SetModuleWindowMaker([](PRect frame, const char*) -> UIWindowBase* {
        auto* window = new HeadlessWindow(static_cast<int32_t>(frame.Width()),
                                          static_cast<int32_t>(frame.Height()), 0, "module");
        window->SetAnimationThreadEnabled(false);
        return window;
    });
    Box(envelope)->ownWindowButton->Click(1);
    ASSERT_TRUE(Box(envelope)->ownWindow);
    const Junction* red = nullptr;
    for (const Junction& j : workspace->Junctions())
        if (j.box == Box(filter) && j.isInput) red = &j;
    ASSERT_NE(red, nullptr);
    const PPoint port = red->centre;
    workspace->MouseMoved(port, UI_TRANSIT_INSIDE, nullptr);
    EXPECT_EQ(headless->CountLayers(), 1);
    Picture("workspace-placeholder-bubble");
    workspace->MouseMoved(PPoint(5, 700), UI_TRANSIT_INSIDE, nullptr);
    Redraw();
    EXPECT_EQ(Pixel(port.x, port.y - 4), 0xFFFF4040u);

    UIWindowWatcher module(Box(envelope)->Window());
    workspace->Clear();
    workspace->SetSound(nullptr);
    Picture("workspace-hints");
    EXPECT_NE(workspace->Hints(), nullptr);
    for (int i = 0; i < 500 && module.Alive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Every type's box in the workspace at the module width it starts with: the box is that
// wide and holds each of its generated controls whole (nothing beyond its edges, nothing
// squeezed to nothing). Picture "workspace-every-type".
TEST_F(WorkspacePictures, EveryTypesBoxHoldsItsControlsAtTheFirstModuleWidth) {
    std::vector<int32_t> effects;
    for (int32_t type = 1; type <= kHighestProcessorType; ++type) {
        const ProcessorTypeInfo* info = FindProcessorType(type);
        if (info == nullptr || info->factory == nullptr) continue;
        if (info->processorClass == kProcessorSource) {
            Link(type, nullptr, nullptr);
        } else if (info->processorClass == kProcessorEffect) {
            effects.push_back(type);
        }
    }
    PartialProcessor* at = Link(kWaveforms, nullptr, nullptr);
    for (int32_t type : effects) at = Link(type, at, nullptr);
    Show();
    workspace->Relayout();
    ASSERT_EQ(workspace->ModuleWidth(), UIWorkspace::kDefaultModuleWidth);
    int32_t boxes = 0;
    for (UIPartialProcessor* box : workspace->Modules()) {
        if (box->iconImage != nullptr || box->processor == nullptr) continue;
        SCOPED_TRACE(box->GetTitle().String());
        ++boxes;
        const PRect frame = box->Frame();
        EXPECT_FLOAT_EQ(frame.Width(), UIWorkspace::kDefaultModuleWidth);
        auto inside = [&](const UIElement& control, const char* row) {
            const PRect f = control.Frame();
            EXPECT_TRUE(f.left >= frame.left - 0.5f && f.right <= frame.right + 0.5f &&
                        f.top >= frame.top - 0.5f && f.bottom <= frame.bottom + 0.5f &&
                        f.Width() > 0 && f.Height() > 0)
                << row;
        };
        const ProcessorLayout* layout = box->processor->Layout();
        for (const SettingDescription& s : layout->settings)
            if (UIElement* control = box->ControlOf(s.name)) inside(*control, s.name);
        for (const ParameterDescription& p : layout->parameters)
            if (auto* row = dynamic_cast<UIMIDIParameter*>(box->ControlOf(p.name))) {
                inside(*row->Slider(), p.name);
                EXPECT_GT(row->Slider()->Frame().Width(), 2 * row->Slider()->Frame().Height())
                    << p.name;
            }
    }
    EXPECT_EQ(boxes, 34) << "every type but the Adder and the Splitter, and the effects' source";
    Picture("workspace-every-type");
}

}  // namespace
