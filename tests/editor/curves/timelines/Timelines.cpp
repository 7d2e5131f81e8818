// The keyframe timelines, each case over the curve-envelope, partial, noise and
// owner-managed timelines where they share the behaviour: deleting the first keyframe is refused,
// presses on two keyframes at one position, creating and deleting, drag limits, previews,
// hover read-outs, live and disabled states, drawing, and edits while the sound renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/timelines/GenericTimeline.h"
#include "editor/curves/timelines/NoiseTimeline.h"
#include "editor/curves/timelines/PartialTimeline.h"
#include "editor/curves/timelines/Timeline.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/editor/curves/ScriptedPointerTest.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/widgets/UIString.h"

namespace {

// Builds a keyframe strip in a headless window, with an editor above it for three of the four
// kinds, drives it with scripted presses and drags, and checks what strip, editor and stored array
// then hold. Show() makes the model for a kind and leaves model and widgets in the fixture's
// fields, which Press(), DragTo() and the readers such as Positions(), Tags() and Shown() use, so
// it comes first; two tests fill the fields by hand instead. The window's sleep function calls
// Step(), and during_ lets a test look in while the button is held. A keyframe's tag moves with
// it, so tags tell which keyframe ended up where after a drag or a sort.
constexpr int kShift = 1, kCtrl = 2;

// Selects which model and widgets Show() builds, and is the parameter of the two parameterised
// suites. kCurves keeps envelopes in a FreqEnvelopeArray; the other three keep whole Partials sets
// in a PartialBreakpointArray, which is why several helpers branch on kCurves alone.
enum Kind { kCurves, kPartials, kNoise, kOwnerManaged };

// The result ends up in the names of the parameterised tests, where gtest accepts only letters,
// digits and underscores, so a new kind needs a plain identifier here. kOwnerManaged takes the
// default branch, as would a kind without a case of its own.
const char* KindName(Kind kind) {
    switch (kind) {
        case kCurves:
            return "Timeline";
        case kPartials:
            return "PartialTimeline";
        case kNoise:
            return "NoiseTimeline";
        default:
            return "GenericTimeline";
    }
}

// The strip is 401 pixels wide: position p sits at x = 400 p.
const PRect kStrip(0, 120, 401, 136);
// The editor's place above the strip, with ten free pixels between them. The preview test for the
// noise strip compares a preview's frame with this rectangle.
const PRect kEditor(0, 10, 400, 110);
// Half way down the strip, which runs from 120 to 136, so that a press at this height is well
// inside it and only x decides what is hit.
constexpr float kY = 128;

// Whether any element of the tree shows the text.
bool Shows(const UIElement* element, const std::string& text) {
    // The null check comes before the comparison because comparing a std::string with a null char
    // pointer is undefined. The match is on the whole text, not a part of it.
    if (const auto* s = dynamic_cast<const UIString*>(element); s && s->Text() && text == s->Text())
        return true;
    for (int i = 0; i < element->CountChildren(); ++i)
        if (Shows(element->ChildAt(i), text)) return true;
    return false;
}

class TimelineTest : public ScriptedPointerTest {
protected:
    // The window and its widgets go first because they point into the models. array_ goes before
    // first_ because it holds a raw pointer to that set as its first item. module_ and noise_ are
    // null when a test did not make them or left them to a sound.
    void TearDown() override {
        WidgetTest::TearDown();
        if (module_ != nullptr) module_->Release();
        if (noise_ != nullptr) noise_->Release();
        array_.reset();
        first_.reset();
    }

