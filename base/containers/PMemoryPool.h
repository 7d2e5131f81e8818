#pragma once
// PMemoryPool: hands out pieces of large heap blocks for many small objects that all die
// together. Nothing is freed before the pool is destroyed. Pieces are not aligned.

#include <cstdint>

#include "base/containers/TList.h"

class PMemoryPool : public TList<void*> {
public:
    // A first size of 0 makes the first block the standard size, allocated on first use.
    PMemoryPool(uint32_t firstBlockSize, uint32_t blockSize);
    PMemoryPool(const PMemoryPool&) = delete;
    PMemoryPool& operator=(const PMemoryPool&) = delete;
    ~PMemoryPool() override;

    // Null when n is larger than a block can hold.
    void* Allocate(uint32_t n);
    void* AllocateCopy(uint32_t n, const void* source);

    uint32_t TotalSize() const;
    uint32_t FreeInCurrentBlock() const;

private:
    void AddBlock(uint32_t size);

    uint32_t used_ = 0;
    uint32_t firstBlockSize_;
    uint32_t blockSize_;
};
