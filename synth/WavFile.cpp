/*
 * Reads, updates and creates RIFF/WAVE sound files on top of the chunk list kept by
 * AudioChunkFile. Opening an existing file parses it into a few chunk pointers, and the format is
 * then decoded from the bytes of the fmt chunk whenever it is needed. A new file needs Open, then
 * SetFormat, then WriteFrames; its real sizes reach the header only in UpdateHeaders, which Close
 * calls. Most calls depend on status_, fmt_ and data_, so a failed or unsupported open makes them
 * refuse. The free functions at the end open a file briefly to recognise it, describe it or fetch
 * its loop.
 */
#include "synth/WavFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "synth/ByteOrder.h"
#include "synth/FileHandle.h"
#include "synth/SampleFunctions.h"

namespace {

// These are in the byte order of AudioChunk::id. The text calls take their ids the other way round
// and swap them.
constexpr uint32_t kRiff = AudioChunk::FourCC("RIFF");
constexpr uint32_t kWave = AudioChunk::FourCC("WAVE");
constexpr uint32_t kList = AudioChunk::FourCC("LIST");
constexpr uint32_t kInfo = AudioChunk::FourCC("INFO");
constexpr uint32_t kFmt = AudioChunk::FourCC("fmt ");
constexpr uint32_t kData = AudioChunk::FourCC("data");
constexpr uint32_t kJunk = AudioChunk::FourCC("JUNK");
constexpr uint32_t kSmpl = AudioChunk::FourCC("smpl");

constexpr uint32_t kFormatChunkSize = 16;
// Everything before the data must stay addressable by 32-bit RIFF sizes.
constexpr int64_t kMaxFileSize = 0xFFFFFFFFll;

// Reverses the mapping in WavFormatToAudioFormat, except that AIFC PCM also becomes tag 1 and so
// reads back as plain PCM. Tag 0 reads back as kEncodingUnknown.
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

// Works on the raw encoding numbers of CodecFormat: 4 gives mu-law, 5 A-law, 6 and 7 ADPCM. Any
// other number gives tag 0.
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

// Writes exactly 16 bytes, so chunk must have room for them. Depths are rounded up to whole bytes:
// 12 bits take 2. For 2 channels of 24 bits at 48000 Hz the sample takes 3 bytes, the frame 6 and
// a second 288000; the 3 is returned.
int32_t FillWavFormat(uint16_t tag, int32_t channels, int32_t bits, int32_t rate, uint8_t* chunk) {
    int32_t bytesPerSample = (bits + 7) / 8;
    uint32_t blockAlign = static_cast<uint32_t>(channels) * static_cast<uint32_t>(bytesPerSample);
    PutLittle16(tag, chunk);
    PutLittle16(static_cast<uint16_t>(channels), chunk + 2);
    PutLittle32(static_cast<uint32_t>(rate), chunk + 4);
    PutLittle32(blockAlign * static_cast<uint32_t>(rate), chunk + 8);
    PutLittle16(static_cast<uint16_t>(blockAlign), chunk + 12);
    PutLittle16(static_cast<uint16_t>(bits), chunk + 14);
    return bytesPerSample;
}

}  // namespace

