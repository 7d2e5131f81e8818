// Zooming and scrolling the workspace on a fake clock: a wheel notch sets the target width
// 5 % away within 200..4000 and the animation eases there keeping the point under the
// mouse on its module; a double click fills the workspace with a module and a second one
// goes back; the default layout centres; a held zoom icon repeats every 20 ms; dragging
// moves everything; the display scale sizes width and gaps.

#include "tests/editor/workspace/WorkspaceRig.h"
#include "tests/support/ui/SavePicture.h"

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

// A generated sound's layout larger than the workspace is shown smaller until it fits,
// never below the minimum width; one that fits keeps the default width.
TEST_F(WorkspaceZoom, TheCentredLayoutFitsTheWorkspaceDownToTheMinimumWidth) {
    PartialProcessor* last = Link(kWaveforms, nullptr, nullptr);
    last = Link(kEnvelope, last, nullptr);
    Show();
    for (int chain = 0; chain < 3; ++chain) {
        SCOPED_TRACE(chain);
        for (int i = 0; i < 2; ++i) last = Link(kEnvelope, last, nullptr);
        workspace->SetSound(rig.sound);
        workspace->CenterLayout(nullptr, true);
        RunAnimations();
        const float width = workspace->ModuleWidth();
        EXPECT_GE(width, UIWorkspace::kMinimumModuleWidth);
        EXPECT_LE(width, UIWorkspace::kDefaultModuleWidth);
        const PRect view = workspace->Frame();
        PRect all = Box(last)->Shown()->Frame();
        for (UIPartialProcessor* box : workspace->Modules()) all = all | box->Shown()->Frame();
        if (width > UIWorkspace::kMinimumModuleWidth) {
            EXPECT_LE(all.bottom, view.bottom) << "at width " << width;
            EXPECT_GE(all.top, view.top);
        }
    }
}

TEST_F(WorkspaceZoom, AHeldZoomIconRepeatsEveryTwentyMilliseconds) {
    BuildChain();
    const PPoint icon = workspace->ZoomInIconRect().Center();
    headless->SetPointer(icon);
    headless->SetButtons(1);
    ScriptPointer({{icon, 1}, {icon, 1}, {icon, 1}});
    const int64_t start = Now();
    workspace->MouseDown(icon, 1, 1, 0);
    // One notch at the press and one after each of three pauses, the last after release.
    EXPECT_EQ(pauses_, 4);
    EXPECT_EQ(Now() - start, 4 * 20000);
    EXPECT_GT(workspace->TargetModuleWidth(), 336);
}

TEST_F(WorkspaceZoom, DraggingTheWorkspaceMovesBoxesLinesAndPorts) {
    BuildChain();
    const PRect before = Box(source)->Frame();
    const PPoint port = workspace->Junctions().front().centre;
    const PPoint empty(1100, 700);
    headless->SetPointer(empty);
    headless->SetButtons(1);
    ScriptPointer({{empty + PPoint(10, 5), 1}, {empty + PPoint(30, 20), 1}});
    workspace->MouseDown(empty, 1, 1, 0);
    EXPECT_EQ(workspace->ScrollOffset(), PPoint(30, 20));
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
