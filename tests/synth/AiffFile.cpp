/*
 * Checks AIFF and AIFF-C reading and writing at byte level, along with the 80-bit float conversion
 * that carries the sample rate. Reading tests build a container in memory from COMM, SSND and
 * other chunks, write it out with Open and hand the path to AiffFile; writing tests go the other
 * way and examine the bytes of the finished file. A writer must get its format before text or
 * frames, and must be closed or destroyed before its file is read. Frame counts go by pointer: the
 * request goes in, the number delivered comes out.
 */
#include "synth/audiofiles/AiffFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/chunks/FourCC.h"
#include "synth/audiofiles/ExtendedFloat.h"
#include "tests/synth/AudioTestFiles.h"

using namespace audiotest;

namespace {

Bytes Extended(double value) {
    Bytes out(10);
    ConvertToExtended(value, out.data());
    return out;
}

Bytes Aiff(const Bytes& children) {
    return IffContainer("FORM", "AIFF", children);
}

// A plain AIFF of 16-bit samples given big-endian.
Bytes PlainAiff(uint32_t channels, const Bytes& frames, uint32_t bits = 16,
                const Bytes& rate = kRate44100) {
    // Sample sizes round up to whole bytes, so 40-bit mono gives a frame of 5 bytes. The frame
    // count in COMM is derived from this, which means frames should hold a whole number of frames.
    uint32_t frameSize = channels * ((bits + 7) / 8);
    // SSND data begins with two 32-bit fields, the offset and the block size; both are zero here,
    // so the frames follow at once.
    Bytes sound(8, 0);
    Append(sound, frames);
    return Aiff(
        IffChunk("COMM", CommonData(channels, static_cast<uint32_t>(frames.size() / frameSize),
                                    bits, rate)) +
        IffChunk("SSND", sound));
}

// An AIFF-C "COMM" with a compression type.
Bytes CompressedAiff(const char* type, const Bytes& frames) {
    // The division by 2 fixes this helper to mono 16-bit frames, whatever compression type is
    // named.
    Bytes common = CommonData(1, static_cast<uint32_t>(frames.size() / 2), 16, kRate44100);
    Append(common, type);
    // The first zero is the length of an empty compression name, the second pads that name to an
    // even size. COMM then holds 18 + 4 + 2 = 24 bytes.
    common.push_back(0);
    common.push_back(0);
    Bytes sound(8, 0);
    Append(sound, frames);
    return IffContainer("FORM", "AIFC", IffChunk("COMM", common) + IffChunk("SSND", sound));
}

std::string Open(const Bytes& bytes, const char* name = "in.aiff") {
    std::string path = TempPath(name);
    WriteBytes(path, bytes);
    return path;
}

}  // namespace