// Needs 16 readable bytes. An unlisted tag is no error here: the encoding becomes kEncodingUnknown
// and the caller has to test it. The stored byte rate and block size (bytes 8 to 13) are ignored.
void WavFormatToAudioFormat(const uint8_t* chunk, AudioFormat* format) {
    if (!chunk || !format) return;
    switch (GetLittle16(chunk)) {
        case 1:
        case 0xFFFE:  // extensible: the sub-format is not read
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

WavFile::WavFile(const char* path, int32_t mode) : AudioChunkFile(false) {
    mode_ = mode;
    if (path) Open(path, mode);
}

// The result of Close is lost here, so a writer that must know whether the header was written
// calls Close itself.
WavFile::~WavFile() {
    Close();
}

// Must come after Close for the previous file, because writing that file's header still needs its
// status_, bytesWritten_ and chunk pointers.
void WavFile::Reset() {
    format_ = AudioFormat();
    status_ = kAudioOk;
    headerWritten_ = false;
    headerSize_ = 0;
    readPosition_ = 0;
    framesWritten_ = 0;
    bytesWritten_ = 0;
    riff_ = info_ = fmt_ = data_ = junk_ = smpl_ = nullptr;
}

// In create mode this only opens the handle; there are no chunks until SetFormat. In the other
// modes the file is parsed at once.
int32_t WavFile::Open(const char* path, int32_t mode) {
    Close();
    Reset();
    mode_ = mode;
    if (mode == kAudioCreate) {
        handle_ = OpenHandle(path, kOpenFlagsCreate);
        status_ = handle_ == platform::kInvalidFile ? kAudioError : kAudioOk;
        return status_;
    }
    handle_ = OpenHandle(path, mode == kAudioUpdate ? kOpenFlagsUpdate : kOpenFlagsRead);
    if (handle_ == platform::kInvalidFile) {
        status_ = kAudioError;
        return status_;
    }
    ParseChunks();
    if (status_ == kAudioOk && fmt_) {
        AudioFormat format;
        WavFormatToAudioFormat(fmt_->data.get(), &format);
        bool readable = format.encoding == kEncodingPCM || format.encoding == kEncodingFloat;
        // Files in mu-law, A-law or ADPCM are parsed but end as kAudioUnsupported, which makes
        // GetFormat return null and ReadFrames fail.
        if (!readable || AudioFrameSize(format) <= 0) status_ = kAudioUnsupported;
    }
    return status_;
}

int32_t WavFile::ParseChunks() {
    // Cleared before parsing because NoteContainer and NoteChunk take the first RIFF, INFO and
    // JUNK chunk only while the pointer is still null.
    riff_ = info_ = fmt_ = data_ = junk_ = smpl_ = nullptr;
    status_ = ParseStructure();
    return status_;
}

bool WavFile::IsContainerId(uint32_t id) const {
    return id == kList || id == kRiff;
}

// The first RIFF of type WAVE and the first INFO list are remembered, but the children of each
// INFO list are kept. The result stays false until a WAVE root has been seen.
bool WavFile::NoteContainer(AudioChunk* chunk, bool* keepChildren) {
    if (chunk->id == kRiff && chunk->formType == kWave && !riff_) riff_ = chunk;
    if (chunk->id == kList && chunk->formType == kInfo) {
        if (!info_) info_ = chunk;
        *keepChildren = true;
    }
    return riff_ != nullptr;
}

// The bytes of these two are read from memory later. Sample data is left in the file and fetched
// by ReadFrames.
bool WavFile::KeepsData(uint32_t id) const {
    return id == kFmt || id == kSmpl;
}

int32_t WavFile::ContentKindOf(uint32_t id) const {
    return id == kFmt ? kChunkContentWavFormat : kChunkContentNone;
}

// WavFormatToAudioFormat reads up to byte 15 without a length check, so a shorter fmt chunk must
// not get through.
uint32_t WavFile::RequiredSize(uint32_t id) const {
    return id == kFmt ? kFormatChunkSize : 0;
}

// With duplicates the last fmt, data and smpl chunk wins, but the first JUNK chunk.
void WavFile::NoteChunk(AudioChunk* chunk) {
    if (chunk->id == kFmt) fmt_ = chunk;
    if (chunk->id == kData) data_ = chunk;
    if (chunk->id == kSmpl) smpl_ = chunk;
    if (chunk->id == kJunk && !junk_) junk_ = chunk;
}

// Decodes anew on each call into format_, so the returned pointer belongs to this object and its
// contents change with the next call or Open.
AudioFormat* WavFile::GetFormat() {
    if (status_ != kAudioOk || !fmt_ || !fmt_->data) return nullptr;
    WavFormatToAudioFormat(fmt_->data.get(), &format_);
    return &format_;
}

// With a fmt chunk present, its first 16 bytes are replaced in place, so no chunk changes size.
// Without one, the root, fmt and data chunks are built, which is refused for a file that was
// parsed.
int32_t WavFile::SetFormat(const AudioFormat& format) {
    if (status_ != kAudioOk) return kAudioError;
    if (fmt_ && fmt_->data) {
        if (mode_ == kAudioUpdate && !parseComplete_) return kAudioError;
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
    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kFormatChunkSize + 1]());
    if (!chunk) return kAudioError;
    AudioFormatToWavFormat(format, chunk.get());
    fmt_ = AudioChunkNew(kFmt, 0, kFormatChunkSize, riff_, kChunkContentWavFormat, std::move(chunk),
                         data_);
    if (!fmt_) return kAudioError;
    fmt_->headerDirty = fmt_->dataDirty = true;
    if (!data_) {
        // Starts with size 0; UpdateHeaders puts in the number of bytes written.
        data_ = AudioChunkNew(kData, 0, 0, riff_, kChunkContentNone, nullptr, nullptr);
        if (!data_) return kAudioError;
    }
    return kAudioOk;
}

// Adds a text chunk to the INFO list, making the list if there is none. It needs riff_, so in a
// new file SetFormat comes first. Either the text is added or the chunks made here are removed
// again.
int32_t WavFile::SetText(uint32_t id, const char* text) {
    if (status_ != kAudioOk || !riff_ || !text) return kAudioError;
    if (mode_ == kAudioUpdate && !parseComplete_) return kAudioError;
    size_t length = std::strlen(text);
    if (length >= kMaxKeptChunkSize) return kAudioError;
    uint32_t size = static_cast<uint32_t>(length + 1);
    // The size counts the terminator and is made even: "Bass" gives 4 + 1 = 5, then 6, while
    // "Organ" gives 6 and stays. The zeroed buffer supplies terminator and padding.
    size += size & 1;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size + 1]());
    if (!buffer) return kAudioError;
    std::memcpy(buffer.get(), text, length);

    // Cleared first, so that the test below sees only moves caused by the chunks added here.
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
    if (!chunk || (mode_ != kAudioCreate && storedDataMoved_)) {
        // Undone: data read from the file stays where it is.
        if (chunk) RemoveChunk(chunk);
        // Only a list made by this call is taken out; one that was there before may hold other
        // texts.
        if (madeInfo) {
            RemoveChunk(madeInfo);
            info_ = nullptr;
        }
        AudioChunkLayoutAll();
        storedDataMoved_ = false;
        return kAudioError;
    }
    return kAudioOk;
}

