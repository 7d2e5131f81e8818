/*
 * Reads, creates and edits RIFF/WAVE files as a tree of chunks, with the chunks it needs
 * remembered in pointers that are cleared together. Opening parses the tree, and format and
 * frame-size queries are then decoded from the bytes of the "fmt " chunk. For a new file SetFormat
 * must come first, as it makes the chunks; WriteFrames then puts out the header area and appends
 * samples, and Close has UpdateHeaders store the final sizes.
 */
#include "synth/audiofiles/WavFile.h"

#include <cstring>
#include <new>

#include "synth/audiofiles/ByteOrder.h"
#include "synth/audiofiles/FileHandle.h"
#include "synth/audiofiles/SampleFunctions.h"

namespace {

// Chunk ids are compared with these values directly, while the ids that callers give the text
// functions pass through SwapInt32 first.
constexpr uint32_t kRiff = AudioChunk::FourCC("RIFF");
constexpr uint32_t kWave = AudioChunk::FourCC("WAVE");
constexpr uint32_t kList = AudioChunk::FourCC("LIST");
constexpr uint32_t kInfo = AudioChunk::FourCC("INFO");
constexpr uint32_t kFmt = AudioChunk::FourCC("fmt ");
constexpr uint32_t kData = AudioChunk::FourCC("data");
constexpr uint32_t kJunk = AudioChunk::FourCC("JUNK");
constexpr uint32_t kSmpl = AudioChunk::FourCC("smpl");
constexpr uint32_t kFact = AudioChunk::FourCC("fact");

constexpr uint32_t kFormatChunkSize = 16;
// Non-PCM data carries the extension size field (zero) and a "fact" chunk with the
// frame count, which readers of such files expect.
constexpr uint32_t kFormatChunkSizeExtended = 18;
constexpr uint32_t kFactChunkSize = 4;

constexpr uint16_t kTagExtensible = 0xFFFE;
// The extensible format's layout: the sub-format's GUID starts at 24 and is the tag in
// its first two bytes followed by this fixed tail.
constexpr uint32_t kExtensibleSize = 40;
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The tag the samples are stored in: an extensible chunk's sub-format, 0 when it has none.
uint16_t SampleTag(const uint8_t* chunk, uint32_t size) {
    uint16_t tag = GetLittle16(chunk);
    if (tag != kTagExtensible) return tag;
    // The size test comes first so that the reads up to offset 39 stay inside the chunk. The
    // extension must declare 22 bytes, which with the 18 before them make 40.
    if (size < kExtensibleSize || GetLittle16(chunk + 16) < 22) return 0;
    if (std::memcmp(chunk + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) return 0;
    return GetLittle16(chunk + 24);
}

// Both PCM encodings share tag 1, so a file written with either reads back as kEncodingPCM. An
// encoding without a tag gives 0.
uint16_t TagForEncoding(int32_t encoding) {
    switch (encoding) {
        case kEncodingPCM:
        case kEncodingPCMAifc:
            return 1;
        case kEncodingFloat:
            return 3;
        case kEncodingULaw:
            return 7;
        case kEncodingALaw:
            return 6;
        case kEncodingADPCM:
            return 2;
        default:
            return 0;
    }
}

// Encodings 6 and 7 both become tag 2, so the tag alone cannot tell them apart afterwards.
uint16_t TagForCodec(int32_t encoding) {
    switch (encoding) {
        case 4:
            return 7;
        case 5:
            return 6;
        case 6:
        case 7:
            return 2;
        default:
            return 0;
    }
}

int32_t FillWavFormat(uint16_t tag, int32_t channels, int32_t bits, int32_t rate, uint8_t* chunk) {
    // Bits round up to whole bytes: 12-bit samples take 2 bytes, a stereo frame takes 4, and at
    // 44100 Hz the byte rate is 176400.
    int32_t bytesPerSample = (bits + 7) / 8;
    uint32_t blockAlign = static_cast<uint32_t>(channels) * static_cast<uint32_t>(bytesPerSample);
    // Exactly 16 bytes are written from here on; anything behind them in a longer chunk keeps its
    // content.
    PutLittle16(tag, chunk);
    PutLittle16(static_cast<uint16_t>(channels), chunk + 2);
    PutLittle32(static_cast<uint32_t>(rate), chunk + 4);
    PutLittle32(blockAlign * static_cast<uint32_t>(rate), chunk + 8);
    PutLittle16(static_cast<uint16_t>(blockAlign), chunk + 12);
    PutLittle16(static_cast<uint16_t>(bits), chunk + 14);
    return bytesPerSample;
}

}  // namespace

// The chunk must hold at least 16 bytes. The size only decides whether the extensible fields may
// be read. An unknown tag still fills in channels, rate and bits.
void WavFormatToAudioFormat(const uint8_t* chunk, AudioFormat* format, uint32_t size) {
    if (!chunk || !format) return;
    switch (SampleTag(chunk, size)) {
        case 1:
        case 0xFFFF:
            format->encoding = kEncodingPCM;
            break;
        case 3:
            format->encoding = kEncodingFloat;
            break;
        case 7:
            format->encoding = kEncodingULaw;
            break;
        case 6:
            format->encoding = kEncodingALaw;
            break;
        case 2:
            format->encoding = kEncodingADPCM;
            break;
        default:
            format->encoding = kEncodingUnknown;
            break;
    }
    format->channels = static_cast<int16_t>(GetLittle16(chunk + 2));
    format->sampleRate = static_cast<int32_t>(GetLittle32(chunk + 4));
    format->bitsPerSample = static_cast<int16_t>(GetLittle16(chunk + 14));
}

int32_t AudioFormatToWavFormat(const AudioFormat& format, uint8_t* chunk) {
    if (!chunk) return 0;
    return FillWavFormat(TagForEncoding(format.encoding), format.channels, format.bitsPerSample,
                         format.sampleRate, chunk);
}

int32_t CodecFormatToWavFormat(const CodecFormat& format, uint8_t* chunk) {
    if (!chunk) return 0;
    return FillWavFormat(TagForCodec(format.encoding), format.channels, format.bitsPerSample,
                         format.sampleRate, chunk);
}

WavFile::WavFile(const char* path, int32_t mode) : AudioFrameFile(false) {
    mode_ = mode;
    if (path) Open(path, mode);
}

// Destroying the object finishes a created file but loses the result; call Close to learn of a
// failure.
WavFile::~WavFile() {
    Close();
}

void WavFile::Reset() {
    ResetFrames();
    riff_ = info_ = fmt_ = fact_ = data_ = junk_ = smpl_ = nullptr;
}

int32_t WavFile::Open(const char* path, int32_t mode) {
    // The previous file is finished first, because its headers can be updated only while its chunk
    // pointers are still set.
    Close();
    Reset();
    if (!OpenForMode(path, mode)) return status_;
    ParseChunks();
    if (status_ == kAudioOk && fmt_) {
        AudioFormat format;
        WavFormatToAudioFormat(fmt_->data.get(), &format, fmt_->size);
        // The compressed encodings are recognised by name but refused here, with the parsed chunks
        // left in place. Without a "fmt " chunk this test is skipped and the status stays as
        // parsing left it.
        bool readable = format.encoding == kEncodingPCM || format.encoding == kEncodingFloat;
        if (!readable || AudioFrameSize(format) <= 0) status_ = kAudioUnsupported;
    }
    return status_;
}

int32_t WavFile::ParseChunks() {
    // Cleared before parsing because the root, INFO and JUNK pointers keep the first chunk found,
    // so a stale one would win.
    riff_ = info_ = fmt_ = fact_ = data_ = junk_ = smpl_ = nullptr;
    status_ = ParseStructure();
    return status_;
}

bool WavFile::IsContainerId(uint32_t id) const {
    return id == kList || id == kRiff;
}

bool WavFile::NoteContainer(AudioChunk* chunk, bool* keepChildren) {
    if (chunk->id == kRiff && chunk->formType == kWave && !riff_) riff_ = chunk;
    // Children are kept for each INFO list, but only the first list becomes info_, the one that
    // SetText adds to.
    if (chunk->id == kList && chunk->formType == kInfo) {
        if (!info_) info_ = chunk;
        *keepChildren = true;
    }
    // Stays false until a RIFF chunk of form WAVE has been seen.
    return riff_ != nullptr;
}

// The format queries and the loop points need these bytes in memory; samples are left in the file
// for ReadFrames.
bool WavFile::KeepsData(uint32_t id) const {
    return id == kFmt || id == kSmpl;
}

int32_t WavFile::ContentKindOf(uint32_t id) const {
    return id == kFmt ? kChunkContentWavFormat : kChunkContentNone;
}

// WavFormatToAudioFormat reads up to offset 15 without a check of its own and relies on this
// minimum.
uint32_t WavFile::RequiredSize(uint32_t id) const {
    return id == kFmt ? kFormatChunkSize : 0;
}

// With duplicates the last "fmt ", "data" and "smpl" win, while the first JUNK is kept. A "fact"
// chunk is not noted: fact_ is set only by SetFormat.
void WavFile::NoteChunk(AudioChunk* chunk) {
    if (chunk->id == kFmt) fmt_ = chunk;
    if (chunk->id == kData) data_ = chunk;
    if (chunk->id == kSmpl) smpl_ = chunk;
    if (chunk->id == kJunk && !junk_) junk_ = chunk;
}

AudioFormat* WavFile::GetFormat() {
    if (status_ != kAudioOk || !fmt_ || !fmt_->data) return nullptr;
    // Decoded afresh into a member, so a later call overwrites what an earlier returned pointer
    // shows.
    WavFormatToAudioFormat(fmt_->data.get(), &format_, fmt_->size);
    return &format_;
}

int32_t WavFile::SetFormat(const AudioFormat& format) {
    if (status_ != kAudioOk) return kAudioError;
    if (fmt_ && fmt_->data) {
        if (!MayChange()) return kAudioError;
        // Overwrites the first 16 bytes in place and keeps the chunk's size, so nothing behind it
        // has to move.
        AudioFormatToWavFormat(format, fmt_->data.get());
        fmt_->dataDirty = true;
        return kAudioOk;
    }
    // A new layout would move the samples of a file that was read.
    if (mode_ != kAudioCreate && parsed_) return kAudioError;

    if (!EnsureRoot()) return kAudioError;
    if (!riff_) {
        riff_ =
            AudioChunkNew(kRiff, kWave, 4, AudioChunkAt(0), kChunkContentNone, nullptr, nullptr);
        if (!riff_) return kAudioError;
    }
    const bool pcm = TagForEncoding(format.encoding) == 1;
    const uint32_t formatSize = pcm ? kFormatChunkSize : kFormatChunkSizeExtended;
    // The zeroed buffer supplies the empty extension size field, which the format filler does not
    // write.
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[formatSize + 1]());
    if (!chunk) return kAudioError;
    AudioFormatToWavFormat(format, chunk.get());
    fmt_ =
        AudioChunkNew(kFmt, 0, formatSize, riff_, kChunkContentWavFormat, std::move(chunk), data_);
    if (!fmt_) return kAudioError;
    fmt_->headerDirty = fmt_->dataDirty = true;
    if (!pcm && !fact_) {
        // The count stays zero until UpdateHeaders stores the frames written.
        std::unique_ptr<uint8_t[]> count(new (std::nothrow) uint8_t[kFactChunkSize + 1]());
        if (!count) return kAudioError;
        fact_ = AudioChunkNew(kFact, 0, kFactChunkSize, riff_, kChunkContentNone, std::move(count),
                              data_);
        if (!fact_) return kAudioError;
        fact_->headerDirty = fact_->dataDirty = true;
    }
    // Made after "fmt " and "fact", since this is the chunk that grows as samples are appended.
    if (!data_) {
        data_ = AudioChunkNew(kData, 0, 0, riff_, kChunkContentNone, nullptr, nullptr);
        if (!data_) return kAudioError;
    }
    return kAudioOk;
}