// The first two bytes hold the sign and an exponent biased by 16383, the other eight a mantissa
// with an explicit leading one. For 44100 the exponent is 0x400E, which is 15 above the bias, and
// the mantissa starts with 0xAC44, which is 44100 itself. For 0.75 it is 0x3FFE, or -1, with 0xC0
// standing for 1.5.
TEST(ExtendedFloat, ConvertsTheSampleRateForm) {
    struct Case {
        double value;
        Bytes bytes;
    } cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.0, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {-1.0, {0xBF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {44100.0, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {48000.0, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
        {0.75, {0x3F, 0xFE, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Extended(c.value), c.bytes) << c.value;
        EXPECT_EQ(ConvertFromExtended(c.bytes.data()), c.value);
    }
    // The 64-bit mantissa has room for all 53 bits of a double, so the round trip must be exact
    // and needs no tolerance.
    for (double v : {22050.0, 96000.0, 1.0 / 3.0, 123456789.123, 1e-300, 1e300, -7.5e-10}) {
        EXPECT_EQ(ConvertFromExtended(Extended(v).data()), v) << v;
    }
    // An exponent of all ones reads as plus or minus 1e300 whatever the mantissa holds, so callers
    // get a finite number they can range-check. The conversion is therefore not symmetric:
    // infinity written out comes back as 1e300.
    Bytes infinite = {0x7F, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ConvertFromExtended(infinite.data()), 1e300);
    infinite[0] = 0xFF;
    EXPECT_EQ(ConvertFromExtended(infinite.data()), -1e300);
    EXPECT_EQ(Extended(INFINITY), (Bytes{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Extended(-INFINITY)[0], 0xFF);
    EXPECT_EQ(Extended(NAN)[1], 0xFF);
}

TEST(AiffFile, WritesThePlainLayout) {
    std::string path = TempPath("two.aiff");
    const int16_t samples[2] = {0x0102, -2};
    {
        // The inner scope matters: nothing calls Close, so the destructor has to finish the file
        // before ReadBytes looks at it.
        AiffFile file(path.c_str(), kAudioCreate);
        ASSERT_EQ(file.SetFormat(Format(kEncodingPCM, 1, 16), false), kAudioOk);
        EXPECT_EQ(file.WriteFrames(samples, 2), kAudioOk);
    }
    Bytes b = ReadBytes(path);
    // The container header takes 12 bytes, COMM 8 + 18, SSND 8 + 8 and the two samples 4, together
    // 58. The FORM size leaves out its own 8-byte header, hence 50.
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "FORM");
    EXPECT_EQ(GetBe32(b, 4), 50u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "AIFFCOMM");
    EXPECT_EQ(GetBe32(b, 16), 18u);
    EXPECT_EQ(GetBe16(b, 20), 1u);
    EXPECT_EQ(GetBe32(b, 22), 2u);
    EXPECT_EQ(GetBe16(b, 26), 16u);
    EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 38), kRate44100);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "SSND");
    EXPECT_EQ(GetBe32(b, 42), 12u);
    EXPECT_EQ(GetBe32(b, 46), 0u);
    EXPECT_EQ(GetBe32(b, 50), 0u);
    EXPECT_EQ(Bytes(b.begin() + 54, b.end()), (Bytes{0x01, 0x02, 0xFF, 0xFE}));
}

TEST(AiffFile, WritesTheAifcLayout) {
    std::string path = TempPath("c.aifc");
    const int16_t samples[1] = {7};
    {
        AiffFile file(path.c_str(), kAudioCreate);
        ASSERT_EQ(file.SetFormat(Format(kEncodingPCMAifc, 1, 16), true), kAudioOk);
        EXPECT_EQ(file.WriteFrames(samples, 1), kAudioOk);
    }
    Bytes b = ReadBytes(path);
    // The sum is 12 for the container header, 12 for FVER, 46 for COMM, 16 for the SSND header and
    // fields, and 2 for the sample.
    ASSERT_EQ(b.size(), 88u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "AIFCFVER");
    EXPECT_EQ(GetBe32(b, 16), 4u);
    EXPECT_EQ(GetBe32(b, 20), 0xA2805140u);
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 28), "COMM");
    // COMM holds the 18 common bytes, a 4-byte type, a length byte, 14 letters and one pad byte,
    // which makes 38. The pad at offset 69 is why SSND starts at 70.
    EXPECT_EQ(GetBe32(b, 28), 38u);
    EXPECT_EQ(std::string(b.begin() + 50, b.begin() + 54), "NONE");
    EXPECT_EQ(b[54], 14);
    EXPECT_EQ(std::string(b.begin() + 55, b.begin() + 69), "not compressed");
    EXPECT_EQ(std::string(b.begin() + 70, b.begin() + 74), "SSND");
    EXPECT_EQ(GetBe16(b, 86), 7u);

    AiffFile file(path.c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    EXPECT_TRUE(file.IsAifc());
    ASSERT_NE(file.GetFormat(), nullptr);
    // The AIFF-C encoding serves only to choose the layout when writing. On reading, the format
    // says plain PCM and IsAifc carries the difference.
    EXPECT_EQ(file.GetFormat()->encoding, kEncodingPCM);
    EXPECT_EQ(file.FrameCountFromHeader(), 1u);
}

TEST(AiffFile, EveryIntegerFormatReadsBackAsWritten) {
    struct Case {
        int16_t channels;
        int16_t bits;
        int32_t frames;
    } cases[] = {{1, 8, 5},  {2, 8, 3},  {1, 16, 4}, {2, 16, 5},
                 {1, 24, 3}, {2, 24, 4}, {1, 32, 2}, {2, 32, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + "/" + std::to_string(c.bits));
        std::string path = TempPath("format.aiff");
        int32_t n = (c.bits + 7) / 8;
        int32_t values = c.channels * c.frames;
        Bytes native(static_cast<size_t>(values * n));
        // The factor 37 is odd, so the bytes of a buffer this short are all different and any
        // swapped or misplaced byte shows. The first three are 11, 48 and 85.
        for (size_t i = 0; i < native.size(); ++i) native[i] = static_cast<uint8_t>(i * 37 + 11);
        {
            AiffFile file(path.c_str(), kAudioCreate);
            ASSERT_EQ(file.SetFormat(Format(kEncodingPCM, c.channels, c.bits, 22050), false),
                      kAudioOk);
            ASSERT_EQ(file.WriteFrames(native.data(), c.frames), kAudioOk);
            EXPECT_EQ(file.Close(), kAudioOk);
        }
        Bytes stored = ReadBytes(path);
        // An odd amount of sound gets a pad byte: five 8-bit mono frames give 54 + 5 + 1 = 60.
        EXPECT_EQ(stored.size(), 54 + native.size() + (native.size() & 1));
        EXPECT_EQ(GetBe32(stored, 4), stored.size() - 8);

        AiffFile file(path.c_str(), kAudioRead);
        ASSERT_EQ(file.Status(), kAudioOk);
        ASSERT_NE(file.GetFormat(), nullptr);
        EXPECT_EQ(file.GetFormat()->channels, c.channels);
        EXPECT_EQ(file.GetFormat()->bitsPerSample, c.bits);
        EXPECT_EQ(file.GetFormat()->sampleRate, 22050);
        EXPECT_EQ(file.FrameCountFromHeader(), static_cast<uint32_t>(c.frames));

        // Raw frames come big-endian: every sample's bytes reversed.
        Bytes raw(native.size() + 16);
        // Asking for four frames too many shows that the count is cut to what the file holds, and
        // that a short read still succeeds.
        int32_t count = c.frames + 4;
        ASSERT_EQ(file.ReadFrames(raw.data(), &count), kAudioOk);
        EXPECT_EQ(count, c.frames);
        for (int32_t i = 0; i < values * n; ++i) {
            int32_t sample = i / n, byte = i % n;
            // With 3-byte samples, raw byte 3 is sample 1, byte 0, and must equal native byte 3 +
            // 2 = 5, the most significant one.
            EXPECT_EQ(raw[i], native[sample * n + (n - 1 - byte)]) << i;
        }

        // The raw read left the position at the end, so the second read would find nothing without
        // this.
        file.SetReadPosition(0);
        std::vector<int16_t> out(values + 8);
        count = c.frames;
        ASSERT_EQ(file.ReadFrames16(out.data(), &count), kAudioOk);
        EXPECT_EQ(count, c.frames);
        for (int32_t i = 0; i < values; ++i) {
            const uint8_t* s = native.data() + i * n;
            // An 8-bit sample is signed and moves to the high byte, so 11 becomes 2816. Wider
            // samples keep their top two bytes without rounding: 11, 48, 85 as a 24-bit sample
            // becomes 85 * 256 + 48 = 21808.
            int16_t expected = n == 1 ? static_cast<int16_t>(static_cast<int8_t>(s[0]) * 256)
                                      : static_cast<int16_t>(s[n - 1] << 8 | s[n - 2]);
            EXPECT_EQ(out[i], expected) << i;
        }
    }
}

TEST(AiffFile, ReadsForeignFiles) {
    // 18-byte COMM, two channels, 16 bits, the 44100 rate bytes.
    Bytes frames = {0x12, 0x34, 0xFF, 0x00, 0x00, 0x01, 0x80, 0x00};
    AiffFile plain(Open(PlainAiff(2, frames)).c_str(), kAudioRead);
    ASSERT_EQ(plain.Status(), kAudioOk);
    ASSERT_NE(plain.GetFormat(), nullptr);
    EXPECT_EQ(plain.GetFormat()->encoding, kEncodingPCM);
    EXPECT_EQ(plain.GetFormat()->channels, 2);
    EXPECT_EQ(plain.GetFormat()->sampleRate, 44100);
    int16_t out[4] = {};
    int32_t count = 2;
    ASSERT_EQ(plain.ReadFrames16(out, &count), kAudioOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[0], 0x1234);
    EXPECT_EQ(out[1], -256);
    EXPECT_EQ(out[3], -32768);

    for (const char* type : {"NONE", "twos"}) {
        AiffFile file(Open(CompressedAiff(type, frames)).c_str(), kAudioRead);
        EXPECT_EQ(file.Status(), kAudioOk) << type;
    }
    // Little-endian samples are turned the right way round too.
    AiffFile sowt(Open(CompressedAiff("sowt", frames)).c_str(), kAudioRead);
    ASSERT_EQ(sowt.Status(), kAudioOk);
    // The same eight bytes are four frames here, because this file is mono.
    count = 4;
    ASSERT_EQ(sowt.ReadFrames16(out, &count), kAudioOk);
    EXPECT_EQ(out[0], 0x3412);
    EXPECT_EQ(out[1], 0x00FF);

    // An odd chunk before SSND is skipped with its pad; a chunk after it is not sound.
    Bytes sound(8, 0);
    Append(sound, frames);
    Bytes mixed =
        Aiff(IffChunk("COMM", CommonData(1, 4, 16, kRate44100)) + IffChunk("XYZW", {1, 2, 3}) +
             IffChunk("SSND", sound) + IffChunk("ANNO", {'h', 'i', 0, 0}));
    AiffFile file(Open(mixed).c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    // The terms are the container header, COMM, XYZW with its 8-byte header, 3 bytes and pad, the
    // SSND header, and the offset and block size fields: 66 in all.
    EXPECT_EQ(file.FrameOffset(0, nullptr), 12 + 26 + 12 + 8 + 8);
    Bytes raw(64);
    count = 100;
    ASSERT_EQ(file.ReadFrames(raw.data(), &count), kAudioOk);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 8), frames);
    // A read that starts at the end is an error with a count of 0, unlike the short read just
    // before it.
    count = 1;
    EXPECT_EQ(file.ReadFrames(raw.data(), &count), kAudioError);
    EXPECT_EQ(count, 0);
    // The RIFF-style id ICMT finds the ANNO chunk, and the zeros that fill up its text do not
    // count as characters.
    EXPECT_STREQ(file.GetText(FourCC("ICMT")), "hi");
}

