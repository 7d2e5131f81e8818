/*
 * Builds small sounds from splitters and adders and checks what a Sound holds: queues and their
 * links, settings, voices and the portamento curve. Chunks written by Flatten, or by hand for
 * earlier versions, go through a borrowed view into Unflatten, and the result is compared with the
 * source or with fixed byte offsets. A refused chunk has to leave the target sound as it was. In
 * the last test the sound sits in a manager, and the manager's controllers are stored and loaded
 * along with it.
 */
#include "engine/sound/Sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/Splitter.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/dsp/SynthMath.h"

namespace {

// Unflatten gets a second buffer that borrows the written bytes, so reading does not move the
// position of the buffer that was written. The view owns nothing: the written buffer has to
// outlive it. A negative n takes all bytes written so far, and a smaller n cuts the chunk short.
PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

// The start is a byte offset but the count is in integers, so (12, 5) covers bytes 12 to 31.
// Copying with memcpy keeps the read valid at offsets that are not aligned for an int32_t.
std::vector<int32_t> Int32s(const PBuffer& b, int32_t from, int32_t count) {
    std::vector<int32_t> out(static_cast<size_t>(count));
    std::memcpy(out.data(), b.data + from, sizeof(int32_t) * static_cast<size_t>(count));
    return out;
}

float FloatAt(const PBuffer& b, int32_t at) {
    float f;
    std::memcpy(&f, b.data + at, 4);
    return f;
}

// Hands out a raw pointer that no test deletes; the queue is meant to go straight into a sound
// with AddQueue.
ProcessorQueue* QueueWith(PartialProcessor* processor) {
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(processor, nullptr);
    return queue;
}

// A connection from x to y, stored on both sides.
void Connect(ProcessorQueue* x, ProcessorQueue* y) {
    // A link leaves from the last processor of one queue and enters at the first of the other. The
    // order of the calls is the order in both lists, which the round trip compares entry by entry.
    x->Tail()->outputQueues.AddItem(y);
    y->Head()->inputQueues.AddItem(x);
}

// splitter queue -> two adder queues; the first adder queue also feeds the second.
struct Graph {
    // The order of the AddQueue calls gives the ids 1, 2 and 3 to fork, left and right in a fresh
    // sound. The order of the Connect calls makes the inputs of right fork first, then left. Since
    // left holds two processors, its inputs and its outputs sit on different ones, and a loader
    // that mixes up head and tail shows.
    explicit Graph(Sound& sound) {
        fork = QueueWith(new Splitter());
        left = QueueWith(new Adder());
        right = QueueWith(new Adder());
        left->InsertProcessor(new Splitter(), nullptr);
        sound.AddQueue(fork);
        sound.AddQueue(left);
        sound.AddQueue(right);
        Connect(fork, left);
        Connect(fork, right);
        Connect(left, right);
    }
    // The pointers only refer to queues held by the sound. They are of no use once that sound has
    // dropped or replaced its queues.
    ProcessorQueue* fork;
    ProcessorQueue* left;
    ProcessorQueue* right;
};

// A 'Pres' chunk of an older version without queues.
PBuffer OlderChunk(int32_t version) {
    PBuffer b;
    // The tag goes out as an integer, low byte first, so in memory it reads "serP"; the test of
    // the fresh chunk looks for those bytes.
    b.WriteInt32(static_cast<int32_t>(FourCC("Pres")));
    b.WriteInt32(version);
    // Only version 1 has the two strings, and they stand between the version and the next queue
    // id.
    if (version == 1) {
        b.WritePString(PString("name"));
        b.WritePString(PString("author"));
    }
    b.WriteInt32(7);   // next queue id
    b.WriteInt32(32);  // voices
    // Versions 1 to 3 go from the voice count straight to the queue count. From version 4 on, six
    // more values of four bytes each stand in between.
    if (version >= 4) {
        b.WriteInt32(12);    // pitch-bend range
        b.WriteInt32(1);     // play mode
        b.WriteInt32(250);   // portamento time
        b.WriteInt32(3);     // portamento shape
        b.WriteFloat(0.6f);  // volume
        b.WriteInt32(99);    // discarded
    }
    b.WriteInt32(0);  // queues
    return b;
}

}  // namespace