int32_t WavFile::SetText(uint32_t id, const char* text) {
    if (status_ != kAudioOk || !riff_ || !text || !MayChange()) return kAudioError;
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> buffer = NewTextChunkData(text, &size);
    if (!buffer) return kAudioError;

    // Cleared first so that the test after the chunks are added speaks only of this call.
    storedDataMoved_ = false;
    AudioChunk* madeInfo = nullptr;
    if (!info_) {
        info_ = madeInfo =
            AudioChunkNew(kList, kInfo, 4, riff_, kChunkContentNone, nullptr, nullptr);
        if (!info_) return kAudioError;
    }
    AudioChunk* chunk =
        AudioChunkNew(SwapInt32(id), 0, size, info_, kChunkContentNone, std::move(buffer), nullptr);
    if (chunk) chunk->headerDirty = chunk->dataDirty = true;
    // Moved data is accepted in a file being created, but in an opened one it undoes the whole
    // change.
    if (!chunk || (mode_ != kAudioCreate && storedDataMoved_)) {
        // Undone: data read from the file stays where it is.
        if (chunk) RemoveChunk(chunk);
        // Only a list made by this call is removed again; one that was already there keeps its
        // other texts.
        if (madeInfo) {
            RemoveChunk(madeInfo);
            info_ = nullptr;
        }
        // Offsets are worked out again without the removed chunks, and the flag is cleared after
        // that.
        AudioChunkLayoutAll();
        storedDataMoved_ = false;
        return kAudioError;
    }
    return kAudioOk;
}

