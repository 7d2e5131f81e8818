// What the workspace draws, as a person sees it (pictures with VORL_PICTURE_DIR set): a
// diamond graph with its lines in the connection colour and the lane of the splitter's
// direct wire; a module's placeholder while it is in its own window; a red port with its
// bubble; the hints of an empty sound.

#include <chrono>
#include <thread>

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

}  // namespace