TEST(Sound, FreshSound) {
    Sound sound;
    EXPECT_EQ(sound.GetVoiceCount(), 32);
    EXPECT_EQ(sound.GetVoices().Count(), 32);
    // MIDI notes run from 0 to 127, so 255 can't be mistaken for a note that was played.
    EXPECT_EQ(sound.GetVoices()[31].note, 255);
    EXPECT_EQ(sound.GetVoices()[0].firstBlockPending, 1);
    EXPECT_EQ(sound.GetPresetVolume(), 1.0f);
    // Numbering starts at 1 because 0 is the id of the internal queue, checked below.
    EXPECT_EQ(sound.GetNextQueueId(), 1);
    EXPECT_EQ(sound.GetCentsPerOctave(), 1200.0f);
    EXPECT_EQ(sound.GetInternalQueue().sound, &sound);
    EXPECT_EQ(sound.GetInternalQueue().id, 0);
    EXPECT_TRUE(sound.GetPortamentoCurveTable().linear);
    EXPECT_FALSE(sound.HasSource());
    EXPECT_EQ(sound.GetErrorMessage(), "");
}

TEST(Sound, FreshSoundChunk) {
    Sound sound;
    PBuffer out;
    sound.Flatten(out);
    ASSERT_EQ(out.position, 60);  // 56 bytes of header, no controller chunk, no queues
    EXPECT_EQ(std::memcmp(out.data, "serP", 4), 0);
    // From byte 4 on: version 6, next queue id 1, 32 voices, bend range 2, play mode 0 and
    // portamento time 100. Other tests patch the chunk at these offsets, so a change of the layout
    // has to be carried over to them.
    EXPECT_EQ(Int32s(out, 4, 6), (std::vector<int32_t>{6, 1, 32, 2, 0, 100}));
    EXPECT_EQ(Int32s(out, 28, 1)[0], 0);
    // The floats at 32, 36 and 40 are the volume, the cents per octave and the portamento curve.
    EXPECT_EQ(FloatAt(out, 32), 1.0f);
    EXPECT_EQ(FloatAt(out, 36), 1200.0f);
    EXPECT_EQ(FloatAt(out, 40), 50.0f);
    // The last of these four, at byte 56, is the number of queues; with its four bytes the chunk
    // comes to 60.
    EXPECT_EQ(Int32s(out, 44, 4), (std::vector<int32_t>{0, 0, 0, 0}));

    std::atomic<float> volume{0.25f};
    // Once a volume pointer is set, Flatten stores the value behind it, here 0.25, and not the
    // preset volume of 1.
    sound.SetVolumePointer(&volume);
    PBuffer withVolume;
    sound.Flatten(withVolume);
    EXPECT_EQ(FloatAt(withVolume, 32), 0.25f);
}