TEST(AiffFile, RefusesDamagedAndUnsupportedFilesWithTheirCodes) {
    Bytes frames = {0, 1, 0, 2};
    Bytes shortCommon = CommonData(1, 2, 16, kRate44100);
    shortCommon.resize(16);
    Bytes cutCommon = PlainAiff(1, frames);
    // The file stops after 12 of the 18 bytes that COMM announces.
    cutCommon.resize(12 + 8 + 12);
    Bytes hugeCommon = Aiff(IffChunk("COMM", CommonData(1, 2, 16, kRate44100), 0x7FFFFF00));

    // The two codes divide the cases. A wrong container or a COMM that cannot be read in full is
    // the wrong kind; a readable COMM whose rate, channels, bits or compression cannot be handled
    // is unsupported.
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t status;
    } cases[] = {
        {"short COMM", Aiff(IffChunk("COMM", shortCommon)), kAudioWrongKind},
        {"COMM past the end", cutCommon, kAudioWrongKind},
        {"COMM larger than any file", hugeCommon, kAudioWrongKind},
        {"infinite rate", PlainAiff(1, frames, 16, {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}),
         kAudioUnsupported},
        {"NaN rate", PlainAiff(1, frames, 16, {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 1}),
         kAudioUnsupported},
        {"rate beyond 32 bits", PlainAiff(1, frames, 16, Extended(5e9)), kAudioUnsupported},
        {"rate 1e300", PlainAiff(1, frames, 16, Extended(1e300)), kAudioUnsupported},
        {"negative rate", PlainAiff(1, frames, 16, Extended(-44100)), kAudioUnsupported},
        {"zero rate", PlainAiff(1, frames, 16, Extended(0)), kAudioUnsupported},
        {"tiny rate", PlainAiff(1, frames, 16, Extended(0.25)), kAudioUnsupported},
        {"zero channels", Aiff(IffChunk("COMM", CommonData(0, 2, 16, kRate44100))),
         kAudioUnsupported},
        {"zero bits", Aiff(IffChunk("COMM", CommonData(1, 2, 0, kRate44100))), kAudioUnsupported},
        {"fl32", CompressedAiff("fl32", frames), kAudioUnsupported},
        {"ulaw", CompressedAiff("ulaw", frames), kAudioUnsupported},
        {"ima4", CompressedAiff("ima4", frames), kAudioUnsupported},
        {"not FORM", RiffContainer("RIFF", "AIFF", {}), kAudioWrongKind},
        {"FORM of another kind", IffContainer("FORM", "8SVX", {}), kAudioWrongKind},
        {"eleven bytes", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F'}, kAudioWrongKind},
    };
    for (const Case& c : cases) {
        std::string path = Open(c.bytes, "bad.aiff");
        AiffFile file(path.c_str(), kAudioRead);
        EXPECT_EQ(file.Status(), c.status) << c.name;
        // A refused file offers no format, and a read resets the count to 0, so a caller who looks
        // only at the count does not use the untouched buffer.
        EXPECT_EQ(file.GetFormat(), nullptr) << c.name;
        int16_t out[8];
        int32_t count = 2;
        EXPECT_EQ(file.ReadFrames16(out, &count), kAudioError) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        char text[kAudioDescriptionSize];
        EXPECT_FALSE(DescribeAiffFile(path.c_str(), text)) << c.name;
        // The description is filled in even when the call returns false. A null path, tested
        // below, gives a different text from a file that does not open.
        EXPECT_STREQ(text, "AIFF [open error]") << c.name;
    }
    char text[kAudioDescriptionSize];
    EXPECT_TRUE(DescribeAiffFile(Open(PlainAiff(2, frames, 16, Extended(48000))).c_str(), text));
    EXPECT_STREQ(text, "AIFF stereo 16-bit PCM @ 48000 Hz");
    EXPECT_FALSE(DescribeAiffFile(nullptr, text));
    EXPECT_STREQ(text, "AIFF [prg error]");
    EXPECT_TRUE(IsAiffFile(Open(CompressedAiff("NONE", frames)).c_str()));
    EXPECT_FALSE(IsAiffFile(Open(RiffContainer("RIFF", "WAVE", {})).c_str()));
}

