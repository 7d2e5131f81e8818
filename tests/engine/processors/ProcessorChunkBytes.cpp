/*
 * Pins the stored form of processors, and of a whole sound, to recorded bytes. SetNonDefaults
 * gives a processor fixed values; flattening it must yield the recorded hex text, and reading that
 * text back must yield the same values and then the same bytes again. The function therefore
 * serves both as the source of the bytes and as the expectation for reading them, so a change to a
 * value in it also changes what the recorded strings must hold. Hex and FromHex convert between
 * buffers and text, and BuildFixtureSound applies the same values inside a SoundRig for the sound
 * test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/effects/Delay.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/effects/DuplicatePartials.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/sources/Noise.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/processors/sources/SourcePartials.h"
#include "engine/processors/sources/WaveMorpher.h"
#include "tests/engine/SoundRig.h"

namespace {

using ProcessorPtr = std::unique_ptr<PartialProcessor, void (*)(PartialProcessor*)>;

// The returned pointer owns the processor and gives it back through Release. It is null when
// CreateByType returns null, which the first test asserts against before using it.
ProcessorPtr Create(int32_t typeId) {
    return ProcessorPtr(PartialProcessor::CreateByType(typeId),
                        [](PartialProcessor* p) { p->Release(); });
}

// Every stored field away from its default, so that a field written from the wrong place
// or left out changes the bytes.
void SetNonDefaults(PartialProcessor& p) {
    // The mute state and the box are set for whatever type is passed, ahead of the casts. Types
    // without a branch below, such as the Adder and the Splitter in the fixtures, differ from a
    // new processor in these alone.
    p.muted.store(1);
    p.box = PRect(10.0f, 20.0f, 110.0f, 220.0f);
    // Only the first cast that succeeds takes effect. A class derived from one tested earlier in
    // the chain would be filled as that base class, so a branch for a derived class has to come
    // before its base's.
    if (auto* adsr = dynamic_cast<ADSREnvelopeProcessor*>(&p)) {
        adsr->startFromZero.store(1);
        adsr->attackTime.SetValue(123.5f);
        adsr->attackShape.SetValue(40.0f);
        adsr->decayTime.SetValue(250.0f);
        adsr->decayShape.SetValue(60.0f);
        adsr->sustainLevel.SetValue(0.5f);
        adsr->releaseTime.SetValue(777.0f);
        adsr->releaseShape.SetValue(30.0f);
        adsr->attackLevel.SetValue(0.75f);
        adsr->holdTime.SetValue(12.0f);
        // A controller assignment is part of what a parameter stores, so one is attached here; the
        // read-back test then compares the number of controllers as well as the value.
        adsr->decayTime.AddController(7, 7);
    } else if (auto* detune = dynamic_cast<Detune*>(&p)) {
        detune->oscillatorCount.store(4);
        detune->phaseMode.store(kDetunePhasesRandom);
        // Different positions are changed in the two arrays, 2 in the ratios and 3 in the levels,
        // so that arrays exchanged or shifted by one entry would alter the bytes.
        detune->ratios[2] = 1.5f;
        detune->levels[3] = 0.25f;
        detune->detune.SetValue(55.0f);
        detune->mix.SetValue(66.0f);
        detune->mix.AddController(kSourceNoteOnVelocity, 0);
    } else if (auto* volume = dynamic_cast<Volume*>(&p)) {
        volume->storedValue = 3;
        volume->gain.SetValue(-12.0f);
    } else if (auto* waves = dynamic_cast<SimpleWaveforms*>(&p)) {
        waves->harmonicCount.store(64);
        waves->wipeNegatives.store(1);
        waves->evenFlip.store(1);
        waves->randomPhases.store(1);
        // A negative offset also shows that the sign survives writing and reading.
        waves->octaveOffset.store(-2);
        // The eight levels get 10, 20 and so on up to 80 in the order of the list, so sine holds
        // 10, saw 30 and fifths 80. As no two are equal, a pair written in each other's place
        // cannot go unnoticed.
        float v = 10.0f;
        for (MIDIParameter* level :
             {&waves->sine, &waves->triangle, &waves->saw, &waves->square, &waves->evenHarmonics,
              &waves->oddHarmonics, &waves->octaves, &waves->fifths}) {
            level->SetValue(v);
            v += 10.0f;
        }
        // The four dampings are distinct for the same reason as the levels: 0.5, 1.5, 2.0 and 2.5.
        waves->octavesDamping.SetValue(0.5f);
        waves->fifthsDamping.SetValue(1.5f);
        waves->evenDamping.SetValue(2.0f);
        waves->oddDamping.SetValue(2.5f);
    } else if (auto* morpher = dynamic_cast<WaveformsWithTimeline*>(&p)) {
        morpher->harmonicCount = 64;
        morpher->octaveOffset.store(-3);
        // The first set of options is changed in place through this pointer, which is used without
        // a check: a new processor must already hold an entry at index 0.
        WaveformOptions* first = morpher->Options(0);
        first->values[WaveformOptions::kSquare] = 55.0f;
        first->values[WaveformOptions::kOddDamping] = 2.5f;
        first->flags[WaveformOptions::kOddFlip] = 1;
        first->flags[WaveformOptions::kWipeNegatives] = 1;
        morpher->TimelineParameter()->SetValue(21.0f);
    } else if (auto* source = dynamic_cast<SourcePartials*>(&p)) {
        // Cleared first, so that the stored list holds exactly the two partials added below,
        // whatever a new source starts with.
        source->ownPartials.Clear();
        source->ownPartials.AddPartial(1.0f, 0.5f, 0.0f);
        source->ownPartials.AddPartial(2.0f, 0.25f, 0.0f);
        source->octaveOffset.store(2);
        source->TimelineParameter()->SetValue(42.0f);
    } else if (auto* band = dynamic_cast<Noise*>(&p)) {
        // Order matters here. The mode decides the ranges, and a parameter clamps what it is given
        // to its range, so the ranges are updated before 440 and 120 are set; under the limits of
        // another mode those values could be cut.
        band->frequencyMode.store(Noise::kModeAbsolute);
        band->UpdateParameterRanges();
        band->noiseType.store(2);
        band->harmonicCount.store(321);
        band->pitchBendOff.store(1);
        band->randomize.store(0);
        band->center.SetValue(440.0f);
        band->bandwidth.SetValue(120.0f);
        band->amplitude.SetValue(0.25f);
        band->amplitude.AddController(kSourceNoteOnVelocity, 0);
    } else if (auto* noise = dynamic_cast<NoisePartials*>(&p)) {
        // The timeline has to be on before the next line, since the parameter used there is
        // present only while it is.
        noise->SetTimelineEnabled(true);
        noise->TimelineParameter()->SetValue(33.0f);
        noise->pitchBendEnabled = 1;
        noise->fixedFundamental = 1;
        noise->fundamental = 440.0f;
    } else if (auto* delay = dynamic_cast<Delay*>(&p)) {
        delay->SetDelay(0.25f);
    } else if (auto* duplicate = dynamic_cast<DuplicatePartials*>(&p)) {
        duplicate->multiplier.store(1.5f);
        duplicate->mix.SetValue(40.0f);
        duplicate->detune.SetValue(1.5f);
    } else if (auto* natural = dynamic_cast<InstrumentEnvelope*>(&p)) {
        // The samples are appended without clearing the list, so the recorded bytes also depend on
        // what a new envelope holds to begin with.
        natural->samples.AddItem(0.5f);
        natural->samples.AddItem(0.25f);
        natural->sampleLength.store(20.0f);
        natural->sustainMode.store(kSustainContinueEnvelope);
        natural->sustainPosition = 20.0f;
        natural->releaseTime.SetValue(300.0f);
    }
}

// The bytes each type wrote, 'Trns' chunk and its own chunk, before its parameters and options were
// described by a table. Old files must keep reading as they did.
struct Fixture {
    // The id passed to CreateByType to build the processor for this row; it also labels the
    // failure messages.
    int32_t typeId;
    // Two lower-case digits for each byte, just as Hex prints them. The comparison is between
    // texts, so the same bytes in upper-case digits would not match.
    const char* hex;
};
// Neighbouring literals are joined into one string by the language, so the places where the lines
// break mean nothing. Each row is tested by itself and the order of rows has no effect, which is
// why the ids need not ascend. A row has to match what SetNonDefaults gives its type, so neither
// can be changed without the other.
const Fixture kFixtures[] = {
    {1,  // SourcePartials
     "736e725401000000010000000100000001000000000020410000a0410000dc4200005c43000000000000000050637"
     "253"
     "0200000001020001000000000000006b7242500100000001000000cdcc4c3d0000000001000000747261500200000"
     "000"
     "0000000000803f24eb9f96b6fe691917ec1d00e2ab0b00010000000000c8420000000001000000000000000000000"
     "000"
     "00000000000000000000000000000000000000020000000000803f0000003f00000000000000400000803e0000000"
     "072"
     "61504d03000000536f75726365205061727469616c732054696d656c696e65000000284200000000"},
    {2,  // Adder
     "736e725401000000020000000200000001000000000020410000a0410000dc4200005c430000000000000000"},
    {3,  // Splitter
     "736e725401000000030000000300000001000000000020410000a0410000dc4200005c430000000000000000"},
    {4,  // ADSREnvelopeProcessor
     "736e725401000000000000000400000001000000000020410000a0410000dc4200005c43000000000000000052534"
     "441"
     "0200000061746144474e4f4c01000000000000000000000000000000090000007261504d0300000041747461636b2"
     "054"
     "696d65000000f742000000007261504d0300000041747461636b2053686170650000002042000000007261504d030"
     "000"
     "0044656361792054696d650000007a4301000000070700000000010000000000401c467672634d010000000200000"
     "000"
     "000000000000000000803f000000000000803f0000803f0000803f000000000000000000000000010000000000803"
     "f00"
     "000000000000000000000000000000000000007261504d03000000446563617920536861706500000070420000000"
     "072"
     "61504d030000005375737461696e204c6576656c000000003f000000007261504d0300000052656c6561736520546"
     "96d"
     "650000404244000000007261504d0300000052656c65617365205368617065000000f041000000007261504d03000"
     "000"
     "41747461636b204c6576656c000000403f0100000081ffffffff0001ae47613e0000803f7672634d0100000002000"
     "000"
     "0000000000000000cdcc1c40000000000000803f0000803f0000803f0000000000000000000000000100000000008"
     "03f"
     "00000000000000000000000000000000000000007261504d03000000486f6c642054696d6500000040410000000"
     "0"},
    {19,  // Detune
     "736e725401000000000000001300000001000000000020410000a0410000dc4200005c43000000000000000072707"
     "553"
     "0300000004000000010000007c8c823f81007b3f0000c03fcfe66f3f00c18d3f86d5633fe17a943fe17a543f00008"
     "03f"
     "0000803f0000803f0000803e0000803f0000803f0000803f0000803f7261504d03000000446574756e650000005c4"
     "200"
     "0000007261504d030000004d697800000084420100000081000000000001000000000000c8427672634d010000000"
     "200"
     "000000000000000000000000803f000000000000803f0000803f0000803f000000000000000000000000010000000"
     "000"
     "803f0000000000000000000000000000000000000000"},
    {20,  // Volume
     "736e725401000000000000001400000001000000000020410000a0410000dc4200005c430000000000000000756c6"
     "f56"
     "01000000030000007261504d030000004761696e00000040c100000000"},
    {21,  // SimpleWaveforms
     "736e725401000000010000001500000001000000000020410000a0410000dc4200005c43000000000000000065766"
     "157"
     "010000004000000061746144474e4f4c0100000005000000feffffff0c0000007261504d0300000053696e6500000"
     "020"
     "41000000007261504d03000000547269616e676c65000000a041000000007261504d03000000536177000000f0410"
     "000"
     "00007261504d030000005371756172650000002042000000007261504d030000004576656e204861726d2e0000004"
     "842"
     "000000007261504d030000004f6464204861726d2e0000007042000000007261504d030000004f637461766573000"
     "000"
     "8c42000000007261504d030000004576656e2044616d70696e670000000040000000007261504d030000004f64642"
     "044"
     "616d70696e670000002040000000007261504d030000004f6374617665732044616d70696e67000000003f0000000"
     "072"
     "61504d03000000466966746873000000a042000000007261504d030000004669667468732044616d70696e6700000"
     "0c0"
     "3f00000000"},
    {24,  // Delay
     "736e725401000000000000001800000001000000000020410000a0410000dc4200005c4300000000000000007961"
     "6c44010000000000803e"},
    {27,  // InstrumentEnvelope
     "736e725401000000000000001b00000001000000000020410000a0410000dc4200005c4300000000000000004573"
     "6e4902000000030000007261504d0300000052656c656173652054696d650000009643000000007261504d030000"
     "0052656c65617365205368617065000000a042000000007261504d0300000041747461636b204c6576656c000000"
     "803f0100000081ffffffff0001ae47613e0000803f7672634d01000000020000000000000000000000cdcc1c4000"
     "0000000000803f0000803f0000803f000000000000000000000000010000000000803f0000000000000000000000"
     "00000000000000000061746144474e4f4c010000000000a041000080bf61746144544f4c460000a0410200000000"
     "00003f0000803e"},
    {30,  // DuplicatePartials
     "736e725401000000000000001e00000001000000000020410000a0410000dc4200005c4300000000000000006c70"
     "754402000000000000000000c03f7261504d030000004d69780000002042000000007261504d0300000044657475"
     "6e65000000c03f00000000"},
    {35,  // WaveformsWithTimeline
     "736e725401000000010000002300000001000000000020410000a0410000dc4200005c43000000000000000061546"
     "1"
     "570100000040000000fdffffff7261504d0300000057617665204d6f72706865722054696d656c696e65000000a84"
     "1"
     "000000000200000001000000000000000000c842000000000000000000005c4200000000000000000000000000000"
     "0"
     "000000803f0000803f0000803f00002040000000000100000001000000010000000000803f0000000000000000000"
     "0"
     "c84200000000000000000000000000000000000000000000803f0000803f0000803f0000803f00000000000000000"
     "0"
     "0000006f7242500100000000000000cdcc4c3d00000000"},
    {23,  // Noise
     "736e725401000000010000001700000001000000000020410000a0410000dc4200005c430000000000000000"
     "73696f4e010000000000000002000000410100000100000000000000030000007261504d0300000043656e74"
     "6572204672657175656e6379000000dc43000000007261504d0300000042616e647769647468000000f04200"
     "0000007261504d03000000416d706c6974756465000000803e0100000081000000000001000000000000803f"
     "7672634d010000000200000000000000000000000000803f000000000000803f0000803f0000803f00000000"
     "0000000000000000010000000000803f0000000000000000000000000000000000000000"},
    {32,  // NoisePartials
     "736e725401000000010000002000000001000000000020410000a0410000dc4200005c43000000000000000050657"
     "34e"
     "0100000001000000010000000000dc430000000000000000000001000000000000006b7242500100000000000000c"
     "dcc"
     "4c3d00000000010000007472615002000000000000000000803f24eb9f96b6fe691917ec1d00e2ab0b00010000000"
     "000"
     "c842000000000100000001000000000000000000000000000000000000000000000000000000000000007261504d0"
     "300"
     "00004e6f6973652054696d656c696e65000000044200000000"},
};

// A sound's 'Pres' chunk of two queues, waveforms, detune and envelope, then a gain, set
// as above, with an automation assignment on the saw level.
const char* const kSoundFixture =
    "73657250060000000300000020000000020000000000000064000000000000000000803f0000964400004842000000"
    "00"
    "000000000000000021434356010000000100000004000000010000000100000050617373696e672054696d65202331"
    "00"
    "0000004000000000000000000000000000000000000000000000000000000000020000007565755101000000010000"
    "00"
    "0300000015000000736e725401000000010000001500000001000000000020410000a0410000dc4200005c43000000"
    "00"
    "0000000065766157010000004000000061746144474e4f4c0100000005000000feffffff0c0000007261504d030000"
    "00"
    "53696e650000002041000000007261504d03000000547269616e676c65000000a041000000007261504d0300000053"
    "61"
    "77000000f04101000000fe0100000000010000c8c20000c8427672634d010000000200000000000000000000000000"
    "80"
    "3f000000000000803f0000803f0000803f000000000000000000000000010000000000803f00000000000000000000"
    "00"
    "00000000000000000004000000010000000100000050617373696e672054696d652023310000000040000000000000"
    "00"
    "0000000000000000000000000000000000000000007261504d03000000537175617265000000204200000000726150"
    "4d"
    "030000004576656e204861726d2e0000004842000000007261504d030000004f6464204861726d2e00000070420000"
    "00"
    "007261504d030000004f6374617665730000008c42000000007261504d030000004576656e2044616d70696e670000"
    "00"
    "0040000000007261504d030000004f64642044616d70696e670000002040000000007261504d030000004f63746176"
    "65"
    "732044616d70696e67000000003f000000007261504d03000000466966746873000000a042000000007261504d0300"
    "00"
    "004669667468732044616d70696e67000000c03f0000000013000000736e7254010000000000000013000000010000"
    "00"
    "000020410000a0410000dc4200005c430000000000000000727075530300000004000000010000007c8c823f81007b"
    "3f"
    "0000c03fcfe66f3f00c18d3f86d5633fe17a943fe17a543f0000803f0000803f0000803f0000803e0000803f000080"
    "3f"
    "0000803f0000803f7261504d03000000446574756e650000005c42000000007261504d030000004d69780000008442"
    "01"
    "00000081000000000001000000000000c8427672634d010000000200000000000000000000000000803f0000000000"
    "00"
    "803f0000803f0000803f000000000000000000000000010000000000803f0000000000000000000000000000000000"
    "00"
    "000004000000736e725401000000000000000400000001000000000020410000a0410000dc4200005c430000000000"
    "00"
    "0000525344410200000061746144474e4f4c01000000000000000000000000000000090000007261504d0300000041"
    "74"
    "7461636b2054696d65000000f742000000007261504d0300000041747461636b205368617065000000204200000000"
    "72"
    "61504d0300000044656361792054696d650000007a4301000000070700000000010000000000401c467672634d0100"
    "00"
    "000200000000000000000000000000803f000000000000803f0000803f0000803f0000000000000000000000000100"
    "00"
    "000000803f00000000000000000000000000000000000000007261504d030000004465636179205368617065000000"
    "70"
    "42000000007261504d030000005375737461696e204c6576656c000000003f000000007261504d0300000052656c65"
    "61"
    "73652054696d650000404244000000007261504d0300000052656c65617365205368617065000000f0410000000072"
    "61"
    "504d0300000041747461636b204c6576656c000000403f0100000081ffffffff0001ae47613e0000803f7672634d01"
    "00"
    "0000020000000000000000000000cdcc1c40000000000000803f0000803f0000803f00000000000000000000000001"
    "00"
    "00000000803f00000000000000000000000000000000000000007261504d03000000486f6c642054696d6500000040"
    "41"
    "000000007565755101000000020000000100000014000000736e725401000000000000001400000001000000000020"
    "41"
    "0000a0410000dc4200005c430000000000000000756c6f5601000000030000007261504d030000004761696e000000"
    "40"
    "c100000000";

// The sound the fixture was written from, in a rig of its own.
void BuildFixtureSound(SoundRig& rig) {
    // The basic sound has to be built first, as it provides the waveforms, detune and envelope
    // that the loop below dereferences. The gain chained after it makes the second queue.
    rig.BuildBasicSound();
    auto* gain = new Volume();
    rig.Chain({gain});
    // The casts give the list one element type; with pointers to four different classes the
    // compiler could not deduce one.
    for (PartialProcessor* p :
         {static_cast<PartialProcessor*>(rig.waveforms), static_cast<PartialProcessor*>(rig.detune),
          static_cast<PartialProcessor*>(rig.envelope), static_cast<PartialProcessor*>(gain)}) {
        SetNonDefaults(*p);
    }
    // This assignment needs a controller roster, which the rig's manager supplies. SetNonDefaults
    // handles processors that stand alone, without a manager, so the assignment is made here,
    // after it has set the values.
    rig.waveforms->saw.AddPassingTimeController(2.0f, rig.manager.GetVirtualControllerRoster());
}

// Prints the bytes from the start up to the buffer's position, so it shows what has been written
// so far. Bytes below 16 keep their leading zero: 10 becomes 0a.
std::string Hex(const PBuffer& buffer) {
    std::string out;
    // Room for two digits and the terminating zero that snprintf adds.
    char digits[3];
    for (int32_t i = 0; i < buffer.position; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", buffer.ByteAt(i));
        out += digits;
    }
    return out;
}

// The reverse of Hex: each pair of digits becomes one byte, so 0a gives 10. An odd digit at the
// end is ignored, an empty text gives an empty buffer, and std::stoi throws if a pair does not
// start with a hex digit.
PBuffer FromHex(const std::string& hex) {
    PBuffer buffer;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        buffer.WriteUInt8(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    // Writing leaves the position after the last byte; setting it back to 0 lets the reader begin
    // at the first. Hex goes by the same position, so calling it on the returned buffer before
    // anything is read would give an empty text.
    buffer.position = 0;
    return buffer;
}

}  // namespace

TEST(ProcessorChunkBytes, EveryTypeWritesTheBytesItAlwaysWrote) {
    for (const Fixture& fixture : kFixtures) {
        ProcessorPtr p = Create(fixture.typeId);
        // A missing type ends the test here, since the next line dereferences the pointer. The
        // byte comparison below only records its failure, so a single run can name several types
        // whose bytes have changed.
        ASSERT_NE(p, nullptr) << fixture.typeId;
        SetNonDefaults(*p);
        PBuffer buffer;
        p->Flatten(buffer);
        EXPECT_EQ(Hex(buffer), fixture.hex) << "type " << fixture.typeId;
    }
}

TEST(ProcessorChunkBytes, StoredBytesReadBackToTheSameValues) {
    for (const Fixture& fixture : kFixtures) {
        // Two processors of the type are compared: this one gets its values from SetNonDefaults,
        // the other starts at its defaults and can get them only from the recorded bytes.
        ProcessorPtr written = Create(fixture.typeId);
        SetNonDefaults(*written);
        ProcessorPtr read = Create(fixture.typeId);
        PBuffer buffer = FromHex(fixture.hex);
        // Unflatten takes the whole of what Flatten writes, the part shared by the types included,
        // and returns 0 on success.
        ASSERT_EQ(read->Unflatten(buffer), 0) << "type " << fixture.typeId;

        // The counts must agree before the lists are walked side by side. For the noise partials
        // this also shows that reading the chunk turned the timeline on, because its parameter is
        // listed only then.
        ASSERT_EQ(read->parameters.CountItems(), written->parameters.CountItems());
        for (int32_t i = 0; i < read->parameters.CountItems(); ++i) {
            MIDIParameter* a = written->parameters.ItemAt(i);
            MIDIParameter* b = read->parameters.ItemAt(i);
            EXPECT_EQ(b->name, a->name) << "type " << fixture.typeId;
            // Compared exactly: a float has to come back from the chunk as the same number, with
            // no rounding on the way.
            EXPECT_EQ(b->GetValue(), a->GetValue()) << a->name.String();
            // Only the number of controllers is compared at this point; differences in their
            // details would show when the bytes are written again below.
            EXPECT_EQ(b->CountControllers(), a->CountControllers()) << a->name.String();
        }
        // The settings of the type's table, however the class stores them.
        ASSERT_NE(read->Layout(), nullptr) << "type " << fixture.typeId;
        for (const SettingDescription& setting : read->Layout()->settings) {
            // Both getters are asked about each setting, whether it holds a whole number or a
            // decimal one. That way the loop need not tell the two kinds apart, and the two
            // processors must simply give equal answers.
            EXPECT_EQ(read->GetSetting(setting), written->GetSetting(setting)) << setting.name;
            EXPECT_EQ(read->GetDecimalSetting(setting), written->GetDecimalSetting(setting))
                << setting.name;
        }
        // Whatever else the chunk holds comes back too: written again, it is the same.
        PBuffer again;
        // Flattening writes from the processor's state, not from the buffer that was read, so a
        // stored field that was skipped or misread would differ in this second copy even though no
        // comparison above names it.
        read->Flatten(again);
        EXPECT_EQ(Hex(again), fixture.hex) << "type " << fixture.typeId;
    }
}

TEST(ProcessorChunkBytes, ASoundKeepsItsStoredBytes) {
    SoundRig rig;
    BuildFixtureSound(rig);
    PBuffer buffer;
    // Here the whole sound is flattened, so the text also covers what surrounds the processors:
    // the sound's own fields, its two queues and the passing time controller on the saw.
    rig.sound->Flatten(buffer);
    EXPECT_EQ(Hex(buffer), kSoundFixture);

    // The second rig is left as constructed, without BuildFixtureSound, so the queues and
    // processors it writes below have to come from the stored bytes.
    SoundRig other;
    PBuffer stored = FromHex(kSoundFixture);
    ASSERT_EQ(other.sound->Unflatten(stored), 0);
    PBuffer again;
    other.sound->Flatten(again);
    // Writing alone would not show a field that is stored but lost on reading. Comparing the text
    // after a read and a second write covers that direction too.
    EXPECT_EQ(Hex(again), kSoundFixture);
}
