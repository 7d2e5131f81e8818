/*
 * Drives WavFile from both ends: it writes files through the class and compares the raw bytes at
 * fixed offsets, and it reads hand-built RIFF bytes back through the class. The builders Wav and
 * PcmWav put chunks together, the bytes go to a temporary path, and a WavFile opened on that path
 * must report its Status before anything else is asked of it. When creating, the format comes
 * first, since texts and frames are refused without one, and the file has to be closed or
 * destroyed before its bytes are read back. The disk file is the state passed between steps, and
 * several tests reuse one path by overwriting it.
 */
#include "synth/audiofiles/WavFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/chunks/FourCC.h"
#include "synth/audiofiles/AudioFile.h"
#include "tests/synth/AudioTestFiles.h"

using namespace audiotest;

namespace {

// The bytes run 3, 10, 17, 24 and so on, modulo 256. Because 7 is odd, no value repeats within 256
// bytes, so shifted, swapped or dropped bytes show up in a comparison.
Bytes Pattern(size_t size) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 7 + 3);
    return out;
}

// Writes frames of the format and closes; the file's bytes.
Bytes WriteWav(const std::string& path, const AudioFormat& format, const Bytes& frames,
               int32_t count) {
    WavFile file(path.c_str(), kAudioCreate);
    EXPECT_EQ(file.Status(), kAudioOk);
    EXPECT_EQ(file.SetFormat(format), kAudioOk);
    // WriteFrames answers an error for a count of zero, so a file without frames has to skip the
    // call altogether.
    if (count > 0) {
        EXPECT_EQ(file.WriteFrames(frames.data(), count), kAudioOk);
    }
    // The file object is still alive when the bytes are read below, so the explicit close is what
    // makes the sizes in the header and the data on disk final.
    EXPECT_EQ(file.Close(), kAudioOk);
    return ReadBytes(path);
}

// The children are chunks already laid end to end, so the order in which a caller adds them is
// their order in the file.
Bytes Wav(const Bytes& children) {
    return RiffContainer("RIFF", "WAVE", children);
}

// By default a frame is one 16-bit sample, so two bytes of samples make one frame. The header
// values are not checked against the samples, which lets tests describe data that the format does
// not fit.
Bytes PcmWav(const Bytes& samples, uint32_t tag = 1, uint32_t channels = 1, uint32_t bits = 16) {
    return Wav(RiffChunk("fmt ", WavFormatData(tag, channels, 22050, bits)) +
               RiffChunk("data", samples));
}

}  // namespace

