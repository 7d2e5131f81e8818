/*
 * Gives each voice a curve interpolated from a set of curves along a timeline, then lets a virtual
 * hook apply that curve to the voice's partials. The base class owns the curve set and one working
 * curve per voice, and handles storage and mutation. The two subclasses supply the default curve
 * and the gain kernel, and one of them also keeps an editor range in the chunk. SetVoiceCount has
 * to run before Process has an effect, because it allocates the working curves.
 */
#include "engine/processors/filters/EnvelopeFilters.h"

#include <algorithm>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "synth/dsp/FilterKernels.h"
#include "synth/dsp/ModulationKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"

namespace {

constexpr const char* kFilterDescription =
    "Flexible filter that is controlled by time or MIDI CC's.\nYou can build any type of "
    "filters without limitations:\nhigh-pass, low-pass, band-pass, band-reject...\nThe filter "
    "works on either partials, or absolute frequency.\n\nAdd resonance by using the "
    "[b]Resonance CC[/b] processor.";
constexpr const char* kOctaveDescription =
    "The connection between harmonics and musical notes.\nOctave filter amplifies/attenuates "
    "partials in octave distance.\nYou specify the filter curve for one octave, it is used for "
    "all octaves.\nThe filter can be controlled by time or MIDI CC's.";

// clang-format off
constexpr ParameterDescription kFilterTimeline[] = {
    {.name = "Filter Timeline", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Filter timeline", .randomized = false},
};
constexpr ParameterDescription kOctaveTimeline[] = {
    {.name = "Octave Filter Timeline", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Octave Filter timeline", .randomized = false},
};
// clang-format on

constexpr int32_t kCurveType = 1;
constexpr float kCurveShape = 1.0f;

// One table serves both directions: GetMutateOptions publishes name and id, and Mutate looks the
// id up again to find the curve property to randomise. Adding a row extends both.
struct MutateBit {
    const char* name;
    int32_t id;
    int32_t bit;
};
constexpr MutateBit kMutations[] = {
    {"Envelopes Amplitudes", 1, MultiSegmentCurve::kRandomizeValues},
    {"Envelopes Frequencies", 2, MultiSegmentCurve::kRandomizePositions},
    {"Envelopes Curves", 3, MultiSegmentCurve::kRandomizeShapes},
};

}  // namespace

EnvelopeFilterBase::EnvelopeFilterBase(const ProcessorLayout& layout) : PartialProcessor(layout) {
    // The set keeps a pointer to the timeline, which is a reference to parameter 0 of this
    // processor, so the curve position follows that parameter.
    envelopes.controllingParameter = &timeline;
}

EnvelopeFilterBase::~EnvelopeFilterBase() {
    delete[] voiceEnvelopes_;
}

// The curve sits at position 0, which is both the minimum and the default of the timeline, and the
// subclass fills in its points.
void EnvelopeFilterBase::AddDefaultCurve() {
    FreqEnvelope curve;
    curve.SetMode(FreqEnvelope::kModeFrequency);
    curve.position = 0.0f;
    MakeDefaultCurve(curve);
    envelopes.InsertEnvelope(curve, -1);
}

// Removal always takes index 0 because the remaining curves move up as the count shrinks; the loop
// ends with an empty set, so exactly one default curve is left afterwards.
void EnvelopeFilterBase::ResetToDefaults() {
    while (envelopes.CountEnvelopes() > 0) envelopes.RemoveEnvelopeAt(0);
    AddDefaultCurve();
    timeline.RemoveAllControllers();
    envelopes.controllingParameter = &timeline;
}

void EnvelopeFilterBase::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    // At least one working curve exists after this call, even for a count of 0, which keeps the
    // clamps to voiceCount_ - 1 valid.
    const int32_t n = std::max(count, 1);
    if (n != voiceCount_) {
        // Old working curves are dropped, not carried over; Process fills a voice's curve again in
        // each block before using it.
        delete[] voiceEnvelopes_;
        voiceEnvelopes_ = new FreqEnvelope[n];
        voiceCount_ = n;
    }
    // Room for the largest curve, so that the blocks only copy into it.
    const FreqEnvelope* largest = nullptr;
    for (int32_t i = 0; i < envelopes.CountEnvelopes(); ++i) {
        const FreqEnvelope* e = envelopes.GetEnvelope(i);
        // The strict comparison keeps the first of equally large curves: with 3, 5 and 5 points
        // the second curve is chosen.
        if (largest == nullptr || e->curve.CountPoints() > largest->curve.CountPoints()) {
            largest = e;
        }
    }
    // This also runs when the voice count is unchanged, so calling SetVoiceCount again makes room
    // for curves that have grown since. With an empty set the working curves stay as they are.
    if (largest != nullptr) {
        for (int32_t i = 0; i < voiceCount_; ++i) voiceEnvelopes_[i] = *largest;
    }
}

// Null until SetVoiceCount has run. A voice out of range is clamped: with 4 voices, 9 reads index
// 3 and -1 reads index 0.
const FreqEnvelope* EnvelopeFilterBase::VoiceEnvelope(int32_t voice) const {
    if (voiceEnvelopes_ == nullptr) return nullptr;
    return &voiceEnvelopes_[std::clamp(voice, 0, voiceCount_ - 1)];
}

void EnvelopeFilterBase::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                                 PartialList* in, PartialList** out) {
    // The filter works in place, so the output is the input list itself. It is set before the
    // early return so that the caller gets its list back even when nothing is applied.
    if (out != nullptr) *out = in;
    if (in == nullptr || voiceEnvelopes_ == nullptr) return;
    const int32_t v = std::clamp(voice, 0, voiceCount_ - 1);
    const uint8_t note =
        voiceStates.Count() > 0 ? voiceStates[voice].noteOnNote : ProcessorVoiceState::kNoNote;
    FreqEnvelope& curve = voiceEnvelopes_[v];
    // The working curve is refreshed once here and then shared by all sets of the list, so they
    // get the same gains within a block.
    envelopes.Process(&context, curve, note, v);
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyCurve(*set, curve);
    }
}