TEST(Sound, PresRoundTripKeepsConnectionsOnBothSides) {
    Sound sound;
    Graph g(sound);
    EXPECT_EQ(g.fork->id, 1);
    EXPECT_EQ(g.left->id, 2);
    EXPECT_EQ(g.right->id, 3);
    // The range 7, time 300, curve 80 and 600 cents differ from the fresh values 2, 100, 50 and
    // 1200, so a field lost on the way can't pass by accident.
    sound.SetPitchBendRange(7);
    sound.SetPlayMode(kPlayModeMonoLegato);
    sound.SetPortamento(1);
    sound.SetPortamentoTime(300);
    sound.SetPortamentoShape(kPortamentoExponential);
    sound.SetPortamentoCurve(80.0f);
    sound.SetCentsPerOctave(600.0f);
    PBuffer out;
    sound.Flatten(out);

    Sound back;
    back.AddQueue(QueueWith(new Adder()));  // replaced by the loaded graph
    PBuffer in = View(out);
    ASSERT_EQ(back.Unflatten(in), 0);
    // The reader has to stop exactly at the end of the chunk; a field read with the wrong size
    // would leave bytes over or run out of them.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(back.GetNextQueueId(), 4);
    EXPECT_EQ(back.GetPitchBendRange(), 7);
    EXPECT_EQ(back.GetPlayMode(), kPlayModeMonoLegato);
    EXPECT_EQ(back.GetPortamento(), 1);
    EXPECT_EQ(back.GetPortamentoTime(), 300);
    EXPECT_EQ(back.GetPortamentoShape(), kPortamentoExponential);
    EXPECT_EQ(back.GetPortamentoCurve(), 80.0f);
    EXPECT_EQ(back.GetCentsPerOctave(), 600.0f);
    // A fresh sound has a linear curve, so this fails if loading takes over the shape without
    // bringing the curve table in line with it.
    EXPECT_FALSE(back.GetPortamentoCurveTable().linear);

    ASSERT_EQ(back.GetQueues().CountItems(), 3);
    ProcessorQueue* fork = back.FindQueueById(1);
    ProcessorQueue* left = back.FindQueueById(2);
    ProcessorQueue* right = back.FindQueueById(3);
    ASSERT_TRUE(fork && left && right);
    EXPECT_EQ(fork->sound, &back);
    ASSERT_EQ(left->CountProcessors(), 2);
    EXPECT_EQ(left->Head()->queue, left);
    // Processors made while loading need a state for each voice of the sound, just like those
    // added by hand.
    EXPECT_EQ(left->Head()->CountVoiceStates(), 32);

    // The links are compared as pointers into the loaded sound, in their stored order, on the
    // output side and the input side alike.
    ASSERT_EQ(fork->Tail()->outputQueues.CountItems(), 2);
    EXPECT_EQ(fork->Tail()->outputQueues.ItemAt(0), left);
    EXPECT_EQ(fork->Tail()->outputQueues.ItemAt(1), right);
    ASSERT_EQ(left->Head()->inputQueues.CountItems(), 1);
    EXPECT_EQ(left->Head()->inputQueues.ItemAt(0), fork);
    ASSERT_EQ(left->Tail()->outputQueues.CountItems(), 1);
    EXPECT_EQ(left->Tail()->outputQueues.ItemAt(0), right);
    ASSERT_EQ(right->Head()->inputQueues.CountItems(), 2);
    EXPECT_EQ(right->Head()->inputQueues.ItemAt(0), fork);
    EXPECT_EQ(right->Head()->inputQueues.ItemAt(1), left);
    // The chunk holds the inputs as queue ids. After loading, each has been turned into a queue or
    // dropped, and none may be left waiting.
    EXPECT_EQ(right->Head()->PendingInputIds().Count(), 0);

    // Written again, the chunk is the same.
    PBuffer again;
    back.Flatten(again);
    ASSERT_EQ(again.position, out.position);
    EXPECT_EQ(std::memcmp(again.data, out.data, static_cast<size_t>(out.position)), 0);
}

TEST(Sound, ConnectionsToMissingQueuesAreDropped) {
    Sound sound;
    Graph g(sound);
    // This queue is never added to the sound, so the id 42 gets into the chunk as an input that no
    // stored queue answers to.
    ProcessorQueue stray;
    stray.id = 42;
    g.right->Head()->inputQueues.AddItemAt(&stray, 1);  // between fork and left
    PBuffer out;
    sound.Flatten(out);
    // The stray queue is a local declared after the sound and is destroyed before it, so its
    // pointer has to leave the input list first.
    g.right->Head()->inputQueues.RemoveItem(&stray);

    Sound back;
    PBuffer in = View(out);
    ASSERT_EQ(back.Unflatten(in), 0);
    PartialProcessor* head = back.FindQueueById(3)->Head();
    // Dropping the middle one of three inputs must close the gap and keep fork ahead of left.
    ASSERT_EQ(head->inputQueues.CountItems(), 2);
    EXPECT_EQ(head->inputQueues.ItemAt(0), back.FindQueueById(1));
    EXPECT_EQ(head->inputQueues.ItemAt(1), back.FindQueueById(2));
}