TEST(WavFile, WritesTheDocumentedLayout) {
    std::string path = TempPath("mono16.wav");
    // The values include a negative one and one above 255, so both bytes of a sample matter.
    const int16_t samples[3] = {1, -2, 300};
    Bytes frames(reinterpret_cast<const uint8_t*>(samples),
                 reinterpret_cast<const uint8_t*>(samples) + 6);
    Bytes file = WriteWav(path, Format(kEncodingPCM, 1, 16), frames, 3);
    // 12 bytes of RIFF header, 8 + 16 of "fmt ", 8 of "data" header and 3 samples of 2 bytes make
    // 50.
    ASSERT_EQ(file.size(), 50u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8-byte header: 50 - 8 = 42.
    EXPECT_EQ(GetLe32(file, 4), 42u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(GetLe32(file, 16), 16u);
    EXPECT_EQ(GetLe16(file, 20), 1u);
    EXPECT_EQ(GetLe16(file, 22), 1u);
    EXPECT_EQ(GetLe32(file, 24), 44100u);
    // Bytes per second are the sample rate times the frame size, 44100 * 2; the frame size itself
    // follows at offset 32.
    EXPECT_EQ(GetLe32(file, 28), 88200u);
    EXPECT_EQ(GetLe16(file, 32), 2u);
    EXPECT_EQ(GetLe16(file, 34), 16u);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(GetLe32(file, 40), 6u);
    EXPECT_EQ(Bytes(file.begin() + 44, file.end()), frames);

    // 24-bit samples are packed into 3 bytes, not widened to 4, so a stereo frame is 6 bytes and
    // the 12 pattern bytes hold two frames.
    Bytes stereo24 =
        WriteWav(TempPath("stereo24.wav"), Format(kEncodingPCM, 2, 24, 48000), Pattern(12), 2);
    EXPECT_EQ(GetLe16(stereo24, 32), 6u);
    EXPECT_EQ(GetLe32(stereo24, 28), 6u * 48000);

    // Created and closed without frames: a valid file with an empty data chunk.
    Bytes empty = WriteWav(TempPath("empty.wav"), Format(kEncodingPCM, 1, 16), {}, 0);
    ASSERT_EQ(empty.size(), 44u);
    EXPECT_EQ(GetLe32(empty, 4), 36u);
    EXPECT_EQ(GetLe32(empty, 40), 0u);
}

TEST(WavFile, EveryFormatReadsBackAsWritten) {
    // Two rows give an odd number of data bytes: mono 8-bit with 5 frames, and mono 24-bit with 3
    // frames, which is 9 bytes. They are the ones that reach the pad byte.
    struct Case {
        int32_t encoding;
        int16_t channels;
        int16_t bits;
        int32_t frames;
    } cases[] = {
        {kEncodingPCM, 1, 8, 5},    {kEncodingPCM, 2, 8, 4},  {kEncodingPCM, 1, 16, 7},
        {kEncodingPCM, 2, 16, 6},   {kEncodingPCM, 1, 24, 3}, {kEncodingPCM, 2, 24, 5},
        {kEncodingPCM, 1, 32, 4},   {kEncodingPCM, 2, 32, 9}, {kEncodingFloat, 1, 32, 6},
        {kEncodingFloat, 2, 32, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.encoding) + "/" + std::to_string(c.channels) + "/" +
                     std::to_string(c.bits));
        std::string path = TempPath("format.wav");
        // Bits are rounded up to whole bytes before multiplying, so 24-bit stereo gives 2 * 3 = 6.
        int32_t frameSize = c.channels * ((c.bits + 7) / 8);
        Bytes frames = Pattern(static_cast<size_t>(frameSize * c.frames));
        // The float rows replace the pattern with real float values, climbing from -1.0 in steps
        // of 0.25; both rows hold six values and so end at 0.25.
        if (c.encoding == kEncodingFloat) {
            std::vector<float> values(frames.size() / 4);
            for (size_t i = 0; i < values.size(); ++i) values[i] = -1.0f + 0.25f * i;
            std::memcpy(frames.data(), values.data(), frames.size());
        }
        Bytes written = WriteWav(path, Format(c.encoding, c.channels, c.bits), frames, c.frames);
        // Float data has the extension size field and a "fact" chunk ahead of "data".
        const size_t header = c.encoding == kEncodingFloat ? 44 + 2 + 12 : 44;
        // An odd data chunk is followed by its pad byte.
        EXPECT_EQ(written.size(), header + frames.size() + (frames.size() & 1));
        // The pad byte counts in the RIFF size though not in the data size: five mono 8-bit frames
        // give a 50-byte file and a RIFF size of 42.
        EXPECT_EQ(GetLe32(written, 4), written.size() - 8);

        WavFile file(path.c_str(), kAudioRead);
        ASSERT_EQ(file.Status(), kAudioOk);
        const AudioFormat* format = file.GetFormat();
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->encoding, c.encoding);
        EXPECT_EQ(format->channels, c.channels);
        EXPECT_EQ(format->bitsPerSample, c.bits);
        EXPECT_EQ(format->sampleRate, 44100);
        EXPECT_EQ(file.FrameCount(), c.frames);
        EXPECT_EQ(file.FrameSize(), frameSize);
        // The offset is measured from the start of the file, not of the data: frame 2 of 16-bit
        // stereo PCM lies at 44 + 2 * 4 = 52. The second argument may be null.
        EXPECT_EQ(file.FrameOffset(2, nullptr), static_cast<int64_t>(header) + 2 * frameSize);

        Bytes back(frames.size() + 64);
        // The count goes in as the frames wanted and comes out as the frames read. Asking for ten
        // too many is no error as long as some frames are left.
        int32_t count = c.frames + 10;
        EXPECT_EQ(file.ReadFrames(back.data(), &count), kAudioOk);
        EXPECT_EQ(count, c.frames);
        back.resize(frames.size());
        EXPECT_EQ(back, frames);
    }
}

