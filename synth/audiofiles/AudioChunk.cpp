/*
 * Keeps the chunks of one file as a flat list, a parent before its children, with a pseudo chunk
 * for the whole file at the front. Parsing appends chunks as it meets their headers, and inserting
 * picks a place in the list; either way a layout pass then derives offsets and container sizes
 * from list order and leaf sizes. Layout writes nothing. It sets dirty flags that the flush turns
 * into writes at the new offsets, so a changed tree must be laid out before it is flushed.
 */
#include "synth/audiofiles/AudioChunk.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "synth/audiofiles/ByteOrder.h"
#include "synth/audiofiles/FileHandle.h"

namespace {

constexpr uint32_t kFile = AudioChunk::FourCC("FILE");
constexpr uint32_t kList = AudioChunk::FourCC("LIST");
constexpr uint32_t kJunk = AudioChunk::FourCC("JUNK");

// Every odd size counts with its pad byte.
int64_t Padded(int64_t size) {
    return size + (size & 1);
}

// A chunk one level below its parent, not yet in any list; null without memory.
AudioChunk* NewChunk(uint32_t id, uint32_t formType, uint32_t size, AudioChunk* parent) {
    auto* chunk = new (std::nothrow) AudioChunk;
    if (!chunk) return nullptr;
    chunk->id = id;
    chunk->formType = formType;
    chunk->size = size;
    chunk->parent = parent;
    chunk->depth = parent ? parent->depth + 1 : 0;
    return chunk;
}

}  // namespace

// The children of each parent in list order, built afresh for one layout pass. The pointers are
// borrowed; chunks_ keeps the chunks.
struct AudioChunkFile::Children {
    std::unordered_map<const AudioChunk*, std::vector<AudioChunk*>> of;
};

AudioChunkFile::~AudioChunkFile() {
    FreeChunks();
}

// Only sizes follow the file's byte order; ids and form types go through the little-endian calls
// in both kinds, which keeps their letters in file order. The bytes 00 00 01 00 are 256 big-endian
// and 65536 little-endian.
uint32_t AudioChunkFile::GetSize(const uint8_t* bytes) const {
    return bigEndian_ ? GetBig32(bytes) : GetLittle32(bytes);
}

void AudioChunkFile::PutSize(uint32_t size, uint8_t* bytes) const {
    if (bigEndian_) {
        PutBig32(size, bytes);
    } else {
        PutLittle32(size, bytes);
    }
}

// Answers -1 for a negative position or a failed seek, otherwise what ReadHandle gives, which can
// be less than count. The handle is left behind the bytes read, and ParseChunk goes on from there.
int64_t AudioChunkFile::ReadAt(int64_t position, void* buffer, int64_t count) {
    if (position < 0 || SeekHandle(handle_, position, 0) != position) return -1;
    return ReadHandle(handle_, buffer, count);
}

int64_t AudioChunkFile::WriteAt(int64_t position, const void* buffer, int64_t count) {
    if (position < 0 || SeekHandle(handle_, position, 0) != position) return -1;
    return WriteHandle(handle_, buffer, count);
}

AudioChunk* AudioChunkFile::AppendChunk(uint32_t id, uint32_t formType, uint32_t size,
                                        AudioChunk* parent) {
    AudioChunk* chunk = NewChunk(id, formType, size, parent);
    if (!chunk) return nullptr;
    if (!chunks_.AddItem(chunk)) {
        delete chunk;
        return nullptr;
    }
    return chunk;
}

