// The partial viewer: frames from a sound rendering on its own thread, the axis mappings,
// the amplitude scale, drawing from the last completed snapshot while the next is being
// filled, and the worker's end when the viewer closes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/viewer/UIPartialViewer.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "synth/partials/PartialList.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "tests/synth/PartialsTestSets.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 480;
constexpr uint32_t kBackground = 0xFF2E2E2E;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kStep = std::chrono::milliseconds(1);

// A sound at 48 kHz with waveforms and a scope, and a viewer of the scope on a window.
class PartialViewerTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        BuildSharedTables();
        manager_ = std::make_unique<SoundManager>(1);
        manager_->SetSampleRate(kRate);
        sound_ = manager_->CreateTestSound(-1, 0);
        scope_ = new PartialScope();
        auto* queue = new ProcessorQueue();
        queue->InsertProcessor(new SimpleWaveforms(), nullptr);
        queue->InsertProcessor(scope_, nullptr);
        sound_->AddQueue(queue);
        Window(620, 140);
        viewer_ = Place(new UIPartialViewer(scope_), PRect(0, 0, 400, 100));
    }
    void TearDown() override {
        StopRendering();
        CloseViewer();
        WidgetTest::TearDown();
        manager_.reset();
    }
    void CloseViewer() {
        if (viewer_ == nullptr) return;
        Root()->RemoveChild(viewer_, false);  // deletes it
        viewer_ = nullptr;
    }
    // Draws the viewer alone into a bitmap wider than it, so that lines drawn outside its
    // frame would show.
    void Draw() {
        buffer_ = std::make_unique<PBufferWindow>(PRect(0, 0, 620, 140), 4);
        for (int32_t i = 0; i < 620 * 140; ++i) buffer_->Pixels()[i] = 0xFF000000;
        viewer_->Render(buffer_.get());
    }
    uint32_t At(int32_t x, int32_t y) const { return buffer_->GetPixelAt(x, y); }
    // The rows from the bottom of the viewer up that the column's line covers.
    int32_t LineHeight(int32_t x, uint32_t colour) const {
        const auto bottom = static_cast<int32_t>(viewer_->Frame().bottom);
        int32_t h = 0;
        while (h < bottom && At(x, bottom - 1 - h) == colour) ++h;
        return h;
    }
    // Columns anywhere in the bitmap holding the colour.
    std::vector<int32_t> ColumnsOf(uint32_t colour) const {
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < 620; ++x) {
            for (int32_t y = 0; y < 140; ++y) {
                if (At(x, y) == colour) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    // Hands the waiting worker one snapshot: each voice's partials (Hz, amplitude), fed as
    // the render thread would, and waits until the viewer holds it.
    void Deliver(std::vector<std::initializer_list<TestPartial>> voices) {
        const int64_t before = viewer_->FramesReceived();
        ASSERT_TRUE(WaitUntil([this] { return scope_->IsCapturing(); }, kPatience, kStep));
        std::vector<std::unique_ptr<Partials>> sets;
        std::vector<std::unique_ptr<PartialList>> lists;
        for (const auto& partials : voices) {
            sets.push_back(std::make_unique<Partials>());
            FillSet(*sets.back(), partials);
            sets.back()->frequencyScale = 1.0f;
            lists.push_back(std::make_unique<PartialList>(false));
            lists.back()->sets.AddItem(sets.back().get());
        }
        // The first block notes the voices, the second records them, the third completes.
        for (int32_t block = 0; block < 3; ++block) {
            for (size_t v = 0; v < lists.size(); ++v) {
                PartialList* out = nullptr;
                scope_->Process(context_, static_cast<int32_t>(v), 0, 64, lists[v].get(), &out);
            }
        }
        ASSERT_TRUE(
            WaitUntil([&] { return viewer_->FramesReceived() > before; }, kPatience, kStep));
    }
    // Starts the worker and hands it the snapshot; the next Draw shows it.
    void Show(std::vector<std::initializer_list<TestPartial>> voices) {
        Draw();
        Deliver(std::move(voices));
        Draw();
    }

    void StartRendering() {
        render_ = std::thread([this] {
            std::vector<float> out(2 * kBlock);
            for (uint64_t position = 0; !stopRender_.load(); position += kBlock) {
                manager_->RenderBlock(position, kBlock, out.data());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void StopRendering() {
        stopRender_.store(true);
        if (render_.joinable()) render_.join();
    }

    std::unique_ptr<SoundManager> manager_;
    Sound* sound_ = nullptr;
    PartialScope* scope_ = nullptr;
    UIPartialViewer* viewer_ = nullptr;
    std::unique_ptr<PBufferWindow> buffer_;
    VoiceContext context_;
    std::thread render_;
    std::atomic<bool> stopRender_{false};
};

TEST_F(PartialViewerTest, FramesArriveWhileAChordPlays) {
    StartRendering();
    for (uint8_t note : {48, 52, 55}) manager_->NoteOn(0, 0, note, 0.8f);
    // The worker asks for the next snapshot only after a draw: draw as a window would.
    ASSERT_TRUE(WaitUntil(
        [this] {
            Draw();
            return viewer_->FramesReceived() >= 3 && viewer_->FramePointCount() > 0;
        },
        kPatience, kStep));
    Draw();
    SavePicture(*buffer_, "partial_viewer_chord");
    // Three voices, three colours of the palette.
    int32_t colours = 0;
    for (uint32_t colour : UIPartialViewer::kVoiceColors) {
        if (!ColumnsOf(colour).empty()) ++colours;
    }
    EXPECT_EQ(colours, 3);
    EXPECT_EQ(viewer_->GetValueMaximum(), kRate / 2);
}

TEST_F(PartialViewerTest, ASilentFrameDrawsOnePixelLines) {
    Show({{{1000, 0}, {2000, 0}}});
    EXPECT_EQ(viewer_->AmplitudeScale(), UIPartialViewer::kMaxAmplitudeScale);
    const uint32_t green = UIPartialViewer::kVoiceColors[0];
    const std::vector<int32_t> columns = ColumnsOf(green);
    ASSERT_EQ(columns.size(), 2u);
    for (int32_t x : columns) EXPECT_EQ(LineHeight(x, green), 1) << x;
}

TEST_F(PartialViewerTest, LinesStandWhereTheRulerPutsTheirFrequencies) {
    const uint32_t green = UIPartialViewer::kVoiceColors[0];
    struct Case {
        const char* name;
        FrequencyScaleKind kind;
        float maximum;  // 0: the viewer's own, half the rate
        float frequency;
        int32_t column;  // -1: not drawn
    } cases[] = {
        {"linear, half the axis", FS_LINEAR, 0, 12000, 200},
        {"log10 over 0-22050 Hz", FS_LOG10, 22050, 100,
         static_cast<int32_t>(std::floor(400 * std::log10(100.0) / std::log10(22050.0) + 0.5))},
        {"log2 over 0-22050 Hz", FS_LOG2_HZ, 22050, 100,
         static_cast<int32_t>(std::floor(400 * std::log2(100.0) / std::log2(22050.0) + 0.5))},
        {"above half the rate", FS_LINEAR, 0, 30000, -1},
        {"below the lowest log value", FS_LOG10, 22050, 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_->SetPartialScope(scope_);
        if (c.maximum > 0) viewer_->SetValueRange(0, c.maximum);
        viewer_->SetScaleKind(c.kind);
        Show({{{c.frequency, 1}}});
        const std::vector<int32_t> columns = ColumnsOf(green);
        if (c.column < 0) {
            EXPECT_TRUE(columns.empty());
        } else {
            ASSERT_EQ(columns.size(), 1u);
            EXPECT_EQ(columns[0], c.column);
        }
    }
}

TEST_F(PartialViewerTest, TheAmplitudeScaleFollowsTheLoudestPartialAndTheHeight) {
    const uint32_t green = UIPartialViewer::kVoiceColors[0];
    Show({{{6000, 0.5f}, {12000, 0.25f}}});
    // The loudest partial fills the height less two rows.
    EXPECT_EQ(LineHeight(100, green), 98);
    EXPECT_EQ(LineHeight(200, green), 49);
    // Louder partials shrink the scale at once; softer ones leave it.
    Show({{{6000, 1.0f}}});
    EXPECT_EQ(LineHeight(100, green), 98);
    Show({{{6000, 0.5f}}});
    EXPECT_EQ(LineHeight(100, green), 49);
    // A new height computes it afresh.
    viewer_->SetFrame(PRect(0, 0, 400, 120));
    Draw();
    EXPECT_EQ(LineHeight(100, green), 118);
}

TEST_F(PartialViewerTest, VoicesTakeThePaletteInTurnAndANaNEndsTheFrame) {
    Show({{{1200, 1}},
          {{2400, 1}},
          {{3600, 1}},
          {{4800, 1}},
          {{6000, 1}},
          {{7200, 1}},
          {{8400, 1}},
          {{9600, 1}}});
    for (int32_t v = 0; v < 8; ++v) {
        const int32_t x = 20 * (v + 1);
        EXPECT_EQ(At(x, 99), UIPartialViewer::kVoiceColors[v % 7]) << "voice " << v;
    }
    Show({{{1200, 1}, {2400, kNaN}, {3600, 1}}});
    EXPECT_EQ(At(20, 99), UIPartialViewer::kVoiceColors[0]);
    EXPECT_EQ(At(40, 99), kBackground);
    EXPECT_EQ(At(60, 99), kBackground) << "nothing after the record that is not a number";
}

TEST_F(PartialViewerTest, TheAmplitudeScaleShowsFromSixtyPixels) {
    for (const float height : {59.0f, 60.0f}) {
        viewer_->SetFrame(PRect(0, 0, 400, height));
        Draw();
        bool marked = false;
        for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
            for (int32_t x = 0; x < 8; ++x) marked = marked || At(x, y) != kBackground;
        }
        EXPECT_EQ(marked, height >= 60) << height;
    }
}

TEST_F(PartialViewerTest, AmplitudeLabelsStandClearOfTheLines) {
    const uint32_t green = UIPartialViewer::kVoiceColors[0];
    // Two full-height lines: at column 5, through the labels, and at column 200, clear of them.
    Show({{{300, 1}, {12000, 1}}});
    SavePicture(*buffer_, "partial_viewer_labels_over_lines");
    EXPECT_EQ(LineHeight(200, green), 98);
    int32_t greenRows = 0;
    for (int32_t y = 0; y < 100; ++y) greenRows += At(5, y) == green ? 1 : 0;
    EXPECT_LT(greenRows, 98) << "the line gives way to the labels it crosses";
    EXPECT_GT(greenRows, 40) << "and shows between them";
    EXPECT_LT(LineHeight(5, green), 20) << "the lowest label stops it from below";
}

// A redraw for another reason (exposure, layout) may come while the render thread fills
// the next snapshot: it shows the last completed one, not the records written so far.
TEST_F(PartialViewerTest, ARedrawDuringACaptureShowsTheLastCompletedFrame) {
    const uint32_t green = UIPartialViewer::kVoiceColors[0];
    Show({{{6000, 1}, {12000, 1}}});
    ASSERT_EQ(ColumnsOf(green), (std::vector<int32_t>{100, 200}));
    // The next request: the render thread records one voice of the new block and stops.
    ASSERT_TRUE(WaitUntil([this] { return scope_->IsCapturing(); }, kPatience, kStep));
    Partials set;
    FillSet(set, {{18000, 1}});
    set.frequencyScale = 1.0f;
    PartialList list(false);
    list.sets.AddItem(&set);
    PartialList* out = nullptr;
    scope_->Process(context_, 0, 0, 64, &list, &out);  // notes the voice
    scope_->Process(context_, 0, 0, 64, &list, &out);  // records it
    ASSERT_EQ(scope_->Points().Count(), 1);
    Draw();
    EXPECT_EQ(ColumnsOf(green), (std::vector<int32_t>{100, 200}));
    scope_->Process(context_, 0, 0, 64, &list, &out);  // completes
    ASSERT_TRUE(WaitUntil([this] { return viewer_->FramePointCount() == 1; }, kPatience, kStep));
    Draw();
    EXPECT_EQ(ColumnsOf(green), (std::vector<int32_t>{300}));
}

// The worker's redraw covers the area the viewer last drew, in the window it drew in: it reads
// neither the element's frame nor its window, which the window's threads change under the
// window lock the worker never takes.
TEST_F(PartialViewerTest, TheWorkerRedrawsTheAreaLastDrawn) {
    HeadlessWindow& window = static_cast<HeadlessWindow&>(*Root()->Window());
    Draw();  // starts the worker
    ASSERT_TRUE(window.LockWindow());
    viewer_->SetFrame(PRect(100, 20, 300, 80));  // moved by a layout, not drawn there yet
    window.ClearDirtyRects();
    window.UnlockWindow();
    Deliver({{{6000, 1}}});
    ASSERT_TRUE(WaitUntil([&] { return !window.DirtyRects().empty(); }, kPatience, kStep));
    EXPECT_EQ(window.DirtyRects(), std::vector<PRect>{PRect(0, 0, 400, 100)});

    // Drawn at its new place, the next snapshot redraws that.
    Draw();
    window.ClearDirtyRects();
    Deliver({{{12000, 1}}});
    ASSERT_TRUE(WaitUntil([&] { return !window.DirtyRects().empty(); }, kPatience, kStep));
    EXPECT_EQ(window.DirtyRects(), std::vector<PRect>{PRect(100, 20, 300, 80)});
}

// What the render thread does for a waiting viewer: recording and completing a snapshot
// of 16 voices allocates nothing, and the points stay in their storage.
TEST_F(PartialViewerTest, CapturingForTheViewerAllocatesNothingOnTheRenderThread) {
    constexpr int32_t kVoices = 16;
    std::vector<Partials> sets(kVoices);
    std::vector<std::unique_ptr<PartialList>> lists;
    for (int32_t v = 0; v < kVoices; ++v) {
        sets[v].Clear();
        for (int32_t j = 0; j < 100; ++j) {
            sets[v].AddPartial(100.0f * static_cast<float>(v * 100 + j + 1), 0.5f, 0);
        }
        for (int32_t j = 0; j < 100; ++j) {
            sets[v].FieldOf(j, Partials::kTargetFrequency) =
                sets[v].FieldOf(j, Partials::kFrequency);
            sets[v].FieldOf(j, Partials::kTargetAmplitude) = 0.5f;
        }
        sets[v].frequencyScale = 1.0f;
        lists.push_back(std::make_unique<PartialList>(false));
        lists.back()->sets.AddItem(&sets[v]);
    }
    Draw();
    ASSERT_TRUE(WaitUntil([this] { return scope_->IsCapturing(); }, kPatience, kStep));
    const ScopePoint* storage = scope_->Points().Data();
    {
        AllocationCounter counter;
        for (int32_t block = 0; block < 3; ++block) {
            for (int32_t v = 0; v < kVoices; ++v) {
                PartialList* out = nullptr;
                scope_->Process(context_, v, 0, 64, lists[v].get(), &out);
            }
        }
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_EQ(scope_->Points().Data(), storage);
    ASSERT_TRUE(WaitUntil([this] { return viewer_->FramesReceived() > 0; }, kPatience, kStep));
    EXPECT_EQ(viewer_->FramePointCount(), kVoices * 100);
}

TEST_F(PartialViewerTest, ClosingWhileTheWorkerWaitsEndsItAndFreesTheLink) {
    const int32_t workers = UIPartialViewer::LiveWorkers();
    const int32_t links = UIPartialViewer::LiveLinks();
    Draw();
    EXPECT_TRUE(viewer_->HasWorker());
    EXPECT_EQ(UIPartialViewer::LiveWorkers(), workers + 1);
    // Nothing plays: the worker waits for a snapshot that does not come.
    ASSERT_TRUE(WaitUntil([this] { return scope_->IsCapturing(); }, kPatience, kStep));
    CloseViewer();
    EXPECT_FALSE(scope_->IsCapturing());
    EXPECT_TRUE(
        WaitUntil([&] { return UIPartialViewer::LiveWorkers() == workers; }, kPatience, kStep));
    EXPECT_TRUE(WaitUntil([&] { return UIPartialViewer::LiveLinks() == links; }, kPatience, kStep));
}

TEST_F(PartialViewerTest, ClosingWhileNotesPlayEndsTheWorker) {
    const int32_t workers = UIPartialViewer::LiveWorkers();
    StartRendering();
    manager_->NoteOn(0, 0, 60, 0.8f);
    ASSERT_TRUE(WaitUntil(
        [this] {
            Draw();
            return viewer_->FramesReceived() >= 2;
        },
        kPatience, kStep));
    CloseViewer();
    EXPECT_TRUE(
        WaitUntil([&] { return UIPartialViewer::LiveWorkers() == workers; }, kPatience, kStep));
}

}  // namespace