TEST(WavFile, ReadsFromThePositionAndStopsAtTheEnd) {
    std::string path = TempPath("ten.wav");
    Bytes frames = Pattern(40);
    WriteBytes(path, PcmWav(frames));
    WavFile file(path.c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    EXPECT_EQ(file.FrameCount(), 20);
    // Positions count frames, not bytes. The 40 bytes are 20 frames, so position 10 starts at byte
    // 20 and leaves ten frames to read.
    file.SetReadPosition(10);
    Bytes buffer(4000);
    int32_t count = 1000;
    EXPECT_EQ(file.ReadFrames(buffer.data(), &count), kAudioOk);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 20), Bytes(frames.begin() + 20, frames.end()));
    // The first read left the position at the end. Reading there is an error with the count set to
    // 0, so a loop over the file ends on the error and not on a successful read of nothing.
    count = 1000;
    EXPECT_EQ(file.ReadFrames(buffer.data(), &count), kAudioError);
    EXPECT_EQ(count, 0);

    // Refused with the count untouched.
    count = 5;
    EXPECT_EQ(file.ReadFrames(nullptr, &count), kAudioError);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(file.ReadFrames(buffer.data(), nullptr), kAudioError);
    count = -1;
    EXPECT_EQ(file.ReadFrames(buffer.data(), &count), kAudioError);
    EXPECT_EQ(count, -1);
    // A negative position is accepted here and shows up at the next read. That read sets the count
    // to 0, as at the end of the data, unlike the bad arguments above, which leave it alone.
    file.SetReadPosition(-3);
    count = 5;
    EXPECT_EQ(file.ReadFrames(buffer.data(), &count), kAudioError);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(file.FrameOffset(-1, nullptr), -1);
    EXPECT_EQ(file.WriteFrames(frames.data(), 1), kAudioError);  // opened for reading
}

TEST(WavFile, SkipsOddChunksWithTheirPadByte) {
    std::string path = TempPath("odd.wav");
    Bytes odd = Pattern(17);
    Bytes samples = {1, 0, 2, 0, 3, 0};
    WriteBytes(path, Wav(RiffChunk("fmt ", WavFormatData(1, 1, 8000, 16)) + RiffChunk("abcd", odd) +
                         RiffChunk("data", samples)));
    WavFile file(path.c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    AudioChunk* chunk = file.AudioChunkAt(file.AudioChunkIndexOf(AudioChunk::FourCC("abcd")));
    ASSERT_NE(chunk, nullptr);
    // The chunk reports its stored size of 17; the pad byte counts only in finding the next chunk.
    EXPECT_EQ(chunk->size, 17u);
    // RIFF header 12, "fmt " 8 + 16, "abcd" 8 + 17 + 1 pad, and the "data" header 8: the first
    // sample is at byte 70. Without the pad, the search for "data" would start one byte early.
    EXPECT_EQ(file.FrameOffset(0, nullptr), 12 + 24 + 26 + 8);
    Bytes buffer(6);
    int32_t count = 3;
    EXPECT_EQ(file.ReadFrames(buffer.data(), &count), kAudioOk);
    EXPECT_EQ(buffer, samples);

    // Odd data at the end of a file without its pad byte: no phantom frame.
    Bytes eight =
        Wav(RiffChunk("fmt ", WavFormatData(1, 1, 8000, 8)) + RiffChunk("data", {9, 8, 7}));
    // Drops the pad byte behind the three samples. The RIFF size still counts it and so reaches
    // one byte past the end of the file.
    eight.pop_back();
    WriteBytes(path, eight);
    WavFile unpadded(path.c_str(), kAudioRead);
    ASSERT_EQ(unpadded.Status(), kAudioOk);
    EXPECT_EQ(unpadded.FrameCount(), 3);
}

TEST(WavFile, RefusesDamagedAndForeignFilesWithTheirCodes) {
    Bytes fmt16 = WavFormatData(1, 1, 22050, 16);
    // Fourteen bytes stop just before the bits per sample, the last field of the 16-byte form.
    Bytes shortFmt(fmt16.begin(), fmt16.begin() + 14);
    Bytes fmtTruncated = PcmWav({1, 2});
    // Keeps the RIFF header, the chunk header and 10 of the 16 format bytes, while the chunk still
    // claims 16.
    fmtTruncated.resize(12 + 8 + 10);
    Bytes hugeFmt = Wav(RiffChunk("fmt ", fmt16, 0x7FFFFFF0));
    // Zero channels, like zero bits below, would make a frame zero bytes long, and no frame count
    // could be worked out by division.
    Bytes noFrames =
        Wav(RiffChunk("fmt ", WavFormatData(1, 0, 22050, 16)) + RiffChunk("data", {1, 2}));
    Bytes noBits =
        Wav(RiffChunk("fmt ", WavFormatData(1, 2, 22050, 0)) + RiffChunk("data", {1, 2}));
    // 0xFFFF is -1 when the channel count is taken as a signed 16-bit number.
    Bytes negativeChannels =
        Wav(RiffChunk("fmt ", WavFormatData(1, 0xFFFF, 22050, 16)) + RiffChunk("data", {1, 2}));
    // The format chunk in here is a good one; the form type alone makes the file foreign.
    Bytes avi = RiffContainer("RIFF", "AVI ", RiffChunk("fmt ", fmt16));
    // Ends right after the RIFF size, before the form type.
    Bytes tiny = {'R', 'I', 'F', 'F', 4, 0, 0, 0};

    // The two codes divide the rows by cause: kAudioWrongKind where the structure cannot be read
    // as WAVE, kAudioUnsupported where the format chunk is complete but describes samples the
    // reader does not take.
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t status;
    } cases[] = {
        {"short fmt", Wav(RiffChunk("fmt ", shortFmt)), kAudioWrongKind},
        {"fmt past the end", fmtTruncated, kAudioWrongKind},
        {"fmt larger than any file", hugeFmt, kAudioWrongKind},
        {"zero channels", noFrames, kAudioUnsupported},
        {"zero bits", noBits, kAudioUnsupported},
        {"negative channels", negativeChannels, kAudioUnsupported},
        {"u-law", PcmWav({1, 2}, 7, 1, 8), kAudioUnsupported},
        {"ADPCM", PcmWav({1, 2}, 2), kAudioUnsupported},
        {"not WAVE", avi, kAudioWrongKind},
        {"not RIFF", IffContainer("FORM", "AIFF", {}), kAudioWrongKind},
        {"eight bytes", tiny, kAudioWrongKind},
        {"empty", {}, kAudioWrongKind},
    };
    for (const Case& c : cases) {
        std::string path = TempPath("bad.wav");
        WriteBytes(path, c.bytes);
        WavFile file(path.c_str(), kAudioRead);
        EXPECT_EQ(file.Status(), c.status) << c.name;
        // A refused file gives out nothing of what was parsed: no format, a frame count of -1, and
        // reads that fail with the count cleared.
        EXPECT_EQ(file.GetFormat(), nullptr) << c.name;
        EXPECT_EQ(file.FrameCount(), -1) << c.name;
        Bytes buffer(16);
        int32_t count = 2;
        EXPECT_EQ(file.ReadFrames(buffer.data(), &count), kAudioError) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        char text[kAudioDescriptionSize];
        // The text is filled in even when the answer is false, so a caller can show it either way.
        EXPECT_FALSE(DescribeWavFile(path.c_str(), text)) << c.name;
        EXPECT_STREQ(text, "WAV [open error]") << c.name;
    }
    // A file that cannot be opened has a code of its own, apart from those for files with bad
    // contents.
    WavFile missing(TempPath("missing.wav").c_str(), kAudioRead);
    EXPECT_EQ(missing.Status(), kAudioError);
}