AudioChunk* AudioChunkFile::AudioChunkNew(uint32_t id, uint32_t formType, uint32_t size,
                                          AudioChunk* parent, int32_t contentKind,
                                          std::unique_ptr<uint8_t[]> data, AudioChunk* before) {
    AudioChunk* chunk = NewChunk(id, formType, size, parent);
    if (!chunk) return nullptr;
    chunk->contentKind = contentKind;
    chunk->data = std::move(data);
    chunk->container = IsContainerId(id);

    int32_t count = chunks_.CountItems();
    int32_t at = count;
    // Looks for the end of the parent's subtree. With root, RIFF, fmt, LIST, INAM and data at
    // indexes 0 to 5, a new child of LIST sees INAM at depth 3, then data at depth 2, and goes in
    // at 5. A new child of RIFF meets nothing shallower than its siblings and goes to the end, 6.
    if (parent) {
        int32_t parentIndex = -1;
        int32_t childDepth = 0;
        bool sawChild = false;
        int32_t found = -1;
        for (int32_t i = 0; i < count && found < 0; ++i) {
            auto* c = static_cast<AudioChunk*>(chunks_.ItemAtFast(i));
            if (c == before) {
                found = i;
            } else if (sawChild && c->depth < childDepth) {
                found = i;  // the end of the parent's run of children
            } else if (c->parent == parent) {
                childDepth = c->depth;
                sawChild = true;
            } else if (c == parent) {
                parentIndex = i;
            }
        }
        if (found >= 0) {
            at = found;
        } else if (parentIndex >= 0 && !sawChild) {
            at = parentIndex + 1;
        }
    }
    if (!chunks_.AddItemAt(chunk, at)) {
        delete chunk;
        return nullptr;
    }
    // A new chunk below the root still has dataOffset 0, so the layout moves it and thereby marks
    // its header, and its buffer if it has one, as dirty.
    AudioChunkLayoutAll();
    return chunk;
}

int64_t AudioChunkFile::LayoutChildren(AudioChunk* container, int64_t offset,
                                       const Children& children) {
    // From the container's data offset, 4 bytes of form type and the child's own 8-byte header
    // come before the child's data. At offset 8 with leaves of 16 and 100 bytes, the children land
    // at 20 and 44, next ends at 152 and the result is 132.
    int64_t next = offset + 12;
    auto it = children.of.find(container);
    if (it == children.of.end()) return 0;
    for (AudioChunk* child : it->second) {
        if (child->dataOffset != next) {
            child->headerDirty = true;
            // A buffer already written must follow its header to the new place.
            if (child->data) child->dataDirty = true;
            // Layout copies no file data; it only records that the bytes no longer lie where the
            // header will say.
            if (child->inFile) storedDataMoved_ = true;
            child->dataOffset = next;
        }
        if (child->container) {
            int64_t inner = LayoutChildren(child, child->dataOffset, children);
            // The stored size covers the form type and the children but not the container's own
            // 8-byte header, hence 4 here and 12 in the advance: 132 bytes of children give a size
            // of 136 and take up 144.
            uint32_t size = static_cast<uint32_t>(inner + 4);
            if (child->size != size) child->headerDirty = true;
            child->size = size;
            next += inner + 12;
        } else {
            next += Padded(child->size) + 8;
        }
    }
    return next - offset - 12;
}

int64_t AudioChunkFile::LayoutFrom(AudioChunk* container, int64_t offset) {
    if (!container) return 0;
    Children children;
    for (int32_t i = 0; i < chunks_.CountItems(); ++i) {
        auto* c = static_cast<AudioChunk*>(chunks_.ItemAtFast(i));
        if (c->parent) children.of[c->parent].push_back(c);
    }
    return LayoutChildren(container, offset, children);
}

int64_t AudioChunkFile::AudioChunkLayout(AudioChunk* container) {
    return container ? LayoutFrom(container, container->dataOffset) : 0;
}

int64_t AudioChunkFile::AudioChunkLayoutAll() {
    auto* root = static_cast<AudioChunk*>(chunks_.FirstItem());
    if (!root) return 0;
    // The root stands for the file: its first child's header starts at 0.
    int64_t size = LayoutFrom(root, -4);
    root->size = static_cast<uint32_t>(size);
    return size;
}

AudioChunk* AudioChunkFile::AudioChunkAt(int32_t index) const {
    return static_cast<AudioChunk*>(chunks_.ItemAt(index));
}

int32_t AudioChunkFile::AudioChunkIndexOf(uint32_t id) const {
    for (int32_t i = 0; i < chunks_.CountItems(); ++i) {
        if (static_cast<AudioChunk*>(chunks_.ItemAtFast(i))->id == id) return i;
    }
    return -1;
}

uint32_t AudioChunkFile::AudioChunkRootSize() const {
    auto* root = static_cast<AudioChunk*>(chunks_.FirstItem());
    return root ? root->size : 0;
}