TEST(Sound, OlderVersions) {
    for (int32_t version : {1, 2, 3}) {
        Sound sound;
        // These values differ from the defaults, so the checks below can tell a setting that is
        // reset from one that is kept.
        sound.SetPitchBendRange(9);
        sound.SetPlayMode(kPlayModeMono);
        sound.SetPortamentoTime(777);
        sound.SetCentsPerOctave(1000.0f);
        sound.SetPresetVolume(0.3f);
        PBuffer chunk = OlderChunk(version);
        PBuffer in = View(chunk);
        ASSERT_EQ(sound.Unflatten(in), 0) << version;
        EXPECT_EQ(in.Remaining(), 0);
        EXPECT_EQ(sound.GetNextQueueId(), 7);
        // Chunks before version 4 carry no bend range or play mode, and loading puts these two
        // back to 2 and polyphonic. The portamento time, the cents per octave and the preset
        // volume keep what the sound had before.
        EXPECT_EQ(sound.GetPitchBendRange(), 2);
        EXPECT_EQ(sound.GetPlayMode(), kPlayModePoly);
        EXPECT_EQ(sound.GetPortamentoTime(), 777);
        EXPECT_EQ(sound.GetCentsPerOctave(), 1000.0f);
        EXPECT_EQ(sound.GetPresetVolume(), 0.3f);
    }
    for (int32_t version : {4, 5}) {
        Sound sound;
        sound.SetCentsPerOctave(1000.0f);
        sound.SetPortamentoCurve(20.0f);
        PBuffer chunk = OlderChunk(version);
        PBuffer in = View(chunk);
        ASSERT_EQ(sound.Unflatten(in), 0) << version;
        EXPECT_EQ(in.Remaining(), 0);
        EXPECT_EQ(sound.GetPitchBendRange(), 12);
        EXPECT_EQ(sound.GetPlayMode(), kPlayModeMono);
        EXPECT_EQ(sound.GetPortamentoTime(), 250);
        EXPECT_EQ(sound.GetPortamentoShape(), kPortamentoExponentialSymmetric);
        EXPECT_FLOAT_EQ(sound.GetPresetVolume(), 0.6f);
        // Versions 4 and 5 store neither the cents per octave nor the curve. The first goes back
        // to 1200, while the second stays at the 20 set above.
        EXPECT_EQ(sound.GetCentsPerOctave(), 1200.0f);
        EXPECT_EQ(sound.GetPortamentoCurve(), 20.0f);
    }
}

TEST(Sound, RefusedChunkKeepsTheSound) {
    Sound source;
    Graph g(source);
    PBuffer out;
    source.Flatten(out);

    auto target = [] {
        // A sound with one splitter and a bend range of 5, made anew for each damaged chunk so
        // that no case can hide the effects of another.
        auto s = std::make_unique<Sound>();
        s->AddQueue(QueueWith(new Splitter()));
        s->SetPitchBendRange(5);
        return s;
    };
    auto expectUnchanged = [](Sound& s) {
        ASSERT_EQ(s.GetQueues().CountItems(), 1);
        // Type 3 is the splitter. Had part of the refused graph been taken over, the count, this
        // type or the next id of 2 would differ.
        EXPECT_EQ(s.GetQueues().ItemAt(0)->Head()->typeId, 3);
        EXPECT_EQ(s.GetPitchBendRange(), 5);
        EXPECT_EQ(s.GetNextQueueId(), 2);
    };

    // Cuts the chunk at each length short of the whole, from empty to one byte missing. The end
    // can thus come inside any field, also after some queues have been read in full.
    for (int32_t n = 0; n < out.position; ++n) {
        auto s = target();
        PBuffer cut = View(out, n);
        EXPECT_EQ(s->Unflatten(cut), -1) << n;
        expectUnchanged(*s);
    }
    // Four bytes to write over those at a byte offset. Version 7 lies above the current 6 and
    // version 0 below the oldest, 1; offset 12 is the voice count, 56 the queue count and 0 the
    // tag of the chunk itself.
    struct Damage {
        int32_t offset;
        int32_t value;
    };
    // version, voice count, queue count, the second queue's tag
    for (Damage d : {Damage{4, 7}, Damage{4, 0}, Damage{12, 0}, Damage{12, 1000000},
                     Damage{56, 0x10000000}, Damage{56, -2}, Damage{0, 1}}) {
        // The damage goes into a second buffer, since the following cases start from the intact
        // chunk again.
        PBuffer bad(out);
        std::memcpy(bad.data + d.offset, &d.value, 4);
        auto s = target();
        PBuffer in = View(bad);
        EXPECT_EQ(s->Unflatten(in), -1) << d.offset << " " << d.value;
        expectUnchanged(*s);
    }
    // An unknown processor type in the last queue (an Adder with two inputs).
    PBuffer bad(out);
    // Counted back from the end: the two input ids take 8 bytes, the rest of the processor after
    // its type 44, and the type itself 4.
    int32_t lastType = out.position - (44 + 8) - 4;
    int32_t type = 34;
    // Makes sure that the offset really hits the type, 2 for an adder. If the stored form of a
    // processor changes, the test stops here and doesn't go on to damage some other field.
    ASSERT_EQ(Int32s(out, lastType, 1)[0], 2);
    std::memcpy(bad.data + lastType, &type, 4);
    auto s = target();
    PBuffer in = View(bad);
    EXPECT_EQ(s->Unflatten(in), -1);
    expectUnchanged(*s);
}