    // A timeline of the kind with keyframes at the positions; keyframe i is tagged i + 1
    // (its curve's value, or its first partial's amplitude, in tenths).
    KeyframeTimeline* Show(Kind kind, std::vector<float> positions) {
        // Set before anything is filled, because Fill() chooses between partials and noise
        // sections by kind_, and Array() and Tags() pick their model by it.
        kind_ = kind;
        HeadlessWindow& w = Window(420, 160);
        w.SetSleepFunction([this](bigtime_t us) { Step(us); });
        w.SetHelpMode(1, 0, &status_);
        // What an earlier timeline of the test edited goes after its window did.
        if (module_ != nullptr) module_->Release();
        module_ = nullptr;
        if (noise_ != nullptr) noise_->Release();
        noise_ = nullptr;
        array_.reset();
        first_.reset();
        shown_ = -1;
        previewed_.clear();
        switch (kind) {
            case kCurves: {
                envelopes_ = std::make_unique<FreqEnvelopeArray>();
                for (size_t i = 0; i < positions.size(); ++i) {
                    FreqEnvelope e;
                    e.ResetToConstant(Tag(static_cast<int32_t>(i)));
                    e.position = positions[i];
                    envelopes_->InsertEnvelope(e, -1);
                }
                // The editor starts on envelope 0, so Shown() is 0 for curves from the start,
                // while no keyframe of the strip is selected yet and Selected() is -1.
                curveEditor_ = Place(
                    new UICurveEditor(&envelopes_->GetEnvelope(0)->curve, 0, 20, 0, 1), kEditor);
                curveEditor_->SetCurve(&envelopes_->GetEnvelope(0)->curve, envelopes_.get());
                timeline_ = Place(new Timeline(envelopes_.get(), curveEditor_), kStrip);
                break;
            }
            case kPartials: {
                module_ = new SourcePartials();
                // Keyframe 0 is the module's own set and the rest are appended to the timeline's
                // list, so the loop starts at 1. After ReanalyzeBreakpoints() the tests read the
                // list with the own set in front: for four positions, ItemAt(2) is the third
                // keyframe although three sets were added.
                module_->ownPartials.Clear();
                Fill(module_->ownPartials, positions, 0);
                for (size_t i = 1; i < positions.size(); ++i) {
                    auto* p = new Partials();
                    Fill(*p, positions, static_cast<int32_t>(i));
                    module_->Timeline().breakpoints.AddItem(p);
                }
                module_->ReanalyzeBreakpoints(true);
                partialEditor_ = Place(new UIPartialEditor(), kEditor);
                partialEditor_->SetModule(ModuleHandle(module_, nullptr), true);
                timeline_ = Place(new PartialTimeline(partialEditor_), kStrip);
                break;
            }
            case kNoise: {
                noise_ = new NoisePartials();
                // Without this the module's Timeline() is null, as the test of a strip without a
                // timeline checks, and adding the further sets below would go through a null
                // pointer.
                noise_->SetTimelineEnabled(true);
                Fill(noise_->ownPartials, positions, 0);
                for (size_t i = 1; i < positions.size(); ++i) {
                    auto* p = new Partials();
                    Fill(*p, positions, static_cast<int32_t>(i));
                    noise_->Timeline()->breakpoints.AddItem(p);
                }
                noise_->ReanalyzeBreakpoints(true);
                noiseEditor_ = Place(new UINoiseEditor(), kEditor);
                noiseEditor_->SetModule(ModuleHandle(noise_, nullptr), true);
                timeline_ = Place(new NoiseTimeline(noiseEditor_), kStrip);
                break;
            }
            case kOwnerManaged: {
                first_ = std::make_unique<Partials>();
                array_ = std::make_unique<PartialBreakpointArray>();
                Fill(*first_, positions, 0);
                // The fixture owns this first set through first_, and the array just points to it.
                // The sets added after it come from new and are deleted by onRemove when their
                // keyframe is removed.
                array_->breakpoints.AddItem(first_.get());
                for (size_t i = 1; i < positions.size(); ++i) {
                    auto* p = new Partials();
                    Fill(*p, positions, static_cast<int32_t>(i));
                    array_->breakpoints.AddItem(p);
                }
                array_->AnalyzeBreakpoints();
                auto* t = Place(new GenericTimeline(array_.get()), kStrip);
                // GenericTimeline leaves the reactions to its owner, so these callbacks play that
                // part: onSelect records the index that Shown() returns for this kind, as there is
                // no editor to ask.
                t->onSelect = [this](int32_t k) { shown_ = k; };
                t->onInsert = [this](float x, bool copy) {
                    return array_->InsertBreakpointAt(x, copy, true);
                };
                // Takes the set out of the list and deletes it. This must not be reached for index
                // 0, whose set belongs to first_ and would be deleted twice; the strip refuses to
                // delete the first keyframe.
                t->onRemove = [this](int32_t k) { delete array_->breakpoints.RemoveItemAt(k); };
                t->onDragEnd = [this] { ++dragEnds_; };
                // An empty group at the editor's place is enough for a preview here, since the
                // tests count the layers and read the reported positions rather than what is
                // drawn.
                t->onPreviewCreate = [](float) {
                    auto* e = UIElement::UIElementGroup(0, nullptr, 0, 0);
                    e->SetFrame(kEditor);
                    return e;
                };
                t->onPreviewUpdate = [this](float x, UIElement*) { previewed_.push_back(x); };
                timeline_ = t;
                break;
            }
        }
        return timeline_;
    }
    // Keyframes 0, 1, 2 get 0.1, 0.2, 0.3, so blends are easy to work out: half way between the
    // first two is 0.15, half way between the next two 0.25.
    static float Tag(int32_t i) { return 0.1f * static_cast<float>(i + 1); }
    // Partials, or for the noise timeline one section from 100 to 300 Hz at the tag.
    void Fill(Partials& set, const std::vector<float>& positions, int32_t i) const {
        set.Clear();
        if (kind_ == kNoise) {
            set.noiseMode = 1;
            set.noiseSegments.MakeEmpty();
            auto* section = new NoiseSegment();
            // Both points have the same amplitude, so the section is flat and its peak, which
            // SectionPeak() reads back, is the tag itself.
            section->points.AddItem({100, Tag(i)});
            section->points.AddItem({300, Tag(i)});
            set.noiseSegments.AddItem(section);
        } else {
            // The tag is on the partial at index 0, the one Tags() and the preview tests read. The
            // second partial has the same amplitude in each keyframe and carries no tag.
            set.AddPartial(1, Tag(i), 0);
            set.AddPartial(2, 0.05f, 0);
        }
        set.isBreakpoint = true;
        set.timelinePosition = positions[static_cast<size_t>(i)];
    }
    // For kCurves this falls to the default and returns a null array_, so callers must deal with
    // curves first, as Tags() and Stored() do. For noise it is null too unless the timeline is
    // enabled.
    PartialBreakpointArray* Array() {
        switch (kind_) {
            case kPartials:
                return &module_->Timeline();
            case kNoise:
                return noise_->Timeline();
            default:
                return array_.get();
        }
    }
    // A noise set's tag: its first section's peak.
    static float SectionPeak(const Partials& set) {
        // The -1 for a set without sections cannot be mistaken for a tag, as tags start at 0.1.
        return set.noiseSegments.CountItems() > 0 ? set.noiseSegments.ItemAt(0)->GetMaxAmplitude()
                                                  : -1;
    }