int64_t AudioChunkFile::AudioChunkReadData(int32_t index, void* buffer) {
    AudioChunk* chunk = AudioChunkAt(index);
    if (!chunk || !buffer) return -1;
    return ReadAt(chunk->dataOffset, buffer, chunk->size);
}

int64_t AudioChunkFile::AudioChunkWriteData(int32_t index, const void* buffer) {
    AudioChunk* chunk = AudioChunkAt(index);
    if (!chunk || !buffer) return -1;
    uint8_t header[8];
    PutLittle32(chunk->id, header);
    PutSize(chunk->size, header + 4);
    // A chunk never laid out has dataOffset 0, which makes this -8, and WriteAt refuses it. On
    // success the handle stands at dataOffset, so the buffer follows without another seek.
    if (WriteAt(chunk->dataOffset - 8, header, 8) != 8) return -1;
    chunk->headerDirty = false;
    int64_t written = WriteHandle(handle_, buffer, chunk->size);
    return written == static_cast<int64_t>(chunk->size) ? written : -1;
}

int32_t AudioChunkFile::AudioChunkFlush() {
    int32_t result = 0;
    for (int32_t i = 1; i < chunks_.CountItems(); ++i) {
        auto* chunk = static_cast<AudioChunk*>(chunks_.ItemAtFast(i));
        if (!chunk->headerDirty && !chunk->dataDirty) continue;
        uint8_t header[12];
        PutLittle32(chunk->id, header);
        PutSize(chunk->size, header + 4);
        int64_t length = 8;
        if (chunk->formType != 0) {
            PutLittle32(chunk->formType, header + 8);
            length = 12;
        }
        if (WriteAt(chunk->dataOffset - 8, header, length) != length) {
            // A failure does not end the loop: the other chunks are still written, and the dirty
            // flag stays set, so a later flush tries this one again.
            result = -1;
            continue;
        }
        chunk->headerDirty = false;
        if (chunk->dataDirty && chunk->data) {
            if (WriteHandle(handle_, chunk->data.get(), chunk->size) !=
                static_cast<int64_t>(chunk->size)) {
                result = -1;
                continue;
            }
            chunk->dataDirty = false;
        }
    }
    return result;
}

AudioChunk* AudioChunkFile::EnsureRoot() {
    if (auto* root = static_cast<AudioChunk*>(chunks_.FirstItem())) return root;
    AudioChunk* root = AppendChunk(kFile, kFile, 0, nullptr);
    if (root) root->container = true;
    return root;
}

void AudioChunkFile::RemoveChunk(AudioChunk* chunk) {
    // A pointer that is not in the list is not deleted. No layout follows, so the chunks behind
    // keep their offsets until the next pass.
    if (chunks_.RemoveItem(chunk)) delete chunk;
}

void AudioChunkFile::FreeChunks() {
    for (int32_t i = 0; i < chunks_.CountItems(); ++i) {
        delete static_cast<AudioChunk*>(chunks_.ItemAtFast(i));
    }
    chunks_.MakeEmpty();
    parsed_ = parseComplete_ = false;
}

// Nothing is flushed here, so dirty chunks have to be written before this call. Resetting handle_
// lets the call be repeated.
void AudioChunkFile::CloseHandle() {
    if (handle_ != platform::kInvalidFile) CloseFileHandle(handle_);
    handle_ = platform::kInvalidFile;
    FreeChunks();
}

int32_t AudioChunkFile::ParseStructure() {
    fileSize_ = platform::FileSize(handle_);
    int64_t position = SeekHandle(handle_, 0, 1);
    if (fileSize_ < 0 || position < 0) return -1;
    // A new root, also when an earlier parse left one.
    AudioChunk* root = AppendChunk(kFile, kFile, 0, nullptr);
    if (!root) return -1;
    root->container = true;
    Parse result = ParseContainer(root, position, false);
    parsed_ = true;
    parseComplete_ = result == Parse::kGo;
    // The parsed offsets are where the layout puts them; this only sizes the containers.
    // What was read matches the file, so nothing is dirty yet.
    AudioChunkLayoutAll();
    storedDataMoved_ = false;
    for (int32_t i = 0; i < chunks_.CountItems(); ++i) {
        auto* chunk = static_cast<AudioChunk*>(chunks_.ItemAtFast(i));
        chunk->headerDirty = chunk->dataDirty = false;
    }
    // A parse that stopped early also answers 0, with the chunks found so far in the list;
    // parseComplete_ tells the two apart.
    return result == Parse::kRefused ? -2 : 0;
}