void EnvelopeFilterBase::GetMutateOptions(PList* options) {
    if (options == nullptr) return;
    for (const MutateBit& m : kMutations) {
        auto* option = new ProcessorParameterMutateOption();
        option->name = m.name;
        option->id = m.id;
        options->AddItem(option);
    }
}

// Options are independent: each one that applies starts its own randomising pass with only its own
// bit, so choosing two gives two passes with the same amount.
void EnvelopeFilterBase::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr) return;
    for (const MutateBit& m : kMutations) {
        const ProcessorParameterMutateOption* entry = option->Find(m.id);
        if (entry != nullptr && entry->Applies()) envelopes.RandomizeCurves(amount, m.bit, false);
    }
}

// The order is the format that UnflattenSpecific reads back. After the header come a 4-byte range,
// an 8-byte zero and a 4-byte parameter count, 16 bytes in all, then the timeline and the curves.
void EnvelopeFilterBase::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(Layout()->tag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(StoredRange());
    buffer.WriteInt64(0);
    buffer.WriteInt32(1);
    timeline.Flatten(buffer);
    envelopes.Flatten(buffer);
}

int32_t EnvelopeFilterBase::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, Layout()->tag, kVersion)) return -1;
    // These are the 16 bytes of the three fixed fields (4 + 8 + 4), checked once so that the reads
    // below need no checks of their own.
    if (buffer.Remaining() < 16) return -1;
    int32_t range = 0;
    int64_t unused = 0;
    int32_t parameterCount = 0;
    buffer.ReadInt32(range);
    buffer.ReadInt64(unused);
    buffer.ReadInt32(parameterCount);

    // A trial read first: a curve set that fails must not leave a changed timeline.
    const int32_t start = buffer.position;
    {
        // The trial objects live only in this block. They consume the same bytes in the same order
        // as the real read, so a bad chunk is refused before any member is touched.
        MIDIParameter trialTimeline(Layout()->parameters[0]);
        FreqEnvelopeArray trialCurves;
        if (parameterCount > 0 && trialTimeline.Unflatten(buffer) != 0) return -1;
        if (trialCurves.Unflatten(buffer) != 0) return -1;
    }
    // Rewinding lets the members read the bytes that have just passed the trial, which is why the
    // results below are not tested again.
    buffer.position = start;
    if (parameterCount > 0) timeline.Unflatten(buffer);
    envelopes.Unflatten(buffer);
    if (envelopes.CountEnvelopes() == 0) AddDefaultCurve();
    TakeStoredRange(range);
    envelopes.controllingParameter = &timeline;
    return 0;
}

const ProcessorLayout Filter::kLayout = {.tag = Filter::kTag,
                                         .version = EnvelopeFilterBase::kVersion,
                                         .parameters = kFilterTimeline,
                                         .description = kFilterDescription};

Filter::Filter() : EnvelopeFilterBase(kLayout) {
    // Called here and not in the base constructor, because MakeDefaultCurve is pure virtual there
    // and the override is reachable only once the base part is built.
    ResetToDefaults();
}

void Filter::MakeDefaultCurve(FreqEnvelope& envelope) const {
    // A constant gain of 1 leaves the amplitudes as they are, so a new filter is neutral.
    envelope.ResetToConstant(1.0f);
}

void Filter::ApplyCurve(Partials& set, const FreqEnvelope& envelope) const {
    ApplyEnvelopeGain(set, envelope);
}

void Filter::TakeStoredRange(int32_t range) {
    // Zero or a negative number falls back to the default: a stored 0 gives 200, a stored 64 stays
    // 64.
    editorHarmonicRange = range > 0 ? range : kDefaultHarmonicRange;
}

const ProcessorLayout OctaveFilter::kLayout = {.tag = OctaveFilter::kTag,
                                               .version = EnvelopeFilterBase::kVersion,
                                               .parameters = kOctaveTimeline,
                                               .description = kOctaveDescription};

OctaveFilter::OctaveFilter() : EnvelopeFilterBase(kLayout) {
    ResetToDefaults();
}

// Two points at 1 and 2, the ends of the octave, both at level 1, so the default curve is flat.
void OctaveFilter::MakeDefaultCurve(FreqEnvelope& envelope) const {
    envelope.curve.ResetToSinglePoint(1.0f, 1.0f, kCurveShape, kCurveType);
    envelope.curve.InsertPoint(2.0f, 1.0f, kCurveShape, kCurveType, 0);
}

void OctaveFilter::ApplyCurve(Partials& set, const FreqEnvelope& envelope) const {
    ApplyOctaveFilter(set, envelope);
}