TEST(AiffFile, UnusualSampleSizesReadAsSilence) {
    // 40-bit samples open but cannot become 16-bit ones.
    Bytes frames(10, 0x55);
    AiffFile file(Open(PlainAiff(1, frames, 40)).c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    // The ones make sure the zeros come from the read. Ten bytes at 5 per frame are exactly the
    // two frames asked for, and the call reports success.
    int16_t out[2] = {1, 1};
    int32_t count = 2;
    EXPECT_EQ(file.ReadFrames16(out, &count), kAudioOk);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST(AiffFile, TextChunksAndRefusedWrites) {
    std::string path = TempPath("text.aiff");
    {
        AiffFile file(path.c_str(), kAudioCreate);
        EXPECT_EQ(file.SetText(FourCC("INAM"), "x"), kAudioError);  // no FORM yet
        // A refused format leaves the file without one, so the write below fails, but a supported
        // format can still be set afterwards.
        EXPECT_EQ(file.SetFormat(Format(kEncodingFloat, 1, 32), false), kAudioUnsupported);
        const float value = 0.5f;
        EXPECT_EQ(file.WriteFrames(&value, 1), kAudioError);
        ASSERT_EQ(file.SetFormat(Format(kEncodingPCM, 1, 8), false), kAudioOk);
        EXPECT_EQ(file.SetText(FourCC("INAM"), "Choir"), kAudioOk);
        EXPECT_EQ(file.SetText(FourCC("ICOP"), "(c) us"), kAudioOk);
        EXPECT_EQ(file.SetText(FourCC("ISFT"), "tool"), kAudioError);
        const int8_t samples[3] = {-1, 2, -3};
        EXPECT_EQ(file.WriteFrames(samples, 3), kAudioOk);
        // A null buffer or a count of zero is an error, yet the three frames already written stay
        // intact, as the reading half shows.
        EXPECT_EQ(file.WriteFrames(nullptr, 3), kAudioError);
        EXPECT_EQ(file.WriteFrames(samples, 0), kAudioError);
    }
    AiffFile file(path.c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    uint32_t id = 0;
    // Text set under RIFF ids is stored under AIFF ones: INAM becomes NAME and ICOP becomes "(c)
    // ". GetTextAt reports the stored id, while GetText accepts the RIFF id. The refused ISFT text
    // leaves no entry, so index 2 is empty.
    EXPECT_STREQ(file.GetTextAt(0, &id), "Choir");
    EXPECT_EQ(id, FourCC("NAME"));
    EXPECT_STREQ(file.GetTextAt(1, &id), "(c) us");
    EXPECT_EQ(id, FourCC("(c) "));
    EXPECT_EQ(file.GetTextAt(2, &id), nullptr);
    EXPECT_STREQ(file.GetText(FourCC("INAM")), "Choir");
    EXPECT_EQ(file.GetText(FourCC("IART")), nullptr);
    // Three bytes of sound and a pad byte: the pad is not a frame.
    int16_t out[8];
    int32_t count = 8;
    ASSERT_EQ(file.ReadFrames16(out, &count), kAudioOk);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[0], -256);
    EXPECT_EQ(out[2], -768);

    // This Linux device opens normally but fails each write for lack of space. The failure has to
    // show in WriteFrames and again in Close.
    AiffFile full("/dev/full", kAudioCreate);
    if (full.Status() != kAudioOk) GTEST_SKIP() << "no /dev/full";
    full.SetFormat(Format(kEncodingPCM, 1, 16), false);
    const int16_t frame[2] = {};
    EXPECT_EQ(full.WriteFrames(frame, 2), kAudioError);
    EXPECT_EQ(full.Close(), kAudioError);
}

TEST(AiffFile, OddSoundDataIsSizedWithoutItsPadByte) {
    std::string path = TempPath("odd.aiff");
    const int8_t samples[3] = {1, -2, 3};
    {
        AiffFile file(path.c_str(), kAudioCreate);
        ASSERT_EQ(file.SetFormat(Format(kEncodingPCM, 1, 8), false), kAudioOk);
        ASSERT_EQ(file.WriteFrames(samples, 3), kAudioOk);
        ASSERT_EQ(file.Close(), kAudioOk);
    }
    Bytes b = ReadBytes(path);
    ASSERT_EQ(b.size(), 54u + 3 + 1);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "SSND");
    EXPECT_EQ(GetBe32(b, 42), 8u + 3);  // offset and block size fields and three frames
    // The pad byte is counted in the FORM size but not in the SSND size: 58 - 8 = 50 against 8 + 3
    // = 11.
    EXPECT_EQ(GetBe32(b, 4), b.size() - 8);
    EXPECT_EQ(b.back(), 0);

    AiffFile file(path.c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    int8_t back[8] = {};
    int32_t count = 8;
    ASSERT_EQ(file.ReadFrames(back, &count), kAudioOk);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(back[2], 3);
}

TEST(AiffFile, FramesStartBehindTheSoundOffset) {
    const Bytes frames = {0x12, 0x34, 0x56, 0x78};
    struct Case {
        uint32_t offset;
        int32_t frames;
    } cases[] = {{0, 2}, {4, 2}, {6, 2}, {1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Bytes sound;
        Be32(sound, c.offset);
        Be32(sound, 0);
        // The filler stops at 6 bytes, so the offset of 1000 points far past the chunk's 18 bytes.
        // That case must give no frames even though COMM claims two.
        Append(sound, Bytes(std::min<uint32_t>(c.offset, 6), 0xEE));
        Append(sound, frames);
        std::string path = Open(
            Aiff(IffChunk("COMM", CommonData(1, 2, 16, kRate44100)) + IffChunk("SSND", sound)));
        AiffFile file(path.c_str(), kAudioRead);
        ASSERT_EQ(file.Status(), kAudioOk);
        Bytes raw(16);
        int32_t count = 8;
        int32_t result = file.ReadFrames(raw.data(), &count);
        EXPECT_EQ(count, c.frames);
        if (c.frames == 0) {
            EXPECT_EQ(result, kAudioError);
            continue;
        }
        EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 4), frames);
        // Frame 1 lies one 2-byte frame behind the sound offset: for offset 4 this is 54 + 4 + 2 =
        // 60.
        EXPECT_EQ(file.FrameOffset(1, nullptr), 12 + 26 + 16 + c.offset + 2);
    }
}

TEST(AiffFile, CommentChunkAnswersItsComments) {
    Bytes comments;
    Be16(comments, 2);
    for (const char* text : {"first take", "odd"}) {
        Be32(comments, 0);  // time stamp
        Be16(comments, 0);  // marker
        // The length covers the text alone. For "odd" it says 3, and the pad byte that follows
        // must be skipped to reach the next comment.
        Be16(comments, static_cast<uint32_t>(std::strlen(text)));
        Append(comments, text);
        if (std::strlen(text) & 1) comments.push_back(0);
    }
    Bytes broken;
    Be16(broken, 3);  // claims more comments than it holds
    Be32(broken, 0);
    Be16(broken, 0);
    // The length of 500 runs past the chunk, so the text has to be cut to the three letters
    // present and the two further comments given up.
    Be16(broken, 500);
    Append(broken, "cut");
    struct Case {
        const char* name;
        Bytes chunk;
        const char* text;
    } cases[] = {
        {"two comments", comments, "first take\nodd"},
        {"cut short", broken, "cut"},
        {"empty", Bytes{0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes sound(8, 0);
        Append(sound, Bytes{0, 1});
        std::string path = Open(Aiff(IffChunk("COMM", CommonData(1, 1, 16, kRate44100)) +
                                     IffChunk("COMT", c.chunk) + IffChunk("SSND", sound)));
        AiffFile file(path.c_str(), kAudioRead);
        ASSERT_EQ(file.Status(), kAudioOk);
        uint32_t id = 0;
        const char* text = file.GetTextAt(0, &id);
        // A comment chunk with a count of zero still makes an entry with an empty string, so null
        // is kept for an index with no text.
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(id, FourCC("COMT"));
    }
}
