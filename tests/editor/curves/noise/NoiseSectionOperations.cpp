// The noise sections' operations: shape conversions of the selected sections, removals,
// typed ends, peak and partial count (refused when not finite, or for a section that is
// gone), the noise partials regenerated after each, and edits while the sound renders on
// its own thread.
#include "editor/curves/noise/NoiseSectionOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "tests/editor/curves/RenderingSoundRig.h"
#include "tests/engine/SoundRig.h"

namespace {

// Runs the operations behind the noise editor directly on a module, without any window. A test
// adds sections, calls an operation through target_, and checks the points, the selection, the
// number of generated partials and the change notifications. Sections are passed either by index,
// for the one grabbed, or by pointer, which lets an operation find out that a section has left the
// set. The last test runs the same operations while another thread renders the module, and there
// the target also carries the sound's mutex.
struct Point {
    float frequency, amplitude;
};

// Holds a module with an empty set and a target without a mutex, which is enough as long as a test
// stays on one thread.
class NoiseSectionOperations : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = new NoisePartials();
        target_.module = ModuleHandle(module_, nullptr);
        target_.changed = [this] { ++changes_; };
    }
    void TearDown() override { module_->Release(); }

    // Points go in as given, so callers list them in rising frequency. The partials are not
    // generated here: a count found later comes from the operation under test.
    NoiseSegment* Add(std::vector<Point> points, bool selected = false, int32_t count = 100) {
        auto* s = new NoiseSegment();
        for (const Point& p : points) s->points.AddItem({p.frequency, p.amplitude});
        s->selected = selected;
        s->partialCount = count;
        Set().AddNoiseSegment(s, false);
        return s;
    }
    Partials& Set() { return module_->ownPartials; }
    NoiseSegment& Section(int32_t i) { return *Set().noiseSegments.ItemAt(i); }
    int32_t Sections() { return Set().noiseSegments.CountItems(); }

    NoisePartials* module_ = nullptr;
    NoiseSectionTarget target_;
    int changes_ = 0;
};

TEST_F(NoiseSectionOperations, ConversionsReshapeEachSelectedSection) {
    struct Case {
        const char* what;
        NoiseShape shape;
        float start, peak;
    };
    // The rows with a peak or a start of 0 are the edge cases of the slopes. An octave count needs
    // a start above 0, and these rows expect amplitudes of 0 throughout instead of NaN or
    // infinity.
    const Case cases[] = {
        {"sinc", NoiseShape::kSinc, 1000, 0.8f},
        {"pink", NoiseShape::kPink, 1000, 0.8f},
        {"brown", NoiseShape::kBrown, 1000, 0.8f},
        {"pink, zero peak", NoiseShape::kPink, 1000, 0},
        {"brown, zero peak", NoiseShape::kBrown, 1000, 0},
        {"pink at 0 Hz", NoiseShape::kPink, 0, 0.8f},
        {"brown at 0 Hz", NoiseShape::kBrown, 0, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row converted, so that index 0 is again the section added next.
        Set().noiseSegments.MakeEmpty();
        changes_ = 0;
        const float end = c.start + 1600;
        // The peak is at a quarter of the width and the ends are lower, so neither the old
        // position of the peak nor the old start amplitude can pass for the result.
        Add({{c.start, c.peak / 2}, {c.start + 400, c.peak}, {end, c.peak / 4}}, true, 30);
        Add({{5000, 0.5f}, {6000, 0.5f}}, false, 20);
        ConvertSelectedNoiseSections(target_, c.shape);

        const NoiseSegment& s = Section(0);
        // The loop and the indices below rely on this size, hence the assertion that ends the
        // test.
        ASSERT_EQ(s.points.Count(), 160);
        EXPECT_EQ(s.points[0].frequency, c.start);
        // The last point lies one step of 1/160 of the width before the old end.
        EXPECT_NEAR(s.points[159].frequency, end - 1600.0f / 160, 1e-2f);
        if (c.shape == NoiseShape::kSinc) {
            EXPECT_FLOAT_EQ(s.points[80].amplitude, c.peak) << "the peak sits in the middle";
            EXPECT_NEAR(s.points[0].amplitude, 0, 1e-6f);
        } else if (c.peak == 0 || c.start == 0) {
            for (const FreqAmpl& p : s.points) ASSERT_EQ(p.amplitude, 0) << p.frequency;
        } else {
            EXPECT_FLOAT_EQ(s.points[0].amplitude, c.peak) << "the start keeps the peak";
            // With a start of 1000 and a step of 10, point 100 lies at 2000, one octave up. Pink
            // is then 3 dB lower, 0.8 * 10^(-3/20) = 0.566, and brown 6 dB lower, 0.8 * 10^(-6/20)
            // = 0.401.
            const float octaves = std::log2(s.points[100].frequency / c.start);
            const float slope = c.shape == NoiseShape::kPink ? 3 : 6;
            EXPECT_NEAR(s.points[100].amplitude, c.peak * std::pow(10.0f, -slope * octaves / 20),
                        1e-5f);
        }
        EXPECT_EQ(s.partialCount, 30);
        EXPECT_TRUE(s.selected);
        EXPECT_EQ(Section(1).points.Count(), 2) << "an unselected section stays";
        // Nothing generated them before; the spacing's rounding may drop the last one.
        EXPECT_NEAR(Set().GetCount(), 50, 2) << "the noise partials are made anew";
        EXPECT_EQ(changes_, 1);
    }
}

TEST_F(NoiseSectionOperations, RectanglesStayAndTheyKeepThePeak) {
    Add({{100, 0.2f}, {300, 0.6f}, {500, 0.1f}}, true);
    ConvertSelectedNoiseSections(target_, NoiseShape::kRectangle);
    ASSERT_EQ(Section(0).points.Count(), 2);
    const FreqAmpl expected[] = {{100, 0.6f}, {500, 0.6f}};
    // The first pass checks the conversion of the three points, the second what converting the
    // resulting rectangle once more left. Both expect 100 .. 500 at the old peak of 0.6.
    for (int twice = 0; twice < 2; ++twice) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Section(0).points[i].frequency, expected[i].frequency);
            EXPECT_FLOAT_EQ(Section(0).points[i].amplitude, expected[i].amplitude);
        }
        ConvertSelectedNoiseSections(target_, NoiseShape::kRectangle);
    }
}