// Searches by id alone, not just inside INFO. The text stays owned by the chunk, so the pointer
// must not be freed or used after Close.
const char* WavFile::GetText(uint32_t id) const {
    int32_t index = AudioChunkIndexOf(SwapInt32(id));
    AudioChunk* chunk = AudioChunkAt(index);
    return chunk && chunk->data ? reinterpret_cast<const char*>(chunk->data.get()) : nullptr;
}

// Index counts the direct children of the INFO list in chunk order, from 0. The id is stored even
// if the chunk has no data and null is returned; past the last child it is left alone.
const char* WavFile::GetTextAt(int32_t index, uint32_t* id) const {
    if (!info_ || index < 0) return nullptr;
    int32_t seen = 0;
    for (int32_t i = 0; i < AudioChunkCount(); ++i) {
        AudioChunk* chunk = AudioChunkAt(i);
        if (chunk->parent != info_) continue;
        if (seen++ == index) {
            if (id) *id = SwapInt32(chunk->id);
            return chunk->data ? reinterpret_cast<const char*>(chunk->data.get()) : nullptr;
        }
    }
    return nullptr;
}

// Takes any value. ReadFrames is what refuses a negative position or one at or past the end.
int32_t WavFile::SetReadPosition(int32_t frame) {
    readPosition_ = frame;
    return kAudioOk;
}

