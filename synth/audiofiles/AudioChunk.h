#pragma once
// The chunks of a RIFF or IFF file and the chunk tree that the WAV and AIFF file objects
// share: where a new chunk goes, the layout pass that places every chunk and sizes the
// containers, the closing pass that writes dirty headers and buffers, and the parser that
// builds the tree from a file.

#include <cstdint>
#include <memory>

#include "platform/File.h"
#include "synth/audiofiles/AVList.h"

enum AudioChunkContent : int32_t {
    kChunkContentNone = 0,
    kChunkContentWavFormat = 5,
    kChunkContentAiffCommon = 50,
    kChunkContentAiffVersion = 51,
    kChunkContentAiffSound = 52,
};

struct AudioChunk {
    // The four letters in file order: the first letter in the low byte. (The framework's
    // tags elsewhere put the first letter high.)
    static constexpr uint32_t FourCC(const char* text) {
        return FourCC(static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]),
                      static_cast<uint8_t>(text[2]), static_cast<uint8_t>(text[3]));
    }
    static constexpr uint32_t FourCC(const uint8_t* bytes) {
        return FourCC(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    static constexpr uint32_t FourCC(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        return static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) |
               (static_cast<uint32_t>(c) << 16) | (static_cast<uint32_t>(d) << 24);
    }

    uint32_t id = 0;
    uint32_t formType = 0;  // of a container; 0 otherwise
    // Of the data as stored in the header; for a container 4 + its children with headers.
    uint32_t size = 0;
    // Of the data (of the form type for a container); the header lies 8 bytes before.
    int64_t dataOffset = 0;
    AudioChunk* parent = nullptr;
    bool headerDirty = false;
    int32_t depth = 0;
    bool dataDirty = false;
    int32_t contentKind = kChunkContentNone;
    // The data in memory, or null when it stays in the file. Holds at least size + 1
    // bytes, the last always zero, so texts read from a file are terminated.
    std::unique_ptr<uint8_t[]> data;
    bool container = false;
    bool inFile = false;  // read from the file, its data left there
};

// The parser stops after this many chunks, and does not descend into lists nested deeper.
constexpr int32_t kMaxParsedChunks = 10000;
constexpr int32_t kMaxChunkDepth = 16;
// Chunk data the parser keeps in memory is at most this large.
constexpr uint32_t kMaxKeptChunkSize = 16u << 20;

class AudioChunkFile {
public:
    AudioChunkFile(const AudioChunkFile&) = delete;
    AudioChunkFile& operator=(const AudioChunkFile&) = delete;
    virtual ~AudioChunkFile();

    // Inserts a new chunk as the last child of the parent (after the parent's whole
    // subtree), or at the place of `before` when that is met first, or at the end without
    // a parent; then lays out the tree. The buffer must hold at least size bytes.
    AudioChunk* AudioChunkNew(uint32_t id, uint32_t formType, uint32_t size, AudioChunk* parent,
                              int32_t contentKind, std::unique_ptr<uint8_t[]> data,
                              AudioChunk* before);
    // Places the container's children after it and sizes the nested containers; answers
    // the size of the children with their headers.
    int64_t AudioChunkLayout(AudioChunk* container);
    // Lays out from the root, whose first child's data then lies at offset 8; the root's
    // size becomes the result.
    int64_t AudioChunkLayoutAll();
    AudioChunk* AudioChunkAt(int32_t index) const;
    int32_t AudioChunkIndexOf(uint32_t id) const;
    int32_t AudioChunkCount() const { return chunks_.CountItems(); }
    uint32_t AudioChunkRootSize() const;
    // Size bytes from the chunk's data in the file; bytes read or -1.
    int64_t AudioChunkReadData(int32_t index, void* buffer);
    // The chunk's header and size bytes of the buffer at its place; bytes written or -1.
    int64_t AudioChunkWriteData(int32_t index, const void* buffer);
    // Writes every dirty header and buffer; 0, or -1 when a write failed.
    int32_t AudioChunkFlush();

protected:
    explicit AudioChunkFile(bool bigEndian) : bigEndian_(bigEndian) {}

    // Containers made by AudioChunkNew.
    virtual bool IsContainerId(uint32_t id) const = 0;
    // Parser hooks. NoteContainer answers false when the file is not of the expected kind;
    // it may switch on keeping the data of the container's children.
    virtual bool NoteContainer(AudioChunk* chunk, bool* keepChildren) = 0;
    virtual bool KeepsData(uint32_t id) const = 0;
    virtual int32_t ContentKindOf(uint32_t id) const = 0;
    // The least size of a chunk the file cannot do without; 0 for the others.
    virtual uint32_t RequiredSize(uint32_t id) const = 0;
    virtual void NoteChunk(AudioChunk* chunk) = 0;

    // Adds a root and parses the structure from the current file position; the status.
    int32_t ParseStructure();
    // The root pseudo chunk, added when the list is empty.
    AudioChunk* EnsureRoot();
    // Removes and frees one chunk without children.
    void RemoveChunk(AudioChunk* chunk);
    void FreeChunks();
    // Closes the handle and frees the chunks.
    void CloseHandle();

    uint32_t GetSize(const uint8_t* bytes) const;
    void PutSize(uint32_t size, uint8_t* bytes) const;
    int64_t ReadAt(int64_t position, void* buffer, int64_t count);
    int64_t WriteAt(int64_t position, const void* buffer, int64_t count);

    platform::FileHandle handle_ = platform::kInvalidFile;
    int32_t mode_ = 0;
    AVList chunks_;
    // Set by a layout pass that moved a chunk whose data lies in the file.
    bool storedDataMoved_ = false;
    // The chunks were read from a file, and the last parse reached the end of its outer
    // container.
    bool parsed_ = false;
    bool parseComplete_ = false;

private:
    enum class Parse { kGo, kStop, kRefused };
    Parse ParseContainer(AudioChunk* parent, int64_t& position, bool keep);
    Parse ParseChunk(AudioChunk* container, int64_t& position, bool keep);
    AudioChunk* AppendChunk(uint32_t id, uint32_t formType, uint32_t size, AudioChunk* parent);
    struct Children;
    int64_t LayoutFrom(AudioChunk* container, int64_t offset);
    int64_t LayoutChildren(AudioChunk* container, int64_t offset, const Children& children);

    bool bigEndian_;
    int64_t fileSize_ = 0;
};