    // What the keyframes hold now.
    std::vector<float> Positions() {
        std::vector<float> out;
        for (int32_t i = 0; i < timeline_->CountKeyframes(); ++i)
            out.push_back(timeline_->KeyframePosition(i));
        return out;
    }
    // The envelopes are constant, so reading them at 1 gives the tag, and would at another x. The
    // count comes from the strip, so the result is empty when the strip shows no keyframes.
    std::vector<float> Tags() {
        std::vector<float> out;
        for (int32_t i = 0; i < timeline_->CountKeyframes(); ++i) {
            if (kind_ == kCurves)
                out.push_back(envelopes_->GetEnvelope(i)->GetValue(1));
            else if (kind_ == kNoise)
                out.push_back(SectionPeak(*Array()->breakpoints.ItemAt(i)));
            else
                out.push_back(GetAmplitude(*Array()->breakpoints.ItemAt(i), 0));
        }
        return out;
    }
    // The keyframes' positions as the array holds them, whatever the strip shows.
    std::vector<float> Stored() {
        // Reads the model without asking timeline_, so it still works after the handle is
        // detached, when CountKeyframes() is 0 and Positions() is empty.
        std::vector<float> out;
        if (kind_ == kCurves) {
            for (int32_t i = 0; i < envelopes_->CountEnvelopes(); ++i)
                out.push_back(envelopes_->GetEnvelope(i)->position);
        } else {
            for (const Partials* p : Array()->breakpoints) out.push_back(p->timelinePosition);
        }
        return out;
    }
    // Gives the lowest selected index, or -1 when none is selected, as on a fresh curve timeline.
    int32_t Selected() {
        for (int32_t i = 0; i < timeline_->CountKeyframes(); ++i)
            if (timeline_->KeyframeSelected(i)) return i;
        return -1;
    }
    // The keyframe the editor above shows.
    int32_t Shown() {
        // Each kind keeps this elsewhere: curves are found by comparing the address of the edited
        // curve with each envelope's, the module kinds keep currentBreakpoint, and the
        // owner-managed kind has the last index given to onSelect, -1 before the first.
        switch (kind_) {
            case kCurves:
                for (int32_t i = 0; i < envelopes_->CountEnvelopes(); ++i)
                    if (&envelopes_->GetEnvelope(i)->curve == curveEditor_->Curve()) return i;
                return -1;
            case kPartials:
                return module_->currentBreakpoint;
            case kNoise:
                return noise_->currentBreakpoint;
            default:
                return shown_;
        }
    }

    // Looks through the window's layers rather than the root's tree, because the refusal text of
    // the strip appears in a layer of its own.
    bool LayersShow(const char* text) {
        for (int i = 0; i < Win().CountLayers(); ++i)
            if (Shows(Win().LayerAt(i)->element, text)) return true;
        return false;
    }

    void Press(float x, int buttons = 1, int clicks = 1, int modifiers = 0,
               std::deque<PPoint> moves = {}) {
        const PPoint where(x, kY);
        PressOn(timeline_, where, buttons, clicks, modifiers, std::move(moves));
    }
    // A plain press that becomes a drag to x (past the drag threshold, then x), with the
    // modifier keys held down once the drag runs.
    void DragTo(float from, float to, int modifiers = 0) {
        // Six pixels towards the target is the step that turns the press into a drag. With from
        // 200 and to 80 the points are 200, 194, 80 and 80; a target equal to from steps left.
        const float start = from + (to > from ? 6.0f : -6.0f);
        // The keys go down when fewer than three of the four moves are left, so not with the press
        // itself, where Ctrl on a keyframe would delete it instead of dragging it. The test's own
        // hook is captured before during_ is replaced and still runs after this part.
        during_ = [this, modifiers, previous = during_] {
            if (script_.size() < 3) Win().SetModifiers(modifiers);
            if (previous) previous();
        };
        Press(from, 1, 1, 0, {PPoint(from, kY), PPoint(start, kY), PPoint(to, kY), PPoint(to, kY)});
        // This also drops the hook the test had set, so a test that wants to watch a second drag
        // has to set during_ again.
        during_ = nullptr;
    }

    Kind kind_ = kCurves;
    // Owned by the window's tree, like the editors below; these are plain pointers to the widgets
    // placed last.
    KeyframeTimeline* timeline_ = nullptr;
    std::unique_ptr<FreqEnvelopeArray> envelopes_;
    UICurveEditor* curveEditor_ = nullptr;
    // Held by a reference that Show() or TearDown() gives back with Release(). It stays null for
    // the other kinds and when a sound owns the module, and then Array() and Shown() must not be
    // used for partials.
    SourcePartials* module_ = nullptr;
    UIPartialEditor* partialEditor_ = nullptr;
    NoisePartials* noise_ = nullptr;
    UINoiseEditor* noiseEditor_ = nullptr;
    std::unique_ptr<Partials> first_;
    std::unique_ptr<PartialBreakpointArray> array_;
    // Show() resets this and previewed_ but not dragEnds_, which counts on over all timelines of
    // one test.
    int32_t shown_ = -1;
    int dragEnds_ = 0;
    std::vector<float> previewed_;
    // The window's help mode writes here, so the tests read the texts for disabled and live
    // timelines from it. It is a member because it has to outlive each window Show() makes.
    UIString status_{"", nullptr, 0xffffffff, true};
};

class EveryTimeline : public TimelineTest, public ::testing::WithParamInterface<Kind> {};
// Leaves out kCurves: its cases follow a Partials pointer through Array()->breakpoints, which the
// curve timeline does not have.
class SnapshotTimeline : public TimelineTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(EveryTimeline, TheFirstKeyframeCannotBeDeleted) {
    UseTheme();
    Show(GetParam(), {0, 0.5f});
    // Both gestures that delete a keyframe are tried on the first one: a single click with Ctrl
    // and a plain double click.
    for (int clicks : {1, 2}) {
        Press(0, 1, clicks, clicks == 1 ? kCtrl : 0);
        EXPECT_EQ(Positions(), (std::vector<float>{0, 0.5f}));
        EXPECT_TRUE(LayersShow(KeyframeTimeline::kFirstKeyframeText)) << clicks << " clicks";
    }
    // Another keyframe goes, and the one before it is selected and shown.
    Press(200, 1, 1, kCtrl);
    EXPECT_EQ(Positions(), std::vector<float>{0});
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Shown(), 0);
}

