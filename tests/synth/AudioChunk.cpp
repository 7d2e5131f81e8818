/*
 * Tests the chunk tree behind the audio files on a WavFile that is given no path. AudioChunkNew
 * adds a chunk under a parent, and the file keeps all chunks in one flat list in which a parent
 * comes before its children. Offsets and container sizes are checked straight after the additions,
 * with no separate layout call in between, so each addition has to update them.
 */
#include "synth/audiofiles/AudioChunk.h"

#include <gtest/gtest.h>

#include <vector>

#include "synth/audiofiles/WavFile.h"

namespace {

constexpr uint32_t Id(const char* text) {
    return AudioChunk::FourCC(text);
}

std::vector<AudioChunk*> Order(const AudioChunkFile& file) {
    std::vector<AudioChunk*> out;
    for (int32_t i = 0; i < file.AudioChunkCount(); ++i) out.push_back(file.AudioChunkAt(i));
    return out;
}

}  // namespace

TEST(AudioChunk, FourCCPutsTheFirstLetterLow) {
    // R is 0x52 and lands in the lowest byte, matching a little-endian load of the four letters.
    static_assert(AudioChunk::FourCC("RIFF") == 0x46464952u);
    const uint8_t bytes[] = {'d', 'a', 't', 'a'};
    EXPECT_EQ(AudioChunk::FourCC(bytes), Id("data"));
}

TEST(AudioChunk, NewChunkIsLastChildOfItsParent) {
    WavFile file;
    AudioChunk* root = file.AudioChunkNew(Id("FILE"), Id("FILE"), 0, nullptr, 0, nullptr, nullptr);
    AudioChunk* riff = file.AudioChunkNew(Id("RIFF"), Id("WAVE"), 4, root, 0, nullptr, nullptr);
    AudioChunk* a = file.AudioChunkNew(Id("LIST"), Id("aaaa"), 4, riff, 0, nullptr, nullptr);
    AudioChunk* b = file.AudioChunkNew(Id("bbbb"), 0, 2, a, 0, nullptr, nullptr);
    AudioChunk* c = file.AudioChunkNew(Id("cccc"), 0, 2, riff, 0, nullptr, nullptr);
    EXPECT_EQ(Order(file), (std::vector<AudioChunk*>{root, riff, a, b, c}));
    // The new chunk goes behind b, the last child of a, but before c, which belongs to riff. Its
    // depth of 3 counts root, riff and a above it.
    AudioChunk* d = file.AudioChunkNew(Id("dddd"), 0, 2, a, 0, nullptr, nullptr);
    EXPECT_EQ(Order(file), (std::vector<AudioChunk*>{root, riff, a, b, d, c}));
    EXPECT_EQ(d->depth, 3);
    // The last argument names the sibling to insert before, so e becomes the first child of riff.
    AudioChunk* e = file.AudioChunkNew(Id("eeee"), 0, 2, riff, 0, nullptr, a);
    EXPECT_EQ(Order(file), (std::vector<AudioChunk*>{root, riff, e, a, b, d, c}));
    // A parent without children gets its first child right after it.
    AudioChunk* f = file.AudioChunkNew(Id("LIST"), Id("ffff"), 4, root, 0, nullptr, nullptr);
    AudioChunk* g = file.AudioChunkNew(Id("gggg"), 0, 0, f, 0, nullptr, nullptr);
    EXPECT_EQ(file.AudioChunkIndexOf(Id("gggg")), 8);
    EXPECT_EQ(g->parent, f);
    EXPECT_EQ(file.AudioChunkIndexOf(Id("zzzz")), -1);
    EXPECT_EQ(file.AudioChunkAt(99), nullptr);
}

TEST(AudioChunk, LayoutPlacesChildrenAndSizesContainers) {
    WavFile file;
    AudioChunk* root = file.AudioChunkNew(Id("FILE"), Id("FILE"), 0, nullptr, 0, nullptr, nullptr);
    AudioChunk* riff = file.AudioChunkNew(Id("RIFF"), Id("WAVE"), 4, root, 0, nullptr, nullptr);
    AudioChunk* first = file.AudioChunkNew(Id("aaaa"), 0, 16, riff, 0, nullptr, nullptr);
    AudioChunk* second = file.AudioChunkNew(Id("bbbb"), 0, 4, riff, 0, nullptr, nullptr);
    EXPECT_EQ(riff->dataOffset, 8);
    // The RIFF header and its type take 12 bytes and this chunk's own header 8, which gives 20.
    // The next one follows at 20 + 16 + 8 = 44.
    EXPECT_EQ(first->dataOffset, 20);
    EXPECT_EQ(second->dataOffset, 44);
    EXPECT_EQ(riff->size, 4u + (8 + 16) + (8 + 4));
    // The root has no header of its own in the file, so its size is that of RIFF with header: 8 +
    // 40 = 48.
    EXPECT_EQ(file.AudioChunkRootSize(), 48u);
    EXPECT_TRUE(second->headerDirty);

    // Nested lists count with their headers; an odd chunk is followed by its pad byte.
    AudioChunk* list = file.AudioChunkNew(Id("LIST"), Id("INFO"), 4, riff, 0, nullptr, nullptr);
    AudioChunk* odd = file.AudioChunkNew(Id("INAM"), 0, 5, list, 0, nullptr, nullptr);
    AudioChunk* after = file.AudioChunkNew(Id("cccc"), 0, 2, riff, 0, nullptr, nullptr);
    EXPECT_EQ(list->dataOffset, 56);
    EXPECT_EQ(odd->dataOffset, 68);
    // The 5-byte chunk counts as 6 in its container, because the pad byte belongs to the list's
    // size.
    EXPECT_EQ(list->size, 4u + 8 + 6);
    EXPECT_EQ(after->dataOffset, 56 + 4 + 14 + 8);
    EXPECT_EQ(riff->size, 4u + 24 + 12 + (8 + 18) + (8 + 2));
    // The result covers the children only, 8 + 6 = 14, without the list's 4-byte type.
    EXPECT_EQ(file.AudioChunkLayout(list), 14);
}