TEST_F(NoiseSectionOperations, RemovalsTakeTheGrabbedAndTheSelectedSections) {
    NoiseSegment* keep = Add({{100, 1}, {200, 1}});
    Add({{300, 1}, {400, 1}}, true);
    Add({{500, 1}, {600, 1}});  // grabbed, not selected
    Add({{700, 1}, {800, 1}}, true);
    // Index 2 is the grabbed section; 1 and 3 go because they are selected. Removing by index has
    // to allow for the shift after each removal, or 3 would be missed or the wrong one taken.
    RemoveNoiseSections(target_, 2);
    ASSERT_EQ(Sections(), 1);
    EXPECT_EQ(&Section(0), keep);
    // One section of 100 partials is left, so those of the removed ones are gone as well.
    EXPECT_NEAR(Set().GetCount(), 100, 1);

    changes_ = 0;
    RemoveSelectedNoiseSections(target_);
    EXPECT_EQ(Sections(), 1) << "nothing selected: nothing goes";
    EXPECT_EQ(changes_, 1) << "yet the editor refreshes";
    keep->selected = true;
    RemoveSelectedNoiseSections(target_);
    EXPECT_EQ(Sections(), 0);
    EXPECT_EQ(Set().GetCount(), 0);
}

TEST_F(NoiseSectionOperations, TypedValues) {
    // applied tells whether the text was accepted as a finite number for a section still in the
    // set, not whether the value changed. A finite but impossible end therefore returns true, and
    // shown then holds the stored value.
    struct Case {
        const char* what;
        NoiseSectionField field;
        const char* text;
        bool applied;
        float shown;
        std::vector<float> frequencies;
        float peak;
    };
    const std::vector<float> unchanged = {1000, 1200, 1500};
    // Stretching keeps the opposite end in place. An end of 2000 doubles the width of 500, so 1200
    // goes from 200 to 400 above the start, to 1400. A start of 500 doubles it downwards, so 1200
    // goes from 300 to 600 below the end, to 900. The text "abc" reads as 0, which lies below the
    // start and is refused like any such end.
    const Case cases[] = {
        {"an end of 2000 stretches by 2",
         NoiseSectionField::kEnd,
         "2000",
         true,
         2000,
         {1000, 1400, 2000},
         0.5f},
        {"an end at the start is refused", NoiseSectionField::kEnd, "1000", true, 1500, unchanged,
         0.5f},
        {"text that is no number is an end of 0", NoiseSectionField::kEnd, "abc", true, 1500,
         unchanged, 0.5f},
        {"a start of 500 keeps the end",
         NoiseSectionField::kStart,
         "500",
         true,
         500,
         {500, 900, 1500},
         0.5f},
        {"a start at the end is refused", NoiseSectionField::kStart, "1500", true, 1000, unchanged,
         0.5f},
        {"a start above the end is refused", NoiseSectionField::kStart, "1800", true, 1000,
         unchanged, 0.5f},
        {"a peak scales every amplitude", NoiseSectionField::kPeak, "1", true, 1, unchanged, 1},
        {"a peak of 0 becomes 0.001", NoiseSectionField::kPeak, "0", true, 0.001f, unchanged,
         0.001f},
        {"an infinite end", NoiseSectionField::kEnd, "inf", false, 1500, unchanged, 0.5f},
        {"an end beyond a float", NoiseSectionField::kEnd, "1e999", false, 1500, unchanged, 0.5f},
        {"a NaN start", NoiseSectionField::kStart, "nan", false, 1000, unchanged, 0.5f},
        {"a minus infinite start", NoiseSectionField::kStart, "-inf", false, 1000, unchanged, 0.5f},
        {"an infinite peak", NoiseSectionField::kPeak, "inf", false, 0.5f, unchanged, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set().noiseSegments.MakeEmpty();
        NoiseSegment* s = Add({{1000, 0.25f}, {1200, 0.5f}, {1500, 0.1f}});
        // A value no row expects, so an operation that failed to report anything would be noticed,
        // even for the texts it rejects.
        float shown = -1;
        EXPECT_EQ(ApplyNoiseSectionField(target_, s, c.field, c.text, &shown), c.applied);
        EXPECT_FLOAT_EQ(shown, c.shown);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s->points[i].frequency, c.frequencies[i]);
        EXPECT_FLOAT_EQ(s->GetMaxAmplitude(), c.peak);
        // Reading the field afresh must give the same value the edit reported, since an entry
        // shows one or the other.
        EXPECT_FLOAT_EQ(NoiseSectionValue(target_, s, c.field), c.shown);
    }
}