const char* WavFile::GetText(uint32_t id) const {
    return ChunkText(AudioChunkAt(AudioChunkIndexOf(SwapInt32(id))));
}

const char* WavFile::GetTextAt(int32_t index, uint32_t* id) const {
    if (!info_ || index < 0) return nullptr;
    int32_t seen = 0;
    for (int32_t i = 0; i < AudioChunkCount(); ++i) {
        AudioChunk* chunk = AudioChunkAt(i);
        // Only direct children of the INFO list are counted, so index 1 is its second entry
        // wherever that stands among all chunks.
        if (chunk->parent != info_) continue;
        if (seen++ == index) {
            if (id) *id = SwapInt32(chunk->id);
            return ChunkText(chunk);
        }
    }
    return nullptr;
}

// Answers 0 whenever frames cannot be addressed, so a positive size also lets callers use data_
// unchecked. Decoding into a local leaves the format handed out by GetFormat untouched.
int32_t WavFile::CurrentFrameSize() const {
    if (status_ != kAudioOk || !fmt_ || !fmt_->data || !data_) return 0;
    AudioFormat format;
    WavFormatToAudioFormat(fmt_->data.get(), &format, fmt_->size);
    return AudioFrameSize(format);
}

int32_t WavFile::ReadFrames(void* buffer, int32_t* count) {
    int32_t frameSize = CurrentFrameSize();  // a size means "data" is there
    if (frameSize <= 0) return ReadSoundFrames(0, 0, 0, buffer, count);
    return ReadSoundFrames(data_->dataOffset, data_->size, frameSize, buffer, count);
}

