/*
 * Pins down the behaviour of the graph's processor base class: its type table, its saved 'Trns'
 * chunk, its per-voice note records and its links to queues. The chunk tests write a processor
 * into a buffer, read it back through borrowed views, and then damage, cut or mismatch the bytes
 * to check that a refused read leaves the target as it was. Queues are saved as ids, so a read
 * processor holds pending ids until a resolver turns them into pointers. Expected offsets and
 * sizes are literal numbers, so a change to the stored layout shows up here even if writing and
 * reading still agree with each other.
 */
#include "engine/graph/PartialProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/Splitter.h"

namespace {

// A reading view of the first n bytes written (all of them for n < 0).
PBuffer View(const PBuffer& written, int32_t n = -1) {
    // The view has a read position of its own and shares the bytes, so the written buffer must
    // outlive it. A length of 0 gives an empty view, not the whole buffer; the truncation test
    // starts there.
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

// Copies count words from byte offset from in the machine's own byte order. Nothing checks the
// range, so the buffer must hold from + 4 * count bytes.
std::vector<int32_t> Int32s(const PBuffer& b, int32_t from, int32_t count) {
    std::vector<int32_t> out(static_cast<size_t>(count));
    std::memcpy(out.data(), b.data + from, sizeof(int32_t) * static_cast<size_t>(count));
    return out;
}

// A processor with a class chunk of its own, to see that 'Trns' hands over to it.
class Tagged : public PartialProcessor {
public:
    // Eight bytes, tag and payload, which Flatten places directly behind the base's own part.
    void FlattenSpecific(PBuffer& b) override {
        b.WriteInt32(static_cast<int32_t>(FourCC("Tagd")));
        b.WriteInt32(payload);
    }
    int32_t UnflattenSpecific(PBuffer& b) override {
        // Starts at 0, which is not the tag, so a read that delivers nothing cannot pass the
        // comparison below.
        int32_t tag = 0;
        b.ReadInt32(tag);
        // Both checks come before the payload is read, so a refusal leaves the old payload in
        // place. The -1 has to come back out of the base's Unflatten.
        if (static_cast<uint32_t>(tag) != FourCC("Tagd") || b.Remaining() < 4) return -1;
        b.ReadInt32(payload);
        return 0;
    }
    int32_t payload = 0;
};

// Reports its own destruction through a flag that must outlive it, since the object cannot be
// asked once it is gone.
struct Deleted : PartialProcessor {
    explicit Deleted(bool* flag) : flag_(flag) {}
    ~Deleted() override { *flag_ = true; }
    bool* flag_;
};

}  // namespace

TEST(ProcessorTypes, FlagBitsKeepTheirStoredValues) {
    const struct {
        uint32_t flag;
        uint32_t value;
    } bits[] = {
        {kProcessorHasMuteButton, 0x1}, {kProcessorCanDetach, 0x2},    {kProcessorHasPresets, 0x4},
        {kProcessorIsEnvelope, 0x8},    {kProcessorFlag10, 0x10},      {kProcessorFlag20, 0x20},
        {kProcessorHasReset, 0x40},     {kProcessorHasLiveView, 0x80}, {kProcessorFlag100, 0x100},
    };
    for (const auto& bit : bits) EXPECT_EQ(bit.flag, bit.value);
    // 71 is 0x47: 0x40 + 0x4 + 0x2 + 0x1, that is reset, presets, detach and mute, the same four
    // bits as kUsual in the next test.
    EXPECT_EQ(kDefaultProcessorFlags, 71u);
    EXPECT_EQ(kProcessorEffect, 0);
    EXPECT_EQ(kProcessorSource, 1);
    EXPECT_EQ(kProcessorAdder, 2);
    EXPECT_EQ(kProcessorSplitter, 3);
}

TEST(ProcessorTypes, NamesClassesAndFlagsOfEveryId) {
    // The module box's mute, detach, presets and reset buttons.
    constexpr uint32_t kUsual =
        kProcessorHasMuteButton | kProcessorCanDetach | kProcessorHasPresets | kProcessorHasReset;
    struct Row {
        int32_t id;
        const char* name;
        int32_t processorClass;
        uint32_t flags;
    };
    // Ids run from 1 to 36 with a gap at 34, which the refusal test below covers. A new type needs
    // a row here, as the loop visits just the ids listed.
    const Row rows[] = {
        {1, "Partial Editor", kProcessorSource, kUsual},
        {2, "Adder", kProcessorAdder, kUsual},
        {3, "Splitter", kProcessorSplitter, kUsual},
        {4, "ADSR Envelope", kProcessorEffect,
         kUsual | kProcessorIsEnvelope | kProcessorHasLiveView | kProcessorFlag100},
        {5, "Filter", kProcessorEffect, kUsual | kProcessorHasLiveView},
        {6, "Tremolo", kProcessorEffect, kUsual | kProcessorHasLiveView},
        {7, "Vibrato", kProcessorEffect, kUsual | kProcessorHasLiveView},
        {8, "Partial Viewer", kProcessorEffect, kProcessorCanDetach},
        {9, "PWM", kProcessorEffect, kUsual | kProcessorFlag100},
        {10, "Inharmonicity", kProcessorEffect, kUsual | kProcessorFlag100},
        {11, "Octave Filter", kProcessorEffect, kUsual | kProcessorFlag20 | kProcessorHasLiveView},
        {12, "Octave Filter CC", kProcessorEffect,
         kUsual | kProcessorFlag10 | kProcessorFlag20 | kProcessorFlag100},
        {13, "Harmonic Modifier", kProcessorEffect, kUsual | kProcessorFlag10 | kProcessorFlag100},
        {14, "Even/Odd Harmonics Filter", kProcessorEffect,
         kUsual | kProcessorFlag10 | kProcessorFlag100},
        {15, "Resonance CC", kProcessorEffect, kUsual | kProcessorFlag100},
        {16, "Pitch Bend CC", kProcessorEffect, kUsual},
        {17, "Tremolo CC", kProcessorEffect, kUsual | kProcessorFlag100},
        {18, "Vibrato CC", kProcessorEffect, kUsual | kProcessorFlag100},
        {19, "Detune", kProcessorEffect, kUsual | kProcessorFlag100},
        {20, "Gain", kProcessorEffect, kUsual | kProcessorFlag100},
        {21, "Waveforms", kProcessorSource, kUsual | kProcessorFlag100},
        {22, "Filter CC", kProcessorEffect, kUsual | kProcessorFlag100},
        {23, "Noise", kProcessorSource, kUsual | kProcessorFlag100},
        {24, "Delay", kProcessorEffect, kUsual | kProcessorFlag100},
        {25, "Decay", kProcessorEffect, kUsual | kProcessorHasLiveView},
        {26, "Random Decay", kProcessorEffect, kUsual | kProcessorFlag100},
        {27, "Natural Envelope", kProcessorEffect, kUsual | kProcessorIsEnvelope},
        {28, "Harmonizer", kProcessorEffect, kUsual | kProcessorFlag20 | kProcessorFlag100},
        {29, "Jitter&Shimmer CC", kProcessorEffect, kUsual | kProcessorFlag20 | kProcessorFlag100},
        {30, "Duplicate", kProcessorEffect, kUsual | kProcessorFlag100},
        {31, "Compressor", kProcessorEffect, kUsual | kProcessorFlag100},
        {32, "Noise Editor", kProcessorSource, kUsual},
        {33, "Ring Modulator", kProcessorEffect, kUsual | kProcessorFlag100},
        {35, "Wave Morpher", kProcessorSource, kUsual | kProcessorFlag100},
        {36, "FM", kProcessorSource, kUsual | kProcessorFlag100},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PartialProcessor::GetTypeName(row.id), row.name) << row.id;
        const ProcessorTypeInfo* info = FindProcessorType(row.id);
        // ASSERT rather than EXPECT, because the next lines dereference the entry.
        ASSERT_NE(info, nullptr) << row.id;
        EXPECT_EQ(info->processorClass, row.processorClass) << row.id;
        EXPECT_EQ(info->flags, row.flags) << row.id;

        // A type whose class exists comes out with the table's class, type and flags.
        PartialProcessor* p = PartialProcessor::CreateByType(row.id);
        // A type may be in the table and still have no class. Creation must then give null, in
        // step with what CanCreateType says.
        EXPECT_EQ(p != nullptr, PartialProcessor::CanCreateType(row.id)) << row.id;
        if (p == nullptr) continue;
        EXPECT_EQ(p->typeId, row.id);
        EXPECT_EQ(p->processorClass, row.processorClass);
        EXPECT_EQ(p->flags, row.flags);
        // The caller gets the one reference, and the Release below gives it back.
        EXPECT_EQ(p->ReferenceCount(), 1);
        EXPECT_EQ(p->queue, nullptr);
        EXPECT_EQ(p->CountVoiceStates(), 0);
        p->Release();
    }
    // The loop would also pass if nothing could be created at all; these two ids make sure that
    // some types really go through the checks on a created object.
    EXPECT_TRUE(PartialProcessor::CanCreateType(2));
    EXPECT_TRUE(PartialProcessor::CanCreateType(3));
}

