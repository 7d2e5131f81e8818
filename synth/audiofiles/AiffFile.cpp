/*
 * Reads and writes AIFF and AIFF-C files on top of a base class that handles the chunk tree, file
 * handle and frame transfer. Opening parses the chunks, with the private overrides picking out the
 * ones needed later, and then checks that the format is usable. Reading derives frame size and
 * sound range from the "COMM" and "SSND" chunks. Writing needs SetFormat first, then WriteFrames,
 * and Close or UpdateHeaders at the end, because sizes and frame counts are known only then. The
 * cached chunk pointers are shared by nearly every method and are cleared by Close.
 */
#include "synth/audiofiles/AiffFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "synth/audiofiles/ByteOrder.h"
#include "synth/audiofiles/ExtendedFloat.h"
#include "synth/audiofiles/FileHandle.h"
#include "synth/audiofiles/SampleFunctions.h"

namespace {

constexpr uint32_t kForm = AudioChunk::FourCC("FORM");
constexpr uint32_t kAiff = AudioChunk::FourCC("AIFF");
constexpr uint32_t kAifc = AudioChunk::FourCC("AIFC");
constexpr uint32_t kList = AudioChunk::FourCC("LIST");
constexpr uint32_t kRiff = AudioChunk::FourCC("RIFF");
constexpr uint32_t kInfo = AudioChunk::FourCC("INFO");
constexpr uint32_t kComm = AudioChunk::FourCC("COMM");
constexpr uint32_t kSsnd = AudioChunk::FourCC("SSND");
constexpr uint32_t kFver = AudioChunk::FourCC("FVER");
constexpr uint32_t kJunk = AudioChunk::FourCC("JUNK");
constexpr uint32_t kName = AudioChunk::FourCC("NAME");
constexpr uint32_t kAuth = AudioChunk::FourCC("AUTH");
constexpr uint32_t kAnno = AudioChunk::FourCC("ANNO");
constexpr uint32_t kComt = AudioChunk::FourCC("COMT");
constexpr uint32_t kCopyright = AudioChunk::FourCC("(c) ");

constexpr uint32_t kAifcVersion = 0xA2805140;
constexpr uint32_t kCommonSize = 18;
// The 18 common bytes, 4 for the compression type, 1 for the name's length and 14 for the name
// make 37, rounded up to an even 38.
constexpr uint32_t kCommonSizeAifc = 38;

bool IsTextId(uint32_t id) {
    return id == kCopyright || id == kName || id == kAuth || id == kAnno || id == kComt;
}

// The AIFF chunk a RIFF INFO text id is stored as; 0 for ids without one.
uint32_t TextChunkFor(uint32_t id) {
    // Callers pass ids with the first letter in the high byte, while the ids compared here have it
    // in the low byte, as GetLittle32 yields them from file bytes. Hence the swap.
    switch (SwapInt32(id)) {
        case AudioChunk::FourCC("IART"):
            return kAuth;
        case AudioChunk::FourCC("ICMT"):
            return kAnno;
        case AudioChunk::FourCC("ICOP"):
            return kCopyright;
        case AudioChunk::FourCC("INAM"):
            return kName;
        default:
            return 0;
    }
}

// "NONE", "twos" and "sowt" all count as PCM; the differing byte order of "sowt" is reported
// separately by ComputeFormat. The other known types get their own encoding, yet Open still
// refuses them because it accepts only PCM.
int32_t EncodingOfCompression(uint32_t type) {
    switch (type) {
        case AudioChunk::FourCC("NONE"):
        case AudioChunk::FourCC("twos"):
        case AudioChunk::FourCC("sowt"):
            return kEncodingPCM;
        case AudioChunk::FourCC("fl32"):
        case AudioChunk::FourCC("FL32"):
            return kEncodingFloat;
        case AudioChunk::FourCC("ulaw"):
            return kEncodingULaw;
        case AudioChunk::FourCC("alaw"):
            return kEncodingALaw;
        case AudioChunk::FourCC("ima4"):
            return kEncodingADPCM;
        default:
            return kEncodingUnknown;
    }
}

// Fills bytes 0 to 1, 6 to 7 and the rate from byte 8. Bytes 2 to 5 hold the frame count and are
// left untouched, so rewriting the format of an existing file keeps its count.
void FillCommon(const AudioFormat& format, uint8_t* data) {
    PutBig16(static_cast<uint16_t>(format.channels), data);
    PutBig16(static_cast<uint16_t>(format.bitsPerSample), data + 6);
    ConvertToExtended(format.sampleRate, data + 8);
}

// Rejects NaN and infinity as well as rates out of range, so that ComputeFormat converts only a
// checked value to an integer.
bool SaneRate(double rate) {
    return std::isfinite(rate) && rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

// One sample of n bytes in the given order, as its upper 16 bits.
int16_t Upper16(const uint8_t* sample, int32_t n, bool littleEndian) {
    uint8_t high = littleEndian ? sample[n - 1] : sample[0];
    uint8_t next = n > 1 ? (littleEndian ? sample[n - 2] : sample[1]) : 0;
    return static_cast<int16_t>(static_cast<uint16_t>((high << 8) | next));
}

// Assembles the bits as an integer first, so the sample needs no alignment. An input of 0.5 scales
// to 16383.5 and truncates to 16383, and -1.0 gives -32767. The limits are applied before the cast
// because converting an out-of-range float to an integer is undefined.
int16_t FloatTo16(const uint8_t* sample, bool littleEndian) {
    uint32_t bits = littleEndian ? GetLittle32(sample) : GetBig32(sample);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    float scaled = value * 32767.0f;
    if (!(scaled == scaled)) return 0;  // NaN
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<int16_t>(scaled);
}

}  // namespace

AiffFile::AiffFile(const char* path, int32_t mode) : AudioFrameFile(true) {
    mode_ = mode;
    if (path) Open(path, mode);
}

// Closing here, while the object is still an AiffFile, writes pending headers with the chunk
// pointers and overrides still in place.
AiffFile::~AiffFile() {
    Close();
}

// Close must run before this, since it needs the chunk pointers to finish the previous file's
// headers. The scratch and write buffers are kept for reuse.
void AiffFile::Reset() {
    aifc_ = false;
    littleEndianData_ = false;
    ResetFrames();
    form_ = info_ = comm_ = ssnd_ = junk_ = nullptr;
    soundOffset_ = 0;
    comments_.clear();
}

int32_t AiffFile::Open(const char* path, int32_t mode) {
    Close();
    Reset();
    if (!OpenForMode(path, mode)) return status_;
    ParseChunks();
    if (status_ == kAudioOk && comm_) {
        AudioFormat format;
        bool littleEndian = false;
        bool sane = ComputeFormat(&format, &littleEndian);
        // A readable chunk tree is not enough: a bad rate, another encoding or a frame size of 0
        // turns the status into kAudioUnsupported, which later makes GetFormat answer null. A file
        // without "COMM" skips this test and keeps its status.
        if (!sane || format.encoding != kEncodingPCM || AudioFrameSize(format) <= 0) {
            status_ = kAudioUnsupported;
        }
        littleEndianData_ = littleEndian;
    }
    return status_;
}

void AiffFile::ReadSoundOffset() {
    soundOffset_ = 0;
    // The offset and block size fields take 8 bytes; a smaller chunk would make the subtraction
    // below wrap around.
    if (!ssnd_ || ssnd_->size < 8) return;
    uint8_t field[4];
    if (ReadAt(ssnd_->dataOffset, field, 4) != 4) return;
    // An offset past the chunk leaves no frames rather than frames from outside it.
    soundOffset_ = std::min<uint32_t>(GetBig32(field), ssnd_->size - 8);
}

void AiffFile::ReadComments() {
    comments_.clear();
    for (int32_t i = 0; i < AudioChunkCount(); ++i) {
        const AudioChunk* chunk = AudioChunkAt(i);
        // Only chunks directly under the FORM count, and only those whose bytes were kept in
        // memory.
        if (chunk->id != kComt || chunk->parent != form_ || !chunk->data) continue;
        // A count, then per comment a time stamp, a marker id, the text's length and the
        // text, padded to an even length. The comments join line by line.
        const uint8_t* data = chunk->data.get();
        const uint32_t size = chunk->size;
        std::string text;
        uint32_t at = 2;
        const uint32_t count = size >= 2 ? GetBig16(data) : 0;
        // Each comment has an 8-byte head: time stamp 4, marker 2, length 2, which is why the
        // length sits at offset 6. A text of 5 bytes advances by 8 + 5 + 1 = 14. Testing for a
        // full head keeps size - at from wrapping, and a text cut short by the chunk's end is
        // shortened to what remains.
        for (uint32_t c = 0; c < count && at + 8 <= size; ++c) {
            uint32_t length = GetBig16(data + at + 6);
            at += 8;
            length = std::min(length, size - at);
            if (!text.empty()) text += '\n';
            // A stored zero would end the text early.
            for (uint32_t b = 0; b < length; ++b) {
                if (data[at + b] != 0) text += static_cast<char>(data[at + b]);
            }
            at += length + (length & 1);
        }
        comments_.emplace_back(chunk, std::move(text));
    }
}

// Comment chunks have a binary layout, so their text comes from the joined copies made by
// ReadComments; one without a copy gives an empty string. The returned pointer is lost when
// comments_ is rebuilt or cleared.
const char* AiffFile::TextOf(const AudioChunk* chunk) const {
    if (chunk && chunk->id == kComt) {
        for (const auto& [comt, text] : comments_) {
            if (comt == chunk) return text.c_str();
        }
        return "";
    }
    return ChunkText(chunk);
}

int32_t AiffFile::ParseChunks() {
    // NoteContainer and NoteChunk keep the first FORM, INFO list and "JUNK" they meet, so
    // leftovers from an earlier parse would block the new ones. The offset and comments are read
    // last because they depend on ssnd_ and form_.
    form_ = info_ = comm_ = ssnd_ = junk_ = nullptr;
    status_ = ParseStructure();
    ReadSoundOffset();
    ReadComments();
    return status_;
}

bool AiffFile::IsContainerId(uint32_t id) const {
    return id == kList || id == kRiff || id == kForm;
}

// Only the first FORM of type AIFF or AIFC is adopted, and it alone decides aifc_. The answer
// stays false until such a FORM has been met, whatever container is passed in.
bool AiffFile::NoteContainer(AudioChunk* chunk, bool* keepChildren) {
    if (chunk->id == kForm && !form_ && (chunk->formType == kAiff || chunk->formType == kAifc)) {
        form_ = chunk;
        aifc_ = chunk->formType == kAifc;
    }
    if (chunk->id == kList && chunk->formType == kInfo) {
        if (!info_) info_ = chunk;
        *keepChildren = true;
    }
    return form_ != nullptr;
}

// "COMM" and the text chunks are read through their data pointers later, so they must be kept.
// Sound data is fetched from the file by offset instead.
bool AiffFile::KeepsData(uint32_t id) const {
    return id == kComm || IsTextId(id);
}

int32_t AiffFile::ContentKindOf(uint32_t id) const {
    if (id == kComm) return kChunkContentAiffCommon;
    if (id == kFver) return kChunkContentAiffVersion;
    if (id == kSsnd) return kChunkContentAiffSound;
    return kChunkContentNone;
}

// Those 18 bytes hold channels (2), frame count (4), bits (2) and the extended rate (10), which
// the methods here read without testing the size again.
uint32_t AiffFile::RequiredSize(uint32_t id) const {
    return id == kComm ? kCommonSize : 0;
}

// With repeated chunks the last "COMM" and "SSND" win, but the first "JUNK" does.
void AiffFile::NoteChunk(AudioChunk* chunk) {
    if (chunk->id == kComm) comm_ = chunk;
    if (chunk->id == kSsnd) ssnd_ = chunk;
    if (chunk->id == kJunk && !junk_) junk_ = chunk;
}

bool AiffFile::ComputeFormat(AudioFormat* format, bool* littleEndian) const {
    *format = AudioFormat();
    *littleEndian = false;
    if (!comm_ || !comm_->data) return false;
    const uint8_t* data = comm_->data.get();
    format->channels = static_cast<int16_t>(GetBig16(data));
    format->bitsPerSample = static_cast<int16_t>(GetBig16(data + 6));
    format->encoding = kEncodingPCM;
    // Only a chunk long enough to hold it has a compression type.
    if (comm_->size >= kCommonSize + 4) {
        uint32_t type = GetLittle32(data + 18);
        format->encoding = EncodingOfCompression(type);
        *littleEndian = type == AudioChunk::FourCC("sowt");
    }
    double rate = ConvertFromExtended(data + 8);
    if (!SaneRate(rate)) return false;
    format->sampleRate = static_cast<int32_t>(rate);
    return true;
}

// The answer points to format_ inside the object, so the next call overwrites it.
AudioFormat* AiffFile::GetFormat() {
    if (status_ != kAudioOk || !comm_) return nullptr;
    bool littleEndian;
    ComputeFormat(&format_, &littleEndian);
    return &format_;
}

// This is the declared count, not checked against the sound chunk; ReadFrames takes the smaller of
// the two.
uint32_t AiffFile::FrameCountFromHeader() const {
    return comm_ && comm_->data ? GetBig32(comm_->data.get() + 2) : 0;
}

// Recomputed from the "COMM" bytes on each call, so it follows a format changed by SetFormat.
// Callers take 0 as a sign that no frames can be handled.
int32_t AiffFile::CurrentFrameSize() const {
    if (status_ != kAudioOk || !comm_ || !comm_->data) return 0;
    const uint8_t* data = comm_->data.get();
    AudioFormat format;
    format.channels = static_cast<int16_t>(GetBig16(data));
    format.bitsPerSample = static_cast<int16_t>(GetBig16(data + 6));
    return AudioFrameSize(format);
}

int32_t AiffFile::SetFormat(const AudioFormat& format, bool aifc) {
    if (status_ != kAudioOk) return kAudioError;
    // An existing "COMM" is changed in place: its size, frame count and compression type remain,
    // and the aifc argument has no effect. The dirty flag marks the bytes for the next header
    // update.
    if (comm_ && comm_->data) {
        if (!MayChange()) return kAudioError;
        FillCommon(format, comm_->data.get());
        comm_->dataDirty = true;
        return kAudioOk;
    }
    // A new layout would move the samples of a file that was read.
    if (mode_ != kAudioCreate && parsed_) return kAudioError;
    aifc_ = aifc;
    AudioChunk* root = EnsureRoot();
    if (!root) return kAudioError;
    if (!form_) {
        // The size of 4 covers just the form type that follows the FORM header.
        form_ = AudioChunkNew(kForm, aifc ? kAifc : kAiff, 4, root, kChunkContentNone, nullptr,
                              nullptr);
        if (!form_) return kAudioError;
        if (aifc) {
            std::unique_ptr<uint8_t[]> version(new (std::nothrow) uint8_t[5]());
            if (!version) return kAudioError;
            PutBig32(kAifcVersion, version.get());
            AudioChunk* fver = AudioChunkNew(kFver, 0, 4, form_, kChunkContentAiffVersion,
                                             std::move(version), nullptr);
            if (!fver) return kAudioError;
            fver->headerDirty = fver->dataDirty = true;
        }
    }
    if (format.encoding != kEncodingPCM && format.encoding != kEncodingPCMAifc) {
        return kAudioUnsupported;
    }

    uint32_t size = aifc ? kCommonSizeAifc : kCommonSize;
    // Zero-filled, so the frame count starts at 0 until UpdateHeaders stores it, and the AIFF-C
    // pad byte is already in place.
    std::unique_ptr<uint8_t[]> common(new (std::nothrow) uint8_t[size + 1]());
    if (!common) return kAudioError;
    FillCommon(format, common.get());
    if (aifc) {
        std::memcpy(common.get() + 18, "NONE", 4);
        // The compression name is stored with its length in front: 14, then the characters in
        // bytes 23 to 36.
        common[22] = 14;
        std::memcpy(common.get() + 23, "not compressed", 14);
    }
    comm_ =
        AudioChunkNew(kComm, 0, size, form_, kChunkContentAiffCommon, std::move(common), nullptr);
    if (!comm_) return kAudioError;
    comm_->headerDirty = comm_->dataDirty = true;
    // Starts with just the 8 bytes of the offset and block size fields; UpdateHeaders sets the
    // final size once the frames are written.
    ssnd_ = AudioChunkNew(kSsnd, 0, 8, form_, kChunkContentAiffSound, nullptr, nullptr);
    return ssnd_ ? kAudioOk : kAudioError;
}

int32_t AiffFile::SetText(uint32_t id, const char* text) {
    uint32_t chunkId = TextChunkFor(id);
    if (status_ != kAudioOk || chunkId == 0 || !form_ || !text || !MayChange()) {
        return kAudioError;
    }
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> buffer = NewTextChunkData(text, &size);
    if (!buffer) return kAudioError;

    // Cleared first so that the test after the insertion reflects this chunk alone.
    storedDataMoved_ = false;
    AudioChunk* chunk =
        AudioChunkNew(chunkId, 0, size, form_, kChunkContentNone, std::move(buffer), nullptr);
    if (!chunk) return kAudioError;
    chunk->headerDirty = chunk->dataDirty = true;
    // A file being created may still shift its layout, but in an update the samples already have
    // fixed places. The chunk is then taken out, the layout is computed again, and the flag is
    // cleared once more because that pass may set it.
    if (mode_ != kAudioCreate && storedDataMoved_) {
        // Undone: data read from the file stays where it is.
        RemoveChunk(chunk);
        AudioChunkLayoutAll();
        storedDataMoved_ = false;
        return kAudioError;
    }
    return kAudioOk;
}

const char* AiffFile::GetText(uint32_t id) const {
    uint32_t chunkId = TextChunkFor(id);
    return chunkId != 0 ? ChunkText(AudioChunkAt(AudioChunkIndexOf(chunkId))) : nullptr;
}

const char* AiffFile::GetTextAt(int32_t index, uint32_t* id) const {
    if (!form_ || index < 0) return nullptr;
    int32_t seen = 0;
    for (int32_t i = 0; i < AudioChunkCount(); ++i) {
        AudioChunk* chunk = AudioChunkAt(i);
        if (chunk->parent != form_ || !IsTextId(chunk->id)) continue;
        // The index counts matching chunks only: with "NAME", "COMM" and "ANNO" under the FORM,
        // index 1 finds "ANNO". The id is swapped back to the first-letter-high form that callers
        // use.
        if (seen++ == index) {
            if (id) *id = SwapInt32(chunk->id);
            return TextOf(chunk);
        }
    }
    return nullptr;
}

int32_t AiffFile::ReadFrames(void* buffer, int32_t* count) {
    int32_t frameSize = ssnd_ ? CurrentFrameSize() : 0;
    if (frameSize <= 0) return ReadSoundFrames(0, 0, 0, buffer, count);
    // The frames start behind the offset and block size fields and the offset's bytes.
    // "COMM" tells how many there are, so the pad byte of odd-sized sound data is never
    // taken for a frame.
    int64_t sound = std::min<int64_t>(static_cast<int64_t>(ssnd_->size) - 8 - soundOffset_,
                                      static_cast<int64_t>(FrameCountFromHeader()) * frameSize);
    return ReadSoundFrames(SoundStart(), sound, frameSize, buffer, count);
}

// Grows but never shrinks, and does not keep old contents when it grows. After a failed allocation
// the size is 0, so the next call with a positive size tries again.
uint8_t* AiffFile::Scratch(int64_t bytes) {
    if (bytes > scratchSize_) {
        scratch_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
        scratchSize_ = scratch_ ? bytes : 0;
    }
    return scratch_.get();
}

int32_t AiffFile::ReadFrames16(int16_t* buffer, int32_t* count) {
    if (!count || !buffer || *count < 0 || mode_ == kAudioCreate) return kAudioError;
    AudioFormat format;
    bool littleEndian;
    int32_t frameSize = CurrentFrameSize();
    if (status_ != kAudioOk || !ssnd_ || frameSize <= 0 || !ComputeFormat(&format, &littleEndian)) {
        *count = 0;
        return kAudioError;
    }
    littleEndian = littleEndianData_;
    int32_t n = AudioBytesPerSample(format);
    int64_t values = static_cast<int64_t>(*count) * format.channels;

    // 16-bit samples need no scratch space: they are read straight into the caller's buffer, and
    // big-endian ones are swapped there. The swap covers the count ReadFrames returned, not the
    // one requested.
    if (n == 2) {
        int32_t result = ReadFrames(buffer, count);
        if (result == kAudioOk && !littleEndian) {
            SwapInt16Array(buffer, buffer, *count * format.channels);
        }
        return result;
    }
    bool convertible =
        n == 1 || n == 3 ||
        (n == 4 && (format.encoding == kEncodingPCM || format.encoding == kEncodingFloat));
    if (n == 4 && !convertible) return kAudioOk;
    if (!convertible) {
        std::memset(buffer, 0, static_cast<size_t>(values) * sizeof(int16_t));
        return kAudioOk;
    }
    uint8_t* raw = Scratch(static_cast<int64_t>(*count) * frameSize);
    if (!raw) {
        *count = 0;
        return kAudioError;
    }
    int32_t result = ReadFrames(raw, count);
    if (result != kAudioOk) return result;
    // Computed again because ReadFrames may have lowered the count at the end of the sound.
    int64_t samples = static_cast<int64_t>(*count) * format.channels;
    for (int64_t i = 0; i < samples; ++i) {
        const uint8_t* sample = raw + i * n;
        if (n == 1) {
            // Stored 8-bit samples are signed: 127 becomes 32512 and -128 becomes -32768.
            buffer[i] = static_cast<int16_t>(static_cast<int8_t>(sample[0]) * 256);
        } else if (n == 4 && format.encoding == kEncodingFloat) {
            buffer[i] = FloatTo16(sample, littleEndian);
        } else {
            buffer[i] = Upper16(sample, n, littleEndian);
        }
    }
    return kAudioOk;
}

int32_t AiffFile::WriteFrames(const void* samples, int32_t count) {
    if (!samples || count <= 0 || mode_ != kAudioCreate || status_ != kAudioOk || !ssnd_ ||
        !comm_) {
        return kAudioError;
    }
    int32_t frameSize = CurrentFrameSize();
    if (frameSize <= 0) return kAudioError;
    // Divides the frame size by the channel count: a stereo frame of 6 bytes gives 3 bytes per
    // sample.
    int32_t n = frameSize / static_cast<int16_t>(GetBig16(comm_->data.get()));  // bytes per sample
    int64_t bytes = static_cast<int64_t>(count) * frameSize;
    // Space for everything up to the end of the two "SSND" fields must exist before the first
    // frame, so that samples land right behind it.
    if (!WriteHeaderArea(ssnd_->dataOffset + 8) || !HasRoomFor(bytes)) return kAudioError;
    // The caller's samples are const, so the reversal needs a buffer of its own, kept between
    // calls to avoid allocating each time.
    if (bytes > writeBufferSize_) {
        writeBuffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
        writeBufferSize_ = writeBuffer_ ? bytes : 0;
        if (!writeBuffer_) return kAudioError;
    }
    // Every sample's bytes reversed: native little-endian to the file's big-endian.
    const auto* in = static_cast<const uint8_t*>(samples);
    uint8_t* out = writeBuffer_.get();
    for (int64_t i = 0; i < bytes; i += n) {
        // A 24-bit sample 56 34 12 becomes 12 34 56; 8-bit samples pass through unchanged.
        for (int32_t b = 0; b < n; ++b) out[i + b] = in[i + n - 1 - b];
    }
    return AppendFrames(out, bytes, frameSize);
}

// Frame 0 lies at SoundStart, after the fields and the skipped offset bytes. Only negative frames
// are refused; the frame number is not compared with the declared count. On -1, frameSize is left
// as it was.
int64_t AiffFile::FrameOffset(int32_t frame, int32_t* frameSize) const {
    int32_t size = CurrentFrameSize();
    if (frame < 0 || !ssnd_ || size <= 0) return -1;
    if (frameSize) *frameSize = size;
    return SoundStart() + static_cast<int64_t>(frame) * size;
}

int32_t AiffFile::UpdateHeaders() {
    // Nothing needs writing for a closed, read-only or failed file, so that counts as success.
    if (handle_ == platform::kInvalidFile || mode_ == kAudioRead || status_ != kAudioOk) {
        return kAudioOk;
    }
    int32_t result = kAudioOk;
    if (mode_ == kAudioCreate) {
        if (!ssnd_ || !comm_) return kAudioOk;
        // Without frames the offset and block size fields have not been written yet.
        if (!WriteHeaderArea(ssnd_->dataOffset + 8)) return kAudioError;
        // The pad byte of odd-sized data follows the chunk; its size does not count it.
        ssnd_->size = static_cast<uint32_t>(bytesWritten_ + 8);
        ssnd_->headerDirty = true;
        if (WritePadByte(headerSize_) != kAudioOk) result = kAudioError;
        PutBig32(static_cast<uint32_t>(framesWritten_), comm_->data.get() + 2);
        comm_->headerDirty = comm_->dataDirty = true;
    }
    // Layout comes before the flush, so that the headers written reflect the sizes just set.
    AudioChunkLayoutAll();
    if (AudioChunkFlush() != 0) result = kAudioError;
    return result;
}

// Headers go out while the handle is still open. The file is closed even if that fails, and the
// failure is what the caller gets back.
int32_t AiffFile::Close() {
    int32_t result = UpdateHeaders();
    CloseHandle();
    form_ = info_ = comm_ = ssnd_ = junk_ = nullptr;
    headerWritten_ = false;
    return result;
}

bool IsAiffFile(const char* path) {
    uint8_t start[100];
    int32_t got = ReadFileStart(path, start, sizeof start);
    // The length test comes first, so a short or unreadable file never leads to comparing bytes
    // that were not read. Bytes 4 to 7 hold the container's size and are not checked.
    return got >= 12 && std::memcmp(start, "FORM", 4) == 0 &&
           (std::memcmp(start + 8, "AIFF", 4) == 0 || std::memcmp(start + 8, "AIFC", 4) == 0);
}

bool DescribeAiffFile(const char* path, char* text, size_t size) {
    return DescribeAudioFile<AiffFile>("AIFF", path, text, size);
}