TEST_P(EveryTimeline, TwoKeyframesAtOnePositionShareTheirMarker) {
    Show(GetParam(), {0, 0.5f, 0.5f, 1});
    // Both markers stand at x = 200. The left side and the middle belong to keyframe 1, the right
    // side to keyframe 2, so each can be reached although they overlap. Six pixels away on either
    // side is a miss, and 398 still hits the keyframe at 400.
    const struct {
        float x;
        int32_t selected;
    } presses[] = {{197, 1}, {203, 2}, {200, 1}, {194, -1}, {206, -1}, {398, 3}};
    for (const auto& p : presses) {
        SCOPED_TRACE(testing::Message() << "x " << p.x);
        EXPECT_EQ(timeline_->HitKeyframe(PPoint(p.x, kY)), p.selected);
        // A press beside the markers would be one on the empty strip, which previews instead of
        // selecting, so a miss is checked through HitKeyframe() alone.
        if (p.selected < 0) continue;
        Press(p.x);
        EXPECT_EQ(Selected(), p.selected);
        EXPECT_EQ(Shown(), p.selected) << "a click without a drag shows the keyframe";
    }
}

TEST_P(EveryTimeline, CtrlOrDoubleClickOnTheStripCreatesAKeyframeAndShowsIt) {
    Show(GetParam(), {0, 0.5f});
    // x = 300 is position 0.75 and becomes the last keyframe, index 2. The double click at 100
    // then lands between 0 and 0.5, so its keyframe gets index 1 and the later ones move up.
    Press(300, 1, 1, kCtrl);
    EXPECT_EQ(Positions(), (std::vector<float>{0, 0.5f, 0.75f}));
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(Shown(), 2);
    Press(100, 1, 2);
    EXPECT_EQ(Positions(), (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Shown(), 1);
    // Shift copies the keyframe before instead of blending its neighbours.
    Press(60, 1, 1, kCtrl | kShift);
    // The press at 60 is position 0.15, between 0 and 0.25. For curves a blend would give about
    // 0.13 there, from 0.1 and 0.15, so a tag equal to keyframe 0's shows that it was copied.
    ASSERT_EQ(timeline_->CountKeyframes(), 5);
    EXPECT_FLOAT_EQ(Tags()[1], Tags()[0]);
}

TEST_P(EveryTimeline, OtherButtonsAndTripleClicksDoNothingOnAKeyframe) {
    Show(GetParam(), {0, 0.5f});
    timeline_->MouseDown(PPoint(200, kY), 1, 3, 0);
    // The partial timeline is left out because a right press on its keyframe opens a preview,
    // which has a test of its own.
    if (GetParam() != kPartials) timeline_->MouseDown(PPoint(200, kY), 2, 1, 0);
    EXPECT_EQ(Positions(), (std::vector<float>{0, 0.5f}));
    EXPECT_EQ(Selected(), GetParam() == kCurves ? -1 : 0) << "the selection is as it was";
}

TEST_P(EveryTimeline, HoverShowsThePercentageUnderThePointerOrOfTheKeyframe) {
    UseTheme();
    Show(GetParam(), {0, 0.25f});
    // Over a marker the label gives the keyframe's own position: 103 would be 25.75 % as a pointer
    // position but reads 25.0 %, and 2 reads 0.0 % instead of 0.5 %. Beyond the strip the value is
    // clamped, so 500 reads 100.0 %.
    const struct {
        float x;
        UITransitMode transit;
        const char* text;
        int32_t hover;
    } moves[] = {
        {200, UI_TRANSIT_ENTERED, "50.0 %", -1},
        {103, UI_TRANSIT_INSIDE, "25.0 %", 1},
        {500, UI_TRANSIT_INSIDE, "100.0 %", -1},
        {2, UI_TRANSIT_INSIDE, "0.0 %", 0},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.text);
        timeline_->MouseMoved(PPoint(m.x, kY), m.transit, nullptr);
        EXPECT_TRUE(timeline_->ValueLabelOpen());
        EXPECT_STREQ(timeline_->ValueLabelText().String(), m.text);
        EXPECT_EQ(timeline_->HoverIndex(), m.hover);
    }
    timeline_->MouseMoved(PPoint(200, kY), UI_TRANSIT_EXITED, nullptr);
    EXPECT_FALSE(timeline_->ValueLabelOpen());
    EXPECT_EQ(timeline_->HoverIndex(), -1);
}

TEST_P(EveryTimeline, ADisabledTimelineAnswersWithItsTextAndChangesNothing) {
    Show(GetParam(), {0, 0.5f});
    timeline_->SetEnabled(false);
    Press(200, 1, 1, kCtrl);
    EXPECT_STREQ(status_.Text(), KeyframeTimeline::kDisabledText);
    EXPECT_EQ(Positions(), (std::vector<float>{0, 0.5f}));
    timeline_->UpdateHelpText(PPoint(200, kY));
    EXPECT_STREQ(timeline_->HelpText(), KeyframeTimeline::kDisabledText);
    timeline_->SetEnabled(true);
    timeline_->UpdateHelpText(PPoint(200, kY));
    EXPECT_NE(std::string(timeline_->HelpText()).find("Ctrl-click/doubleclick"), std::string::npos);
}