namespace {

// Takes only the bytes written, up to the position. Comparing two such vectors compares their
// lengths as well.
std::vector<uint8_t> Bytes(const PBuffer& b) {
    return std::vector<uint8_t>(b.data, b.data + b.position);
}

}  // namespace

// A damaged or foreign chunk whose queues have the id 0, with the next id stored as read:
// the queues take ids that no other queue has, above every stored one, and the sound
// written then reads and writes back byte for byte; links that named the id 0 name no
// queue, as 0 stands for an empty link.
TEST(Sound, StoredQueueIdsOfZeroReadIntoIdsThatWriteBackTheSame) {
    // The ids are set on a finished graph, where they also end up in the stored links; nextId is
    // then patched into the bytes.
    const struct {
        const char* what;
        int32_t forkId, leftId, rightId, nextId;
    } cases[] = {
        {"one id 0", 0, 2, 3, 4},
        {"every id 0", 0, 0, 0, 1},
        {"a next id below the stored ones", 0, 1, 7, 1},
        {"a next id of 0", 0, 0, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sound sound;
        Graph g(sound);
        g.fork->id = c.forkId;
        g.left->id = c.leftId;
        g.right->id = c.rightId;
        PBuffer stored;
        sound.Flatten(stored);
        // Bytes 8 to 11 are the next queue id. They are patched in the chunk because the sound's
        // own counter still stands at 4 after building the graph.
        std::memcpy(stored.data + 8, &c.nextId, 4);

        Sound first;
        PBuffer in = View(stored);
        ASSERT_EQ(first.Unflatten(in), 0);
        std::vector<int32_t> ids;
        for (ProcessorQueue* queue : first.GetQueues()) {
            EXPECT_NE(queue->id, 0);
            // With an id in use at or above the counter, a queue added later could get an id
            // twice. In the third case the stored ids are 0, 1 and 7 and the next id is 1: the
            // first queue has to go above 7, and the counter above that.
            EXPECT_LT(queue->id, first.GetNextQueueId());
            for (int32_t id : ids) EXPECT_NE(queue->id, id) << "ids are unique";
            ids.push_back(queue->id);
        }
        ASSERT_EQ(ids.size(), 3u);
        PBuffer written;
        first.Flatten(written);

        Sound second;
        PBuffer again = View(written);
        ASSERT_EQ(second.Unflatten(again), 0);
        PBuffer rewritten;
        second.Flatten(rewritten);
        // The comparison is between the second and the third writing, as the first reading may
        // change the ids and so differ from the stored bytes.
        EXPECT_EQ(Bytes(rewritten), Bytes(written));
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(second.GetQueues().ItemAt(i)->id, ids[size_t(i)]);
    }
}

TEST(Sound, LabelsIndicesAndQueueIds) {
    Sound sound;
    EXPECT_EQ(sound.GetProcessorLabel(nullptr), "Error");
    auto* adder = new Adder();
    auto* s1 = new Splitter();
    auto* s2 = new Splitter();
    ProcessorQueue* q = QueueWith(adder);
    q->InsertProcessor(s1, nullptr);
    sound.AddQueue(q);
    // The label has no number while the sound holds a single splitter. Once the second is added,
    // the same processor is called "Splitter #1", so labels depend on the whole sound and not on
    // the processor alone.
    EXPECT_EQ(sound.GetProcessorLabel(s1), "Splitter");
    ProcessorQueue* named = QueueWith(s2);
    named->id = 40;
    sound.AddQueue(named);
    EXPECT_EQ(named->id, 40);
    // A queue that already has an id keeps it, and the counter doesn't jump past it: only the
    // first queue took a number, which moved it from 1 to 2.
    EXPECT_EQ(sound.GetNextQueueId(), 2);
    EXPECT_EQ(sound.GetProcessorLabel(adder), "Adder");
    EXPECT_EQ(sound.GetProcessorLabel(s1), "Splitter #1");
    EXPECT_EQ(sound.GetProcessorLabel(s2), "Splitter #2");
    bool unique = true;
    // The index counts processors of the same type from 1 across all queues, and the flag says
    // whether the type occurs just once.
    EXPECT_EQ(sound.GetProcessorIndex(s2, &unique), 2);
    EXPECT_FALSE(unique);
    EXPECT_EQ(sound.GetProcessorIndex(adder, &unique), 1);
    EXPECT_TRUE(unique);

    sound.AddQueue(q);  // already there: not added twice
    EXPECT_EQ(sound.GetQueues().CountItems(), 2);
    int32_t seen = 0;
    sound.ForEachProcessor([&seen](PartialProcessor*) { ++seen; });
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(sound.FindQueueById(40), named);
    EXPECT_EQ(sound.FindQueueById(3), nullptr);

    // Setting the flag is enough to make a splitter count as an envelope, as the count goes by
    // flags and the muted state and not by type.
    s1->flags |= kProcessorIsEnvelope;
    s2->flags |= kProcessorIsEnvelope;
    EXPECT_EQ(sound.CountActiveEnvelopes(), 2);
    s2->muted = 1;
    EXPECT_EQ(sound.CountActiveEnvelopes(), 1);
    EXPECT_TRUE(sound.HasActiveEnvelopes());
    adder->processorClass = kProcessorSource;
    EXPECT_TRUE(sound.HasSource());

    sound.SetError("Wrong", s1);
    EXPECT_EQ(sound.GetErrorMessage(), "Wrong");
    sound.Reset();
    EXPECT_EQ(sound.GetErrorMessage(), "");
    EXPECT_EQ(sound.GetQueues().CountItems(), 0);
}

TEST(Sound, VoiceCountReachesEveryProcessor) {
    Sound sound;
    auto* adder = new Adder();
    sound.AddQueue(QueueWith(adder));
    EXPECT_EQ(adder->CountVoiceStates(), 32);
    // The count is changed after the adder was added, so the new number has to reach processors
    // that are already in the graph.
    sound.SetVoiceCount(8);
    EXPECT_EQ(sound.GetVoices().Count(), 8);
    EXPECT_EQ(adder->CountVoiceStates(), 8);
    sound.VoiceAt(3).active = 1;
    sound.VoiceAt(3).partialCount = 10;
    sound.VoiceAt(4).partialCount = 99;  // inactive: not counted
    // Voice 4 still holds 99 partials but is inactive, so the sum is 10 and not 109.
    EXPECT_EQ(sound.CountRenderedPartials(), 10);

    sound.SetSampleRate(48000);
    EXPECT_EQ(sound.GetSampleRate(), 48000);
    EXPECT_FLOAT_EQ(sound.GetInverseSampleRate(), 1.0f / 48000.0f);
}

// The settings as one value: what goes in comes out, is what the chunk stores, and has the
// same effects as the single setters (voices resized, the curve rebuilt).
TEST(Sound, SettingsAreTakenAndGivenAsOneValue) {
    SoundSettings changed;
    changed.playMode = kPlayModeMonoLegato;
    changed.pitchBendRange = 12;
    changed.portamento = 1;
    changed.portamentoTime = 420;
    changed.portamentoShape = kPortamentoExponentialSymmetric;
    changed.portamentoCurve = 80.0f;
    changed.centsPerOctave = 600.0f;
    changed.voiceCount = 6;

    Sound sound;
    EXPECT_EQ(sound.GetSettings(), SoundSettings{});
    auto* adder = new Adder();
    sound.AddQueue(QueueWith(adder));
    sound.SetSettings(changed);
    EXPECT_EQ(sound.GetSettings(), changed);
    EXPECT_EQ(sound.GetVoices().Count(), 6);
    EXPECT_EQ(adder->CountVoiceStates(), 6);

    // The single setters reach the same sound, curve table included.
    Sound single;
    single.SetPlayMode(changed.playMode);
    single.SetPitchBendRange(changed.pitchBendRange);
    single.SetPortamento(changed.portamento);
    single.SetPortamentoTime(changed.portamentoTime);
    single.SetPortamentoShape(changed.portamentoShape);
    single.SetPortamentoCurve(changed.portamentoCurve);
    single.SetCentsPerOctave(changed.centsPerOctave);
    single.SetVoiceCount(changed.voiceCount);
    EXPECT_EQ(single.GetSettings(), changed);
    const TArray<float>& table = sound.GetPortamentoCurveTable().table;
    const TArray<float>& expected = single.GetPortamentoCurveTable().table;
    // Equal lengths have to be certain before memcmp, which reads as many entries from both
    // tables.
    ASSERT_EQ(table.Count(), expected.Count());
    EXPECT_EQ(std::memcmp(table.Data(), expected.Data(), sizeof(float) * table.Count()), 0);

    // Stored and read back whole.
    PBuffer out;
    sound.Flatten(out);
    // Bytes 12 to 31 hold the voice count, bend range, play mode, portamento time and shape, in
    // this order.
    EXPECT_EQ(Int32s(out, 12, 5), (std::vector<int32_t>{6, 12, kPlayModeMonoLegato, 420,
                                                        kPortamentoExponentialSymmetric}));
    Sound back;
    PBuffer in = View(out);
    ASSERT_EQ(back.Unflatten(in), 0);
    EXPECT_EQ(back.GetSettings(), changed);

    // Back to the defaults: the voices grow again and the curve is straight.
    sound.SetSettings(SoundSettings{});
    EXPECT_EQ(sound.GetVoices().Count(), Sound::kDefaultVoiceCount);
    EXPECT_EQ(adder->CountVoiceStates(), Sound::kDefaultVoiceCount);
    EXPECT_FLOAT_EQ(sound.PortamentoCurveValue(0.25f), 0.25f);
}

TEST(Sound, PortamentoCurve) {
    Sound sound;
    EXPECT_FLOAT_EQ(sound.PortamentoCurveValue(0.3f), 0.3f);
    sound.SetPortamentoShape(kPortamentoExponential);  // curve 50: a straight line
    EXPECT_FALSE(sound.GetPortamentoCurveTable().linear);
    // 4096 steps need 4097 entries, as both ends of the range 0 to 1 are stored.
    EXPECT_EQ(sound.GetPortamentoCurveTable().table.Count(), 4097);
    EXPECT_NEAR(sound.PortamentoCurveValue(0.25f), 0.25f, 1e-4);
    sound.SetPortamentoCurve(100.0f);
    // At curve 100 the exponent is e to the power 2.5, about 12.18, so halfway through the glide
    // the value is only about 0.0002.
    EXPECT_NEAR(sound.PortamentoCurveValue(0.5f), std::pow(0.5f, std::exp(2.5f)), 1e-4);
    EXPECT_EQ(sound.PortamentoCurveValue(1.0f), 1.0f);
    const float* table = sound.GetPortamentoCurveTable().table.Data();
    sound.SetPortamentoShape(kPortamentoExponentialSymmetric);
    EXPECT_EQ(sound.GetPortamentoCurveTable().table.Data(), table);  // rebuilt in place
    // The symmetric shape at the same curve of 100 keeps the middle in place, lies below the
    // straight line before it and above it after.
    EXPECT_NEAR(sound.PortamentoCurveValue(0.5f), 0.5f, 1e-3);
    EXPECT_LT(sound.PortamentoCurveValue(0.25f), 0.25f);
    EXPECT_GT(sound.PortamentoCurveValue(0.75f), 0.75f);
    // The keep shape freezes the table: moving the curve from 100 to 0 must not change the value
    // noted here.
    float before = sound.PortamentoCurveValue(0.25f);
    sound.SetPortamentoShape(kPortamentoKeepCurve);
    sound.SetPortamentoCurve(0.0f);
    EXPECT_EQ(sound.PortamentoCurveValue(0.25f), before);
    sound.SetPortamentoShape(kPortamentoLinear);
    EXPECT_FLOAT_EQ(sound.PortamentoCurveValue(0.25f), 0.25f);
    // NaN fails each ordered comparison, so a plain range check can let it pass; the result still
    // has to be a number.
    EXPECT_EQ(sound.PortamentoCurveValue(std::nanf("")), 0.0f);
}

// The glide curve must be exactly the synthesis curves, entry for entry, for any bend.
TEST(Sound, PortamentoCurveEntriesMatchTheCurveFunctions) {
    Sound sound;
    for (int32_t shape : {kPortamentoExponential, kPortamentoExponentialSymmetric}) {
        sound.SetPortamentoShape(shape);
        for (float curve : {0.0f, 12.5f, 50.0f, 73.0f, 100.0f}) {
            sound.SetPortamentoCurve(curve);
            const TArray<float>& table = sound.GetPortamentoCurveTable().table;
            ASSERT_EQ(table.Count(), Sound::kPortamentoCurveSteps + 1);
            float k = ShapeToExponent(curve / 100.0f);
            // With 4096 steps this is a power of two, so x is exact as a float: entry 1024 stands
            // for exactly 0.25. That lets the entries be compared for equality without a
            // tolerance.
            float step = 1.0f / Sound::kPortamentoCurveSteps;
            for (int32_t i = 0; i < Sound::kPortamentoCurveSteps; ++i) {
                float x = static_cast<float>(i) * step;
                float expected =
                    shape == kPortamentoExponential ? PowNonNegative(x, k) : SCurve(x, k);
                // ASSERT ends the test at the first wrong entry; EXPECT could print thousands of
                // lines for a single wrong curve.
                ASSERT_EQ(table[i], expected)
                    << "shape " << shape << " curve " << curve << " i " << i;
            }
            // The last entry is left out of the loop and has to be exactly 1, so that a glide ends
            // on its target.
            EXPECT_EQ(table[Sound::kPortamentoCurveSteps], 1.0f);
        }
    }
}

TEST(Sound, InAManagerTheControllersTravelWithTheSound) {
    SoundManager manager;
    auto* sound = new Sound();
    SoundChannel channel(0, sound);
    // The sound finds the controllers by way of its channel, so both links are needed: channel to
    // manager and sound to channel.
    channel.manager = &manager;
    sound->SetChannel(&channel);
    VirtualControllerRoster* roster = manager.GetVirtualControllerRoster();
    VirtualControllerInstance* lfo = nullptr;
    roster->CreateVirtualController(kVirtualControllerLFO, &lfo);
    lfo->p[0] = 7.0f;
    roster->CreateVirtualController(kVirtualControllerCustomEnvelope, nullptr);
    sound->AddQueue(QueueWith(new Adder()));
    PBuffer out;
    sound->Flatten(out);
    // The controller chunk starts at byte 56, where a sound without a manager has its queue count.
    // Its tag is stored low byte first as well.
    EXPECT_EQ(std::memcmp(out.data + 56, "!CCV", 4), 0);

    // Loading empties the roster first and reads the stored controllers back.
    roster->CreateVirtualController(kVirtualControllerPassingTime, nullptr);
    PBuffer in = View(out);
    ASSERT_EQ(sound->Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    // The roster held three controllers before loading. Two are left, so the stored ones took
    // their place and were not added to them.
    ASSERT_EQ(roster->CountInstances(), 2);
    // The instance found here is given back with Release below, once its values have been checked.
    VirtualControllerInstance* back = roster->FindInstance(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->p[0], 7.0f);
    EXPECT_EQ(back->name, "LFO #1");
    back->Release();
    // Names are numbered within their type: the envelope has the id 2 but is the first of its
    // kind.
    EXPECT_EQ(roster->GetControllerName(2), "Custom Envelope #1");

    // A sound outside any manager reads the same chunk, skipping the controllers.
    Sound loose;
    in = View(out);
    ASSERT_EQ(loose.Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(loose.GetQueues().CountItems(), 1);

    // And a chunk written outside a manager loads inside one.
    PBuffer plain;
    loose.Flatten(plain);
    in = View(plain);
    ASSERT_EQ(sound->Unflatten(in), 0);
    // The roster is emptied even when the chunk brings no controllers, so the two from before
    // don't stay on with a sound they don't belong to.
    EXPECT_EQ(roster->CountInstances(), 0);
    EXPECT_EQ(sound->GetQueues().CountItems(), 1);
}