TEST(ProcessorTypes, IdsWithoutTypeAreRefused) {
    // The gap in the table, the id of an untyped processor, one past the last id, and the
    // extremes, where careless index arithmetic would overflow.
    for (int32_t id : {34, 0, 37, -1, 1000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(PartialProcessor::GetTypeName(id), "Unknown") << id;
        EXPECT_EQ(PartialProcessor::CreateByType(id), nullptr) << id;
        EXPECT_EQ(FindProcessorType(id), nullptr) << id;
    }
}

TEST(PartialProcessor, FreshProcessor) {
    PartialProcessor p;
    EXPECT_EQ(p.processorClass, kProcessorEffect);
    EXPECT_EQ(p.typeId, 0);
    EXPECT_EQ(p.flags, kDefaultProcessorFlags);
    EXPECT_EQ(p.muted.load(), 0);
    EXPECT_EQ(p.box.left, 0.0f);
    // Right lies below left (-1 against 0), so a fresh box is not a valid rectangle yet.
    EXPECT_EQ(p.box.right, -1.0f);
    EXPECT_EQ(p.box.bottom, -1.0f);
    EXPECT_EQ(p.GetSound(), nullptr);
    EXPECT_EQ(p.GetVirtualControllerRoster(), nullptr);
    // There are no parameters to draw, and false tells the caller that nothing changed.
    EXPECT_FALSE(p.Randomize());
}

TEST(PartialProcessor, TrnsLayoutAndRoundTrip) {
    // Declared before the processors so that they are destroyed after them; the processors' lists
    // hold plain pointers to these queues.
    ProcessorQueue q3, q7;
    q3.id = 3;
    q7.id = 7;
    Tagged p;
    // Set by hand, since Tagged is not made by CreateByType, which would fill in class and type.
    p.processorClass = kProcessorSource;
    p.typeId = 21;
    p.muted = 1;
    p.box = PRect(10, 20, 110, 70);
    p.payload = 4242;
    p.inputQueues.AddItem(&q3);
    p.inputQueues.AddItem(&q7);

    PBuffer out;
    p.Flatten(out);
    // The 44 fixed bytes are five words (tag, version, class, type, mute) for 20, the box for 16
    // and the two queue counts for 8. Two input ids add 8 and the class chunk 8, giving 60.
    ASSERT_EQ(out.position, 44 + 8 + 8);
    // The tag is written as an integer, low byte first, so its letters appear reversed in the
    // buffer.
    EXPECT_EQ(std::memcmp(out.data, "snrT", 4), 0);
    EXPECT_EQ(Int32s(out, 4, 4), (std::vector<int32_t>{1, 1, 21, 1}));
    // After the box: two inputs 3 and 7, no outputs, then the class chunk.
    EXPECT_EQ(Int32s(out, 36, 4), (std::vector<int32_t>{2, 3, 7, 0}));
    // 52 is the 44 fixed bytes plus the two ids, so the class chunk follows with no length word or
    // padding between.
    EXPECT_EQ(std::memcmp(out.data + 52, "dgaT", 4), 0);

    PBuffer in = View(out);
    Tagged back;  // created as the type it reads, as the queue does
    back.processorClass = kProcessorSource;
    back.typeId = 21;
    ASSERT_EQ(back.Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(back.processorClass, kProcessorSource);
    EXPECT_EQ(back.typeId, 21);
    EXPECT_EQ(back.muted.load(), 1);
    EXPECT_EQ(back.box.left, 10.0f);
    EXPECT_EQ(back.box.bottom, 70.0f);
    EXPECT_EQ(back.payload, 4242);
    // The ids wait for the sound to resolve them.
    EXPECT_EQ(back.inputQueues.CountItems(), 0);
    ASSERT_EQ(back.PendingInputIds().Count(), 2);
    EXPECT_EQ(back.PendingInputIds()[0], 3);
    EXPECT_EQ(back.PendingInputIds()[1], 7);
    EXPECT_EQ(back.PendingOutputIds().Count(), 0);

    // Resolution keeps the order and drops ids that name no queue.
    back.ResolveQueueIds([&](int32_t id) { return id == 7 ? &q7 : nullptr; });
    // Id 3 resolves to null and leaves no empty slot, so queue 7 moves up to index 0.
    ASSERT_EQ(back.inputQueues.CountItems(), 1);
    EXPECT_EQ(back.inputQueues.ItemAt(0), &q7);
    EXPECT_EQ(back.PendingInputIds().Count(), 0);
}

TEST(PartialProcessor, TrnsRefusals) {
    Tagged p;
    p.typeId = 5;
    p.outputQueues.AddItem(nullptr);  // an empty entry is stored as id 0
    PBuffer out;
    p.Flatten(out);
    // With no inputs the input count at 36 is 0, the output count at 40 is 1, and its single id at
    // 44 is 0. The class chunk therefore starts at 48.
    EXPECT_EQ(Int32s(out, 40, 2), (std::vector<int32_t>{1, 0}));

    // Version 2: refused; nothing after the version is read.
    PBuffer v2(out);
    // Changes the copy alone; the later cases build on the undamaged bytes in out.
    std::memcpy(v2.data + 4, "\x02\0\0\0", 4);
    PBuffer in = View(v2);
    Tagged back;
    back.typeId = 99;
    EXPECT_EQ(back.Unflatten(in), -1);
    // Four bytes of tag and four of version have been consumed.
    EXPECT_EQ(in.position, 8);
    EXPECT_EQ(back.typeId, 99);
    back.typeId = 5;  // from here on the ids agree: each refusal has its own cause

    PBuffer wrongTag(out);
    wrongTag.data[0] = 'x';
    in = View(wrongTag);
    EXPECT_EQ(back.Unflatten(in), -1);

    // Every truncation is refused, and the fields stay as they were.
    int32_t full = out.position;
    // The chunk is 56 bytes long. Cuts from 48 on leave the base's part whole and fail in the
    // class chunk, yet the fields must still be the old ones: the base's values may take effect
    // only once the class chunk has been accepted.
    for (int32_t n = 0; n < full; ++n) {
        Tagged t;
        t.typeId = 5;
        // The stored value is 0, so a 7 that survives shows the field was not written.
        t.muted = 7;
        PBuffer cut = View(out, n);
        EXPECT_EQ(t.Unflatten(cut), -1) << n;
        EXPECT_EQ(t.muted.load(), 7) << n;
        EXPECT_EQ(t.PendingOutputIds().Count(), 0) << n;
    }

    // A count far beyond the bytes that remain.
    PBuffer huge(out);
    // Four times this count does not fit in 32 bits, so a length check that multiplies in int32_t
    // would overflow instead of refusing.
    int32_t big = 0x7FFFFFFF;
    std::memcpy(huge.data + 36, &big, 4);
    in = View(huge);
    EXPECT_EQ(back.Unflatten(in), -1);

    // A failing class chunk is passed on.
    PBuffer badClass(out);
    // Byte 48 is the first of the class chunk's tag, so the base's part is still valid and the
    // refusal comes from UnflattenSpecific.
    badClass.data[48] = 'x';
    in = View(badClass);
    EXPECT_EQ(back.Unflatten(in), -1);
}

// The created class decides type and class: a 'Trns' naming others would be saved back
// under ids that no longer match the object and could not be read again.
TEST(PartialProcessor, TrnsNamingAnotherTypeOrClassIsRefused) {
    Tagged stored;
    stored.typeId = 19;
    stored.processorClass = kProcessorEffect;
    stored.payload = 3;
    PBuffer out;
    stored.Flatten(out);
    // After the matching pair, the cases differ in type alone, in class alone, and in both. The
    // last shows that type 0 is no wildcard: it has to match as well.
    const struct {
        int32_t type;
        int32_t processorClass;
        int32_t expected;
    } cases[] = {
        {19, kProcessorEffect, 0},  {20, kProcessorEffect, -1}, {19, kProcessorSource, -1},
        {21, kProcessorSource, -1}, {0, kProcessorEffect, -1},
    };
    for (const auto& c : cases) {
        Tagged t;
        t.typeId = c.type;
        t.processorClass = c.processorClass;
        t.muted = 5;
        PBuffer in = View(out);
        EXPECT_EQ(t.Unflatten(in), c.expected) << c.type << " " << c.processorClass;
        EXPECT_EQ(t.typeId, c.type);
        EXPECT_EQ(t.processorClass, c.processorClass);
        // The payload too keeps its initial 0 on a refusal, so a mismatch must not let the class
        // chunk change the object.
        EXPECT_EQ(t.payload, c.expected == 0 ? 3 : 0);
        EXPECT_EQ(t.muted.load(), c.expected == 0 ? 0 : 5);
    }
}

// An event that falls on the stored time of its opposite is moved one sample later. Here the
// note-off at 1000 meets the note-on at 1000 and becomes 1001; the next note-on at 1001 meets that
// and becomes 1002; the one at 5000 meets nothing and stays.
TEST(PartialProcessor, NoteEventsNeverShareASamplePosition) {
    PartialProcessor p;
    p.SetVoiceCount(4);
    // A reference into the voice records, good for this whole test because the voice count is not
    // changed again; a resize may replace the storage.
    const ProcessorVoiceState& s = p.VoiceState(2);
    // 255 stands for no note; MIDI notes end at 127.
    EXPECT_EQ(s.noteOnNote, 255);
    EXPECT_EQ(s.noteOffNote, 255);

    // No note-off yet: stored as given.
    p.NoteOn(VoiceContext{}, 2, 1000, 60, 0.5f, 0);
    EXPECT_EQ(s.noteOnTime, 1000u);
    EXPECT_EQ(s.noteOnNote, 60);
    EXPECT_EQ(s.noteOnVelocity, 0.5f);
    p.NoteOff(VoiceContext{}, 2, 1000, 60, 0.25f);
    EXPECT_EQ(s.noteOffTime, 1001u);
    EXPECT_EQ(s.noteOffNote, 60);
    EXPECT_EQ(s.noteOffVelocity, 0.25f);
    p.NoteOn(VoiceContext{}, 2, 1001, 62, 1.0f, 1);
    EXPECT_EQ(s.noteOnTime, 1002u);
    EXPECT_EQ(s.legato, 1);
    p.NoteOn(VoiceContext{}, 2, 5000, 64, 1.0f, 0);
    EXPECT_EQ(s.noteOnTime, 5000u);

    p.SetVoiceFinished(99);  // clamped to the last voice
    EXPECT_EQ(p.VoiceState(3).finished, 1);
    // Set by hand so that the clearing by BeginBlock(1) can be seen.
    p.VoiceState(1).done = 1;
    p.BeginBlock(-5);  // clamped to voice 0
    p.BeginBlock(1);
    EXPECT_EQ(p.VoiceState(1).done, 0);
    p.ResetVoice(2);
    EXPECT_EQ(s.noteOnNote, 255);
    EXPECT_EQ(s.noteOnTime, 0u);
}

// Storage is reused when the new count fits and the capacity is at most 128; otherwise it is
// replaced and the old records are lost. So 32 to 16 keeps it, 32 to 200 outgrows it, and 200 to
// 100 gives the large block back although 100 would fit.
TEST(PartialProcessor, VoiceCountResizeRule) {
    PartialProcessor p;
    p.SetVoiceCount(32);
    EXPECT_EQ(p.CountVoiceStates(), 32);
    EXPECT_EQ(p.VoiceStateCapacity(), 32);
    for (int32_t v = 0; v < 32; ++v) EXPECT_EQ(p.VoiceState(v).noteOnNote, 255);

    p.NoteOn(VoiceContext{}, 5, 77, 61, 1.0f, 0);
    // Kept for comparing addresses; it must not be dereferenced after the storage is replaced
    // further down.
    const ProcessorVoiceState* storage = p.voiceStates.Data();
    p.SetVoiceCount(16);  // kept: storage, capacity and the first records
    EXPECT_EQ(p.voiceStates.Data(), storage);
    EXPECT_EQ(p.VoiceStateCapacity(), 32);
    EXPECT_EQ(p.CountVoiceStates(), 16);
    EXPECT_EQ(p.VoiceState(5).noteOnNote, 61);

    p.SetVoiceCount(0);  // count 0, storage kept
    EXPECT_EQ(p.CountVoiceStates(), 0);
    EXPECT_EQ(p.VoiceStateCapacity(), 32);

    p.SetVoiceCount(200);  // above the capacity: fresh records
    EXPECT_EQ(p.VoiceStateCapacity(), 200);
    EXPECT_EQ(p.VoiceState(5).noteOnNote, 255);
    // Marks voice 5 again, so that the 255 after the next resize proves its record is a new one.
    p.NoteOn(VoiceContext{}, 5, 77, 61, 1.0f, 0);
    p.SetVoiceCount(100);  // the capacity is above 128: reallocated
    EXPECT_EQ(p.VoiceStateCapacity(), 100);
    EXPECT_EQ(p.CountVoiceStates(), 100);
    EXPECT_EQ(p.VoiceState(5).noteOnNote, 255);

    p.SetVoiceCount(300);
    p.SetVoiceCount(0);  // room for one record, capacity 0
    EXPECT_EQ(p.VoiceStateCapacity(), 0);
    EXPECT_EQ(p.CountVoiceStates(), 0);
    p.BeginBlock(0);  // no records: nothing to clear, no crash
}

TEST(PartialProcessor, ReleaseAndQueueReplacement) {
    bool deleted = false;
    // On the heap, because the last Release deletes the object. It starts with one reference, and
    // the added one makes two, so the second Release is the one that destroys it.
    auto* p = new Deleted(&deleted);
    p->referenceCount.fetch_add(1);
    p->Release();
    EXPECT_FALSE(deleted);
    p->Release();
    EXPECT_TRUE(deleted);

    ProcessorQueue a, b, c;
    PartialProcessor q;
    q.inputQueues.AddItem(&a);
    q.inputQueues.AddItem(&b);
    // The same queue twice, to tell replacing the first match from replacing all of them.
    q.inputQueues.AddItem(&a);
    q.ReplaceInputQueue(&c, &a);  // only the first entry
    EXPECT_EQ(q.inputQueues.ItemAt(0), &c);
    EXPECT_EQ(q.inputQueues.ItemAt(2), &a);
    // The new queue must not be appended when the old one is not found, hence the count of 0.
    q.ReplaceOutputQueue(&c, &a);  // absent: nothing
    EXPECT_EQ(q.outputQueues.CountItems(), 0);
    q.outputQueues.AddItem(&b);
    q.ReplaceOutputQueue(&a, &b);
    EXPECT_EQ(q.outputQueues.ItemAt(0), &a);
}