// A plain press on the empty strip previews while the button is held and changes
// nothing; the timelines of snapshots need two keyframes for it.
TEST_P(EveryTimeline, APlainPressOnTheStripPreviewsWithEnoughKeyframes) {
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two ? "two keyframes" : "one keyframe");
        Show(GetParam(), two ? std::vector<float>{0, 1} : std::vector<float>{0});
        const int layersBefore = Win().CountLayers();
        int most = 0;
        float shownValue = -1;
        // Runs while the button is held and keeps the largest number of extra layers, because they
        // are gone again once Press() returns. shownValue is overwritten on each run, so it ends
        // with the preview's last state.
        during_ = [&] {
            most = std::max(most, Win().CountLayers() - layersBefore);
            for (int i = 0; i < Win().CountLayers(); ++i)
                if (auto* view = dynamic_cast<UICurveEditor*>(Win().LayerAt(i)->element))
                    shownValue = view->Curve()->GetValue(1);
        };
        Press(100, 1, 1, 0, {PPoint(100, kY), PPoint(300, kY), PPoint(300, kY)});
        during_ = nullptr;
        // A curve timeline previews even with a single envelope; the other kinds open nothing
        // until there are two keyframes.
        const bool previews = two || GetParam() == kCurves;
        // The preview and the value label that follows the pointer.
        EXPECT_EQ(most, previews ? 2 : 0);
        EXPECT_EQ(Win().CountLayers(), layersBefore) << "both closed on release";
        EXPECT_EQ(timeline_->CountKeyframes(), two ? 2 : 1);
        // With two keyframes the value at 75 % is 0.25 x 0.1 + 0.75 x 0.2 = 0.175. With one there
        // is nothing to blend and the envelope's own 0.1 shows.
        if (GetParam() == kCurves) {
            // The envelope blended at the pointer's last position, 75 %.
            EXPECT_NEAR(shownValue, two ? 0.175f : 0.1f, 1e-5);
            EXPECT_EQ(Tags(), two ? std::vector<float>({0.1f, 0.2f}) : std::vector<float>{0.1f});
        }
        if (GetParam() == kOwnerManaged && two) {
            // One update is reported although the script has three moves: the press at 0.25 opens
            // the preview, the move to 300 updates it, and the repeated point brings no second
            // call.
            EXPECT_EQ(previewed_, std::vector<float>{0.75f});
        }
    }
}

// The panel hears of every keyframe edit through the module's handle; once it detaches the
// handle (the module is going), the strip shows no keyframes and no press edits any.
TEST_P(EveryTimeline, ThePanelHearsOfEachEditAndAStripWhoseModuleIsGoneIsEmpty) {
    Show(GetParam(), {0, 0.25f, 0.5f});
    // Copies of a handle act together: a notice set or a detach made through this copy reaches the
    // strip. For the three kinds with an editor it is replaced by the editor's handle; the
    // owner-managed strip is given this one.
    ModuleHandle handle(nullptr, nullptr);
    switch (GetParam()) {
        case kCurves:
            handle = curveEditor_->Handle();
            break;
        case kPartials:
            handle = partialEditor_->Handle();
            break;
        case kNoise:
            handle = noiseEditor_->Handle();
            break;
        default:
            static_cast<GenericTimeline*>(timeline_)->SetModule(handle);
            break;
    }
    int notices = 0;
    handle.SetChangeNotice([&] { ++notices; });
    Press(300, 1, 1, kCtrl);  // creates
    Press(100, 1, 2);         // deletes
    DragTo(200, 260);         // moves
    // The drag counts once although the keyframe takes several pointer moves to get there, so the
    // three edits give three notices.
    EXPECT_EQ(notices, 3);
    // From 0, 0.25, 0.5: Ctrl at 300 adds 0.75, the double click at 100 removes 0.25, and the drag
    // from 200 to 260 takes 0.5 to 0.65.
    EXPECT_EQ(Positions(), (std::vector<float>{0, 0.65f, 0.75f}));

    handle.Detach();
    EXPECT_EQ(timeline_->CountKeyframes(), 0);
    Press(100, 1, 1, kCtrl);
    // The stored array still has a keyframe at 0.65, which is x = 260, so this double click and
    // the drag after it would delete and move it if the strip still reached the array.
    Press(260, 1, 2);
    DragTo(260, 100, kShift);
    Press(150, 1, 1, 0, {PPoint(150, kY), PPoint(350, kY)});
    EXPECT_EQ(Stored(), (std::vector<float>{0, 0.65f, 0.75f})) << "the array is as it was";
    EXPECT_EQ(notices, 3);
    // No check follows; this takes the strip through its drawing code once while it has no
    // keyframes.
    Redraw();
}

INSTANTIATE_TEST_SUITE_P(Timelines, EveryTimeline,
                         ::testing::Values(kCurves, kPartials, kNoise, kOwnerManaged),
                         [](const auto& info) { return std::string(KindName(info.param)); });

TEST_F(TimelineTest, CurveKeyframeDragsStopAtNeighboursPushWithCtrlPassWithShift) {
    // In each case keyframe 2, tagged 0.3, is dragged from 0.5 towards 0.2 past its neighbour at
    // 0.25. Plain, it stops at 0.25; with Ctrl it takes the neighbour along to 0.2; with Shift it
    // goes by, so the tags 0.2 and 0.3 change places in the sorted list.
    const struct {
        const char* what;
        int modifiers;
        std::vector<float> positions;
        std::vector<float> tags;
    } drags[] = {
        {"plain", 0, {0, 0.25f, 0.25f, 0.75f}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"Ctrl pushes", kCtrl, {0, 0.2f, 0.2f, 0.75f}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"Shift passes, sorted on release",
         kShift,
         {0, 0.2f, 0.25f, 0.75f},
         {0.1f, 0.3f, 0.2f, 0.4f}},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        Show(kCurves, {0, 0.25f, 0.5f, 0.75f});
        DragTo(200, 80, d.modifiers);
        EXPECT_EQ(Positions(), d.positions);
        EXPECT_EQ(Tags(), d.tags);
        // Looked up by its tag and not by index, because the Shift drag moves the keyframe from
        // index 2 to index 1.
        EXPECT_FLOAT_EQ(envelopes_->GetEnvelope(Selected())->GetValue(1), 0.3f)
            << "the dragged keyframe stays selected";
        EXPECT_EQ(Shown(), 0) << "the editor keeps the keyframe it showed";
    }
    // The first keyframe never moves; a drag up to the end stops at 1.
    Show(kCurves, {0, 0.5f});
    DragTo(0, 300);
    // 900 is far right of the strip and would be position 2.25, so the result 1 shows the clamp.
    DragTo(200, 900);
    EXPECT_EQ(Positions(), (std::vector<float>{0, 1}));
}