TEST_F(NoiseSectionOperations, PartialCountsAreHeldInTheirRangeAndRegenerate) {
    NoiseSegment* s = Add({{100, 1}, {200, 1}});
    // Values outside 10 .. 5000 are moved to the nearer limit, not refused: 3 becomes 10 and 90000
    // becomes 5000, and the call still returns true.
    const struct { int32_t typed, kept; } cases[] = {{250, 250}, {3, 10}, {90000, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(ApplyNoiseSectionPartialCount(target_, s, c.typed));
        EXPECT_EQ(s->partialCount, c.kept);
        EXPECT_NEAR(Set().GetCount(), c.kept, 1);
    }
}

// A dialog left open holds on to its section: once it is gone, nothing it types edits the
// section that took its index, nor the set another breakpoint shows.
TEST_F(NoiseSectionOperations, ASectionThatIsGoneIsNotEdited) {
    NoiseSegment* first = Add({{100, 1}, {200, 1}}, true);
    NoiseSegment* second = Add({{300, 1}, {400, 1}});
    ASSERT_EQ(FindNoiseSection(target_, second), 1);
    RemoveSelectedNoiseSections(target_);
    // From here on the test uses the removed section's pointer only as a key for the lookup and
    // does not read through it.
    EXPECT_EQ(FindNoiseSection(target_, first), -1);
    EXPECT_EQ(FindNoiseSection(target_, second), 0);
    changes_ = 0;
    float shown = -1;
    EXPECT_FALSE(ApplyNoiseSectionField(target_, first, NoiseSectionField::kEnd, "900", &shown));
    EXPECT_FALSE(ApplyNoiseSectionPartialCount(target_, first, 500));
    // Unlike a text that is not finite, a missing section leaves the output untouched, as there is
    // no stored value to report.
    EXPECT_EQ(shown, -1);
    EXPECT_EQ(second->GetLastFrequency(), 400);
    EXPECT_EQ(second->partialCount, 100);
    EXPECT_EQ(changes_, 0);

    // With the timeline on, the set to edit depends on the current breakpoint, and there is none
    // at index 1. The section is still in ownPartials but can no longer be found through the
    // target.
    module_->SetTimelineEnabled(true);
    module_->currentBreakpoint = 1;
    EXPECT_EQ(FindNoiseSection(target_, second), -1) << "no breakpoint is edited now";
    EXPECT_FALSE(ApplyNoiseSectionField(target_, second, NoiseSectionField::kEnd, "900", &shown));
    EXPECT_EQ(second->GetLastFrequency(), 400);

    // A target without a module: the operations have to return without doing anything.
    NoiseSectionTarget none;
    ConvertSelectedNoiseSections(none, NoiseShape::kSinc);
    RemoveNoiseSections(none, 0);
    EXPECT_FALSE(ApplyNoiseSectionPartialCount(none, second, 20));
}

TEST_F(NoiseSectionOperations, EditsWhileTheSoundRenders) {
    SoundRig rig;
    auto* module = new NoisePartials();
    // Four sections, 1 .. 2, 3 .. 4, 5 .. 6 and 7 .. 8, with the first and third selected, so
    // conversions always leave some of them alone at first.
    for (int i = 0; i < 4; ++i) {
        auto* s = new NoiseSegment();
        s->MakeFlat(2, 1.0f + 2 * i, 2.0f + 2 * i, 0.1f);  // harmonics
        s->selected = i % 2 == 0;
        module->ownPartials.AddNoiseSegment(s, false);
    }
    // Done before rendering starts, so the voice has partials from its first block on.
    module->ReanalyzeBreakpoints(true);
    // A held envelope keeps the voice sounding for the whole test.
    auto* envelope = new ADSREnvelopeProcessor();
    envelope->sustainLevel.SetValue(1.0f);
    rig.Chain({module, envelope});
    NoiseSectionTarget target;
    // The target gets the sound's own mutex, the one the edits have to share with the render
    // thread.
    target.module = ModuleHandle(module, &rig.sound->Mutex());

    rig.sound->SetVoiceCount(2);
    // The voice takes its set in its first block, before the edits begin.
    RenderingSoundRig rendering(rig);
    // Conversions grow the points, counts and removals grow and shrink the partials the
    // render thread copies every block (a missing lock shows under ThreadSanitizer, and
    // under AddressSanitizer when the storage moves during a copy).
    const NoiseShape shapes[] = {NoiseShape::kSinc, NoiseShape::kPink, NoiseShape::kRectangle,
                                 NoiseShape::kBrown};
    // The four shapes take turns, so the point count keeps changing between 2 and 160. Every fifth
    // round also removes sections and adds one.
    for (int round = 0; round < 40; ++round) {
        ConvertSelectedNoiseSections(target, shapes[round % 4]);
        Partials* set = target.EditedSet();
        // Looked up anew in each round, as a removal makes earlier pointers stale. The list is
        // never empty here, because each removal is followed by an addition.
        const NoiseSegment* last = set->noiseSegments.ItemAt(set->noiseSegments.CountItems() - 1);
        // The count grows from 10 to 10 + 37 * 39 = 1453, inside the allowed range, so no round is
        // held at a limit.
        ApplyNoiseSectionPartialCount(target, last, 10 + 37 * round);
        if (round % 5 == 4) {
            // Takes section 0 and the selected ones. Four sections become two in round 4, and with
            // one added each time the list goes to 3, then 2, then stays at 1.
            RemoveNoiseSections(target, 0);
            // Taken only after RemoveNoiseSections has returned, because the target carries the
            // same mutex and a std::mutex must not be locked twice by one thread. The direct
            // AddNoiseSegment below does not go through the target, so the test has to lock for
            // it.
            std::lock_guard<std::mutex> lock(rig.sound->Mutex());
            auto* s = new NoiseSegment();
            s->MakeFlat(2, 1.0f + 0.1f * static_cast<float>(round), 9.0f, 0.1f);
            // Selected, so that the conversions of the following rounds have a section to work on.
            s->selected = true;
            set->AddNoiseSegment(s, false);
        }
    }
    // Rendering ends before the results are read, so the checks below need no lock.
    rendering.Stop();
    EXPECT_GT(rendering.Played(), 0) << "the voice played the sections";
    EXPECT_GT(module->ownPartials.noiseSegments.CountItems(), 0);
}

}  // namespace
