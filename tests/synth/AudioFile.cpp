/*
 * Drives the AudioFile wrapper through WAV and AIFF files written to temporary paths. The round
 * trip sets the format and a text before writing frames, closes the file, then opens the same path
 * again for reading, so what comes back went through the disk. The other tests look at the form
 * type the AIFF writer puts in its header, at the answers given for a type that is neither WAV nor
 * AIFF, and at the text that describes a format.
 */
#include "synth/audiofiles/AudioFile.h"

#include <gtest/gtest.h>

#include <string>

#include "base/chunks/FourCC.h"
#include "synth/audiofiles/AiffFile.h"
#include "tests/synth/AudioTestFiles.h"

using namespace audiotest;

TEST(AudioFile, ForwardsToTheFileOfItsType) {
    for (int32_t type : {kAudioFileWav, kAudioFileAiff}) {
        SCOPED_TRACE(type);
        std::string path = TempPath(type == kAudioFileWav ? "a.wav" : "a.aiff");
        // Two stereo frames: WriteFrames below is given 2 because it counts frames, not the four
        // samples.
        const int16_t frames[4] = {1, 2, 3, 4};
        {
            // The writer has its own scope, so it is closed and destroyed before the reader opens
            // the same path.
            AudioFile file(path.c_str(), type, kAudioCreate);
            EXPECT_EQ(file.Status(), kAudioOk);
            EXPECT_EQ(file.Type(), type);
            EXPECT_EQ(file.SetFormat(Format(kEncodingPCM, 2, 16, 32000)), kAudioOk);
            EXPECT_EQ(file.SetText(FourCC("INAM"), "Voice"), kAudioOk);
            EXPECT_EQ(file.WriteFrames(frames, 2), kAudioOk);
            EXPECT_EQ(file.Close(), kAudioOk);
        }
        AudioFile file(path.c_str(), type, kAudioRead);
        ASSERT_EQ(file.Status(), kAudioOk);
        const AudioFormat* format = file.GetFormat();
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->channels, 2);
        EXPECT_EQ(format->sampleRate, 32000);
        EXPECT_STREQ(file.GetText(FourCC("INAM")), "Voice");
        uint32_t id = 0;
        EXPECT_STREQ(file.GetTextAt(0, &id), "Voice");
        EXPECT_EQ(file.SetReadPosition(1), kAudioOk);
        int16_t back[2] = {};
        // The count goes in as frames wanted and comes back as frames read. From position 1 of 2
        // one frame is left, so 5 becomes 1, which is also the most that `back` can hold.
        int32_t count = 5;
        EXPECT_EQ(file.ReadFrames(back, &count), kAudioOk);
        EXPECT_EQ(count, 1);
        // Opening with a type other than the one given at construction is an error. The next line
        // shows that the object can still be opened afterwards with its own type.
        EXPECT_EQ(file.Open(path.c_str(), type + 1, kAudioRead), kAudioError);
        EXPECT_EQ(file.Open(path.c_str(), type, kAudioRead), kAudioOk);
    }
}

TEST(AudioFile, AiffWriterChoosesAifcByEncoding) {
    struct Case {
        int32_t encoding;
        int32_t result;
        bool aifc;
    } cases[] = {{kEncodingPCM, kAudioOk, false},
                 {kEncodingPCMAifc, kAudioOk, true},
                 {kEncodingFloat, kAudioUnsupported, false},
                 {kEncodingULaw, kAudioUnsupported, true}};
    for (const Case& c : cases) {
        std::string path = TempPath("choice.aiff");
        {
            AudioFile file(path.c_str(), kAudioFileAiff, kAudioCreate);
            EXPECT_EQ(file.SetFormat(Format(c.encoding, 1, 16, 8000)), c.result) << c.encoding;
        }
        // Refused encodings leave no header to look at, so their `aifc` value goes unchecked.
        if (c.result != kAudioOk) continue;
        Bytes bytes = ReadBytes(path);
        // The form type sits in bytes 8 to 11, after "FORM" and a four-byte size. The assert keeps
        // the iterators below inside the vector.
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), c.aifc ? "AIFC" : "AIFF");
    }
}

TEST(AudioFile, UnknownTypeAnswersMinusTen) {
    AudioFile file(TempPath("x.snd").c_str(), 5, kAudioRead);
    EXPECT_EQ(file.Status(), kAudioUnknownType);
    EXPECT_EQ(file.Type(), 5);
    EXPECT_EQ(file.SetFormat(Format(kEncodingPCM, 1, 16, 8000)), kAudioUnknownType);
    int16_t buffer[4];
    int32_t count = 1;
    EXPECT_EQ(file.ReadFrames(buffer, &count), kAudioUnknownType);
    EXPECT_EQ(file.WriteFrames(buffer, 1), kAudioUnknownType);
    EXPECT_EQ(file.SetText(FourCC("INAM"), "x"), kAudioUnknownType);
    EXPECT_EQ(file.SetReadPosition(0), kAudioUnknownType);
    // Type 5 matches the stored type here, and the answer is still the unknown type, not the
    // general error of a mismatch.
    EXPECT_EQ(file.Open("x", 5, kAudioRead), kAudioUnknownType);
    EXPECT_EQ(file.GetFormat(), nullptr);
    EXPECT_EQ(file.GetText(FourCC("INAM")), nullptr);
    EXPECT_EQ(file.GetTextAt(0, nullptr), nullptr);
}

TEST(AudioFile, DescribesFormatWords) {
    struct Case {
        int16_t channels;
        const char* line;
    } cases[] = {{1, "WAV mono 8-bit PCM @ 11025 Hz"},
                 {3, "WAV 3-channel 8-bit PCM @ 11025 Hz"},
                 {4, "WAV 4-channel 8-bit PCM @ 11025 Hz"},
                 {6, "WAV >4-channel 8-bit PCM @ 11025 Hz"}};
    for (const Case& c : cases) {
        char line[kAudioDescriptionSize];
        FormatAudioDescription("WAV", Format(kEncodingPCM, c.channels, 8, 11025), line,
                               sizeof line);
        EXPECT_STREQ(line, c.line);
    }
    // The index is the encoding's number; 0, 2 and 7 have no word of their own.
    const char* words[] = {"unknown", "PCM",   "unknown", "float",
                           "u-law",   "a-law", "ADPCM",   "unknown"};
    for (int32_t e = 0; e < 8; ++e) EXPECT_STREQ(AudioEncodingWord(e), words[e]);
    // The line is cut to the buffer.
    char small[8];
    // Eight bytes hold seven characters and the terminator, so a text starting "AIFF stereo" ends
    // after "st".
    FormatAudioDescription("AIFF", Format(kEncodingFloat, 2, 32, 96000), small, sizeof small);
    EXPECT_STREQ(small, "AIFF st");
}