TEST_F(TimelineTest, LiveModeHidesTheMarkersAndRefusesEditing) {
    UseTheme();
    Show(kCurves, {0, 0.5f});
    static_cast<Timeline*>(timeline_)->SetPowerState(true);
    Press(200, 1, 1, kCtrl);
    EXPECT_STREQ(status_.Text(), KeyframeTimeline::kLiveText);
    EXPECT_EQ(Positions(), (std::vector<float>{0, 0.5f}));
    timeline_->MouseMoved(PPoint(200, kY), UI_TRANSIT_INSIDE, nullptr);
    EXPECT_FALSE(timeline_->ValueLabelOpen());
    Redraw();
    // Taken in live mode, when the marker at x = 200 is hidden, and compared with the same pixel
    // after live mode ends. No fixed colour is needed for that.
    const uint32_t marker = Pixel(200, kStrip.top + 4);
    static_cast<Timeline*>(timeline_)->SetPowerState(false);
    Redraw();
    EXPECT_NE(Pixel(200, kStrip.top + 4), marker) << "the marker shows again";
}

TEST_P(SnapshotTimeline, DraggedSnapshotsStayTheSameAndClampIntoTheTimeline) {
    Show(GetParam(), {0, 0.25f, 0.5f, 0.75f});
    // Following the set by its pointer shows that a drag moves this very set and does not replace
    // it by a copy.
    Partials* dragged = Array()->breakpoints.ItemAt(2);
    std::vector<int32_t> indices;
    // DragTo() calls this hook from its own, so the set's index is noted while the drag runs. It
    // has to stay 2 until release, even after the pointer has passed the keyframe at 0.75.
    during_ = [&] { indices.push_back(Array()->breakpoints.IndexOf(dragged)); };
    // Past the last keyframe: the list is sorted only on release.
    DragTo(200, 360);
    during_ = nullptr;
    for (int32_t i : indices) EXPECT_EQ(i, 2);
    EXPECT_EQ(Positions(), (std::vector<float>{0, 0.25f, 0.75f, 0.9f}));
    EXPECT_EQ(Array()->breakpoints.IndexOf(dragged), 3);
    EXPECT_EQ(Selected(), 3);
    // Left of the strip: not to 0, where the first keyframe stays.
    DragTo(360, -50);
    // A drag beyond the left end stops at 0.001, which keeps the moved set behind the first
    // keyframe: it is sorted in at index 1.
    EXPECT_EQ(Positions(), (std::vector<float>{0, 0.001f, 0.25f, 0.75f}));
    EXPECT_EQ(Array()->breakpoints.IndexOf(dragged), 1);
    if (GetParam() == kOwnerManaged) {
        EXPECT_EQ(dragEnds_, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Timelines, SnapshotTimeline,
                         ::testing::Values(kPartials, kNoise, kOwnerManaged),
                         [](const auto& info) { return std::string(KindName(info.param)); });

TEST_F(TimelineTest, ARightClickOnAPartialKeyframePreviewsTheSpectrumThere) {
    Show(kPartials, {0, 0.5f, 1});
    // Another keyframe than the one previewed is made current first; otherwise the checks that
    // selection and editor stay as they were could not fail.
    Press(400);
    ASSERT_EQ(Shown(), 2);
    std::vector<float> amplitudes;
    during_ = [&] {
        // The preview is found as a layer whose element is a UIPartialEditor. The value label can
        // be open at the same time, so the other layers are skipped.
        for (int i = 0; i < Win().CountLayers(); ++i) {
            auto* view = dynamic_cast<UIPartialEditor*>(Win().LayerAt(i)->element);
            if (view != nullptr) amplitudes.push_back(GetAmplitude(*view->EditedPartials(), 0));
        }
    };
    // Right button: held on the keyframe at 0.5, tagged 0.2, then moved to 100, which is 0.25 and
    // half way between tags 0.1 and 0.2, so the last value is 0.15.
    Press(200, 2, 1, 0, {PPoint(200, kY), PPoint(100, kY), PPoint(100, kY)});
    during_ = nullptr;
    ASSERT_FALSE(amplitudes.empty()) << "a preview opened";
    EXPECT_NEAR(amplitudes.front(), 0.2f, 1e-4) << "at the keyframe's position";
    EXPECT_NEAR(amplitudes.back(), 0.15f, 1e-4) << "between the first two";
    EXPECT_EQ(Selected(), 2) << "the keyframe was not selected";
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(timeline_->CountKeyframes(), 3);
}

TEST_F(TimelineTest, AHeldPressOnTheNoiseStripPreviewsTheSectionsThere) {
    Show(kNoise, {0, 0.5f, 1});
    Press(400);
    ASSERT_EQ(Shown(), 2);
    std::vector<float> peaks;
    bool ownSet = true, atEditor = true;
    // Each layer holding a noise editor is a preview. Its set must differ from the one under edit,
    // since a preview that shared it would overwrite the keyframe with the blend.
    during_ = [&] {
        for (int i = 0; i < Win().CountLayers(); ++i) {
            auto* view = dynamic_cast<UINoiseEditor*>(Win().LayerAt(i)->element);
            if (view == nullptr) continue;
            peaks.push_back(SectionPeak(*view->EditedPartials()));
            ownSet = ownSet && view->EditedPartials() != noiseEditor_->EditedPartials();
            atEditor = atEditor && view->Frame() == kEditor;
        }
    };
    // 100 is 0.25, half way between tags 0.1 and 0.2, and 300 is 0.75, half way between 0.2 and
    // 0.3. The expected peaks are therefore 0.15 first and 0.25 last.
    Press(100, 1, 1, 0, {PPoint(100, kY), PPoint(300, kY), PPoint(300, kY)});
    during_ = nullptr;
    ASSERT_FALSE(peaks.empty()) << "a preview opened";
    EXPECT_NEAR(peaks.front(), 0.15f, 1e-4) << "between the first two";
    EXPECT_NEAR(peaks.back(), 0.25f, 1e-4) << "between the last two";
    EXPECT_TRUE(ownSet) << "the preview shows a set of its own";
    EXPECT_TRUE(atEditor) << "over the editor";
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f})) << "the keyframes stay";
    EXPECT_EQ(Shown(), 2);
}