int32_t WavFile::WriteFrames(const void* buffer, int32_t count) {
    if (!buffer || count <= 0 || mode_ != kAudioCreate || status_ != kAudioOk) return kAudioError;
    int32_t frameSize = CurrentFrameSize();
    if (frameSize <= 0) return kAudioError;
    int64_t bytes = static_cast<int64_t>(count) * frameSize;
    // The header area goes out before the samples so that they start at dataOffset; the sizes in
    // it are settled later by UpdateHeaders.
    if (!WriteHeaderArea(data_->dataOffset) || !HasRoomFor(bytes)) return kAudioError;
    return AppendFrames(buffer, bytes, frameSize);
}

int64_t WavFile::FrameOffset(int32_t frame, int32_t* frameSize) const {
    int32_t size = CurrentFrameSize();
    if (frame < 0 || size <= 0) return -1;
    if (frameSize) *frameSize = size;
    // With samples at offset 44 and 4-byte frames, frame 10 lies at 84. The frame is not checked
    // against FrameCount.
    return data_->dataOffset + static_cast<int64_t>(frame) * size;
}

int64_t WavFile::FrameCount() const {
    int32_t size = CurrentFrameSize();
    // An incomplete last frame is not counted: 10 bytes in 4-byte frames give 2.
    return size > 0 ? static_cast<int64_t>(data_->size) / size : -1;
}