// A result above 0 also proves that data_ is set, which FrameOffset, FrameCount and WriteFrames
// rely on when they use it unchecked.
int32_t WavFile::CurrentFrameSize() const {
    if (status_ != kAudioOk || !fmt_ || !fmt_->data || !data_) return 0;
    AudioFormat format;
    WavFormatToAudioFormat(fmt_->data.get(), &format);
    return AudioFrameSize(format);
}

// On entry count holds the frames wanted, on success the frames read, which may be fewer. Asking
// for 0 frames is an error, as is reading at the end.
int32_t WavFile::ReadFrames(void* buffer, int32_t* count) {
    if (!count || !buffer || *count < 0 || mode_ == kAudioCreate) return kAudioError;
    int32_t frameSize = CurrentFrameSize();
    if (status_ != kAudioOk || frameSize <= 0 || readPosition_ < 0) {
        *count = 0;
        return kAudioError;
    }
    int64_t start = static_cast<int64_t>(readPosition_) * frameSize;
    int64_t wanted = static_cast<int64_t>(*count) * frameSize;
    int64_t left = static_cast<int64_t>(data_->size) - start;
    // Stops at the end of the data chunk, so that later chunks are not taken for samples. With
    // 1000 data bytes, 4-byte frames and position 240, a request for 20 frames shrinks from 80 to
    // 40 bytes, or 10 frames.
    if (wanted > left) wanted = left;
    int64_t got = wanted > 0 ? ReadAt(data_->dataOffset + start, buffer, wanted) : -1;
    // Less than one whole frame counts as nothing, so a reading loop always ends.
    if (got < frameSize) {
        *count = 0;
        return kAudioError;
    }
    *count = static_cast<int32_t>(got / frameSize);
    readPosition_ += *count;
    return kAudioOk;
}

// Appends after the bytes written so far. It needs SetFormat first, as without fmt_ and data_ the
// frame size is 0.
int32_t WavFile::WriteFrames(const void* buffer, int32_t count) {
    if (!buffer || count <= 0 || mode_ != kAudioCreate || status_ != kAudioOk) return kAudioError;
    int32_t frameSize = CurrentFrameSize();
    if (frameSize <= 0) return kAudioError;
    int64_t bytes = static_cast<int64_t>(count) * frameSize;
    if (!headerWritten_) {
        // The place of the samples is fixed by the first write. Zeros hold the header's room until
        // UpdateHeaders fills it.
        headerSize_ = static_cast<int32_t>(data_->dataOffset);
        std::vector<uint8_t> zeros(static_cast<size_t>(headerSize_));
        if (WriteAt(0, zeros.data(), headerSize_) != headerSize_) return kAudioError;
        headerWritten_ = true;
    }
    if (headerSize_ + bytesWritten_ + bytes >= kMaxFileSize) return kAudioError;
    // Positioned each time: UpdateHeaders may have moved the file position.
    int64_t written = WriteAt(headerSize_ + bytesWritten_, buffer, bytes);
    // A short write still counts, so the next call goes on right behind it and the header covers
    // what is there.
    if (written > 0) {
        bytesWritten_ += written;
        framesWritten_ = bytesWritten_ / frameSize;
    }
    return written == bytes ? kAudioOk : kAudioError;
}

// The frame is not compared with the length, so an offset past the end is possible; -1 means a
// negative frame or no usable format.
int64_t WavFile::FrameOffset(int32_t frame, int32_t* frameSize) const {
    int32_t size = CurrentFrameSize();
    if (frame < 0 || size <= 0) return -1;
    if (frameSize) *frameSize = size;
    return data_->dataOffset + static_cast<int64_t>(frame) * size;
}