// A created noise keyframe plays the partials its sections make, as does the one a click
// makes current.
TEST_F(TimelineTest, NoiseKeyframesPlayTheirSectionsPartials) {
    Show(kNoise, {0, 1});
    Press(200, 1, 1, kCtrl);
    ASSERT_EQ(Shown(), 1);
    // The new keyframe at 0.5 is at index 1, between the two given ones, which moves the one at
    // position 1 to index 2.
    const Partials& created = *Array()->breakpoints.ItemAt(1);
    EXPECT_EQ(created.noiseSegments.CountItems(), 1);
    EXPECT_GT(created.GetCount(), 0);
    Partials& last = *Array()->breakpoints.ItemAt(2);
    // Empties the partials of the last keyframe, so those counted after the click must have been
    // made from its sections when it became current.
    last.ClearPartialsOnly();
    Press(400);
    EXPECT_EQ(Shown(), 2);
    EXPECT_GT(last.GetCount(), 0) << "made anew when shown";
    EXPECT_FALSE(noiseEditor_->WaveformValid());
}

// A noise module without a timeline has no keyframes: every press on its strip is ignored.
TEST_F(TimelineTest, ANoiseStripWithoutATimelineIgnoresPresses) {
    // Set up by hand because Show() enables the module's timeline, and this case needs it to be
    // missing.
    kind_ = kNoise;
    Window(420, 160).SetSleepFunction([this](bigtime_t us) { Step(us); });
    noise_ = new NoisePartials();
    noiseEditor_ = Place(new UINoiseEditor(), kEditor);
    noiseEditor_->SetModule(ModuleHandle(noise_, nullptr), true);
    timeline_ = Place(new NoiseTimeline(noiseEditor_), kStrip);
    // Plain, Ctrl, double click, Ctrl with Shift, and the right button, each followed by a move to
    // 300, so creating, deleting, dragging and previewing are all tried.
    const struct {
        int buttons, clicks, modifiers;
    } presses[] = {{1, 1, 0}, {1, 1, kCtrl}, {1, 2, 0}, {1, 1, kCtrl | kShift}, {2, 1, 0}};
    for (const auto& p : presses) {
        Press(200, p.buttons, p.clicks, p.modifiers, {PPoint(200, kY), PPoint(300, kY)});
        EXPECT_EQ(timeline_->CountKeyframes(), 0);
    }
    EXPECT_EQ(noise_->Timeline(), nullptr);
    EXPECT_EQ(noiseEditor_->EditedPartials(), &noise_->ownPartials);
}

TEST_F(TimelineTest, MarkersNarrowTowardsTheEdgesInTheirColours) {
    UseTheme();
    Show(kCurves, {0, 0.5f});
    // A fresh curve timeline has no selected keyframe, so one is selected here to have both marker
    // colours in the picture.
    static_cast<Timeline*>(timeline_)->SelectEnvelope(1);
    Redraw(0xff00ff00);
    const uint32_t selected = ResolveColor(KeyframeTimeline::kSelectedToken);
    const uint32_t plain = ResolveColor(KeyframeTimeline::kKeyframeToken);
    // The rows just inside the strip's top and bottom edges, 121 and 135. The outermost top row is
    // left out, as it has the light colour.
    const float t = kStrip.top + 1, b = kStrip.bottom - 1;
    EXPECT_EQ(Pixel(200, t), selected);
    EXPECT_EQ(Pixel(200, b), selected);
    // The marker's side steps inwards near the top: the middle column starts at row t, the column
    // one pixel out at t + 1, two out at t + 2, and three pixels out there is nothing, even at t +
    // 4.
    EXPECT_EQ(Pixel(199, t + 1), selected);
    EXPECT_NE(Pixel(199, t), selected);
    EXPECT_EQ(Pixel(202, t + 2), selected);
    EXPECT_NE(Pixel(202, t + 1), selected);
    EXPECT_NE(Pixel(203, t + 4), selected);
    EXPECT_EQ(Pixel(1, t + 4), plain);
    EXPECT_NE(Pixel(100, kStrip.top), Pixel(100, t)) << "the top row is the light colour";
    EXPECT_TRUE(SavePicture(*Win().Bitmap(), "timeline"));
}