TEST(WavFile, AcceptsExtensibleAndTruncatedFiles) {
    std::string path = TempPath("ext.wav");
    WriteBytes(path, Wav(RiffChunk("fmt ", ExtensibleFormatData(1, 1, 22050, 16)) +
                         RiffChunk("data", {1, 2, 3, 4})));
    WavFile extensible(path.c_str(), kAudioRead);
    EXPECT_EQ(extensible.Status(), kAudioOk);
    ASSERT_NE(extensible.GetFormat(), nullptr);
    EXPECT_EQ(extensible.GetFormat()->encoding, kEncodingPCM);

    // Ends inside the header of the chunk after "data": what came before stays usable.
    Bytes cut = PcmWav({1, 2, 3, 4});
    // Three bytes of what would be an 8-byte chunk header. The four data bytes before it still
    // give two frames.
    Append(cut, "LIS");
    WriteBytes(path, cut);
    WavFile truncated(path.c_str(), kAudioRead);
    EXPECT_EQ(truncated.Status(), kAudioOk);
    EXPECT_EQ(truncated.FrameCount(), 2);

    // A data size far beyond the file is cut to what the file holds.
    Bytes streaming = Wav(RiffChunk("fmt ", WavFormatData(1, 1, 8000, 16)));
    // Sets the RIFF size at bytes 4 to 7 to its maximum, as a writer leaves it when it cannot go
    // back to fill in the length. The data size below gets the same value, and the 10 bytes that
    // really follow make 5 frames.
    for (int i = 4; i < 8; ++i) streaming[i] = 0xFF;
    Append(streaming, "data");
    Le32(streaming, 0xFFFFFFFF);
    Append(streaming, Pattern(10));
    WriteBytes(path, streaming);
    WavFile open(path.c_str(), kAudioRead);
    EXPECT_EQ(open.Status(), kAudioOk);
    EXPECT_EQ(open.FrameCount(), 5);

    // A text chunk claiming far more than the file holds is not read at all.
    Bytes bigText = PcmWav({1, 2});
    Bytes list;
    Append(list, "LIST");
    Le32(list, 0xFFFFFFF0);
    Append(list, "INFO");
    Append(list, "INAM");
    Le32(list, 0xFFFFFF00);
    Append(list, "abc");
    Append(bigText, list);
    // The list was appended after the container was sized, so the RIFF size is raised to take it
    // in.
    for (int i = 4; i < 8; ++i) bigText[i] = 0xFF;
    WriteBytes(path, bigText);
    WavFile text(path.c_str(), kAudioRead);
    EXPECT_EQ(text.Status(), kAudioOk);
    // The chunk is still found by its identifier; its texts are what is left out, and the data
    // before it stays readable.
    EXPECT_GE(text.AudioChunkIndexOf(AudioChunk::FourCC("LIST")), 0);
    EXPECT_EQ(text.GetText(FourCC("INAM")), nullptr);
    EXPECT_EQ(text.FrameCount(), 1);

    char line[kAudioDescriptionSize];
    // A file with no "fmt " chunk at all is described, unlike one with a damaged chunk. Its format
    // stays at zeros, and zero channels fall under the ">4-channel" wording.
    WriteBytes(path, Wav(RiffChunk("data", {1, 2})));
    EXPECT_TRUE(DescribeWavFile(path.c_str(), line));
    EXPECT_STREQ(line, "WAV >4-channel 0-bit unknown @ 0 Hz");
    // A null path is told apart from a file that fails to open: the text says "prg error", not
    // "open error".
    EXPECT_FALSE(DescribeWavFile(nullptr, line));
    EXPECT_STREQ(line, "WAV [prg error]");
    WriteBytes(path, PcmWav({1, 2}, 1, 2, 16));
    EXPECT_TRUE(DescribeWavFile(path.c_str(), line));
    EXPECT_STREQ(line, "WAV stereo 16-bit PCM @ 22050 Hz");

    EXPECT_TRUE(IsWavFile(path.c_str()));
    // The "RIFF" mark alone is not enough; these eight bytes end before the form type.
    WriteBytes(path, {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    EXPECT_FALSE(IsWavFile(path.c_str()));
}

TEST(WavFile, TextChunksGoIntoAnInfoListAfterTheData) {
    std::string path = TempPath("text.wav");
    {
        WavFile file(path.c_str(), kAudioCreate);
        ASSERT_EQ(file.SetText(FourCC("INAM"), "x"), kAudioError);  // no RIFF yet
        ASSERT_EQ(file.SetFormat(Format(kEncodingPCM, 1, 8)), kAudioOk);
        EXPECT_EQ(file.SetText(FourCC("INAM"), "Bell"), kAudioOk);
        EXPECT_EQ(file.SetText(FourCC("ICMT"), "soft"), kAudioOk);
        // A null text does not erase the one set before: "soft" is still read back below.
        EXPECT_EQ(file.SetText(FourCC("ICMT"), nullptr), kAudioError);
        const uint8_t frames[3] = {128, 200, 50};  // odd: the list follows a pad byte
        EXPECT_EQ(file.WriteFrames(frames, 3), kAudioOk);
        EXPECT_EQ(file.Close(), kAudioOk);
    }
    Bytes bytes = ReadBytes(path);
    // 44 header, 3 data + pad, LIST header and form type 12, "Bell\0" as 6, "soft\0" as 6.
    ASSERT_EQ(bytes.size(), 44u + 4 + 12 + 14 + 14);
    // The total is 88 bytes, so the RIFF size is 80 and takes in both the data pad and the list.
    EXPECT_EQ(GetLe32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 48, bytes.begin() + 52), "LIST");
    EXPECT_EQ(std::string(bytes.begin() + 56, bytes.begin() + 64), "INFOINAM");
    // "Bell" with its terminator is 5 bytes, stored with a size of 6. The evening byte is counted
    // in a text's own size, whereas the odd data chunk keeps its true size of 3.
    EXPECT_EQ(GetLe32(bytes, 64), 6u);

    WavFile file(path.c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    EXPECT_EQ(file.FrameCount(), 3);
    EXPECT_STREQ(file.GetText(FourCC("INAM")), "Bell");
    EXPECT_STREQ(file.GetText(FourCC("ICMT")), "soft");
    EXPECT_EQ(file.GetText(FourCC("IART")), nullptr);
    uint32_t id = 0;
    // Indexes follow the order of the texts in the list, from 0: INAM, then ICMT. Index 2 is one
    // past the last.
    EXPECT_STREQ(file.GetTextAt(1, &id), "soft");
    EXPECT_EQ(id, FourCC("ICMT"));
    EXPECT_EQ(file.GetTextAt(2, &id), nullptr);
    EXPECT_EQ(file.GetTextAt(-1, &id), nullptr);

    // A text stored without its terminator still reads as a terminated text.
    WriteBytes(path,
               Wav(RiffChunk("fmt ", WavFormatData(1, 1, 8000, 16)) + RiffChunk("data", {1, 2}) +
                   RiffContainer("LIST", "INFO", RiffChunk("IART", {'a', 'b'}))));
    WavFile raw(path.c_str(), kAudioRead);
    EXPECT_STREQ(raw.GetText(FourCC("IART")), "ab");
}

TEST(WavFile, LoopPointsComeFromTheSampleChunk) {
    // Builds a "smpl" chunk that is zero but for three little-endian fields: the number of loops
    // at offset 28, and the first loop's start at 44 and end at 48. A whole chunk with one loop is
    // 36 + 24 = 60 bytes.
    auto smpl = [](uint32_t loops, uint32_t start, uint32_t end, size_t size) {
        Bytes data(size);
        for (int i = 0; i < 4; ++i) {
            data[28 + i] = static_cast<uint8_t>(loops >> (8 * i));
            // Both loop fields need 52 bytes. At 48 the chunk stops before the end point, so
            // neither is written although it still claims one loop.
            if (size >= 52) {
                data[44 + i] = static_cast<uint8_t>(start >> (8 * i));
                data[48 + i] = static_cast<uint8_t>(end >> (8 * i));
            }
        }
        return RiffChunk("smpl", data);
    };
    // The reversed loop, 900 to 100, answers false yet still hands out both values, so the answer
    // has to be checked before the points are used. In the last row the empty chunk adds nothing
    // to the file, which then has no "smpl" at all.
    struct Case {
        Bytes chunk;
        bool answer;
        uint32_t start, end;
    } cases[] = {
        {smpl(1, 100, 900, 60), true, 100, 900},
        {smpl(1, 900, 100, 60), false, 900, 100},
        {smpl(0, 100, 900, 60), false, 0, 0},
        {smpl(1, 0, 0, 48), false, 0, 0},
        {{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::string path = TempPath("loop.wav");
        Bytes file = Wav(RiffChunk("fmt ", WavFormatData(1, 1, 8000, 16)) + c.chunk +
                         RiffChunk("data", {1, 2}));
        WriteBytes(path, file);
        // Starting from zero, the rows that expect zeros hold whether the call clears the values
        // or leaves them alone.
        uint32_t start = 0, end = 0;
        EXPECT_EQ(GetWavLoopPoints(path.c_str(), &start, &end), c.answer);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(WavFile, UpdateHeadersMidStreamKeepsTheFileWhole) {
    std::string path = TempPath("update.wav");
    Bytes frames = Pattern(40);
    {
        WavFile file(path.c_str(), kAudioCreate);
        file.SetFormat(Format(kEncodingPCM, 2, 16));
        file.SetText(FourCC("INAM"), "take one");
        EXPECT_EQ(file.WriteFrames(frames.data(), 4), kAudioOk);
        EXPECT_EQ(file.UpdateHeaders(), kAudioOk);
        // Frames are 4 bytes, so the second write goes on at byte 16 of the pattern. It must land
        // directly behind the first 16 bytes in the data, whatever the header update has put after
        // them. There is no Close here: the destructor at the end of the block finishes the file.
        EXPECT_EQ(file.WriteFrames(frames.data() + 16, 6), kAudioOk);
    }
    WavFile file(path.c_str(), kAudioRead);
    ASSERT_EQ(file.Status(), kAudioOk);
    EXPECT_EQ(file.FrameCount(), 10);
    EXPECT_STREQ(file.GetText(FourCC("INAM")), "take one");
    Bytes back(40);
    int32_t count = 10;
    EXPECT_EQ(file.ReadFrames(back.data(), &count), kAudioOk);
    EXPECT_EQ(back, frames);
}

TEST(WavFile, RefusedWritesAndFailedWritesAnswerMinusOne) {
    std::string path = TempPath("refuse.wav");
    WavFile file(path.c_str(), kAudioCreate);
    const uint8_t frame[4] = {};
    EXPECT_EQ(file.WriteFrames(frame, 1), kAudioError);  // no format yet
    file.SetFormat(Format(kEncodingPCM, 1, 16));
    EXPECT_EQ(file.WriteFrames(nullptr, 1), kAudioError);
    // Writing zero frames is refused, not treated as a success that does nothing.
    EXPECT_EQ(file.WriteFrames(frame, 0), kAudioError);
    // The refusals leave the file usable: two 2-byte frames from the same buffer are accepted.
    EXPECT_EQ(file.WriteFrames(frame, 2), kAudioOk);

    // A device that takes no bytes: the writes and the close report it.
    WavFile full("/dev/full", kAudioCreate);
    if (full.Status() != kAudioOk) GTEST_SKIP() << "no /dev/full";
    full.SetFormat(Format(kEncodingPCM, 1, 16));
    EXPECT_EQ(full.WriteFrames(frame, 2), kAudioError);
    // The failure is not used up by the write that reported it; closing answers with an error as
    // well.
    EXPECT_EQ(full.Close(), kAudioError);
}

TEST(WavFile, UpdateModeNeverMovesStoredSamples) {
    std::string path = TempPath("modify.wav");
    Bytes samples = Pattern(8);
    Bytes original = PcmWav(samples);
    WriteBytes(path, original);
    {
        WavFile file(path.c_str(), kAudioUpdate);
        ASSERT_EQ(file.Status(), kAudioOk);
        // Update mode is for headers and texts; even a valid frame is refused.
        EXPECT_EQ(file.WriteFrames(samples.data(), 1), kAudioError);
        EXPECT_EQ(file.SetText(FourCC("INAM"), "late"), kAudioOk);  // after the data: fine
        EXPECT_EQ(file.Close(), kAudioOk);
    }
    {
        WavFile file(path.c_str(), kAudioRead);
        EXPECT_STREQ(file.GetText(FourCC("INAM")), "late");
        EXPECT_EQ(file.FrameCount(), 4);
    }
    // A text list before the data cannot grow without moving the samples.
    Bytes before = Wav(RiffChunk("fmt ", WavFormatData(1, 1, 8000, 16)) +
                       RiffContainer("LIST", "INFO", RiffChunk("INAM", {'a', 0})) +
                       RiffChunk("data", samples));
    WriteBytes(path, before);
    {
        WavFile file(path.c_str(), kAudioUpdate);
        ASSERT_EQ(file.Status(), kAudioOk);
        // The comment would need 8 bytes of header and 6 of text in a list that lies ahead of the
        // samples.
        EXPECT_EQ(file.SetText(FourCC("ICMT"), "grows"), kAudioError);
        // Two 8-bit channels fit the same 16-byte chunk and keep the frame at 2 bytes, so the new
        // format can overwrite the old one without moving anything.
        EXPECT_EQ(file.SetFormat(Format(kEncodingPCM, 2, 8, 8000)), kAudioOk);  // in place
        EXPECT_EQ(file.Close(), kAudioOk);
    }
    Bytes after = ReadBytes(path);
    // An equal length shows that the refused text left nothing behind; the last eight bytes are
    // then the samples, still in their old place.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(GetLe16(after, 22), 2u);
    EXPECT_EQ(Bytes(after.end() - 8, after.end()), samples);
}

TEST(WavFile, FormatTagsBothWays) {
    // Indexed by encoding. Two encodings share tag 1 and two share tag 0, so the way back cannot
    // restore all eight.
    const uint16_t written[] = {0, 1, 1, 3, 7, 6, 2, 0};
    for (int32_t encoding = 0; encoding < 8; ++encoding) {
        uint8_t chunk[16];
        // The answer is the bytes of one sample, 3 for 24 bits, not the 6 bytes of the stereo
        // frame, which go into the chunk as block align.
        EXPECT_EQ(AudioFormatToWavFormat(Format(encoding, 2, 24, 1000), chunk), 3);
        EXPECT_EQ(chunk[0] | chunk[1] << 8, written[encoding]) << encoding;
        EXPECT_EQ(chunk[12], 6);  // block align
        AudioFormat back;
        WavFormatToAudioFormat(chunk, &back);
        EXPECT_EQ(back.channels, 2);
        EXPECT_EQ(back.bitsPerSample, 24);
        EXPECT_EQ(back.sampleRate, 1000);
        // The AIFC variant of PCM has no tag of its own and comes back as plain PCM; 7 is written
        // as tag 0 and comes back as unknown. The others return unchanged.
        int32_t expected = encoding == kEncodingPCMAifc ? kEncodingPCM
                           : encoding == 7              ? kEncodingUnknown
                                                        : encoding;
        EXPECT_EQ(back.encoding, expected) << encoding;
    }
    // Codec formats number their encodings differently, so they need their own table: 6 and 7 both
    // become tag 2 here, while 0 to 3 and 8 become tag 0.
    const uint16_t codec[] = {0, 0, 0, 0, 7, 6, 2, 2, 0};
    for (int32_t encoding = 0; encoding < 9; ++encoding) {
        CodecFormat format;
        format.channels = 1;
        format.bitsPerSample = 8;
        format.sampleRate = 8000;
        format.encoding = encoding;
        uint8_t chunk[16];
        EXPECT_EQ(CodecFormatToWavFormat(format, chunk), 1);
        EXPECT_EQ(chunk[0] | chunk[1] << 8, codec[encoding]) << encoding;
    }
    // Tag 0 reads as unknown above, but 0xFFFF reads as PCM, so unknown is not the answer for just
    // any tag outside the table.
    uint8_t tag[16] = {0xFF, 0xFF};
    AudioFormat format;
    WavFormatToAudioFormat(tag, &format);
    EXPECT_EQ(format.encoding, kEncodingPCM);
}

TEST(WavFile, ExtensibleFilesAreReadByTheirSubFormat) {
    const float values[2] = {0.5f, -0.25f};
    Bytes floats(reinterpret_cast<const uint8_t*>(values),
                 reinterpret_cast<const uint8_t*>(values) + sizeof values);
    // Carries the extensible tag 0xFFFE in the plain 16-byte form, so there is no sub-format to
    // tell the kind of sample.
    Bytes shortExtensible = WavFormatData(0xFFFE, 1, 22050, 32);
    struct Case {
        const char* name;
        Bytes format;
        int32_t status;
        int32_t encoding;
    } cases[] = {
        {"PCM", ExtensibleFormatData(1, 1, 22050, 32), kAudioOk, kEncodingPCM},
        {"float", ExtensibleFormatData(3, 1, 22050, 32), kAudioOk, kEncodingFloat},
        {"a-law", ExtensibleFormatData(6, 1, 22050, 32), kAudioUnsupported, 0},
        {"foreign GUID", ExtensibleFormatData(3, 1, 22050, 32, 0x72), kAudioUnsupported, 0},
        {"no sub-format", shortExtensible, kAudioUnsupported, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = TempPath("ext.wav");
        WriteBytes(path, Wav(RiffChunk("fmt ", c.format) + RiffChunk("data", floats)));
        WavFile file(path.c_str(), kAudioRead);
        EXPECT_EQ(file.Status(), c.status);
        // Refused rows stop here, so the 0 in their encoding column is never compared.
        if (c.status != kAudioOk) continue;
        ASSERT_NE(file.GetFormat(), nullptr);
        // 32-bit integers and floats have the same frame size, so the 8 data bytes count as two
        // frames either way. The encoding alone shows whether the sub-format was read.
        EXPECT_EQ(file.GetFormat()->encoding, c.encoding);
        EXPECT_EQ(file.FrameCount(), 2);
        // The generic reader tells float samples from integers the same way.
        AudioFile generic(path.c_str(), kAudioFileWav, kAudioRead);
        ASSERT_NE(generic.GetFormat(), nullptr);
        EXPECT_EQ(generic.GetFormat()->encoding, c.encoding);
    }
}

TEST(WavFile, FloatFilesCarryTheFormatExtensionAndAFactChunk) {
    std::string path = TempPath("float.wav");
    const float values[6] = {0.5f, -0.5f, 0.25f, -0.25f, 1.0f, -1.0f};
    Bytes frames(reinterpret_cast<const uint8_t*>(values),
                 reinterpret_cast<const uint8_t*>(values) + sizeof values);
    Bytes b = WriteWav(path, Format(kEncodingFloat, 2, 32, 48000), frames, 3);
    // RIFF header 12, "fmt " 8 + 18, "fact" 8 + 4 and the "data" header 8 put the first sample at
    // byte 58.
    ASSERT_EQ(b.size(), 58u + frames.size());
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "fmt ");
    // The 16 common bytes plus the 2-byte extension size, which is itself zero at offset 36.
    EXPECT_EQ(GetLe32(b, 16), 18u);
    EXPECT_EQ(GetLe16(b, 20), 3u);
    EXPECT_EQ(GetLe16(b, 36), 0u);  // no further extension bytes
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "fact");
    EXPECT_EQ(GetLe32(b, 42), 4u);
    // Counts frames, not samples: six floats in two channels are 3. SetFormat is given no count,
    // so this field has to be brought up to date once frames are written.
    EXPECT_EQ(GetLe32(b, 46), 3u);  // frames
    EXPECT_EQ(std::string(b.begin() + 50, b.begin() + 54), "data");
    EXPECT_EQ(GetLe32(b, 54), frames.size());
    EXPECT_EQ(GetLe32(b, 4), b.size() - 8);
    EXPECT_EQ(Bytes(b.begin() + 58, b.end()), frames);

    // PCM stays in the plain 16-byte form without "fact".
    Bytes pcm = WriteWav(path, Format(kEncodingPCM, 1, 16), Bytes{1, 2}, 1);
    EXPECT_EQ(GetLe32(pcm, 16), 16u);
    EXPECT_EQ(std::string(pcm.begin() + 36, pcm.begin() + 40), "data");
}