// Rounds down to whole frames. In a file being created it stays 0 until UpdateHeaders sets the
// data size.
int64_t WavFile::FrameCount() const {
    int32_t size = CurrentFrameSize();
    return size > 0 ? static_cast<int64_t>(data_->size) / size : -1;
}

int32_t WavFile::FrameSize() const {
    int32_t size = CurrentFrameSize();
    return size > 0 ? size : -1;
}

// May be called between writes: the pad byte is not counted in bytesWritten_, so the next
// WriteFrames overwrites it. With nothing to write it reports success.
int32_t WavFile::UpdateHeaders() {
    if (handle_ == platform::kInvalidFile || mode_ == kAudioRead || status_ != kAudioOk) {
        return kAudioOk;
    }
    int32_t result = kAudioOk;
    if (mode_ == kAudioCreate) {
        if (!data_) return kAudioOk;
        // The cast cannot cut anything off, because WriteFrames keeps header and data together
        // below kMaxFileSize.
        data_->size = static_cast<uint32_t>(bytesWritten_);
        data_->headerDirty = true;
        // The pad byte keeps a chunk after odd-sized data where readers look for it.
        if (bytesWritten_ & 1) {
            const uint8_t pad = 0;
            if (WriteAt(data_->dataOffset + bytesWritten_, &pad, 1) != 1) result = kAudioError;
        }
        // Marked again each time, since the first WriteFrames puts zeros over the area where an
        // earlier flush may have written the format.
        if (fmt_) fmt_->headerDirty = fmt_->dataDirty = true;
    }
    AudioChunkLayoutAll();
    if (AudioChunkFlush() != 0) result = kAudioError;
    return result;
}

int32_t WavFile::Close() {
    // Has to run before the handle is closed and the pointers are cleared. The file is closed even
    // if this fails.
    int32_t result = UpdateHeaders();
    CloseHandle();
    riff_ = info_ = fmt_ = data_ = junk_ = smpl_ = nullptr;
    headerWritten_ = false;
    return result;
}

// Looks only at the two tags, at bytes 0 and 8; the size between them is not checked.
bool IsWavFile(const char* path) {
    uint8_t start[100];
    int32_t got = ReadFileStart(path, start, sizeof start);
    return got >= 12 && std::memcmp(start, "RIFF", 4) == 0 &&
           std::memcmp(start + 8, "WAVE", 4) == 0;
}

// On failure text still receives a short message, unless there is no buffer. A file that opens
// without a format is described with a default AudioFormat.
bool DescribeWavFile(const char* path, char* text, size_t size) {
    if (!text || size == 0) return false;
    if (!path) {
        std::snprintf(text, size, "WAV [prg error]");
        return false;
    }
    WavFile file(path, kAudioRead);
    if (file.Status() != kAudioOk) {
        std::snprintf(text, size, "WAV [open error]");
        return false;
    }
    const AudioFormat* format = file.GetFormat();
    FormatAudioDescription("WAV", format ? *format : AudioFormat(), text, size);
    return true;
}

// Reads the first loop only. In a smpl chunk the loop records follow 36 bytes of header, and start
// and end lie 8 and 12 bytes into a record: offsets 44 and 48, hence the minimum of 52 bytes. Both
// values are stored even when the result is false because they are out of order.
bool GetWavLoopPoints(const char* path, uint32_t* start, uint32_t* end) {
    if (!path) return false;
    WavFile file(path, kAudioRead);
    AudioChunk* smpl = file.AudioChunkAt(file.AudioChunkIndexOf(kSmpl));
    if (!smpl || !smpl->data || smpl->size < 52) return false;
    const uint8_t* data = smpl->data.get();
    if (GetLittle32(data + 28) == 0) return false;
    uint32_t first = GetLittle32(data + 44);
    uint32_t last = GetLittle32(data + 48);
    if (start) *start = first;
    if (end) *end = last;
    return first < last;
}
