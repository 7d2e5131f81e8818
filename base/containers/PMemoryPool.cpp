/*
 * Cuts pieces off the newest block in the inherited list, with used_ as the offset of the next
 * free byte, and frees the blocks together in the destructor.
 */
#include "base/containers/PMemoryPool.h"

#include <cstdlib>
#include <cstring>

PMemoryPool::PMemoryPool(uint32_t firstBlockSize, uint32_t blockSize)
    : firstBlockSize_(firstBlockSize != 0 ? firstBlockSize : blockSize), blockSize_(blockSize) {
    if (firstBlockSize != 0) AddBlock(firstBlockSize_);
}

PMemoryPool::~PMemoryPool() {
    for (void* block : *this) std::free(block);
    MakeEmpty();
}

void PMemoryPool::AddBlock(uint32_t size) {
    // malloc(0) may answer null; a one-byte block keeps every block address real.
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) std::abort();
    AddItem(block);
    used_ = 0;
}

void* PMemoryPool::Allocate(uint32_t n) {
    if (CountItems() == 0) AddBlock(firstBlockSize_);
    uint32_t size = CountItems() == 1 ? firstBlockSize_ : blockSize_;
    // used_ never exceeds the block size, so the subtraction cannot wrap. A request that does not
    // fit abandons the rest of the current block.
    if (size - used_ < n) {
        // Checked before adding a block, so a refused request leaves the pool unchanged.
        if (n > blockSize_) return nullptr;
        AddBlock(blockSize_);
    }
    void* piece = static_cast<char*>(LastItem()) + used_;
    used_ += n;
    return piece;
}

void* PMemoryPool::AllocateCopy(uint32_t n, const void* source) {
    void* piece = Allocate(n);
    // With a null source the piece is returned uninitialised.
    if (piece != nullptr && source != nullptr && n > 0) std::memcpy(piece, source, n);
    return piece;
}

uint32_t PMemoryPool::TotalSize() const {
    int blocks = CountItems();
    if (blocks == 0) return 0;
    // Only the first block may differ in size: three blocks of 100, 50 and 50 give 200.
    return static_cast<uint32_t>(blocks - 1) * blockSize_ + firstBlockSize_;
}

uint32_t PMemoryPool::FreeInCurrentBlock() const {
    return (CountItems() == 1 ? firstBlockSize_ : blockSize_) - used_;
}