// While a render block holds the sound's mutex, creating, deleting and moving keyframes
// wait for it: the render thread interpolates the same arrays.
TEST_F(TimelineTest, KeyframeEditsWaitForTheRenderBlock) {
    enum Action { kCreate, kDelete, kShiftDrag };
    // Each case starts from 0, 0.25, 0.5: create adds 0.75, delete removes 0.25, and the drag
    // takes 0.25 past 0.5 to 0.75. The owner-managed kind has only the drag, as its creating and
    // deleting run through the callbacks set in Show().
    const struct {
        Kind kind;
        Action action;
        std::vector<float> after;
    } cases[] = {
        {kCurves, kCreate, {0, 0.25f, 0.5f, 0.75f}},
        {kCurves, kDelete, {0, 0.5f}},
        {kCurves, kShiftDrag, {0, 0.5f, 0.75f}},
        {kPartials, kCreate, {0, 0.25f, 0.5f, 0.75f}},
        {kPartials, kDelete, {0, 0.5f}},
        {kPartials, kShiftDrag, {0, 0.5f, 0.75f}},
        {kNoise, kCreate, {0, 0.25f, 0.5f, 0.75f}},
        {kNoise, kDelete, {0, 0.5f}},
        {kNoise, kShiftDrag, {0, 0.5f, 0.75f}},
        {kOwnerManaged, kShiftDrag, {0, 0.5f, 0.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << KindName(c.kind) << " action " << c.action);
        Show(c.kind, {0, 0.25f, 0.5f});
        std::mutex sound;
        // The handles Show() passes on carry no mutex. Here the module is given again together
        // with this case's mutex, so that the edits have something to wait for.
        if (c.kind == kCurves)
            curveEditor_->SetModule(ModuleHandle(nullptr, &sound));
        else if (c.kind == kPartials)
            partialEditor_->SetModule(ModuleHandle(module_, &sound), false);
        else if (c.kind == kNoise)
            noiseEditor_->SetModule(ModuleHandle(noise_, &sound), false);
        else
            static_cast<GenericTimeline*>(timeline_)->SetModule(ModuleHandle(nullptr, &sound));
        const std::vector<float> before = Positions();
        // Taken before the thread starts, so the edit cannot get through ahead of the block.
        std::unique_lock<std::mutex> block(sound);
        // The edit needs a thread of its own because it has to wait for a mutex this thread holds.
        std::thread edit([&] {
            switch (c.action) {
                case kCreate:
                    Press(300, 1, 1, kCtrl);
                    break;
                case kDelete:
                    Press(100, 1, 1, kCtrl);
                    break;
                case kShiftDrag:
                    DragTo(100, 300, kShift);
                    break;
            }
        });
        // Nothing changes while the block lasts, however long the edit is kept waiting.
        bool changed = false;
        // Watches for up to 100 ms, 50 rounds of 2 ms, and stops early at a change. Creating and
        // deleting show in the count; the drag keeps the count and shows in keyframe 1's position.
        for (int i = 0; i < 50 && !changed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            changed = timeline_->CountKeyframes() != static_cast<int32_t>(before.size()) ||
                      timeline_->KeyframePosition(1) != before[1];
        }
        EXPECT_FALSE(changed);
        // Must come before join(): the edit waits for the mutex, so joining while still holding it
        // would never return.
        block.unlock();
        edit.join();
        EXPECT_EQ(Positions(), c.after);
    }
}

TEST_F(TimelineTest, KeyframeEditsWhileTheSoundRenders) {
    for (const Kind kind : {kPartials, kNoise}) {
        SCOPED_TRACE(KindName(kind));
        SoundRig rig;
        // module_ and noise_ stay null in this test so that TearDown() does not release what the
        // sound owns. Array(), Tags() and Shown() go through those fields and cannot be used here;
        // Press(), DragTo() and the strip's own methods can.
        kind_ = kind;
        Window(420, 160).SetSleepFunction([this](bigtime_t us) { Step(us); });
        // The editor of either kind, kept so that one piece of code at the end can remove it.
        UIElement* editor;
        // The sound owns the module.
        if (kind == kPartials) {
            auto* source = new SourcePartials();
            source->ownPartials.Clear();
            for (int h = 1; h <= 8; ++h)
                source->ownPartials.AddPartial(static_cast<float>(h), 0.1f, 0);
            source->ownPartials.UpdateGain();
            source->ReanalyzeBreakpoints(true);
            rig.Chain({source});
            partialEditor_ = Place(new UIPartialEditor(), kEditor);
            partialEditor_->SetModule(ModuleHandle(source, &rig.sound->Mutex()), true);
            timeline_ = Place(new PartialTimeline(partialEditor_), kStrip);
            editor = partialEditor_;
        } else {
            auto* source = new NoisePartials();
            source->SetTimelineEnabled(true);
            Fill(source->ownPartials, {0}, 0);
            source->ReanalyzeBreakpoints(true);
            rig.Chain({source});
            noiseEditor_ = Place(new UINoiseEditor(), kEditor);
            noiseEditor_->SetModule(ModuleHandle(source, &rig.sound->Mutex()), true);
            timeline_ = Place(new NoiseTimeline(noiseEditor_), kStrip);
            editor = noiseEditor_;
        }

        RenderingSoundRig rendering(rig, false);
        // Creating, re-sorting and deleting snapshots the render thread interpolates.
        for (int round = 0; round < 30; ++round) {
            // The presses go round 100, 150, 200, 250 and 300. Round 0 leaves keyframes at 0 and
            // 100; round 1 adds 150, drags the one at 100 past it to 390, and its double click
            // then deletes that last one, leaving 0 and 150.
            Press(100 + static_cast<float>(round % 5) * 50, 1, 1, kCtrl);
            if (timeline_->CountKeyframes() > 2) DragTo(timeline_->MarkerX(1), 390);
            if (round % 2 == 1) Press(timeline_->MarkerX(timeline_->CountKeyframes() - 1), 1, 2);
        }
        // Rendering is stopped before the widgets are taken down and the rig goes at the end of
        // the loop body.
        rendering.Stop();
        EXPECT_GT(timeline_->CountKeyframes(), 1);
        // The sound, and with it the module, goes before the window.
        ASSERT_TRUE(Win().LockWindow());
        // The strip goes before the editor it was built on. Both are deleted with the window
        // locked, while the window itself stays until the next round or TearDown().
        Root()->RemoveChild(timeline_, false);
        Root()->RemoveChild(editor, false);
        Win().UnlockWindow();
    }
}

}  // namespace