int32_t WavFile::FrameSize() const {
    int32_t size = CurrentFrameSize();
    return size > 0 ? size : -1;
}

int32_t WavFile::UpdateHeaders() {
    // Having nothing to update counts as success, so Close can run on a file that is unopened,
    // read-only or in error, and leaves its headers alone.
    if (handle_ == platform::kInvalidFile || mode_ == kAudioRead || status_ != kAudioOk) {
        return kAudioOk;
    }
    int32_t result = kAudioOk;
    if (mode_ == kAudioCreate) {
        // Without SetFormat there are no chunks to finish.
        if (!data_) return kAudioOk;
        data_->size = static_cast<uint32_t>(bytesWritten_);
        data_->headerDirty = true;
        // The pad byte keeps a chunk after odd-sized data where readers look for it.
        if (WritePadByte(data_->dataOffset) != kAudioOk) result = kAudioError;
        if (fmt_) fmt_->headerDirty = fmt_->dataDirty = true;
        if (fact_) {
            // Counts frames, not bytes: 400 bytes of 4-byte frames store 100.
            PutLittle32(static_cast<uint32_t>(framesWritten_), fact_->data.get());
            fact_->headerDirty = fact_->dataDirty = true;
        }
    }
    // Layout must see the final data size, and the flush must follow the layout. In update mode
    // this is the only work done.
    AudioChunkLayoutAll();
    if (AudioChunkFlush() != 0) result = kAudioError;
    return result;
}

int32_t WavFile::Close() {
    // Runs first because it needs both the open handle and the chunk pointers dropped below.
    int32_t result = UpdateHeaders();
    CloseHandle();
    riff_ = info_ = fmt_ = fact_ = data_ = junk_ = smpl_ = nullptr;
    headerWritten_ = false;
    return result;
}

bool IsWavFile(const char* path) {
    uint8_t start[100];
    int32_t got = ReadFileStart(path, start, sizeof start);
    // The minimum of 12 keeps both comparisons within bytes that were really read, and also
    // rejects the -1 of a failed read. The size field between the two marks is ignored.
    return got >= 12 && std::memcmp(start, "RIFF", 4) == 0 &&
           std::memcmp(start + 8, "WAVE", 4) == 0;
}

bool DescribeWavFile(const char* path, char* text, size_t size) {
    return DescribeAudioFile<WavFile>("WAV", path, text, size);
}

bool GetWavLoopPoints(const char* path, uint32_t* start, uint32_t* end) {
    if (!path) return false;
    WavFile file(path, kAudioRead);
    AudioChunk* smpl = file.AudioChunkAt(file.AudioChunkIndexOf(kSmpl));
    // The open status is not consulted, only whether the chunk was loaded. The last field read
    // starts at offset 48 and takes 4 bytes, hence 52.
    if (!smpl || !smpl->data || smpl->size < 52) return false;
    const uint8_t* data = smpl->data.get();
    // A loop count of zero means that no loop record follows, so start and end are left untouched.
    if (GetLittle32(data + 28) == 0) return false;
    uint32_t first = GetLittle32(data + 44);
    uint32_t last = GetLittle32(data + 48);
    if (start) *start = first;
    if (end) *end = last;
    // An empty or reversed range answers false, although start and end have been filled in by
    // then.
    return first < last;
}