AudioChunkFile::Parse AudioChunkFile::ParseContainer(AudioChunk* parent, int64_t& position,
                                                     bool keep) {
    uint8_t header[12];
    if (chunks_.CountItems() >= kMaxParsedChunks) return Parse::kStop;
    if (ReadAt(position, header, 12) != 12) {
        // A file too short for the outer container is not of the kind at all.
        return parent->parent ? Parse::kStop : Parse::kRefused;
    }
    uint32_t size = GetSize(header + 4);
    // The 4 stands for the form type alone. The layout after the parse replaces it by a size made
    // from the children actually found, while the declared size only bounds the loop below.
    AudioChunk* chunk = AppendChunk(GetLittle32(header), GetLittle32(header + 8), 4, parent);
    if (!chunk) return Parse::kStop;
    chunk->container = true;
    chunk->dataOffset = position + 8;
    bool keepChildren = keep;
    if (!NoteContainer(chunk, &keepChildren)) return Parse::kRefused;

    int64_t end = chunk->dataOffset + Padded(size);
    position = chunk->dataOffset + 4;
    // Each successful pass moves position on by at least 8 bytes, so the loop ends. A declared
    // size that reaches beyond the file runs into a failed header read, which gives kStop.
    while (position < end) {
        Parse result = ParseChunk(chunk, position, keepChildren);
        if (result != Parse::kGo) return result;
    }
    return Parse::kGo;
}

AudioChunkFile::Parse AudioChunkFile::ParseChunk(AudioChunk* container, int64_t& position,
                                                 bool keep) {
    if (chunks_.CountItems() >= kMaxParsedChunks) return Parse::kStop;
    uint8_t header[8];
    if (ReadAt(position, header, 4) != 4) return Parse::kStop;
    uint32_t id = GetLittle32(header);
    if (id == kList && container->depth + 1 < kMaxChunkDepth) {
        return ParseContainer(container, position, keep);
    }
    if (ReadHandle(handle_, header + 4, 4) != 4) return Parse::kStop;

    uint32_t declared = GetSize(header + 4);
    int64_t padded = Padded(declared);
    int64_t dataOffset = position + 8;
    int64_t remaining = std::max<int64_t>(0, fileSize_ - dataOffset);
    // The hooks called from here to the buffer read must not move the handle, which now stands at
    // the data.
    uint32_t required = RequiredSize(id);
    bool isRequired = required > 0;
    if (declared < required) return Parse::kRefused;

    bool kept = (keep || KeepsData(id)) && id != kJunk;
    if (kept && padded > kMaxKeptChunkSize) {
        if (isRequired) return Parse::kRefused;
        kept = false;
    }
    // Sizes are bounded by the file before anything is allocated.
    if (kept && declared > remaining) return isRequired ? Parse::kRefused : Parse::kStop;

    std::unique_ptr<uint8_t[]> data;
    uint32_t size;
    if (kept) {
        data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(padded) + 1]());
        // The pad byte may be missing at the end of the file: a chunk of 5 bytes with 5 remaining
        // gets 7 zeroed bytes, reads 5 and is kept with size 6.
        int64_t wanted = std::min(padded, remaining);
        if (!data || ReadHandle(handle_, data.get(), wanted) != wanted) {
            return isRequired ? Parse::kRefused : Parse::kStop;
        }
        size = static_cast<uint32_t>(padded);
    } else {
        // Data left in the file keeps its true size, cut to what the file holds, so a
        // pad byte is never taken for a sample.
        size = static_cast<uint32_t>(std::min<int64_t>(declared, remaining));
    }

    AudioChunk* chunk = AppendChunk(id, 0, size, container);
    if (!chunk) return Parse::kStop;
    chunk->dataOffset = dataOffset;
    chunk->inFile = !kept;
    if (kept) {
        chunk->data = std::move(data);
        chunk->contentKind = ContentKindOf(id);
    }
    // The hook gets the chunk with its offset and any kept data already set. It may move the
    // handle, because the next header read seeks to position first.
    NoteChunk(chunk);
    position = dataOffset + Padded(size);
    return Parse::kGo;
}
